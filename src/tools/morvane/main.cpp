// The object editor's process entry: the Qt window layer, then the shell's entry point.
#include "platform/win32/qt/qt_backend.h"
#include "tools/morvane/morvane_program.h"

int main(int argc, char** argv) {
    QtBackendInstall(argc, argv);
    return RunShellProgram(morvaneProgram, argc, argv);
}
