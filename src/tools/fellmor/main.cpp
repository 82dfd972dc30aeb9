// The terrain editor's process entry: the Qt window layer, then the shell's entry point.
#include "platform/win32/qt/qt_backend.h"
#include "tools/fellmor/fellmor_program.h"

int main(int argc, char** argv) {
    QtBackendInstall(argc, argv);
    return RunShellProgram(fellmorProgram, argc, argv);
}
