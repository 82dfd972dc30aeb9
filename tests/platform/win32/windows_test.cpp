// Windows and messages: classes, creation and destruction order, stale handles, subclassing,
// the queue, activation and focus, geometry and the GDI odds and ends.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "zdtest/message_log.h"

namespace {

// Fixture for every window test. SetUp empties the shared message log and removes any log hook, so
// each test's LoggedCodes and MessageLog start empty.
class Windows : public testing::Test {
  protected:
    void SetUp() override {
        MessageLog().clear();
        SetLogHook(nullptr);
    }
    void TearDown() override {
        SetLogHook(nullptr);
        // Destroying every window after each test stops handles, focus and activation from one
        // test leaking into the next, which would upset later GetActiveWindow and GetFocus checks.
        HeadlessDestroyAllWindows();
    }
};

// Returning -1 from WM_CREATE refuses creation. Every other message, WM_NCCREATE included, goes to
// the default procedure, so creation gets as far as WM_CREATE and fails there.
LRESULT CALLBACK CreateRefusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return -1;
    return DefWindowProc(window, message, wParam, lParam);
}

// Creation is checked before any pump runs. The four messages are therefore delivered inside
// CreateWindowEx itself and not through the queue.
TEST_F(Windows, CreationSendsCreateSynchronouslyThenSizeAndMove) {
    HWND window = CreateWindowEx(0, LoggingClass(), "Main", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 800, 640, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window));
    std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(LoggedCodes(window), expected);
    // Index 1 is the WM_CREATE entry, because SetUp emptied the log and this window is the only
    // one created so far.
    const CREATESTRUCT* cs = (const CREATESTRUCT*)MessageLog()[1].lParam;
    (void)cs; // only valid during the call; the order is what matters here
    char text[32];
    GetWindowText(window, text, sizeof(text));
    EXPECT_STREQ(text, "Main");
    // WS_VISIBLE was not given, so the window stays hidden and nothing is queued for painting.
    EXPECT_FALSE(IsWindowVisible(window));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "a hidden window posts nothing";
}

TEST_F(Windows, ClassesAreLookedUpWithoutCaseAndRegisteredOnce) {
    // Called only so the logging class is registered before the lowercase registration below tries
    // the same name.
    LoggingClass();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "zdtestlog";
    // The name differs from the registered one only in case. A zero atom plus
    // ERROR_CLASS_ALREADY_EXISTS shows the class lookup ignores case.
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    HWND window = CreateWindowEx(0, "ZDTESTLOG", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    // The mixed-case name still finds the class, but the window created above keeps it registered.
    EXPECT_FALSE(UnregisterClass("ZdTestLog", nullptr)) << "a class with windows stays";
}

TEST_F(Windows, ACreateThatFailsDestroysTheWindowAndReturnsNull) {
    WNDCLASS wc{};
    wc.lpfnWndProc = CreateRefusingProc;
    wc.lpszClassName = "ZdRefuses";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindowEx(0, "ZdRefuses", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr),
              nullptr);
    // Unregistering succeeds only when no window of the class remains. That shows the refused
    // window was destroyed and not left behind.
    EXPECT_TRUE(UnregisterClass("ZdRefuses", nullptr));
}

TEST_F(Windows, DestructionGoesDownThenUpAndOwnedWindowsGoFirst) {
    HWND parent = CreateLoggingWindow("Parent");
    HWND child = CreateWindowEx(0, LoggingClass(), "Child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                parent, (HMENU)7, nullptr, nullptr);
    // A WS_POPUP given a parent handle is owned by it, not a child of it. That is why its
    // destruction comes first and not nested inside the parent's.
    HWND owned = CreateWindowEx(0, LoggingClass(), "Owned", WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                                nullptr, nullptr);
    // Clearing here leaves only the destruction messages to filter.
    MessageLog().clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const LoggedMessage& m : MessageLog())
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY)
            order.emplace_back(m.window, m.message);
    // Owned windows finish completely first. The parent then gets WM_DESTROY, each child gets both
    // messages, and the parent's WM_NCDESTROY comes last.
    std::vector<std::pair<HWND, UINT>> expected = {{owned, WM_DESTROY},   {owned, WM_NCDESTROY},
                                                   {parent, WM_DESTROY},  {child, WM_DESTROY},
                                                   {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(Windows, StaleHandlesDoNothingAndFail) {
    HWND window = CreateLoggingWindow("Gone");
    ASSERT_TRUE(DestroyWindow(window));
    HWND again = CreateLoggingWindow("New");
    // The slot is reused, but the old handle names nothing.
    EXPECT_NE(again, window);
    MessageLog().clear();
    EXPECT_FALSE(IsWindow(window));
    // Each call on the stale handle fails with zero, FALSE or null. None of them may be redirected
    // to the new window that now holds the slot.
    EXPECT_EQ(SendMessage(window, WM_SETTEXT, 0, (LPARAM) "x"), 0);
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(SetWindowText(window, "x"));
    EXPECT_EQ(SetFocus(window), nullptr);
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(window, &r));
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 0);
    // The log stays empty, which proves no call above reached `again` or ran any procedure.
    EXPECT_TRUE(MessageLog().empty()) << "nothing reached the new window in the same slot";
    char text[8];
    GetWindowText(again, text, sizeof(text));
    EXPECT_STREQ(text, "New");
    // Handles of other kinds are not windows either.
    HMENU menu = CreateMenu();
    // A menu handle cast to HWND must not pass as a window.
    EXPECT_FALSE(IsWindow((HWND)menu));
    DestroyMenu(menu);
}

// Holds the procedure replaced by the subclass, which Subclass needs so it can pass messages on.
WNDPROC g_previous = nullptr;
// Every message the subclass procedure receives, in order. The test clears it before installing
// the subclass.
std::vector<UINT> g_seenBySubclass;

// Answers WM_USER + 1 itself with 99 and never passes it on. Every other message goes to the
// previous procedure through CallWindowProc.
LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seenBySubclass.push_back(message);
    if (message == WM_USER + 1) return 99;
    return CallWindowProc(g_previous, window, message, wParam, lParam);
}

TEST_F(Windows, SubclassingSeesMessagesFirstAndPassesThemOn) {
    HWND window = CreateLoggingWindow("Sub");
    g_seenBySubclass.clear();
    // SetWindowLongPtr returns the procedure it replaced, here the logging one.
    g_previous = (WNDPROC)SetWindowLongPtr(window, GWLP_WNDPROC, (LONG_PTR)Subclass);
    ASSERT_NE(g_previous, nullptr);
    MessageLog().clear();
    EXPECT_EQ(SendMessage(window, WM_USER + 1, 0, 0), 99);
    SendMessage(window, WM_USER + 2, 0, 0);
    std::vector<UINT> seen = {WM_USER + 1, WM_USER + 2};
    EXPECT_EQ(g_seenBySubclass, seen);
    // Only WM_USER + 2 reached the logging procedure, so the swallowed message never got past the
    // subclass.
    EXPECT_EQ(LoggedCodes(window), std::vector<UINT>{WM_USER + 2});
    EXPECT_EQ((WNDPROC)GetWindowLongPtr(window, GWLP_WNDPROC), Subclass);
}

TEST_F(Windows, WindowLongsKeepUserDataIdsAndExtraBytes) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // 16 extra bytes. Where LONG_PTR is eight bytes, offset 8 covers bytes 8 to 15, the last slot
    // that fits, while offset 12 would run to byte 19.
    wc.cbWndExtra = 16;
    wc.lpszClassName = "ZdExtra";
    RegisterClass(&wc);
    HWND window =
        CreateWindowEx(0, "ZdExtra", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(window, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 1234);
    // SetWindowLongPtr returns the previous value, and fresh extra bytes hold zero.
    EXPECT_EQ(SetWindowLongPtr(window, 8, 77), 0);
    EXPECT_EQ(GetWindowLongPtr(window, 8), 77);
    EXPECT_EQ(SetWindowLongPtr(window, 12, 1), 0) << "past the extra bytes";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
    DestroyWindow(window);
    UnregisterClass("ZdExtra", nullptr);
}

TEST_F(Windows, PeekNeverBlocksAndTheQueueKeepsOrderThenQuit) {
    HWND window = CreateLoggingWindow("Queue");
    // Drains whatever creation left in the queue, so the first PeekMessage sees an empty queue.
    HeadlessPump();
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    PostMessage(window, WM_USER + 1, 1, 0);
    PostQuitMessage(3);
    PostMessage(window, WM_USER + 2, 2, 0);
    // PM_NOREMOVE leaves the message in place, so the next GetMessage returns the same WM_USER +
    // 1.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 2)) << "the quit waits until posted messages are gone";
    // GetMessage returns zero only for WM_QUIT, and wParam carries the code given to
    // PostQuitMessage.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, (WPARAM)3);
    // The quit is delivered once; afterwards the queue is empty.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, SendIsSynchronousAndDispatchCallsTheProcedure) {
    HWND window = CreateLoggingWindow("Send");
    // The hook answers WM_USER with twice its wParam and returns true with the result set. For any
    // other message it returns false.
    SetLogHook([](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message != WM_USER) return false;
        result = (LRESULT)wParam * 2;
        return true;
    });
    // SendMessage hands back the procedure's result directly: 21 becomes 42.
    EXPECT_EQ(SendMessage(window, WM_USER, 21, 0), 42);
    MSG msg{window, WM_USER, 5, 0, 0, {0, 0}};
    // DispatchMessage calls the same procedure and returns its result: wParam 5 gives 10.
    EXPECT_EQ(DispatchMessage(&msg), 10);
}

TEST_F(Windows, KeysAreTranslatedIntoCharactersAheadOfLaterMessages) {
    HWND window = CreateLoggingWindow("Keys");
    // Focus is taken and the pump run before clearing, so focus and activation messages stay out
    // of the filtered list.
    SetFocus(window);
    HeadlessPump();
    MessageLog().clear();
    ZdUserKey(window, 'A');
    // This is posted after the key. It must arrive after the WM_CHAR that translation adds between
    // key down and key up.
    PostMessage(window, WM_USER, 0, 0);
    HeadlessPump();
    std::vector<UINT> keys;
    for (const LoggedMessage& m : MessageLog())
        if (m.message == WM_KEYDOWN || m.message == WM_CHAR || m.message == WM_KEYUP ||
            m.message == WM_USER)
            keys.push_back(m.message);
    std::vector<UINT> expected = {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_USER};
    EXPECT_EQ(keys, expected);
}

TEST_F(Windows, ShowingActivatesPaintsAndHidingMovesActivationToTheOwner) {
    HWND main = CreateLoggingWindow("Main");
    // The tool popup is owned by main and starts hidden, so main stays the active window.
    HWND tool = CreateWindowEx(0, LoggingClass(), "Tool", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, main,
                               nullptr, nullptr, nullptr);
    EXPECT_EQ(GetActiveWindow(), main);
    MessageLog().clear();
    ShowWindow(tool, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), tool);
    EXPECT_EQ(GetFocus(), tool) << "the default procedure takes the focus on activation";
    // UpdateWindow sends WM_PAINT straight away, so the paint is already in the log when the codes
    // are read.
    UpdateWindow(tool);
    std::vector<UINT> codes = LoggedCodes(tool);
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)WM_SHOWWINDOW), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)WM_ACTIVATE), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)WM_PAINT), codes.end());
    ShowWindow(tool, SW_HIDE);
    // Hiding the active popup hands activation back to its owner.
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_FALSE(IsWindowVisible(tool));
}

TEST_F(Windows, DisabledWindowsTakeNoFocusAndTellWhenEnabledAgain) {
    HWND main = CreateLoggingWindow("Main");
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, main, (HMENU)5,
                               nullptr, nullptr);
    // EnableWindow returns the previous disabled state, so FALSE means the edit was enabled before
    // this call.
    EXPECT_FALSE(EnableWindow(edit, FALSE)) << "it was enabled";
    // A disabled window refuses focus: SetFocus returns null and the focus stays where it was.
    EXPECT_EQ(SetFocus(edit), nullptr);
    EXPECT_NE(GetFocus(), edit);
    EXPECT_FALSE(ZdUserTypeText(edit, "x")) << "a user cannot type into a disabled edit";
    MessageLog().clear();
    EXPECT_TRUE(EnableWindow(edit, TRUE)) << "it was disabled";
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), edit);
    // Moving focus to the re-enabled edit took it from main, so main logged WM_KILLFOCUS.
    std::vector<UINT> codes = LoggedCodes(main);
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)WM_KILLFOCUS), codes.end());
}

TEST_F(Windows, GeometryOfClientAreasAndCoordinates) {
    // An 800 x 640 overlapped window with a menu: frame 4, caption 19, menu bar 19.
    HWND main = CreateWindowEx(WS_EX_OVERLAPPEDWINDOW, LoggingClass(), "Geo", WS_OVERLAPPEDWINDOW,
                               100, 50, 800, 640, nullptr, CreateMenu(), nullptr, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(main, &client));
    RECT adjusted = client;
    // With the menu flag TRUE and the same styles, AdjustWindowRectEx turns the client rectangle
    // back into the full 800 by 640 window.
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_OVERLAPPEDWINDOW);
    EXPECT_EQ(adjusted.right - adjusted.left, 800);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 640);
    HWND child = CreateWindowEx(0, LoggingClass(), "", WS_CHILD | WS_BORDER, 10, 20, 100, 60, main,
                                (HMENU)1, nullptr, nullptr);
    RECT inner;
    GetClientRect(child, &inner);
    // WS_BORDER takes one pixel from each side: 100 - 2 = 98 and 60 - 2 = 58.
    EXPECT_EQ(inner.right, 98);
    EXPECT_EQ(inner.bottom, 58);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    POINT q{0, 0};
    ClientToScreen(main, &q);
    // The child's client origin is main's client origin plus its position (10, 20) plus the
    // one-pixel border.
    EXPECT_EQ(p.x, q.x + 10 + 1);
    EXPECT_EQ(p.y, q.y + 20 + 1);
    // Converting back must return exactly to the child's client origin.
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    MessageLog().clear();
    MoveWindow(child, 0, 0, 200, 30, TRUE);
    std::vector<UINT> codes = LoggedCodes(child);
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)WM_SIZE), codes.end());
    // Moving and resizing keeps the parent.
    EXPECT_EQ(GetParent(child), main);
}

TEST_F(Windows, CursorMessagePositionAndShowCursorCount) {
    HWND main = CreateLoggingWindow("Mouse");
    HeadlessPump();
    // Queues a right button release at client point (30, 40) of main.
    ASSERT_TRUE(ZdUserMouse(main, WM_RBUTTONUP, 30, 40, 0));
    MSG msg;
    // Filtering on WM_RBUTTONUP alone removes just that message. GetMessagePos then reports where
    // it happened, in screen coordinates.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_RBUTTONUP, WM_RBUTTONUP, PM_REMOVE));
    POINT expected{30, 40};
    ClientToScreen(main, &expected);
    DWORD pos = GetMessagePos();
    EXPECT_EQ(GET_X_LPARAM(pos), expected.x);
    EXPECT_EQ(GET_Y_LPARAM(pos), expected.y);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, expected.x);
    // ShowCursor returns the new display count, one lower for each FALSE. The final TRUE brings
    // the count back to where it was before this test.
    int start = ShowCursor(TRUE);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    ShowCursor(TRUE);
}

TEST_F(Windows, TheJournalRecordsWindowsAsTheyComeAndGo) {
    HWND main = CreateLoggingWindow("Main");
    HWND hidden = CreateWindowEx(0, "Edit", "draft", WS_CHILD, 0, 0, 10, 10, main, (HMENU)42,
                                 nullptr, nullptr);
    HWND shown = CreateWindowEx(0, "Button", "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10,
                                10, main, (HMENU)43, nullptr, nullptr);
    // The text is changed before destruction, and the record keeps the last text set.
    SetWindowText(hidden, "final");
    DestroyWindow(hidden);
    // Records outlive their windows. They are looked up by class, or by class and text as for the
    // button below.
    const HeadlessWindowRecord* edit = HeadlessFindWindowRecord("Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->window, hidden);
    EXPECT_EQ(edit->id, 42);
    EXPECT_EQ(edit->parent, main);
    EXPECT_EQ(edit->text, "final");
    EXPECT_TRUE(edit->style & WS_CHILD);
    // Created without WS_VISIBLE and never shown.
    EXPECT_FALSE(edit->everVisible);
    EXPECT_TRUE(edit->destroyed);
    const HeadlessWindowRecord* button = HeadlessFindWindowRecord("Button", "Go");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->window, shown);
    EXPECT_TRUE(button->everVisible);
    EXPECT_FALSE(button->destroyed);
}

TEST_F(Windows, WaitingForInputOutsideAnyDialogFailsInsteadOfHanging) {
    std::vector<std::string> failures;
    // The handler lambda captures nothing. It reaches the local vector through this static
    // pointer, set before the handler is installed.
    static std::vector<std::string>* sink = nullptr;
    sink = &failures;
    HeadlessFailureHandler saved = HeadlessGetFailureHandler();
    HeadlessSetFailureHandler([](const std::string& message) { sink->push_back(message); });
    MSG msg;
    // With an empty queue and no dialog running, GetMessage reports a failure and returns zero
    // with WM_QUIT instead of waiting.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    // Restored before the ASSERT below, so an early return cannot leave a handler in place that
    // points at this test's local vector.
    HeadlessSetFailureHandler(saved);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("outside any dialog"), std::string::npos);
}

TEST(Gdi, SystemColoursStockObjectsAndStandardResources) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadIcon(nullptr, IDI_APPLICATION), nullptr);
    // A module registered with no resources, so loading any resource from it yields null.
    HINSTANCE empty = ZdRegisterModule("gdi-test", nullptr);
    EXPECT_EQ(LoadIcon(empty, MAKEINTRESOURCE(135)), nullptr)
        << "a program without the icon gets none";
    EXPECT_EQ(LoadBitmap(empty, MAKEINTRESOURCE(119)), nullptr);
}

// ZdBrushColour reports whether a brush paints a known colour and, when it does, writes that
// colour.
TEST(Gdi, BrushesNameTheColourTheyPaint) {
    HBRUSH solid = CreateSolidBrush(RGB(10, 20, 30));
    struct Case {
        const char* name;
        HBRUSH brush;
        BOOL known;
        COLORREF colour;
    };
    const Case cases[] = {
        {"black stock brush", (HBRUSH)GetStockObject(BLACK_BRUSH), TRUE, RGB(0, 0, 0)},
        {"white stock brush", (HBRUSH)GetStockObject(WHITE_BRUSH), TRUE, RGB(255, 255, 255)},
        {"dark grey stock brush", (HBRUSH)GetStockObject(DKGRAY_BRUSH), TRUE, RGB(64, 64, 64)},
        {"the null brush paints nothing", (HBRUSH)GetStockObject(NULL_BRUSH), FALSE, 0},
        {"a stock pen is no brush", (HBRUSH)GetStockObject(BLACK_PEN), FALSE, 0},
        {"system-colour brush", GetSysColorBrush(COLOR_BTNFACE), TRUE, RGB(192, 192, 192)},
        {"a class's colour index plus one", (HBRUSH)(INT_PTR)(COLOR_BTNTEXT + 1), TRUE, 0},
        {"solid brush", solid, TRUE, RGB(10, 20, 30)},
        {"no brush", nullptr, FALSE, 0},
    };
    for (const Case& c : cases) {
        COLORREF colour = 0x12345678;
        EXPECT_EQ(ZdBrushColour(c.brush, &colour), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(colour, c.colour) << c.name;
        }
    }
    DeleteObject(solid);
    // Once deleted, the handle names no brush, so the colour is unknown.
    EXPECT_FALSE(ZdBrushColour(solid, nullptr)) << "a deleted brush";
}

} // namespace
