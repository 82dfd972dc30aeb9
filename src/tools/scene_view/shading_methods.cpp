// The editors' shading-method list and the stand-ins for the types it leaves out.
#include "tools/scene_view/shading_methods.h"

// Entries ascend by type and lookups scan them in order; an entry's index is its position in the
// editors' method lists, so inserting an entry shifts every later position.
const MATERIAL_METHOD materialMethods[MATERIAL_METHOD_COUNT] = {
    {"NULL_TYPE", 0},
    {"WIREFRAME", 1},
    {"FLAT", 3},
    {"GOURAUD", 5},
    {"TEXTURED", 8},
    {"XTEXTURED", 10},
    {"FLAT_TEXTURED", 18},
    {"XFLAT_TEXTURED", 20},
    {"GOURAUD_TEXTURED", 32},
    {"XGOURAUD_TEXTURED", 34},
    {"TRANSLUCENT_TEXTURED", 38},
    {"XTRANSLUCENT_TEXTURED", 40},
    {"LIGHTMAP_ADD", 69},
    {"LIGHTMAP_TIMES", 70},
    {"TRANSLUCENT_GOURAUD", 71},
    {"TRANSGOUR_TEXTURED", 72},
    {"RGB_GOURAUD", 73},
    {"RGB_TEXTURED", 74},
    {"RGB_GOURAUD_DYN", 75},
    {"RGB_TEXTURED_DYN", 76},
    {"FOG_GOURAUD", 77},
    {"FOG_TEXTURED", 78},
    {"FOG_XTEXTURED", 79},
    {"FOG_FLAT_TEXTURED", 80},
    {"FOG_XFLAT_TEXTURED", 81},
    {"FOG_GOURAUD_TEXTURED", 82},
    {"FOG_XGOURAUD_TEXTURED", 83},
    {"FOG_TRANSLUCENT_TEXTURED", 84},
    {"FOG_XTRANSLUCENT_TEXTURED", 85},
    {"FOG_LIGHTMAP_ADD", 86},
    {"FOG_TRANSLUCENT_GOURAUD", 87},
    {"FOG_TRANSGOUR_TEXTURED", 88},
    {"FOG_RGB_GOURAUD", 89},
    {"FOG_RGB_TEXTURED", 90},
    {"FOG_RGB_GOURAUD_DYN", 91},
    {"FOG_RGB_TEXTURED_DYN", 92},
    {"WATER_SPECIAL", 93},
    {"FOG_WATER_SPECIAL", 94},
    {"FOG_LIGHTMAPM", 95},
    {"GOURTEX_BUMP_ADD", 96},
    {"GOURTEX_BUMP_MOD", 97},
    {"GOURTEX_BUMP_MOD2X", 98},
    {"GOURTEX_BUMP_MOD4X", 99},
    {"RGBTEX_BUMP_ADD", 100},
    {"RGBTEX_BUMP_MOD", 101},
    {"RGBTEX_BUMP_MOD2X", 102},
    {"RGBTEX_BUMP_MOD4X", 103},
    {"TRANSTEX_BUMP_ADD", 104},
    {"LIGHTMAP_ADD_BUMP_ADD", 105},
    {"RIPPLE_BUMP", 106},
    {"GOURTEX_SPEC_ADD", 107},
    {"RGBTEX_SPEC_ADD", 108},
    {"GOURAUD_SPEC_ADD", 109},
    {"GOURTEX_MODULATE", 110},
    {"RGBTEX_MODULATE", 111},
    {"TEX_MODULATE", 112},
    {"FOG_GOURTEX_BUMP_ADD", 113},
    {"FOG_GOURTEX_BUMP_MOD", 114},
    {"FOG_GOURTEX_BUMP_MOD2X", 115},
    {"FOG_GOURTEX_BUMP_MOD4X", 116},
    {"FOG_RGBTEX_BUMP_ADD", 117},
    {"FOG_RGBTEX_BUMP_MOD", 118},
    {"FOG_RGBTEX_BUMP_MOD2X", 119},
    {"FOG_RGBTEX_BUMP_MOD4X", 120},
    {"FOG_TRANSTEX_BUMP_ADD", 121},
    {"FOG_LIGHTMAP_ADD_BUMP_ADD", 122},
    {"FOG_RIPPLE_BUMP", 123},
    {"FOG_GOURTEX_SPEC_ADD", 124},
    {"FOG_RGBTEX_SPEC_ADD", 125},
    {"FOG_GOURAUD_SPEC_ADD", 126},
    {"FOG_GOURTEX_MODULATE", 127},
    {"FOG_RGBTEX_MODULATE", 128},
    {"FOG_TEX_MODULATE", 129},
    {"TEX_BUMP_MOD", 130},
    {"TEX_BUMP_DOT3_MOD", 131},
};

namespace {

// Types the list does not hold, by the listed type that draws them the same way.
struct TYPE_STAND_IN {
    int32_t shownAs;
    // Nine slots fit the longest rows; a shorter row leaves its unused slots zero.
    int32_t types[9];
};
// Example: type 44 sits in the row of 8, so StandInShadingType(44) gives 8; no type appears in two
// rows, so the order of the scan does not change any result.
constexpr TYPE_STAND_IN kStandIns[] = {
    {1, {2}},
    {5, {4, 42, 43}},
    {8, {6, 7, 9, 44, 45}},
    {10, {11, 46, 47}},
    {18, {12, 14, 15, 19, 22, 48, 49, 52, 53}},
    {20, {13, 16, 17, 21, 23, 50, 51, 54, 55}},
    {32, {24, 26, 27, 30, 33, 56, 57, 60, 61}},
    {34, {25, 28, 29, 31, 35, 58, 59, 62, 63}},
    {38, {36, 39, 64, 65}},
    {40, {37, 41, 66, 67}},
};

} // namespace

// Scans at most count entries and never past the table: with count 3, type 5 gives -1 because
// entries 0 to 2 hold 0, 1 and 3, while with count 4 it gives 3.
int MaterialMethodPosition(int32_t type, int count) {
    for (int i = 0; i < count && i < MATERIAL_METHOD_COUNT; i++)
        if (materialMethods[i].type == type) return i;
    return -1;
}

// A listed type such as 8 is in no row and gives -1, as does any type above 67.
int32_t StandInShadingType(int32_t type) {
    // The rows are padded with zeros; type 0 is listed and never stands in.
    if (type == 0) return -1;
    // Without the zero test above, type 0 would match the zero padding of the first row and come
    // back as 1.
    for (const TYPE_STAND_IN& s : kStandIns)
        for (int32_t t : s.types)
            if (t == type) return s.shownAs;
    // Negative types and the gaps between rows, such as 68, also end here.
    return -1;
}
