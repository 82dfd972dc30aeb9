// The software device's states: render and texture-stage states with their defaults, bound
// textures, palettes, transforms, lights and the calls that later work fills in.
#include <cstring>

#include "platform/d3d8/device.h"
#include "platform/d3d8/direct3d.h"

namespace {

// The bits of a float, as float render states hold them.
DWORD FloatBits(float f) {
    DWORD d;
    // memcpy keeps the float's bit pattern instead of converting its value, so FloatBits(1.0f) is
    // not the DWORD 1; float render states hold these bits.
    memcpy(&d, &f, sizeof d);
    return d;
}

// The identity matrix.
D3DMATRIX Identity() {
    D3DMATRIX m;
    memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Caps the light index, which also bounds how far lights_ can grow, since it resizes to Index + 1.
constexpr UINT kMaxLights = 4096;

} // namespace

// ---- Defaults ----

void SoftDevice::ResetState() {
    // Every render state starts at 0; only the states below get other defaults.
    memset(rs_, 0, sizeof rs_);
    // Depth testing starts on only when the device was created with an automatic depth buffer.
    rs_[D3DRS_ZENABLE] = autoDepth_ ? D3DZB_TRUE : D3DZB_FALSE;
    rs_[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs_[D3DRS_ZWRITEENABLE] = TRUE;
    rs_[D3DRS_LASTPIXEL] = TRUE;
    rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs_[D3DRS_FOGSTART] = FloatBits(0.0f);
    rs_[D3DRS_FOGEND] = FloatBits(1.0f);
    rs_[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs_[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs_[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs_[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs_[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs_[D3DRS_STENCILMASK] = 0xffffffff;
    rs_[D3DRS_STENCILWRITEMASK] = 0xffffffff;
    rs_[D3DRS_TEXTUREFACTOR] = 0xffffffff;
    rs_[D3DRS_CLIPPING] = TRUE;
    rs_[D3DRS_LIGHTING] = TRUE;
    rs_[D3DRS_COLORVERTEX] = TRUE;
    rs_[D3DRS_LOCALVIEWER] = TRUE;
    rs_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs_[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    // Mirrors the creation flag, so a device created for software vertex processing reports it
    // from the start.
    rs_[D3DRS_SOFTWAREVERTEXPROCESSING] =
        (creation_.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    rs_[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs_[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
    rs_[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs_[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs_[D3DRS_MULTISAMPLEMASK] = 0xffffffff;
    rs_[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
    rs_[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs_[D3DRS_COLORWRITEENABLE] = 0xf;
    rs_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs_[D3DRS_POSITIONORDER] = D3DORDER_CUBIC;
    rs_[D3DRS_NORMALORDER] = D3DORDER_LINEAR;

    for (int stage = 0; stage < 8; ++stage) {
        DWORD* t = ts_[stage];
        memset(t, 0, sizeof ts_[stage]);
        // Stage 0 modulates the texture colour with the current colour and takes texture alpha;
        // every later stage starts disabled, so the chain ends after stage 0.
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Stage n reads texture-coordinate set n by default.
        t[D3DTSS_TEXCOORDINDEX] = (DWORD)stage;
        t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // A bound texture holds a reference, so resetting releases it before the slot is cleared.
        if (textures_[stage]) textures_[stage]->Release();
        textures_[stage] = nullptr;
    }
    fvf_ = 0;
    memset(&layout_, 0, sizeof layout_);
    vertexShader_ = nullptr;
    pixelShader_ = 0;
    pixelShaderProgram_ = nullptr;
    // Without a render target, the viewport keeps its previous value; otherwise it covers the
    // whole target with depth 0 to 1.
    if (renderTarget_)
        viewport_ = {0, 0, renderTarget_->Width(), renderTarget_->Height(), 0.0f, 1.0f};
    for (D3DMATRIX& m : world_) m = Identity();
    view_ = projection_ = Identity();
    for (D3DMATRIX& m : textureMatrices_) m = Identity();
    memset(&material_, 0, sizeof material_);
    // Emptying the list makes every light "never set" again, so GetLight fails until SetLight or
    // LightEnable is called.
    lights_.clear();
    memset(clipPlanes_, 0, sizeof clipPlanes_);
    memset(vsConstants_, 0, sizeof vsConstants_);
    memset(psConstants_, 0, sizeof psConstants_);
    clipStatus_ = {};
    currentPalette_ = 0;
    // Nearly every input to the draw state changed, so the cache is dropped.
    drawState_ = nullptr;
}

// ---- Render and texture-stage states ----

HRESULT SoftDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    // Casting to DWORD makes any negative enum value huge, so the same bound check rejects it. A
    // write of an unchanged value keeps the cached draw state.
    if ((DWORD)State >= (DWORD)kRenderStateCount) return D3DERR_INVALIDCALL;
    if (rs_[State] != Value) {
        rs_[State] = Value;
        drawState_ = nullptr;
    }
    return D3D_OK;
}

HRESULT SoftDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if ((DWORD)State >= (DWORD)kRenderStateCount || !pValue) return D3DERR_INVALIDCALL;
    *pValue = rs_[State];
    return D3D_OK;
}

HRESULT SoftDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    // Type 0 is rejected along with stages past 7 and types past the table.
    if (Stage >= 8 || (DWORD)Type == 0 || (DWORD)Type >= (DWORD)kStageStateCount)
        return D3DERR_INVALIDCALL;
    if (ts_[Stage][Type] != Value) {
        ts_[Stage][Type] = Value;
        drawState_ = nullptr;
    }
    return D3D_OK;
}

HRESULT SoftDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                         DWORD* pValue) {
    if (Stage >= 8 || (DWORD)Type == 0 || (DWORD)Type >= (DWORD)kStageStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = ts_[Stage][Type];
    return D3D_OK;
}

HRESULT SoftDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    if (Stage >= 8) return D3DERR_INVALIDCALL;
    SoftTexture* texture = nullptr;
    if (pTexture) {
        // A texture that does not resolve to a SoftTexture fails, leaving the binding unchanged.
        texture = ZdSoftTexture(pTexture);
        if (!texture) return D3DERR_INVALIDCALL;
    }
    // Rebinding the same texture, including null over null, returns early without touching
    // references or the draw state.
    if (texture == textures_[Stage]) return D3D_OK;
    // The new reference is taken before the old one is dropped.
    if (texture) texture->AddRef();
    if (textures_[Stage]) textures_[Stage]->Release();
    textures_[Stage] = texture;
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
    if (Stage >= 8 || !ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = textures_[Stage];
    // The caller receives its own reference and must release it; an empty stage yields null with
    // no reference taken.
    if (textures_[Stage]) textures_[Stage]->AddRef();
    return D3D_OK;
}

// ---- Palettes ----

HRESULT SoftDevice::SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) {
    if (!pEntries || PaletteNumber >= kMaxPalettes) return D3DERR_INVALIDCALL;
    // Both vectors grow lazily to PaletteNumber + 1. Setting palette 5 first makes six slots, with
    // palettes 0 to 4 at version 0.
    if (PaletteNumber >= palettes_.size()) {
        palettes_.resize(PaletteNumber + 1);
        paletteVersions_.resize(PaletteNumber + 1, 0);
    }
    memcpy(palettes_[PaletteNumber].data(), pEntries, sizeof(PALETTEENTRY) * 256);
    // Each set takes the next value of a global counter, so every set palette has a nonzero
    // version; version 0 means never set.
    paletteVersions_[PaletteNumber] = ++paletteCounter_;
    if (PaletteNumber == currentPalette_) drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) {
    // Palettes past the vector, or never set (version 0), cannot be read back.
    if (!pEntries || PaletteNumber >= palettes_.size() || paletteVersions_[PaletteNumber] == 0)
        return D3DERR_INVALIDCALL;
    memcpy(pEntries, palettes_[PaletteNumber].data(), sizeof(PALETTEENTRY) * 256);
    return D3D_OK;
}

HRESULT SoftDevice::SetCurrentTexturePalette(UINT PaletteNumber) {
    // A palette may be made current before its entries are set.
    if (PaletteNumber >= kMaxPalettes) return D3DERR_INVALIDCALL;
    // Only a change of number drops the draw state.
    if (currentPalette_ != PaletteNumber) {
        currentPalette_ = PaletteNumber;
        drawState_ = nullptr;
    }
    return D3D_OK;
}

HRESULT SoftDevice::GetCurrentTexturePalette(UINT* PaletteNumber) {
    if (!PaletteNumber) return D3DERR_INVALIDCALL;
    *PaletteNumber = currentPalette_;
    return D3D_OK;
}

// ---- Transforms, material, lights and clip planes ----

D3DMATRIX* SoftDevice::TransformSlot(D3DTRANSFORMSTATETYPE State) {
    // Maps a transform state to its storage: view, projection, eight texture matrices, and world
    // matrices at states 256 to 511. State 256 maps to world_[0] and 257 to world_[1]; anything
    // else yields null.
    if (State == D3DTS_VIEW) return &view_;
    if (State == D3DTS_PROJECTION) return &projection_;
    if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7)
        return &textureMatrices_[State - D3DTS_TEXTURE0];
    if ((DWORD)State >= 256 && (DWORD)State < 512) return &world_[State - 256];
    return nullptr;
}

HRESULT SoftDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    D3DMATRIX* slot = TransformSlot(State);
    // A null matrix or a state with no slot fails. Every successful set drops the draw state, even
    // if the matrix is unchanged.
    if (!pMatrix || !slot) return D3DERR_INVALIDCALL;
    *slot = *pMatrix;
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    const D3DMATRIX* slot = TransformSlot(State);
    if (!pMatrix || !slot) return D3DERR_INVALIDCALL;
    *pMatrix = *slot;
    return D3D_OK;
}

HRESULT SoftDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    D3DMATRIX current;
    // Reading through GetTransform makes an unknown state fail exactly as it does there.
    HRESULT hr = GetTransform(State, &current);
    if (FAILED(hr) || !pMatrix) return D3DERR_INVALIDCALL;
    // The given matrix comes first: result = pMatrix x current.
    D3DMATRIX result;
    // Entry [r][c] is the sum over k of pMatrix[r][k] x current[k][c]. With an identity pMatrix,
    // the result equals current.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += pMatrix->m[r][k] * current.m[k][c];
            result.m[r][c] = sum;
        }
    // Storing through SetTransform also drops the cached draw state.
    return SetTransform(State, &result);
}

HRESULT SoftDevice::SetMaterial(const D3DMATERIAL8* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    material_ = *pMaterial;
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetMaterial(D3DMATERIAL8* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = material_;
    return D3D_OK;
}

HRESULT SoftDevice::SetLight(DWORD Index, const D3DLIGHT8* pLight) {
    // Only light types from point through directional are accepted.
    if (!pLight || Index >= kMaxLights || pLight->Type < D3DLIGHT_POINT ||
        pLight->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    // New slots are marked enabled = -1, meaning never set. GetLight and GetLightEnable reject
    // such slots.
    if (Index >= lights_.size()) lights_.resize(Index + 1, Light{{}, -1});
    // A light set for the first time starts disabled; an existing enable flag is kept.
    if (lights_[Index].enabled < 0) lights_[Index].enabled = FALSE;
    lights_[Index].light = *pLight;
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetLight(DWORD Index, D3DLIGHT8* pLight) {
    if (!pLight || Index >= lights_.size() || lights_[Index].enabled < 0) return D3DERR_INVALIDCALL;
    *pLight = lights_[Index].light;
    return D3D_OK;
}

HRESULT SoftDevice::LightEnable(DWORD Index, BOOL Enable) {
    if (Index >= kMaxLights) return D3DERR_INVALIDCALL;
    if (Index >= lights_.size()) lights_.resize(Index + 1, Light{{}, -1});
    // Enabling or disabling a light that was never set first installs the default light, so the
    // slot becomes readable.
    if (lights_[Index].enabled < 0) {
        // Enabling a light never set gives the default: white, directional, along +z.
        D3DLIGHT8 l;
        memset(&l, 0, sizeof l);
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = {0.0f, 0.0f, 1.0f};
        lights_[Index].light = l;
    }
    // Any nonzero Enable is stored as TRUE.
    lights_[Index].enabled = Enable ? TRUE : FALSE;
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetLightEnable(DWORD Index, BOOL* pEnable) {
    if (!pEnable || Index >= lights_.size() || lights_[Index].enabled < 0)
        return D3DERR_INVALIDCALL;
    *pEnable = lights_[Index].enabled;
    return D3D_OK;
}

HRESULT SoftDevice::SetClipPlane(DWORD Index, const float* pPlane) {
    // The index is bounded by the reported user clip plane count; each plane is four floats.
    if (!pPlane || Index >= caps_.MaxUserClipPlanes) return D3DERR_INVALIDCALL;
    memcpy(clipPlanes_[Index], pPlane, sizeof clipPlanes_[Index]);
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetClipPlane(DWORD Index, float* pPlane) {
    if (!pPlane || Index >= caps_.MaxUserClipPlanes) return D3DERR_INVALIDCALL;
    memcpy(pPlane, clipPlanes_[Index], sizeof clipPlanes_[Index]);
    return D3D_OK;
}

HRESULT SoftDevice::SetClipStatus(const D3DCLIPSTATUS8* pClipStatus) {
    if (!pClipStatus) return D3DERR_INVALIDCALL;
    // The clip status is only stored and read back; it does not affect the draw state.
    clipStatus_ = *pClipStatus;
    return D3D_OK;
}

HRESULT SoftDevice::GetClipStatus(D3DCLIPSTATUS8* pClipStatus) {
    if (!pClipStatus) return D3DERR_INVALIDCALL;
    *pClipStatus = clipStatus_;
    return D3D_OK;
}

// ---- Vertex and index buffers and their bindings ----

namespace {

// Larger buffers are refused as if the card had no memory for them.
constexpr UINT kMaxBufferBytes = 1u << 28;

// The usage bits a buffer may carry; any other bit makes CheckBuffer fail.
constexpr DWORD kBufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING |
                                D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES |
                                D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;

HRESULT CheckBuffer(UINT length, DWORD usage, D3DPOOL pool) {
    // Invalid arguments are checked before size, so a call that is both invalid and oversized gets
    // D3DERR_INVALIDCALL.
    if (length == 0 || (usage & ~kBufferUsages)) return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    // For example, 1 << 28 bytes passes, while one byte more reports out of video memory.
    if (length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    return D3D_OK;
}

} // namespace

HRESULT SoftDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer8** ppVertexBuffer) {
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    HRESULT hr = CheckBuffer(Length, Usage, Pool);
    if (FAILED(hr)) return hr;
    // FVF 0 means an untyped buffer. Otherwise the code must parse and the buffer must hold at
    // least one vertex of its size.
    if (FVF != 0) {
        ZdFvfLayout layout;
        if (!ZdParseFvf(FVF, &layout) || Length < layout.size) return D3DERR_INVALIDCALL;
    }
    *ppVertexBuffer = new SoftVertexBuffer(this, Length, Usage, FVF, Pool);
    return D3D_OK;
}

HRESULT SoftDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer8** ppIndexBuffer) {
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    HRESULT hr = CheckBuffer(Length, Usage, Pool);
    if (FAILED(hr)) return hr;
    // 16-bit indices are always accepted. 32-bit indices are accepted only when MaxVertexIndex
    // exceeds 0xffff; with 0xffff, INDEX32 fails.
    if (Format != D3DFMT_INDEX16 && (Format != D3DFMT_INDEX32 || caps_.MaxVertexIndex <= 0xffff))
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = new SoftIndexBuffer(this, Length, Usage, Format, Pool);
    return D3D_OK;
}

HRESULT SoftDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                    UINT Stride) {
    // The stream must fit both the reported cap and the streams_ array.
    if (StreamNumber >= caps_.MaxStreams || StreamNumber >= kMaxStreams) return D3DERR_INVALIDCALL;
    SoftVertexBuffer* buffer = nullptr;
    if (pStreamData) {
        buffer = ZdSoftVertexBuffer(pStreamData);
        // Stride is checked only when a buffer is bound; unbinding stores stride 0.
        if (!buffer || Stride > caps_.MaxStreamStride) return D3DERR_INVALIDCALL;
    }
    Stream& s = streams_[StreamNumber];
    // The new buffer is referenced before the old one is released, so rebinding the same buffer
    // never drops its last reference.
    if (buffer) buffer->AddRef();
    if (s.buffer) s.buffer->Release();
    s.buffer = buffer;
    s.stride = buffer ? Stride : 0;
    return D3D_OK;
}

HRESULT SoftDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                    UINT* pStride) {
    if (!ppStreamData || !pStride || StreamNumber >= caps_.MaxStreams ||
        StreamNumber >= kMaxStreams)
        return D3DERR_INVALIDCALL;
    const Stream& s = streams_[StreamNumber];
    *ppStreamData = s.buffer;
    *pStride = s.stride;
    // The caller receives its own reference to the bound buffer.
    if (s.buffer) s.buffer->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
    SoftIndexBuffer* buffer = nullptr;
    if (pIndexData) {
        buffer = ZdSoftIndexBuffer(pIndexData);
        if (!buffer) return D3DERR_INVALIDCALL;
        // The reference is taken before the old buffer is released, so setting the same buffer
        // again keeps it alive. BaseVertexIndex is stored even when unbinding.
        buffer->AddRef();
    }
    if (indices_) indices_->Release();
    indices_ = buffer;
    baseVertexIndex_ = BaseVertexIndex;
    return D3D_OK;
}

HRESULT SoftDevice::GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) {
    if (!ppIndexData || !pBaseVertexIndex) return D3DERR_INVALIDCALL;
    *ppIndexData = indices_;
    *pBaseVertexIndex = baseVertexIndex_;
    // The caller receives its own reference, or null with none taken.
    if (indices_) indices_->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) {
    // Every call fails.
    return D3DERR_INVALIDCALL;
}

// ---- Odds and ends ----

HRESULT SoftDevice::BeginStateBlock() {
    // State blocks are not supported: each state-block call below fails, and the ones returning a
    // token set it to 0.
    return D3DERR_INVALIDCALL;
}
HRESULT SoftDevice::EndStateBlock(DWORD* pToken) {
    if (pToken) *pToken = 0;
    return D3DERR_INVALIDCALL;
}
HRESULT SoftDevice::ApplyStateBlock(DWORD) {
    return D3DERR_INVALIDCALL;
}
HRESULT SoftDevice::CaptureStateBlock(DWORD) {
    return D3DERR_INVALIDCALL;
}
HRESULT SoftDevice::DeleteStateBlock(DWORD) {
    return D3DERR_INVALIDCALL;
}
HRESULT SoftDevice::CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD* pToken) {
    if (pToken) *pToken = 0;
    return D3DERR_INVALIDCALL;
}

HRESULT SoftDevice::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) {
    // Patch drawing and deletion always fail.
    return D3DERR_INVALIDCALL;
}
HRESULT SoftDevice::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) {
    return D3DERR_INVALIDCALL;
}
HRESULT SoftDevice::DeletePatch(UINT) {
    return D3DERR_INVALIDCALL;
}

UINT SoftDevice::GetAvailableTextureMem() {
    // Reports the profile's fixed figure; it does not track allocations.
    return profile_.textureMemory;
}

HRESULT SoftDevice::ResourceManagerDiscardBytes(DWORD) {
    // Succeeds without doing anything.
    return D3D_OK;
}

HRESULT SoftDevice::GetDirect3D(IDirect3D8** ppD3D8) {
    if (!ppD3D8) return D3DERR_INVALIDCALL;
    // The caller receives its own reference to the Direct3D object.
    d3d_->AddRef();
    *ppD3D8 = d3d_;
    return D3D_OK;
}

HRESULT SoftDevice::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (!pCaps) return D3DERR_INVALIDCALL;
    *pCaps = caps_;
    return D3D_OK;
}

HRESULT SoftDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) {
    if (!pParameters) return D3DERR_INVALIDCALL;
    *pParameters = creation_;
    return D3D_OK;
}

HRESULT SoftDevice::SetCursorProperties(UINT, UINT, IDirect3DSurface8* pCursorBitmap) {
    // Only the bitmap pointer is checked; the size and surface are not used.
    return pCursorBitmap ? D3D_OK : D3DERR_INVALIDCALL;
}

void SoftDevice::SetCursorPosition(int, int, DWORD) {}

BOOL SoftDevice::ShowCursor(BOOL bShow) {
    // Only the flag is stored; the previous value is returned.
    BOOL old = cursorShown_;
    cursorShown_ = bShow;
    return old;
}

HRESULT SoftDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*,
                                              IDirect3DSwapChain8** pSwapChain) {
    // The output is cleared and the call always fails.
    if (pSwapChain) *pSwapChain = nullptr;
    return D3DERR_INVALIDCALL;
}

void SoftDevice::SetGammaRamp(DWORD, const D3DGAMMARAMP* pRamp) {
    // The flags argument is ignored; the ramp is stored as given and returned by GetGammaRamp.
    if (pRamp) gamma_ = *pRamp;
}

void SoftDevice::GetGammaRamp(D3DGAMMARAMP* pRamp) {
    if (pRamp) *pRamp = gamma_;
}

HRESULT SoftDevice::GetInfo(DWORD, void*, DWORD) {
    // Always fails, whatever is asked.
    return E_FAIL;
}
