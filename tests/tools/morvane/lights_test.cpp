// The editor lights on the engine without a device: the light file of the editor's table and
// camera, the engine light set made from the table, the light icon of the built pointer.zdo with
// its tint, the vertex-lighting pass, and the Edit Lights dialog through the headless user.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/render_links.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/light_icon_model.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/morvane_resources.h"
#include "zdtest/test_folder.h"

namespace {

// Reads a whole file as bytes; a file that cannot be opened yields an empty vector, which the size
// checks then catch.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Float in host byte order at a byte offset, copied out so no unaligned read is made.
float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
    float v;
    memcpy(&v, &bytes[at], 4);
    return v;
}

// Positions at which the fake renderer was asked to draw an entity.
std::vector<std::vector<float>> drawnAt;
// Stands in for the renderer's drawEntity link (set in SetUp): it keeps only the position of each
// entity it is asked to draw, in call order, and draws nothing.
void RecordDraw(ZD_ENTITY* e) {
    drawnAt.push_back({e->position[0], e->position[1], e->position[2]});
}

// Sets up the engine state the editor lights need with no device and takes it all down again;
// TearDown's block count of zero checks that every allocation a test made was freed.
class EditorLights : public testing::Test {
  protected:
    void SetUp() override {
        HeadlessReset();
        ZD_MemInit();
        ZD_InstallMathSet(false);
        ZD_ResetMaterialState();
        ZD_ResetTextureState();
        ZD_InitMaterials(1);
        ZD_InitLightSet(&zdLightState.activeLights, ACTIVE_LIGHT_CAPACITY);
        InitObjectEditorState();
        // The user camera sits at z 500; the file bytes, the new-light position and the read-back
        // checks below are all worked from that value.
        sceneView.userCamera = ZD_InitCamera(ZD_AllocCamera());
        ZD_SetCameraPosition(sceneView.userCamera, 0, 0, 500);
        ZD_UpdateCameraDirection(sceneView.userCamera);
        // The start folder holds the icon the build made.
        start = TestFolder() + "/start";
        std::filesystem::create_directories(start);
        std::filesystem::copy_file(MORVANE_POINTER_ZDO, start + "/pointer.zdo",
                                   std::filesystem::copy_options::overwrite_existing);
        // Program path inside the start folder, as if the editor were started from there.
        ZD_InitializePaths((start + "/morvane").c_str());
        ZD_SaveUserPath();
        // The drawing link is swapped for RecordDraw here and put back in TearDown, so later tests
        // get the real link again.
        savedLinks = zdRenderLinks;
        zdRenderLinks.drawEntity = RecordDraw;
        drawnAt.clear();
    }
    void TearDown() override {
        ZD_SwitchToUserPath();
        zdRenderLinks = savedLinks;
        // Entities are freed before their objects, since each entity points at its object; the
        // light icon, both light sets and the camera follow.
        for (ZD_ENTITY* e : entities) ZD_FreeEntity(e);
        for (ZD_OBJECT* o : objects) ZD_FreeObject(o);
        FreeLightIcon();
        ZD_FreeLightSet(&editor.editorLightSet);
        ZD_FreeLightSet(&zdLightState.activeLights);
        ZD_FreeCamera(sceneView.userCamera);
        // Resets the editor table again so no light or icon state carries into the next test.
        InitObjectEditorState();
        ZD_FreeMaterials();
        EXPECT_EQ(ZD_MemBlockCount(), 0);
        ZD_MemShutdown();
        ZD_ResetMathTable();
    }
    std::string start;
    ZD_RENDER_LINKS savedLinks;
    std::vector<ZD_OBJECT*> objects;
    std::vector<ZD_ENTITY*> entities;
};

TEST_F(EditorLights, LightFileOfTheTable) {
    const std::string path = TestFolder() + "/lights.lgt";
    ClearAllLights();
    ASSERT_EQ(WriteLightFile(path.c_str()), 1);
    std::vector<uint8_t> bytes = ReadBytes(path);
    // With every slot cleared one record is still written: 4 + 36 + 24 = 64 bytes. The camera
    // begins at 4 + 36 = 40, so 40 + 8 is its z.
    ASSERT_EQ(bytes.size(), 64u) << "no light in use: one cleared record";
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(FloatAt(bytes, 4 + 16), 255.0f) << "cleared red";
    EXPECT_EQ(FloatAt(bytes, 4 + 32), 100.0f) << "cleared radius";
    EXPECT_EQ(FloatAt(bytes, 40 + 8), 500.0f) << "camera z";

    editor.lights[0].type = EDITOR_LIGHT_POINT;
    editor.lights[3].colour[1] = 17; // inactive, yet written as it is
    editor.lights[5] = {EDITOR_LIGHT_DIRECTIONAL, {1, 2, 3}, {4, 5, 6}, 7, 8};
    sceneView.userCamera->angles[1] = 90;
    ASSERT_EQ(WriteLightFile(path.c_str()), 1);
    bytes = ReadBytes(path);
    // Slot 5 is the highest in use, so slots 0 to 5 are written, the inactive ones as they stand:
    // 4 + 6 * 36 + 24 = 244 bytes, and 4 + 3 * 36 + 20 is slot 3's green.
    ASSERT_EQ(bytes.size(), 4u + 6 * 36 + 24);
    EXPECT_EQ(bytes[0], 6);
    EXPECT_EQ(FloatAt(bytes, 4 + 3 * 36 + 20), 17.0f);

    // Read back over a changed table: slots 0 to 5 and the camera return, slot 6 on stays.
    ClearAllLights();
    // Slot 6 lies beyond the file's six records, so reading leaves it alone, and highestLight then
    // reports 6.
    editor.lights[6].type = EDITOR_LIGHT_POINT;
    sceneView.userCamera->position[2] = 1;
    sceneView.userCamera->angles[1] = 0;
    // ReadLightFile returns 1 when it takes the file and 0 when it refuses it, here and below.
    ASSERT_EQ(ReadLightFile(path.c_str()), 1);
    EXPECT_EQ(editor.lights[0].type, EDITOR_LIGHT_POINT);
    EXPECT_EQ(editor.lights[3].colour[1], 17.0f);
    EXPECT_EQ(editor.lights[5].radius, 8.0f);
    EXPECT_EQ(editor.lights[6].type, EDITOR_LIGHT_POINT);
    EXPECT_EQ(editor.highestLight, 6);
    EXPECT_EQ(sceneView.userCamera->position[2], 500.0f);
    EXPECT_EQ(sceneView.userCamera->angles[1], 90.0f);
    // A good read shows no message box.
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// A file that cannot be read changes nothing and says why.
TEST_F(EditorLights, AFileThatIsNoLightFileChangesNothing) {
    const std::string damaged = TestFolder() + "/damaged.lgt";
    // Seven bytes: a count of 2 and then three bytes, far short of the 100 bytes two records and
    // the camera need.
    std::ofstream(damaged, std::ios::binary) << std::string("\x02\0\0\0abc", 7);
    struct Case {
        std::string path;
        const char* says;
    };
    // Three ways to fail: no such file, a file too short for its count, and a path that is a
    // folder.
    const Case cases[] = {{TestFolder() + "/missing.lgt", "cannot be opened"},
                          {damaged, "too short"},
                          {TestFolder(), "cannot be read"}};
    for (const Case& c : cases) {
        // Each case starts with no message boxes and slot 2 in use, so the checks see only what
        // this one read did.
        HeadlessReset();
        ClearAllLights();
        editor.lights[2].type = EDITOR_LIGHT_POINT;
        EXPECT_EQ(ReadLightFile(c.path.c_str()), 0) << c.path;
        EXPECT_EQ(editor.lights[2].type, EDITOR_LIGHT_POINT);
        EXPECT_EQ(sceneView.userCamera->position[2], 500.0f);
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.path;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.says), std::string::npos)
            << HeadlessBoxes()[0].text;
    }
    HeadlessReset();
    // Writing into a folder that does not exist returns 0 and shows one box.
    EXPECT_EQ(WriteLightFile((TestFolder() + "/no/such/folder/x.lgt").c_str()), 0);
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
}

// The engine set has one entry per slot up to the highest in use (3 here, the gap at slot 1
// disabled). Strength and colour are divided by 256: 128 gives 0.5 and 255 gives 255/256; the
// radius becomes the range.
TEST_F(EditorLights, TheEngineSetFollowsTheTable) {
    InitEditorLights();
    editor.lights[0] = {EDITOR_LIGHT_DIRECTIONAL, {0, 4000, 0}, {255, 255, 255}, 255, 100};
    editor.lights[2] = {EDITOR_LIGHT_POINT, {10, 20, 30}, {255, 128, 0}, 128, 500};
    LoadEditorLightSet();
    const ZD_LIGHT_SET& set = editor.editorLightSet;
    ASSERT_EQ(set.count, 3);
    EXPECT_TRUE(set.lights[0].enabled);
    EXPECT_EQ(set.lights[0].type, ZD_LIGHT_DIRECTIONAL);
    EXPECT_FALSE(set.lights[1].enabled);
    EXPECT_TRUE(set.lights[2].enabled);
    EXPECT_EQ(set.lights[2].type, ZD_LIGHT_POINT);
    EXPECT_FLOAT_EQ(set.lights[2].intensity, 0.5f);
    EXPECT_FLOAT_EQ(set.lights[2].colour[0], 255.0f / 256);
    EXPECT_FLOAT_EQ(set.lights[2].colour[1], 0.5f);
    EXPECT_EQ(set.lights[2].range, 500.0f);
    EXPECT_EQ(set.lights[2].position[1], 20.0f);
    // With slot 2 inactive, slot 0 is the highest in use and the set shrinks to one light.
    editor.lights[2].type = EDITOR_LIGHT_INACTIVE;
    LoadEditorLightSet();
    EXPECT_EQ(editor.editorLightSet.count, 1);
}

TEST_F(EditorLights, TheIconComesFromTheStartFolderAndIsTintedPerLight) {
    // Opened from elsewhere: the icon is still found, and the start folder stays current.
    ZD_SwitchToUserPath();
    // Slot 1 is set only to show that CreateLightIcon clears the table.
    editor.lights[1].type = EDITOR_LIGHT_POINT;
    ASSERT_EQ(CreateLightIcon(), 1);
    EXPECT_EQ(editor.lights[1].type, EDITOR_LIGHT_INACTIVE) << "the lights are cleared";
    ASSERT_NE(editor.lightIconEntity, nullptr);
    // A new icon entity takes scale 10, the icon scale the Edit Lights dialog shows.
    EXPECT_EQ(editor.lightIconEntity->scale[0], 10.0f);
    ASSERT_EQ(editor.iconMaterial, ZD_FindMaterial(LIGHT_ICON_MATERIAL));

    editor.lights[0] = {EDITOR_LIGHT_POINT, {1, 2, 3}, {0, 255, 255}, 255, 100};
    editor.lights[7] = {EDITOR_LIGHT_DIRECTIONAL, {7, 8, 9}, {255, 0, 0}, 128, 100};
    // One draw per light in use, at its position. The icon material keeps the tint of the last
    // light drawn, slot 7: red 255 at strength 128 gives 128, as colour × strength / 255 would.
    DrawLightIcons();
    ASSERT_EQ(drawnAt.size(), 2u) << "one draw per light in use";
    EXPECT_EQ(drawnAt[0], (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(drawnAt[1], (std::vector<float>{7, 8, 9}));
    const float* tint = zdMaterials.materials[editor.iconMaterial].colour;
    EXPECT_NEAR(tint[0], 128.0f, 1e-3) << "the last light drawn: red at strength 128";
    EXPECT_EQ(tint[1], 0.0f);
    EXPECT_EQ(tint[2], 0.0f);

    // Without the file there is no icon, and nothing is drawn.
    std::filesystem::remove(start + "/pointer.zdo");
    // Without pointer.zdo CreateLightIcon returns 0, leaves no entity and sets the material to -1,
    // and DrawLightIcons then draws nothing even with a light in use.
    EXPECT_EQ(CreateLightIcon(), 0);
    EXPECT_EQ(editor.lightIconEntity, nullptr);
    EXPECT_EQ(editor.iconMaterial, -1);
    drawnAt.clear();
    editor.lights[0].type = EDITOR_LIGHT_POINT;
    DrawLightIcons();
    EXPECT_TRUE(drawnAt.empty());
}

// New Scene frees the material table the icon drew with, and a model's material may take the
// freed index; the icon made again by the next Open tints its own material.
TEST_F(EditorLights, TheIconMadeAgainTintsItsOwnMaterial) {
    ASSERT_EQ(CreateLightIcon(), 1);
    // FreeLightIcon, ZD_FreeMaterials and ZD_InitMaterials do what New Scene does; brick is added
    // next so it can take the freed index.
    FreeLightIcon();
    ZD_FreeMaterials();
    ZD_InitMaterials(1);
    ZD_MATERIAL brick = {};
    ZD_SetMaterialName(&brick, "brick");
    brick.colour[0] = brick.colour[1] = brick.colour[2] = 200;
    const int32_t brickIndex = ZD_AddMaterial(&brick);
    // The icon made again must get a material index of its own, not brick's, and its faces must
    // use that index.
    ASSERT_EQ(CreateLightIcon(), 1);
    ASSERT_NE(editor.iconMaterial, brickIndex);
    EXPECT_EQ(editor.lightIconObject->segments[0].faces[0].material, editor.iconMaterial);
    // Blue 255 at strength 255 tints the icon material to 255, while brick keeps its 200.
    editor.lights[4] = {EDITOR_LIGHT_POINT, {0, 0, 0}, {0, 0, 255}, 255, 100};
    DrawLightIcons();
    EXPECT_EQ(zdMaterials.materials[brickIndex].colour[2], 200.0f);
    EXPECT_NEAR(zdMaterials.materials[editor.iconMaterial].colour[2], 255.0f, 1e-3);

    // An index outside the table tints nothing (and writes nowhere).
    editor.iconMaterial = zdMaterials.materialCount;
    drawnAt.clear();
    DrawLightIcons();
    EXPECT_EQ(drawnAt.size(), 1u);
}

// Two objects lit one after the other in a frame get the same colours; faces turned to the
// light are brighter than faces turned away.
TEST_F(EditorLights, EveryEntityIsLitByTheEditorLightsOnce) {
    // As the Direct3D driver runs the engine's lighting, faces lit from their front only.
    const ZD_SETTINGS savedSettings = zdSettings;
    // Saves the settings and the one-sided flag changed below; both are put back at the end of the
    // test.
    const int32_t savedOneSided = zdRenderState.oneSided;
    zdSettings.floatLighting = 1;
    zdRenderState.oneSided = 1;
    InitEditorLights();
    // One white directional light straight above at y 4000, at strength 128.
    editor.lights[0] = {EDITOR_LIGHT_DIRECTIONAL, {0, 4000, 0}, {255, 255, 255}, 128, 100};
    for (int i = 0; i < 2; i++) {
        // Two copies of the icon model, each its own object and entity, so their face colours can
        // be compared.
        objects.push_back(MakeLightIconObject());
        ASSERT_NE(objects.back(), nullptr);
        entities.push_back(ZD_CreateEntity(objects.back(), "lit"));
        ASSERT_NE(entities.back(), nullptr);
        // Where the frame's transform leaves an unturned object at the origin.
        ZD_MatrixIdentity(&objects.back()->segments[0].world);
    }
    // The engine's active set is emptied once, before both entities; identical colours below show
    // the second entity was lit with nothing left over from the first.
    zdLightState.activeLights.count = 0;
    for (ZD_ENTITY* e : entities) {
        BeginVertexLighting(e);
        EXPECT_TRUE(e->object->segments[0].flags & 0x80);
        CalculateVertexLighting(e);
        EndVertexLighting(e);
        EXPECT_FALSE(e->object->segments[0].flags & 0x80);
    }
    const ZD_SEGMENT& a = objects[0]->segments[0];
    const ZD_SEGMENT& b = objects[1]->segments[0];
    for (int f = 0; f < a.faceCount; f++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(a.faces[f].colour[c], b.faces[f].colour[c]) << f << " " << c;
    // Face 0 has the top tip (lit from above), face 4 the bottom tip: compare their tips.
    const uint32_t top = a.faces[0].colour[0], bottom = a.faces[4].colour[0];
    // Face colours hold one byte per channel at shifts 16, 8 and 0; the top face's low byte must
    // exceed the bottom's, and under a white light its three bytes must be equal.
    EXPECT_GT(top & 0xFF, bottom & 0xFF);
    EXPECT_EQ(top >> 16, (top >> 8) & 0xFF) << "a white light: grey";
    EXPECT_EQ(top >> 16, top & 0xFF);
    zdSettings = savedSettings;
    zdRenderState.oneSided = savedOneSided;
}

// Adds the Edit Lights dialog, made from the editor's resources, to the light fixture; the icon is
// made first because the icon scale box changes its entity.
class EditLightsDialog : public EditorLights {
  protected:
    void SetUp() override {
        EditorLights::SetUp();
        module = ZdRegisterModule("morvane-lights-test", MorvaneResources());
        ASSERT_EQ(CreateLightIcon(), 1);
        editor.editLightsDialog =
            CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_LIGHTS), nullptr, EditLightsDlgProc);
        dialog = editor.editLightsDialog;
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        // Tests that close the dialog leave editLightsDialog at nullptr, so only a dialog still
        // open is destroyed.
        if (editor.editLightsDialog) DestroyWindow(editor.editLightsDialog);
        EditorLights::TearDown();
    }
    // Reads the state of one control of the dialog.
    HeadlessControl Read(int id) { return HeadlessReadControl(dialog, id); }
    HINSTANCE module = nullptr;
    HWND dialog = nullptr;
};

// At the start slot 0 is shown and all 512 slots are inactive with cleared values: colour and
// strength 255, radius 100. The radius label is written with two decimals and a trailing space.
TEST_F(EditLightsDialog, ShowsTheCurrentLight) {
    const HeadlessControl list = Read(IDC_LIGHT_NUMBER);
    ASSERT_EQ(list.items.size(), 512u);
    EXPECT_EQ(list.items[0], "(0) Inactive");
    EXPECT_EQ(list.items[511], "(511) Inactive");
    EXPECT_EQ(list.selection, 0);
    struct Slider {
        int id, label, max, position;
        const char* text;
    };
    const Slider sliders[] = {{IDC_LIGHT_RED, IDC_LIGHT_RED_LABEL, 255, 255, "255"},
                              {IDC_LIGHT_GREEN, IDC_LIGHT_GREEN_LABEL, 255, 255, "255"},
                              {IDC_LIGHT_BLUE, IDC_LIGHT_BLUE_LABEL, 255, 255, "255"},
                              {IDC_LIGHT_STRENGTH, IDC_LIGHT_STRENGTH_LABEL, 255, 255, "255"},
                              {IDC_LIGHT_RADIUS, IDC_LIGHT_RADIUS_LABEL, 8196, 100, "100.00 "}};
    for (const Slider& s : sliders) {
        const HeadlessControl c = Read(s.id);
        EXPECT_EQ(c.rangeMax, s.max) << s.id;
        EXPECT_EQ(c.position, s.position) << s.id;
        EXPECT_EQ(Read(s.label).text, s.text) << s.label;
    }
    EXPECT_EQ(Read(IDC_LIGHT_INACTIVE).checked, BST_CHECKED);
    EXPECT_EQ(Read(IDC_MOVE_CAMERA).checked, BST_CHECKED) << "Move Camera";
    EXPECT_EQ(Read(IDC_RECALCULATE_LIGHTING).checked, BST_UNCHECKED);
    EXPECT_EQ(Read(IDC_LIGHT_ICON_SCALE).text, "10.00");
}

// The type buttons act on the current slot, 0; a slot newly put in use is placed three icon scales
// in front of the camera.
TEST_F(EditLightsDialog, ANewLightStandsInFrontOfTheCamera) {
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_LIGHT_DIRECTIONAL)));
    const LIGHT_SLOT& slot = editor.lights[0];
    EXPECT_EQ(slot.type, EDITOR_LIGHT_DIRECTIONAL);
    // The camera at z 500 looks down -z: 3 x the icon scale 10 in front of it.
    EXPECT_FLOAT_EQ(slot.position[2], 470.0f);
    EXPECT_FLOAT_EQ(slot.position[0], 0.0f);
    EXPECT_EQ(Read(IDC_LIGHT_NUMBER).items[0], "(0) Directional");
    // A light already in use keeps its place when its type changes.
    sceneView.userCamera->position[2] = 900;
    // Moving the camera to 900 first shows the position is not worked out again for a slot already
    // in use.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_LIGHT_POINT)));
    EXPECT_EQ(slot.type, EDITOR_LIGHT_POINT);
    EXPECT_FLOAT_EQ(slot.position[2], 470.0f);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_LIGHT_INACTIVE)));
    EXPECT_EQ(slot.type, EDITOR_LIGHT_INACTIVE);
}

// Slot 5 is chosen, then each slider writes straight into editor.lights[5]; after a drag the
// radius label reads 4000, not the two-decimal form the dialog shows when it is filled.
TEST_F(EditLightsDialog, SlidersAndSwitchesChangeTheTableInPlace) {
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_LIGHT_NUMBER, 5)));
    EXPECT_EQ(editor.currentLight, 5);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_LIGHT_RED, 200)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_LIGHT_BLUE, 3)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_LIGHT_STRENGTH, 128)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_LIGHT_RADIUS, 4000)));
    const LIGHT_SLOT& slot = editor.lights[5];
    EXPECT_EQ(slot.colour[0], 200.0f);
    EXPECT_EQ(slot.colour[1], 255.0f);
    EXPECT_EQ(slot.colour[2], 3.0f);
    EXPECT_EQ(slot.strength, 128.0f);
    EXPECT_EQ(slot.radius, 4000.0f);
    EXPECT_EQ(Read(IDC_LIGHT_RED_LABEL).text, "200");
    EXPECT_EQ(Read(IDC_LIGHT_BLUE_LABEL).text, "3");
    EXPECT_EQ(Read(IDC_LIGHT_STRENGTH_LABEL).text, "128");
    EXPECT_EQ(Read(IDC_LIGHT_RADIUS_LABEL).text, "4000");
    EXPECT_EQ(editor.lights[0].colour[0], 255.0f) << "other lights untouched";

    // A positive number typed as icon scale sets editor.lightIconScale and the icon entity's scale
    // at once.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_LIGHT_ICON_SCALE, "2.5")));
    EXPECT_EQ(editor.lightIconScale, 2.5f);
    EXPECT_EQ(editor.lightIconEntity->scale[1], 2.5f);
    // Text that is no size leaves the icons as they are.
    for (const char* text : {"", "abc", "0", "-3", "nan"}) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_LIGHT_ICON_SCALE, text)));
        EXPECT_EQ(editor.lightIconScale, 2.5f) << '"' << text << '"';
        EXPECT_EQ(editor.lightIconEntity->scale[1], 2.5f) << '"' << text << '"';
    }
    // Recalculate Lighting sets a flag; the two radio buttons pick what the mouse moves.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_RECALCULATE_LIGHTING)));
    EXPECT_EQ(editor.recalculateLighting, 1);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_MOVE_LIGHTS)));
    EXPECT_EQ(editor.moveLights, MOUSE_MOVES_LIGHT);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_MOVE_CAMERA)));
    EXPECT_EQ(editor.moveLights, MOUSE_MOVES_CAMERA);

    // Selecting another light shows its values.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_LIGHT_NUMBER, 0)));
    // Selecting slot 0 and then slot 5 fills the sliders from each slot's own values: 255 for the
    // cleared slot 0, 4000 for slot 5.
    EXPECT_EQ(Read(IDC_LIGHT_RED).position, 255);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_LIGHT_NUMBER, 5)));
    EXPECT_EQ(Read(IDC_LIGHT_RADIUS).position, 4000);
}

// OK destroys the dialog and sets editor.editLightsDialog to nullptr; the close box does the same,
// checked only after HeadlessPump has run the queued messages.
TEST_F(EditLightsDialog, CloseAndTheCloseBoxForgetTheDialog) {
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    EXPECT_EQ(editor.editLightsDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    // A second dialog is made for the close box.
    editor.editLightsDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_LIGHTS), nullptr, EditLightsDlgProc);
    dialog = editor.editLightsDialog;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CloseBox()));
    HeadlessPump();
    EXPECT_EQ(editor.editLightsDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
}

} // namespace
