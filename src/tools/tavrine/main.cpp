// The character editor's process entry: the Qt window layer, then the shell's entry point.
#include "platform/win32/qt/qt_backend.h"
#include "tools/tavrine/tavrine_program.h"

int main(int argc, char** argv) {
    QtBackendInstall(argc, argv);
    return RunShellProgram(tavrineProgram, argc, argv);
}
