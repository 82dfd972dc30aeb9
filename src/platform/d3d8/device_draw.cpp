// Drawing on the software device: vertices from the caller's memory, through vertex processing
// and set-up into the frame queue, with the draw state resolved once per state change.
#include <cstring>
#include <new>

#include "platform/d3d8/device.h"
#include "platform/d3d8/setup.h"

namespace {

// Queued work is rasterized early once it holds this much memory.
constexpr size_t kFlushBytes = 64u << 20;

// Vertices a primitive count takes; 0 for an unknown primitive type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

const PALETTEENTRY kBlackPalette[256] = {};

} // namespace

// True when a bound texture's content changed since the draw state was built.
bool SoftDevice::TexturesChanged() const {
    for (int s = 0; s < 8; ++s)
        if (textures_[s] && textures_[s]->Version() != drawTextureVersions_[s]) return true;
    return false;
}

// The draw state for the current device state: the one in use, one built before for the same state,
// or a new one.
const ZdDrawState* SoftDevice::CurrentDrawState() {
    if (drawState_ && !TexturesChanged()) return drawState_;
    // Decode the textures first: decoding may finish queued drawing, which frees the arena.
    const PALETTEENTRY* palette = kBlackPalette;
    uint64_t paletteVersion = 0;
    if (currentPalette_ < palettes_.size() && paletteVersions_[currentPalette_] != 0) {
        palette = palettes_[currentPalette_].data();
        paletteVersion = paletteVersions_[currentPalette_];
    }
    std::shared_ptr<const ZdSampleImage> images[8];
    for (int s = 0; s < 8; ++s) {
        if (!textures_[s]) continue;
        images[s] = textures_[s]->SampleImage(palette, paletteVersion);
        drawTextureVersions_[s] = textures_[s]->Version();
    }
    // The state is hashed; a draw state built for the same state since the last flush serves.
    ZdDrawKey lookup;
    ZdDrawKey* key = &lookup;
    memset(key, 0, sizeof *key);
    memcpy(key->renderStates, rs_, sizeof rs_);
    memcpy(key->stageStates, ts_, sizeof ts_);
    for (int s = 0; s < 8; ++s) key->images[s] = images[s].get();
    key->colour = renderTarget_;
    key->depth = depthStencil_;
    key->viewport = viewport_;
    key->texCoordCount = layout_.texCount;
    if (pixelShaderProgram_) {
        key->pixelShader = pixelShader_;
        memcpy(key->pixelShaderConstants, psConstants_, sizeof psConstants_);
    }
    uint64_t hash = 1469598103934665603ull;
    const uint64_t* words = reinterpret_cast<const uint64_t*>(key);
    for (size_t i = 0; i < sizeof *key / 8; ++i) hash = (hash ^ words[i]) * 1099511628211ull;
    for (const auto& [known, state] : stateCache_[hash]) {
        if (memcmp(known, key, sizeof *key) == 0) {
            drawState_ = state;
            return drawState_;
        }
    }
    ZdPipelineInputs in{};
    in.renderStates = rs_;
    for (int s = 0; s < 8; ++s) in.stages[s] = {ts_[s], images[s].get()};
    in.colourBits = renderTarget_->Bits();
    in.colourPitch = (int)renderTarget_->Pitch();
    in.colourFormat = &renderTarget_->Format();
    if (depthStencil_) {
        in.depthBits = depthStencil_->Bits();
        in.depthPitch = (int)depthStencil_->Pitch();
        in.depthFormat = &depthStencil_->Format();
    }
    in.scissor = ViewportRect();
    in.texCoordCount = layout_.texCount;
    if (pixelShaderProgram_) {
        in.pixelShader = pixelShaderProgram_;
        in.pixelShaderConstants = psConstants_;
        in.pixelShaderStorage = queue_.Allocate(ZdPixelShaderStorageBytes(*pixelShaderProgram_));
    }
    auto* resolved = new (queue_.Allocate(sizeof(ZdResolvedDraw))) ZdResolvedDraw;
    ZdBuildDrawState(in, resolved);
    for (auto& image : images)
        if (image) queue_.Keep(image);
    drawState_ = &resolved->state;
    auto* kept = static_cast<ZdDrawKey*>(queue_.Allocate(sizeof(ZdDrawKey)));
    *kept = lookup;
    stateCache_[hash].push_back({kept, drawState_});
    return drawState_;
}

void SoftDevice::FlushIfLong() {
    if (queue_.QueuedBytes() > kFlushBytes) Flush();
}

void SoftDevice::QueuePrimitives(D3DPRIMITIVETYPE type, UINT count, const ZdVertexSource& source) {
    const ZdDrawState* ds = CurrentDrawState();
    if (ds->stepCount == 0) return;
    renderTarget_->MarkChanged();
    // Vertices are fetched as each primitive needs them, so no draw allocates for its size.
    ZdVertex a, b, c, first;
    switch (type) {
    case D3DPT_POINTLIST:
        for (UINT i = 0; i < count; ++i) {
            source.Fetch(i, &a);
            ZdSetupPoint(queue_, ds, a);
        }
        break;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: {
        const UINT step = type == D3DPT_LINELIST ? 2 : 1;
        for (UINT i = 0; i < count; ++i) {
            source.Fetch(i * step, &a);
            source.Fetch(i * step + 1, &b);
            ZdSetupLine(queue_, ds, a, b, a);
        }
        break;
    }
    case D3DPT_TRIANGLELIST:
        for (UINT i = 0; i < count; ++i) {
            source.Fetch(3 * i, &a);
            source.Fetch(3 * i + 1, &b);
            source.Fetch(3 * i + 2, &c);
            ZdSetupTriangle(queue_, ds, a, b, c, a);
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every second triangle of a strip swaps its first two corners to keep the winding.
        for (UINT i = 0; i < count; ++i) {
            source.Fetch(i, &a);
            source.Fetch(i + 1, &b);
            source.Fetch(i + 2, &c);
            if (i & 1)
                ZdSetupTriangle(queue_, ds, b, a, c, a);
            else
                ZdSetupTriangle(queue_, ds, a, b, c, a);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        source.Fetch(0, &first);
        for (UINT i = 0; i < count; ++i) {
            source.Fetch(i + 1, &b);
            source.Fetch(i + 2, &c);
            ZdSetupTriangle(queue_, ds, first, b, c, b);
        }
        break;
    default:
        break;
    }
    FlushIfLong();
}

HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData,
                                    UINT VertexStreamZeroStride) {
    if (!pVertexStreamZeroData || VertexStreamZeroStride == 0 || fvf_ == 0)
        return D3DERR_INVALIDCALL;
    // Untransformed vertices need transform and lighting, which this device does not do yet.
    if (!layout_.transformed || VertexStreamZeroStride < layout_.size) return D3DERR_INVALIDCALL;
    if (PrimitiveCount > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
    UINT vertexCount = VertexCount(PrimitiveType, PrimitiveCount);
    if (vertexCount == 0 && PrimitiveCount != 0) return D3DERR_INVALIDCALL;
    if (PrimitiveCount == 0 || health_ != Health::Operational || !renderTarget_) return D3D_OK;
    ZdVertexSource source{&layout_, static_cast<const BYTE*>(pVertexStreamZeroData),
                          VertexStreamZeroStride, nullptr, 0};
    QueuePrimitives(PrimitiveType, PrimitiveCount, source);
    return D3D_OK;
}

HRESULT SoftDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertexIndices, UINT PrimitiveCount,
                                           const void* pIndexData, D3DFORMAT IndexDataFormat,
                                           const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride) {
    if (!pIndexData || !pVertexStreamZeroData || VertexStreamZeroStride == 0 || fvf_ == 0)
        return D3DERR_INVALIDCALL;
    if (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32)
        return D3DERR_INVALIDCALL;
    if (!layout_.transformed || VertexStreamZeroStride < layout_.size) return D3DERR_INVALIDCALL;
    if (PrimitiveCount > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
    UINT indexCount = VertexCount(PrimitiveType, PrimitiveCount);
    if (indexCount == 0 && PrimitiveCount != 0) return D3DERR_INVALIDCALL;
    // Every index must lie in the range the caller gave; nothing outside it is read.
    const UINT indexBytes = IndexDataFormat == D3DFMT_INDEX16 ? 2 : 4;
    ZdVertexSource source{&layout_, static_cast<const BYTE*>(pVertexStreamZeroData),
                          VertexStreamZeroStride, static_cast<const BYTE*>(pIndexData), indexBytes};
    for (UINT i = 0; i < indexCount; ++i) {
        UINT index = source.Index(i);
        if (index < MinVertexIndex || index - MinVertexIndex >= NumVertexIndices)
            return D3DERR_INVALIDCALL;
    }
    if (PrimitiveCount == 0 || health_ != Health::Operational || !renderTarget_) return D3D_OK;
    QueuePrimitives(PrimitiveType, PrimitiveCount, source);
    return D3D_OK;
}
