// Buffers, streams, vertex processing and the device material of the hardware path.
#include "render/tnl_buffers.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/tnl_data.h"
#include "engine/textures/texture_selection.h"
#include "render/method_frame.h"

namespace {

// The usage flags of a new buffer.
DWORD BufferUsage(int32_t software) {
    DWORD usage = 0;
    // The write-only flag comes from the engine's settings and is the same for every buffer made
    // here.
    if (zdSettings.writeOnlyBuffers) usage |= D3DUSAGE_WRITEONLY;
    // Software processing is used when the device has no hardware transform-and-lighting or the
    // caller forces it, so such buffers stay usable when ZD_SelectVertexProcessing switches the
    // device to software mode.
    if (!zdEngine.hardwareTnL || software) usage |= D3DUSAGE_SOFTWAREPROCESSING;
    return usage;
}

// Whether the device runs vertex shaders of version 1.0 or later.
bool HardwareVertexShaders() {
    // Only the low word is compared: 0x0101 passes and 0x00FF fails, whatever the high word holds.
    return (zdEngine.vertexShaderVersion & 0xFFFF) >= 0x0100;
}

} // namespace

IDirect3DVertexBuffer8* MakeVertexBuffer(DWORD fvf, int32_t stride, int32_t count,
                                         int32_t software) {
    // More than 65535 vertices gives null without a device call, the most that the path's 16-bit
    // indices can address.
    if (count > 65535) return nullptr;
    IDirect3DVertexBuffer8* buffer = nullptr;
    IDirect3DDevice8* device = zdEngine.device;
    // The preset error makes a missing device or a negative size take the fatal-error path, just
    // like a refused creation.
    HRESULT hr = D3DERR_INVALIDCALL;
    if (device && stride >= 0 && count >= 0)
        hr = device->CreateVertexBuffer((UINT)stride * (UINT)count, BufferUsage(software), fvf,
                                        D3DPOOL_MANAGED, &buffer);
    if (FAILED(hr)) ZD_FatalError(ZD_D3DErrorString(hr), "MakeVertexBuffer");
    return buffer;
}

IDirect3DIndexBuffer8* MakeIndexBuffer(int32_t count, int32_t software) {
    IDirect3DIndexBuffer8* buffer = nullptr;
    IDirect3DDevice8* device = zdEngine.device;
    HRESULT hr = D3DERR_INVALIDCALL;
    // The bound keeps count * 2 within range; for example, 300 indices make a 600-byte buffer.
    if (device && count >= 0 && count <= INT32_MAX / 2)
        hr = device->CreateIndexBuffer((UINT)count * 2, BufferUsage(software), D3DFMT_INDEX16,
                                       D3DPOOL_MANAGED, &buffer);
    if (FAILED(hr)) ZD_FatalError(ZD_D3DErrorString(hr), "MakeIndexBuffer");
    return buffer;
}

void* ZD_LockVertexBuffer(IDirect3DVertexBuffer8* buffer) {
    BYTE* data = nullptr;
    // A lock of offset 0 and size 0 covers the whole buffer; a failed lock leaves null for the
    // caller to test.
    if (buffer && FAILED(buffer->Lock(0, 0, &data, 0))) data = nullptr;
    return data;
}

void* ZD_LockIndexBuffer(IDirect3DIndexBuffer8* buffer, int32_t bytes) {
    BYTE* data = nullptr;
    if (buffer && FAILED(buffer->Lock(0, (UINT)bytes, &data, 0))) data = nullptr;
    return data;
}

void ZD_UnlockBuffer(IDirect3DVertexBuffer8* buffer) {
    if (buffer) buffer->Unlock();
}

void ZD_UnlockBuffer(IDirect3DIndexBuffer8* buffer) {
    if (buffer) buffer->Unlock();
}

void ZD_ReleaseBuffer(IDirect3DVertexBuffer8* buffer) {
    if (!buffer) return;
    // The stream record drops the buffer before its release, so a later rebinding in
    // ZD_SelectVertexProcessing never hands the device a released buffer.
    ZD_ForgetStreamBuffer(buffer);
    buffer->Release();
}

void ZD_ReleaseBuffer(IDirect3DIndexBuffer8* buffer) {
    if (buffer) buffer->Release();
}

void ZD_ResetStreamSources() {
    for (ZD_STREAM_SOURCE& source : zdStreamSources) source = ZD_STREAM_SOURCE{};
}

void ZD_SetStreamSource(int32_t stream, IDirect3DVertexBuffer8* buffer, int32_t stride) {
    if (stream < 0 || stream >= ZD_MAX_STREAMS) return;
    // The binding is recorded even without a device, so a mode switch can set it again.
    zdStreamSources[stream] = {buffer, (uint32_t)stride};
    if (zdEngine.device) zdEngine.device->SetStreamSource((UINT)stream, buffer, (UINT)stride);
}

bool ZD_VertexShaderRuns(int32_t forceSoftware) {
    return forceSoftware || HardwareVertexShaders();
}

int32_t ZD_SelectVertexProcessing(int32_t shaderWanted, int32_t forceSoftware) {
    int32_t wanted;
    int32_t result = 1;
    // With no shader wanted, processing is software when forced or when the device lacks hardware
    // transform-and-lighting, and the result stays 1.
    if (!shaderWanted) {
        wanted = (forceSoftware || !zdEngine.hardwareTnL) ? 1 : 0;
    } else {
        // With a shader, only forcing selects software; the result is 0 when the shader cannot
        // run.
        wanted = forceSoftware ? 1 : 0;
        result = ZD_VertexShaderRuns(forceSoftware) ? 1 : 0;
    }
    ZD_RENDER_STATE& rs = zdRenderState;
    // After a switch of the SOFTWAREVERTEXPROCESSING state, each recorded non-null stream is set
    // on the device again, so the device holds the streams in the new mode.
    if (wanted != rs.vertexProcessing) {
        if (IDirect3DDevice8* device = zdEngine.device) {
            device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, wanted ? TRUE : FALSE);
            for (int stream = 0; stream < ZD_MAX_STREAMS; ++stream) {
                const ZD_STREAM_SOURCE& source = zdStreamSources[stream];
                if (source.buffer)
                    device->SetStreamSource((UINT)stream, source.buffer, source.stride);
            }
        }
        // The record changes even without a device, so the next call compares against the mode
        // asked for.
        rs.vertexProcessing = wanted;
    }
    return result;
}

void ZD_SetD3DMaterial(const ZD_MATERIAL* material) {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device || !material) return;
    D3DMATERIAL8 m = {};
    // Colours on the 0 to 255 scale become 0 to 1: 128 gives about 0.502.
    const float k = 1.0f / 255.0f;
    m.Diffuse = {material->colour[0] * k, material->colour[1] * k, material->colour[2] * k,
                 material->colour[3] * k};
    m.Ambient = {1, 1, 1, 0};
    m.Specular = {material->specular[0] * k, material->specular[1] * k, material->specular[2] * k,
                  material->specular[3] * k};
    m.Power = material->specularPower;
    device->SetMaterial(&m);
    // Specular lighting is on only for a non-zero power, so a material with power 0 shows no
    // highlights.
    device->SetRenderState(D3DRS_SPECULARENABLE, material->specularPower != 0.0f ? TRUE : FALSE);
}

void ZD_SetupPixelShaderMaterial(int32_t fixedTextureGeneration) {
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* device = zdEngine.device;
    const ZD_MATERIAL* material = rs.material;
    if (!device || !material) return;
    ZD_SelectMaterialTextures(material);
    // Recording the bound material after its textures are selected marks them as current for this
    // material.
    rs.boundMaterial = rs.material;
    const bool hardware = rs.transformMode == 1;
    if (fixedTextureGeneration) {
        // Each of stages 0 to 3 takes its coordinates from the set of its own number.
        for (int stage = 0; stage < 4; ++stage) ZD_SetUpStageCoordinatesFrom(stage, stage);
        if (hardware) ZD_SetUpCullMode();
    }
    rs.cachedState = -1;
    if (hardware) {
        device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Stages 1, 0 and 2 each get their bump matrix and a zero luminance offset.
    for (DWORD stage : {1u, 0u, 2u}) {
        ZD_SetBumpMatrix(device, stage);
        device->SetTextureStageState(stage, D3DTSS_BUMPENVLOFFSET, 0);
    }
}

void ZD_CopyMatrix(const ZD_MATRIX* engine, D3DMATRIX* device) {
    // The assert makes the raw copy fail to compile if the two layouts ever differ in size.
    static_assert(sizeof(ZD_MATRIX) == sizeof(D3DMATRIX));
    memcpy(device, engine, sizeof(D3DMATRIX));
}

void ZD_SetWorldMatrix(const D3DMATRIX* matrix) {
    if (zdEngine.device) zdEngine.device->SetTransform(D3DTS_WORLD, matrix);
}

void ZD_SetUpTnlMaterial(ZD_MATERIAL* material, uint16_t index) {
    ZD_RENDER_STATE& rs = zdRenderState;
    const int32_t type = material->shadingType;
    rs.material = material;
    rs.materialIndex = index;
    rs.type = type;
    rs.setStates = 1;
    rs.computeVertexData = 0;
    rs.pass = 1;
    // The pass count and bump slot are indexed by the shading type, so the type must lie within
    // these tables; DrawGroups passes only types 1 to 255.
    rs.passCount = zdEngine.passCount[type];
    rs.bumpSlot = zdEngine.bumpSlot[type];
    ZD_SetD3DMaterial(material);
    // Clearing the bound material makes the next method bind this material's textures, even when
    // the same material was drawn last.
    rs.boundMaterial = nullptr;
}
