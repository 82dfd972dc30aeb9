// The object editor's Save on a real FAT drive (an image mounted through fusefat), which has no
// second link for a file: a model opened from a folder of the drive, its material's colour
// changed, saved over its ZDO. With room the ZDO has what Save writes on an ordinary disk and
// nothing is left beside it; on a full drive Save fails with its message and the ZDO stays as it
// was. On the drive, which ignores case, names typed in another case are shown as it stores
// them.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/materials/material.h"
#include "grey_grid.h"
#include "platform/win32/headless/headless.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/object_editor_window.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/fat_drive.h"
#include "zdtest/zdo_builder.h"

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

using ModelOnAFatDrive = ObjectEditorTest;

TEST_F(ModelOnAFatDrive, SaveOverTheModelsZdo) {
    const std::string drive = TestFolder() + "/ModelOnAFatDrive";
    const std::string model = drive + "/models/grid.zdo";
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive + "/models");
    ZdoSave(model, GreyGridBytes(2, 2));
    size_t boxes = 0;
    std::string title;
    ExpectCommandOnFatDrive({
        .at = drive,
        .open =
            [&] {
                HeadlessReset();
                HeadlessAnswerNextChooser(model);
                Command(IDM_OPEN);
                ASSERT_TRUE(sceneView.instances[0].used);
                const int32_t grey = ZD_FindMaterial("grey");
                ASSERT_GE(grey, 0);
                ZD_SetMaterialColor(&zdMaterials.materials[grey], 200, 10, 10);
                char text[256] = "";
                GetWindowText(window, text, sizeof text);
                title = text;
            },
        .command =
            [&](bool) {
                boxes = HeadlessBoxes().size();
                HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
                Command(IDM_SAVE);
            },
        .check =
            [&](bool full) {
                const int32_t grey = ZD_FindMaterial("grey");
                ASSERT_GE(grey, 0);
                EXPECT_EQ(zdMaterials.materials[grey].colour[0], 200.0f) << "the edit stays";
                EXPECT_EQ(std::string(sceneView.currentFilePath), model);
                std::vector<std::string> reports;
                for (size_t b = boxes; b < HeadlessBoxes().size(); ++b)
                    reports.push_back(HeadlessBoxes()[b].text);
                if (!full) {
                    EXPECT_TRUE(reports.empty()) << reports.back();
                    return;
                }
                ASSERT_EQ(reports.size(), 1u);
                const std::string text = Upper(reports[0]);
                EXPECT_NE(text.find("GRID.ZDO"), std::string::npos) << reports[0];
                bool reason = false;
                for (const int error : kFullFatDrive)
                    reason = reason || text.find(Upper(strerror(error))) != std::string::npos;
                EXPECT_TRUE(reason) << reports[0];
                EXPECT_NE(text.find("NOTHING WAS CHANGED"), std::string::npos) << reports[0];
                char now[256] = "";
                GetWindowText(window, now, sizeof now);
                EXPECT_EQ(now, title);
            },
        .changes = {"models/grid.zdo"},
    });
}

// Save As answered with the name of a file of a FAT drive typed in another case: the drive finds
// the file whatever the case, and the question before replacing it names the file as the drive
// stores it, not as typed; so does the model opened by such a name. The answer No leaves the
// drive as it was.
TEST_F(ModelOnAFatDrive, TheReplaceQuestionNamesTheFileAsTheDriveStoresIt) {
    if (const std::string why = WhyNoFatDrive(); !why.empty()) GTEST_SKIP() << why;
    const std::string at = TestFolder() + "/ReplaceOnAFatDrive";
    const std::string start = at + ".start";
    std::filesystem::remove_all(start);
    std::filesystem::create_directories(start);
    struct Case {
        const char* stored; // the name the drive keeps (a long name, as the case is kept)
        const char* typed;
    };
    const Case cases[] = {
        {"other_model.zdo", "OTHER_MODEL.ZDO"},
        {"Other.zdo", "OTHER.ZDO"},
        {"Other.zdo", "other.zdo"},
    };
    for (const Case& c : cases) ZdoSave(start + "/" + c.stored, GreyGridBytes(1, 1));
    // The model lies on the ordinary disk, so that no folder of the drive is current.
    const std::string model = TestFolder() + "/ReplaceOnAFatDriveModel/grid.zdo";
    std::filesystem::create_directories(std::filesystem::path(model).parent_path());
    ZdoSave(model, GreyGridBytes(2, 2));
    HeadlessReset();
    HeadlessAnswerNextChooser(model);
    Command(IDM_OPEN);
    ASSERT_TRUE(sceneView.instances[0].used);

    FatDrive drive(at + ".img");
    ASSERT_TRUE(drive.Make(4)) << drive.failure;
    ASSERT_TRUE(drive.PutIn(start)) << drive.failure;
    ZD_MOUNT_FAT_DRIVE(drive, at);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = HeadlessBoxes().size();
        ASSERT_TRUE(drive.Within("Save As was answered", [&] {
            HeadlessAnswerNextChooser(at + "/" + c.typed);
            HeadlessAnswerNextBox(IDNO);
            HeadlessCancelNextChooser();
            Command(IDM_SAVE_AS);
        })) << drive.failure;
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text,
                  std::string(c.stored) + " already exists.\nDo you want to replace it?");
    }
    // A model opened by a name typed in another case keeps the name the drive gives it, for the
    // messages it titles and the name Save gives its ZDO file.
    ASSERT_TRUE(drive.Within("a model was opened", [&] {
        HeadlessAnswerNextChooser(at + "/OTHER_MODEL.ZDO");
        Command(IDM_OPEN);
    })) << drive.failure;
    ASSERT_EQ(sceneView.objectFiles[sceneView.currentObjectSlot].kind, OBJECT_FILE_OBJECT);
    EXPECT_EQ(std::string(sceneView.objectFiles[sceneView.currentObjectSlot].path),
              at + "/other_model.zdo");
    ASSERT_EQ(chdir(TestFolder().c_str()), 0);
    ASSERT_TRUE(drive.Unmount()) << drive.failure;
    const std::map<std::string, std::string> files = drive.Files();
    EXPECT_TRUE(files == FilesAsOnFat(start)) << "the answer No wrote nothing";
    std::filesystem::remove_all(start);
}

// A step that waits on a drive that no longer answers (its fusefat stopped) ends at the time
// limit with its reason: fusefat is killed, which fails the request the step waited on, and the
// drive is unmounted all the same.
TEST(FatDriveWatchdog, AStepOnADriveThatNoLongerAnswersFailsWithItsReason) {
    if (const std::string why = WhyNoFatDrive(); !why.empty()) GTEST_SKIP() << why;
    const std::string at = TestFolder() + "/FatDriveWatchdog";
    FatDrive drive(at + ".img");
    ASSERT_TRUE(drive.Make(4)) << drive.failure;
    ZD_MOUNT_FAT_DRIVE(drive, at);
    drive.LimitStepsTo(1);
    ASSERT_EQ(kill(drive.Fusefat(), SIGSTOP), 0) << strerror(errno);
    int answer = 0, error = 0;
    EXPECT_FALSE(drive.Within("a file was looked up", [&] {
        answer = access((at + "/none.txt").c_str(), F_OK);
        error = errno;
    }));
    EXPECT_EQ(
        drive.failure.rfind("fusefat did not answer within 1 s while a file was looked up", 0), 0u)
        << drive.failure;
    EXPECT_EQ(answer, -1);
    // ENOTCONN once fusefat is gone, ECONNABORTED when the abort of the connection came first.
    EXPECT_TRUE(error == ENOTCONN || error == ECONNABORTED) << strerror(error);
    EXPECT_FALSE(drive.Unmount());
    EXPECT_FALSE(drive.Mounted());
    EXPECT_EQ(drive.Fusefat(), -1);
}

} // namespace
