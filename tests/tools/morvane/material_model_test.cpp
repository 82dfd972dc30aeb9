// The Edit Material dialog's model: method lists and their types, slider scaling, the wizards
// against a fake texture loader and multitexturing of an object's segments.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_formats.h"
#include "tools/morvane/material_model.h"

namespace {

// Each test starts from a fresh memory tracker and a four-entry material table. TearDown frees the
// object and the materials, then requires a block count of zero. So every tracked allocation a
// test or the model code makes must be released by one of those frees.
class MaterialEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_ResetMaterialState();
        ZD_InitMaterials(4);
        // Four entries make indices 0 to 3 valid. CheckedMaterialIndex and the wizards' material
        // argument are checked against that range.
        for (int i = 0; i < 4; i++) ZD_SetMaterialName(&zdMaterials.materials[i], "m");
    }
    void TearDown() override {
        if (object) ZD_FreeObject(object);
        ZD_FreeMaterials();
        EXPECT_EQ(ZD_MemBlockCount(), 0);
        ZD_MemShutdown();
    }
    // An object of two segments: the first with faces of material 1, the second of material 2.
    ZD_OBJECT* TwoSegments() {
        object = ZD_AllocObject();
        object->segmentCount = 2;
        // Segments and faces come from ZD_MALLOC, so the tracker counts them. ZD_FreeObject in
        // TearDown must release them for the block count to reach zero.
        object->segments = (ZD_SEGMENT*)ZD_MALLOC(sizeof(ZD_SEGMENT) * 2);
        for (int s = 0; s < 2; s++) {
            ZD_SEGMENT* seg = &object->segments[s];
            seg->faceCount = 1;
            seg->faces = (ZD_FACE*)ZD_MALLOC(sizeof(ZD_FACE));
            // Segment 0 uses material 1 and segment 1 uses material 2. A wizard run on one
            // material should therefore touch just one segment.
            seg->faces[0].material = (uint16_t)(s + 1);
            // These coordinates make scaling visible. At scale 8, u becomes {0,4,8} and v becomes
            // {8,16,24}. At scale 1, u[1] stays 0.5.
            const float u[3] = {0, 0.5f, 1}, v[3] = {1, 2, 3};
            memcpy(seg->faces[0].u, u, sizeof u);
            memcpy(seg->faces[0].v, v, sizeof v);
        }
        return object;
    }
    ZD_OBJECT* object = nullptr;
};

// A position of -1 means the type has no list entry.
struct ListCase {
    int32_t type;
    int position;      // shown at
    int32_t typeAfter; // the material's type after showing
};

TEST_F(MaterialEditorTest, TypesMapToListPositions) {
    // Some types are replaced when shown: 2 shows at 1 as type 1, 4 at 3 as 5, and 44, 8 and 9 all
    // at 4 as 8. From 69 to 255 the position is type minus 57, for example 100 at 43 and 255 at
    // 198.
    const ListCase cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {2, 1, 1},
        {4, 3, 5},
        {44, 4, 8},
        {8, 4, 8},
        {9, 4, 8},
        {11, 5, 10},
        {53, 6, 18},
        {55, 7, 20},
        {61, 8, 32},
        {63, 9, 34},
        {65, 10, 38},
        {67, 11, 40},
        {69, 12, 69},
        {100, 43, 100},
        {131, 74, 131},
        {132, 75, 132},
        {200, 143, 200},
        {255, 198, 255},
        // no entry and no replacement: unchanged and unselected
        {68, -1, 68},
        {256, -1, 256},
        {-3, -1, -3},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.type);
        ZD_MATERIAL m = {};
        m.shadingType = c.type;
        // Finding the position may rewrite the material's type as a side effect, so the type is
        // checked after the call.
        EXPECT_EQ(MaterialTypeListPosition(&m), c.position);
        EXPECT_EQ(m.shadingType, c.typeAfter);
        if (c.position >= 0) {
            // The reverse lookup returns the replacement type, not the original, for example 8 for
            // position 4.
            EXPECT_EQ(MaterialTypeForListPosition(c.position), c.typeAfter);
        }
    }
    // Position 80 gives 80 + 57 = 137. Positions below 0 or at the list length give -1.
    EXPECT_EQ(MaterialTypeForListPosition(80), 137);
    EXPECT_EQ(MaterialTypeForListPosition(-1), -1);
    EXPECT_EQ(MaterialTypeForListPosition(MATERIAL_LIST_LENGTH), -1);
}

TEST_F(MaterialEditorTest, ListsAreInTypeOrderWithTheirLines) {
    // positions 12 to 74 are the types 69 to 131 in order
    for (int p = 12; p < MATERIAL_METHOD_COUNT; p++) EXPECT_EQ(materialMethods[p].type, p + 57);
    char line[64];
    // Lines read "(position) name". Positions 75 to 198 share "User Defined". Positions 199 and -1
    // produce an empty line.
    const std::pair<int, const char*> lines[] = {
        {0, "(0) NULL_TYPE"},
        {4, "(4) TEXTURED"},
        {74, "(74) TEX_BUMP_DOT3_MOD"},
        {75, "(75) User Defined"},
        {198, "(198) User Defined"},
        {199, ""},
        {-1, ""},
    };
    for (const auto& [position, text] : lines) {
        MaterialMethodLine(position, line, sizeof line);
        EXPECT_STREQ(line, text);
    }
    // the wizards' lists name the same types as the main list
    for (const MATERIAL_METHOD& m : bumpWizardMethods)
        EXPECT_STREQ(materialMethods[m.type - 57].name, m.name);
    for (const MATERIAL_METHOD& m : detailWizardMethods)
        EXPECT_STREQ(materialMethods[m.type - 57].name, m.name);
}

// A non-zero bump marks a slider whose store must drop the cached render state and the bound
// material.
struct SliderCase {
    int control;
    int position;
    float value;
    const char* label;
    int bump;
};

TEST_F(MaterialEditorTest, SlidersScaleTheirValues) {
    // Bump sliders store the position divided by 100 and label it with two decimals: 75 gives
    // 0.75, -150 gives -1.50. The others store the position as is. Controls 1058 and 1035 clamp to
    // the slider's range.
    const SliderCase cases[] = {
        {1036, 200, 200.0f, "200", 0},   {1040, 17, 17.0f, "17", 0},
        {1053, 255, 255.0f, "255", 0},   {1058, 300, 255.0f, "255", 0}, // clamped to range
        {1030, 75, 0.75f, "0.75", 1},    {1032, 400, 4.0f, "4.00", 1},
        {1033, -150, -1.5f, "-1.50", 1}, {1035, -500, -4.0f, "-4.00", 1},
    };
    ZD_MATERIAL* m = &zdMaterials.materials[0];
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.control);
        // Sentinels are set before each store. A bump slider must reset cachedState to -1 and
        // boundMaterial to null, and any other slider must leave both alone.
        zdRenderState.cachedState = 7;
        zdRenderState.boundMaterial = m;
        char label[16];
        ASSERT_EQ(StoreMaterialSlider(m, c.control, c.position, label, sizeof label), 1);
        EXPECT_FLOAT_EQ(*MaterialSliderField(m, c.control), c.value);
        EXPECT_STREQ(label, c.label);
        EXPECT_EQ(zdRenderState.cachedState, c.bump ? -1 : 7);
        EXPECT_EQ(zdRenderState.boundMaterial, c.bump ? nullptr : m);
        // the slider shows the stored value again
        EXPECT_EQ(MaterialSliderPosition(m, c.control),
                  c.position < FindMaterialSlider(c.control)->minimum
                      ? FindMaterialSlider(c.control)->minimum
                  : c.position > FindMaterialSlider(c.control)->maximum
                      ? FindMaterialSlider(c.control)->maximum
                      : c.position);
    }
    // zdRenderState is global, so it is cleared rather than left pointing into the table that
    // TearDown frees.
    zdRenderState.boundMaterial = nullptr;
    char label[16] = "x";
    // 1063 is not a slider: the store returns 0 and leaves the label untouched.
    EXPECT_EQ(StoreMaterialSlider(m, 1063, 5, label, sizeof label), 0);
    EXPECT_STREQ(label, "x");
}

// A material read from a file may hold any float: the trackbar stands at its range's end, and
// at 0 for a value that is not a number (no undefined conversion to int).
TEST_F(MaterialEditorTest, SliderPositionsOfValuesFromFiles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    const struct {
        int control;
        float value;
        int position;
    } cases[] = {
        {1036, huge, 255}, {1036, -5.0f, 0},   {1036, nan, 0},      {1058, 254.9f, 254},
        {1030, huge, 100}, {1030, -huge, 0},   {1032, 9.0f, 400},   {1033, -9.0f, -400},
        {1034, nan, 0},    {1035, -0.004f, 0}, {1035, -0.006f, -1}, {1033, 1.5f, 150},
    };
    ZD_MATERIAL* m = &zdMaterials.materials[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " " << c.value);
        *MaterialSliderField(m, c.control) = c.value;
        EXPECT_EQ(MaterialSliderPosition(m, c.control), c.position);
    }
}

TEST_F(MaterialEditorTest, TheShownMaterialIsInTheTable) {
    // An index outside 0 to 3 falls back to 0.
    EXPECT_EQ(CheckedMaterialIndex(3), 3);
    EXPECT_EQ(CheckedMaterialIndex(4), 0);
    EXPECT_EQ(CheckedMaterialIndex(-1), 0);
}

// A loader that puts each texture at index + 10 and records what it was asked; it fails on the
// index `failOn`.
struct FakeLoad {
    int index, stage, format;
    // The defaulted == lets whole vectors of recorded loads be compared.
    bool operator==(const FakeLoad&) const = default;
};
// FakeReload is a free function, so it records through globals. Each wizard test clears fakeLoads
// and resets failOn first.
std::vector<FakeLoad> fakeLoads;
int failOn = -1;
int FakeReload(int index, int stage, int format) {
    fakeLoads.push_back({index, stage, format});
    // Adding 10 makes a stored texture show which index it came from, for example 2 stored as 12.
    return index == failOn ? -4 : index + 10;
}

TEST_F(MaterialEditorTest, BumpWizardSetsUpTheMaterial) {
    TwoSegments();
    fakeLoads.clear();
    failOn = -1;
    // identical textures and missing selections change nothing
    EXPECT_EQ(RunBumpWizard(object, 1, 2, 2, 3, 0, FakeReload), WIZARD_SAME_TEXTURES);
    EXPECT_EQ(RunBumpWizard(object, 1, 2, 3, 2, 0, FakeReload), WIZARD_SAME_TEXTURES);
    EXPECT_EQ(RunBumpWizard(object, 1, -1, 3, 4, 0, FakeReload), WIZARD_NO_SELECTION);
    EXPECT_EQ(RunBumpWizard(object, 1, 2, 3, 4, 20, FakeReload), WIZARD_NO_SELECTION);
    EXPECT_EQ(RunBumpWizard(object, 9, 2, 3, 4, 0, FakeReload), WIZARD_NO_MATERIAL);
    EXPECT_TRUE(fakeLoads.empty());

    ASSERT_EQ(RunBumpWizard(object, 1, 2, 3, 4, 5, FakeReload), WIZARD_DONE);
    // Three loads happen in stage order 0, 1, 2. Only the middle texture is loaded in the bump
    // format.
    EXPECT_EQ(fakeLoads, (std::vector<FakeLoad>{{2, 0, ZD_TEXFMT_RGB_565},
                                                {3, 1, ZD_TEXFMT_BUMPMAP_U8V8},
                                                {4, 2, ZD_TEXFMT_RGB_565}}));
    const ZD_MATERIAL& m = zdMaterials.materials[1];
    EXPECT_EQ(m.shadingType, 101);
    EXPECT_EQ(m.textures[0], 12);
    EXPECT_EQ(m.textures[1], 13);
    EXPECT_EQ(m.textures[2], 14);
    EXPECT_EQ(m.envMap[0] + m.envMap[1], 0);
    EXPECT_EQ(m.envMap[2], 1);
    EXPECT_EQ(m.envMapAxis[2], 2);
    EXPECT_FLOAT_EQ(m.bumpScale, 1.0f);
    EXPECT_EQ(std::vector<float>(m.bumpMatrix, m.bumpMatrix + 4), (std::vector<float>{1, 0, 0, 1}));
    // multitexturing of the segment of material 1 only: 2 extra sets at scale 1
    EXPECT_EQ(object->segments[0].extraUVCount, 2);
    EXPECT_FLOAT_EQ(object->segments[0].extraUV[1][1], 0.5f);
    EXPECT_EQ(object->segments[1].extraUVCount, 0);

    // a texture that cannot load leaves the material as it was
    ZD_MATERIAL before = zdMaterials.materials[2];
    failOn = 6;
    EXPECT_EQ(RunBumpWizard(object, 2, 5, 6, 7, 0, FakeReload), WIZARD_LOAD_FAILED);
    EXPECT_EQ(memcmp(&before, &zdMaterials.materials[2], sizeof before), 0);
}

TEST_F(MaterialEditorTest, DetailWizardSetsUpTheMaterial) {
    TwoSegments();
    fakeLoads.clear();
    failOn = -1;
    EXPECT_EQ(RunDetailWizard(object, 2, 1, 1, 0, 1, FakeReload), WIZARD_SAME_TEXTURES);
    EXPECT_EQ(RunDetailWizard(object, 2, 1, 0, 12, 1, FakeReload), WIZARD_NO_SELECTION);
    ASSERT_EQ(RunDetailWizard(object, 2, 1, 0, 11, 1, FakeReload), WIZARD_DONE);
    // Texture 1 loads at stage 0 and texture 0 at stage 1, both with format 0. The fourth argument
    // 11 is accepted where 12 was rejected.
    EXPECT_EQ(fakeLoads, (std::vector<FakeLoad>{{1, 0, 0}, {0, 1, 0}}));
    const ZD_MATERIAL& m = zdMaterials.materials[2];
    EXPECT_EQ(m.shadingType, 129);
    EXPECT_EQ(m.textures[0], 11);
    EXPECT_EQ(m.textures[1], 10);
    EXPECT_EQ(m.envMapAxis[0], 2);
    EXPECT_EQ(m.envMapAxis[1], 2);
    EXPECT_EQ(m.envMap[1], 1);
    // one extra set at scale 8 for the segment of material 2
    EXPECT_EQ(object->segments[0].extraUVCount, 0);
    ASSERT_EQ(object->segments[1].extraUVCount, 1);
    // Scale 8 applied to segment 1's face gives u {0,4,8}, then v {8,16,24}.
    EXPECT_EQ(
        std::vector<float>(object->segments[1].extraUV[0], object->segments[1].extraUV[0] + 6),
        (std::vector<float>{0, 4, 8, 8, 16, 24}));
}

TEST_F(MaterialEditorTest, MultitexturingReplacesTheExtraSets) {
    TwoSegments();
    // Three stages give two extra sets per segment, and with these arguments both segments receive
    // them. u at scale 4 reads {0,2,4}.
    ASSERT_EQ(ApplyMultitexturingToObject(object, 0, 0, 3, 4.0f), 1);
    for (int s = 0; s < 2; s++) {
        ASSERT_EQ(object->segments[s].extraUVCount, 2);
        for (int k = 0; k < 2; k++)
            EXPECT_EQ(std::vector<float>(object->segments[s].extraUV[k],
                                         object->segments[s].extraUV[k] + 3),
                      (std::vector<float>{0, 2, 4}));
    }
    // one stage frees every set and makes none
    ASSERT_EQ(ApplyMultitexturingToObject(object, 0, 0, 1, 4.0f), 1);
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(object->segments[s].extraUVCount, 0);
        EXPECT_EQ(object->segments[s].extraUV[0], nullptr);
    }
}

} // namespace
