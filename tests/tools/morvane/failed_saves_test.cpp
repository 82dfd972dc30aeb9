// The editor's commands that write files, run with each of their files failing in turn (a full
// disk, a file too large, an I/O error; while written and while put in place): every file on the
// disk stays as it was, the document stays as it was in memory and on screen, and one box names
// the file and the reason and says that nothing was changed. A sweep over every command of the
// menu bar finds any command that writes a file and is not tried so.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/camera.h"
#include "grey_grid.h"
#include "platform/win32/files.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/menus.h"
#include "platform/win32/replacement_file.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/scene_file.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/box_texts.h"
#include "zdtest/all_or_none.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/second_disk.h"
#include "zdtest/zdo_builder.h"

namespace {

namespace fs = std::filesystem;

// The commands of the menu bar that write files, each with the file it writes (the model's own
// for Save, else the name its chooser is answered with).
struct SavingCommand {
    const char* name;
    int id;
    const char* file;
};
constexpr SavingCommand kSavingCommands[] = {
    {"Save", IDM_SAVE, "grid.zdo"},
    {"Save As", IDM_SAVE_AS, "copy.zdo"},
    {"Save Scene", IDM_SAVE_SCENE, "room.scn"},
    {"Save Lights", IDM_SAVE_LIGHTS, "lamps.lgt"},
};

// What the user has open, as far as a save could touch it: instances, loaded files, lights,
// camera, the names the editor remembers and the window's title.
std::string Document(HWND window) {
    std::string text;
    char line[600];
    for (int i = 0; i < MAX_INSTANCES; ++i) {
        const INSTANCE_SLOT& s = sceneView.instances[i];
        if (!s.used && !s.entity) continue;
        snprintf(line, sizeof line, "instance %d %s %p %g %g %g\n", i, s.path, (void*)s.entity,
                 s.angle[0], s.angle[1], s.angle[2]);
        text += line;
    }
    for (int i = 0; i < MAX_OBJECT_FILES; ++i) {
        const OBJECT_FILE_SLOT& f = sceneView.objectFiles[i];
        if (f.kind == OBJECT_FILE_EMPTY) continue;
        snprintf(line, sizeof line, "file %d %d %s %p\n", i, f.kind, f.path, (void*)f.object);
        text += line;
    }
    for (int i = 0; i < MAX_EDITOR_LIGHTS; ++i) {
        const LIGHT_SLOT& l = editor.lights[i];
        snprintf(line, sizeof line, "light %d %d %g %g %g %g %g %g %g %g\n", i, l.type,
                 l.position[0], l.position[1], l.position[2], l.colour[0], l.colour[1], l.colour[2],
                 l.strength, l.radius);
        text += line;
    }
    if (const ZD_CAMERA* camera = sceneView.userCamera) {
        snprintf(line, sizeof line, "camera %g %g %g %g %g %g\n", camera->position[0],
                 camera->position[1], camera->position[2], camera->angles[0], camera->angles[1],
                 camera->angles[2]);
        text += line;
    }
    char title[256] = "";
    GetWindowText(window, title, sizeof title);
    text += std::string("scene ") + editor.currentSceneFile + "\nlights " + editor.lightFileName +
            "\nmodel " + sceneView.currentFilePath + "\ntitle " + title + "\n";
    snprintf(line, sizeof line, "current %d %d\n", sceneView.currentObjectSlot,
             sceneView.currentInstance);
    return text + line;
}

bool Names(const std::string& text, const std::string& part) {
    std::string a = text, b = part;
    for (char& c : a) c = (char)toupper((unsigned char)c);
    for (char& c : b) c = (char)toupper((unsigned char)c);
    return a.find(b) != std::string::npos;
}

class FailedSaves : public ObjectEditorTest {
  protected:
    void SetUp() override {
        ObjectEditorTest::SetUp();
        folder = TestFolder() + "/failed_saves";
        fs::remove_all(folder);
        fs::create_directories(folder);
        ZdoSave(folder + "/grid.zdo", GreyGridBytes(2, 2));
        HeadlessAnswerNextChooser(folder + "/grid.zdo");
        Command(IDM_OPEN);
        ASSERT_TRUE(sceneView.instances[0].used);
        editor.lights[2] = {EDITOR_LIGHT_POINT, {1, 2, 3}, {255, 0, 0}, 128, 50};
    }
    // The folder as the user had it: the model, and an older file of every name a command writes.
    void Reset() {
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        ZdoSave(folder + "/grid.zdo", GreyGridBytes(2, 2));
        for (const SavingCommand& c : kSavingCommands)
            if (strcmp(c.file, "grid.zdo") != 0)
                ZdoSave(folder + "/" + c.file, {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'});
    }
    // Runs a command as the user gives it: the chooser answered with `file` in the folder, a file
    // of that name replaced, the save options taken as they are.
    void Run(int id, const std::string& file) {
        const std::string target = folder + "/" + file;
        if (id != IDM_SAVE) {
            HeadlessAnswerNextChooser(target);
            if (fs::exists(target)) HeadlessAnswerNextBox(IDYES);
        }
        if (id == IDM_SAVE || id == IDM_SAVE_AS)
            HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
        Command(id);
    }
    std::string folder;
};

TEST_F(FailedSaves, EverySavingCommandWritesAllOrNone) {
    for (const SavingCommand& c : kSavingCommands) {
        SCOPED_TRACE(c.name);
        std::string document;
        size_t boxes = 0;
        const int files = ExpectAllOrNone(
            {folder}, [&] { Reset(); },
            [&] {
                document = Document(window);
                boxes = HeadlessBoxes().size();
                Run(c.id, c.file);
            },
            [&] {
                EXPECT_EQ(Document(window), document);
                // The box that asked before replacing the file is no report.
                std::vector<std::string> reports;
                for (size_t b = boxes; b < HeadlessBoxes().size(); ++b)
                    if ((HeadlessBoxes()[b].flags & 0xF) == MB_OK)
                        reports.push_back(HeadlessBoxes()[b].text);
                ASSERT_EQ(reports.size(), 1u);
                const std::string& text = reports[0];
                EXPECT_TRUE(Names(text, c.file)) << text;
                EXPECT_TRUE(Names(text, strerror(ENOSPC)) || Names(text, strerror(EFBIG)) ||
                            Names(text, strerror(EIO)))
                    << "the reason: " << text;
                EXPECT_TRUE(Names(text, "nothing was changed")) << text;
            });
        EXPECT_EQ(files, 1) << "each of these commands writes one file";
        ExpectKeptOldFilesAreNamed(
            [&] {
                Reset();
                HeadlessReset();
            },
            [&] { Run(c.id, c.file); }, HeadlessBoxTexts);
    }
}

// Saves whose file lies on another disk than the name the user gave: through a link to a file
// on a disk that is full, through a link to a file on a disk mounted read-only, and straight
// onto that read-only disk. The one box names the file on the disk that refused it (with the
// link the user named, when there is one) and why: the disk is full, or the disk is read-only
// (not the file). That file keeps its bytes and the document stays as it was.
TEST_F(FailedSaves, TheMessageNamesTheFileOnTheDiskThatRefusedIt) {
    SecondDisk disk(TestFolder() + "/failed_saves_disk");
    if (!disk.why.empty()) GTEST_SKIP() << disk.why;
    const std::string other = fs::canonical(disk.folder).string();
    const std::string old = "old file";
    enum Way { kLinkToFullDisk, kLinkToReadOnlyDisk, kOnReadOnlyDisk };
    struct Case {
        const char* what;
        Way way;
        const char* reason;
    };
    const Case cases[] = {
        {"through a link to a full disk", kLinkToFullDisk, "No space left on device"},
        {"through a link to a read-only disk", kLinkToReadOnlyDisk, "the disk is read-only"},
        {"on a read-only disk", kOnReadOnlyDisk, "the disk is read-only"},
    };
    // Every file on the other disk holds the old bytes: the real file of each link, and each
    // command's own file for the saves made there (the model among them).
    ZdoSave(other + "/grid.zdo", GreyGridBytes(2, 2));
    for (const SavingCommand& c : kSavingCommands) {
        ZdoSave(other + "/real_" + c.file, {old.begin(), old.end()});
        if (strcmp(c.file, "grid.zdo") != 0)
            ZdoSave(other + "/" + c.file, {old.begin(), old.end()});
    }
    bool readOnly = false;
    for (const Case& way : cases) {
        if (way.way != kLinkToFullDisk && !readOnly) {
            if (!disk.MakeReadOnly()) GTEST_SKIP() << "the test's disk cannot be made read-only";
            readOnly = true;
        }
        if (way.way == kOnReadOnlyDisk) {
            // The model itself is opened from the read-only disk, for Save to write beside it.
            HeadlessAnswerNextChooser(other + "/grid.zdo");
            Command(IDM_OPEN);
            ASSERT_TRUE(CurrentModel());
            ASSERT_EQ(std::string(sceneView.currentFilePath), other + "/grid.zdo");
        }
        for (const SavingCommand& c : kSavingCommands) {
            SCOPED_TRACE(std::string(c.name) + " " + way.what);
            std::string named, written;
            if (way.way == kOnReadOnlyDisk) {
                named = written = other + "/" + c.file;
            } else {
                Reset();
                named = folder + "/" + c.file;
                written = other + "/real_" + c.file;
                fs::remove(named);
                fs::create_symlink(written, named);
            }
            const std::vector<uint8_t> before = ReadFileBytes(written);
            const std::string document = Document(window);
            const size_t boxes = HeadlessBoxes().size();
            if (way.way == kLinkToFullDisk) ZdFailReplacementAt(1, ENOSPC);
            if (way.way == kOnReadOnlyDisk && c.id != IDM_SAVE) {
                HeadlessAnswerNextChooser(named);
                HeadlessAnswerNextBox(IDYES);
                if (c.id == IDM_SAVE_AS)
                    HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
                Command(c.id);
            } else {
                Run(c.id, c.file);
            }
            ZdFailReplacementAt(0, 0);
            EXPECT_EQ(Document(window), document);
            EXPECT_EQ(ReadFileBytes(written), before);
            std::vector<std::string> reports;
            for (size_t b = boxes; b < HeadlessBoxes().size(); ++b)
                if ((HeadlessBoxes()[b].flags & 0xF) == MB_OK)
                    reports.push_back(HeadlessBoxes()[b].text);
            ASSERT_EQ(reports.size(), 1u);
            const std::string& text = reports[0];
            const std::string file = way.way == kOnReadOnlyDisk
                                         ? written
                                         : written + " (where the link " + named + " leads)";
            EXPECT_NE(text.find(file), std::string::npos) << text;
            EXPECT_TRUE(Names(text, way.reason)) << text;
            EXPECT_FALSE(Names(text, "the file is read-only")) << text;
            EXPECT_TRUE(Names(text, "nothing was changed")) << text;
        }
    }
}

// Every command of a menu and its submenus.
void MenuCommands(HMENU menu, std::vector<int>* ids) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            MenuCommands(sub, ids);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        if (id != 0 && id != (UINT)-1) ids->push_back((int)id);
    }
}

std::vector<std::string> g_unscripted;

// Every command of the menu bar, given a model, a light and the model's file for any chooser: a
// command that writes a file is one of the saving commands above, so that none is missed.
TEST_F(FailedSaves, EveryCommandThatWritesIsTriedAllOrNone) {
    std::vector<int> ids;
    MenuCommands(GetMenu(window), &ids);
    ASSERT_GT(ids.size(), 20u) << "the menu bar was read";
    std::set<int> tried;
    for (const SavingCommand& c : kSavingCommands) tried.insert(c.id);
    std::set<int> writing;
    // Dialogs the sweep does not script answer as closed.
    const HeadlessFailureHandler saved = HeadlessGetFailureHandler();
    HeadlessSetFailureHandler([](const std::string& message) { g_unscripted.push_back(message); });
    for (const int id : ids) {
        Reset();
        HeadlessReset();
        // New Scene and the like leave nothing to save: the model is opened again.
        if (!CurrentModel()) {
            HeadlessAnswerNextChooser(folder + "/grid.zdo");
            Command(IDM_OPEN);
        }
        ZdFailReplacementAt(0, 0);
        // A chooser of any kind takes the model's file: an open opens it, a save replaces it.
        Run(id, "grid.zdo");
        if (ZdReplacementsCounted() > 0) writing.insert(id);
        sceneView.quitRequested = 0;
    }
    HeadlessSetFailureHandler(saved);
    HeadlessReset();
    for (const int id : writing)
        EXPECT_TRUE(tried.count(id)) << "command " << id << " writes files and is not tried";
    for (const int id : tried)
        EXPECT_TRUE(writing.count(id)) << "command " << id << " wrote no file";
}

} // namespace
