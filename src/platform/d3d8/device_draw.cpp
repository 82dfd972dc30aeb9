// Drawing on the software device: vertices from the caller's memory, through vertex processing
// and set-up into the frame queue, with the draw state resolved once per state change.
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

bool SoftDevice::TexturesChanged() const {
    for (int s = 0; s < 8; ++s)
        if (textures_[s] && textures_[s]->Version() != drawTextureVersions_[s]) return true;
    return false;
}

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
    auto* resolved = new (queue_.Allocate(sizeof(ZdResolvedDraw))) ZdResolvedDraw;
    ZdBuildDrawState(in, resolved);
    for (auto& image : images)
        if (image) queue_.Keep(image);
    drawState_ = &resolved->state;
    return drawState_;
}

void SoftDevice::FlushIfLong() {
    if (queue_.QueuedBytes() > kFlushBytes) Flush();
}

void SoftDevice::QueuePrimitives(D3DPRIMITIVETYPE type, UINT count, const ZdVertex* v) {
    const ZdDrawState* ds = CurrentDrawState();
    if (ds->stepCount == 0) return;
    renderTarget_->MarkChanged();
    switch (type) {
    case D3DPT_POINTLIST:
        for (UINT i = 0; i < count; ++i) ZdSetupPoint(queue_, ds, v[i]);
        break;
    case D3DPT_LINELIST:
        for (UINT i = 0; i < count; ++i) ZdSetupLine(queue_, ds, v[2 * i], v[2 * i + 1], v[2 * i]);
        break;
    case D3DPT_LINESTRIP:
        for (UINT i = 0; i < count; ++i) ZdSetupLine(queue_, ds, v[i], v[i + 1], v[i]);
        break;
    case D3DPT_TRIANGLELIST:
        for (UINT i = 0; i < count; ++i)
            ZdSetupTriangle(queue_, ds, v[3 * i], v[3 * i + 1], v[3 * i + 2], v[3 * i]);
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every second triangle of a strip swaps its first two corners to keep the winding.
        for (UINT i = 0; i < count; ++i) {
            if (i & 1)
                ZdSetupTriangle(queue_, ds, v[i + 1], v[i], v[i + 2], v[i]);
            else
                ZdSetupTriangle(queue_, ds, v[i], v[i + 1], v[i + 2], v[i]);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = 0; i < count; ++i)
            ZdSetupTriangle(queue_, ds, v[0], v[i + 1], v[i + 2], v[i + 1]);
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
    vertices_.resize(vertexCount);
    ZdFetchTransformed(layout_, static_cast<const BYTE*>(pVertexStreamZeroData),
                       VertexStreamZeroStride, vertexCount, vertices_.data());
    QueuePrimitives(PrimitiveType, PrimitiveCount, vertices_.data());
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
    if (PrimitiveCount > caps_.MaxPrimitiveCount || NumVertexIndices > caps_.MaxVertexIndex + 1)
        return D3DERR_INVALIDCALL;
    UINT indexCount = VertexCount(PrimitiveType, PrimitiveCount);
    if (indexCount == 0 && PrimitiveCount != 0) return D3DERR_INVALIDCALL;
    // Every index must lie in the range the caller gave; nothing outside it is read.
    std::vector<UINT> indices(indexCount);
    for (UINT i = 0; i < indexCount; ++i) {
        UINT index = IndexDataFormat == D3DFMT_INDEX16 ? static_cast<const WORD*>(pIndexData)[i]
                                                       : static_cast<const DWORD*>(pIndexData)[i];
        if (index < MinVertexIndex || index - MinVertexIndex >= NumVertexIndices)
            return D3DERR_INVALIDCALL;
        indices[i] = index - MinVertexIndex;
    }
    if (PrimitiveCount == 0 || health_ != Health::Operational || !renderTarget_) return D3D_OK;
    std::vector<ZdVertex> fetched(NumVertexIndices);
    const BYTE* base = static_cast<const BYTE*>(pVertexStreamZeroData) +
                       (size_t)MinVertexIndex * VertexStreamZeroStride;
    ZdFetchTransformed(layout_, base, VertexStreamZeroStride, NumVertexIndices, fetched.data());
    vertices_.resize(indexCount);
    for (UINT i = 0; i < indexCount; ++i) vertices_[i] = fetched[indices[i]];
    QueuePrimitives(PrimitiveType, PrimitiveCount, vertices_.data());
    return D3D_OK;
}
