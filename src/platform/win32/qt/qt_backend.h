// The Qt 6 backend of the window layer: real windows and widgets for the programs. A program's
// main installs it first thing; the headless backend serves the tests.
#pragma once

#include <functional>

#include "platform/win32/win_types.h"

class QUrl;
class QWidget;

// Starts Qt and makes it the window layer's backend: windows, message boxes, choosers, menus and
// presented frames. With no display to show windows on it says so and ends the program (exit
// code 1), unless QT_QPA_PLATFORM names a platform that needs none (offscreen). LC_NUMERIC stays
// "C" after Qt has set the locale from the environment.
void QtBackendInstall(int& argc, char** argv);

// Hands Qt's waiting input to the program: Qt's events are processed, then the user's actions
// they caused run (the program's procedures see them), then the widgets show the result. The
// message calls do this themselves; tests and screenshots call it to settle the screen.
void QtBackendProcessInput();
// Brings every widget up to date with the window layer, without running any input.
void QtBackendSync();
// The widget that shows a window (a top-level window's Qt window), or null.
QWidget* QtWidgetOf(HWND window);
// The widget of a window's client area (the same as QtWidgetOf for child windows), or null.
QWidget* QtClientWidgetOf(HWND window);
// Replaces the desktop's handler of the "open" verb and of help (for tests).
void QtSetOpenHandler(std::function<bool(const QUrl&)> handler);
