// Fuzz harness of a whole object package load: any bytes as a package HOSTILE.DAT, loaded as a
// level that lists it, another package (OTHER.DAT, the type Tree) and it again loads it. The
// package makes types of unique names whose LOD meshes are shared by file name and whose BSP
// model is the package's own; listed again it makes no type and gives no model to another
// package's type. Types can be placed; loading costs in proportion to the package's size, and
// nothing is left behind once the types are freed. The replay fails when its seeds load no type,
// share no mesh, build no BSP model, add no other package's type or place and copy no object of a
// mesh and of a BSP model.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "audio/sound_3d.h"
#include "bsp_fuzz.h"
#include "bsp/bsp_engine.h"
#include "chars/character_types.h"
#include "engine/core/memory.h"
#include "engine/files/library_handlers.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"
#include "fuzz_support.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "level/world/instance_editing.h"
#include "zdtest/hostile_files.h"
#include "zdtest/hostile_level.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

// Types of one name at most, of this package, sharing each LOD mesh file of it. (The names are
// checked against a set of their own, not through the list's index.)
void CheckTypes() {
    std::map<std::string, const ZD_OBJECT*> meshes;
    std::set<std::string> names;
    for (const OBJECT_TYPE* type = objectTypeList; type; type = type->next) {
        FuzzReached("a type loaded");
        FUZZ_CHECK(type->name[0] != 0 && strlen(type->name) <= 15);
        FUZZ_CHECK(names.insert(type->name).second);
        FUZZ_CHECK(strcmp(type->package, "HOSTILE.DAT") == 0 && type->loaded == 1);
        FUZZ_CHECK(!type->bspModel || type->next == nullptr);
        for (int k = 0; k < TYPE_LOD_MESHES; ++k) {
            if (!type->lodMeshes[k]) continue;
            std::string file = type->fileNames[k];
            for (char& c : file) c = (char)toupper((unsigned char)c);
            const auto [at, added] = meshes.emplace(file, type->lodMeshes[k]);
            if (!added) FuzzReached("a mesh file of two LOD slots");
            FUZZ_CHECK(added || at->second == type->lodMeshes[k]);
        }
    }
}

int CountTypes() {
    int n = 0;
    for (const OBJECT_TYPE* type = objectTypeList; type; type = type->next) ++n;
    return n;
}

// The instances placed: those showing a mesh and those showing a BSP model are counted apart.
int CountInstances(int* meshes, int* models) {
    int n = 0;
    *meshes = *models = 0;
    for (const OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        ++n;
        *meshes += i->meshEntity != nullptr;
        *models += i->bspEntity != nullptr;
    }
    return n;
}

} // namespace

// Each input may load a BSP room: the replay varies at most this many positions of a seed.
size_t FuzzReplayPositions() {
    return 200;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a type loaded", "a mesh file of two LOD slots", "a BSP model built",
                           "another package's type added", "an object of a mesh placed",
                           "an object of a BSP model placed", "placed objects copied"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    TgaBuilder icon(4, 4, 24);
    for (int i = 0; i < 16; ++i) icon.Pixel({0, 200, 0, 255});
    const std::vector<uint8_t> cube = ZdoCubeObject(4).Build();
    JmxBuilder forest;
    forest.Entry("[DESC].FM", "")
        .Entry("CUBE.ZDO", AsText(cube))
        .Entry("ICON.TGA", AsText(icon.bytes));
    forest.Entry("TREE.FM", "[DESCRIPTION]\nNAME: Tree\nLODMESH1: CUBE.ZDO\nLODMESH2: cube.zdo\n"
                            "ICON: ICON.TGA\nSCALE: 2 2 2\n[USER_VARIABLES]\nINTEGER: a\n\n");
    forest.Entry("BUSH.FM", "NAME: Bush\nLODMESH1: cube.zdo\nLODMESH3: MISSING.ZDO\n\n");
    forest.Entry("KNIGHT.FM", "NAME: Knight\nLODMESH1: knight.chr\n\n");
    forest.Entry("AGAIN.FM", "NAME: Bush\nSCALE: 5 5 5\n\n");
    return {forest.bytes, HostileBspRoomPackage()};
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_OBJECT_PACKAGE);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BspFuzzSetUp();
    WriteHostilePackages(std::vector<uint8_t>(data, data + size));
    const int blocks = ZD_MemBlockCount();
    InitBspEngine(64, 1000);
    ZDGFX_InitTextures(8);
    ZD_ResetMaterialState();
    ZD_InitMaterials(4);
    SND_CreateSampleTable(8);
    CHR_InitCharacterTypes(2);
    FuzzBeginCost();
    LoadObjectPackage("HOSTILE.DAT");
    FuzzCheckCost(size);
    FUZZ_CHECK(zdLibrary.libraryOpen == 0);
    CheckTypes();
    const int own = CountTypes();
    OBJECT_TYPE* last = GetLastType(objectTypeList);
    BSP_MODEL* model = last ? last->bspModel : nullptr;
    if (model) FuzzReached("a BSP model built");
    const bool treeWasOwn = FindTypeByName("Tree", objectTypeList) != nullptr;

    FuzzBeginCost();
    LoadObjectPackage("OTHER.DAT");
    LoadObjectPackage("HOSTILE.DAT");
    FuzzCheckCost(size);
    FUZZ_CHECK(CountTypes() == own + (treeWasOwn ? 0 : 1));
    OBJECT_TYPE* tree = FindTypeByName("Tree", objectTypeList);
    FUZZ_CHECK(tree != nullptr);
    if (!treeWasOwn) {
        FuzzReached("another package's type added");
        FUZZ_CHECK(tree->bspModel == nullptr && tree->lodMeshes[0] != nullptr);
    }
    if (last) FUZZ_CHECK(last->bspModel == model);

    // The first and the last types placed, as the editor places them one at a time, and copied:
    // each looks its type up by name at a cost that does not grow with the list.
    FuzzBeginCost();
    int placed = 0;
    for (OBJECT_TYPE* type = objectTypeList; type && placed < 64; type = type->next, ++placed)
        CreateInstance(type, 0, 0, 0);
    for (OBJECT_TYPE* type = GetTypeByIndex(std::max(placed, CountTypes() - 64), objectTypeList);
         type; type = type->next)
        CreateInstance(type, 0, 0, 0);
    int meshes, models;
    const int instances = CountInstances(&meshes, &models);
    if (meshes > 0) FuzzReached("an object of a mesh placed");
    if (models > 0) FuzzReached("an object of a BSP model placed");
    SelectAllInstances();
    DuplicateSelectedInstances();
    FuzzCheckCost(size);
    if (instances > 0 && CountInstances(&meshes, &models) > instances)
        FuzzReached("placed objects copied");
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    while (objectTypeList) RemoveTypeAt(0, &objectTypeList);

    CHR_FreeAllCharacterTypes();
    SND_FreeSampleTable();
    ShutdownBspEngine();
    ZD_FreeMaterials();
    ZDGFX_FreeAllTextures();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}
