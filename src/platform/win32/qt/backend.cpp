// The Qt backend's table for the window layer, its start-up, the queue of the user's actions and
// the waiting that runs Qt's event loop.
#include <QApplication>
#include <QDesktopServices>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/win32/process.h"
#include "platform/win32/qt/qt_state.h"

// The one list of leaks that are not ours, for every program and test that shows real windows
// (the sanitized build's leak check reads it at exit): fontconfig and D-Bus, which Qt starts, keep
// blocks they never free, and a report of them would end every program with a failure.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\n";
}

namespace {

const char kWindowProperty[] = "zdWindow";

// Notes what changed; the widgets show it at the next sync.
void WindowChanged(HWND window, UINT changes) {
    if (QtWindow* r = QtRecord(window)) r->dirty |= changes;
}

// Every PeekMessage hands Qt's waiting input to the program.
void PollInput() {
    QtBackendProcessInput();
}

// Waits for the user. The program's own loop with no window to show will never get input.
BOOL WaitInput(HWND modal) {
    QtState& s = QtBackendState();
    QtSyncAll();
    if (!s.actions.empty()) {
        QtRunActions();
        return TRUE;
    }
    if (!modal) {
        bool anyShown = false;
        for (const auto& r : s.windows)
            if (r->topLevel && IsWindowVisible(r->window)) anyShown = true;
        if (!anyShown) return FALSE;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QtRunActions();
    return TRUE;
}

// The wait cursor over the whole program while the program has it set; any other cursor gives
// the widgets theirs back.
void ShowProgramCursor(int standardCursor) {
    if (standardCursor == 32514) {
        if (!QGuiApplication::overrideCursor()) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

const ZdWindowBackend kQtBackend = {
    QtCreateWindow, QtDestroyWindow, WindowChanged,     PollInput,
    WaitInput,      QtChooseFile,    QtBrowseForFolder, QtTrackPopupMenu,
    QtShellExecute, QtHtmlHelp,      QtDialogBaseUnits, ShowProgramCursor,
};

// True when QT_QPA_PLATFORM (or the default) has a display to open.
bool HasDisplay() {
    const char* platform = getenv("QT_QPA_PLATFORM");
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    bool hasX11 = x11 && *x11, hasWayland = wayland && *wayland;
    if (!platform || !*platform) return hasX11 || hasWayland;
    // A list of platforms is tried in order; the first decides.
    std::string first(platform, strcspn(platform, ";:"));
    if (strncasecmp(first.c_str(), "xcb", 3) == 0) return hasX11;
    if (strncasecmp(first.c_str(), "wayland", 7) == 0) return hasWayland;
    // offscreen, minimal, vnc, eglfs, linuxfb: platforms that need no desktop session.
    return true;
}

// The program's file name, for its messages.
std::string ProgramName(char** argv) {
    if (!argv || !argv[0]) return "program";
    const char* slash = strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

} // namespace

QtState& QtBackendState() {
    static QtState state;
    return state;
}

QtWindow* QtRecord(HWND window) {
    auto& map = QtBackendState().byHandle;
    auto it = map.find(window);
    return it == map.end() ? nullptr : it->second;
}

void QtTagWidget(QWidget* widget, HWND window) {
    widget->setProperty(kWindowProperty, QVariant::fromValue((qulonglong)(ULONG_PTR)window));
}

HWND QtWindowOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kWindowProperty);
        if (v.isValid()) return (HWND)(ULONG_PTR)v.toULongLong();
    }
    return nullptr;
}

void QtQueue(std::function<void()> action) {
    QtBackendState().actions.push_back(std::move(action));
}

void QtRunActions() {
    QtState& s = QtBackendState();
    // Each action is the user's, taken one at a time: one may open a modal loop that runs the
    // rest from inside.
    while (!s.actions.empty()) {
        std::function<void()> action = std::move(s.actions.front());
        s.actions.pop_front();
        action();
    }
    QtSyncAll();
}

void QtSyncAll() {
    QtState& s = QtBackendState();
    if (s.syncing) return;
    ++s.syncing;
    // Windows made while syncing (none should be) wait for the next round.
    for (size_t i = 0; i < s.windows.size(); ++i) {
        QtWindow& r = *s.windows[i];
        if (r.dirty) QtSyncWindow(r);
    }
    --s.syncing;
}

bool QtCanRaise() {
    static const bool can = QGuiApplication::platformName() != "offscreen";
    return can;
}

std::string QtClassName(HWND window) {
    char name[128] = "";
    GetClassName(window, name, (int)sizeof(name));
    return name;
}

QImage QtImageOf(HANDLE image) {
    const ZdImageResource* r = ZdImageOf(image);
    if (!r || !r->pixels || r->width <= 0 || r->height <= 0) return QImage();
    QImage out(r->width, r->height, QImage::Format_ARGB32);
    for (int y = 0; y < r->height; ++y) {
        const DWORD* row = r->pixels + (size_t)y * (size_t)r->width;
        auto* dest = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < r->width; ++x) dest[x] = row[x];
    }
    return out;
}

void QtBackendInstall(int& argc, char** argv) {
    if (!HasDisplay()) {
        fprintf(stderr,
                "%s: there is no display to show windows on (DISPLAY and WAYLAND_DISPLAY are "
                "not set). Set QT_QPA_PLATFORM=offscreen to run without one.\n",
                ProgramName(argv).c_str());
        ExitProcess(1);
    }
    if (!QApplication::instance()) {
        auto* app = new QApplication(argc, argv);
        app->setQuitOnLastWindowClosed(false);
        if (QStyle* style = QStyleFactory::create("Fusion")) app->setStyle(style);
    }
    // Qt sets every locale category from the environment; text formats need '.' decimals.
    ZdPinNumericLocale();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        ZdSetScreenSize(screen->geometry().width(), screen->geometry().height());
    QtState& s = QtBackendState();
    if (!s.openUrl) s.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    QtInstallInputFilter();
    ZdSetMessageBoxHandler(QtMessageBox);
    ZdSetPresentHandler(QtPresent);
    ZdSetWindowBackend(&kQtBackend);
}

void QtBackendProcessInput() {
    QtState& s = QtBackendState();
    QtSyncAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!s.actions.empty()) QtRunActions();
}

void QtBackendSync() {
    QtSyncAll();
}

QWidget* QtWidgetOf(HWND window) {
    QtWindow* r = QtRecord(window);
    if (!r) return nullptr;
    return r->frame ? r->frame.data() : r->widget.data();
}

QWidget* QtClientWidgetOf(HWND window) {
    QtWindow* r = QtRecord(window);
    return r ? r->widget.data() : nullptr;
}

void QtSetOpenHandler(std::function<bool(const QUrl&)> handler) {
    QtBackendState().openUrl = std::move(handler);
}
