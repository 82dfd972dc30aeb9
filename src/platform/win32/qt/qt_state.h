// Inside the Qt backend: the record of each mirrored window, the backend's state block, and the
// helpers its modules share. The core owns every window and its state; each record only holds
// the widgets that show it. Qt's input never runs the program's code inside Qt's event
// handling: handlers queue the user's action, and the queue runs when the program next pumps
// its messages (PeekMessage, GetMessage, a modal loop), as posted input does on the platform.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/qt/qt_backend.h"
#include "platform/win32/user_input.h"
#include "platform/win32/window_backend.h"
#include "platform/win32/windows.h"

class QMenuBar;
class QTabBar;
class QWidget;

// What shows a window: the kind of widget made for its class and style.
enum QtKind {
    QT_SURFACE,   // dialogs and the program's own classes: background and presented frames
    QT_PUSH,      // push buttons, push-like check boxes
    QT_CHECK,     // check boxes
    QT_RADIO,     // radio buttons
    QT_GROUP,     // group boxes
    QT_LABEL,     // static text
    QT_PICTURE,   // static bitmap or icon
    QT_SHAPE,     // static rectangles, frames and etched lines
    QT_LINE_EDIT, // single-line edit
    QT_TEXT_EDIT, // multi-line edit
    QT_COMBO,     // combo box
    QT_LIST,      // list box
    QT_CONTAINER, // extended combo box: the frame around its inner combo box
    QT_SLIDER,    // trackbar
    QT_ARROWS,    // up-down control
    QT_PROGRESS,  // progress bar
    QT_TREE,      // tree view
    QT_REBAR,     // rebar with its bands
    QT_TOOLBAR,   // tool bar
    QT_NOTHING,   // windows never shown: tooltips, the folder browser's callback window
};

// The last frame presented to a window.
struct QtFrame {
    QImage image;
    RECT dest{};
    bool wholeClient = true;
};

struct QtWindow {
    HWND window = nullptr;
    QtKind kind = QT_NOTHING;
    std::string className;
    bool topLevel = false;
    HWND parent = nullptr;      // the window whose widget holds this one (child windows)
    QPointer<QWidget> frame;    // top-level windows: the Qt window around menu bar and client
    QPointer<QMenuBar> menuBar; // top-level windows with a menu
    QPointer<QWidget> widget;   // the window itself (a top-level window's client area)
    QPointer<QTabBar> tabs;     // property sheets: the page tabs
    UINT dirty = 0xFFFFFFFF;    // ZdWindowChange bits not yet shown
    std::string menuShape;      // the menu bar as last built
    bool fontSet = false;
    bool iconSet = false;
    bool activeShown = false; // the core's activation was last handed to the window system
    QtFrame presented;
};

struct QtState {
    std::vector<std::unique_ptr<QtWindow>> windows; // in creation order: parents first
    std::unordered_map<HWND, QtWindow*> byHandle;
    std::deque<std::function<void()>> actions;
    int syncing = 0; // Qt signals raised while the backend sets widgets are not the user's
    bool running = false;
    HWND lastActive = nullptr;
    std::function<bool(const QUrl&)> openUrl;
};

// The backend's state block.
QtState& QtBackendState();
// The record of a mirrored window, or null.
QtWindow* QtRecord(HWND window);
// The window a widget shows (or belongs to, looking up through its parents), or null.
HWND QtWindowOfWidget(const QWidget* widget);
// Marks a widget as showing a window.
void QtTagWidget(QWidget* widget, HWND window);
// Queues a user action; it runs when the program next pumps its messages.
void QtQueue(std::function<void()> action);
// Runs the queued user actions, then shows what they changed.
void QtRunActions();
// Shows every change the core has reported since the last time.
void QtSyncAll();

// Whether the platform stacks windows on request (the offscreen one does not).
bool QtCanRaise();

// Text between the core (UTF-8 bytes) and Qt.
inline QString QtText(const std::string& text) {
    return QString::fromUtf8(text.data(), (qsizetype)text.size());
}
inline std::string QtBytes(const QString& text) {
    return text.toUtf8().toStdString();
}
// A window's class name.
std::string QtClassName(HWND window);
// The image behind a bitmap or icon handle, or a null image.
QImage QtImageOf(HANDLE image);

// Widgets of windows (window_mirror.cpp).
void QtCreateWindow(HWND window);
void QtDestroyWindow(HWND window);
void QtSyncWindow(QtWindow& record);
// The widget that holds a window's children, with the offset of its client area in it.
QWidget* QtClientHost(HWND window, QPoint& offset);

// Controls (control_widgets.cpp, tree_widget.cpp, bar_widgets.cpp).
QtKind QtKindOf(HWND window, const std::string& className);
QWidget* QtMakeControl(QtWindow& record, QWidget* parent);
void QtSyncControl(QtWindow& record);
QWidget* QtMakeTree(HWND tree, QWidget* parent);
void QtSyncTree(QtWindow& record);
QWidget* QtMakeRebar(HWND rebar, QWidget* parent);
QWidget* QtMakeToolbar(HWND toolbar, QWidget* parent);
void QtSyncToolbar(QtWindow& record);

// The surface of dialogs and program windows (surface.cpp).
QWidget* QtMakeSurface(HWND window, QWidget* parent);
void QtSyncSheetTabs(QtWindow& record);

// Menus (menu_bar.cpp).
void QtSyncMenuBar(QtWindow& record);
UINT QtTrackPopupMenu(const ZdPopupMenuRequest& request);

// Dialog fonts (dialog_fonts.cpp).
QFont QtDialogFont(const std::string& face, int points);
void QtDialogBaseUnits(LPCSTR face, int points, int* baseX, int* baseY);

// Input (input.cpp): the application-wide filter, keys and modifiers.
void QtInstallInputFilter();
UINT QtVirtualKey(int qtKey);
WPARAM QtMouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// Boxes, choosers and the desktop (choosers.cpp).
int QtMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL QtChooseFile(const ZdFileChooserRequest& request, std::string& path, int& filterIndex);
BOOL QtBrowseForFolder(const ZdFolderBrowserRequest& request, std::string& folder);
BOOL QtShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                    int show);
// HTML Help (help_window.cpp): a window of the .chm's contents and pages, at the topic asked for
// (HH_DISPLAY_TOPIC with a page name) or the file's default; HH_CLOSE_ALL closes every one.
HWND QtHtmlHelp(HWND owner, LPCSTR file, LPCSTR windowType, UINT command, DWORD_PTR data);
// The Qt window of a window's top-level window, to own boxes and choosers (null for none).
QWidget* QtOwnerWidget(HWND owner);

// Presented frames (presented_frames.cpp).
BOOL QtPresent(HWND window, const ZdPresentedFrame& frame);
