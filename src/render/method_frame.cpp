// The common frame of the rendering methods.
#include "render/method_frame.h"

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/scene/vertex.h"
#include "engine/textures/texture_selection.h"
#include "platform/d3d8/d3d8.h"
#include "render/lighting.h"

namespace {

// Environment matrices of the hardware pipeline by axis (rows top to bottom): the camera-space
// normal (nx, ny, nz, 1) gives (u, v) in the first two outputs.
constexpr D3DMATRIX kEnvironmentMatrices[3] = {
    {{{0, 0, 0.5f, 0, 0, -0.5f, 0, 0, -0.5f, 0, 0, 0, 0.5f, 0.5f, 0, 0}}},
    {{{0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 0, -0.5f, 0, 0, 0.5f, 0.5f, 0, 0}}},
    {{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0}}},
};

// Environment coordinates of the extra sets, for the current triangle only.
float envScratch[7][6];

bool Applies(uint8_t when) {
    switch (when) {
    case ZD_WHEN_HW:
        return zdRenderState.transformMode == 1;
    case ZD_WHEN_AB:
        return zdEngine.alphaBlend != 0;
    case ZD_WHEN_NOAB:
        return zdEngine.alphaBlend == 0;
    default:
        return true;
    }
}

// Sets a stage operation and those of its two arguments that are given.
void SetStageOperation(IDirect3DDevice8* device, const ZD_METHOD_STATE& s,
                       D3DTEXTURESTAGESTATETYPE op, D3DTEXTURESTAGESTATETYPE arg1,
                       D3DTEXTURESTAGESTATETYPE arg2) {
    device->SetTextureStageState(s.stage, op, s.state);
    if (s.value != ZD_ARG_UNSET) device->SetTextureStageState(s.stage, arg1, s.value);
    if (s.arg2 != ZD_ARG_UNSET) device->SetTextureStageState(s.stage, arg2, s.arg2);
}

// Sets the states of a list that apply now, in their order.
void ApplyStates(std::span<const ZD_METHOD_STATE> states) {
    IDirect3DDevice8* device = zdEngine.device;
    for (const ZD_METHOD_STATE& s : states) {
        if (!Applies(s.when)) continue;
        switch (s.kind) {
        case ZD_SET_RENDER_STATE:
            device->SetRenderState((D3DRENDERSTATETYPE)s.state, s.value);
            break;
        case ZD_SET_COLOUR_OP:
            SetStageOperation(device, s, D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2);
            break;
        case ZD_SET_ALPHA_OP:
            SetStageOperation(device, s, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2);
            break;
        }
    }
}

bool Textured(uint8_t frame) {
    return frame == ZD_FRAME_B || frame == ZD_FRAME_B_RESET;
}

// Corner k's colour word read as a float intensity; the words follow the face's u[3], v[3].
float CornerIntensity(int k) {
    float value;
    memcpy(&value, zdRenderState.faceUV + 6 + k, sizeof value);
    return value;
}

// Corner k's colour word as a packed colour (red in the low byte).
uint32_t CornerColour(int k) {
    uint32_t value;
    memcpy(&value, zdRenderState.faceUV + 6 + k, sizeof value);
    return value;
}

// The light accumulators plus k times the material colour, each channel kept within 1 to 255.
void AddCornerTerm(float k) {
    ZD_RENDER_STATE& rs = zdRenderState;
    for (int c = 0; c < 3; ++c) {
        float value = rs.colour[c] + k * rs.material->colour[c];
        if (value > 255.0f) value = 255.0f;
        if (value < 1.0f) value = 1.0f;
        rs.colour[c] = value;
    }
}

void SetColour(ZD_SCREEN_VERTEX* v, float r, float g, float b) {
    v->r = r;
    v->g = g;
    v->b = b;
}

// The V sources: each corner not yet lit for this material is lit, with or without its corner
// intensity, and stamped so that the next face of the material reuses it (V' stamps a corner
// whose intensity was added for lighting again). Returns the corners lit, one bit each.
int LightCorners(uint8_t source) {
    ZD_RENDER_STATE& rs = zdRenderState;
    int lit = 0;
    for (int k = 0; k < 3; ++k) {
        ZD_SCREEN_VERTEX* v = rs.sv[k];
        if (v->lightStamp == rs.materialIndex) continue;
        lit |= 1 << k;
        if (source == ZD_RGB_VERTEX) v->lightStamp = rs.materialIndex;
        ZD_LightVertex(rs.srcVertex[k], v);
        const float intensity = source == ZD_RGB_VERTEX_N ? 0.0f : CornerIntensity(k);
        if (intensity > 0) AddCornerTerm(intensity);
        if (source != ZD_RGB_VERTEX)
            v->lightStamp =
                source == ZD_RGB_VERTEX_KI && intensity > 0 ? (uint16_t)0xFFFF : rs.materialIndex;
        SetColour(v, rs.colour[0], rs.colour[1], rs.colour[2]);
    }
    return lit;
}

// RGB and RGB+L: the corners' packed colours, with vertex light added (and capped at 255) when
// lit; a lit corner is stamped to be lit again by the next face.
void PackedColours(bool lit) {
    ZD_RENDER_STATE& rs = zdRenderState;
    for (int k = 0; k < 3; ++k) {
        ZD_SCREEN_VERTEX* v = rs.sv[k];
        const uint32_t word = CornerColour(k);
        float rgb[3] = {(float)(word & 0xFF), (float)((word >> 8) & 0xFF),
                        (float)((word >> 16) & 0xFF)};
        if (lit) {
            v->lightStamp = 0xFFFF;
            ZD_LightVertex(rs.srcVertex[k], v);
            for (int c = 0; c < 3; ++c) {
                rgb[c] += rs.colour[c];
                if (rgb[c] > 255.0f) rgb[c] = 255.0f;
            }
        }
        SetColour(v, rgb[0], rgb[1], rgb[2]);
    }
}

// Fills the corners' colours from the row's source; returns the corners the V source lit (all
// three for the other sources).
int FillColours(uint8_t source) {
    ZD_RENDER_STATE& rs = zdRenderState;
    const float* mat = rs.material->colour;
    switch (source) {
    case ZD_RGB_WHITE:
        for (int k = 0; k < 3; ++k) SetColour(rs.sv[k], 255, 255, 255);
        break;
    case ZD_RGB_MAT:
        for (int k = 0; k < 3; ++k) SetColour(rs.sv[k], mat[0], mat[1], mat[2]);
        break;
    case ZD_RGB_K0_MAT: {
        const float k0 = CornerIntensity(0);
        for (int k = 0; k < 3; ++k) SetColour(rs.sv[k], k0 * mat[0], k0 * mat[1], k0 * mat[2]);
        break;
    }
    case ZD_RGB_KI_MAT:
        for (int k = 0; k < 3; ++k) {
            const float ki = CornerIntensity(k);
            SetColour(rs.sv[k], ki * mat[0], ki * mat[1], ki * mat[2]);
        }
        break;
    case ZD_RGB_FACE: {
        ZD_LightFace(rs.face);
        const float k0 = CornerIntensity(0);
        if (k0 > 0) AddCornerTerm(k0);
        for (int k = 0; k < 3; ++k) SetColour(rs.sv[k], rs.colour[0], rs.colour[1], rs.colour[2]);
        break;
    }
    case ZD_RGB_VERTEX:
    case ZD_RGB_VERTEX_KI:
    case ZD_RGB_VERTEX_N:
        return LightCorners(source);
    case ZD_RGB_PACKED:
        PackedColours(false);
        break;
    case ZD_RGB_PACKED_LIT:
        PackedColours(true);
        break;
    default:
        break;
    }
    return 7;
}

bool Lights(uint8_t source) {
    return source == ZD_RGB_FACE || source == ZD_RGB_VERTEX || source == ZD_RGB_VERTEX_KI ||
           source == ZD_RGB_VERTEX_N || source == ZD_RGB_PACKED_LIT;
}

// Stage 0's coordinates: the face's (unless the segment transform projected them), or from the
// turned normals when stage 0 is environment-mapped.
void FillBaseCoordinates() {
    ZD_RENDER_STATE& rs = zdRenderState;
    const ZD_MATERIAL* m = rs.material;
    if (!m->envMap[0]) {
        if (zdSettings.textureProjectionMode == 1) return;
        for (int k = 0; k < 3; ++k) {
            rs.sv[k]->u = rs.faceUV[k];
            rs.sv[k]->v = rs.faceUV[3 + k];
        }
        return;
    }
    for (int k = 0; k < 3; ++k)
        ZD_EnvironmentCoordinates(rs.srcVertex[k]->turnedNormal, m->envMapAxis[0], &rs.sv[k]->u,
                                  &rs.sv[k]->v);
}

} // namespace

bool ZD_EnvironmentCoordinates(const int16_t turnedNormal[3], int axis, float* u, float* v) {
    constexpr float k = 0.000488f;
    const float tx = turnedNormal[0], ty = turnedNormal[1], tz = turnedNormal[2];
    switch (axis) {
    case 0:
        *u = 0.5f + k * tz;
        *v = 0.5f - k * ty;
        return true;
    case 1:
        *u = 0.5f - k * tx;
        *v = 0.5f - k * tz;
        return true;
    case 2:
        *u = 0.5f + k * tx;
        *v = 0.5f - k * ty;
        return true;
    default:
        return false;
    }
}

void ZD_FillEnvironmentLayer(int stage) {
    ZD_RENDER_STATE& rs = zdRenderState;
    const ZD_MATERIAL* m = rs.material;
    const int set = stage - 1;
    if (stage < 1 || stage >= ZD_MATERIAL_STAGES || !m->envMap[stage]) return;
    if (set >= rs.layerSetCount || set >= 7 || !rs.layerUV[set]) return;
    float* scratch = envScratch[set];
    // An axis without a formula leaves the face's own coordinates.
    if (scratch != rs.layerUV[set]) memcpy(scratch, rs.layerUV[set], sizeof envScratch[set]);
    for (int k = 0; k < 3; ++k)
        ZD_EnvironmentCoordinates(rs.srcVertex[k]->turnedNormal, m->envMapAxis[stage], &scratch[k],
                                  &scratch[3 + k]);
    rs.layerUV[set] = scratch;
}

void ZD_SetUpStageCoordinates(int stage) {
    IDirect3DDevice8* device = zdEngine.device;
    const ZD_MATERIAL* m = zdRenderState.material;
    const DWORD k = (DWORD)stage;
    if (!m->envMap[stage]) {
        device->SetTextureStageState(k, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device->SetTextureStageState(k, D3DTSS_TEXCOORDINDEX, k);
        return;
    }
    device->SetTextureStageState(k, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | k);
    const int axis = m->envMapAxis[stage];
    if (axis >= 0 && axis <= 2)
        device->SetTransform((D3DTRANSFORMSTATETYPE)(D3DTS_TEXTURE0 + k),
                             &kEnvironmentMatrices[axis]);
    device->SetTextureStageState(k, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
}

void ZD_SetUpCullMode() {
    DWORD mode = D3DCULL_CCW;
    if (zdRenderState.material->twoSided)
        mode = D3DCULL_NONE;
    else if (zdSettings.mirroredView)
        mode = D3DCULL_CW;
    zdEngine.device->SetRenderState(D3DRS_CULLMODE, mode);
}

void ZD_SetUpMethod(const ZD_METHOD_ROW& row) {
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_MATERIAL* material = rs.material;
    const bool hardware = rs.transformMode == 1;
    const bool textured = Textured(row.frame);
    if (textured && material != rs.boundMaterial) {
        ZD_SelectMaterialTextures(material);
        rs.boundMaterial = material;
        if (hardware) {
            for (int k = 0; k < ZD_MATERIAL_STAGES; ++k)
                if (row.bindStages & (1 << k)) ZD_SetUpStageCoordinates(k);
            ZD_SetUpCullMode();
        }
        if (row.frame == ZD_FRAME_B_RESET) rs.cachedState = -1;
    }
    if (row.frame == ZD_FRAME_U_ENV0 && hardware) {
        ZD_SetUpStageCoordinates(0);
        ZD_SetUpCullMode();
    }
    ApplyStates(row.everyCall);
    if (rs.cachedState != row.stateId) {
        if (!textured) {
            // The next textured method must bind its textures again.
            zdEngine.device->SetTexture(0, nullptr);
            rs.boundMaterial = material;
        }
        ApplyStates(row.block);
        ApplyStates(row.shared);
        rs.cachedState = row.stateId;
    }
    if (row.frame == ZD_FRAME_U_CULL && hardware) ZD_SetUpCullMode();
}

void ZD_FillMethodVertices(const ZD_METHOD_ROW& row) {
    ZD_RENDER_STATE& rs = zdRenderState;
    if (Lights(row.rgb)) rs.oneSided = (rs.face->flags & ZD_FACE_TWO_SIDED) ? 0 : 1;
    const int lit = FillColours(row.rgb);
    if (row.alpha != ZD_ALPHA_NONE) {
        const float alpha = row.alpha == ZD_ALPHA_WHITE ? 255.0f : rs.material->colour[3];
        for (int k = 0; k < 3; ++k)
            if (row.alpha != ZD_ALPHA_MAT_LIT || (lit & (1 << k))) rs.sv[k]->alpha = alpha;
    }
    if (row.coords & ZD_UV0) FillBaseCoordinates();
    if (row.coords & ZD_UV1_ENV) ZD_FillEnvironmentLayer(1);
    if (row.coords & ZD_UV2_ENV) ZD_FillEnvironmentLayer(2);
}

void ZD_RunMethodRow(const ZD_METHOD_ROW& row) {
    if (zdRenderState.setStates) ZD_SetUpMethod(row);
    if (zdRenderState.computeVertexData) ZD_FillMethodVertices(row);
}

void ZD_RestoreLightmapAddState() {
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* device = zdEngine.device;
    if (rs.cachedState != ZD_LIGHTMAP_ADD_STATE || !device) return;
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    if (zdSettings.fogEnabled && (zdEngine.fogTable || zdEngine.fogVertex))
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    // The device no longer holds the light-map states: the next light-map triangle sets them.
    rs.cachedState = -1;
}
