// Resource tables of the tool shell.
#include "shell/shell_resources.h"

#include <array>

namespace {

// Shared by the three drop-down lists: a list the user cannot type into, a vertical scroll bar,
// and a tab stop.
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Positions are in dialog units inside the 319 x 197 template below; the check boxes sit in the
// group box at x 165.
constexpr ZdDialogItem kDeviceItems[] = {
    DlgDefPushButton("Start", IDOK, 205, 176, 50, 14),
    DlgPushButton("Quit", IDCANCEL, 262, 176, 50, 14),
    DlgLText("Choose a DirectDraw Driver:", IDC_STATIC, 7, 7, 150, 8),
    DlgComboBox(IDC_ADAPTER_LIST, 7, 18, 150, 80, kDropDown),
    DlgLText("Choose a Direct3D Device:", IDC_DEVICE_LABEL, 7, 37, 150, 8),
    DlgComboBox(IDC_DEVICE_LIST, 7, 48, 150, 80, kDropDown),
    DlgLText("Choose a Driver for a Second Monitor:", IDC_STATIC, 7, 67, 150, 8),
    DlgComboBox(IDC_SECOND_ADAPTER_LIST, 7, 78, 150, 80, kDropDown),
    DlgGroupBox("Advanced Graphics Options:", IDC_STATIC, 165, 7, 147, 70),
    DlgAutoCheckBox("32 bits per pixel", IDC_32_BIT, 173, 20, 130, 10),
    DlgAutoCheckBox("Enable AGP textures", IDC_AGP_TEXTURES, 173, 33, 130, 10),
    DlgAutoCheckBox("Trilinear Filtering", IDC_TRILINEAR, 173, 46, 130, 10),
    DlgAutoCheckBox("Triple Buffering", IDC_TRIPLE_BUFFER, 173, 59, 130, 10),
    DlgAutoCheckBox("Enable Multimon", IDC_MULTIMON, 7, 97, 150, 10),
    DlgBitmap(IDB_DEVICE_PICTURE, IDC_STATIC, 7, 114, 64, 64),
    DlgLText("Zandrel real-time 3D engine", IDC_STATIC, 80, 116, 225, 8),
    DlgLText("Engine version 4", IDC_STATIC, 80, 128, 225, 8),
    DlgLText("Made by the Zandrel team", IDC_STATIC, 80, 140, 225, 8),
    DlgLText("See the program's help file for contact addresses", IDC_STATIC, 80, 152, 225, 8),
};

// The only dialog in the shell's own tables; each program's dialogs come from its own tables.
constexpr ZdDialogTemplate kDialogs[] = {
    {IDD_DEVICE_DIALOG, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 319, 197,
     "Direct3D Device Configuration", "MS Sans Serif", 8, kDeviceItems},
};

// The picture: a small shaded square with the engine's initial, made once at start.
constexpr int kPictureSide = 32;
// A 32 x 32 opaque picture: a diagonal gradient with a white shape of rows 6 and 25 joined by the
// diagonal x + y = 31, all kept within columns 6 to 25.
std::array<DWORD, kPictureSide * kPictureSide> MakePicture() {
    std::array<DWORD, kPictureSide * kPictureSide> pixels{};
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x) {
            // Runs from 64 at the top-left to 64 + 62 * 2 = 188 at the bottom-right; at x = y = 10
            // it is 104.
            DWORD shade = (DWORD)(64 + (x + y) * 2);
            bool letter =
                (y == 6 || y == 25 || x + y == 31) && x >= 6 && x <= 25 && y >= 6 && y <= 25;
            // Red takes a third of the shade, green half and blue all of it; shade 104 gives 34,
            // 52, 104 with full alpha.
            pixels[y * kPictureSide + x] =
                letter ? 0xFFFFFFFFu : (0xFF000000u | (shade / 3) << 16 | (shade / 2) << 8 | shade);
        }
    return pixels;
}
// Built during static initialisation, before kBitmaps below, which is defined later in this file
// and points into it.
const std::array<DWORD, kPictureSide* kPictureSide> kPicturePixels = MakePicture();

const ZdImageResource kBitmaps[] = {
    {IDB_DEVICE_PICTURE, nullptr, kPictureSide, kPictureSide, kPicturePixels.data()},
};

// The device dialog and its picture; no menus or icons.
const ZdResources kResources = {kDialogs, {}, kBitmaps, {}, {}};

} // namespace

HINSTANCE ZdShellModule() {
    // A function-local static: the module is registered on the first call only, and every later
    // call returns the same handle.
    static HINSTANCE module = ZdRegisterModule("shell", &kResources);
    return module;
}
