// Build step: writes the light icon "pointer.zdo" through the engine's ZDO writer, so the start
// folder of a fresh build holds it. Usage: make_pointer_zdo OUTPUT
#include <cstdio>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "import/zdo_writer.h"
#include "tools/morvane/light_icon_model.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_pointer_zdo OUTPUT\n");
        return 2;
    }
    ZD_MemInit();
    ZD_InstallMathSet(false);
    ZD_InitMaterials(1);
    ZD_OBJECT* icon = MakeLightIconObject();
    const int saved = icon ? SaveZDO(argv[1], icon, ZD_SAVE_SOFTWARE) : 0;
    ZD_FreeObject(icon);
    ZD_FreeMaterials();
    ZD_MemShutdown();
    if (!saved) {
        fprintf(stderr, "make_pointer_zdo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
