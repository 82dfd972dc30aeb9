// The BSP engine's state and placed models.
#include "bsp/bsp_engine.h"

#include <cstring>
#include <type_traits>

#include "bsp/bsp_model.h"
#include "engine/core/memory.h"
#include "engine/math/matrix.h"

BSP_ENGINE_STATE bspEngine;

namespace {

// The name-table callbacks see the whole fixed shader array. A slot counts as named when its first
// name character is not zero.
const void* ShaderEntries(int32_t* slotCount) {
    *slotCount = BSP_MAX_SHADERS;
    return bspEngine.shaders.entries;
}

const char* ShaderName(int32_t slot) {
    const char* name = bspEngine.shaders.entries[slot].name;
    return name[0] ? name : nullptr;
}

// Identity folding, so shader names are compared with case kept.
int KeepCase(int c) {
    return c;
}

ZD_NAME_CHAINS shaderChains;

// Ties the callbacks and the hash chains kept here into the table description that every
// name-index call below passes.
constexpr ZD_NAME_TABLE kShaderNames = {"BSP shader",    ShaderEntries, ShaderName,
                                        BSP_SHADER_NAME, KeepCase,      &shaderChains};

// The rotation matrix is rebuilt from the entity's angles on every call.
void Rotate(const BSP_ENTITY* e, const float p[3], float out[3], bool inverse) {
    ZD_MATRIX r;
    ZD_MatrixRotation(&r, e->rotation[0], e->rotation[1], e->rotation[2]);
    RotateByMatrix(&r, p, out, inverse);
}

} // namespace

// q collects all three results before the copy, so out may be the same array as p. The forward
// form sums p against column c (m[c], m[4 + c], m[8 + c]), and the inverse sums against row c.
void RotateByMatrix(const ZD_MATRIX* r, const float p[3], float out[3], bool inverse) {
    float q[3];
    for (int c = 0; c < 3; ++c)
        q[c] = inverse ? p[0] * r->m[4 * c] + p[1] * r->m[4 * c + 1] + p[2] * r->m[4 * c + 2]
                       : p[0] * r->m[c] + p[1] * r->m[4 + c] + p[2] * r->m[8 + c];
    memcpy(out, q, sizeof q);
}

// The record holds the shader table (megabytes), so it starts zero-filled rather than from a
// copy; nothing in it may need a constructor.
static_assert(std::is_trivial_v<BSP_ENGINE_STATE>);

// The list and the shaders are freed before the memset, which would otherwise lose their pointers.
// drawRun is then set again because its material must start at -1, not 0.
void ResetBspEngineState() {
    if (bspEngine.visibleFaces) ZD_FREE(bspEngine.visibleFaces);
    EmptyBspShaders();
    memset(&bspEngine, 0, sizeof bspEngine);
    bspEngine.drawRun = BSP_DRAW_RUN_START;
}

void InitBspEngine(int32_t visibleCapacity, int32_t indexCapacity) {
    ResetBspEngineState();
    if (visibleCapacity > 0) {
        bspEngine.visibleFaces = (int32_t*)ZD_MALLOC((int64_t)visibleCapacity * 4);
        // A failed or non-positive request leaves visibleCapacity at 0.
        if (bspEngine.visibleFaces) bspEngine.visibleCapacity = visibleCapacity;
    }
    bspEngine.indexCapacity = indexCapacity > 0 ? indexCapacity : 0;
}

void ShutdownBspEngine() {
    ResetBspEngineState();
}

void EmptyBspShaders() {
    for (BSP_SHADER& e : bspEngine.shaders.entries) {
        if (e.shader) ZD_FREE(e.shader);
        e = BSP_SHADER{};
    }
    bspEngine.shaders.count = 0;
    ZD_FreeNameIndex(&bspEngine.shaderIndex, kShaderNames);
}

int32_t FindBspShaderEntry(const char* name) {
    const int32_t entry = ZD_FindIndexedName(&bspEngine.shaderIndex, kShaderNames, name);
    // Named entries lie below the count; the lowest of the name answers for all of them.
    return entry < bspEngine.shaders.count ? entry : -1;
}

int32_t FirstFreeBspShaderEntry() {
    return ZD_FirstFreeIndexedSlot(&bspEngine.shaderIndex, kShaderNames);
}

void IndexBspShaderEntry(int32_t entry) {
    ZD_IndexNamedSlot(&bspEngine.shaderIndex, kShaderNames, entry);
}

void AdvanceBspClock(int32_t ticks) {
    // The clock wraps within the positive range instead of overflowing.
    const int64_t next = (int64_t)bspEngine.clock + (ticks > 0 ? ticks : 0);
    bspEngine.clock = (int32_t)(next % 0x40000000);
}

BSP_ENTITY* CreateBspEntity(BSP_MODEL* model) {
    if (!model) return nullptr;
    BSP_ENTITY* e = (BSP_ENTITY*)ZD_MALLOC(sizeof(BSP_ENTITY));
    if (!e) return nullptr;
    e->model = model;
    e->scale = 1.0f;
    return e;
}

void RotateBspEntity(BSP_ENTITY* e, float dx, float dy, float dz) {
    if (!e) return;
    e->rotation[0] += dx;
    e->rotation[1] += dy;
    e->rotation[2] += dz;
}

void SetBspEntityScale(BSP_ENTITY* e, float scale) {
    if (e) e->scale = scale;
}

void FreeBspEntity(BSP_ENTITY* e) {
    if (!e) return;
    // Cleared so the engine never holds a pointer to the freed entity.
    if (bspEngine.currentEntity == e) bspEngine.currentEntity = nullptr;
    ZD_FREE(e);
}

void WorldToBspModel(const BSP_ENTITY* e, const float world[3], float out[3]) {
    // Only the position and rotation are undone; the scale is not applied.
    const float p[3] = {world[0] - e->position[0], world[1] - e->position[1],
                        world[2] - e->position[2]};
    Rotate(e, p, out, true);
}

void BspModelToWorld(const BSP_ENTITY* e, const float model[3], float out[3]) {
    float p[3];
    Rotate(e, model, p, false);
    for (int i = 0; i < 3; ++i) out[i] = p[i] + e->position[i];
}

void BspDirectionToWorld(const BSP_ENTITY* e, const float model[3], float out[3]) {
    Rotate(e, model, out, false);
}
