// Scenes through the editor's commands: Save Scene and Load Scene with the chooser answered, the
// Scene Manager driven by the headless user, the Scene Statistics box and the Segment Hierarchy
// window, all on models written by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chars/character.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "grey_grid.h"
#include "platform/win32/files.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/scene_file.h"
#include "tools/morvane/scene_manager.h"
#include "tools/morvane/scene_statistics.h"
#include "zdtest/character_fixture.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A model of 3 x 2 quads (12 vertices, 12 faces) with one named material.
std::string WriteGrid(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    return ZdoSave(path, GreyGridBytes(3, 2));
}

SCENE_ENTRY Entry(const char* path, float x) {
    SCENE_ENTRY entry = {};
    entry.used = 1;
    snprintf(entry.path, sizeof(entry.path), "%s", path);
    entry.position[0] = x;
    return entry;
}

class SceneCommands : public ObjectEditorTest {
  protected:
    void Open(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        Command(IDM_OPEN);
    }
    void SaveScene(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        Command(IDM_SAVE_SCENE);
    }
    void LoadScene(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        Command(IDM_LOAD_SCENE);
    }
    // A further instance of an object-file slot in an instance slot.
    void Place(int objectSlot, int instanceSlot) {
        sceneView.currentObjectSlot = objectSlot;
        sceneView.currentInstance = instanceSlot;
        CreateInstanceFromObject();
        ASSERT_TRUE(sceneView.instances[instanceSlot].used);
    }
    static const float* PositionOf(int slot) { return sceneView.instances[slot].entity->position; }
};

// A scene of instances in slots 0 and 2 holds three entries; the object in the scene's folder is
// stored relative to it, the one elsewhere by its full path. Loaded after New Scene from the
// folder moved elsewhere, the relative entry is found in its new place and every instance comes
// back where it stood, with the camera.
TEST_F(SceneCommands, ASavedSceneLoadsBackFromItsMovedFolder) {
    const std::string scenes = TestFolder() + "/scenes";
    for (const char* folder : {"/scenes", "/moved"}) fs::remove_all(TestFolder() + folder);
    Open(WriteGrid(scenes + "/cars/red.zdo"));
    Open(WriteGrid(TestFolder() + "/other/blue.zdo"));
    Place(1, 2);
    sceneView.currentInstance = 1;
    DeleteCurrentInstance();
    ZD_SetEntityPosition(sceneView.instances[0].entity, 10, 20, 30);
    sceneView.instances[0].angle[1] = 90;
    sceneView.instances[0].spin[1] = 1.5f;
    ZD_SetEntityPosition(sceneView.instances[2].entity, -5, 0, 0);
    sceneView.instances[2].motion = 3; // an object has no motions
    ZD_SetCameraPosition(sceneView.userCamera, 1, 2, 3);
    sceneView.userCamera->angles[1] = 45;

    SaveScene(scenes + "/a.scn");
    EXPECT_EQ(std::string(editor.currentSceneFile), scenes + "/a.scn");
    const std::vector<uint8_t> bytes = ReadBytes(scenes + "/a.scn");
    ASSERT_EQ(bytes.size(), 4u + 3 * SCENE_FILE_ENTRY_SIZE + SCENE_FILE_CAMERA_SIZE);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_STREQ((const char*)&bytes[8], "cars/red.zdo") << "as the file is named on disk";
    EXPECT_EQ(bytes[4 + 300], 0) << "slot 1 is empty";
    EXPECT_STREQ((const char*)&bytes[4 + 600 + 4], sceneView.objectFiles[1].path);
    EXPECT_EQ(sceneView.objectFiles[1].path[0], '/') << "the full path";

    Command(IDM_NEW_SCENE);
    ZD_SetCameraPosition(sceneView.userCamera, 0, 0, 0);
    sceneView.userCamera->angles[1] = 0;
    fs::rename(scenes, TestFolder() + "/moved");
    LoadScene(TestFolder() + "/moved/a.scn");

    EXPECT_TRUE(HeadlessBoxes().empty());
    ASSERT_TRUE(sceneView.instances[0].used && sceneView.instances[0].entity);
    EXPECT_FALSE(sceneView.instances[1].used);
    ASSERT_TRUE(sceneView.instances[2].used && sceneView.instances[2].entity);
    EXPECT_EQ(std::string(sceneView.instances[0].path), TestFolder() + "/moved/cars/red.zdo");
    EXPECT_EQ(std::vector<float>(PositionOf(0), PositionOf(0) + 3),
              (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(sceneView.instances[0].entity->angles[1], 90.0f);
    EXPECT_EQ(sceneView.instances[0].spin[1], 1.5f);
    EXPECT_EQ(PositionOf(2)[0], -5.0f);
    EXPECT_EQ(sceneView.instances[2].motion, 0) << "clamped to the motions the object has";
    EXPECT_EQ(sceneView.instances[2].entity->object, sceneView.objectFiles[1].object);
    EXPECT_EQ(FindLastObjectSlot(), 1) << "each file opened once";
    EXPECT_EQ(sceneView.currentInstance, 2);
    EXPECT_EQ(sceneView.userCamera->position[2], 3.0f);
    EXPECT_EQ(sceneView.userCamera->angles[1], 45.0f);
    EXPECT_EQ(std::string(editor.currentSceneFile), TestFolder() + "/moved/a.scn");
    // The chooser offered scene files from the start folder, and saving offered ".scn".
    const auto& choosers = HeadlessChoosers();
    ASSERT_GE(choosers.size(), 2u);
    EXPECT_EQ(choosers.back().title, "Load Scene File");
    EXPECT_EQ(choosers.back().initialName, StartFolder() + "/*.scn");
    ASSERT_EQ(choosers.back().filters.size(), 1u);
    EXPECT_EQ(choosers.back().filters[0].second, "*.scn");
}

// Save Scene in a folder reached through a link stores a model of that folder relative to it,
// and so does a scene in the folder itself with the model opened through the link: either
// scene loads back from the folder moved elsewhere.
TEST_F(SceneCommands, AModelOfTheScenesOwnFolderReachedThroughALinkIsStoredRelative) {
    const struct {
        const char* name;
        bool sceneThroughLink, modelThroughLink;
    } cases[] = {{"the scene through the link", true, false},
                 {"the model through the link", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string real = TestFolder() + "/real_scenes", link = TestFolder() + "/linked";
        for (const std::string& folder : {real, link, TestFolder() + "/moved_scenes"})
            fs::remove_all(folder);
        WriteGrid(real + "/cars/red.zdo");
        fs::create_directory_symlink(real, link);
        Command(IDM_NEW_SCENE);
        Open((c.modelThroughLink ? link : real) + "/cars/red.zdo");
        ASSERT_TRUE(sceneView.instances[0].used);
        const std::string scene = (c.sceneThroughLink ? link : real) + "/a.scn";
        SaveScene(scene);
        const std::vector<uint8_t> bytes = ReadBytes(scene);
        ASSERT_EQ(bytes.size(), 4u + SCENE_FILE_ENTRY_SIZE + SCENE_FILE_CAMERA_SIZE);
        EXPECT_STREQ((const char*)&bytes[8], "cars/red.zdo");

        Command(IDM_NEW_SCENE);
        fs::remove(link);
        fs::rename(real, TestFolder() + "/moved_scenes");
        LoadScene(TestFolder() + "/moved_scenes/a.scn");
        ASSERT_TRUE(sceneView.instances[0].used && sceneView.instances[0].entity);
        EXPECT_EQ(std::string(sceneView.instances[0].path),
                  TestFolder() + "/moved_scenes/cars/red.zdo");
        EXPECT_TRUE(HeadlessBoxes().empty());
    }
}

// A two-entry scene loaded over five instances replaces slots 0 and 1 (an empty entry empties its
// slot) and leaves 2 to 4 as they were; what the replaced slots held is freed, so the session
// ends without a block left in the tracked allocator.
TEST_F(SceneCommands, LoadingReplacesOnlyTheScenesSlots) {
    const std::string grid = WriteGrid(TestFolder() + "/grid.zdo");
    Open(grid);
    for (int slot = 1; slot < 5; ++slot) Place(0, slot);
    ZD_SetEntityPosition(sceneView.instances[3].entity, 7, 0, 0);
    ZD_ENTITY* kept[5];
    for (int slot = 0; slot < 5; ++slot) kept[slot] = sceneView.instances[slot].entity;

    const SCENE_ENTRY entries[] = {Entry("grid.zdo", 1), SCENE_ENTRY{}};
    ASSERT_TRUE(WriteSceneFile((TestFolder() + "/two.scn").c_str(), entries, {}));
    LoadScene(TestFolder() + "/two.scn");

    EXPECT_TRUE(HeadlessBoxes().empty());
    EXPECT_EQ(FindLastObjectSlot(), 0) << "the scene's file is the one already open";
    ASSERT_TRUE(sceneView.instances[0].entity);
    EXPECT_EQ(PositionOf(0)[0], 1.0f);
    EXPECT_FALSE(sceneView.instances[1].used);
    EXPECT_EQ(sceneView.instances[1].entity, nullptr);
    for (int slot = 2; slot < 5; ++slot) EXPECT_EQ(sceneView.instances[slot].entity, kept[slot]);
    EXPECT_EQ(PositionOf(3)[0], 7.0f);
    EXPECT_EQ(sceneView.currentInstance, 4);

    ObjectEditorShutdown();
    running = false;
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
}

// A character entry comes back as a character at its place, on its stored motion only when its
// type has that motion; saved again, it keeps its relative path and place.
TEST_F(SceneCommands, ACharacterComesBackOnAMotionItsTypeHas) {
    fs::create_directories(TestFolder() + "/characters");
    JmxBuilder package;
    for (const auto& [entry, data] : character_fixture::MorphPackage()) package.Entry(entry, data);
    package.Save(TestFolder() + "/characters/blob.chr");
    SCENE_ENTRY entries[] = {Entry("characters/blob.chr", 5), Entry("characters/blob.chr", -5)};
    entries[0].motion = 7; // the type has one motion
    entries[1].angle[1] = 30;
    ASSERT_TRUE(WriteSceneFile((TestFolder() + "/chars.scn").c_str(), entries, {}));
    LoadScene(TestFolder() + "/chars.scn");

    EXPECT_TRUE(HeadlessBoxes().empty());
    EXPECT_EQ(FindLastObjectSlot(), 0);
    for (int slot : {0, 1}) {
        CHR_CHARACTER* character = sceneView.instances[slot].character;
        ASSERT_NE(character, nullptr) << slot;
        EXPECT_EQ(sceneView.instances[slot].motion, 0);
        EXPECT_EQ(character->motion, 0);
        float position[3];
        CHR_GetCharacterPosition(character, position);
        EXPECT_EQ(position[0], slot == 0 ? 5.0f : -5.0f);
    }

    // Chosen in the Scene Manager, a character shows its motions in the control bar.
    ClearMotionList();
    Command(IDM_SCENE_MANAGER);
    ASSERT_TRUE(
        HeadlessDo(editor.sceneManagerDialog, HeadlessStep::SelectIndex(IDC_SCENE_INSTANCE, 0)));
    const HeadlessControl motions = HeadlessReadControl(sceneView.motionCombo);
    EXPECT_EQ(motions.items, std::vector<std::string>{"Wobble"});
    EXPECT_EQ(motions.selection, 0);

    fs::remove(TestFolder() + "/again.scn");
    SaveScene(TestFolder() + "/again.scn");
    std::vector<SCENE_ENTRY> read;
    SCENE_CAMERA camera;
    ASSERT_EQ(ReadSceneFile((TestFolder() + "/again.scn").c_str(), &read, &camera), nullptr);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[1].path, "characters/blob.chr") << "as the file is named on disk";
    EXPECT_EQ(read[1].position[0], -5.0f);
    EXPECT_EQ(read[1].angle[1], 30.0f);
}

// A file that is no scene file is reported and changes nothing; an entry whose model cannot be
// opened is dropped (reported once for all its entries) and the others load; a scene that cannot
// be written is reported.
TEST_F(SceneCommands, FailuresAreReportedAndChangeNothing) {
    const std::string grid = WriteGrid(TestFolder() + "/grid.zdo");
    Open(grid);
    ZD_ENTITY* entity = sceneView.instances[0].entity;
    std::vector<uint8_t> valid =
        EncodeSceneFile(std::vector<SCENE_ENTRY>{Entry("grid.zdo", 0)}, {});
    std::vector<uint8_t> tooMany = valid;
    tooMany[1] = 0x10; // 4096 entries
    std::vector<uint8_t> neither = valid;
    neither[4] = 2; // used is 2
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"neither.scn", neither, "neither used nor empty"},
        {"short.scn", {1, 0, 0}, "too short"},
        {"cut.scn", std::vector<uint8_t>(valid.begin(), valid.end() - 1), "size"},
        {"many.scn", tooMany, "more instances"},
    };
    for (const Case& c : cases) {
        const std::string path = TestFolder() + "/" + c.name;
        ZdoSave(path, c.bytes);
        const size_t boxes = HeadlessBoxes().size();
        LoadScene(path);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1) << c.name;
        EXPECT_NE(HeadlessBoxes().back().text.find(c.says), std::string::npos)
            << HeadlessBoxes().back().text;
        EXPECT_EQ(sceneView.instances[0].entity, entity) << c.name;
        EXPECT_STREQ(editor.currentSceneFile, "") << c.name;
    }

    const SCENE_ENTRY entries[] = {Entry("lost.zdo", 0), Entry("LOST.ZDO", 0),
                                   Entry("grid.zdo", 2)};
    ASSERT_TRUE(WriteSceneFile((TestFolder() + "/lost.scn").c_str(), entries, {}));
    const size_t boxes = HeadlessBoxes().size();
    LoadScene(TestFolder() + "/lost.scn");
    EXPECT_EQ(HeadlessBoxes().size(), boxes + 1) << "the lost file is reported once";
    EXPECT_FALSE(sceneView.instances[0].used);
    EXPECT_FALSE(sceneView.instances[1].used);
    ASSERT_TRUE(sceneView.instances[2].used);
    EXPECT_EQ(PositionOf(2)[0], 2.0f);

    SaveScene(TestFolder() + "/no/such/folder/a.scn");
    ASSERT_EQ(HeadlessBoxes().size(), boxes + 2);
    EXPECT_NE(HeadlessBoxes().back().text.find("could not be written"), std::string::npos);
}

std::vector<std::string> Items(HWND dialog, int id) {
    return HeadlessReadControl(dialog, id).items;
}

// The Scene Manager lists the slots, chooses the current ones, places and deletes instances and
// removes a file with every instance of it; it stays open across New Scene and Open fills it.
TEST_F(SceneCommands, TheSceneManagerChoosesPlacesAndRemoves) {
    Open(WriteGrid(TestFolder() + "/red.zdo"));
    Open(WriteGrid(TestFolder() + "/blue.zdo"));
    Command(IDM_SCENE_MANAGER);
    HWND dialog = editor.sceneManagerDialog;
    ASSERT_TRUE(IsWindow(dialog));
    using Lines = std::vector<std::string>;
    EXPECT_EQ(Items(dialog, IDC_SCENE_OBJECT_FILE), (Lines{"(0) red", "(1) blue"}));
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_SCENE_OBJECT_FILE).selection, 1);
    EXPECT_EQ(Items(dialog, IDC_SCENE_INSTANCE), (Lines{"(0) red", "(1) blue"}));

    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_SCENE_OBJECT_FILE, 0)));
    EXPECT_EQ(sceneView.currentObjectSlot, 0);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_SCENE_NEW_INSTANCE)));
    EXPECT_EQ(Items(dialog, IDC_SCENE_INSTANCE), (Lines{"(0) red", "(1) blue", "(2) red"}));
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_SCENE_INSTANCE).selection, 2);
    EXPECT_EQ(sceneView.instances[2].entity->object, sceneView.objectFiles[0].object);

    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_SCENE_INSTANCE, 1)));
    EXPECT_EQ(sceneView.currentInstance, 1);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_SCENE_DELETE_INSTANCE)));
    EXPECT_EQ(Items(dialog, IDC_SCENE_INSTANCE), (Lines{"(0) red", "Empty", "(2) red"}));
    EXPECT_EQ(sceneView.currentInstance, 0);

    // Red goes with both its instances; blue, without any, stays loaded.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_SCENE_REMOVE_OBJECT)));
    EXPECT_EQ(Items(dialog, IDC_SCENE_OBJECT_FILE), (Lines{"Empty", "(1) blue"}));
    EXPECT_EQ(Items(dialog, IDC_SCENE_INSTANCE), (Lines{"Empty"}));
    EXPECT_EQ(FindFreeInstanceSlot(), 0);
    EXPECT_EQ(sceneView.currentObjectSlot, 0);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_SCENE_NEW_INSTANCE)));
    EXPECT_FALSE(sceneView.instances[0].used) << "an empty file slot places nothing";
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_SCENE_OBJECT_FILE, 1)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_SCENE_NEW_INSTANCE)));
    EXPECT_EQ(Items(dialog, IDC_SCENE_INSTANCE), (Lines{"(0) blue"}));

    // With every instance slot taken, New Instance makes nothing and chooses slot 0.
    for (INSTANCE_SLOT& instance : sceneView.instances) instance.used = 1;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_SCENE_NEW_INSTANCE)));
    EXPECT_EQ(sceneView.currentInstance, 0);
    EXPECT_EQ(sceneView.instances[1].entity, nullptr);
    for (INSTANCE_SLOT& instance : sceneView.instances) instance.used = instance.entity != nullptr;

    Command(IDM_NEW_SCENE);
    ASSERT_EQ(editor.sceneManagerDialog, dialog) << "New Scene keeps the Scene Manager";
    Open(TestFolder() + "/red.zdo");
    EXPECT_EQ(Items(dialog, IDC_SCENE_OBJECT_FILE), (Lines{"(0) red"}));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    EXPECT_EQ(editor.sceneManagerDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
}

// The statistics of the current object: its segments, vertices and faces and the named
// materials and textures; all 0 while the current slot holds no object.
TEST_F(SceneCommands, SceneStatisticsCountTheCurrentObject) {
    auto statistics = [&] {
        std::vector<std::string> texts;
        HeadlessScriptDialog(IDD_SCENE_STATS,
                             {HeadlessStep::Call([&](HWND dialog) {
                                  EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
                                  for (int id = IDC_STATS_SEGMENTS; id <= IDC_STATS_TEXTURES; ++id)
                                      texts.push_back(HeadlessReadControl(dialog, id).text);
                              }),
                              HeadlessStep::PressOk()});
        Command(IDM_SCENE_STATS);
        return texts;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(statistics(),
              (Lines{"Segments: 0", "Vertices: 0", "Faces: 0", "Materials: 0", "Textures: 0"}));

    ZdoObject object;
    ZdoMaterial grey;
    grey.name = "grey";
    object.materials.push_back(grey);
    object.segments.push_back(ZdoGridSegment("grid", 3, 2));
    object.segments.push_back(ZdoGridSegment("tile", 1, 1));
    Open(ZdoSave(TestFolder() + "/two.zdo", object.Build()));
    int named = 0;
    for (int m = 0; m < zdMaterials.materialCount; ++m)
        named += zdMaterials.materials[m].name[0] != 0;
    ASSERT_GE(named, 1);
    EXPECT_EQ(statistics(), (Lines{"Segments: 2", "Vertices: 16", "Faces: 14",
                                   "Materials: " + std::to_string(named), "Textures: 0"}));
}

// Segments A (children B and C) and D: the tree shows A with B and C below it and D beside it,
// all expanded. The editor keeps one tree window: the command again fills the same window,
// New Scene closes it, without a model the command reports that, and once closed the command
// makes a new one.
TEST_F(SceneCommands, TheHierarchyTreeKeepsOneWindow) {
    ZdoObject object;
    for (const char* name : {"A", "B", "C", "D"})
        object.segments.push_back(ZdoGridSegment(name, 1, 1));
    object.segments[0].child = 1;
    object.segments[1].sibling = 2;
    for (int s : {1, 2}) {
        object.segments[s].parent = 0;
        object.segments[s].flags = ZD_SEGMENT_HAS_PARENT;
    }
    Open(ZdoSave(TestFolder() + "/tree.zdo", object.Build()));

    Command(IDM_VIEW_HIERARCHY);
    HWND tree = editor.hierarchyWindow;
    ASSERT_TRUE(IsWindow(tree));
    using Lines = std::vector<std::string>;
    const Lines lines = {"A (0)", "  B (1)", "  C (2)", "D (3)"};
    EXPECT_EQ(HeadlessTreeLines(tree), lines);
    TVITEM item = {};
    item.mask = TVIF_STATE;
    item.hItem = HeadlessFindTreeItem(tree, "A (0)");
    item.stateMask = TVIS_EXPANDED;
    SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&item);
    EXPECT_TRUE(item.state & TVIS_EXPANDED);
    const HeadlessWindowRecord* record = HeadlessFindWindowRecord(WC_TREEVIEW, "Segment Hierarchy");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner, window);
    EXPECT_TRUE(record->everVisible);
    EXPECT_EQ(record->style & WS_CHILD, 0u);

    Command(IDM_VIEW_HIERARCHY);
    EXPECT_EQ(editor.hierarchyWindow, tree);
    EXPECT_EQ(HeadlessTreeLines(tree), lines) << "filled again, not twice";
    int trees = 0;
    for (const HeadlessWindowRecord& r : HeadlessWindows()) trees += r.className == WC_TREEVIEW;
    EXPECT_EQ(trees, 1);

    Command(IDM_NEW_SCENE);
    EXPECT_EQ(editor.hierarchyWindow, nullptr);
    EXPECT_FALSE(IsWindow(tree));
    // Without a model the command says so instead of opening an empty window.
    HeadlessReset();
    Command(IDM_VIEW_HIERARCHY);
    EXPECT_EQ(editor.hierarchyWindow, nullptr);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Segment Hierarchy");
    EXPECT_NE(HeadlessBoxes()[0].text.find("no model"), std::string::npos)
        << HeadlessBoxes()[0].text;

    Open(ZdoSave(TestFolder() + "/tree.zdo", object.Build()));
    Command(IDM_VIEW_HIERARCHY);
    ASSERT_TRUE(IsWindow(editor.hierarchyWindow));
    DestroyWindow(editor.hierarchyWindow); // the user closes it
    Command(IDM_VIEW_HIERARCHY);
    EXPECT_TRUE(IsWindow(editor.hierarchyWindow));
    EXPECT_EQ(HeadlessTreeLines(editor.hierarchyWindow), lines);
}

// A model whose 10,000 segments hang one below the other fills the tree to the deepest one, and
// the tree goes with New Scene.
TEST_F(SceneCommands, AHierarchyThousandsDeepFillsTheTree) {
    Open(ZdoSave(TestFolder() + "/deep.zdo", HostileDeepZdo(10000, false)));
    Command(IDM_VIEW_HIERARCHY);
    HWND tree = editor.hierarchyWindow;
    ASSERT_TRUE(IsWindow(tree));
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 10000);
    HTREEITEM last = HeadlessFindTreeItem(tree, "s (9999)");
    ASSERT_NE(last, nullptr);
    HTREEITEM parent = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)last);
    EXPECT_EQ(parent, HeadlessFindTreeItem(tree, "s (9998)"));
    Command(IDM_NEW_SCENE);
    EXPECT_FALSE(IsWindow(tree));
}

} // namespace
