// Build step: writes the terrain editor's start-folder content (pointer icon, default level,
// object package, demo level) into the program's folder. Usage: make_start_folder FOLDER
#include <cstdio>
#include <string>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "platform/win32/headless/headless.h"
#include "tools/fellmor/start_folder_content.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_start_folder FOLDER\n");
        return 2;
    }
    // The writers' messages, should one fail, go nowhere but the exit code.
    HeadlessInstall();
    ZD_MemInit();
    ZD_InstallMathSet(false);
    ZD_InitMaterials(1);
    std::string why;
    const bool written = WriteStartFolderContent(argv[1], &why);
    ZD_FreeMaterials();
    ZD_MemShutdown();
    if (!written) {
        fprintf(stderr, "make_start_folder: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
