// Helpers of the Qt backend's tests: the backend under the offscreen platform, settling the
// screen, finding the widget of a window, and acting while the program waits in a modal loop.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/win32/qt/qt_backend.h"
#include "platform/win32/windows.h"

// Installs the Qt backend (once per process) with QT_QPA_PLATFORM=offscreen.
void InstallQtBackend();
// Hands Qt's input to the program until nothing more is waiting.
void Settle();
// The widget of a window as a given Qt class, or null.
template <class W> W* WidgetOf(HWND window) {
    return qobject_cast<W*>(QtClientWidgetOf(window));
}
// Does `act` once `ready` holds, from inside whatever loop the program waits in next (a modal
// dialog, a message box, a chooser, a pop-up menu). When it never holds, the test fails naming
// the window the program waited in, the waiting loop is ended and `giveUp` runs: a program
// with a loop of its own (a frame loop) is told there to end, so that no test hangs.
void WhenReady(std::function<bool()> ready, std::function<void()> act,
               std::function<void()> giveUp = nullptr);
// The point at the middle of a widget.
inline QPoint Middle(const QWidget* widget) {
    return widget->rect().center();
}
