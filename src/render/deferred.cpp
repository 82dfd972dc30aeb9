// Deferred triangles, depth sorting and the frame.
#include "render/deferred.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/deferred_triangle.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/device/device_setup.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/textures/texture_table.h"
#include "render/fog.h"
#include "render/method_frame.h"
#include "render/shading_types.h"
#include "render/triangle_submission.h"

namespace {

// Indexed by ZD_DEFERRED_ORDER, KEYS, WORK1 and WORK2, each one int32_t per entry.
int32_t* DeferredArray(int which) {
    return zdEngine.deferredArrays[which];
}

// A float rounded to the nearest integer, kept inside the 32-bit range (NaN gives 0).
int32_t RoundKey(float value) {
    // NaN fails value == value.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so anything from it upwards saturates;
    // -2147483648 is exactly INT32_MIN.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return (int32_t)lrintf(value);
}

// Makes room for one more entry; false when the list cannot grow.
bool EnsureFreeEntry() {
    ZD_ENGINE_STATE& e = zdEngine;
    // There is room only when records exist and count is below capacity; otherwise the list grows
    // once by 100 entries.
    if (e.deferredRecords && e.deferredCount < e.deferredCapacity) return true;
    return ZD_GrowDeferredList() && e.deferredCount < e.deferredCapacity;
}

// Writes the current triangle's key, material and counts into the next entry and counts it;
// null when there is no room.
ZD_DEFERRED_TRI* NextEntry(float z0, float z1, float z2) {
    if (!EnsureFreeEntry()) return nullptr;
    ZD_ENGINE_STATE& e = zdEngine;
    const int32_t n = e.deferredCount;
    int32_t key;
    // Mode 0 writes no key; DrawDeferredList then draws in store order and never reads the keys.
    if (ZD_DepthKey(z0, z1, z2, &key)) DeferredArray(ZD_DEFERRED_KEYS)[n] = key;
    ZD_DEFERRED_TRI* record = &e.deferredRecords[n];
    record->materialIndex = zdRenderState.materialIndex;
    record->layerCount = zdRenderState.layerCount;
    // The layer-set count is kept in one byte per entry.
    e.deferredFlags[n] = (uint8_t)zdRenderState.layerSetCount;
    return record;
}

// Counts the entry just written; a full list grows so that the next store finds room.
void CommitEntry() {
    ZD_ENGINE_STATE& e = zdEngine;
    ++e.deferredCount;
    // Grows eagerly. A failure is not reported here; the next EnsureFreeEntry tries again and
    // drops the triangle if it still fails.
    if (e.deferredCount >= e.deferredCapacity) ZD_GrowDeferredList();
}

// One radix pass: entries of `from` placed into `to` by byte `shift` / 8 of their key,
// largest byte first, keeping their order within a byte value.
void RadixPass(const int32_t* keys, const int32_t* from, int32_t* to, int32_t n, int shift) {
    // Counting sort on one byte, stable, largest byte first. For bytes {5,9,5}: place[9] = 0 and
    // place[5] = 1, so the order becomes entries 1, 0, 2. Bytes are read from the key as unsigned.
    int32_t count[256] = {};
    for (int32_t i = 0; i < n; ++i) ++count[((uint32_t)keys[i] >> shift) & 0xFF];
    int32_t place[256];
    int32_t atOrBelow = 0;
    for (int b = 0; b < 256; ++b) {
        atOrBelow += count[b];
        place[b] = n - atOrBelow;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t entry = from ? from[i] : i;
        to[place[((uint32_t)keys[entry] >> shift) & 0xFF]++] = entry;
    }
}

// Draws the list as ZD_EndScene and ZD_FlushDeferred share it; `endScene` ends the device scene
// after the triangles.
void DrawDeferredList(bool endScene) {
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_ENGINE_STATE& e = zdEngine;
    IDirect3DDevice8* device = e.device;
    const int32_t mode = rs.transformMode;
    // Deferred vertices are drawn in the TL vertex format. Transform mode 1 is dropped to 0 around
    // the draw and restored at the end.
    if (mode == 1) {
        rs.transformMode = 0;
        ZD_ApplyTransformMode(0);
    }
    const int32_t count = e.deferredCount;
    if (count > 0 && device) {
        ZD_SetVertexFormat(ZD_FVF_TLVERTEX);
        const int32_t* order = nullptr;
        // With a key mode set, entries are drawn in sorted order, largest key first. Two passes
        // (low 16 bits) are used when far is below 65536, four otherwise.
        if (zdSettings.depthKeyMode != 0) {
            const ZD_CAMERA* camera = zdCameraState.currentCamera;
            if (camera && camera->far >= 65536.0f)
                ZD_SortDeferred32(count);
            else
                ZD_SortDeferred16(count);
            order = DeferredArray(ZD_DEFERRED_ORDER);
        }
        for (int32_t i = 0; i < count; ++i) {
            const int32_t entry = order ? order[i] : i;
            const ZD_DEFERRED_TRI& record = e.deferredRecords[entry];
            // Entries whose material index is out of range, or whose shading type has no method,
            // are skipped.
            if (record.materialIndex < 0 || record.materialIndex >= zdMaterials.materialCount)
                continue;
            ZD_MATERIAL* material = &zdMaterials.materials[record.materialIndex];
            const int32_t type = material->shadingType;
            if (!ZD_TypeHasMethod(type)) continue;
            // Render state is rebuilt from the record. setStates = 1 makes the method set device
            // states and makes clipping leaves draw instead of deferring again.
            rs.layerSetCount = e.deferredFlags[entry];
            rs.material = material;
            rs.materialIndex = (uint16_t)record.materialIndex;
            rs.type = type;
            rs.layerCount = record.layerCount;
            material->stageCount = (uint8_t)record.layerCount;
            rs.setStates = 1;
            rs.computeVertexData = 0;
            rs.passCount = e.passCount[type];
            rs.bumpSlot = e.bumpSlot[type];
            const ZD_LAYER_VERTEX* v = record.vertex;
            // Passes run from 1 to passCount; a type with passCount 0 draws nothing.
            for (rs.pass = 1; rs.pass <= rs.passCount; ++rs.pass) {
                zdRenderMethods[type]();
                if (record.layerCount > 1) {
                    if (rs.passCount > 1)
                        ZDGFX_DrawSortedTriangleLayer(&v[0], &v[1], &v[2], rs.pass);
                    else
                        ZDGFX_DrawSortedMultiTexTriangle(&v[0], &v[1], &v[2]);
                } else {
                    ZDGFX_SetTriangleVertices(&v[0], &v[1], &v[2]);
                    const HRESULT result = ZD_DrawSharedTriangle();
                    // Draw failures are logged only by ZD_FlushDeferred, not at end of scene.
                    if (FAILED(result) && !endScene) ZD_LOG_D3D(result);
                }
            }
            ZD_RestoreLightmapAddState();
        }
    }
    if (endScene && device) {
        const HRESULT result = device->EndScene();
        if (FAILED(result) && zdSettings.verbose)
            ZD_Log("%x File: %s\nLine: %d\nError: %s\n", (unsigned)result, __FILE_NAME__, __LINE__,
                   ZD_D3DErrorString(result));
    }
    // Reset to -1, as ZD_BeginFrame also does.
    rs.vertexProcessing = -1;
    if (mode == 1) {
        rs.transformMode = mode;
        ZD_ApplyTransformMode(mode);
    }
}

} // namespace

// Mode 1 uses the farthest corner scaled by 163, mode 2 the nearest corner, mode 3 the mean. Any
// other mode writes no key and returns false.
bool ZD_DepthKey(float z0, float z1, float z2, int32_t* key) {
    switch (zdSettings.depthKeyMode) {
    case 1: {
        float largest = z0 > z1 ? z0 : z1;
        if (z2 > largest) largest = z2;
        *key = RoundKey(163.0f * largest);
        return true;
    }
    case 2: {
        float smallest = z0 < z1 ? z0 : z1;
        if (z2 < smallest) smallest = z2;
        *key = RoundKey(smallest);
        return true;
    }
    case 3:
        *key = RoundKey((z0 + z1 + z2) * 0.33333f);
        return true;
    default:
        return false;
    }
}

// Grows by 100 entries, for example from 200 to 300. That gives four int32 arrays of 1200 bytes,
// 300 flag bytes and 300 records. All six allocations succeed or none is kept, so on failure the
// old arrays stay in place.
bool ZD_GrowDeferredList() {
    ZD_ENGINE_STATE& e = zdEngine;
    const int32_t old = e.deferredCapacity > 0 ? e.deferredCapacity : 0;
    const int64_t grown = (int64_t)old + 100;
    const int64_t recordBytes = grown * (int64_t)sizeof(ZD_DEFERRED_TRI);
    // Only the record array is checked against ZD_MEM_MAX_BLOCK.
    if (recordBytes > ZD_MEM_MAX_BLOCK) return false;
    void* fresh[6] = {};
    const int64_t sizes[6] = {grown * 4, grown * 4, grown * 4, grown * 4, grown, recordBytes};
    for (int i = 0; i < 6; ++i) {
        fresh[i] = ZD_MALLOC(sizes[i]);
        if (!fresh[i]) {
            for (int j = 0; j < i; ++j) ZD_FREE(fresh[j]);
            if (zdSettings.verbose) ZD_Log("Deferred triangle list cannot grow beyond %d", old);
            return false;
        }
    }
    void* current[6] = {e.deferredArrays[ZD_DEFERRED_ORDER],
                        e.deferredArrays[ZD_DEFERRED_KEYS],
                        e.deferredArrays[ZD_DEFERRED_WORK1],
                        e.deferredArrays[ZD_DEFERRED_WORK2],
                        e.deferredFlags,
                        e.deferredRecords};
    const int64_t oldSizes[6] = {old * 4, old * 4, old * 4,
                                 old * 4, old,     old * (int64_t)sizeof(ZD_DEFERRED_TRI)};
    for (int i = 0; i < 6; ++i) {
        if (!current[i]) continue;
        memcpy(fresh[i], current[i], (size_t)oldSizes[i]);
        ZD_FREE(current[i]);
    }
    e.deferredArrays[ZD_DEFERRED_ORDER] = (int32_t*)fresh[0];
    e.deferredArrays[ZD_DEFERRED_KEYS] = (int32_t*)fresh[1];
    e.deferredArrays[ZD_DEFERRED_WORK1] = (int32_t*)fresh[2];
    e.deferredArrays[ZD_DEFERRED_WORK2] = (int32_t*)fresh[3];
    e.deferredFlags = (uint8_t*)fresh[4];
    e.deferredRecords = (ZD_DEFERRED_TRI*)fresh[5];
    e.deferredCapacity = (int)grown;
    return true;
}

// Two passes order by the low 16 bits only: WORK1 is the intermediate, and ORDER receives the
// result.
void ZD_SortDeferred16(int32_t count) {
    const int32_t* keys = DeferredArray(ZD_DEFERRED_KEYS);
    int32_t* work1 = DeferredArray(ZD_DEFERRED_WORK1);
    RadixPass(keys, nullptr, work1, count, 0);
    RadixPass(keys, work1, DeferredArray(ZD_DEFERRED_ORDER), count, 8);
}

// Four passes ping-pong between WORK1 and WORK2, so the last pass writes into ORDER.
void ZD_SortDeferred32(int32_t count) {
    const int32_t* keys = DeferredArray(ZD_DEFERRED_KEYS);
    int32_t* work1 = DeferredArray(ZD_DEFERRED_WORK1);
    int32_t* work2 = DeferredArray(ZD_DEFERRED_WORK2);
    RadixPass(keys, nullptr, work1, count, 0);
    RadixPass(keys, work1, work2, count, 8);
    RadixPass(keys, work2, work1, count, 16);
    RadixPass(keys, work1, DeferredArray(ZD_DEFERRED_ORDER), count, 24);
}

void ZD_StoreDeferredTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                              const ZD_SCREEN_VERTEX* c) {
    ZD_DEFERRED_TRI* record = NextEntry(a->z, b->z, c->z);
    if (!record) return;
    // Only the screen-vertex part of each record vertex is written; its layer coordinates are left
    // as they were.
    static_cast<ZD_SCREEN_VERTEX&>(record->vertex[0]) = *a;
    static_cast<ZD_SCREEN_VERTEX&>(record->vertex[1]) = *b;
    static_cast<ZD_SCREEN_VERTEX&>(record->vertex[2]) = *c;
    CommitEntry();
}

void ZD_StoreDeferredLayerTriangle(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                                   const ZD_LAYER_VERTEX* c) {
    ZD_DEFERRED_TRI* record = NextEntry(a->z, b->z, c->z);
    if (!record) return;
    record->vertex[0] = *a;
    record->vertex[1] = *b;
    record->vertex[2] = *c;
    CommitEntry();
}

// Each frame starts with an empty list, no active lights and no bound material or cached state.
void ZD_BeginFrame() {
    zdEngine.deferredCount = 0;
    zdLightState.activeLights.count = 0;
    zdRenderState.boundMaterial = nullptr;
    zdRenderState.cachedState = -1;
    if (zdEngine.renderMode == ZD_RENDER_D3D && zdEngine.device) {
        const HRESULT result = zdEngine.device->BeginScene();
        if (FAILED(result) && zdSettings.verbose)
            ZD_Log("%i File: %s\nLine: %d\nError: %s\n", (int)result, __FILE_NAME__, __LINE__,
                   ZD_D3DErrorString(result));
    }
    // The stamp restarts at 0 instead of wrapping into negative frames.
    if (zdTextures.frameCounter == INT32_MAX) {
        // Every texture's stamp goes to 0 with the counter, so none appears to have been used in a
        // later frame.
        zdTextures.frameCounter = 0;
        if (zdTextures.textureTable)
            for (int32_t i = 0; i < zdTextures.textureCapacity; ++i)
                zdTextures.textureTable[i].lastUsedFrame = 0;
    } else {
        ++zdTextures.frameCounter;
    }
    zdRenderState.vertexProcessing = -1;
}

// Draws the list and ends the device scene; the count is cleared at the next ZD_BeginFrame.
void ZD_EndScene() {
    DrawDeferredList(true);
}

void ZD_FlushDeferred() {
    // Draws without ending the scene, then empties the list so later stores start from entry 0.
    DrawDeferredList(false);
    zdEngine.deferredCount = 0;
}
