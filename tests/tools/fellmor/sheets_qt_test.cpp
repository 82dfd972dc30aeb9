// The Environment Properties sheet, the Object Library Manager and Select Objects by Type as Qt
// shows them (offscreen) in the editor with the demo level open: each is photographed, written as
// a PNG beside the test output, and checked to show the demo's settings and object types.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "level/objects/level_settings.h"
#include "level/objects/object_types.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/environment_sheet.h"
#include "tools/fellmor/object_library.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "zdtest/dialog_photograph.h"

namespace {

// Each test starts the editor in a start folder of its own, named after the test, and loads a copy
// of the demo into it. TearDown destroys the test's dialog if it is still a window, then stops the
// editor.
class SheetsOnQt : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        // Set before the start folder is made, and restored in TearDown, so each test begins from
        // the same directory.
        SetCurrentDirectory(TestFolder().c_str());
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string start = terrain_editor_fixture::MakeStartFolder(
            std::string(test->test_suite_name()) + "." + test->name());
        module = terrain_editor_fixture::StartTerrainEditor(start);
        ASSERT_NE(module, nullptr);
        running = true;
        // LoadProject returns 1 when the copied demo loaded.
        ASSERT_EQ(LoadProject(terrain_editor_fixture::CopyDemo(start).c_str()), 1);
    }
    void TearDown() override {
        // The dialog may already be gone, hence the IsWindow check.
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        dialog = nullptr;
        Settle();
        terrain_editor_fixture::StopTerrainEditor(module, running);
        SetCurrentDirectory(TestFolder().c_str());
    }
    // Exact text comparison against any child widget of type W. One matching child is enough.
    template <class W> static bool ShowsText(HWND window, const char* text) {
        for (W* w : QtWidgetOf(window)->findChildren<W*>())
            if (w->text() == text) return true;
        return false;
    }
    // The one combo box of a dialog.
    static QComboBox* List(HWND window) { return QtWidgetOf(window)->findChild<QComboBox*>(); }
    HINSTANCE module = nullptr;
    bool running = false;
    HWND dialog = nullptr;
};

// The first page, photographed as the sheet opens. Values appear padded to width five, as in "
// 10.00".
TEST_F(SheetsOnQt, EnvironmentSkyPage) {
    dialog = EnvironmentPropertiesSheet(shellState.mainWindow);
    ASSERT_NE(dialog, nullptr);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    for (const char* text : {"sky.zdo", "clouds.zdo", " 10.00", "9000.00"})
        EXPECT_TRUE(ShowsText<QLineEdit>(dialog, text)) << text;
    EXPECT_TRUE(ShowsText<QLabel>(dialog, "140")) << "sky plane alpha";
    EXPECT_FALSE(ShowsText<QLineEdit>(dialog, "water.zdo")) << "the Water page is not made yet";
}

TEST_F(SheetsOnQt, EnvironmentWaterPage) {
    dialog = EnvironmentPropertiesSheet(shellState.mainWindow);
    ASSERT_NE(dialog, nullptr);
    // Switching to the second page before the photograph is what brings the Water page's values
    // into view.
    ASSERT_TRUE(ZdUserActivatePage(dialog, 1));
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    for (const char* text : {"water.zdo", "150.00", "400.00", "0.000500"})
        EXPECT_TRUE(ShowsText<QLineEdit>(dialog, text)) << text;
    EXPECT_TRUE(ShowsText<QLabel>(dialog, "170")) << "water alpha";
}

TEST_F(SheetsOnQt, ObjectLibrary) {
    // Set before the dialog is created; the combo box is then expected to open on index 2. Its
    // items read "type (package)".
    CurrentObjectTypeIndex = 2;
    dialog = CreateObjectLibraryDialog(shellState.mainWindow);
    ASSERT_NE(dialog, nullptr);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    QComboBox* list = List(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemText(0).toStdString(), "Pine (" CONTENT_OBJECT_PACKAGE ")");
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(list->currentText().toStdString(),
              std::string(GetTypeByIndex(2, objectTypeList)->name) + " (" + CONTENT_OBJECT_PACKAGE +
                  ")");
}

TEST_F(SheetsOnQt, SelectObjectsByType) {
    // Index 1 is expected to be Boulder. Here the items are bare type names.
    CurrentObjectTypeIndex = 1;
    dialog = CreateSelectTypeDialog(shellState.mainWindow);
    ASSERT_NE(dialog, nullptr);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    QComboBox* list = List(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemText(0).toStdString(), "Pine");
    EXPECT_EQ(list->currentText().toStdString(), "Boulder");
}

} // namespace
