/*
 * Holds the Edit Material dialog's tables and the texture wizards' work on the engine's material
 * and texture tables. It maps shading types to positions in the Rendering Method list and trackbar
 * positions to material fields. It reloads textures into the stage and format a wizard needs and
 * moves every material reference to the new record. It builds the segments' extra UV sets for the
 * stages after the first. The dialog calls the list and slider helpers. The wizards call
 * RunBumpWizard and RunDetailWizard, which reload first and change the material only when every
 * reload succeeded.
 */
#include "tools/morvane/material_model.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"

// Each entry pairs the name shown in the Bump Wizard's list with its shading type, and the list
// position indexes this table directly.
const MATERIAL_METHOD bumpWizardMethods[BUMP_WIZARD_METHOD_COUNT] = {
    {"GOURTEX_BUMP_ADD", 96},        {"GOURTEX_BUMP_MOD", 97},
    {"GOURTEX_BUMP_MOD2X", 98},      {"GOURTEX_BUMP_MOD4X", 99},
    {"RGBTEX_BUMP_ADD", 100},        {"RGBTEX_BUMP_MOD", 101},
    {"RGBTEX_BUMP_MOD2X", 102},      {"RGBTEX_BUMP_MOD4X", 103},
    {"TRANSTEX_BUMP_ADD", 104},      {"LIGHTMAP_ADD_BUMP_ADD", 105},
    {"FOG_GOURTEX_BUMP_ADD", 113},   {"FOG_GOURTEX_BUMP_MOD", 114},
    {"FOG_GOURTEX_BUMP_MOD2X", 115}, {"FOG_GOURTEX_BUMP_MOD4X", 116},
    {"FOG_RGBTEX_BUMP_ADD", 117},    {"FOG_RGBTEX_BUMP_MOD", 118},
    {"FOG_RGBTEX_BUMP_MOD2X", 119},  {"FOG_RGBTEX_BUMP_MOD4X", 120},
    {"FOG_TRANSTEX_BUMP_ADD", 121},  {"FOG_LIGHTMAP_ADD_BUMP_ADD", 122},
};

// The Detail Wizard's methods, indexed by list position the same way as the bump table.
const MATERIAL_METHOD detailWizardMethods[DETAIL_WIZARD_METHOD_COUNT] = {
    {"GOURTEX_SPEC_ADD", 107},     {"RGBTEX_SPEC_ADD", 108},     {"GOURAUD_SPEC_ADD", 109},
    {"GOURTEX_MODULATE", 110},     {"RGBTEX_MODULATE", 111},     {"TEX_MODULATE", 112},
    {"FOG_GOURTEX_SPEC_ADD", 124}, {"FOG_RGBTEX_SPEC_ADD", 125}, {"FOG_GOURAUD_SPEC_ADD", 126},
    {"FOG_GOURTEX_MODULATE", 127}, {"FOG_RGBTEX_MODULATE", 128}, {"FOG_TEX_MODULATE", 129},
};

const char* const wizardSameTexturesText = "You must have unique textures for each stage.";

// Writes "(position) name" for a built-in method, "(position) User Defined" for the positions
// after the built-ins, and an empty string for any other position; snprintf cuts the line to size.
void MaterialMethodLine(int position, char* text, int size) {
    if (size <= 0) return;
    text[0] = 0;
    if (position >= 0 && position < MATERIAL_METHOD_COUNT)
        snprintf(text, size, "(%i) %s", position, materialMethods[position].name);
    else if (position >= MATERIAL_METHOD_COUNT && position < MATERIAL_LIST_LENGTH)
        snprintf(text, size, "(%i) User Defined", position);
}

int MaterialTypeListPosition(ZD_MATERIAL* material) {
    const int32_t type = material->shadingType;
    if (type >= MATERIAL_USER_TYPE_FIRST && type <= MATERIAL_USER_TYPE_LAST) return type - 57;
    const int position = MaterialMethodPosition(type, MATERIAL_METHOD_COUNT);
    if (position >= 0) return position;
    const int32_t standIn = StandInShadingType(type);
    if (standIn < 0) return -1;
    material->shadingType = standIn;
    return MaterialMethodPosition(standIn, MATERIAL_METHOD_COUNT);
}

// The inverse of MaterialTypeListPosition: a built-in position gives its table type, a user
// position p gives type p + 57, and -1 (such as CB_ERR) gives -1.
int MaterialTypeForListPosition(int position) {
    if (position >= 0 && position < MATERIAL_METHOD_COUNT) return materialMethods[position].type;
    if (position >= MATERIAL_METHOD_COUNT && position < MATERIAL_LIST_LENGTH) return position + 57;
    return -1;
}

// Fields in order: trackbar control, minimum, maximum, tick spacing, value label, scale from
// position to value, and whether it is a bump value. Colours run 0..255 one to one; bump values
// run in hundredths, so the matrix range -400..400 stands for -4.00..4.00.
const MATERIAL_SLIDER materialSliders[MATERIAL_SLIDER_COUNT] = {
    {1036, 0, 255, 5, 1042, 1.0f, 0},      // red
    {1037, 0, 255, 5, 1043, 1.0f, 0},      // green
    {1038, 0, 255, 5, 1044, 1.0f, 0},      // blue
    {1040, 0, 255, 5, 1045, 1.0f, 0},      // alpha
    {1039, 0, 255, 5, 1054, 1.0f, 0},      // specular red
    {1041, 0, 255, 5, 1055, 1.0f, 0},      // specular green
    {1052, 0, 255, 5, 1056, 1.0f, 0},      // specular blue
    {1053, 0, 255, 5, 1057, 1.0f, 0},      // specular alpha
    {1058, 0, 255, 5, 1059, 1.0f, 0},      // specular power
    {1030, 0, 100, 5, 1046, 0.01f, 1},     // bump factor
    {1032, -400, 400, 25, 1047, 0.01f, 1}, // bump matrix 00
    {1033, -400, 400, 25, 1048, 0.01f, 1}, // 01
    {1034, -400, 400, 25, 1049, 0.01f, 1}, // 10
    {1035, -400, 400, 25, 1050, 0.01f, 1}, // 11
};

// A linear search over the table; null for a control not in it.
const MATERIAL_SLIDER* FindMaterialSlider(int control) {
    for (const MATERIAL_SLIDER& s : materialSliders)
        if (s.control == control) return &s;
    return nullptr;
}

// The control ids here match the table's first column, so every table row has a field and any
// other id gives null.
float* MaterialSliderField(ZD_MATERIAL* material, int control) {
    switch (control) {
    case 1036:
        return &material->colour[0];
    case 1037:
        return &material->colour[1];
    case 1038:
        return &material->colour[2];
    case 1040:
        return &material->colour[3];
    case 1039:
        return &material->specular[0];
    case 1041:
        return &material->specular[1];
    case 1052:
        return &material->specular[2];
    case 1053:
        return &material->specular[3];
    case 1058:
        return &material->specularPower;
    case 1030:
        return &material->bumpScale;
    case 1032:
        return &material->bumpMatrix[0];
    case 1033:
        return &material->bumpMatrix[1];
    case 1034:
        return &material->bumpMatrix[2];
    case 1035:
        return &material->bumpMatrix[3];
    default:
        return nullptr;
    }
}

// Returns 0 when the control has no row or field.
int MaterialSliderPosition(ZD_MATERIAL* material, int control) {
    const MATERIAL_SLIDER* slider = FindMaterialSlider(control);
    float* field = MaterialSliderField(material, control);
    if (!slider || !field) return 0;
    // x 100 for the bump values, rounded so that a stored 1.5 shows at 150, not 149
    float position = *field / slider->scale;
    // Colour positions are truncated instead: a stored 127.9 stands at 127.
    if (slider->scale != 1.0f) position += position < 0 ? -0.5f : 0.5f;
    // A value from a file outside the trackbar's range stands at its end; one that is not a
    // number at 0.
    if (position != position) return 0;
    // Clamping: a bump matrix value of 5.0 gives 500, which stands at 400.
    if (position <= (float)slider->minimum) return slider->minimum;
    if (position >= (float)slider->maximum) return slider->maximum;
    return (int)position;
}

// Clamps the position, stores it scaled into the field and writes the label when a buffer is
// given; returns 0 for an unknown control.
int StoreMaterialSlider(ZD_MATERIAL* material, int control, int position, char* label, int size) {
    const MATERIAL_SLIDER* slider = FindMaterialSlider(control);
    float* field = MaterialSliderField(material, control);
    if (!slider || !field) return 0;
    if (position < slider->minimum) position = slider->minimum;
    if (position > slider->maximum) position = slider->maximum;
    if (slider->bump) {
        *field = (float)position * 0.01f;
        if (label && size > 0) snprintf(label, size, "%4.2f", *field);
        // The render state's cached state and bound material are cleared, so the next draw sets
        // the changed bump values instead of reusing the state it holds.
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
    } else {
        *field = (float)position;
        if (label && size > 0) snprintf(label, size, "%i", position);
    }
    return 1;
}

// Any index outside the table falls back to 0.
int32_t CheckedMaterialIndex(int32_t index) {
    return index >= 0 && index < zdMaterials.materialCount ? index : 0;
}

// A slot counts as loaded only while it has a name.
bool LoadedTexture(int index) {
    return index >= 0 && index < zdTextures.textureCapacity &&
           zdTextures.textureTable[index].name != nullptr;
}

// Every stage of every material that used the old index moves to the new one.
void RemapTexture(int oldIndex, int newIndex) {
    for (int32_t m = 0; m < zdMaterials.materialCount; m++)
        for (int32_t& texture : zdMaterials.materials[m].textures)
            if (texture == oldIndex) texture = newIndex;
}

// Returns the new record's index, -4 when the index holds no texture, or the loader's negative
// result; on a failed load the old record and every reference to it stay as they were.
int ReloadTextureWithStage(int index, int stage, int format) {
    if (!LoadedTexture(index)) return -4;
    // The file is read into a record of its own while the old one stays as it is: a load by
    // name would find the old record. The name is copied, for the table may grow meanwhile.
    const std::string name = zdTextures.textureTable[index].name;
    ZD_SetTextureStage(stage);
    ZD_SetTextureFormat(format);
    const int loaded = ZD_ReadTextureFile(name.c_str());
    if (loaded < 0) return loaded;
    // The old record is freed and deleted only after the new one loaded, and its references are
    // moved afterwards.
    ZDGFX_FreeTexture(index);
    ZD_DeleteTextureIndex(index);
    RemapTexture(index, loaded);
    return loaded;
}

namespace {

// Stops at the first failure and returns 0; textures reloaded before it stay reloaded and
// remapped, while the material itself is left unchanged by the caller.
int ReloadAll(const int* indices, const int* stages, const int* formats, int count,
              TEXTURE_RELOADER reload, int* loaded) {
    for (int i = 0; i < count; i++) {
        loaded[i] = reload(indices[i], stages[i], formats[i]);
        if (loaded[i] < 0) return 0;
    }
    return 1;
}

} // namespace

// The checks run in order: material index, then every selection and the method range, then
// distinct textures, before any texture is reloaded.
int RunBumpWizard(ZD_OBJECT* object, int32_t material, int base, int bump, int environment,
                  int method, TEXTURE_RELOADER reload) {
    if (material < 0 || material >= zdMaterials.materialCount) return WIZARD_NO_MATERIAL;
    if (base < 0 || bump < 0 || environment < 0 || method < 0 || method >= BUMP_WIZARD_METHOD_COUNT)
        return WIZARD_NO_SELECTION;
    if (base == bump || base == environment || bump == environment) return WIZARD_SAME_TEXTURES;
    const int indices[3] = {base, bump, environment};
    const int stages[3] = {0, 1, 2};
    // Stage 0 is the base texture, stage 1 the bump map in the U8V8 bump format, stage 2 the
    // environment texture.
    const int formats[3] = {ZD_TEXFMT_RGB_565, ZD_TEXFMT_BUMPMAP_U8V8, ZD_TEXFMT_RGB_565};
    int loaded[3];
    if (!ReloadAll(indices, stages, formats, 3, reload, loaded)) return WIZARD_LOAD_FAILED;
    ZD_MATERIAL* m = &zdMaterials.materials[material];
    m->envMap[0] = 0;
    m->envMap[1] = 0;
    // Only stage 2 is environment mapped, about axis 2 (Z, as the dialog's radio buttons number
    // the axes).
    m->envMap[2] = 1;
    m->envMapAxis[2] = 2;
    m->shadingType = bumpWizardMethods[method].type;
    for (int s = 0; s < 3; s++) m->textures[s] = loaded[s];
    m->bumpScale = 1.0f;
    // Factor 1 and the identity matrix, so the bump map is applied unscaled.
    m->bumpMatrix[0] = 1.0f;
    m->bumpMatrix[1] = 0.0f;
    m->bumpMatrix[2] = 0.0f;
    m->bumpMatrix[3] = 1.0f;
    // Three stages give two extra UV sets, copies of the faces' UVs, for segments using this
    // material.
    ApplyMultitexturingToObject(object, 1, material, 3, 1.0f);
    return WIZARD_DONE;
}

int RunDetailWizard(ZD_OBJECT* object, int32_t material, int base, int detail, int method,
                    int environmentStage1, TEXTURE_RELOADER reload) {
    if (material < 0 || material >= zdMaterials.materialCount) return WIZARD_NO_MATERIAL;
    if (base < 0 || detail < 0 || method < 0 || method >= DETAIL_WIZARD_METHOD_COUNT)
        return WIZARD_NO_SELECTION;
    if (base == detail) return WIZARD_SAME_TEXTURES;
    const int indices[2] = {base, detail};
    const int stages[2] = {0, 1};
    const int formats[2] = {ZD_TEXFMT_RGB_565, ZD_TEXFMT_RGB_565};
    int loaded[2];
    if (!ReloadAll(indices, stages, formats, 2, reload, loaded)) return WIZARD_LOAD_FAILED;
    ZD_MATERIAL* m = &zdMaterials.materials[material];
    m->textures[0] = loaded[0];
    // Axis 2 is set on both stages, although only stage 1 may be environment mapped.
    m->envMapAxis[0] = 2;
    m->textures[1] = loaded[1];
    m->envMapAxis[1] = 2;
    m->shadingType = detailWizardMethods[method].type;
    // A scale of 8 repeats the detail texture eight times across each face's UV range in the extra
    // set.
    ApplyMultitexturingToObject(object, 1, material, 2, 8.0f);
    // Stage 1's environment mapping is set after the UV sets are built; stage 0's flag is not
    // changed.
    m->envMap[1] = environmentStage1 ? 1 : 0;
    return WIZARD_DONE;
}

namespace {

// True when any face uses the material; a segment without faces never does.
bool SegmentUsesMaterial(const ZD_SEGMENT& segment, int32_t material) {
    for (int32_t f = 0; f < segment.faceCount; f++)
        if (segment.faces[f].material == material) return true;
    return false;
}

// Frees every extra UV set of the segment and nulls each slot, so the sets can be rebuilt from
// scratch.
void FreeExtraSets(ZD_SEGMENT* segment) {
    for (float*& set : segment->extraUV) {
        if (set) ZD_FREE(set);
        set = nullptr;
    }
    segment->extraUVCount = 0;
}

} // namespace

// Builds stages - 1 extra UV sets per segment, after clamping stages to 1..8; with single set,
// only segments with a face of the material are touched. Returns 1 for a null object or on
// success, 0 when an allocation fails.
int ApplyMultitexturingToObject(ZD_OBJECT* object, int single, int32_t material, int stages,
                                float scale) {
    if (!object) return 1;
    if (stages < 1) stages = 1;
    if (stages > 8) stages = 8;
    for (int32_t s = 0; s < object->segmentCount; s++) {
        ZD_SEGMENT* segment = &object->segments[s];
        if (single && !SegmentUsesMaterial(*segment, material)) continue;
        // The earlier sets are dropped even when stages is 1, which leaves the segment with none.
        FreeExtraSets(segment);
        for (int k = 0; k < stages - 1; k++) {
            // Six floats per face: its three u values, then its three v values.
            float* set = segment->faceCount > 0
                             ? (float*)ZD_MALLOC(sizeof(float) * 6 * segment->faceCount)
                             : nullptr;
            // On a failed allocation the sets built so far stay and extraUVCount counts them.
            if (segment->faceCount > 0 && !set) return 0;
            for (int32_t f = 0; f < segment->faceCount; f++)
                for (int j = 0; j < 3; j++) {
                    // Face 2's u values land at indices 12..14 and its v values at 15..17.
                    set[f * 6 + j] = scale * segment->faces[f].u[j];
                    set[f * 6 + 3 + j] = scale * segment->faces[f].v[j];
                }
            segment->extraUV[k] = set;
            // A segment without faces still counts the set, with a null pointer in its slot.
            segment->extraUVCount = k + 1;
        }
    }
    return 1;
}
