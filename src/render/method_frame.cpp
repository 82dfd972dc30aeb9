// The common frame of the rendering methods.
#include "render/method_frame.h"

#include <bit>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/math/vertex.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_selection.h"
#include "platform/d3d8/d3d8.h"
#include "render/fog.h"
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
    const ZD_RENDER_STATE& rs = zdRenderState;
    if ((when & ZD_WHEN_HW) && rs.transformMode != 1) return false;
    if ((when & ZD_WHEN_AB) && !zdEngine.alphaBlend) return false;
    if ((when & ZD_WHEN_NOAB) && zdEngine.alphaBlend) return false;
    if (when & (ZD_WHEN_OPAQUE | ZD_WHEN_SEE_THROUGH)) {
        const bool opaque = rs.material->colour[3] == 255.0f;
        if ((when & ZD_WHEN_OPAQUE) && !opaque) return false;
        if ((when & ZD_WHEN_SEE_THROUGH) && opaque) return false;
    }
    if ((when & ZD_WHEN_FADED) && rs.fogBlend != 1) return false;
    if ((when & ZD_WHEN_UNFADED) && rs.fogBlend == 1) return false;
    return true;
}

// The corners of the current software triangle, for the set-up steps that write them; null in
// the hardware pipeline, which has none.
ZD_SCREEN_VERTEX* const* SoftwareCorners() {
    ZD_RENDER_STATE& rs = zdRenderState;
    if (rs.transformMode == 1 || !rs.sv[0] || !rs.sv[1] || !rs.sv[2]) return nullptr;
    return rs.sv;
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
        case ZD_SET_STAGE_STATE:
            device->SetTextureStageState(s.stage, (D3DTEXTURESTAGESTATETYPE)s.state, s.value);
            break;
        case ZD_SET_BUMP_MATRIX:
            ZD_SetBumpMatrix(device, s.stage);
            break;
        case ZD_UNBIND_STAGE:
            device->SetTexture(s.stage, nullptr);
            break;
        case ZD_FOG_SWITCH:
            ZD_FogBlendSwitch(s.state, s.value != 0);
            break;
        case ZD_FORGET_FOG_BLEND:
            zdRenderState.fogBlend = -1;
            break;
        case ZD_WHITE_COLOURS:
        case ZD_WHITE_ALPHA:
        case ZD_MARK_CORNERS:
            if (ZD_SCREEN_VERTEX* const* sv = SoftwareCorners())
                for (int k = 0; k < 3; ++k) {
                    if (s.kind == ZD_WHITE_COLOURS) sv[k]->r = sv[k]->g = sv[k]->b = 255.0f;
                    if (s.kind == ZD_WHITE_ALPHA) sv[k]->alpha = 255.0f;
                    if (s.kind == ZD_MARK_CORNERS) sv[k]->lightStamp = 0xFFFF;
                }
            break;
        }
    }
}

bool Textured(uint8_t frame) {
    return frame >= ZD_FRAME_B;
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
// whose intensity was added, V* and Vn* every corner, for lighting again). Returns the corners
// lit, one bit each.
int LightCorners(uint8_t source) {
    ZD_RENDER_STATE& rs = zdRenderState;
    const bool withIntensity = source != ZD_RGB_VERTEX_N && source != ZD_RGB_VERTEX_N_STAR;
    const bool again = source == ZD_RGB_VERTEX_STAR || source == ZD_RGB_VERTEX_N_STAR;
    int lit = 0;
    for (int k = 0; k < 3; ++k) {
        ZD_SCREEN_VERTEX* v = rs.sv[k];
        if (v->lightStamp == rs.materialIndex) continue;
        lit |= 1 << k;
        if (source == ZD_RGB_VERTEX) v->lightStamp = rs.materialIndex;
        ZD_LightVertex(rs.srcVertex[k], v);
        const float intensity = withIntensity ? CornerIntensity(k) : 0.0f;
        if (intensity > 0) AddCornerTerm(intensity);
        if (again)
            v->lightStamp = 0xFFFF;
        else if (source != ZD_RGB_VERTEX)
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
    case ZD_RGB_VERTEX_STAR:
    case ZD_RGB_VERTEX_N_STAR:
        return LightCorners(source);
    case ZD_RGB_PACKED:
        PackedColours(false);
        break;
    case ZD_RGB_PACKED_LIT:
        PackedColours(true);
        break;
    case ZD_RGB_WHITE_STAMPED: {
        int handled = 0;
        for (int k = 0; k < 3; ++k) {
            ZD_SCREEN_VERTEX* v = rs.sv[k];
            SetColour(v, 255, 255, 255);
            if (v->lightStamp == rs.materialIndex) continue;
            v->lightStamp = rs.materialIndex;
            handled |= 1 << k;
        }
        return handled;
    }
    default:
        break;
    }
    return 7;
}

// The water types' opacity flags of corners 0, 1 and 2 in the low byte of the face's second
// material index.
constexpr uint16_t kWaterOpaque[3] = {0x01, 0x04, 0x02};

// The alpha of the corners `handled` (the in-block sources) or of all three.
void FillAlpha(uint8_t source, int handled) {
    ZD_RENDER_STATE& rs = zdRenderState;
    const float mat = rs.material->colour[3];
    for (int k = 0; k < 3; ++k) {
        float alpha;
        switch (source) {
        case ZD_ALPHA_WHITE:
            alpha = 255.0f;
            break;
        case ZD_ALPHA_MAT:
            alpha = mat;
            break;
        case ZD_ALPHA_MAT_LIT:
        case ZD_ALPHA_WHITE_LIT:
        case ZD_ALPHA_WATER_LIT:
            if (!(handled & (1 << k))) continue;
            alpha = source == ZD_ALPHA_MAT_LIT ? mat : 255.0f;
            if (source == ZD_ALPHA_WATER_LIT && !(rs.face->material2 & kWaterOpaque[k]))
                alpha = mat;
            break;
        default:
            return;
        }
        rs.sv[k]->alpha = alpha;
    }
}

bool Lights(uint8_t source) {
    return source == ZD_RGB_FACE || source == ZD_RGB_VERTEX || source == ZD_RGB_VERTEX_KI ||
           source == ZD_RGB_VERTEX_N || source == ZD_RGB_PACKED_LIT ||
           source == ZD_RGB_VERTEX_STAR || source == ZD_RGB_VERTEX_N_STAR;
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

void ZD_SetBumpMatrix(IDirect3DDevice8* device, DWORD stage) {
    const ZD_MATERIAL* m = zdRenderState.material;
    constexpr D3DTEXTURESTAGESTATETYPE kMatrix[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,
                                                     D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11};
    for (int i = 0; i < 4; ++i)
        device->SetTextureStageState(stage, kMatrix[i], std::bit_cast<DWORD>(m->bumpMatrix[i]));
    device->SetTextureStageState(stage, D3DTSS_BUMPENVLSCALE, std::bit_cast<DWORD>(m->bumpScale));
}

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
    ZD_SetUpStageCoordinatesFrom(stage, stage);
}

void ZD_SetUpStageCoordinatesFrom(int stage, int source) {
    IDirect3DDevice8* device = zdEngine.device;
    const ZD_MATERIAL* m = zdRenderState.material;
    const DWORD k = (DWORD)stage;
    if (!m->envMap[source]) {
        device->SetTextureStageState(k, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device->SetTextureStageState(k, D3DTSS_TEXCOORDINDEX, (DWORD)source);
        return;
    }
    device->SetTextureStageState(k, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | k);
    const int axis = m->envMapAxis[source];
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
    const bool twoPass = !row.secondPass.empty();
    if (textured && (material != rs.boundMaterial || row.frame == ZD_FRAME_B_EVERY_PASS)) {
        ZD_SelectMaterialTextures(material);
        rs.boundMaterial = material;
        if (hardware && row.frame != ZD_FRAME_B_PLAIN) {
            for (int k = 0; k < ZD_MATERIAL_STAGES; ++k) {
                if (!(row.bindStages & (1 << k))) continue;
                // Pass 2 of a two-pass method shows the second texture on stage 0.
                if (k == 0 && twoPass && rs.pass == 2)
                    ZD_SetUpStageCoordinatesFrom(0, 1 + (rs.bumpSlot ? 1 : 0));
                else
                    ZD_SetUpStageCoordinates(k);
            }
            ZD_SetUpCullMode();
        }
        if (row.frame == ZD_FRAME_B_RESET) rs.cachedState = -1;
        // Each pass binds the texture of its own, so the next call binds again.
        if (row.frame == ZD_FRAME_B_EVERY_PASS) rs.boundMaterial = nullptr;
    }
    if (row.frame == ZD_FRAME_U_ENV0_BOUND) rs.boundMaterial = material;
    if ((row.frame == ZD_FRAME_U_ENV0 || row.frame == ZD_FRAME_U_ENV0_BOUND) && hardware) {
        ZD_SetUpStageCoordinates(0);
        ZD_SetUpCullMode();
    }
    ApplyStates(row.everyCall);
    if (twoPass) {
        // The pass states go out on every call: the type number that a two-pass method would
        // compare with is also the id of the one-pass method of its type, whose states differ.
        if (rs.pass == 1) ApplyStates(row.block);
        if (rs.pass == 2) ApplyStates(row.secondPass);
        rs.cachedState = 0;
        return;
    }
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
    ApplyStates(row.afterBlock);
    if (row.frame == ZD_FRAME_U_CULL && hardware) ZD_SetUpCullMode();
}

void ZD_FillMethodVertices(const ZD_METHOD_ROW& row) {
    ZD_RENDER_STATE& rs = zdRenderState;
    if (Lights(row.rgb)) rs.oneSided = (rs.face->flags & ZD_FACE_TWO_SIDED) ? 0 : 1;
    const int handled = FillColours(row.rgb);
    FillAlpha(row.alpha, handled);
    if (row.fade != ZD_FADE_NONE) {
        const int corners = row.fade == ZD_FADE_RELIT ? handled : 7;
        for (int k = 0; k < 3; ++k)
            if (corners & (1 << k)) ZD_FogFadeVertex(rs.sv[k], row.fade == ZD_FADE_ALL_STAMPED);
    }
    if (row.rgb == ZD_RGB_FADED_ALPHA)
        for (int k = 0; k < 3; ++k) {
            const float a = rs.sv[k]->alpha;
            SetColour(rs.sv[k], a, a, a);
        }
    if (row.coords & ZD_UV0) FillBaseCoordinates();
    if (row.coords & ZD_UV1_ENV) ZD_FillEnvironmentLayer(1);
    if (row.coords & ZD_UV2_ENV) ZD_FillEnvironmentLayer(2);
    if (row.coords & ZD_UVB_ENV) ZD_FillEnvironmentLayer(1 + (rs.bumpSlot ? 1 : 0));
}

void ZD_RunMethodRow(const ZD_METHOD_ROW& row) {
    const ZD_RENDER_STATE& rs = zdRenderState;
    if (row.order == ZD_FILL_FIRST && rs.computeVertexData) ZD_FillMethodVertices(row);
    if (rs.setStates) ZD_SetUpMethod(row);
    if (row.order == ZD_SET_UP_FIRST && rs.computeVertexData) ZD_FillMethodVertices(row);
}

void ZD_FogFadeVertex(ZD_SCREEN_VERTEX* v, bool stamp) {
    bool inFog = false;
    const float f = ZD_FogFactor(v->z, &inFog);
    v->alpha *= 1.0f - f;
    if (inFog)
        v->lightStamp = 0xFFFF;
    else if (stamp)
        v->lightStamp = zdRenderState.materialIndex;
}

void ZD_FogBlendSwitch(uint32_t alphaOp, bool alphaOnly) {
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* device = zdEngine.device;
    int any = 0;
    // Only a call that has just filled a software triangle has corners to look at; the sv
    // pointers of any other call are left from a triangle that may be gone.
    if (rs.transformMode != 1 && rs.computeVertexData)
        for (int k = 0; k < 3; ++k)
            if (rs.sv[k] && rs.sv[k]->lightStamp == 0xFFFF) any = 1;
    if (any == rs.fogBlend) return;
    const bool blend = zdEngine.alphaBlend && !alphaOnly;
    if (any) {
        if (blend) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
        device->SetTextureStageState(
            0, alphaOp == D3DTOP_SELECTARG1 ? D3DTSS_ALPHAARG1 : D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    } else {
        if (blend) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    rs.fogBlend = any;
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
