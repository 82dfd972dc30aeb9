// Replace Segment with Sprite and Progressive Mesh Options through the headless user.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/render_state.h"
#include "engine/files/zdo_reader.h"
#include "engine/scene/entity.h"
#include "engine/scene/tnl_data.h"
#include "import/zdo_writer.h"
#include "render/tnl_object.h"
#include "texture_dialogs_fixture.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/sprite_dialog.h"

namespace {

using SpriteDialog = TextureDialogTest;

std::string Selected(const HeadlessControl& control) {
    return control.selection >= 0 ? control.items[control.selection] : "";
}

ZD_ENTITY* CurrentEntity() {
    return editor.instances[editor.currentInstance].entity;
}

TEST_F(SpriteDialog, ShowsTheMaterialsSegmentsAndScale) {
    OpenModel(Folder("show"));
    editor.spriteMaterial = ZD_FindMaterial("lamp");
    editor.spriteSegment = 1;
    editor.spriteScale = 2.5f;
    Command(IDM_REPLACE_WITH_SPRITE);
    HWND dialog = editor.spriteDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1125)), "lamp");
    const HeadlessControl segments = HeadlessReadControl(dialog, 1123);
    EXPECT_EQ(segments.items, (std::vector<std::string>{"body", "bulb"}));
    EXPECT_EQ(segments.selection, 1);
    EXPECT_EQ(HeadlessReadControl(dialog, 1122).text, "2.50");

    // Choosing and typing set the variables; half-typed text keeps the scale.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(1125, "stone")));
    EXPECT_EQ(editor.spriteMaterial, ZD_FindMaterial("stone"));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(1123, 0)));
    EXPECT_EQ(editor.spriteSegment, 0);
    for (const auto& [text, scale] : std::vector<std::pair<std::string, float>>{
             {"3", 3.0f}, {"", 3.0f}, {"-", 3.0f}, {"0.75", 0.75f}}) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(1122, text)));
        EXPECT_FLOAT_EQ(editor.spriteScale, scale) << text;
    }
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
    EXPECT_EQ(editor.spriteDialog, nullptr);
}

// Apply on a segment whose entity draws through its own index sets: the sets are freed first,
// the segment becomes a sprite sized by the lamp texture times the scale in x and y, keeps its
// name and parent, draws, and saves and reads back.
TEST_F(SpriteDialog, ApplyReplacesTheSegmentWithASprite) {
    const std::string folder = Folder("apply");
    OpenModel(folder);
    ASSERT_EQ(zdRenderState.transformMode, 1);
    ZD_ENTITY* entity = CurrentEntity();
    ASSERT_NE(entity, nullptr);
    ZD_CreateEntityTnl(entity);
    Segment(1)->flags |= ZD_SEGMENT_HAS_PARENT;
    ASSERT_NE(entity->indexSets[0], nullptr);

    Command(IDM_REPLACE_WITH_SPRITE);
    HWND dialog = editor.spriteDialog;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(1125, "lamp")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(1123, "bulb")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(1122, "2.0")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1124)));
    EXPECT_TRUE(HeadlessBoxes().empty());
    EXPECT_EQ(entity->indexSets[0], nullptr);
    EXPECT_EQ(entity->indexSets[1], nullptr);
    ZD_SEGMENT* bulb = Segment(1);
    EXPECT_STREQ(bulb->name, "bulb");
    EXPECT_EQ(bulb->vertexCount, 5);
    EXPECT_EQ(bulb->faceCount, 2);
    EXPECT_TRUE(bulb->flags & ZD_SEGMENT_FACING);
    EXPECT_TRUE(bulb->flags & ZD_SEGMENT_HAS_PARENT);
    // lamp.tga is 8 x 8: corners at 8 x 2 from the centre in x and y, z untouched
    EXPECT_FLOAT_EQ(bulb->vertices[0].x, 0);
    for (int v = 1; v < 5; v++) {
        EXPECT_FLOAT_EQ(std::abs(bulb->vertices[v].x), 16) << v;
        EXPECT_FLOAT_EQ(std::abs(bulb->vertices[v].y), 16) << v;
        EXPECT_FLOAT_EQ(bulb->vertices[v].z, 0) << v;
    }
    EXPECT_EQ(Segment(0)->vertexCount, 6) << "the other segment is untouched";
    ObjectEditorFrame();
    ObjectEditorFrame();

    const std::string saved = folder + "/sprite.zdo";
    ASSERT_EQ(SaveZDO(saved.c_str(), object, ZD_SAVE_SOFTWARE), 1);
    ZD_OBJECT* read = LoadZDO(saved.c_str(), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->segments[1].vertexCount, 5);
    EXPECT_TRUE(read->segments[1].flags & ZD_SEGMENT_FACING);
    ZD_FreeObject(read);
}

// "Create New Material" adds a glowing white "flaremat" and chooses it; a sprite of a material
// without a texture is refused with a message; without an object Apply does nothing.
TEST_F(SpriteDialog, NewMaterialAndRefusedApplies) {
    OpenModel(Folder("material"));
    Command(IDM_EDIT_MATERIALS);
    ASSERT_NE(editor.editMaterialDialog, nullptr);
    Command(IDM_REPLACE_WITH_SPRITE);
    HWND dialog = editor.spriteDialog;
    const int32_t count = zdMaterials.materialCount;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1121)));
    const int32_t flare = ZD_FindMaterial("flaremat");
    ASSERT_GE(flare, 0);
    EXPECT_GE(zdMaterials.materialCount, count);
    const ZD_MATERIAL& m = zdMaterials.materials[flare];
    EXPECT_EQ(m.shadingType, 69);
    EXPECT_FLOAT_EQ(m.colour[0], 255);
    EXPECT_FLOAT_EQ(m.colour[2], 255);
    EXPECT_FLOAT_EQ(m.colour[3], 255);
    EXPECT_EQ(m.textures[0], 0);
    EXPECT_EQ(m.envMap[0], 0);
    EXPECT_EQ(editor.spriteMaterial, flare);
    EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1125)), "flaremat");
    const std::vector<std::string> materials =
        HeadlessReadControl(editor.editMaterialDialog, 1023).items;
    EXPECT_NE(std::find(materials.begin(), materials.end(), "flaremat"), materials.end())
        << "the open Edit Material dialog lists it";

    // A material whose texture is gone cannot size a sprite.
    zdMaterials.materials[flare].textures[0] = 999;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(1123, "bulb")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1124)));
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(Segment(1)->vertexCount, 4);

    editor.spriteMaterial = ZD_FindMaterial("lamp");
    editor.currentObjectSlot = 9; // empty
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1124)));
    EXPECT_EQ(Segment(1)->vertexCount, 4);
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
}

using ProgressiveMeshDialog = TextureDialogTest;

TEST_F(ProgressiveMeshDialog, CalculatesRemovesAndPreviews) {
    OpenModel(Folder("pm"));
    zdRenderState.lodFactor = 0.5f;
    Command(IDM_EDIT_PROGRESSIVE_MESH);
    HWND dialog = editor.progressiveMeshDialog;
    ASSERT_NE(dialog, nullptr);
    const HeadlessControl slider = HeadlessReadControl(dialog, 1166);
    EXPECT_EQ(slider.rangeMin, 1);
    EXPECT_EQ(slider.rangeMax, 100);
    EXPECT_EQ(slider.position, 50);
    EXPECT_EQ(HeadlessReadControl(dialog, 1167).text, "50");
    EXPECT_EQ(HeadlessReadControl(dialog, 1163).text, "Not Calculated");
    EXPECT_EQ(HeadlessReadControl(dialog, 1164).text, "Not Calculated");
    ZD_ENTITY* entity = CurrentEntity();
    // A second instance of the object drawing through index sets of its own.
    const int first = editor.currentInstance;
    editor.currentInstance = FindFreeInstanceSlot();
    CreateInstanceFromObject();
    ZD_ENTITY* other = CurrentEntity();
    ASSERT_NE(other, nullptr);
    ZD_CreateEntityTnl(other);
    editor.currentInstance = first;

    // The software pipeline's tables: the view switches to it, the menu says so.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1161)));
    EXPECT_EQ(zdRenderState.transformMode, 0);
    EXPECT_FALSE(HeadlessMenuChecked(window, IDM_USE_D3D_PIPELINE));
    EXPECT_NE(Segment(0)->collapseMap, nullptr);
    EXPECT_EQ(HeadlessReadControl(dialog, 1164).text, "Calculated");
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1162)));
    EXPECT_EQ(HeadlessReadControl(dialog, 1164).text, "Calculated") << "the tables stay";

    // The device pipeline's: the entity's own index sets.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1160)));
    EXPECT_EQ(zdRenderState.transformMode, 1);
    EXPECT_TRUE(HeadlessMenuChecked(window, IDM_USE_D3D_PIPELINE));
    EXPECT_NE(entity->indexSets[0], nullptr);
    EXPECT_EQ(HeadlessReadControl(dialog, 1163).text, "Calculated");
    EXPECT_FLOAT_EQ(other->lodFactor, 0.5f) << "the other instance's sets are written again";
    ObjectEditorFrame();

    // Previewing a level: the factor, its label and the entity follow the trackbar.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(1166, 29)));
    EXPECT_FLOAT_EQ(zdRenderState.lodFactor, 0.29f);
    EXPECT_EQ(HeadlessReadControl(dialog, 1167).text, "29");
    EXPECT_FLOAT_EQ(entity->lodFactor, 0.29f);
    ObjectEditorFrame();

    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1165)));
    EXPECT_EQ(entity->indexSets[0], nullptr);
    EXPECT_EQ(HeadlessReadControl(dialog, 1163).text, "Not Calculated");
    ObjectEditorFrame();

    // Without an instance the buttons do nothing.
    editor.currentInstance = 5;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1161)));
    EXPECT_EQ(zdRenderState.transformMode, 1);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
    EXPECT_EQ(editor.progressiveMeshDialog, nullptr);
    zdRenderState.lodFactor = 1.0f;
}

// Either Calculate shows the wait cursor while it builds, and the cursor before it afterwards.
TEST_F(ProgressiveMeshDialog, CalculateShowsTheWaitCursorMeanwhile) {
    OpenModel(Folder("pm_cursor"));
    Command(IDM_EDIT_PROGRESSIVE_MESH);
    HWND dialog = editor.progressiveMeshDialog;
    ASSERT_NE(dialog, nullptr);
    for (int button : {1161, 1160}) {
        SCOPED_TRACE(button);
        const size_t before = HeadlessCursors().size();
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(button)));
        const std::vector<int> shown(HeadlessCursors().begin() + (ptrdiff_t)before,
                                     HeadlessCursors().end());
        EXPECT_EQ(shown, (std::vector<int>{32514, 0}));
    }
    EXPECT_NE(Segment(0)->collapseMap, nullptr);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
}

} // namespace
