// The headless backend: its table for the window layer, the journal of windows, choosers,
// menus and shell calls, the queued answers, and the waiting that runs the scripted user.
#include <cstdio>
#include <cstdlib>

#include "platform/win32/dialogs.h"
#include "platform/win32/headless/headless_state.h"
#include "platform/win32/menus.h"
#include "platform/win32/window_backend.h"

namespace {

// Brings a journal line up to date with the live window.
void Refresh(HeadlessWindowRecord& r) {
    // Refresh does nothing for a handle that is no longer a window, so a record keeps whatever
    // text and visibility it had at its last refresh. The template id is read only while it is
    // still zero, so the first nonzero id found stays with the record.
    if (!IsWindow(r.window)) return;
    r.text = ZdWindowText(r.window);
    r.everVisible = ZdWindowEverVisible(r.window);
    if (!r.templateId) r.templateId = ZdDialogTemplateId(r.window);
}

// The journal line of a window, or null.
HeadlessWindowRecord* RecordOf(HWND window) {
    // windowIndex holds positions in windows, so the pointer returned points into that vector and
    // stays valid only until the next WindowCreated appends a record.
    HeadlessState& h = Headless();
    auto it = h.windowIndex.find(window);
    return it == h.windowIndex.end() ? nullptr : &h.windows[it->second];
}

// Journals a new window.
void WindowCreated(HWND window) {
    HeadlessState& h = Headless();
    // Zero-initialised, so templateId starts at 0 and destroyed at false before Refresh fills the
    // live fields.
    HeadlessWindowRecord r{};
    r.window = window;
    char name[256];
    GetClassName(window, name, (int)sizeof(name));
    r.className = name;
    r.style = (DWORD)GetWindowLong(window, GWL_STYLE);
    r.exStyle = (DWORD)GetWindowLong(window, GWL_EXSTYLE);
    // Only child windows get a control id and a parent; a top-level window records its owner
    // instead.
    r.id = (r.style & WS_CHILD) ? GetDlgCtrlID(window) : 0;
    r.parent = (r.style & WS_CHILD) ? GetParent(window) : nullptr;
    r.owner = (r.style & WS_CHILD) ? nullptr : GetWindow(window, GW_OWNER);
    Refresh(r);
    // The index is taken before push_back, so it is the new record's position. If a handle value
    // comes back after a destroy, the index moves to the newest record and the old one stays in
    // the journal with destroyed set.
    h.windowIndex[window] = h.windows.size();
    h.windows.push_back(r);
}

// Marks a window gone in the journal and checks what its script left.
void WindowDestroyed(HWND window) {
    // Refreshing before marking keeps the window's final text in the journal.
    if (HeadlessWindowRecord* r = RecordOf(window)) {
        Refresh(*r);
        r->destroyed = true;
    }
    // This runs for every destroyed window, whether or not it has a journal line.
    HeadlessModalGone(window);
}

// Keeps the journal's text and visibility current.
void WindowChanged(HWND window, UINT changes) {
    HeadlessWindowRecord* r = RecordOf(window);
    if (!r) return;
    // Other kinds of change leave the record untouched until HeadlessWindows refreshes it.
    if (changes & (ZD_CHANGE_TEXT | ZD_CHANGE_VISIBLE | ZD_CHANGE_STYLE)) Refresh(*r);
}

// Waiting means the scripted user's next step; nothing is waited for outside a modal.
BOOL WaitInput(HWND modal) {
    // With a handler installed, HeadlessFail returns, so FALSE is still needed to end the wait.
    // Each wait inside a modal runs exactly one scripted step.
    if (!modal) {
        HeadlessFail(
            "the program waits for input outside any dialog; a headless test never gets any");
        return FALSE;
    }
    return HeadlessRunNextStep(modal);
}

// Answers a chooser from the queue.
BOOL ChooseFile(const ZdFileChooserRequest& request, std::string& path, int& filterIndex) {
    HeadlessState& h = Headless();
    // The record starts as cancelled with an empty answer, which is what the journal keeps when no
    // answer is queued.
    HeadlessChooserRecord r{request.owner,
                            request.save,
                            request.title,
                            request.filters,
                            request.initialName,
                            request.initialFolder,
                            request.flags,
                            true,
                            ""};
    // The chooser is journaled even when unscripted, and FALSE is the same result a cancelled
    // chooser gives.
    if (h.chooserAnswers.empty()) {
        HeadlessFail("a file chooser \"" + request.title + "\" was shown with no scripted answer");
        h.choosers.push_back(r);
        return FALSE;
    }
    // Answers are used first in, first out: the first queued answer goes to the first chooser
    // shown.
    HeadlessAnswer answer = h.chooserAnswers.front();
    h.chooserAnswers.pop_front();
    r.cancelled = answer.cancel;
    r.answer = answer.path;
    h.choosers.push_back(r);
    if (answer.cancel) return FALSE;
    path = answer.path;
    // The filter index is echoed from the request, so a scripted answer never changes the chosen
    // filter.
    filterIndex = request.filterIndex;
    return TRUE;
}

// Answers a folder browser from the queue.
BOOL BrowseForFolder(const ZdFolderBrowserRequest& request, std::string& folder) {
    HeadlessState& h = Headless();
    HeadlessFolderRecord r{
        request.owner, request.title, request.flags, request.initialSelection, true, ""};
    // Same protocol as the file chooser, with its own queue and journal.
    if (h.folderAnswers.empty()) {
        HeadlessFail("a folder browser \"" + request.title +
                     "\" was shown with no scripted answer");
        h.folders.push_back(r);
        return FALSE;
    }
    HeadlessAnswer answer = h.folderAnswers.front();
    h.folderAnswers.pop_front();
    r.cancelled = answer.cancel;
    r.answer = answer.path;
    h.folders.push_back(r);
    if (answer.cancel) return FALSE;
    folder = answer.path;
    return TRUE;
}

// Answers a pop-up menu from the queue; a choice not in the menu or greyed fails.
UINT TrackPopupMenuAnswer(const ZdPopupMenuRequest& request) {
    HeadlessState& h = Headless();
    // The answer field stays 0 unless a valid choice is taken from the queue.
    HeadlessPopupRecord r{request.owner, request.menu, request.x, request.y, request.flags, 0};
    if (h.popupAnswers.empty()) {
        HeadlessFail("a pop-up menu was shown with no scripted choice");
        h.popups.push_back(r);
        return 0;
    }
    UINT answer = h.popupAnswers.front();
    h.popupAnswers.pop_front();
    // A choice of 0 is a dismissal and skips the check. Otherwise GetMenuState returns (UINT)-1
    // when the command is not in the menu. A missing or greyed choice is reported and turned into
    // 0, so both the program and the journal see a dismissal.
    if (answer) {
        UINT state = GetMenuState(request.menu, answer, MF_BYCOMMAND);
        if (state == (UINT)-1) {
            HeadlessFail("the scripted pop-up choice " + std::to_string(answer) +
                         " is not in the menu");
            answer = 0;
        } else if (state & (MF_GRAYED | MF_DISABLED)) {
            HeadlessFail("the scripted pop-up choice " + std::to_string(answer) + " is greyed");
            answer = 0;
        }
    }
    r.answer = answer;
    h.popups.push_back(r);
    return answer;
}

// Journals the "open" verb.
BOOL ShellExecuteRecord(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                        int) {
    // The kind is "open" whatever verb was passed. Null strings become empty, the show command is
    // ignored and nothing is launched.
    Headless().shell.push_back({"open", owner, verb ? verb : "", file ? file : "",
                                parameters ? parameters : "", folder ? folder : "", "", 0});
    return TRUE;
}

// Journals a help call.
HWND HtmlHelpRecord(HWND owner, LPCSTR file, LPCSTR windowType, UINT command, DWORD_PTR) {
    // Help is only journaled; the null result means no help window.
    Headless().shell.push_back(
        {"help", owner, "", file ? file : "", "", "", windowType ? windowType : "", command});
    return nullptr;
}

// Journals a cursor the program set.
void ShowCursorRecord(int standardCursor) {
    Headless().cursors.push_back(standardCursor);
}

// The entries follow the field order of ZdWindowBackend; the two nulls leave those hooks unset.
const ZdWindowBackend kHeadlessBackend = {
    WindowCreated,      WindowDestroyed, WindowChanged,   nullptr,
    WaitInput,          ChooseFile,      BrowseForFolder, TrackPopupMenuAnswer,
    ShellExecuteRecord, HtmlHelpRecord,  nullptr,         ShowCursorRecord,
};

} // namespace

HeadlessState& Headless() {
    // A function-local static, built on first use, holds every journal, queue and binding of the
    // headless user.
    static HeadlessState state;
    return state;
}

void HeadlessFail(const std::string& message) {
    // A handler gets the message and control comes back to the caller, which must still return its
    // own failure value. Without a handler the message goes to stderr and the process aborts.
    if (Headless().failure) {
        Headless().failure(message);
        return;
    }
    fprintf(stderr, "headless user: %s\n", message.c_str());
    abort();
}

// For example, template 101 with text Open gives dialog 101 "Open"; a window without a template
// gives window "Open".
std::string HeadlessDescribe(HWND window) {
    int id = ZdDialogTemplateId(window);
    return (id ? "dialog " + std::to_string(id) + " " : std::string("window ")) + "\"" +
           ZdWindowText(window) + "\"";
}

void HeadlessInstall() {
    // The reset comes first so that the message-box, backend and frame handlers route into a clean
    // state.
    HeadlessReset();
    ZdSetMessageBoxHandler(HeadlessMessageBox);
    ZdSetWindowBackend(&kHeadlessBackend);
    HeadlessInstallFrames();
}

void HeadlessReset() {
    HeadlessState& h = Headless();
    HeadlessFailureHandler failure = h.failure;
    std::map<HWND, HeadlessSession> bound = std::move(h.bound);
    // Everything else goes back to default; only the failure handler and the bound sessions
    // survive.
    h = HeadlessState();
    h.failure = failure;
    // Modals still running keep what is left of their scripts.
    h.bound = std::move(bound);
}

void HeadlessSetFailureHandler(HeadlessFailureHandler handler) {
    Headless().failure = handler;
}

HeadlessFailureHandler HeadlessGetFailureHandler() {
    return Headless().failure;
}

// Every queue is emptied before the first failure is reported, so a handler that does not return
// leaves no stale answers behind. Bound sessions are not checked here.
void HeadlessCheckScriptsUsed() {
    HeadlessState& h = Headless();
    std::vector<std::string> unused;
    for (const HeadlessSession& s : h.sessions)
        unused.push_back(s.templateId ? "the script for dialog " + std::to_string(s.templateId)
                                      : "the script for \"" + s.caption + "\"");
    for (int answer : h.boxAnswers)
        unused.push_back("the answer " + std::to_string(answer) + " for a message box");
    for (const HeadlessAnswer& a : h.chooserAnswers)
        unused.push_back(a.cancel ? std::string("a cancel for a file chooser")
                                  : "the answer \"" + a.path + "\" for a file chooser");
    for (const HeadlessAnswer& a : h.folderAnswers)
        unused.push_back(a.cancel ? std::string("a cancel for a folder browser")
                                  : "the answer \"" + a.path + "\" for a folder browser");
    for (UINT answer : h.popupAnswers)
        unused.push_back("the choice " + std::to_string(answer) + " for a pop-up menu");
    h.sessions.clear();
    h.boxAnswers.clear();
    h.chooserAnswers.clear();
    h.folderAnswers.clear();
    h.popupAnswers.clear();
    for (const std::string& u : unused) HeadlessFail(u + " was never used");
}

void HeadlessAnswerNextChooser(const std::string& path) {
    // Answers join the back of their queue; the backend takes from the front.
    Headless().chooserAnswers.push_back({false, path});
}

void HeadlessCancelNextChooser() {
    Headless().chooserAnswers.push_back({true, ""});
}

void HeadlessAnswerNextFolder(const std::string& path) {
    Headless().folderAnswers.push_back({false, path});
}

void HeadlessCancelNextFolder() {
    Headless().folderAnswers.push_back({true, ""});
}

void HeadlessAnswerNextPopupMenu(UINT command) {
    Headless().popupAnswers.push_back(command);
}

void HeadlessPump() {
    MSG msg;
    // A bound on the work keeps a program that keeps posting to itself from hanging the test.
    for (int i = 0; i < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            // The quit is posted again so it stays visible to the caller's own loop, and pumping
            // stops there.
            PostQuitMessage((int)msg.wParam);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void HeadlessDestroyAllWindows() {
    // Handles are collected first so that destroying does not change the enumeration under way.
    // IsWindow skips windows that an earlier destroy already took with it.
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM list) {
            ((std::vector<HWND>*)list)->push_back(window);
            return TRUE;
        },
        (LPARAM)&windows);
    for (HWND window : windows)
        if (IsWindow(window)) DestroyWindow(window);
    MSG msg;
    // Messages left by the destroys are discarded without dispatch.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

const std::vector<HeadlessWindowRecord>& HeadlessWindows() {
    // Live records are refreshed on every call; destroyed ones keep their final state.
    for (HeadlessWindowRecord& r : Headless().windows)
        if (!r.destroyed) Refresh(r);
    return Headless().windows;
}

const HeadlessWindowRecord* HeadlessFindWindowRecord(const char* className, const char* text) {
    const std::vector<HeadlessWindowRecord>& all = HeadlessWindows();
    // The search runs from the end, so the newest match wins; a null class or text matches
    // anything.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (className && it->className != className) continue;
        if (text && it->text != text) continue;
        return &*it;
    }
    return nullptr;
}

const std::vector<HeadlessModalRecord>& HeadlessModals() {
    // These accessors return references to vectors in the shared state, which HeadlessReset
    // replaces.
    return Headless().modals;
}

const std::vector<HeadlessChooserRecord>& HeadlessChoosers() {
    return Headless().choosers;
}

const std::vector<HeadlessFolderRecord>& HeadlessFolderBrowsers() {
    return Headless().folders;
}

const std::vector<HeadlessPopupRecord>& HeadlessPopupMenus() {
    return Headless().popups;
}

const std::vector<int>& HeadlessCursors() {
    return Headless().cursors;
}

const std::vector<HeadlessShellRecord>& HeadlessShellCalls() {
    return Headless().shell;
}
