// Fuzz harness of the ZDO reader: any bytes as an object file. A file is refused or gives an
// object whose every pointer and index stays inside its arrays; the object is posed and drawn
// in both pipelines and freed, nothing is left behind, and the whole costs memory and steps in
// proportion to the file.
#include <cstring>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "engine/zdo_reader.h"
#include "fuzz_support.h"
#include "model_fuzz.h"
#include "render/shading_types.h"
#include "zdtest/hostile_files.h"
#include "zdtest/shader_lists.h"
#include "zdtest/zdo_builder.h"

namespace {

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    FuzzStartRenderer();
    FuzzMakeTextureTable("wood.bmp");
    ZD_ResetMaterialState();
    ZD_ResetCameraState();
    ZD_ResetShaderState();
}

// Every pointer of a loaded object points into its own arrays.
void CheckObject(const ZD_OBJECT* obj) {
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        const ZD_SEGMENT* seg = &obj->segments[s];
        FUZZ_CHECK(seg->index == s || !seg->name);
        for (int32_t f = 0; f < seg->faceCount; ++f)
            for (int c = 0; c < 3; ++c) {
                FUZZ_CHECK(seg->faces[f].cornerIndex[c] < seg->vertexCount);
                FUZZ_CHECK(seg->faces[f].corner[c] == &seg->vertices[seg->faces[f].cornerIndex[c]]);
            }
        for (int32_t v = 0; v < seg->vertexCount; ++v)
            FUZZ_CHECK(seg->vertices[v].work == &seg->work[v]);
        // The last float of every extra set is there (the sanitizers see a short array).
        for (int k = 0; k < seg->extraUVCount && seg->faceCount > 0; ++k) {
            volatile float last = seg->extraUV[k][6 * seg->faceCount - 1];
            (void)last;
        }
        if (seg->collapseMap)
            for (int32_t v = 0; v < seg->vertexCount; ++v)
                FUZZ_CHECK(seg->collapseMap[v] >= 0 && seg->collapseMap[v] < seg->vertexCount);
        // Child and sibling walks end.
        int32_t steps = 0;
        for (const ZD_SEGMENT* at = seg; at; at = at->child ? at->child : at->sibling)
            FUZZ_CHECK(++steps <= obj->segmentCount + 1);
        if (!obj->tnl) continue;
        const ZD_TNL_SEGMENT* t = &obj->tnl[s];
        for (int32_t g = 0; g < t->groupCount; ++g)
            for (const ZD_TNL_NODE* n = t->groups[g].nodes; n; n = n->next)
                for (int32_t i = 0; i < n->indexCount; ++i)
                    FUZZ_CHECK(n->indexCopy[i] < n->vertexCount);
    }
}

// Seeds: small objects with every kind of chunk.
ZdoObject SeedObject() {
    ZdoObject file;
    file.textures = {{"wood.bmp", 0, 0, 255, 0}, {"missing.bmp", 1, 1, 3, 1}};
    ZdoMaterial a, b;
    a.name = "a";
    a.textures[1] = 1;
    a.vertexShader = std::string("vs"); // from a temporary: GCC 12 misjudges a literal copied here
    b.name = "b";
    b.omit = {0x2102, 0x2116};
    file.materials = {a, b};
    ZdoSegment s = ZdoGridSegment("grid", 1, 1, 1);
    s.child = 1;
    s.extraUV = {std::vector<float>(12, 0.25f)};
    s.collapseMap = {0, 0, 1, 2};
    s.collapseOrder = {3, 2, 1, 0};
    ZdoRotationKey r0, r1;
    r1.frame = 10;
    r1.delta[2] = 0.7071f, r1.delta[3] = 0.7071f;
    s.rotationKeys = {r0, r1};
    ZdoVectorKey p0, p1;
    p1.frame = 20;
    p1.value[0] = 5;
    s.positionKeys = {p0, p1};
    ZdoSegment t = ZdoGridSegment("leaf", 1, 1);
    t.parent = 0;
    t.flags = 0x002; // has a parent
    t.hasTnl = true;
    ZdoTnlNode node;
    node.fvf = 0x002;
    node.stride = 12;
    node.vertexCount = 3;
    node.segmentVertex = {0, 1, 2};
    node.vertexData.assign(36, 1);
    node.indices = {0, 1, 2};
    t.tnl.groups = {{0, {node}}};
    file.segments = {s, t};
    return file;
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    // A textured quad, two-sided: the seed whose frames draw in both pipelines (the seed object's
    // materials are wireframes of unflagged edges, which the software pipeline does not draw; the
    // camera's object has no segment).
    ZdoObject plain;
    ZdoMaterial textured;
    textured.name = "t";
    textured.type = T_TEXTURED;
    textured.twoSided = 1;
    plain.materials = {textured};
    plain.segments = {ZdoGridSegment("quad", 1, 1)};
    ZdoObject camera;
    camera.hasCamera = true;
    camera.camera.keys = {ZdoCameraKey{}};
    camera.pixelShaders = {{"ps", 0, "ps.1.1\nmov r0, v0\n", {{0, 1, {1, 2, 3, 4}}}}};
    camera.vertexShaders = {{"vs", 1, "vs.1.1\nmov oPos, v0\n", "", "REG 0 FLOAT3\n", {}}};
    return {plain.Build(), SeedObject().Build(), camera.Build()};
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_ZDO);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    ZD_InitMaterials(4);
    int blocks = ZD_MemBlockCount();
    FuzzBeginCost();
    // A copy of exactly the input, as the memory file's content.
    char* copy = (char*)ZD_MALLOC((int)size);
    if (size) memcpy(copy, data, size);
    ZD_MEMFILE file = {copy, copy, (int32_t)size, 0};
    ZD_OBJECT* obj = ZD_LoadZDOMemFile(&file, 0);
    ZD_FREE(copy);
    if (obj) {
        CheckObject(obj);
        FuzzDrawObject(obj);
        ZD_FreeObject(obj);
    }
    FuzzCheckCost(size);
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    FreeShaderLists();
    // Materials the file added go with their table, and so do the records it added for
    // textures that did not load.
    ZD_FreeMaterials();
    FuzzFreeAddedTextures();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks - 1);
    return 0;
}
