// Fuzz harness of the LWS importer: any bytes as a scene file beside two LWO2 objects. The
// combined object that comes back is checked (links inside it and without loops, keys backed by
// arrays, the camera's target a segment of it), posed and drawn in both pipelines, and written as
// an object file that reads back with the same counts, also when imported at a scale that
// overflows it or is no number; a refused scene gives a reason and leaves the cameras and the
// material table as they were; nothing stays allocated, and the import costs memory and steps in
// proportion to the scene and its objects.
#include <cstring>

#include "engine/core/driver_table.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "fuzz_support.h"
#include "import/import_state.h"
#include "import/lws_importer.h"
#include "import_fuzz.h"
#include "model_fuzz.h"
#include "zdtest/lwo_builder.h"

namespace {

int LoadTextureStub(const char*) {
    return -4;
}

// The objects every scene can load: a.lwo (a quad with a surface) and b.lwo (a triangle).
void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    FuzzStartRenderer();
    zdDriver.ZDGFX_LoadTexture = LoadTextureStub;
    LwoFile a;
    a.tags = {"paint"};
    LwoLayer quad = LwoPolygonLayer({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 1, 2, 3}});
    quad.surfaceTags = {{0, 0}};
    a.layers = {quad};
    LwoSurface paint;
    paint.name = "paint";
    a.surfaces = {paint};
    LwoFile b;
    b.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})};
    const std::vector<uint8_t> bytesA = a.Build(), bytesB = b.Build();
    FuzzWriteFile("a.lwo", bytesA.data(), bytesA.size());
    FuzzWriteFile("b.lwo", bytesB.data(), bytesB.size());
}

std::vector<uint8_t> Text(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

// Seeds: a scene with both objects, a null object, parents, a pivot and a looping camera that
// aims at an object; a small scene with CR LF line ends.
std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const std::string scene = "LWSC\n1\nLastFrame 30\n"
                              "LoadObject a.lwo\nObjectMotion\n 9\n 2\n"
                              "0 0 0 0 0 0 1 1 1\n0 0 0 0 0\n"
                              "1 2 3 90 45 10 2 2 2\n30 1 .5 0 -.5\n"
                              "EndBehavior 2\nShadowOptions\n"
                              "AddNullObject H\nObjectMotion\n 9\n 1\n"
                              "0 1 0 0 0 0 1 1 1\n0 0 0 0 0\n"
                              "ParentObject 1\nPivotPoint 0 1 0\n"
                              "LoadObject \"b.lwo\"\nObjectMotion\n 9\n 0\nParentObject 2\n"
                              "ShowCamera\nCameraMotion\n 9\n 2\n"
                              "0 0 -5\n0 0 0 0 0\n0 5 -5\n30 0 0 0 0\n"
                              "EndBehavior 2\nTargetObject 3\n";
    const std::string small = "LWSC\r\n1\r\nAddNullObject N\r\nObjectMotion\r\n  9\r\n  1\r\n"
                              "  1 1 1 0 0 0 1 1 1\r\n  5 0 0 0 0\r\n";
    // A parent whose own parent is no object of the scene.
    const std::string parents = "LWSC\n1\nAddNullObject A\nParentObject 2\n"
                                "AddNullObject B\nParentObject 9\n";
    return {Text(scene), Text(small), Text(parents)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    ZD_InitMaterials(4);
    ZD_CAMERA* before = ZD_InitCamera(ZD_AllocCamera());
    ZD_AddCamera(before);
    const int blocks = ZD_MemBlockCount();
    FuzzBeginCost();
    FuzzWriteFile("s.lws", data, size);
    ZD_OBJECT* obj = ZD_LoadLWS("s.lws", 2.0f, 0);
    if (obj) {
        CheckImportedObject(obj);
        for (int32_t s = 0; s < obj->segmentCount; s++) FUZZ_CHECK(obj->segments[s].name);
        for (ZD_CAMERA* cam = ZD_GetCameraList(); cam; cam = cam->next) {
            FUZZ_CHECK(cam->keyCount == 0 || cam->keys);
            if (cam->flags & ZD_CAMERA_TARGET_SEGMENT)
                FUZZ_CHECK(cam->reserved[1] >= 0 && cam->reserved[1] < obj->segmentCount);
        }
        ZD_MakePaletteMaterials();
        FuzzDrawObject(obj);
        FuzzCheckCost(size);
        CheckObjectFileRoundTrip(obj);
        ZD_FreeObject(obj);
        CheckImportAtHostileScales(size, [](float scale) { return ZD_LoadLWS("s.lws", scale, 0); });
    } else {
        FUZZ_CHECK(ZD_ImportError()[0] != 0);
        FUZZ_CHECK(ZD_GetCameraList() == before && !before->next);
        for (int32_t i = 0; i < zdMaterials.materialCount; i++)
            FUZZ_CHECK(zdMaterials.materials[i].name[0] == 0);
        FUZZ_CHECK(ZD_MemBlockCount() == blocks);
        FuzzCheckCost(size);
    }
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    ZD_FreeMaterials();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks - 2);
    return 0;
}
