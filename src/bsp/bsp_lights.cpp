// Dynamic lights on BSP lightmaps.
#include "bsp/bsp_lights.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_textures.h"
#include "engine/core/work_steps.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"

namespace {

constexpr int kRowTexels = BSP_LIGHTMAP_SIZE;
constexpr int kLightmapBytes = BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE * 4;

// A float truncated towards zero into an integer, held within a range no lightmap arithmetic
// can overflow from (the position of a light comes from the application).
int64_t Trunc(double value) {
    // NaN is the only value for which value != value holds, so it becomes 0, while minus infinity
    // and anything at or below -1e12 become -1e12; within range the cast truncates, so -3.7 gives
    // -3.
    if (!(value > -1e12)) return value != value ? 0 : -1000000000000LL;
    if (value > 1e12) return 1000000000000LL;
    return (int64_t)value;
}

double Dot(const float a[3], const float b[3]) {
    return (double)a[0] * b[0] + (double)a[1] * b[1] + (double)a[2] * b[2];
}

// Tests the box grown by r on every axis with open bounds, so a sphere exactly r away counts as
// missing, and a sphere near a corner can pass without reaching the box.
bool SphereTouchesBox(const float p[3], float r, const int32_t min[3], const int32_t max[3]) {
    for (int k = 0; k < 3; ++k)
        if (!((float)min[k] - r < p[k] && p[k] < (float)max[k] + r)) return false;
    return true;
}

// The texture record of lightmap l, or null when it has none.
ZD_TEXTURE* LightmapRecord(const BSP_MODEL* m, int32_t l) {
    // An index outside the texture table, a missing table, or a record without a name or texture
    // gives null, and every caller then skips that lightmap.
    const int32_t t = m->lightmapTextures[l];
    if (t < 0 || t >= zdTextures.textureCapacity || !zdTextures.textureTable) return nullptr;
    ZD_TEXTURE* record = &zdTextures.textureTable[t];
    return record->name && record->texture ? record : nullptr;
}

void LightBspLeaf(BSP_MODEL* m, int32_t leaf, const float p[3], const BSP_LIGHT& light) {
    const BSP_LEAF& l = m->leaves[leaf];
    if (!SphereTouchesBox(p, light.radius, l.min, l.max)) return;
    ZD_CountWorkSteps(1 + (uint64_t)l.leafFaceCount);
    for (int32_t i = 0; i < l.leafFaceCount; ++i) {
        const int32_t face = m->leafFaces[l.firstLeafFace + i];
        // A face listed by several leaves is stamped with the current pass, so one light adds to
        // it only once.
        if (m->faceLightPass[face] == bspEngine.lightPass) continue;
        m->faceLightPass[face] = bspEngine.lightPass;
        LightBspFace(m, face, p, light);
    }
}

// The back child is followed by the loop and only the front child by recursion; once node turns
// negative it names leaf -(node + 1), which is lit after the loop.
void LightBspNode(BSP_MODEL* m, int32_t node, const float p[3], const BSP_LIGHT& light) {
    while (node >= 0) {
        ZD_CountWorkSteps(1);
        const BSP_NODE& n = m->nodes[node];
        // Returning here also skips the leaf the loop would have reached, since a node's box is
        // expected to hold its children.
        if (!SphereTouchesBox(p, light.radius, n.min, n.max)) return;
        if (n.front < 0)
            LightBspLeaf(m, -(n.front + 1), p, light);
        else
            LightBspNode(m, n.front, p, light);
        node = n.back;
    }
    LightBspLeaf(m, -(node + 1), p, light);
}

// Starts a new pass number; when the numbers run out every face's stamp starts again.
void NextLightPass(BSP_MODEL* m) {
    // Resetting at INT32_MAX keeps the increment from overflowing; after the stamps are zeroed no
    // face matches pass 1, so none is skipped by mistake.
    if (++bspEngine.lightPass == INT32_MAX || bspEngine.lightPass <= 0) {
        bspEngine.lightPass = 1;
        memset(m->faceLightPass, 0, (size_t)m->faceCount * 4);
    }
}

bool LockLightmapTexture(BSP_LIGHTMAP& lm, ZD_TEXTURE* record) {
    // A texture stays locked across all lights of a frame until UnlockBspLightmaps clears the
    // flag.
    if (lm.textureLocked) return true;
    D3DLOCKED_RECT locked;
    if (FAILED(record->texture->LockRect(0, &locked, nullptr, 0))) return false;
    lm.lockedBits = (uint8_t*)locked.pBits;
    lm.lockedPitch = locked.Pitch;
    lm.textureLocked = 1;
    return true;
}

void WriteLightmap32(BSP_LIGHTMAP& lm) {
    // Rows are copied one at a time because the locked pitch may be wider than a row of the
    // working copy.
    for (int y = 0; y < BSP_LIGHTMAP_SIZE; ++y)
        memcpy(lm.lockedBits + (int64_t)y * lm.lockedPitch, lm.working + y * kRowTexels * 4,
               kRowTexels * 4);
}

void WriteLightmap16(BSP_LIGHTMAP& lm) {
    for (int y = 0; y < BSP_LIGHTMAP_SIZE; ++y) {
        uint16_t* row = (uint16_t*)(lm.lockedBits + (int64_t)y * lm.lockedPitch);
        const uint8_t* p = lm.working + y * kRowTexels * 4;
        for (int x = 0; x < kRowTexels; ++x, p += 4)
            row[x] = (uint16_t)(bspEngine.lightmapRed[p[2]] | bspEngine.lightmapGreen[p[1]] |
                                bspEngine.lightmapBlue[p[0]]);
    }
}

// Writes the working copy into level 0 of the lightmap's texture, by the texture's texel size.
void WriteLightmap(const BSP_MODEL* m, int32_t l) {
    BSP_LIGHTMAP& lm = m->lightmaps[l];
    ZD_TEXTURE* record = LightmapRecord(m, l);
    if (!record) return;
    D3DSURFACE_DESC desc;
    if (FAILED(record->texture->GetLevelDesc(0, &desc))) return;
    // A texture smaller than the lightmap would be written past its rows, so it is left as it is.
    if (desc.Width < BSP_LIGHTMAP_SIZE || desc.Height < BSP_LIGHTMAP_SIZE) return;
    const int bytes = ZD_FormatBytes(desc.Format);
    // Only 2- and 4-byte texels are written; other formats keep the loaded lightmap.
    if ((bytes != 2 && bytes != 4) || !LockLightmapTexture(lm, record)) return;
    if (bytes == 4)
        WriteLightmap32(lm);
    else
        WriteLightmap16(lm);
}

void UnlockBspLightmaps(const BSP_MODEL* m) {
    for (int32_t l = 0; l < m->lightmapCount; ++l) {
        BSP_LIGHTMAP& lm = m->lightmaps[l];
        if (!lm.textureLocked) continue;
        if (ZD_TEXTURE* record = LightmapRecord(m, l)) record->texture->UnlockRect(0);
        lm.textureLocked = 0;
        lm.lockedBits = nullptr;
    }
}

void BuildLightmapColourTables(D3DFORMAT format) {
    const ZD_FORMAT_SHIFTS s = ZD_GetFormatShifts(format);
    for (int c = 0; c < 256; ++c) {
        // Each channel drops its low bits and moves into place: with a right shift of 3 and a left
        // shift of 11, 200 becomes 25 << 11.
        bspEngine.lightmapRed[c] = (uint16_t)((c >> s.red.right) << s.red.left);
        bspEngine.lightmapGreen[c] = (uint16_t)((c >> s.green.right) << s.green.left);
        bspEngine.lightmapBlue[c] = (uint16_t)((c >> s.blue.right) << s.blue.left);
    }
}

} // namespace

void PrepareLightmapFormat(BSP_MODEL* m) {
    // The tables serve only 16-bit writes, which occur when no RGBA8888 format is available; the
    // first lightmap whose description can be read sets them for every lightmap.
    if (zdTextureFormats.formatRGBA8888 >= 0) return;
    for (int32_t l = 0; l < m->lightmapCount; ++l) {
        ZD_TEXTURE* record = LightmapRecord(m, l);
        D3DSURFACE_DESC desc;
        if (!record || FAILED(record->texture->GetLevelDesc(0, &desc))) continue;
        BuildLightmapColourTables(desc.Format);
        return;
    }
}

void LightBspFace(BSP_MODEL* m, int32_t f, const float L[3], const BSP_LIGHT& light) {
    const BSP_FACE& face = m->faces[f];
    // A face whose lightmap index is past the count is drawn with lightmap 0 but is never lit.
    if (face.lightmap < 0 || face.lightmap >= m->lightmapCount) return;
    BSP_LIGHTMAP& lm = m->lightmaps[face.lightmap];
    const ZD_TEXTURE* record = LightmapRecord(m, face.lightmap);
    if (!lm.file || !record) return;
    // Only lightmaps drawn in the previous frame are worth changing.
    if ((int64_t)record->lastUsedFrame < (int64_t)zdTextures.frameCounter - 1) return;
    const float toLight[3] = {L[0] - face.lightmapOrigin[0], L[1] - face.lightmapOrigin[1],
                              L[2] - face.lightmapOrigin[2]};
    // t is the light's distance from the face along its normal; reach is what remains of the
    // radius, and H caps it at 255.
    const double t = std::fabs(Dot(toLight, face.normal));
    const double reach = (double)light.radius - t;
    if (!(reach > 0)) return;
    const int64_t H = reach >= 255 ? 255 : (int64_t)reach;
    const int64_t ps = Trunc(Dot(L, face.lightmapVectors[0])) -
                       Trunc(Dot(face.lightmapOrigin, face.lightmapVectors[0]));
    const int64_t pt = Trunc(Dot(L, face.lightmapVectors[1])) -
                       Trunc(Dot(face.lightmapOrigin, face.lightmapVectors[1]));
    // ps and pt place the light on the lightmap axes: us and ut in texels (256 units each), cs and
    // ct in sixteenths of a texel, the units of ds, dt and d. For example, ps = 1000 gives us = 3
    // and cs = 62, so texel j = 3 sits at 48 and ds = 14.
    const int64_t us = ps / 256, ut = pt / 256;
    const int32_t w = face.lightmapSize[0], h = face.lightmapSize[1];
    if (us <= -H || ut <= -H || us >= w + H || ut >= h + H) return;
    const int64_t cs = Trunc((double)ps * 0.0625), ct = Trunc((double)pt * 0.0625);
    // A step of work for every 16 texels of the rectangle the light walks.
    ZD_CountWorkSteps(1 + (uint64_t)w * (uint64_t)h / 16);
    // The first light of the frame on this lightmap decodes it and starts the working copy from
    // the loaded pixels; later lights add on top of it.
    if (!lm.litThisFrame) {
        if (!DecodeBspLightmap(&lm)) return;
        memcpy(lm.working, lm.pixels, kLightmapBytes);
        lm.litThisFrame = 1;
    }
    // wasLit stays set, so the first frame without light on this lightmap writes the loaded pixels
    // back once.
    lm.wasLit = 1;
    // The order blue, green, red matches bytes 0 to 2 of each texel.
    const int64_t colour[3] = {light.blue < 0     ? 0
                               : light.blue > 255 ? 255
                                                  : light.blue,
                               light.green < 0     ? 0
                               : light.green > 255 ? 255
                                                   : light.green,
                               light.red < 0     ? 0
                               : light.red > 255 ? 255
                                                 : light.red};
    for (int32_t i = 0; i < h; ++i) {
        const int64_t dt = std::llabs(ct - 16 * i);
        uint8_t* row =
            lm.working +
            ((int64_t)(face.lightmapStart[1] + i) * kRowTexels + face.lightmapStart[0]) * 4;
        for (int32_t j = 0; j < w; ++j) {
            const int64_t ds = std::llabs(cs - 16 * j);
            // An octagonal approximation of the distance.
            const int64_t d = dt < ds ? ds + dt / 2 : dt + ds / 2;
            if (d >= H) continue;
            int64_t a = (H - d) * (int64_t)light.intensity;
            if (a > 255) a = 255;
            if (a < 0) a = 0;
            uint8_t* texel = row + (int64_t)j * 4;
            for (int c = 0; c < 3; ++c) {
                // With H = 100, d = 90 and intensity 2, a is 20, so a colour of 255 adds (20 *
                // 255) >> 8 = 19, saturating at 255.
                const int64_t value = texel[c] + ((a * colour[c]) >> 8);
                texel[c] = (uint8_t)(value > 255 ? 255 : value);
            }
        }
    }
}

void UploadBspLightmaps(BSP_MODEL* m) {
    for (int32_t l = 0; l < m->lightmapCount; ++l) {
        BSP_LIGHTMAP& lm = m->lightmaps[l];
        if (!lm.pixels) continue;
        // Lit this frame means the working copy is written; lit before but not now means the
        // loaded pixels are restored, written, and the copies released.
        if (lm.litThisFrame) {
            WriteLightmap(m, l);
        } else if (lm.wasLit) {
            // The texture shows the loaded pixels again, and holds them until the next light.
            memcpy(lm.working, lm.pixels, kLightmapBytes);
            lm.wasLit = 0;
            WriteLightmap(m, l);
            ReleaseBspLightmapCopies(&lm);
        }
    }
    // Every lock taken by the writes above is released here, after all lightmaps are written.
    UnlockBspLightmaps(m);
}

void UpdateBspLights(BSP_ENTITY* e) {
    BSP_MODEL* m = e->model;
    // The flags are cleared before any light, so the first light to reach a lightmap restarts it
    // from its loaded pixels.
    for (int32_t l = 0; l < m->lightmapCount; ++l) m->lightmaps[l].litThisFrame = 0;
    const int32_t count =
        bspEngine.lights.count < BSP_MAX_LIGHTS ? bspEngine.lights.count : BSP_MAX_LIGHTS;
    for (int32_t i = 0; i < count; ++i) {
        const BSP_LIGHT& light = bspEngine.lights.lights[i];
        // A zero or NaN scale is skipped, because the position below is divided by it.
        if (!light.enabled || !(e->scale != 0.0f)) continue;
        float p[3];
        WorldToBspModel(e, light.position, p);
        // The model-space position is divided by the scale, and its second and third axes swap
        // places.
        const float q[3] = {p[0] / e->scale, p[2] / e->scale, p[1] / e->scale};
        NextLightPass(m);
        LightBspNode(m, 0, q, light);
    }
    UploadBspLightmaps(m);
}
