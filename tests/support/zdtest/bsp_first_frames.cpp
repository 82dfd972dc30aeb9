// The first frames of a BSP model.
#include "zdtest/bsp_first_frames.h"

#include <cstring>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_lights.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_render.h"
#include "bsp/bsp_trace.h"
#include "engine/core/engine_state.h"
#include "engine/scene/camera.h"
#include "platform/d3d8/software_device.h"
#include "render/deferred.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"

namespace {

// Shared by every DrawBspFirstFrames call in the process and never reset, so BspFirstFramesReached
// and BspFirstFramesMissed report the totals of all draws so far.
BspFirstFramesReach g_reach;

// The pixels of the back buffer that differ from `before`.
int64_t ChangedPixels(const std::vector<DWORD>& before) {
    const std::vector<DWORD> after = EngineBackBufferPixels();
    int64_t changed = 0;
    // Compares only up to the shorter buffer, so a failed read (an empty vector) counts no change.
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) changed += after[i] != before[i];
    return changed;
}

// The lightmaps a light brightened this frame: lit, and their working copy no longer the loaded
// pixels.
int64_t BrightenedLightmaps(const BSP_MODEL* m) {
    int64_t lit = 0;
    for (int32_t l = 0; l < m->lightmapCount; ++l) {
        const BSP_LIGHTMAP& lm = m->lightmaps[l];
        // Compares 4 bytes per texel over the whole square lightmap.
        lit += lm.litThisFrame && lm.pixels && lm.working &&
               memcmp(lm.pixels, lm.working, BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE * 4) != 0;
    }
    return lit;
}

} // namespace

void WriteBspFirstFramesPackage(const char* path, const std::vector<uint8_t>& bspData,
                                const std::vector<uint8_t>& shaders) {
    // Built once and reused by every package; the entry name rmlm0.tga matches the builder's
    // default prefix "rm" and lightmap 0.
    static const std::vector<uint8_t> lightmap = BspRunLengthLightmapTga(90, 100, 110);
    JmxBuilder package;
    package.Entry("BSP.DAT", AsText(bspData));
    if (!shaders.empty()) package.Entry("SHADERS.DAT", AsText(shaders));
    package.Entry("rmlm0.tga", AsText(lightmap));
    package.Save(path);
}

bool DrawBspFirstFrames(BSP_MODEL* m) {
    BSP_ENTITY* e = CreateBspEntity(m);
    if (!e) return false;
    bool held = true;
    const BSP_NODE& root = m->nodes[0];
    float centre[3];
    // The root node's bounds cover the level, so their midpoint puts the eye inside it.
    for (int i = 0; i < 3; ++i) centre[i] = ((float)root.min[i] + (float)root.max[i]) * 0.5f;
    // File axes to engine axes.
    const float eye[3] = {centre[0], centre[2], centre[1]};
    ZD_CAMERA* saved = zdCameraState.currentCamera;
    ZD_CAMERA* camera = ZD_InitCamera(ZD_AllocCamera());
    ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
    ZD_SetCameraPosition(camera, eye[0], eye[1], eye[2]);
    ZD_SetCameraTarget(camera, eye[0] + 100, eye[1] - 20, eye[2] + 30);
    ZD_SetCamera(camera);
    bspEngine.lights.count = 1;
    // One light at the eye; the count goes back to 0 after the frames so later draws carry no
    // light.
    bspEngine.lights.lights[0] = {{eye[0], eye[1], eye[2]}, 200, 255, 128, 64, 1, 3};
    for (int frame = 0; frame < 2; ++frame) {
        // Clearing to a fixed colour before the snapshot means ChangedPixels counts only what this
        // frame drew over it.
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
        const std::vector<DWORD> cleared = EngineBackBufferPixels();
        ZD_BeginFrame();
        RenderBspEntity(e);
        ZD_EndScene();
        ++g_reach.frames;
        g_reach.facesListed += bspEngine.visibleCount;
        g_reach.pixelsDrawn += ChangedPixels(cleared);
        // A light changes only lightmaps drawn the frame before: the first frame's count tells
        // nothing of the drawing.
        if (frame > 0) g_reach.lightmapsBrightened += BrightenedLightmaps(m);
        // Holds only while the visible list stays strictly under its capacity and lists valid face
        // indexes.
        held &= bspEngine.visibleCount < bspEngine.visibleCapacity;
        for (int32_t i = 0; i < bspEngine.visibleCount; ++i)
            held &= bspEngine.visibleFaces[i] >= 0 && bspEngine.visibleFaces[i] < m->faceCount;
        AdvanceBspClock(7);
    }
    bspEngine.lights.count = 0;
    const float box[3] = {-4, -4, -4}, boxMax[3] = {4, 4, 4};
    // Ends are in engine axes: 10 units past the root's minimum and maximum corners (file z as
    // height), and 1000 straight down from the eye.
    const float ends[3][3] = {{root.min[0] - 10.0f, (float)root.min[2], root.min[1] - 10.0f},
                              {root.max[0] + 10.0f, (float)root.max[2], root.max[1] + 10.0f},
                              {eye[0], eye[1] - 1000, eye[2]}};
    for (const float* end : ends) {
        float start[3] = {eye[0], eye[1], eye[2]}, stop[3] = {end[0], end[1], end[2]};
        float normal[3];
        const int32_t result = TraceBspSegment(e, start, stop, box, boxMax, normal);
        // Any of the three known results counts as held; anything else fails the draw.
        held &=
            result == BSP_TRACE_MISS || result == BSP_TRACE_HIT || result == BSP_TRACE_START_INSIDE;
        held &= BspTraceBrushCount() <= m->brushCount;
    }
    FreeBspEntity(e);
    ZD_FreeCamera(camera);
    // Restores the camera current before the call, since the temporary one was just freed.
    zdCameraState.currentCamera = saved;
    return held;
}

long long BspModelDeviceBytes(const BSP_MODEL* m) {
    long long bytes = 0;
    for (const BSPBuffer* b = m->buffers; b; b = b->next)
        bytes += (long long)b->capacity * b->stride + (long long)b->indexCount * 2;
    for (int32_t f = 0; m->surfaces && f < m->faceCount; ++f)
        if (const BSP_CURVE* c = m->surfaces[f].curve)
            bytes += (long long)c->vertexCount * c->stride + (long long)c->indexCount * 2;
    return bytes;
}

std::vector<DWORD> EngineBackBufferPixels() {
    std::vector<DWORD> pixels;
    IDirect3DSurface8* back = nullptr;
    if (FAILED(zdEngine.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
    // Any read failure yields an empty vector, which callers treat as no pixels.
    if (!ZdReadSurface(back, &pixels)) pixels.clear();
    back->Release();
    return pixels;
}

const BspFirstFramesReach& BspFirstFramesReached() {
    return g_reach;
}

std::string BspFirstFramesMissed() {
    const BspFirstFramesReach& r = g_reach;
    std::string missed;
    // An empty result means some frame drew pixels and some light brightened a lightmap; otherwise
    // each missing part is named, joined by "; ".
    if (r.pixelsDrawn == 0)
        missed = std::to_string(r.frames) + " frames of BSP models listed " +
                 std::to_string(r.facesListed) + " faces and drew no pixel";
    if (r.lightmapsBrightened == 0)
        missed +=
            (missed.empty() ? "" : "; ") + std::string("no dynamic light brightened a lightmap");
    return missed;
}
