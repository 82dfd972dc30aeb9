// Fuzz harness of the 3DS importer: any bytes as a 3DS file in memory, texture maps loaded. The
// object that comes back is checked (corners inside their segment, links inside the object, key
// counts backed by arrays, every value finite), posed and drawn in both pipelines, and written as
// an object file that reads back with the same counts; a refused file gives a reason; nothing
// stays allocated, and the import costs memory and steps in proportion to the file. The same
// bytes imported at a scale that overflows them, or at one that is no number, are refused or
// round-trip as well.
#include <cstring>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "fuzz_support.h"
#include "import_fuzz.h"
#include "import/import_state.h"
#include "import/importer_3ds.h"
#include "model_fuzz.h"
#include "zdtest/hostile_files.h"
#include "zdtest/tds_builder.h"

namespace {

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    FuzzStartRenderer();
    FuzzMakeTextureTable("wood.tga");
    strcpy(zdImport.textureExtension, "TGA");
}

bool Inside(const ZD_OBJECT* obj, const ZD_SEGMENT* link) {
    return !link || (link >= obj->segments && link < obj->segments + obj->segmentCount);
}

void CheckObject(const ZD_OBJECT* obj) {
    FUZZ_CHECK(obj->segmentCount >= 0 && obj->segmentCount <= ZD_IMPORT_MAX_SEGMENTS);
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        const ZD_SEGMENT& seg = obj->segments[s];
        FUZZ_CHECK(seg.index == s && seg.name);
        FUZZ_CHECK(Inside(obj, seg.child) && Inside(obj, seg.sibling) && Inside(obj, seg.parent));
        FUZZ_CHECK(seg.parent != &seg && seg.child != &seg);
        for (int32_t i = 0; i < seg.faceCount; i++)
            for (int k = 0; k < 3; k++) {
                const ZD_FACE& f = seg.faces[i];
                FUZZ_CHECK(f.cornerIndex[k] >= 0 && f.cornerIndex[k] < seg.vertexCount);
                FUZZ_CHECK(f.corner[k] == &seg.vertices[f.cornerIndex[k]]);
            }
        for (int32_t v = 0; v < seg.vertexCount; v++)
            FUZZ_CHECK(seg.vertices[v].work == &seg.work[v]);
        FUZZ_CHECK(seg.positionKeyCount == 0 || seg.positionKeys);
        FUZZ_CHECK(seg.rotationKeyCount == 0 || seg.rotationKeys);
        FUZZ_CHECK(seg.scaleKeyCount == 0 || seg.scaleKeys);
    }
}

// The input as a memory file, for imports at other scales.
ZD_MEMFILE* input = nullptr;

TdsKey Key(uint32_t frame, float a, float b, float c, float d = 0, uint16_t flags = 0) {
    TdsKey k;
    k.frame = frame;
    k.flags = flags;
    k.tcb[0] = 0.5f;
    k.value[0] = a, k.value[1] = b, k.value[2] = c, k.value[3] = d;
    return k;
}

} // namespace

// Seeds: small files with meshes, groups, mapping, materials with maps, a camera, and a
// keyframer with a hierarchy, a dummy and every track.
std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    TdsFile plain;
    TdsObject box;
    box.name = "box";
    TdsMesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 3}};
    m.groups = {{"red", {0}}};
    m.uv = {{0, 0}, {1, 0}, {0, 1}};
    m.hasMatrix = true;
    box.meshes = {m};
    plain.materials = {{"red", true, {1, 0, 0}, "", ""}};
    plain.objects = {box};

    TdsFile animated;
    animated.materials = {{"wood", false, {0.5f, 0.5f, 0.5f}, "wood.gif", "sky.gif"}};
    TdsObject arm = box;
    arm.name = "arm";
    TdsObject cam;
    cam.name = "cam";
    cam.hasCamera = true;
    animated.objects = {box, arm, cam};
    animated.hasKeyframer = true;
    TdsNode root;
    root.id = 0;
    root.name = "box";
    root.hasPivot = true;
    root.position.present = true;
    root.position.keys = {Key(0, 1, 2, 3), Key(10, 4, 5, 6, 0, 0x07)};
    root.rotation.present = true;
    root.rotation.keys = {Key(0, 0, 0, 0, 1), Key(10, 1, 0, 0, 1)};
    TdsNode dummy;
    dummy.id = 1;
    dummy.name = "$$$DUMMY";
    dummy.parent = 0;
    TdsNode child;
    child.id = 2;
    child.name = "arm";
    child.parent = 1;
    child.scale.present = true;
    child.scale.keys = {Key(5, 1, 1, 1)};
    TdsNode eye;
    eye.kind = TDS_CAMERA_NODE;
    eye.name = "cam";
    eye.position.present = true;
    eye.position.keys = {Key(0, 0, 0, 0)};
    eye.fov.present = true;
    eye.fov.keys = {Key(0, 45, 0, 0), Key(20, 60, 0, 0)};
    TdsNode aim = eye;
    aim.kind = TDS_TARGET_NODE;
    animated.nodes = {root, dummy, child, eye, aim};
    return {plain.Build(), animated.Build()};
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_3DS);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    ZD_InitMaterials(4);
    const int blocks = ZD_MemBlockCount();
    FuzzBeginCost();
    // A copy of exactly the input, as the memory file's content.
    char* copy = (char*)ZD_MALLOC((int)size);
    if (size) memcpy(copy, data, size);
    ZD_MEMFILE file = {copy, copy, (int32_t)size, 0};
    ZD_OBJECT* obj = ZD_Load3DSMemFile(&file, 1.5f, 0);
    if (obj) {
        CheckObject(obj);
        CheckImportedObject(obj);
        ZD_MakePaletteMaterials();
        FuzzDrawObject(obj);
    } else {
        FUZZ_CHECK(ZD_ImportError()[0] != 0);
    }
    FuzzCheckCost(size);
    if (obj) {
        CheckObjectFileRoundTrip(obj);
        ZD_FreeObject(obj);
        input = &file;
        CheckImportAtHostileScales(size, [](float scale) {
            *input = ZD_MEMFILE{input->data, input->data, input->size, 0};
            return ZD_Load3DSMemFile(input, scale, 0);
        });
    }
    ZD_FREE(copy);
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    // Materials the file added go with their table, and so do the records it added for maps
    // that did not load.
    ZD_FreeMaterials();
    FuzzFreeAddedTextures();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks - 1);
    return 0;
}
