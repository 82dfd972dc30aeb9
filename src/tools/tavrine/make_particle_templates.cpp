// Build step: writes the particle-effect templates "particle.zdo" (through the engine's ZDO
// writer) and "particle.anm" into a folder, so the start folder of a fresh build holds them.
// Usage: make_particle_templates FOLDER
#include <cstdio>
#include <string>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/object.h"
#include "import/zdo_writer.h"
#include "platform/win32/replacement_file.h"
#include "tools/tavrine/particle_templates.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_particle_templates FOLDER\n");
        return 2;
    }
    ZD_MemInit();
    ZD_InstallMathSet(false);
    ZD_InitMaterials(1);
    const std::string folder = argv[1];
    ZD_OBJECT* spark = MakeParticleTemplateObject();
    int written = spark ? SaveZDO((folder + "/particle.zdo").c_str(), spark, ZD_SAVE_SOFTWARE) : 0;
    if (written) {
        const std::vector<uint8_t> motion = ParticleTemplateMotionFile(spark);
        ZdReplacement file;
        written = ZdReplacementOpen(&file, (folder + "/particle.anm").c_str()) &&
                  ZdReplacementWrite(&file, motion.data(), motion.size()) &&
                  ZdReplacementCommit(&file);
        ZdReplacementAbandon(&file);
    }
    ZD_FreeObject(spark);
    ZD_FreeMaterials();
    ZD_MemShutdown();
    if (!written) {
        fprintf(stderr, "make_particle_templates: cannot write the templates into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
