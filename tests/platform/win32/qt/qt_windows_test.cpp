// Windows on the Qt backend: the main window's menu bar, its rebar and tool bar, mouse and keys
// in the program's own window, sizing, activation and the close box by the window system,
// presented frames, modal dialogs that hold up their owner, and property sheets as tabs.
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/win32/window_backend.h"
#include "zdtest/message_log.h"
#include "zdtest/qt_test_support.h"

namespace {

// Resource IDs: the menu, the tool bar's image strip, three menu commands, the modal dialog, two
// property pages, and the edit control all three templates share.
enum {
    kMenu = 101,
    kStrip = 119,
    kOpen = 40002,
    kWire = 40010,
    kLights = 40011,
    kDialog = 500,
    kPageOne = 501,
    kPageTwo = 502,
    kName = 100,
};

// The third menu holds nine items: a submenu's state counts its items in the high byte.
constexpr ZdMenuLine kMenuLines[] = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, kOpen, "&Open...\tCtrl+O"},
    {0, MF_POPUP, 0, "&View"},
    {1, MF_CHECKED, kWire, "&Wireframe"},
    {1, MF_GRAYED, kLights, "&Lights"},
    {0, MF_POPUP, 0, "&Edit"},
    {1, 0, 40201, "One"},
    {1, 0, 40202, "Two"},
    {1, 0, 40203, "Three"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40205, "Five"},
    {1, 0, 40206, "Six"},
    {1, 0, 40207, "Seven"},
    {1, 0, 40208, "Eight"},
    {1, 0, 40209, "Nine"},
};
// A first field of 0 opens a popup on the bar and 1 adds an item to the popup above it, which
// gives the three menus the menu test finds.
constexpr ZdMenuTemplate kMenus[] = {{kMenu, kMenuLines}};

// Two 2 x 2 images: red and blue, the blue one with a corner of the tool bars' face grey.
constexpr DWORD kStripPixels[] = {0x00FF0000, 0x00FF0000, 0x00C0C0C0, 0x000000FF,
                                  0x00FF0000, 0x00FF0000, 0x000000FF, 0x000000FF};
// 4 by 2 pixels holds the two 2 x 2 images side by side, so image n takes columns 2n and 2n + 1.
// CreateToolbarEx below is told each image is 2 x 2.
constexpr ZdImageResource kBitmaps[] = {{kStrip, nullptr, 4, 2, kStripPixels}};
// A named 2 x 2 icon, opaque green, for a page's tab.
constexpr DWORD kPageIconPixels[] = {0xFF00C000, 0xFF00C000, 0xFF00C000, 0xFF00C000};
// ID -1 with a name: it is found by "PageIcon", the name the first property page gives.
constexpr ZdImageResource kIcons[] = {{-1, "PageIcon", 2, 2, kPageIconPixels}};

constexpr ZdDialogItem kDialogItems[] = {
    DlgEditText(kName, 7, 7, 80, 13),
    DlgDefPushButton("OK", IDOK, 7, 30, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 60, 30, 50, 14),
};
// A page holds only the name edit; the sheet adds OK, Cancel and Apply.
constexpr ZdDialogItem kPageItems[] = {DlgEditText(kName, 7, 7, 80, 13)};
// Sizes are in dialog units. The pages are WS_CHILD, and their captions "One" and "Two" become
// their tabs' text.
constexpr ZdDialogTemplate kDialogs[] = {
    {kDialog, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 120, 50, "Modal",
     "MS Sans Serif", 8, kDialogItems},
    {kPageOne, WS_CHILD, 0, 0, 0, 120, 40, "One", "MS Sans Serif", 8, kPageItems},
    {kPageTwo, WS_CHILD, 0, 0, 0, 120, 40, "Two", "MS Sans Serif", 8, kPageItems},
};
constexpr ZdResources kResources = {kDialogs, kMenus, kBitmaps, kIcons, {}};

HINSTANCE Module() {
    // A function-local static registers the module once, on first use, and every later call
    // returns the same handle.
    static HINSTANCE module = ZdRegisterModule("qt-windows-test", &kResources);
    return module;
}

INT_PTR CALLBACK PlainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the default focus be set; every other message not handled above
    // returns FALSE.
    return message == WM_INITDIALOG;
}

// What the property pages report, in order, for the sheet test to compare.
std::vector<std::string> g_pageEvents;

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        // At each notification the page's edit text is read, so an apply records what that page
        // held.
        UINT code = ((NMHDR*)lParam)->code;
        char text[32] = "";
        GetDlgItemText(page, kName, text, (int)sizeof(text));
        if (code == PSN_APPLY) g_pageEvents.push_back(std::string("apply ") + text);
        if (code == PSN_SETACTIVE) g_pageEvents.push_back("active");
        return FALSE;
    }
    // Each edit change tells the sheet, the page's parent, that the page changed, which enables
    // Apply.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        PropSheet_Changed(GetParent(page), page);
    return message == WM_INITDIALOG;
}

// The message types logged for one window, in arrival order, kept only when listed in wanted.
std::vector<UINT> MessagesOf(HWND window, std::initializer_list<UINT> wanted) {
    std::vector<UINT> out;
    for (const LoggedMessage& m : MessageLog())
        if (m.window == window &&
            std::find(wanted.begin(), wanted.end(), m.message) != wanted.end())
            out.push_back(m.message);
    return out;
}

// The last matching log entry, or null. The pointer points into MessageLog and holds only until
// the log changes.
const LoggedMessage* LastOf(HWND window, UINT message) {
    const LoggedMessage* found = nullptr;
    for (const LoggedMessage& m : MessageLog())
        if (m.window == window && m.message == message) found = &m;
    return found;
}

// Searches every QAction under root for the command ID in its data. Actions with a submenu are
// skipped, so a popup's title is never returned.
QAction* ActionWithId(QWidget* root, UINT id) {
    for (QAction* action : root->findChildren<QAction*>())
        if (action->data().toUInt() == id && !action->menu()) return action;
    return nullptr;
}

class QtWindows : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        MessageLog().clear();
        // Cleared in SetUp and TearDown because a hook may capture a test's locals by reference,
        // as the close-box test's does.
        SetLogHook(nullptr);
        g_pageEvents.clear();
    }
    void TearDown() override {
        SetLogHook(nullptr);
        // The windows are gathered first and destroyed afterwards, so the enumeration does not
        // walk a list that is changing. IsWindow skips any window an earlier DestroyWindow already
        // took.
        std::vector<HWND> windows;
        EnumWindows(
            [](HWND window, LPARAM list) {
                ((std::vector<HWND>*)list)->push_back(window);
                return TRUE;
            },
            (LPARAM)&windows);
        for (HWND window : windows)
            if (IsWindow(window)) DestroyWindow(window);
        Settle();
    }
    // A shown top-level window of the logging class, with the test's menu when asked.
    HWND MakeMain(bool withMenu, int width = 400, int height = 300) {
        // The menu loaded from the module is passed at creation, and the frame builds its menu bar
        // from it.
        HWND window = CreateWindowEx(
            0, LoggingClass(), "Main", WS_OVERLAPPEDWINDOW, 20, 20, width, height, nullptr,
            withMenu ? LoadMenu(Module(), MAKEINTRESOURCE(kMenu)) : nullptr, Module(), nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        Settle();
        return window;
    }
};

TEST_F(QtWindows, TheMenuBarShowsTheMenuAndPostsTheUsersChoice) {
    HWND main = MakeMain(true);
    QWidget* frame = QtWidgetOf(main);
    QMenuBar* bar = frame->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[2]->text(), "&Edit");
    // Nine, counting the separator as an action.
    EXPECT_EQ(bar->actions()[2]->menu()->actions().size(), 9);
    QAction* wire = ActionWithId(frame, kWire);
    QAction* lights = ActionWithId(frame, kLights);
    ASSERT_NE(wire, nullptr);
    ASSERT_NE(lights, nullptr);
    EXPECT_TRUE(wire->isChecked());
    EXPECT_FALSE(lights->isEnabled());
    EXPECT_EQ(ActionWithId(frame, kOpen)->text(), "&Open...\tCtrl+O");
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(QtClientWidgetOf(main)->size(), QSize((int)client.right, (int)client.bottom))
        << "the client area lies below the menu bar";

    // Choosing with the mouse: the menu's title, then its item.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[1]).center());
    QMenu* view = bar->actions()[1]->menu();
    ASSERT_TRUE(view->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, {},
                      view->actionGeometry(ActionWithId(frame, kWire)).center());
    Settle();
    std::vector<std::pair<int, int>> chosen = {{kWire, 0}};
    EXPECT_EQ(LoggedCommands(), chosen);
    // Opening a menu from the bar must send WM_INITMENU to the window.
    EXPECT_FALSE(MessagesOf(main, {WM_INITMENU}).empty());

    // Changes made through the Win32 menu calls must reach the Qt actions once events are
    // processed.
    CheckMenuItem(GetMenu(main), kWire, MF_UNCHECKED);
    EnableMenuItem(GetMenu(main), kLights, MF_ENABLED);
    Settle();
    EXPECT_FALSE(ActionWithId(frame, kWire)->isChecked());
    EXPECT_TRUE(ActionWithId(frame, kLights)->isEnabled());
    // Removing the menu removes the bar widget as well.
    SetMenu(main, nullptr);
    Settle();
    EXPECT_EQ(frame->findChild<QMenuBar*>(), nullptr);
}

TEST_F(QtWindows, ToolBarButtonsCommandTheirParentAndAskItForTooltips) {
    HWND main = MakeMain(false);
    // The 8 in the separator's image field is its width. The last button lacks TBSTATE_ENABLED,
    // and the two CHECKGROUP buttons form one group in which a single button is down.
    const TBBUTTON buttons[] = {
        {0, 40040, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {8, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {1, 40063, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {0, 40075, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {1, 40099, 0, TBSTYLE_BUTTON, {}, 0, 0},
    };
    // 13000 is the tool bar's control ID and 2 the strip's image count; there are 5 buttons of 24
    // x 24 with 2 x 2 images.
    HWND toolbar =
        CreateToolbarEx(main, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, 13000, 2,
                        Module(), kStrip, buttons, 5, 24, 24, 2, 2, sizeof(TBBUTTON));
    ASSERT_NE(toolbar, nullptr);
    Settle();
    QList<QToolButton*> shown = QtClientWidgetOf(toolbar)->findChildren<QToolButton*>();
    ASSERT_EQ(shown.size(), 4) << "the separator has no button";
    QImage first = shown[0]->icon().pixmap(2, 2).toImage();
    EXPECT_EQ(first.pixel(0, 0), 0xFFFF0000u) << "image 0 of the strip";
    QImage second = shown[1]->icon().pixmap(2, 2).toImage();
    EXPECT_EQ(second.pixel(1, 1), 0xFF0000FFu) << "image 1 of the strip";
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0) << "the face grey shows the bar through";
    EXPECT_FALSE(shown[3]->isEnabled());
    RECT place;
    // Index 2 counts the separator, so this is the place of the 40063 button, shown[1].
    SendMessage(toolbar, TB_GETITEMRECT, 2, (LPARAM)&place);
    EXPECT_EQ(shown[1]->geometry().left(), place.left);

    // Cleared so that only the clicks below are logged.
    MessageLog().clear();
    QTest::mouseClick(shown[0], Qt::LeftButton);
    QTest::mouseClick(shown[2], Qt::LeftButton);
    // shown[3] is the disabled 40099 button.
    QTest::mouseClick(shown[3], Qt::LeftButton);
    Settle();
    std::vector<std::pair<int, int>> expected = {{40040, BN_CLICKED}, {40075, BN_CLICKED}};
    EXPECT_EQ(LoggedCommands(), expected) << "a disabled button does nothing";
    EXPECT_TRUE(shown[2]->isChecked());
    EXPECT_FALSE(shown[1]->isChecked()) << "one button of the group is down";

    // The hook answers TTN_NEEDTEXT for the parent and returns true, so the message counts as
    // handled with result 1; only 40040 is given text.
    SetLogHook([](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message != WM_NOTIFY || ((NMHDR*)lParam)->code != TTN_NEEDTEXT) return false;
        if (wParam == 40040) ((NMTTDISPINFO*)lParam)->lpszText = (LPSTR) "New Level";
        result = 1;
        return true;
    });
    // A tooltip event at the button's middle, of the kind Qt sends when the mouse rests there.
    QHelpEvent help(QEvent::ToolTip, Middle(shown[0]), shown[0]->mapToGlobal(Middle(shown[0])));
    QApplication::sendEvent(shown[0], &help);
    EXPECT_TRUE(LoggedNotifications().empty()) << "asked only when the program pumps";
    Settle();
    EXPECT_EQ(LoggedNotifications(), std::vector<UINT>{TTN_NEEDTEXT});
    EXPECT_EQ(QToolTip::text(), "New Level");
}

TEST_F(QtWindows, MouseAndKeysInTheProgramsWindowArriveAsMessages) {
    HWND main = MakeMain(false);
    QWidget* surface = QtClientWidgetOf(main);
    MessageLog().clear();
    // Shift held during the click must show as MK_SHIFT beside MK_LBUTTON in wParam.
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    Settle();
    EXPECT_EQ(MessagesOf(main, {WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const LoggedMessage* down = LastOf(main, WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    // lParam packs client coordinates, x in the low word and y in the high.
    EXPECT_EQ(GET_X_LPARAM(down->lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), 40);
    EXPECT_EQ(down->wParam, (WPARAM)(MK_LBUTTON | MK_SHIFT));
    // The click also moves the cursor, which is reported in screen coordinates, so it is compared
    // with the click point mapped through ClientToScreen.
    POINT cursor;
    GetCursorPos(&cursor);
    POINT expected{30, 40};
    ClientToScreen(main, &expected);
    EXPECT_EQ(cursor.x, expected.x);
    EXPECT_EQ(cursor.y, expected.y);

    // Keys go to the focused widget, so the client widget must hold focus before typing.
    SetFocus(main);
    Settle();
    ASSERT_TRUE(surface->hasFocus());
    MessageLog().clear();
    QTest::keyClick(surface, Qt::Key_A);
    QTest::keyClick(surface, Qt::Key_Left);
    Settle();
    // A letter yields KEYDOWN, CHAR and KEYUP. An arrow has no character and so no WM_CHAR, which
    // gives five messages for the two keys.
    EXPECT_EQ(MessagesOf(main, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    // The character is 'a' because no Shift was held; the last key down carries the virtual key
    // VK_LEFT.
    EXPECT_EQ(LastOf(main, WM_CHAR)->wParam, (WPARAM)'a');
    EXPECT_EQ(LastOf(main, WM_KEYDOWN)->wParam, (WPARAM)VK_LEFT);
}

TEST_F(QtWindows, TheWindowSystemSizesActivatesAndClosesThroughTheProgram) {
    HWND main = MakeMain(false);
    // Created last and visible, so it is the active window at the start.
    HWND other = CreateWindowEx(0, LoggingClass(), "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60,
                                60, 300, 200, nullptr, nullptr, Module(), nullptr);
    Settle();
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(QApplication::activeWindow(), QtWidgetOf(other));

    // Sizing by the window system.
    MessageLog().clear();
    // Resizing the QWindow acts as the window system would, without any Win32 call.
    QtWidgetOf(main)->windowHandle()->resize(500, 350);
    Settle();
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 350);
    // A resize by the window system is bracketed by these two messages, as a drag of the frame
    // would be.
    EXPECT_EQ(MessagesOf(main, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    const LoggedMessage* size = LastOf(main, WM_SIZE);
    ASSERT_NE(size, nullptr);
    // WM_SIZE packs the width in the low word and the height in the high: 500 and 350.
    EXPECT_EQ(size->lParam, MAKELPARAM(500, 350));

    // Activation by the window system, and by the program.
    MessageLog().clear();
    QtWidgetOf(main)->activateWindow();
    Settle();
    EXPECT_EQ(GetActiveWindow(), main);
    const LoggedMessage* leaving = LastOf(other, WM_ACTIVATE);
    ASSERT_NE(leaving, nullptr);
    EXPECT_EQ(LOWORD(leaving->wParam), WA_INACTIVE);
    // Activation made by the program must move Qt's active window too.
    SetActiveWindow(other);
    Settle();
    EXPECT_EQ(QApplication::activeWindow(), QtWidgetOf(other));

    // The close box asks the program; this one says no, the other closes.
    SetLogHook([&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
        // The hook returns true only for main's WM_CLOSE, so that message stops there with result
        // 0 and main is not destroyed; the other window's close goes on and destroys it.
        result = 0;
        return window == main && message == WM_CLOSE;
    });
    QtWidgetOf(main)->close();
    QtWidgetOf(other)->close();
    Settle();
    EXPECT_TRUE(IsWindow(main));
    EXPECT_TRUE(QtWidgetOf(main)->isVisible());
    EXPECT_FALSE(IsWindow(other));
    // Once the window is destroyed, its handle maps to no widget.
    EXPECT_EQ(QtWidgetOf(other), nullptr);
}

// A window the system sizes below the smallest size its program allows is held at that size,
// in the program and on the screen alike. The program sets the size and passes the message on
// to DefWindowProc, as programs do.
TEST_F(QtWindows, SizingByTheWindowSystemKeepsTheProgramsSmallestSize) {
    SetLogHook([](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        // The hook returns false, so the message goes on to DefWindowProc after the minimum is
        // set.
        if (message == WM_GETMINMAXINFO) ((MINMAXINFO*)lParam)->ptMinTrackSize = {360, 240};
        return false;
    });
    HWND main = MakeMain(false);
    QtWidgetOf(main)->windowHandle()->resize(120, 80);
    Settle();
    RECT outer;
    GetWindowRect(main, &outer);
    // GetWindowRect measures the outer frame, which is the size ptMinTrackSize bounds.
    EXPECT_EQ(outer.right - outer.left, 360);
    EXPECT_EQ(outer.bottom - outer.top, 240);
    RECT client;
    GetClientRect(main, &client);
    const QWidget* frame = QtWidgetOf(main);
    EXPECT_EQ(frame->width(), (int)client.right) << "the screen shows the program's size";
    EXPECT_EQ(frame->height(), (int)client.bottom);
    EXPECT_EQ(frame->minimumSize(), QSize((int)client.right, (int)client.bottom))
        << "the window system is told where to stop";
    SetLogHook(nullptr);
}

TEST_F(QtWindows, PresentedFramesArePaintedScaledIntoTheirRectangle) {
    HWND main = MakeMain(false, 300, 200);
    const DWORD pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    RECT dest{20, 10, 60, 50};
    // 2 x 2 pixels with a row pitch of 8 bytes, drawn into dest, which is 40 x 40 from (20, 10).
    // Each source pixel covers 20 x 20, so (25, 15) falls in the first and (55, 45) in the last.
    ZdPresentedFrame frame{pixels, 2, 2, 8, &dest};
    EXPECT_TRUE(ZdPresentFrame(main, frame));
    Settle();
    QImage shot = QtClientWidgetOf(main)->grab().toImage();
    EXPECT_EQ(shot.pixel(25, 15), 0xFFFF0000u) << "top left quarter";
    EXPECT_EQ(shot.pixel(55, 15), 0xFF00FF00u);
    EXPECT_EQ(shot.pixel(25, 45), 0xFF0000FFu);
    EXPECT_EQ(shot.pixel(55, 45), 0xFFFFFFFFu);
    EXPECT_EQ(shot.pixel(10, 5), 0xFF000000u) << "outside the rectangle: the class's black brush";

    // A null rectangle stretches the frame over the whole client area. Points 2 pixels in from
    // opposite corners land in the first and last source pixels.
    ZdPresentedFrame whole{pixels, 2, 2, 8, nullptr};
    ZdPresentFrame(main, whole);
    Settle();
    shot = QtClientWidgetOf(main)->grab().toImage();
    EXPECT_EQ(shot.pixel(2, 2), 0xFFFF0000u) << "the whole client area";
    EXPECT_EQ(shot.pixel(shot.width() - 3, shot.height() - 3), 0xFFFFFFFFu);
}

TEST_F(QtWindows, AModalDialogHoldsUpItsOwnerUntilItEnds) {
    HWND main = MakeMain(false);
    HWND seen = nullptr;
    bool ownerTookClick = true;
    // Armed before DialogBox, which blocks. The action runs while the dialog is shown: it tries
    // the owner, then types into the dialog and presses OK.
    WhenReady(
        [&] {
            const std::vector<HWND>& modals = ZdModalWindows();
            return !modals.empty() && QtWidgetOf(modals.back()) &&
                   QtWidgetOf(modals.back())->isVisible();
        },
        [&] {
            seen = ZdModalWindows().back();
            MessageLog().clear();
            QTest::mouseClick(QtClientWidgetOf(main), Qt::LeftButton, {}, QPoint(10, 10));
            // Called inside the modal loop so that the click is handled before the log is read.
            QtBackendProcessInput();
            ownerTookClick = !MessagesOf(main, {WM_LBUTTONDOWN}).empty();
            EXPECT_EQ(QtWidgetOf(seen)->parentWidget(), QtWidgetOf(main))
                << "the dialog stays above its owner";
            QTest::keyClicks(WidgetOf<QLineEdit>(GetDlgItem(seen, kName)), "x");
            QTest::mouseClick(WidgetOf<QPushButton>(GetDlgItem(seen, IDOK)), Qt::LeftButton);
        });
    INT_PTR result = DialogBox(Module(), MAKEINTRESOURCE(kDialog), main, PlainDialogProc);
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(ownerTookClick) << "the owner takes no input while the dialog is open";
    // After the dialog ends, the owner must be enabled again.
    EXPECT_TRUE(IsWindowEnabled(main));

    WhenReady([] { return !ZdModalWindows().empty(); },
              [] {
                  QWidget* dialog = QtWidgetOf(ZdModalWindows().back());
                  // Escape goes to the focused control if there is one, else to the dialog;
                  // PlainDialogProc ends the dialog on IDCANCEL either way.
                  QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog,
                                  Qt::Key_Escape);
              });
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(kDialog), main, PlainDialogProc), IDCANCEL);
}

TEST_F(QtWindows, APropertySheetShowsItsPagesAsTabs) {
    HWND main = MakeMain(false);
    PROPSHEETPAGE pages[2]{};
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGE);
        pages[i].hInstance = Module();
        pages[i].pszTemplate = MAKEINTRESOURCE(i ? kPageTwo : kPageOne);
        pages[i].pfnDlgProc = PageProc;
    }
    // Only the first page names an icon: its tab shows it.
    pages[0].dwFlags = PSP_USEICONID;
    pages[0].pszIcon = "PageIcon";
    PROPSHEETHEADER header{};
    header.dwSize = sizeof(header);
    // PSH_PROPSHEETPAGE says ppsp points to PROPSHEETPAGE structures rather than to page handles.
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hwndParent = main;
    header.hInstance = Module();
    header.pszCaption = "Sheet";
    header.nPages = 2;
    header.ppsp = pages;
    bool applyShownDisabled = false, applyShownEnabled = false;
    // The wait ends only once the sheet's widget holds its tab bar.
    WhenReady(
        [] {
            const std::vector<HWND>& modals = ZdModalWindows();
            return !modals.empty() && QtWidgetOf(modals.back())->findChild<QTabBar*>();
        },
        [&] {
            HWND sheet = ZdModalWindows().back();
            QTabBar* tabs = QtWidgetOf(sheet)->findChild<QTabBar*>();
            EXPECT_EQ(tabs->count(), 2);
            EXPECT_EQ(tabs->tabText(1), "Two");
            const QImage icon = tabs->tabIcon(0).pixmap(2, 2).toImage();
            ASSERT_FALSE(icon.isNull()) << "the first tab shows its page's icon";
            // The alpha is masked off, so only the colour is compared.
            EXPECT_EQ(icon.pixel(0, 0) & 0xFFFFFFu, 0x00C000u);
            EXPECT_TRUE(tabs->tabIcon(1).isNull());
            QPushButton* apply = WidgetOf<QPushButton>(GetDlgItem(sheet, ID_APPLY_NOW));
            // Apply starts disabled, since no page has reported a change yet.
            applyShownDisabled = apply && !apply->isEnabled();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            QtBackendProcessInput();
            EXPECT_EQ(ZdSheetCurrentPage(sheet), 1);
            EXPECT_EQ(tabs->currentIndex(), 1);
            HWND page = ZdSheetPageWindow(sheet, 1);
            // The typing's EN_CHANGE makes PageProc call PropSheet_Changed, so Apply must be
            // enabled after processing.
            QTest::keyClicks(WidgetOf<QLineEdit>(GetDlgItem(page, kName)), "two");
            QtBackendProcessInput();
            applyShownEnabled = apply && apply->isEnabled();
            QTest::mouseClick(WidgetOf<QPushButton>(GetDlgItem(sheet, IDOK)), Qt::LeftButton);
        });
    // OK applies the pages before the sheet returns.
    EXPECT_EQ(PropertySheet(&header), 1);
    EXPECT_TRUE(applyShownDisabled);
    EXPECT_TRUE(applyShownEnabled) << "a changed page enables Apply";
    // Each page logs "active" when shown: the first at the start, the second when its tab is
    // clicked. OK then applies page one, whose edit is empty, and page two, holding "two".
    std::vector<std::string> expected = {"active", "active", "apply ", "apply two"};
    EXPECT_EQ(g_pageEvents, expected);
}

} // namespace
