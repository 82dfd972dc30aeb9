// Edit Multitexturing through the headless user: what it shows, and the extra coordinate sets
// Apply gives the segments of the chosen material or of the whole model.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/entity.h"
#include "engine/scene/tnl_data.h"
#include "render/tnl_object.h"
#include "texture_dialogs_fixture.h"
#include "tools/morvane/multitexturing.h"

namespace {

using MultitexturingDialog = TextureDialogTest;

// The u and v values of a segment's extra set k, face by face.
std::vector<float> ExtraSet(const ZD_SEGMENT* segment, int k) {
    return std::vector<float>(segment->extraUV[k], segment->extraUV[k] + 6 * segment->faceCount);
}

TEST_F(MultitexturingDialog, ShowsTheMaterialsStagesAndFactor) {
    OpenModel(Folder("show"));
    editor.currentMaterial = ZD_FindMaterial("lamp");
    Command(IDM_EDIT_MULTITEXTURING);
    HWND dialog = editor.editMultitexturingDialog;
    ASSERT_NE(dialog, nullptr);
    const HeadlessControl materials = HeadlessReadControl(dialog, 1068);
    ASSERT_GE(materials.selection, 0);
    EXPECT_EQ(materials.items[materials.selection], "lamp");
    const HeadlessControl stages = HeadlessReadControl(dialog, 1069);
    EXPECT_EQ(stages.items, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(stages.selection, 1);
    EXPECT_EQ(HeadlessReadControl(dialog, 1072).text, "4.00");
    EXPECT_EQ(HeadlessReadControl(dialog, 1066).checked, BST_CHECKED);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(editor.editMultitexturingDialog, nullptr);
}

// Apply with the values typed: which segments get sets, how many, and what they hold.
TEST_F(MultitexturingDialog, ApplyGivesTheChosenSegmentsScaledSets) {
    OpenModel(Folder("apply"));
    // A free slot before "lamp": its list entry is no longer its table index.
    ZD_DeleteMaterial("stone");
    const int32_t lamp = ZD_FindMaterial("lamp");
    ASSERT_GE(lamp, 0);
    // The first face of "bulb" gets u = (0, 0.5, 1).
    ZD_FACE* face = &Segment(1)->faces[0];
    face->u[0] = 0, face->u[1] = 0.5f, face->u[2] = 1;
    face->v[0] = 0.25f, face->v[1] = 0, face->v[2] = 1;

    struct Case {
        bool single;
        const char* material;
        int stagesEntry; // 1 .. 8 shown as entries 0 .. 7
        const char* scale;
        int bodySets;
        int bulbSets;
    };
    const Case cases[] = {
        {true, "lamp", 2, "4.00", 0, 2}, // only the segment of the lamp material
        {false, "lamp", 1, "2", 1, 1},   // the whole model, sets made again
        {true, "lamp", 0, "4", 1, 0},    // one stage: the lamp's sets freed, none made
        {false, "lamp", 7, "1.5", 7, 7}, // eight stages: seven sets
        {false, "lamp", 0, "1", 0, 0},   // one stage over the whole model frees every set
    };
    // The instance draws through index sets of its own, which name the hardware data.
    ZD_ENTITY* entity = sceneView.instances[sceneView.currentInstance].entity;
    ASSERT_NE(entity, nullptr);
    ZD_CreateEntityTnl(entity);
    Command(IDM_EDIT_MULTITEXTURING);
    HWND dialog = editor.editMultitexturingDialog;
    for (const Case& c : cases) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CheckBox(1066, c.single)));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(1068, c.material)));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(1069, c.stagesEntry)));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(1072, c.scale)));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1086)));
        EXPECT_EQ(editor.multitextureMaterial, lamp) << c.scale;
        EXPECT_EQ(editor.multitextureStages, c.stagesEntry + 1);
        EXPECT_EQ(editor.multitextureSingle, c.single ? 1 : 0);
        EXPECT_EQ(Segment(0)->extraUVCount, c.bodySets) << c.scale;
        EXPECT_EQ(Segment(1)->extraUVCount, c.bulbSets) << c.scale;
        for (int k = 0; k < 7; k++) {
            EXPECT_EQ(Segment(1)->extraUV[k] != nullptr, k < c.bulbSets) << k;
            EXPECT_EQ(Segment(0)->extraUV[k] != nullptr, k < c.bodySets) << k;
        }
        // The hardware path's vertices carry the base set and the extra sets (8 bytes each
        // after position, normal and colour), and the entity's index sets are gone with the old
        // data.
        for (int s = 0; s < 2; s++) {
            ASSERT_NE(object->tnl, nullptr);
            const int sets = s == 0 ? c.bodySets : c.bulbSets;
            EXPECT_EQ(object->tnl[s].groups[0].nodes->stride, 28 + 8 * (sets + 1)) << c.scale;
        }
        EXPECT_EQ(entity->indexSets[0], nullptr);
        ObjectEditorFrame();
    }
    EXPECT_TRUE(HeadlessBoxes().empty());

    // Three stages at 4.0: both sets of the first face read u = (0, 2, 4), v = 4 x v.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(1069, 2)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(1072, "4.0")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1086)));
    ASSERT_EQ(Segment(1)->extraUVCount, 2);
    for (int k = 0; k < 2; k++) {
        const std::vector<float> set = ExtraSet(Segment(1), k);
        EXPECT_EQ(std::vector<float>(set.begin(), set.begin() + 6),
                  (std::vector<float>{0, 2, 4, 1, 0, 4}))
            << k;
    }
    EXPECT_FLOAT_EQ(editor.multitextureScale, 4.0f);
}

// A factor that is no number is reported and changes nothing; without an object Apply does
// nothing at all.
TEST_F(MultitexturingDialog, ABadFactorOrNoObjectChangesNothing) {
    OpenModel(Folder("bad"));
    Command(IDM_EDIT_MULTITEXTURING);
    HWND dialog = editor.editMultitexturingDialog;
    for (const char* text : {"abc", "", "4x"}) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(1072, text)));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1086)));
        EXPECT_EQ(Segment(0)->extraUVCount, 0) << text;
        EXPECT_FLOAT_EQ(editor.multitextureScale, 4.0f) << text;
    }
    ASSERT_EQ(HeadlessBoxes().size(), 3u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "The scaling factor must be a number.");

    sceneView.currentObjectSlot = 7; // an empty slot
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CheckBox(1066, false)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(1072, "2")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1086)));
    EXPECT_EQ(Segment(0)->extraUVCount, 0);
    EXPECT_EQ(Segment(1)->extraUVCount, 0);
}

} // namespace
