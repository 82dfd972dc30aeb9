// A demonstration of the Qt backend: a main window with a menu, a rebar holding a tool bar, two
// extended combo boxes and a trackbar, and a 3D view the software device presents frames to;
// a dialog with every control class; a property sheet. It writes PNG screenshots of them and,
// with --interactive on a desktop, keeps running until the main window is closed.
//
//   QT_QPA_PLATFORM=offscreen zd_qt_demo [--out FOLDER]   screenshots only
//   zd_qt_demo --interactive                               on a desktop
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/win32/qt/qt_backend.h"
#include "platform/win32/windows.h"

namespace {

// Resource ids link the templates below to the code that loads them (kMenu, kToolStrip, kBandBack,
// kPicture, kDialog and the two pages). The 40000s are command ids the menu sends in WM_COMMAND.
// The 13000s are child ids inside the rebar.
enum {
    kMenu = 101,
    kToolStrip = 119,
    kBandBack = 117,
    kPicture = 300,
    kDialog = 200,
    kPageOne = 201,
    kPageTwo = 202,
    kNew = 40001,
    kOpen = 40002,
    kExit = 40003,
    kWire = 40010,
    kLights = 40011,
    kShowDialog = 40020,
    kShowSheet = 40021,
    kAbout = 40030,
    kRebar = 13001,
    kTools = 13000,
    kSpeed = 13002,
    kMotion = 13004,
    kFrames = 13003,
};

// Controls of the dialog.
enum {
    // Numbered upward from 1000, so kCheck is 1001 and kEtched is 1018; FillDialog and DialogProc
    // find each control by these ids.
    kPush = 1000,
    kCheck,
    kRadioA,
    kRadioB,
    kGroup,
    kLabel,
    kBitmap,
    kEdit,
    kMemo,
    kDropList,
    kDropDown,
    kList,
    kComboEx,
    kSlider,
    kBuddy,
    kSpin,
    kProgress,
    kTree,
    kEtched,
};

// A line with MF_POPUP and a leading 0 heads a menu, and the 1 lines after it are its entries. The
// text after a tab is the shortcut shown at the right. Wireframe starts checked and Command
// toggles it; Lights starts grayed.
constexpr ZdMenuLine kMenuLines[] = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, kNew, "&New\tCtrl+N"},
    {1, 0, kOpen, "&Open...\tCtrl+O"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, kExit, "E&xit"},
    {0, MF_POPUP, 0, "&View"},
    {1, MF_CHECKED, kWire, "&Wireframe"},
    {1, MF_GRAYED, kLights, "&Lights"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, kShowDialog, "&Controls..."},
    {1, 0, kShowSheet, "&Properties..."},
    {0, MF_POPUP, 0, "&Help"},
    {1, 0, kAbout, "&About"},
};
// kMenu is the id the window class names in lpszMenuName, so every main window gets this menu.
constexpr ZdMenuTemplate kMenus[] = {{kMenu, kMenuLines}};

// Positions and sizes are in dialog units. Radio A carries WS_GROUP, so A and B form one group for
// CheckRadioButton. The spin control sits right after kBuddy because UDS_AUTOBUDDY takes the
// control before it in the z-order as its buddy.
constexpr ZdDialogItem kDialogItems[] = {
    DlgGroupBox("Buttons", kGroup, 7, 4, 96, 74),
    DlgPushButton("&Push", kPush, 14, 16, 50, 14),
    DlgAutoCheckBox("&Check box", kCheck, 14, 34, 80, 10),
    DlgAutoRadioButton("Radio &A", kRadioA, 14, 48, 80, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Radio &B", kRadioB, 14, 61, 80, 10),
    DlgLText("A static text that wraps over two lines.", kLabel, 112, 8, 90, 18),
    DlgBitmap(kPicture, kBitmap, 208, 6, 20, 20),
    DlgControl("", kEtched, WC_STATIC, SS_ETCHEDHORZ, 112, 30, 140, 1),
    DlgEditText(kEdit, 112, 36, 140, 13, ES_AUTOHSCROLL),
    DlgEditText(kMemo, 112, 53, 140, 25, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL),
    DlgComboBox(kDropList, 7, 84, 96, 80, CBS_DROPDOWNLIST),
    DlgComboBox(kDropDown, 7, 102, 96, 80, CBS_DROPDOWN),
    DlgListBox(kList, 112, 84, 70, 50, WS_VSCROLL),
    DlgControl("", kComboEx, WC_COMBOBOXEX, CBS_DROPDOWNLIST | WS_TABSTOP, 188, 84, 64, 80),
    DlgControl("", kSlider, TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, 7, 122, 96, 16),
    DlgEditText(kBuddy, 7, 142, 40, 13, ES_NUMBER),
    DlgControl("", kSpin, UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 47, 142,
               10, 13),
    DlgControl("", kProgress, PROGRESS_CLASS, WS_BORDER, 7, 160, 96, 10),
    DlgControl("", kTree, WC_TREEVIEW,
               TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 112, 138,
               140, 56),
    DlgDefPushButton("OK", IDOK, 148, 200, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 202, 200, 50, 14),
};
// The edit id 100 and check box id 101 must match the ids PageProc writes to.
constexpr ZdDialogItem kPageOneItems[] = {
    DlgLText("&Name:", -1, 7, 9, 40, 8),
    DlgEditText(100, 50, 7, 120, 13),
    DlgAutoCheckBox("&Visible", 101, 7, 26, 80, 10),
};
// PageProc sets this trackbar through id 110.
constexpr ZdDialogItem kPageTwoItems[] = {
    DlgLText("&Scale:", -1, 7, 9, 40, 8),
    DlgControl("", 110, TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, 50, 7, 120, 16),
};
// The pages are WS_CHILD templates because the property sheet hosts them; the dialog is a popup
// used both modally and modelessly.
constexpr ZdDialogTemplate kDialogs[] = {
    {kDialog, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 260, 220,
     "Every control", "MS Sans Serif", 8, kDialogItems},
    {kPageOne, WS_CHILD, 0, 0, 0, 180, 60, "General", "MS Sans Serif", 8, kPageOneItems},
    {kPageTwo, WS_CHILD, 0, 0, 0, 180, 60, "Size", "MS Sans Serif", 8, kPageTwoItems},
};

// Images made in code: the tool bar's strip of eight 32 x 32 images, a band background and a
// dialog picture.
std::vector<DWORD> g_strip, g_bandBack, g_picture;
// Each entry holds a pointer into one of the vectors above, so those vectors must not be
// reassigned or resized after MakeImages, or the pointers go stale.
std::vector<ZdImageResource> g_bitmaps;
// Filled by MakeImages and handed to ZdRegisterModule in main; it must be complete before that
// call.
ZdResources g_resources;

// Packs red into bits 16–23, green into 8–15 and blue into 0–7; Rgb(192, 192, 192) gives 0xC0C0C0.
DWORD Rgb(int r, int g, int b) {
    return (DWORD)((r << 16) | (g << 8) | b);
}

// Tests whether pixel (x, y) of a 32 x 32 image is inside the shape; cx and cy are measured from
// the centre (16, 16). Image 2 has no case, so it stays blank grey; the tool bar uses index 2 only
// for its separator.
bool InImage(int image, int x, int y) {
    int cx = x - 16, cy = y - 16;
    switch (image) {
    case 0: // move: a cross
        return (std::abs(cx) < 3 && std::abs(cy) < 12) || (std::abs(cy) < 3 && std::abs(cx) < 12);
    case 1: // rotate: a ring
        return std::abs(std::hypot(cx, cy) - 10) < 3;
    case 3: // play: a triangle pointing right
        // The half height shrinks as x grows. At x = 10, |cy| may be up to 14; at x = 24 only the
        // centre row is set, which forms the point.
        return x >= 10 && x <= 24 && std::abs(cy) <= 24 - x;
    case 4: // pause: two bars
        return std::abs(cy) < 10 && (std::abs(cx + 5) < 3 || std::abs(cx - 5) < 3);
    case 5: // stop: a square
        return std::abs(cx) < 9 && std::abs(cy) < 9;
    case 6: // previous frame: a bar and a triangle pointing left
        return (x >= 8 && x <= 11 && std::abs(cy) < 10) ||
               (x >= 12 && x <= 24 && std::abs(cy) <= x - 12);
    case 7: // next frame: a triangle pointing right and a bar
        return (x >= 21 && x <= 24 && std::abs(cy) < 10) ||
               (x >= 8 && x <= 20 && std::abs(cy) <= 20 - x);
    }
    return false;
}

// Builds three images as rows of 0xRRGGBB pixels, then records them, with the dialogs and menus,
// in g_resources.
void MakeImages() {
    // Indexed by image number; entry 2 is never used because InImage draws nothing for image 2.
    const DWORD colours[8] = {Rgb(40, 90, 200), Rgb(200, 120, 20), 0,
                              Rgb(20, 150, 40), Rgb(60, 60, 60),   Rgb(190, 30, 30),
                              Rgb(90, 40, 160), Rgb(90, 40, 160)};
    // The strip is 256 pixels wide, eight 32-pixel images side by side. Pixel (x, y) of image i
    // lands at y * 256 + i * 32 + x; for example image 3 at (10, 16) is index 4202.
    g_strip.assign(256 * 32, Rgb(192, 192, 192));
    for (int image = 0; image < 8; ++image)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (InImage(image, x, y))
                    g_strip[(size_t)y * 256 + image * 32 + x] = colours[image];
    // A vertical gradient that darkens downward, from (200, 205, 215) at row 0 to (170, 175, 200)
    // at row 15.
    g_bandBack.resize(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            g_bandBack[(size_t)y * 16 + x] = Rgb(200 - y * 2, 205 - y * 2, 215 - y);
    // Red grows with x and green with y in steps of 8, reaching 248 at the far edge; blue is fixed
    // at 160.
    g_picture.resize(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) g_picture[(size_t)y * 32 + x] = Rgb(x * 8, y * 8, 160);
    g_bitmaps = {{kToolStrip, nullptr, 256, 32, g_strip.data()},
                 {kBandBack, nullptr, 16, 16, g_bandBack.data()},
                 {kPicture, nullptr, 32, 32, g_picture.data()}};
    g_resources = {kDialogs, kMenus, g_bitmaps, {}, {}};
}

// Set by main from ZdRegisterModule and passed wherever resources are loaded or windows are
// created.
HINSTANCE g_module = nullptr;
// Assigned in WM_CREATE so it is valid before CreateWindowEx returns. ViewRect, CreateDevice and
// ShowSheet rely on it.
HWND g_main = nullptr;
HWND g_rebar = nullptr;
// Stays null if device creation fails, which turns Render into a no-op.
IDirect3DDevice8* g_device = nullptr;
// Rotation of the triangle in radians, advanced only by the interactive loop.
float g_angle = 0.0f;
// Non-null only while main shows the modeless dialog; DialogProc compares against it to choose
// DestroyWindow over EndDialog.
HWND g_modeless = nullptr;

// Appends a band to the end of g_rebar (index -1) with the button-face colours and the kBandBack
// bitmap behind it. The caption is set only when text is non-null.
void AddBand(HWND child, LPCSTR text, UINT style, UINT minWidth, UINT minHeight, UINT id) {
    REBARBANDINFO band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE | RBBIM_COLORS | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_BACKGROUND |
                 RBBIM_ID | (text ? RBBIM_TEXT : 0);
    band.fStyle = style;
    band.clrFore = GetSysColor(COLOR_BTNTEXT);
    band.clrBack = GetSysColor(COLOR_BTNFACE);
    band.lpText = (LPSTR)text;
    band.hwndChild = child;
    band.cxMinChild = minWidth;
    band.cyMinChild = minHeight;
    band.hbmBack = LoadBitmap(g_module, MAKEINTRESOURCE(kBandBack));
    band.wID = id;
    SendMessage(g_rebar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&band);
}

// The 224-pixel height includes the dropped-down list. Items are appended in order because iItem
// -1 means the end.
HWND AddCombo(HWND parent, int id, int width, std::initializer_list<const char*> entries) {
    HWND combo = CreateWindowEx(0, WC_COMBOBOXEX, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0,
                                0, width, 224, parent, (HMENU)(INT_PTR)id, g_module, nullptr);
    for (const char* text : entries) {
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = (LPSTR)text;
        SendMessage(combo, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
    return combo;
}

// Fills the rebar: one row holds the tool bar and two captioned combo boxes, and RBBS_BREAK puts
// the trackbar on a second row. It expects g_module to be set and must run before any band is
// added.
void CreateRebar(HWND window) {
    INITCOMMONCONTROLSEX init{sizeof(init),
                              ICC_COOL_CLASSES | ICC_BAR_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&init);
    g_rebar = CreateWindowEx(0, REBARCLASSNAME, nullptr,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER |
                                 RBS_BANDBORDERS | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                             0, 0, 640, 275, window, (HMENU)kRebar, g_module, nullptr);
    // The first value of each button indexes the image strip. The two check-group buttons act as a
    // pair, with the first starting checked; index 2 is a separator.
    const TBBUTTON buttons[] = {
        {0, 40105, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {1, 40106, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {2, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {3, 40100, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {4, 40101, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {5, 40102, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {6, 40103, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {7, 40104, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    };
    // Eight images come from the kToolStrip resource; the buttons and their images are 32 x 32.
    HWND tools = CreateToolbarEx(
        g_rebar,
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST | TBSTYLE_FLAT |
            TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE,
        kTools, 8, g_module, kToolStrip, buttons, 8, 32, 32, 32, 32, sizeof(TBBUTTON));
    const UINT bandStyle =
        RBBS_FIXEDSIZE | RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP | RBBS_NOGRIPPER;
    AddBand(tools, nullptr, bandStyle, 232, 42, kTools);
    // Entry 2 ("1.0") is selected right after creation.
    HWND speed = AddCombo(g_rebar, kSpeed, 50, {"0.25", "0.5", "1.0", "2.0", "4.0", "8.0"});
    SendMessage(speed, CB_SETCURSEL, 2, 0);
    AddBand(speed, "Speed:", bandStyle, 50, 42, kSpeed);
    HWND motion = AddCombo(g_rebar, kMotion, 90, {"Walk", "Run", "Jump"});
    SendMessage(motion, CB_SETCURSEL, 0, 0);
    AddBand(motion, "Motion:", bandStyle, 90, 42, kMotion);
    HWND frames = CreateWindowEx(0, TRACKBAR_CLASS, "Trackbar",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS, 0, 0, 640, 16,
                                 g_rebar, (HMENU)kFrames, g_module, nullptr);
    // Range 0–255, a tick every 5 positions, and the thumb starting at 64.
    SendMessage(frames, TBM_SETRANGE, TRUE, MAKELONG(0, 255));
    SendMessage(frames, TBM_SETTICFREQ, 5, 0);
    SendMessage(frames, TBM_SETPOS, TRUE, 64);
    AddBand(frames, nullptr, RBBS_BREAK | RBBS_NOGRIPPER, 550, 24, kFrames);
}

// The rectangle of the client area below the rebar: where the 3D view is presented.
RECT ViewRect() {
    // The view takes the client width and bottom; its top is the rebar's height plus a 4-pixel
    // gap. A 70-pixel rebar gives a top of 74.
    RECT client, bar;
    GetClientRect(g_main, &client);
    GetWindowRect(g_rebar, &bar);
    client.top = (bar.bottom - bar.top) + 4;
    return client;
}

// Draws one frame into the fixed 320 x 240 back buffer and presents it into ViewRect, so the image
// is scaled to whatever space lies below the rebar. It skips the frame when there is no device or
// the view has no height or width.
void Render() {
    if (!g_device) return;
    RECT view = ViewRect();
    if (view.bottom <= view.top || view.right <= 0) return;
    struct Vertex {
        // Pre-transformed vertices (XYZRHW) are in screen pixels of the back buffer, so no
        // matrices are needed.
        float x, y, z, rhw;
        DWORD colour;
    };
    // Matches the 320 x 240 back buffer set up in CreateDevice.
    D3DVIEWPORT8 port{0, 0, 320, 240, 0.0f, 1.0f};
    g_device->SetViewport(&port);
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(20, 30, 60), 1.0f, 0);
    g_device->BeginScene();
    Vertex triangle[3];
    const DWORD colours[3] = {D3DCOLOR_XRGB(255, 60, 40), D3DCOLOR_XRGB(60, 220, 80),
                              D3DCOLOR_XRGB(60, 120, 255)};
    for (int i = 0; i < 3; ++i) {
        // Consecutive vertices sit a third of a turn apart on a circle of radius 90 around (160,
        // 120), the centre of the back buffer; g_angle rotates all three together.
        float a = g_angle + (float)i * 2.0943951f;
        triangle[i] = {160.0f + 90.0f * std::cos(a), 120.0f + 90.0f * std::sin(a), 0.5f, 1.0f,
                       colours[i]};
    }
    g_device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
    g_device->EndScene();
    g_device->Present(nullptr, &view, nullptr, nullptr);
}

// Creates a windowed 320 x 240 device on g_main. On failure g_device is left null, and every later
// Render returns at once.
void CreateDevice() {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 320;
    pp.BackBufferHeight = 240;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = g_main;
    pp.Windowed = TRUE;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, g_main, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &g_device)))
        g_device = nullptr;
    if (g_device) {
        // Culling is off so the triangle shows whichever way it winds, and lighting is off so the
        // vertex colours are used as they are.
        g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        g_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // No texture: the vertex colours alone.
        g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        g_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
    d3d->Release();
}

// Appends text as the last child of parent and returns the new item, so callers can nest further
// items under it.
HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const char* text) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = (LPSTR)text;
    return (HTREEITEM)SendMessage(tree, TVM_INSERTITEM, 0, (LPARAM)&insert);
}

// Runs from WM_INITDIALOG to give every control a value. The drop list shows Green (index 1), the
// extended combo Blue (index 2), the list Gamma (index 2). The spin sets 42 in its buddy edit, and
// the progress bar is at 60.
void FillDialog(HWND dialog) {
    for (const char* text : {"Red", "Green", "Blue"}) {
        SendDlgItemMessage(dialog, kDropList, CB_ADDSTRING, 0, (LPARAM)text);
        SendDlgItemMessage(dialog, kDropDown, CB_ADDSTRING, 0, (LPARAM)text);
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = (LPSTR)text;
        SendDlgItemMessage(dialog, kComboEx, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
    for (const char* text : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
        SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, (LPARAM)text);
    SendDlgItemMessage(dialog, kDropList, CB_SETCURSEL, 1, 0);
    SetDlgItemText(dialog, kDropDown, "Typed");
    SendDlgItemMessage(dialog, kComboEx, CB_SETCURSEL, 2, 0);
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 2, 0);
    CheckDlgButton(dialog, kCheck, BST_CHECKED);
    CheckRadioButton(dialog, kRadioA, kRadioB, kRadioB);
    SetDlgItemText(dialog, kEdit, "Single line");
    SetDlgItemText(dialog, kMemo, "First line\r\nSecond line");
    SendDlgItemMessage(dialog, kSlider, TBM_SETRANGE, TRUE, MAKELONG(0, 20));
    SendDlgItemMessage(dialog, kSlider, TBM_SETPOS, TRUE, 7);
    // UDM_SETRANGE32 takes the minimum in wParam and the maximum in lParam, giving 0–99.
    SendDlgItemMessage(dialog, kSpin, UDM_SETRANGE32, 0, 99);
    SendDlgItemMessage(dialog, kSpin, UDM_SETPOS32, 0, 42);
    SendDlgItemMessage(dialog, kProgress, PBM_SETPOS, 60, 0);
    HWND tree = GetDlgItem(dialog, kTree);
    HTREEITEM scene = AddTreeItem(tree, TVI_ROOT, "Scene");
    HTREEITEM objects = AddTreeItem(tree, scene, "Objects");
    AddTreeItem(tree, objects, "Cube");
    AddTreeItem(tree, objects, "Sphere");
    AddTreeItem(tree, scene, "Lights");
    // Scene and Objects are expanded so all five items are visible, and Objects is selected.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)scene);
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)objects);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)objects);
}

// Serves both the modal copy (DialogBox from the menu) and the modeless copy main captures. OK and
// Cancel close whichever kind this window is.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            if (dialog == g_modeless)
                DestroyWindow(dialog);
            else
                EndDialog(dialog, LOWORD(wParam));
        }
        if (LOWORD(wParam) == kPush) {
            LRESULT pos = SendDlgItemMessage(dialog, kProgress, PBM_GETPOS, 0, 0);
            // Steps the bar by 10 and wraps: 100 + 10 = 110, and 110 % 110 = 0, so it cycles 0,
            // 10, …, 100, 0.
            SendDlgItemMessage(dialog, kProgress, PBM_SETPOS, (pos + 10) % 110, 0);
        }
        // Every WM_COMMAND is reported as handled, including notifications from the other
        // controls.
        return TRUE;
    }
    return FALSE;
}

// Shared by both pages; ids a page lacks (110 on page one, 100 and 101 on page two) simply find no
// control.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetDlgItemText(page, 100, "Cube");
        CheckDlgButton(page, 101, BST_CHECKED);
        SendDlgItemMessage(page, 110, TBM_SETPOS, TRUE, 30);
        return TRUE;
    }
    return FALSE;
}

// Builds a two-page sheet from kPageOne and kPageTwo. When modeless, PropertySheet returns the
// sheet window, which main casts to HWND; when modal, it returns only after the sheet closes.
INT_PTR ShowSheet(bool modeless) {
    PROPSHEETPAGE pages[2]{};
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGE);
        pages[i].hInstance = g_module;
        pages[i].pszTemplate = MAKEINTRESOURCE(i == 0 ? kPageOne : kPageTwo);
        pages[i].pfnDlgProc = PageProc;
    }
    PROPSHEETHEADER header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | (modeless ? PSH_MODELESS : 0);
    header.hwndParent = g_main;
    header.hInstance = g_module;
    header.pszCaption = "Object";
    header.nPages = 2;
    header.ppsp = pages;
    // PSH_PROPTITLE makes the caption read as a properties title for "Object".
    header.dwFlags |= PSH_PROPTITLE;
    return PropertySheet(&header);
}

// Ids without a case, such as kNew and the tool bar buttons, are ignored.
void Command(HWND window, int id) {
    switch (id) {
    case kExit:
        DestroyWindow(window);
        break;
    case kWire: {
        HMENU menu = GetMenu(window);
        // Reads the current check mark and writes the opposite state.
        bool on = GetMenuState(menu, kWire, MF_BYCOMMAND) & MF_CHECKED;
        CheckMenuItem(menu, kWire, on ? MF_UNCHECKED : MF_CHECKED);
        break;
    }
    case kShowDialog:
        DialogBox(g_module, MAKEINTRESOURCE(kDialog), window, DialogProc);
        break;
    case kShowSheet:
        ShowSheet(false);
        break;
    case kOpen: {
        char path[MAX_PATH] = "";
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = window;
        // Pairs of description and pattern, each ending in a NUL, with an extra NUL at the end of
        // the list.
        ofn.lpstrFilter = "Object files (*.zdo)\0*.zdo\0All files\0*.*\0";
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof(path);
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
        // The chosen path is only shown; nothing is opened.
        if (GetOpenFileName(&ofn)) MessageBox(window, path, "Chosen", MB_OK | MB_ICONINFORMATION);
        break;
    }
    case kAbout:
        MessageBox(window, "The window layer on Qt 6.", "About", MB_OK | MB_ICONINFORMATION);
        break;
    }
}

// WM_CREATE records the window and builds the rebar before CreateWindowEx returns to main.
// Commands go to Command, and WM_DESTROY posts the WM_QUIT that ends the interactive loop.
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        g_main = window;
        CreateRebar(window);
        return 0;
    case WM_SIZE:
        // The guard covers WM_SIZE messages that arrive before the rebar exists; the rebar is
        // given the full client width and height.
        if (g_rebar) MoveWindow(g_rebar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_COMMAND:
        Command(window, LOWORD(wParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Returns the folder of the running executable from /proc/self/exe, or "." if that link cannot be
// read or has no slash.
std::string ProgramFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return ".";
    // readlink does not write a terminating NUL, hence the one-byte reserve in the size.
    path[n] = 0;
    std::string s = path;
    size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

// Processes pending backend input, then grabs the widget behind window as a PNG. A window with no
// widget counts as failure, and the result is printed either way.
bool Save(HWND window, const std::string& path) {
    QtBackendProcessInput();
    QWidget* widget = QtWidgetOf(window);
    bool ok = widget && widget->grab().save(QString::fromStdString(path), "PNG");
    printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

} // namespace

// Screenshots are written to the executable's folder unless --out names another. --out with no
// value after it is ignored.
int main(int argc, char** argv) {
    bool interactive = false;
    std::string out = ProgramFolder();
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--interactive") == 0) interactive = true;
        if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
    }
    // The Qt backend is installed before anything else. MakeImages must come before
    // ZdRegisterModule because the registered resources point into the images.
    QtBackendInstall(argc, argv);
    MakeImages();
    g_module = ZdRegisterModule("zd_qt_demo", &g_resources);

    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = g_module;
    wc.lpszClassName = "ZDDemo";
    wc.lpszMenuName = MAKEINTRESOURCE(kMenu);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
    HWND main = CreateWindowEx(0, "ZDDemo", "Zandrel window layer on Qt", WS_OVERLAPPEDWINDOW, 40,
                               40, 700, 520, nullptr, nullptr, g_module, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    CreateDevice();
    // One frame is drawn so the first screenshot shows the triangle.
    Render();

    // Each Save is called before && ok is tested, so all three screenshots are tried even after a
    // failure; ok ends true only if all three were written.
    bool ok = Save(main, out + "/qt_demo_main.png");
    // g_modeless is set here so DialogProc closes this copy with DestroyWindow; it is cleared once
    // the copy is gone.
    g_modeless = CreateDialog(g_module, MAKEINTRESOURCE(kDialog), main, DialogProc);
    ShowWindow(g_modeless, SW_SHOW);
    ok = Save(g_modeless, out + "/qt_demo_dialog.png") && ok;
    DestroyWindow(g_modeless);
    g_modeless = nullptr;
    HWND sheet = (HWND)ShowSheet(true);
    ok = Save(sheet, out + "/qt_demo_sheet.png") && ok;
    DestroyWindow(sheet);

    if (interactive) {
        MSG msg;
        // Drains every pending message, then turns the triangle by 0.02 radians and redraws about
        // every 15 ms. The loop stops after the WM_QUIT that follows closing the main window.
        for (bool running = true; running;) {
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) running = false;
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            g_angle += 0.02f;
            Render();
            Sleep(15);
        }
    }
    if (g_device) g_device->Release();
    // In interactive mode the window is already destroyed by now, hence the IsWindow check.
    if (IsWindow(main)) DestroyWindow(main);
    return ok ? 0 : 1;
}
