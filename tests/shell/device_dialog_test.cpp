// The device dialog that start-up runs through the shell's registered link.
#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "shell/device_dialog.h"
#include "support/engine_fixture.h"

namespace {

using DeviceDialogTest = EngineFixture;

TEST_F(DeviceDialogTest, StartUpRunsTheDialogWhichChoosesTheFirstEntriesUnseen) {
    RegisterDeviceDialog();
    zdEngine.deviceChoice = 7;
    Boot();

    // The dialog was made and closed while it initialised, never shown nor waited on.
    const HeadlessWindowRecord* dialog = nullptr;
    for (const HeadlessWindowRecord& record : HeadlessWindows())
        if (record.templateId == 101) dialog = &record;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text, "Direct3D Device Configuration");
    EXPECT_FALSE(dialog->everVisible);
    EXPECT_TRUE(dialog->destroyed);
    EXPECT_TRUE(HeadlessModals().empty());
    // Afterwards the main window is shown.
    EXPECT_TRUE(IsWindowVisible(window));

    EXPECT_EQ(zdEngine.adapterChoice, 0);
    EXPECT_EQ(zdEngine.secondAdapterChoice, 0);
    EXPECT_EQ(zdEngine.deviceChoice, 0);
    ASSERT_EQ(zdEngine.deviceCount, 2);
    EXPECT_STREQ(zdEngine.devices[0].name, "HAL");
    EXPECT_STREQ(zdEngine.devices[1].name, "REF");
}

TEST_F(DeviceDialogTest, DeviceListNamesEveryDeviceAndSelectsTheFirst) {
    Boot();
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100,
                                window, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM) "stale");
    zdEngine.deviceChoice = 1;
    FillDeviceCombo(0, combo);
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    char text[32] = {};
    SendMessage(combo, CB_GETLBTEXT, 0, (LPARAM)text);
    EXPECT_STREQ(text, "HAL");
    SendMessage(combo, CB_GETLBTEXT, 1, (LPARAM)text);
    EXPECT_STREQ(text, "REF");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(zdEngine.deviceChoice, 0);
}

} // namespace
