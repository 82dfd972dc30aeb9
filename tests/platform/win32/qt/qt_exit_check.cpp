// A program of the Qt backend that ends as the editors end on File > Exit: it shows a window with
// text (which starts fontconfig, and D-Bus where the platform has it), lets Qt draw it, and
// returns 0. It links what the editors link and nothing of the tests' support, so that under the
// sanitized build's leak check it ends with 0 only when the backend itself tells the check which
// leaks of the libraries Qt starts are not ours.
#include <QApplication>
#include <QLabel>
#include <cstdio>

#include "platform/win32/qt/qt_backend.h"

int main(int argc, char** argv) {
    QtBackendInstall(argc, argv);
    QLabel label("Morvane, Tavrine, Fellmoor Vistrel");
    label.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const bool drawn = !label.grab().isNull();
    printf("%s\n", drawn ? "1 passed, 0 failed" : "0 passed, 1 failed");
    return drawn ? 0 : 1;
}
