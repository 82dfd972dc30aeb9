// Opening every model format into the editor's slots through File > Open, saving as ZDO and
// opening the saved file again; failed loads, the save choosers and options, New Scene, and the
// light icon of the start folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "zdtest/character_fixture.h"
#include "zdtest/editor_fixture.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "import/import_state.h"
#include "import/object_fixups.h"
#include "platform/win32/user_input.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/lwo_builder.h"
#include "zdtest/png_writer.h"
#include "zdtest/tds_builder.h"
#include "zdtest/zdo_builder.h"
#include "tools/morvane/light_icon_model.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "zdtest/character_fixture.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/folder_opens.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/lwo_builder.h"
#include "zdtest/png_writer.h"
#include "zdtest/tds_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own for the models, by absolute path.
std::string ModelFolder(const std::string& name) {
    const fs::path folder = fs::path(TestFolder()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

ZdoMaterial GreyMaterial() {
    ZdoMaterial material;
    material.name = "grey";
    return material;
}

// A grid of 3 x 2 quads (12 triangles) in each format the editor opens.
std::string WriteZdo(const std::string& folder) {
    ZdoObject object;
    object.materials.push_back(GreyMaterial());
    object.segments.push_back(ZdoGridSegment("grid", 3, 2));
    return ZdoSave(folder + "/grid.zdo", object.Build());
}

std::string Write3ds(const std::string& folder) {
    TdsFile file;
    TdsMaterial material;
    material.name = "paint";
    file.materials.push_back(material);
    TdsObject object;
    object.name = "grid";
    object.meshes.push_back(TdsGridMesh(3, 2, "paint"));
    file.objects.push_back(object);
    return TdsSave(folder + "/grid.3ds", file.Build());
}

LwoFile GridLwo() {
    LwoFile file;
    file.tags = {"skin"};
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<uint32_t>> quads;
    for (int y = 0; y <= 2; ++y)
        for (int x = 0; x <= 3; ++x) points.push_back({(float)x, (float)y, 0});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint32_t a = (uint32_t)(y * 4 + x);
            quads.push_back({a, a + 4, a + 5, a + 1});
        }
    LwoLayer layer = LwoPolygonLayer(points, quads);
    for (uint32_t p = 0; p < quads.size(); ++p) layer.surfaceTags.push_back({p, 0});
    file.layers = {layer};
    LwoSurface skin;
    skin.name = "skin";
    file.surfaces = {skin};
    return file;
}

std::string WriteLwo(const std::string& folder) {
    return ZdoSave(folder + "/grid.lwo", GridLwo().Build());
}

std::string WriteLws(const std::string& folder) {
    WriteLwo(folder);
    const std::string text = "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\n\n"
                             "LoadObject grid.lwo\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n"
                             "  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\nShadowOptions 7\n\n";
    return ZdoSave(folder + "/grid.lws", std::vector<uint8_t>(text.begin(), text.end()));
}

using EditorFiles = ObjectEditorTest;

// File > Open with the chooser answered; 3DS and LWS files show Import Settings, answered OK.
void OpenThroughMenu(HWND window, const std::string& path, bool importSettings) {
    HeadlessAnswerNextChooser(path);
    if (importSettings) HeadlessScriptDialog(IDD_IMPORT_SETTINGS, {HeadlessStep::PressOk()});
    SendMessage(window, WM_COMMAND, IDM_OPEN, 0);
}

int Faces(const OBJECT_FILE_SLOT& slot) {
    return ZD_CountObjectFaces(slot.object);
}

// Each format opens into an object slot with an instance, saves as a ZDO file through Save As
// and opens again from that file with the same geometry.
TEST_F(EditorFiles, EveryFormatOpensSavesAndOpensAgain) {
    struct Format {
        const char* name;
        std::string (*write)(const std::string& folder);
        bool importSettings;
    };
    const Format formats[] = {{"zdo", WriteZdo, false},
                              {"3ds", Write3ds, true},
                              {"lwo", WriteLwo, false},
                              {"lws", WriteLws, true}};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string folder = ModelFolder(std::string("round_") + format.name);
        const std::string model = format.write(folder);
        OpenThroughMenu(window, model, format.importSettings);
        const int slot = sceneView.currentObjectSlot;
        ASSERT_EQ(sceneView.objectFiles[slot].kind, OBJECT_FILE_OBJECT);
        const int faces = Faces(sceneView.objectFiles[slot]);
        const int vertices = ZD_CountObjectVertices(sceneView.objectFiles[slot].object);
        EXPECT_EQ(faces, 12);
        const INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
        EXPECT_TRUE(instance.used);
        ASSERT_NE(instance.entity, nullptr);
        EXPECT_STREQ(instance.path, sceneView.objectFiles[slot].path);
        EXPECT_EQ(sceneView.paused, 1);

        const std::string saved = folder + "/saved.zdo";
        HeadlessAnswerNextChooser(saved);
        HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
        Command(IDM_SAVE_AS);
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes().front().text;

        Command(IDM_NEW_SCENE);
        EXPECT_EQ(FindFreeObjectSlot(), 0);
        OpenThroughMenu(window, saved, false);
        ASSERT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT);
        EXPECT_EQ(Faces(sceneView.objectFiles[0]), faces);
        EXPECT_EQ(ZD_CountObjectVertices(sceneView.objectFiles[0].object), vertices);
        Command(IDM_NEW_SCENE);
    }
}

// The slot keeps the path with the case the file has on disk, however the user typed it; Save
// writes NAME.zdo beside the model and Save As proposes that name, never an upper-cased one that
// would make a second file on a case-sensitive disk.
TEST_F(EditorFiles, SaveWritesBesideTheModel) {
    const std::string folder = ModelFolder("beside");
    const std::string model = Write3ds(folder);
    fs::rename(model, folder + "/car.3ds");
    OpenThroughMenu(window, folder + "/CAR.3DS", true);
    EXPECT_EQ(std::string(sceneView.objectFiles[0].path), folder + "/car.3ds");
    EXPECT_EQ(std::string(sceneView.currentFilePath), folder + "/CAR.3DS");
    HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
    Command(IDM_SAVE);
    EXPECT_TRUE(fs::exists(folder + "/car.zdo"));
    EXPECT_FALSE(fs::exists(folder + "/CAR.zdo"));
    ZD_OBJECT* saved = LoadZDO((folder + "/car.zdo").c_str(), 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(ZD_CountObjectFaces(saved), 12);
    ZD_FreeObject(saved);

    // Save As: the chooser is offered the name beside the model; cancelled, nothing is written.
    HeadlessCancelNextChooser();
    Command(IDM_SAVE_AS);
    ASSERT_FALSE(HeadlessChoosers().empty());
    EXPECT_EQ(HeadlessChoosers().back().initialName, "car.zdo");
}

// Every file of a folder with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderFiles(const std::string& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return files;
}

// Save when the model's folder has gone (renamed while the model was open): the user is told and
// nothing is written, neither into the program's folder (where a model called pointer.3ds would
// replace the light icon) nor into the folder the model's folder became. Open leaves the model's
// folder current, so the next chooser starts there.
TEST_F(EditorFiles, SaveWithTheModelsFolderGoneWritesNothing) {
    // A program folder of the test's own, with the light icon, so that a stray save shows there.
    const std::string program = ModelFolder("program");
    fs::copy_file(StartFolder() + "/pointer.zdo", program + "/pointer.zdo");
    StopHeadlessEditor(module, running);
    module = StartHeadlessEditor(program.c_str());
    ASSERT_NE(module, nullptr);
    window = shellState.mainWindow;
    const std::map<std::string, std::vector<uint8_t>> programFiles = FolderFiles(program);

    const std::string folder = ModelFolder("rock");
    fs::rename(Write3ds(folder), folder + "/pointer.3ds");
    OpenThroughMenu(window, folder + "/pointer.3ds", true);
    ASSERT_EQ(Faces(sceneView.objectFiles[0]), 12);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));

    const std::string moved = TestFolder() + "/rock_moved";
    fs::remove_all(moved);
    fs::rename(folder, moved);
    const std::map<std::string, std::vector<uint8_t>> movedFiles = FolderFiles(moved);
    // Had the save gone ahead, it would have asked for its options.
    HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
    Command(IDM_SAVE);
    EXPECT_EQ(FolderFiles(program), programFiles) << "the program's folder is as it was";
    EXPECT_EQ(FolderFiles(moved), movedFiles) << "nothing beside the moved model";
    EXPECT_FALSE(fs::exists(folder));
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    const std::string said =
        "Could not save the ZDO file\n" + folder + "/pointer.zdo\nThe model's folder is not there";
    EXPECT_EQ(HeadlessBoxes()[0].text.rfind(said, 0), 0u) << HeadlessBoxes()[0].text;
    for (const HeadlessModalRecord& modal : HeadlessModals())
        EXPECT_NE(modal.templateId, IDD_SAVE_OPTIONS) << "no options for a save that cannot be";
    HeadlessReset();
}

// Save Options closed by Cancel, Escape or its close box saves nothing: neither Save over the
// opened file nor Save As over a file the user agreed to replace touches a byte.
TEST_F(EditorFiles, SaveOptionsCancelledWriteNothing) {
    const std::string folder = ModelFolder("cancelled");
    const std::string model = WriteZdo(folder);
    OpenThroughMenu(window, model, false);
    ASSERT_EQ(Faces(sceneView.objectFiles[0]), 12);
    // What the disk holds under both names, unlike what a save would write.
    ZdoSave(model, {'o', 'l', 'd'});
    ZdoSave(folder + "/other.zdo", {'o', 't', 'h', 'e', 'r'});
    const std::map<std::string, std::vector<uint8_t>> files = FolderFiles(folder);
    const struct {
        const char* how;
        HeadlessStep step;
    } ways[] = {
        {"Cancel", HeadlessStep::PressCancel()},
        {"Escape", HeadlessStep::PressKey(VK_ESCAPE)},
        {"the close box", HeadlessStep::CloseBox()},
    };
    for (const auto& way : ways) {
        for (int command : {IDM_SAVE, IDM_SAVE_AS}) {
            SCOPED_TRACE(std::string(way.how) + (command == IDM_SAVE ? ", Save" : ", Save As"));
            if (command == IDM_SAVE_AS) {
                HeadlessAnswerNextChooser(folder + "/other.zdo");
                HeadlessAnswerNextBox(IDYES);
            }
            HeadlessScriptDialog(IDD_SAVE_OPTIONS, {way.step});
            Command(command);
            EXPECT_EQ(FolderFiles(folder), files);
        }
    }
    EXPECT_TRUE(HeadlessBoxes().size() == 3u) << "only the three questions before replacing";
}

// Import Settings closed by Cancel, Escape or its close box opens nothing and keeps the settings
// that the next LightWave object uses.
TEST_F(EditorFiles, ImportSettingsCancelledOpensNothing) {
    const std::string model = Write3ds(ModelFolder("not_imported"));
    editor.importScale = 3.0f;
    editor.importOption = 0;
    const HeadlessStep ways[] = {HeadlessStep::PressCancel(), HeadlessStep::PressKey(VK_ESCAPE),
                                 HeadlessStep::CloseBox()};
    for (const HeadlessStep& way : ways) {
        HeadlessAnswerNextChooser(model);
        HeadlessScriptDialog(IDD_IMPORT_SETTINGS,
                             {HeadlessStep::SetTextOf(IDC_IMPORT_SCALE, "7"), way});
        Command(IDM_OPEN);
        EXPECT_EQ(FindFreeObjectSlot(), 0);
        EXPECT_FALSE(sceneView.instances[0].used);
        EXPECT_EQ(editor.importScale, 3.0f);
        EXPECT_EQ(editor.importOption, 0);
    }
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// A file that cannot be loaded is reported with the importer's reason; its slot is free again,
// no instance is made and the editor goes on.
TEST_F(EditorFiles, AFileThatFailsToLoadIsReportedAndReleased) {
    struct Case {
        const char* name;
        const char* message;
        bool importSettings;
        const char* reason;
    };
    const Case cases[] = {{"broken.3ds", "Could not open the 3DS file", true, "not a 3DS file"},
                          {"broken.lwo", "Could not open the LWO file", false, "LightWave"},
                          {"broken.lws", "Could not open the LWS file", true, "LightWave"},
                          {"broken.zdo", "Cannot open file", false, "This is not a ZDO file"}};
    const std::string folder = ModelFolder("broken");
    for (const Case& c : cases) {
        HeadlessReset();
        const std::string path = folder + "/" + c.name;
        ZdoSave(path, {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'});
        OpenThroughMenu(window, path, c.importSettings);
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.name;
        EXPECT_EQ(HeadlessBoxes()[0].text.rfind(c.message, 0), 0u) << HeadlessBoxes()[0].text;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.reason), std::string::npos)
            << "with the reason: " << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, path) << "the file's path as caption, as on disk";
        EXPECT_NE(HeadlessBoxes()[0].text.find("\n" + path), std::string::npos)
            << "and as named in the text, which a narrow box does not cut short";
        EXPECT_EQ(FindFreeObjectSlot(), 0) << c.name;
        EXPECT_FALSE(sceneView.instances[0].used) << c.name;
    }
    OpenThroughMenu(window, WriteZdo(folder), false);
    EXPECT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT) << "the editor goes on";
}

// A model that opens without a triangle says why its view is empty: a LightWave object of
// subdivision patches only, and a ZDO file of no segment. One with triangles says nothing.
TEST_F(EditorFiles, AModelWithoutTrianglesSaysWhy) {
    const std::string folder = ModelFolder("no_triangles");
    LwoFile patches = GridLwo();
    for (LwoLayer& layer : patches.layers) layer.polygonType = "PTCH";
    ZdoWriter empty;
    empty.Begin(0x0303).End();
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {ZdoSave(folder + "/patches.lwo", patches.Build()), "subdivision patches"},
        {ZdoSave(folder + "/empty.zdo", empty.bytes), "no faces"},
        {WriteLwo(folder), nullptr},
    };
    for (const auto& c : cases) {
        HeadlessReset();
        Command(IDM_NEW_SCENE);
        OpenThroughMenu(window, c.path, false);
        EXPECT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT) << c.path << " opens";
        if (!c.why) {
            EXPECT_TRUE(HeadlessBoxes().empty()) << c.path;
            continue;
        }
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.path;
        const std::string text = HeadlessBoxes()[0].text;
        EXPECT_NE(text.find("no triangles to draw"), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
    }
}

// A 3DS room of about 20 units whose mesh matrix and key-frame scale are both 0.101: its
// vertices are stored ten times larger than drawn. Reset Camera frames it by its size as drawn,
// ten drawn radii away, so it fills a good part of the view instead of a speck.
TEST_F(EditorFiles, ResetCameraFramesTheModelAsDrawn) {
    HeadlessInstallFrames();
    ASSERT_TRUE(ZdUserResize(window, 320, 240));
    ObjectEditorPumpMessages();
    const float k = 0.101f;
    TdsFile file;
    TdsObject room;
    room.name = "room";
    TdsMesh floor = TdsGridMesh(4, 4);
    for (auto& v : floor.vertices) v = {v[0] * 5.0f - 10.0f, v[1] * 5.0f - 10.0f, 0.0f};
    for (int i : {0, 4, 8}) floor.matrix[i] = k;
    floor.hasMatrix = true;
    room.meshes = {floor};
    file.objects = {room};
    file.hasKeyframer = true;
    TdsNode node;
    node.id = 0;
    node.name = "room";
    node.scale.present = true;
    TdsKey key;
    key.value[0] = key.value[1] = key.value[2] = k;
    node.scale.keys = {key};
    file.nodes = {node};
    const std::string path = TdsSave(ModelFolder("room") + "/room.3ds", file.Build());
    OpenThroughMenu(window, path, true);
    ASSERT_TRUE(sceneView.instances[0].used);
    ZD_ENTITY* entity = sceneView.instances[0].entity;
    ASSERT_NE(entity, nullptr);
    // Drawn 10 units each way from the centre, while the stored box holds vertices ten times
    // as far.
    EXPECT_NEAR(DrawnRadius(entity), 10.0f, 0.1f);
    EXPECT_GT(entity->object->box.radius, 90.0f);
    Command(IDM_RESET_CAMERA);
    EXPECT_NEAR(sceneView.userCamera->position[2], 100.0f, 1.0f);
    EXPECT_LE(sceneView.userCamera->near, DrawnRadius(entity));

    // Seen from half above at that distance, the floor spans a good part of the view.
    const float d = sceneView.userCamera->position[2] * 0.7071f;
    ZD_SetCameraPosition(sceneView.userCamera, 0, d, d);
    ZD_SetCameraTarget(sceneView.userCamera, 0, 0, 0);
    ZD_SetCameraFlags(sceneView.userCamera, ZD_CAMERA_TARGET_MODE);
    ObjectEditorFrame();
    ObjectEditorFrame();
    const HeadlessFrame* frame = HeadlessLastFrame(window);
    ASSERT_NE(frame, nullptr);
    WriteTestPng(TestPngName("room"), frame->pixels, frame->width, frame->height);
    const DWORD background = frame->pixels[0];
    int left = frame->width, right = -1;
    for (int y = 0; y < frame->height; y++)
        for (int x = 0; x < frame->width; x++)
            if (frame->pixels[(size_t)y * frame->width + x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(right - left, frame->width / 8)
        << "the floor is drawn " << right - left + 1 << " pixels wide";
}

TEST_F(EditorFiles, OtherExtensionsOpenNothing) {
    const std::string folder = ModelFolder("other");
    const std::string path = ZdoSave(folder + "/notes.txt", {'x'});
    EXPECT_EQ(OpenObjectFile(path.c_str()), -1);
    EXPECT_EQ(FindFreeObjectSlot(), 0);
    EXPECT_EQ(std::string(sceneView.currentFilePath), path);
    EXPECT_EQ(std::string(sceneView.openFolder), fs::canonical(folder).string());
}

// A texture dialog may leave the load options at another stage, format or multitexture flag;
// opening a model starts from stage 0, format 0, no multitexturing.
TEST_F(EditorFiles, OpenResetsTheTextureLoadOptions) {
    ZD_SetTextureStage(3);
    ZD_SetTextureFormat(5);
    ZD_SetTextureMultiFlag(1);
    ASSERT_GE(OpenObjectFile(WriteZdo(ModelFolder("options")).c_str()), 0);
    EXPECT_EQ(zdTextures.textureStageOption, 0);
    EXPECT_EQ(zdTextures.textureFormatOption, 0);
    EXPECT_EQ(zdTextures.textureMultiOption, 0);
}

// A camera whose keys end after the object's own last frame sets the last frame.
TEST_F(EditorFiles, ASceneCameraLengthensTheLastFrame) {
    ZdoObject object;
    object.materials.push_back(GreyMaterial());
    object.segments.push_back(ZdoGridSegment("grid", 1, 1));
    object.hasCamera = true;
    for (int frame = 0; frame < 120; ++frame) object.camera.keys.push_back({.frame = frame});
    const std::string path = ZdoSave(ModelFolder("camera") + "/flight.zdo", object.Build());
    OpenThroughMenu(window, path, false);
    ASSERT_NE(editor.sceneCamera, nullptr);
    EXPECT_EQ(editor.lastFrame, 119);
    EXPECT_EQ(SendMessage(editor.frameTrackbar, TBM_GETRANGEMAX, 0, 0), 119);

    // New Scene leaves nothing to animate: the trackbar no longer offers the old frames.
    sceneView.frame = 40.0f;
    SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, 40);
    Command(IDM_NEW_SCENE);
    EXPECT_EQ(editor.lastFrame, 0);
    EXPECT_EQ(sceneView.frame, 0.0f);
    EXPECT_EQ(SendMessage(editor.frameTrackbar, TBM_GETRANGEMAX, 0, 0), 0);
    EXPECT_EQ(SendMessage(editor.frameTrackbar, TBM_GETPOS, 0, 0), 0);
}

// Progressive Mesh Options stays open through New Scene and File > Open: it shows what the
// current instance has, never the states of the model that was removed.
TEST_F(EditorFiles, ProgressiveMeshOptionsFollowTheCurrentModel) {
    constexpr int kCalculateD3d = 1160, kD3dState = 1163, kZdState = 1164;
    OpenThroughMenu(window, WriteZdo(ModelFolder("pm_first")), false);
    Command(IDM_EDIT_PROGRESSIVE_MESH);
    HWND dialog = editor.progressiveMeshDialog;
    ASSERT_TRUE(IsWindow(dialog));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(kCalculateD3d)));
    EXPECT_EQ(HeadlessReadControl(dialog, kD3dState).text, "Calculated");

    Command(IDM_NEW_SCENE);
    ASSERT_EQ(editor.progressiveMeshDialog, dialog);
    EXPECT_EQ(HeadlessReadControl(dialog, kD3dState).text, "Not Calculated");
    EXPECT_EQ(HeadlessReadControl(dialog, kZdState).text, "Not Calculated");

    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(kCalculateD3d))) << "nothing to build";
    OpenThroughMenu(window, Write3ds(ModelFolder("pm_second")), true);
    EXPECT_EQ(HeadlessReadControl(dialog, kD3dState).text, "Not Calculated");
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(kCalculateD3d)));
    EXPECT_EQ(HeadlessReadControl(dialog, kD3dState).text, "Calculated");
}

// The name Edit Materials shows as its current material.
std::string EditedMaterialName() {
    HWND dialog = editor.editMaterialDialog;
    if (!dialog) return "(no dialog)";
    const LRESULT row = SendDlgItemMessage(dialog, IDC_MATERIAL_LIST, CB_GETCURSEL, 0, 0);
    char text[64] = "";
    if (row >= 0) SendDlgItemMessage(dialog, IDC_MATERIAL_LIST, CB_GETLBTEXT, row, (LPARAM)text);
    return text;
}

// The light icon's material is loaded at the start, before any model: Edit Materials shows the
// material of the model just opened, at the start and with the dialog open while another opens.
TEST_F(EditorFiles, EditMaterialsShowsTheOpenedModelsMaterial) {
    ASSERT_GE(ZD_FindMaterial(LIGHT_ICON_MATERIAL), 0);
    OpenThroughMenu(window, WriteZdo(ModelFolder("first_material")), false);
    Command(IDM_EDIT_MATERIALS);
    EXPECT_EQ(EditedMaterialName(), "grey");

    ZdoObject object;
    ZdoMaterial unused, blue;
    unused.name = "unused";
    blue.name = "blue";
    object.materials = {unused, blue};
    object.segments.push_back(ZdoGridSegment("tile", 1, 1, 1));
    OpenThroughMenu(window, ZdoSave(ModelFolder("second_material") + "/tile.zdo", object.Build()),
                    false);
    EXPECT_EQ(EditedMaterialName(), "blue");
}

// Save As offers ZDO files only, adds ".zdo" to a name typed without it and asks before
// replacing a file; the light files' chooser likewise.
TEST_F(EditorFiles, SaveChoosersFilterAddTheExtensionAndAskBeforeReplacing) {
    const std::string folder = ModelFolder("choosers");
    OpenThroughMenu(window, WriteZdo(folder), false);
    HeadlessAnswerNextChooser(folder + "/typed");
    HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
    Command(IDM_SAVE_AS);
    EXPECT_TRUE(fs::exists(folder + "/typed.zdo"));
    const HeadlessChooserRecord& chooser = HeadlessChoosers().back();
    EXPECT_TRUE(chooser.save);
    EXPECT_EQ(chooser.title, "Save As ZDO file");
    ASSERT_EQ(chooser.filters.size(), 1u);
    EXPECT_EQ(chooser.filters[0].second, "*.zdo");
    EXPECT_TRUE(chooser.flags & OFN_OVERWRITEPROMPT);

    // Replacing: "No" keeps the chooser open, which is then cancelled; nothing is written.
    const auto stamp = fs::last_write_time(folder + "/typed.zdo");
    HeadlessAnswerNextChooser(folder + "/typed.zdo");
    HeadlessAnswerNextBox(IDNO);
    HeadlessCancelNextChooser();
    Command(IDM_SAVE_AS);
    EXPECT_EQ(fs::last_write_time(folder + "/typed.zdo"), stamp);

    HeadlessCancelNextChooser();
    Command(IDM_SAVE_LIGHTS);
    const HeadlessChooserRecord& lights = HeadlessChoosers().back();
    EXPECT_EQ(lights.title, "Save Light File");
    ASSERT_EQ(lights.filters.size(), 1u);
    EXPECT_EQ(lights.filters[0].second, "*.lgt");
    EXPECT_TRUE(lights.flags & OFN_OVERWRITEPROMPT);

    // A name typed in another case than the file it replaces: each save command's question
    // names the file as it is on the disk.
    fs::rename(folder + "/typed.zdo", folder + "/COPY.ZDO");
    std::ofstream(folder + "/LIGHTS.LGT") << "old";
    std::ofstream(folder + "/SCENE.SCN") << "old";
    const struct {
        int command;
        const char* typed;
        const char* onDisk;
    } commands[] = {{IDM_SAVE_AS, "copy.zdo", "COPY.ZDO"},
                    {IDM_SAVE_LIGHTS, "lights.lgt", "LIGHTS.LGT"},
                    {IDM_SAVE_SCENE, "Scene.scn", "SCENE.SCN"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(folder + "/" + c.typed);
        HeadlessAnswerNextBox(IDNO);
        HeadlessCancelNextChooser();
        Command(c.command);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text,
                  std::string(c.onDisk) + " already exists.\nDo you want to replace it?");
    }
}

// Save As offers the current object's name as a ZDO file in the object's own folder (not its
// full upper-cased path with the source's extension, which names no file that can be written),
// whatever folder the program is in.
TEST_F(EditorFiles, SaveAsOffersTheObjectsNameBesideIt) {
    const std::string folder = ModelFolder("offer");
    OpenThroughMenu(window, Write3ds(folder), true);
    SetCurrentDirectory(TestFolder().c_str());
    HeadlessAnswerNextChooser("offered.zdo");
    HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
    Command(IDM_SAVE_AS);
    const HeadlessChooserRecord& chooser = HeadlessChoosers().back();
    EXPECT_EQ(chooser.initialName, "grid.zdo") << "named as the model is on disk";
    EXPECT_TRUE(fs::exists(folder + "/offered.zdo")) << "a bare name lands beside the object";
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// Save As and Save Lights of a model whose folder was removed after it was opened start their
// chooser in the nearest folder left of it, never in the root: a name typed there is saved there.
TEST_F(EditorFiles, SaveChoosersOfAModelWhoseFolderIsGoneStartInTheNearestFolderLeft) {
    const std::string parent = ModelFolder("gone_model");
    fs::create_directories(parent + "/deep");
    OpenThroughMenu(window, WriteZdo(parent + "/deep"), false);
    fs::remove_all(parent + "/deep");
    HeadlessAnswerNextChooser("pointer.zdo");
    HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
    Command(IDM_SAVE_AS);
    EXPECT_EQ(HeadlessChoosers().back().initialFolder, parent);
    EXPECT_TRUE(fs::exists(parent + "/pointer.zdo")) << "saved where the chooser opened";
    EXPECT_FALSE(fs::exists("/pointer.zdo"));
    EXPECT_TRUE(HeadlessBoxes().empty());

    HeadlessCancelNextChooser();
    Command(IDM_SAVE_LIGHTS);
    EXPECT_EQ(HeadlessChoosers().back().initialFolder, parent);
}

// Textures a model names that do not load, a missing file and a folder of an image's name, are
// named in one box after the model opened; the one that loads is not, and the model is placed.
TEST_F(EditorFiles, TexturesThatDoNotLoadAreNamedOnceTheModelOpened) {
    const std::string folder = ModelFolder("unloaded_textures");
    TgaBuilder tga(4, 4, 32);
    for (int i = 0; i < 16; i++) tga.Pixel({200, 100, 40, 255});
    WriteFileBytes(folder + "/brick.tga", AsText(tga.bytes));
    // The folder's name ends the missing file's: each is named all the same.
    fs::create_directories(folder + "/sing.tga");
    ZdoObject object;
    for (const char* name : {"missing.tga", "brick.tga", "sing.tga"}) {
        ZdoTexture texture;
        texture.name = name;
        object.textures.push_back(texture);
    }
    for (uint32_t t = 0; t < 3; t++) {
        ZdoMaterial material;
        material.name = "paint" + std::to_string(t);
        material.type = 8;
        material.textures[0] = t;
        object.materials.push_back(material);
        object.segments.push_back(ZdoGridSegment("part" + std::to_string(t), 1, 1, (uint16_t)t));
    }
    OpenThroughMenu(window, ZdoSave(folder + "/patchy.zdo", object.Build()), false);
    ASSERT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT);
    EXPECT_TRUE(sceneView.instances[0].used);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    const HeadlessBox& box = HeadlessBoxes()[0];
    EXPECT_EQ(box.text, "These textures of the model could not be loaded; a save keeps their "
                        "names:\n"
                        "missing.tga\nsing.tga\n");
    EXPECT_STREQ(box.caption.c_str(), sceneView.objectFiles[0].path);

    // The loader is the engine's own again: the next model's textures are not reported.
    OpenThroughMenu(window, WriteZdo(ModelFolder("whole")), false);
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
}

// A model names its textures as it was made, on a system where case did not matter: they are
// found beside it, and the missing ones named, from one read of its folder however many it names.
TEST_F(EditorFiles, TexturesNamedInAnotherCaseAreFoundFromOneReadOfTheFolder) {
    constexpr int kTextures = 24;
    const std::string folder = ModelFolder("cased_textures");
    TgaBuilder tga(4, 4, 32);
    for (int i = 0; i < 16; i++) tga.Pixel({40, 100, 200, 255});
    ZdoObject object;
    std::string missing;
    for (int t = 0; t < kTextures; t++) {
        ZdoTexture texture;
        texture.name = "T" + std::to_string(t) + ".TGA";
        object.textures.push_back(texture);
        if (t % 4 == 3)
            missing += texture.name + "\n";
        else
            WriteFileBytes(folder + "/t" + std::to_string(t) + ".tga", AsText(tga.bytes));
        ZdoMaterial material;
        material.name = "paint" + std::to_string(t);
        material.type = 8;
        material.textures[0] = (uint32_t)t;
        object.materials.push_back(material);
        object.segments.push_back(ZdoGridSegment("part" + std::to_string(t), 1, 1, (uint16_t)t));
    }
    const std::string path = ZdoSave(folder + "/cased.zdo", object.Build());
    FolderOpens opens(folder);
    ASSERT_GE(OpenObjectFile(path.c_str()), 0);
    EXPECT_EQ(opens.Take(), 1);
    for (int t = 0; t < kTextures; t++) {
        const int index = ZD_FindTexture(("t" + std::to_string(t) + ".tga").c_str());
        EXPECT_EQ(index >= 0 && zdTextures.textureTable[index].width > 0, t % 4 != 3) << t;
    }
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text,
              "These textures of the model could not be loaded; a save keeps their names:\n" +
                  missing);
}

// A save that fails says so with the file and the reason: a folder in the way, a folder that is
// not there, an object beyond what the format holds. What was on the disk stays.
TEST_F(EditorFiles, AFailedSaveIsReported) {
    const std::string folder = ModelFolder("failed_save");
    OpenThroughMenu(window, WriteZdo(folder), false);
    fs::create_directories(folder + "/taken.zdo");
    struct Case {
        const char* name;
        std::string target;
        bool replace;  // the chooser asks before replacing
        bool longName; // a texture name longer than a file holds
        std::string reason;
    };
    const Case cases[] = {
        {"a folder in the way", folder + "/taken.zdo", true, false, "Is a directory"},
        {"no such folder", folder + "/gone/object.zdo", false, false, "No such file or directory"},
        {"beyond the format", folder + "/long.zdo", false, true,
         "The texture name \"" + std::string(60, 'x') +
             "...\" is longer than the 79 characters a ZDO file keeps."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* kept = nullptr;
        if (c.longName) {
            // The grid's material gets a texture whose name is too long to store.
            const int32_t grey = ZD_FindMaterial("grey");
            ASSERT_GE(grey, 0);
            ZD_TEXTURE& texture = zdTextures.textureTable[zdTextures.textureCapacity - 1];
            kept = texture.name;
            texture.name = (char*)ZD_MALLOC(100);
            memset(texture.name, 'x', 99);
            texture.name[99] = 0;
            zdMaterials.materials[grey].textures[0] = zdTextures.textureCapacity - 1;
        }
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(c.target);
        if (c.replace) HeadlessAnswerNextBox(IDYES);
        HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
        Command(IDM_SAVE_AS);
        ASSERT_GT(HeadlessBoxes().size(), boxes);
        const HeadlessBox& box = HeadlessBoxes().back();
        EXPECT_EQ(box.text, "Could not save the ZDO file\n" + c.target + "\n" + c.reason +
                                "\nNothing was changed.");
        EXPECT_FALSE(fs::is_regular_file(c.target));
        if (c.longName) {
            ZD_TEXTURE& texture = zdTextures.textureTable[zdTextures.textureCapacity - 1];
            ZD_FREE(texture.name);
            texture.name = kept;
            zdMaterials.materials[ZD_FindMaterial("grey")].textures[0] = 0;
        }
    }
    EXPECT_TRUE(fs::is_directory(folder + "/taken.zdo"));
}

// Lights > Save Lights and Load Lights through their choosers: the table and the camera go out
// and come back without a word, and a file that cannot be written or read is reported in one
// box (not once by the command and again by the file layer), changing nothing.
TEST_F(EditorFiles, LightCommandsRoundTripAndReportAFailureOnce) {
    const std::string folder = ModelFolder("light_commands");
    ClearAllLights();
    editor.lights[4] = {EDITOR_LIGHT_POINT, {10, 20, 30}, {255, 128, 0}, 128, 500};
    sceneView.userCamera->position[0] = 77;
    HeadlessAnswerNextChooser(folder + "/lights.lgt");
    Command(IDM_SAVE_LIGHTS);
    ASSERT_TRUE(fs::exists(folder + "/lights.lgt"));
    ClearAllLights();
    sceneView.userCamera->position[0] = 0;
    HeadlessAnswerNextChooser(folder + "/lights.lgt");
    Command(IDM_LOAD_LIGHTS);
    EXPECT_EQ(editor.lights[4].type, EDITOR_LIGHT_POINT);
    EXPECT_EQ(editor.lights[4].colour[1], 128.0f);
    EXPECT_EQ(editor.highestLight, 4);
    EXPECT_EQ(sceneView.userCamera->position[0], 77.0f);
    EXPECT_TRUE(HeadlessBoxes().empty());

    ZdoSave(folder + "/short.lgt", {2, 0, 0, 0, 'a', 'b', 'c'});
    std::vector<uint8_t> crowded(4 + 513 * 36 + 24);
    crowded[0] = 513 & 0xFF, crowded[1] = 513 >> 8;
    ZdoSave(folder + "/crowded.lgt", crowded);
    struct Case {
        int command;
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {IDM_LOAD_LIGHTS, folder + "/short.lgt", "too short"},
        {IDM_LOAD_LIGHTS, folder + "/crowded.lgt", "more lights"},
        {IDM_SAVE_LIGHTS, folder + "/no/such/folder/lights.lgt", "cannot be created"},
    };
    for (const Case& c : cases) {
        const size_t before = HeadlessBoxes().size();
        editor.lights[4].strength = 99;
        HeadlessAnswerNextChooser(c.path);
        Command(c.command);
        ASSERT_EQ(HeadlessBoxes().size(), before + 1) << c.path;
        EXPECT_NE(HeadlessBoxes().back().text.find(c.says), std::string::npos)
            << HeadlessBoxes().back().text;
        EXPECT_EQ(editor.lights[4].strength, 99.0f) << c.path;
        EXPECT_EQ(sceneView.userCamera->position[0], 77.0f) << c.path;
    }
    EXPECT_FALSE(fs::exists(folder + "/no"));
}

// The Save Options boxes: what each combination saves; the vertex-buffer box is there only for
// an object with hardware-path data.
TEST_F(EditorFiles, SaveOptionsChooseWhatIsSaved) {
    OpenThroughMenu(window, WriteZdo(ModelFolder("options_dialog")), false);
    const bool hardware = sceneView.objectFiles[0].object->tnl != nullptr;
    struct Case {
        bool software, hardware;
        int option;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 4}, {false, true, 2}, {true, true, 0}};
    for (const Case& c : cases) {
        if (c.hardware && !hardware) continue;
        HeadlessScriptDialog(
            IDD_SAVE_OPTIONS,
            {HeadlessStep::Call([hardware](HWND dialog) {
                 EXPECT_EQ(HeadlessReadControl(dialog, IDC_SAVE_HARDWARE_ONLY).enabled, hardware);
                 EXPECT_TRUE(HeadlessReadControl(dialog, IDC_SAVE_SOFTWARE_ONLY).enabled);
             }),
             HeadlessStep::CheckBox(IDC_SAVE_SOFTWARE_ONLY, c.software),
             HeadlessStep::CheckBox(IDC_SAVE_HARDWARE_ONLY, c.hardware), HeadlessStep::PressOk()});
        EXPECT_EQ(DialogBox(module, MAKEINTRESOURCE(IDD_SAVE_OPTIONS), window, SaveOptionsDlgProc),
                  IDOK);
        EXPECT_EQ(editor.saveOption, c.option) << c.software << c.hardware;
    }
}

// New Scene frees the tables the editor's indices point into: the indices start again, and the
// tables hold what they held at start-up (the light icon's material and texture).
TEST_F(EditorFiles, NewSceneResetsTheIndicesIntoTheFreedTables) {
    const int32_t materialsAtStart = zdMaterials.materialCount;
    const ZD_ENTITY* iconAtStart = editor.lightIconEntity;
    OpenThroughMenu(window, WriteZdo(ModelFolder("new_scene")), false);
    sceneView.backgroundTexture = 3;
    sceneView.backgroundMode = BACKGROUND_TEXTURE;
    editor.currentMaterial = 5;
    editor.currentTexture = 2;
    editor.recalculateLighting = 1;
    Command(IDM_NEW_SCENE);
    EXPECT_EQ(sceneView.backgroundTexture, -1);
    EXPECT_EQ(sceneView.backgroundMode, BACKGROUND_COLOUR);
    EXPECT_EQ(editor.currentMaterial, 0);
    EXPECT_EQ(editor.currentTexture, 0);
    EXPECT_EQ(editor.recalculateLighting, 0);
    EXPECT_EQ(editor.lightIconEntity != nullptr, iconAtStart != nullptr);
    EXPECT_FALSE(sceneView.instances[0].used);
    EXPECT_EQ(sceneView.currentFilePath[0], 0);
    EXPECT_EQ(zdMaterials.materialCount, materialsAtStart);
}

// Import Settings: the scale typed, the texture format chosen and "Import Textures" reach the
// importer; the 3DS file's map names take the chosen extension.
TEST_F(EditorFiles, ImportSettingsReachTheImporter) {
    const std::string folder = ModelFolder("import_settings");
    HeadlessAnswerNextChooser(Write3ds(folder));
    HeadlessScriptDialog(
        IDD_IMPORT_SETTINGS,
        {HeadlessStep::Call([](HWND dialog) {
             const HeadlessControl scale = HeadlessReadControl(dialog, IDC_IMPORT_SCALE);
             EXPECT_EQ(scale.text, "1.00");
             const HeadlessControl formats = HeadlessReadControl(dialog, IDC_IMPORT_FORMAT);
             const std::vector<std::string> names = {"JPG", "PCX", "TGA", "DDS", "BMP"};
             EXPECT_EQ(formats.items, names);
             EXPECT_EQ(formats.selection, 0);
         }),
         HeadlessStep::SetTextOf(IDC_IMPORT_SCALE, "2.5"),
         HeadlessStep::SelectEntry(IDC_IMPORT_FORMAT, "TGA"),
         HeadlessStep::CheckBox(IDC_IMPORT_TEXTURES, true), HeadlessStep::PressOk()});
    Command(IDM_OPEN);
    EXPECT_FLOAT_EQ(editor.importScale, 2.5f);
    EXPECT_EQ(editor.importOption, 0) << "textures imported";
    EXPECT_STREQ(zdImport.textureExtension, "TGA");
    const ZD_OBJECT* object = sceneView.objectFiles[0].object;
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->box.maxX - object->box.minX, 3 * 2.5f) << "scaled by 2.5";
}

// Import Settings refuses a Scale Factor that is no finite number or leaves the model too small
// to see or too large to draw, naming the field and its range; the dialog stays open, and only a
// scale it takes opens the model.
TEST_F(EditorFiles, ImportSettingsRefuseAScaleThatDrawsNothing) {
    const std::string model = Write3ds(ModelFolder("refused_scale"));
    for (const char* typed : {"nan", "inf", "-inf", "0", "1e30", "-2", "abc", "0.0009", "1000.5"}) {
        SCOPED_TRACE(typed);
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(model);
        HeadlessScriptDialog(IDD_IMPORT_SETTINGS,
                             {HeadlessStep::SetTextOf(IDC_IMPORT_SCALE, typed),
                              HeadlessStep::PressOk(), HeadlessStep::PressCancel()});
        Command(IDM_OPEN);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text,
                  "The Scale Factor must be a number from 0.001 to 1000.");
        EXPECT_EQ(HeadlessBoxes().back().caption, "Import Settings");
        EXPECT_EQ(FindFreeObjectSlot(), 0) << "nothing opened";
    }
    // The range's ends are taken; after a refusal a good scale opens the model at that scale.
    HeadlessAnswerNextChooser(model);
    HeadlessScriptDialog(IDD_IMPORT_SETTINGS,
                         {HeadlessStep::SetTextOf(IDC_IMPORT_SCALE, "nan"), HeadlessStep::PressOk(),
                          HeadlessStep::SetTextOf(IDC_IMPORT_SCALE, "1000"),
                          HeadlessStep::PressOk()});
    Command(IDM_OPEN);
    EXPECT_FLOAT_EQ(editor.importScale, 1000.0f);
    const ZD_OBJECT* object = sceneView.objectFiles[0].object;
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->box.maxX - object->box.minX, 3 * 1000.0f);
    HeadlessAnswerNextChooser(model);
    HeadlessScriptDialog(IDD_IMPORT_SETTINGS, {HeadlessStep::SetTextOf(IDC_IMPORT_SCALE, "0.001"),
                                               HeadlessStep::PressOk()});
    Command(IDM_OPEN);
    EXPECT_FLOAT_EQ(editor.importScale, 0.001f);
    EXPECT_NE(sceneView.objectFiles[1].object, nullptr);
}

// A character package opens into a character slot and places a character on its first motion;
// the "Motion:" box lists the motions and picks another for the instance.
TEST_F(EditorFiles, ACharacterPackageOpensWithItsMotions) {
    const std::string folder = ModelFolder("characters");
    JmxBuilder package;
    for (const auto& [entry, data] : character_fixture::MorphPackage()) package.Entry(entry, data);
    package.Save(folder + "/blob.chr");
    OpenThroughMenu(window, folder + "/blob.chr", false);
    ASSERT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_CHARACTER);
    const INSTANCE_SLOT& instance = sceneView.instances[0];
    ASSERT_NE(instance.character, nullptr);
    EXPECT_EQ(instance.entity, nullptr);
    const HeadlessControl motions = HeadlessReadControl(sceneView.motionCombo);
    EXPECT_EQ(motions.items, std::vector<std::string>{"Wobble"});
    EXPECT_EQ(motions.selection, 0);
    EXPECT_EQ(instance.character->motion, 0);
    // Save works on objects only.
    Command(IDM_SAVE);
    EXPECT_TRUE(HeadlessModals().empty()) << "no Save Options for a character";

    // A second character instance, and New Scene frees both with their type.
    OpenThroughMenu(window, folder + "/blob.chr", false);
    EXPECT_NE(sceneView.instances[1].character, nullptr);
    Command(IDM_NEW_SCENE);
    EXPECT_EQ(sceneView.instances[1].character, nullptr);
    EXPECT_EQ(chrTypes.count, 0);
}

// A package that cannot be loaded is reported with the loader's reason; nothing is placed.
TEST_F(EditorFiles, ABrokenCharacterPackageIsReported) {
    const std::string folder = ModelFolder("broken_character");
    JmxBuilder package;
    package.Entry("OTHER.SCR", "NUM_LAYERS 0\n\n");
    package.Save(folder + "/lost.chr");
    OpenThroughMenu(window, folder + "/lost.chr", false);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text.rfind("Could not open the character package", 0), 0u);
    EXPECT_EQ(FindFreeObjectSlot(), 0);
    EXPECT_FALSE(sceneView.instances[0].used);
}

} // namespace
