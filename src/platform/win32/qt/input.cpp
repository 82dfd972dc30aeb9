// The user's input as Qt delivers it, before any widget sees it: input to a window the core has
// disabled (the owner of a modal dialog) is refused and the modal dialog comes forward; Tab,
// Enter and Escape in a dialog go to the dialog manager as keys; keys pressed in the program's
// own windows arrive as key messages, and a held Return, Enter or Escape repeats only in the window
// it was first pressed in; focus, activation, closing, moving, sizing and minimising by the user
// are handed to the core. Every such act is queued (see qt_state.h).
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <strings.h>

#include "platform/win32/qt/qt_state.h"

namespace {

// The window a Qt window shows, or null for Qt's own windows (boxes, choosers, pop-ups).
HWND TopLevelShown(const QWidget* widget) {
    if (!widget) return nullptr;
    QVariant v = widget->window()->property("zdWindow");
    return v.isValid() ? (HWND)(ULONG_PTR)v.toULongLong() : nullptr;
}

// Dialogs and property sheets have the dialog manager's keyboard interface.
bool IsDialog(HWND window) {
    return strcasecmp(QtClassName(window).c_str(), "#32770") == 0;
}

// Events that a window the core has disabled must not get.
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

// A click on a window held up by a modal dialog brings the dialog forward.
void BringModalForward() {
    const std::vector<HWND>& modals = ZdModalWindows();
    if (modals.empty()) return;
    if (QWidget* w = QtWidgetOf(modals.back())) {
        if (QtCanRaise()) w->raise();
        w->activateWindow();
    }
}

// The keys the dialog manager handles.
bool DialogKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Return, Enter and Escape: the keys that answer a dialog, a box or a chooser.
bool AnswerKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The window the last first press of an answer key went to.
QPointer<QWidget> g_answerPressedIn;

// A key held down repeats, and its repeats go to whatever has the keyboard: once the first press
// closed a chooser or a box, to the window below it. An answer key's repeats count only in the
// window of its first press; elsewhere they would answer for the user (press again the button
// that showed the chooser, then answer the chooser shown again with the folder it opens in).
bool StrayRepeat(QWidget* widget, QKeyEvent* key) {
    if (!AnswerKey(key->key())) return false;
    if (!key->isAutoRepeat()) {
        if (key->type() == QEvent::KeyPress) g_answerPressedIn = widget->window();
        return false;
    }
    return widget->window() != g_answerPressedIn;
}

// Shift, Ctrl and Alt.
bool IsModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt;
}

// A multi-line edit that wants Enter keeps it for a line break.
bool KeepsEnter(QWidget* widget, HWND window) {
    return qobject_cast<QPlainTextEdit*>(widget) &&
           (GetWindowLong(window, GWL_STYLE) & ES_WANTRETURN);
}

// True when the key goes to the window as messages: a surface or a top-level window's frame that
// has the keyboard itself.
bool TakesKeys(QWidget* widget, HWND window) {
    QtWindow* r = QtRecord(window);
    if (!r) return false;
    return widget == r->frame.data() || (r->kind == QT_SURFACE && widget == r->widget.data());
}

// Posts a key press or release to a window as its key message.
void ForwardKey(HWND window, QKeyEvent* event) {
    UINT key = QtVirtualKey(event->key());
    if (!key) return;
    bool down = event->type() == QEvent::KeyPress;
    bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // Bit 30: the key was down before; bits 30 and 31 are set on release.
    LPARAM flags = down ? (event->isAutoRepeat() ? 0x40000001 : 1) : (LPARAM)0xC0000001;
    // The key's state changes when the program takes the message.
    QtQueue([window, key, message, flags] {
        if (IsWindow(window) && IsWindowEnabled(window)) PostMessage(window, message, key, flags);
    });
}

class InputFilter : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        QEvent::Type type = event->type();
        if (IsInput(type)) return Input(widget, event);
        switch (type) {
        case QEvent::FocusIn:
            Focus(widget, static_cast<QFocusEvent*>(event)->reason());
            return false;
        case QEvent::WindowActivate:
            if (widget->isWindow()) Activated(widget);
            return false;
        case QEvent::Close:
            return Close(widget, static_cast<QCloseEvent*>(event));
        case QEvent::Resize:
            if (widget->isWindow() && event->spontaneous()) Resized(widget);
            return false;
        case QEvent::Move:
            if (widget->isWindow() && event->spontaneous()) Moved(widget);
            return false;
        case QEvent::WindowStateChange:
            if (widget->isWindow() && event->spontaneous()) StateChanged(widget);
            return false;
        default:
            return false;
        }
    }

  private:
    static bool Input(QWidget* widget, QEvent* event) {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            StrayRepeat(widget, static_cast<QKeyEvent*>(event)))
            return true;
        HWND top = TopLevelShown(widget);
        if (!top) return false;
        if (!IsWindowEnabled(top)) {
            if (event->type() == QEvent::MouseButtonPress) BringModalForward();
            return true;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        HWND window = QtWindowOfWidget(widget);
        if (IsDialog(top) && DialogKey(key->key()) && !KeepsEnter(widget, window)) {
            if (event->type() == QEvent::KeyPress) {
                // The dialog is used from the keyboard: the control the keys move the focus to
                // shows it, as the style draws the focus only after a keyboard focus change.
                widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                UINT vk = QtVirtualKey(key->key());
                HWND target = window;
                QtQueue([target, vk] { ZdUserKey(IsWindow(target) ? target : nullptr, vk); });
            }
            return true;
        }
        // A key a focused control leaves travels up to its parents; the window does not get it.
        QWidget* focus = QApplication::focusWidget();
        bool passedUp = focus && focus != widget && widget->isAncestorOf(focus);
        if (!passedUp && TakesKeys(widget, window)) {
            ForwardKey(window, key);
            return true;
        }
        // Shift, Ctrl and Alt reach the focused control as key messages too, so that the key
        // state the program reads follows the keyboard; the widget still gets them.
        if (!passedUp && window && IsModifier(key->key())) ForwardKey(window, key);
        return false;
    }

    static void Focus(QWidget* widget, Qt::FocusReason reason) {
        if (QtBackendState().syncing || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
            return;
        if (!TopLevelShown(widget)) return;
        HWND window = QtWindowOfWidget(widget);
        if (!window) return;
        QtQueue([window] {
            if (IsWindow(window) && GetFocus() != window && IsWindowVisible(window))
                SetFocus(window);
        });
    }

    static void Activated(QWidget* widget) {
        HWND window = TopLevelShown(widget);
        if (!window || QtBackendState().syncing) return;
        QtQueue([window] {
            if (!IsWindow(window) || GetActiveWindow() == window) return;
            if (!ZdUserActivate(window)) {
                // Refused (a modal dialog is open): the core's active window comes back.
                QtState& s = QtBackendState();
                s.lastActive = nullptr;
                if (QtWindow* active = QtRecord(GetActiveWindow()))
                    active->dirty |= ZD_CHANGE_ACTIVE;
            }
        });
    }

    static bool Close(QWidget* widget, QCloseEvent* event) {
        HWND window = TopLevelShown(widget);
        if (!window || !widget->isWindow()) return false;
        // The program decides whether its window closes.
        event->ignore();
        QtQueue([window] { ZdUserClose(window); });
        return true;
    }

    static void Resized(QWidget* widget) {
        HWND window = TopLevelShown(widget);
        QtWindow* r = QtRecord(window);
        if (!r || widget->isMinimized() || IsIconic(window)) return;
        int bar = r->menuBar && !r->menuBar->isHidden() ? r->menuBar->sizeHint().height() : 0;
        QSize client(widget->width(), widget->height() - bar);
        RECT now;
        GetClientRect(window, &now);
        if (client == QSize((int)now.right, (int)now.bottom)) return;
        RECT outer{0, 0, client.width(), client.height()};
        AdjustWindowRectEx(&outer, (DWORD)GetWindowLong(window, GWL_STYLE),
                           GetMenu(window) != nullptr, (DWORD)GetWindowLong(window, GWL_EXSTYLE));
        int width = (int)(outer.right - outer.left), height = (int)(outer.bottom - outer.top);
        QtQueue([window, width, height] { ZdUserResize(window, width, height); });
    }

    static void Moved(QWidget* widget) {
        HWND window = TopLevelShown(widget);
        if (!window || widget->isMinimized()) return;
        RECT now;
        GetWindowRect(window, &now);
        QPoint at = widget->pos();
        if (at == QPoint((int)now.left, (int)now.top)) return;
        QtQueue([window, at] {
            if (IsWindow(window))
                SetWindowPos(window, nullptr, at.x(), at.y(), 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
    }

    static void StateChanged(QWidget* widget) {
        HWND window = TopLevelShown(widget);
        if (!window) return;
        WPARAM command = 0;
        if (widget->isMinimized() && !IsIconic(window))
            command = SC_MINIMIZE;
        else if (!widget->isMinimized() && IsIconic(window))
            command = SC_RESTORE;
        else if (widget->isMaximized() && !IsZoomed(window))
            command = SC_MAXIMIZE;
        else if (!widget->isMaximized() && IsZoomed(window))
            command = SC_RESTORE;
        if (!command) return;
        QtQueue([window, command] {
            if (IsWindow(window)) PostMessage(window, WM_SYSCOMMAND, command, 0);
        });
    }
};

struct KeyPair {
    int qt;
    UINT vk;
};

constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, 0x13},         {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Semicolon, 0xBA},     {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},         {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},         {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},         {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},        {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},         {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},     {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},   {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},     {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},  {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},    {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_Exclam, '1'},         {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},     {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},        {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},      {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},      {Qt::Key_ParenRight, '0'},
};

} // namespace

void QtInstallInputFilter() {
    static InputFilter* filter = nullptr;
    if (filter) return;
    filter = new InputFilter();
    QCoreApplication::instance()->installEventFilter(filter);
}

UINT QtVirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return (UINT)('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (UINT)('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return (UINT)(VK_F1 + (key - Qt::Key_F1));
    for (const KeyPair& k : kKeys)
        if (k.qt == key) return k.vk;
    return 0;
}

WPARAM QtMouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}
