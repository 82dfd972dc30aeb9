// Helpers of the Qt backend's tests.
#include "zdtest/qt_test_support.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "platform/win32/window_backend.h"

namespace {

// Ends whatever the program waits in: Qt's own dialogs and menus, then the window layer's
// innermost modal dialog.
void EndWaiting() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
    }
    const std::vector<HWND>& modals = ZdModalWindows();
    if (!modals.empty()) {
        HWND top = modals.back();
        EndDialog(top, -1);
        PostMessage(top, WM_COMMAND, IDCANCEL, 0);
    }
}

// What the program waits in now, for a failure to name: a wait that never ends is most often a
// different window (a message box the program raised on the way) that was open instead.
std::string WaitingIn() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) modal = QApplication::activePopupWidget();
    if (!modal) {
        const std::vector<HWND>& modals = ZdModalWindows();
        if (modals.empty()) return "the program's own loop";
        char title[256] = "";
        GetWindowText(modals.back(), title, (int)sizeof(title));
        return std::string("the modal dialog \"") + title + "\"";
    }
    std::string text = std::string("a ") + modal->metaObject()->className() + " \"" +
                       modal->windowTitle().toStdString() + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        text += " saying \"" + box->text().toStdString() + "\"";
    return text;
}

void Try(std::function<bool()> ready, std::function<void()> act, std::function<void()> giveUp,
         int triesLeft) {
    if (ready()) {
        act();
        return;
    }
    if (triesLeft == 0) {
        ADD_FAILURE() << "the awaited window never appeared; the program waited in " << WaitingIn();
        EndWaiting();
        if (giveUp) giveUp();
        return;
    }
    QTimer::singleShot(0, [=] { Try(ready, act, giveUp, triesLeft - 1); });
}

// The offscreen platform says what it cannot do (stacking, grabbing); tests need not hear it.
QtMessageHandler g_standard = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    if (g_standard)
        g_standard(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void InstallQtBackend() {
    static int argc = 1;
    static char name[] = "qt_backend_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QtBackendInstall(argc, argv);
    static bool quiet = false;
    if (!quiet) {
        quiet = true;
        g_standard = qInstallMessageHandler(QuietHandler);
    }
}

void Settle() {
    // The program's loop: modeless dialogs get their keyboard interface.
    for (int round = 0; round < 3; ++round) {
        QtBackendProcessInput();
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage((int)msg.wParam);
                break;
            }
            HWND top = GetAncestor(msg.hwnd, GA_ROOT);
            char name[16] = "";
            GetClassName(top, name, (int)sizeof(name));
            if (strcmp(name, WC_DIALOG) == 0 && IsDialogMessage(top, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    QtBackendProcessInput();
}

void WhenReady(std::function<bool()> ready, std::function<void()> act,
               std::function<void()> giveUp) {
    // Each try is one turn of the event loop; a few thousand turns take well under a second.
    QTimer::singleShot(0, [=] { Try(ready, act, giveUp, 5000); });
}
