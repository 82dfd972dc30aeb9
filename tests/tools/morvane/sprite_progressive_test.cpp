// Replace Segment with Sprite and Progressive Mesh Options through the headless user.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/render_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/tnl_data.h"
#include "engine/zdo_reader.h"
#include "import/zdo_writer.h"
#include "render/tnl_object.h"
#include "texture_dialogs_fixture.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/sprite_dialog.h"
#include "zdtest/png_writer.h"

namespace {

using SpriteDialog = TextureDialogTest;

ZD_ENTITY* CurrentEntity() {
    return sceneView.instances[sceneView.currentInstance].entity;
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
        HeadlessReadControl(editor.editMaterialDialog, IDC_MATERIAL_LIST).items;
    EXPECT_NE(std::find(materials.begin(), materials.end(), "flaremat"), materials.end())
        << "the open Edit Material dialog lists it";

    // A material whose texture is gone, or has no image (its file did not load), cannot size
    // a sprite.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(1123, "bulb")));
    const int32_t unsized[] = {999, ZD_LoadTextureKeepingName("not_there.tga")};
    for (size_t i = 0; i < std::size(unsized); i++) {
        zdMaterials.materials[flare].textures[0] = unsized[i];
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1124)));
        ASSERT_EQ(HeadlessBoxes().size(), i + 1);
        EXPECT_EQ(Segment(1)->vertexCount, 4);
    }

    editor.spriteMaterial = ZD_FindMaterial("lamp");
    sceneView.currentObjectSlot = 9; // empty
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1124)));
    EXPECT_EQ(Segment(1)->vertexCount, 4);
    EXPECT_EQ(HeadlessBoxes().size(), 2u);
}

// A sprite segment is drawn by either pipeline, made in the editor or opened from a file saved
// with any Save Options choice: the lamp's yellow square stands where the software pipeline puts
// it, as large, in the hardware pipeline too. (The hardware path draws segments from buffers in
// their own plane; only the software placement turns a sprite to the camera.)
class SpriteDrawing : public TextureDialogTest {
  protected:
    // The rectangle around a frame's yellow (lamp) pixels; empty when there are none.
    struct Area {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
    };
    static bool Yellow(DWORD pixel) {
        return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 150 && (pixel & 0xFF) < 80;
    }
    // Draws two frames in the pipeline asked for, writes the last as a PNG and returns the area
    // of its yellow pixels and their count.
    Area Draw(int pipeline, const std::string& tag, int* count) {
        if (zdRenderState.transformMode != pipeline) Command(IDM_USE_D3D_PIPELINE);
        EXPECT_EQ(zdRenderState.transformMode, pipeline);
        ZD_SetCameraPosition(sceneView.userCamera, cameraAt[0], cameraAt[1], cameraAt[2]);
        sceneView.userCamera->angles[1] = cameraYaw;
        ObjectEditorFrame();
        ObjectEditorFrame();
        Area area;
        *count = 0;
        const HeadlessFrame* frame = HeadlessLastFrame(window);
        if (!frame) return area;
        WriteTestPng(TestPngName(tag), frame->pixels, frame->width, frame->height);
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x)
                if (Yellow(frame->pixels[(size_t)y * frame->width + x])) {
                    ++*count;
                    area.left = std::min(area.left, x), area.right = std::max(area.right, x);
                    area.top = std::min(area.top, y), area.bottom = std::max(area.bottom, y);
                }
        return area;
    }
    // The bulb replaced by a sprite of the lamp texture, twice its size: of the "lamp" material,
    // or of a glowing (additive) one made by "Create New Material" and given that texture.
    void MakeSprite(bool newMaterial = false) {
        const int32_t lamp = ZD_FindMaterial("lamp");
        editor.spriteMaterial = lamp;
        editor.spriteSegment = 1;
        editor.spriteScale = 2;
        Command(IDM_REPLACE_WITH_SPRITE);
        if (newMaterial) {
            ASSERT_TRUE(HeadlessDo(editor.spriteDialog, HeadlessStep::ClickOn(1121)));
            ASSERT_NE(editor.spriteMaterial, lamp);
            zdMaterials.materials[editor.spriteMaterial].textures[0] =
                zdMaterials.materials[lamp].textures[0];
        }
        ASSERT_TRUE(HeadlessDo(editor.spriteDialog, HeadlessStep::ClickOn(1124)));
        ASSERT_TRUE(HeadlessDo(editor.spriteDialog, HeadlessStep::PressOk()));
        ASSERT_TRUE(HeadlessBoxes().empty());
        ASSERT_TRUE(Segment(1)->flags & ZD_SEGMENT_FACING);
    }
    // Draws the current object in the software pipeline, then the hardware one: the sprite is
    // a filled yellow square in both, of the same place and size.
    void ExpectDrawnInBoth(const std::string& name) {
        int count[2];
        const Area software = Draw(0, name + "-sw", &count[0]);
        const Area hardware = Draw(1, name + "-hw", &count[1]);
        ASSERT_GT(software.width(), 10) << name << ": the software pipeline draws the sprite";
        EXPECT_NEAR(software.width(), software.height(), 2) << name;
        EXPECT_GT(count[0], software.width() * software.height() * 9 / 10) << name;
        ASSERT_GT(hardware.width(), 0) << name << ": the hardware pipeline draws nothing";
        EXPECT_NEAR(hardware.left, software.left, 1) << name;
        EXPECT_NEAR(hardware.top, software.top, 1) << name;
        EXPECT_NEAR(hardware.right, software.right, 1) << name;
        EXPECT_NEAR(hardware.bottom, software.bottom, 1) << name;
        EXPECT_NEAR(count[1], count[0], software.width() * 2) << name;
    }
    // Where the camera stands, and its yaw in degrees: in front of the object, looking at the
    // body's middle, far enough for the sprite, 32 units across, to stand whole in the view.
    float cameraAt[3] = {1, 0.5f, 150};
    float cameraYaw = 0;

    void SaveAs(const std::string& path, int choice) {
        HeadlessAnswerNextChooser(path);
        std::vector<HeadlessStep> steps;
        if (choice) steps.push_back(HeadlessStep::ClickOn(choice));
        steps.push_back(HeadlessStep::PressOk());
        HeadlessScriptDialog(IDD_SAVE_OPTIONS, steps);
        Command(IDM_SAVE_AS);
    }
};

TEST_F(SpriteDrawing, ASpriteMadeInTheEditorIsDrawnByEitherPipeline) {
    HeadlessInstallFrames();
    // Made while either pipeline is on (the hardware data are made again for the current one),
    // of the model's material or of a new glowing one.
    const struct {
        const char* name;
        int madeIn; // 1: the hardware pipeline
        bool newMaterial;
    } cases[] = {{"made-hw", 1, false}, {"made-sw", 0, false}, {"glowing", 1, true}};
    for (const auto& c : cases) {
        Command(IDM_NEW_SCENE);
        if (zdRenderState.transformMode != c.madeIn) Command(IDM_USE_D3D_PIPELINE);
        OpenModel(Folder(c.name));
        MakeSprite(c.newMaterial);
        ExpectDrawnInBoth(c.name);
    }
    // Seen from the side, where the segment's own plane is edge-on, the sprite still faces the
    // camera.
    cameraAt[0] = 150, cameraAt[1] = 0, cameraAt[2] = 0;
    cameraYaw = 90;
    ExpectDrawnInBoth("side");
}

TEST_F(SpriteDrawing, ASpriteOpenedFromAFileIsDrawnByEitherPipeline) {
    HeadlessInstallFrames();
    const std::string folder = Folder("opened");
    OpenModel(folder);
    MakeSprite();
    const struct {
        const char* name;
        int box; // the Save Options box ticked, 0 for both kinds of data
    } choices[] = {
        {"both", 0}, {"software", IDC_SAVE_SOFTWARE_ONLY}, {"hardware", IDC_SAVE_HARDWARE_ONLY}};
    for (const auto& choice : choices) {
        const std::string path = folder + "/" + choice.name + ".zdo";
        SaveAs(path, choice.box);
        ASSERT_TRUE(std::filesystem::exists(path)) << choice.name;
    }
    for (const auto& choice : choices)
        for (int openedIn : {1, 0}) {
            const std::string name = std::string(choice.name) + (openedIn ? "-in-hw" : "-in-sw");
            Command(IDM_NEW_SCENE);
            if (zdRenderState.transformMode != openedIn) Command(IDM_USE_D3D_PIPELINE);
            HeadlessAnswerNextChooser(folder + "/" + choice.name + ".zdo");
            Command(IDM_OPEN);
            ZD_OBJECT* opened = sceneView.objectFiles[sceneView.currentObjectSlot].object;
            ASSERT_NE(opened, nullptr) << name;
            ASSERT_TRUE(opened->segments[1].flags & ZD_SEGMENT_FACING) << name;
            ExpectDrawnInBoth(name);
        }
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
    const int first = sceneView.currentInstance;
    sceneView.currentInstance = FindFreeInstanceSlot();
    CreateInstanceFromObject();
    ZD_ENTITY* other = CurrentEntity();
    ASSERT_NE(other, nullptr);
    ZD_CreateEntityTnl(other);
    sceneView.currentInstance = first;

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
    sceneView.currentInstance = 5;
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
