// The device dialog that start-up runs through the shell's registered link.
#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "platform/win32/headless/headless.h"
#include "shell/device_dialog.h"
#include "shell/shell_resources.h"
#include "zdtest/engine_fixture.h"

namespace {

using DeviceDialogTest = EngineFixture;

TEST_F(DeviceDialogTest, StartUpRunsTheDialogWhichChoosesTheFirstEntriesUnseen) {
    // The dialog is registered before Boot so that start-up finds it through the shell's link.
    RegisterDeviceDialog();
    // A nonzero device choice beforehand shows that the dialog itself sets the choice back to 0.
    zdEngine.deviceChoice = 7;
    Boot();

    // The dialog was made and closed while it initialised, never shown nor waited on.
    const HeadlessWindowRecord* dialog = nullptr;
    for (const HeadlessWindowRecord& record : HeadlessWindows())
        if (record.templateId == 101) dialog = &record;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text, "Direct3D Device Configuration");
    // Never visible, already destroyed and no modal run together mean the dialog did its work
    // during initialisation and closed itself.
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

TEST_F(DeviceDialogTest, EveryAdapterIsListedTwiceAndTheFirstIsAlwaysChosen) {
    // Each round registers and boots afresh and tears the engine and window down at the end, so
    // the next Boot starts clean.
    for (UINT adapters : {1u, 2u}) {
        ZdDeviceProfile profile = ZdDefaultDeviceProfile();
        profile.adapterCount = adapters;
        RegisterDeviceDialog();
        Boot(profile);
        ASSERT_EQ(zdEngine.adapterCount, (int)adapters);
        // The dialog as start-up makes it, kept to read its lists.
        HWND dialog = CreateDialog(ZdShellModule(), MAKEINTRESOURCE(IDD_DEVICE_DIALOG), window,
                                   DeviceDlgProc);
        ASSERT_NE(dialog, nullptr);
        const std::string description = zdEngine.adapters[0].identifier.Description;
        // The list is `adapters` copies of the first adapter's description: each list must hold
        // one entry per adapter, each with that text.
        const std::vector<std::string> listed(adapters, description);
        EXPECT_EQ(HeadlessReadControl(dialog, IDC_ADAPTER_LIST).items, listed) << adapters;
        EXPECT_EQ(HeadlessReadControl(dialog, IDC_SECOND_ADAPTER_LIST).items, listed) << adapters;
        EXPECT_EQ(HeadlessReadControl(dialog, IDC_SECOND_ADAPTER_LIST).selection, 0) << adapters;
        EXPECT_EQ(zdEngine.adapterChoice, 0) << adapters;
        // The second list shows a selection of 0, and the stored second choice is 0 as well.
        EXPECT_EQ(zdEngine.secondAdapterChoice, 0) << "the second monitor is never chosen";
        EXPECT_EQ(zdEngine.deviceChoice, 0) << adapters;
        DestroyWindow(dialog);
        ZD_ShutdownEngine();
        DestroyWindow(window);
    }
}

TEST_F(DeviceDialogTest, TheProgramsGraphicsSettingsOutliveTheDialog) {
    RegisterDeviceDialog();
    // These settings are set before Boot and read after, so any change the dialog made during
    // start-up would show here.
    zdSettings.use32Bit = 1;
    zdSettings.tripleBuffer = 1;
    zdSettings.trilinear = 1;
    zdSettings.agpTexturesWanted = 0;
    Boot();
    EXPECT_EQ(zdSettings.use32Bit, 1);
    EXPECT_EQ(zdSettings.tripleBuffer, 1);
    EXPECT_EQ(zdSettings.trilinear, 1);
    EXPECT_EQ(zdSettings.agpTexturesWanted, 0) << "the unchecked box does not switch it on";
}

TEST_F(DeviceDialogTest, DeviceListNamesEveryDeviceAndSelectsTheFirst) {
    Boot();
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100,
                                window, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // A stale entry is added first, to show that filling the combo replaces its contents rather
    // than appending to them.
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM) "stale");
    zdEngine.deviceChoice = 1;
    FillDeviceCombo(0, combo);
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    char text[32] = {};
    SendMessage(combo, CB_GETLBTEXT, 0, (LPARAM)text);
    EXPECT_STREQ(text, "HAL");
    SendMessage(combo, CB_GETLBTEXT, 1, (LPARAM)text);
    EXPECT_STREQ(text, "REF");
    // The first device is selected, and the stored choice of 1 is reset to 0 to match.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(zdEngine.deviceChoice, 0);
}

} // namespace
