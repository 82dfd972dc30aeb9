// Drawing on the software device: vertices from buffers or the caller's memory, through the
// vertex stage (untransformed vertices) or straight (pre-transformed ones), primitive assembly
// and set-up into the frame queue, with the draw state resolved once per state change.
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d8/device.h"
#include "platform/d3d8/pipeline/30_setup.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/primitives.h"
#include "platform/d3d8/software_device.h"

namespace {

// Queued work is rasterized early once it holds this much memory.
constexpr size_t kFlushBytes = 64u << 20;

const PALETTEENTRY kBlackPalette[256] = {};

// The lowest and highest of the first `count` indices (0xffffffff and 0 for none).
template <typename Index> void IndexRange(const BYTE* bytes, UINT count, UINT* lo, UINT* hi) {
    Index lowest = (Index)~0u, highest = 0;
    for (UINT i = 0; i < count; ++i) {
        Index index;
        memcpy(&index, bytes + sizeof(Index) * (size_t)i, sizeof index);
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    *lo = count == 0 ? 0xffffffffu : lowest;
    *hi = highest;
}

void IndexRange(const ZdVertexSource& source, UINT count, UINT* lowest, UINT* highest) {
    if (source.indexBytes == 2)
        IndexRange<WORD>(source.indices, count, lowest, highest);
    else
        IndexRange<DWORD>(source.indices, count, lowest, highest);
}

// The components of a processed vertex that a draw state interpolates.
uint64_t ReadComponents(const ZdDrawState& ds) {
    uint64_t mask = 0;
    for (int i = 0; i < ds.varyingCount; ++i) mask |= 1ull << ds.varyings[i].component;
    return mask;
}

} // namespace

// True when a bound texture's content changed since the draw state was built.
bool SoftDevice::TexturesChanged() const {
    // Binding another texture drops the draw state, so only the stages that had one are read.
    for (uint32_t stages = drawTextures_; stages != 0; stages &= stages - 1) {
        const int s = __builtin_ctz(stages);
        if (textures_[s]->Version() != drawTextureVersions_[s]) return true;
    }
    return false;
}

// The draw state for the current device state: the one in use, one built before for the same state,
// or a new one.
const ZdDrawState* SoftDevice::CurrentDrawState() {
    // Stencil operations may leave any value beside the depth.
    if (depthStencil_ && rs_[D3DRS_STENCILENABLE] != FALSE) depthStencil_->NoteSpareBits(false, 0);
    if (drawState_ && !TexturesChanged()) return drawState_;
    drawState_ = FindDrawState();
    ++drawGeneration_;
    drawParts_ = ZdPartsOfComponents(ReadComponents(*drawState_));
    if (layout_.transformed) ZdPlanTransformedFetch(layout_, *drawState_, drawParts_, &drawFetch_);
    // The vertex stage's program also follows transforms, lights, material and clip planes,
    // which the draw state's key leaves out: it is built again after every state change.
    vertexProgramReady_ =
        layout_.transformed || (drawState_->stepCount != 0 && BuildVertexProgram(*drawState_));
    return drawState_;
}

const ZdDrawState* SoftDevice::FindDrawState() {
    // Decode the textures first: decoding may finish queued drawing, which frees the arena.
    const PALETTEENTRY* palette = kBlackPalette;
    uint64_t paletteVersion = 0;
    if (currentPalette_ < palettes_.size() && paletteVersions_[currentPalette_] != 0) {
        palette = palettes_[currentPalette_].data();
        paletteVersion = paletteVersions_[currentPalette_];
    }
    std::shared_ptr<const ZdSampleImage> images[8];
    drawTextures_ = 0;
    for (int s = 0; s < 8; ++s) {
        if (!textures_[s]) continue;
        drawTextures_ |= 1u << s;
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
    // The vertex stage hands every stage its own generated and transformed coordinates;
    // pre-transformed vertices give a stage the set its TEXCOORDINDEX names.
    const bool transformed = layout_.transformed;
    key->texCoordCount = transformed ? layout_.texCount : 8;
    key->vertexStage = transformed ? 0 : 1;
    if (pixelShaderProgram_) {
        key->pixelShader = pixelShader_;
        memcpy(key->pixelShaderConstants, psConstants_, sizeof psConstants_);
    }
    uint64_t hash = 1469598103934665603ull;
    const uint64_t* words = reinterpret_cast<const uint64_t*>(key);
    for (size_t i = 0; i < sizeof *key / 8; ++i) hash = (hash ^ words[i]) * 1099511628211ull;
    for (const auto& [known, state] : stateCache_[hash])
        if (memcmp(known, key, sizeof *key) == 0) return state;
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
    in.texCoordCount = key->texCoordCount;
    for (int s = 0; s < 8; ++s) {
        DWORD set = ts_[s][D3DTSS_TEXCOORDINDEX] & 0xffff;
        in.coordSet[s] = transformed ? (set < 8 ? (int)set : -1) : s;
        in.projectDivisor[s] = -1;
        DWORD flags = ts_[s][D3DTSS_TEXTURETRANSFORMFLAGS];
        DWORD count = flags & 0xff;
        if (!transformed && (flags & D3DTTFF_PROJECTED) && count >= 2 && count <= 4)
            in.projectDivisor[s] = (int)count - 1;
    }
    if (pixelShaderProgram_) {
        in.pixelShader = pixelShaderProgram_;
        in.pixelShaderConstants = psConstants_;
        in.pixelShaderStorage = queue_.Allocate(ZdPixelShaderStorageBytes(*pixelShaderProgram_));
    }
    auto* resolved = new (queue_.Allocate(sizeof(ZdResolvedDraw))) ZdResolvedDraw;
    ZdBuildDrawState(in, resolved);
    for (auto& image : images)
        if (image) queue_.Keep(image);
    auto* kept = static_cast<ZdDrawKey*>(queue_.Allocate(sizeof(ZdDrawKey)));
    *kept = lookup;
    stateCache_[hash].push_back({kept, &resolved->state});
    return &resolved->state;
}

bool SoftDevice::BuildVertexProgram(const ZdDrawState& state) {
    if (vertexShader_) {
        BuildShaderStage(state);
        return true;
    }
    if (!vertexProgram_) vertexProgram_ = std::make_unique<ZdVertexProgram>();
    ZdTransformInputs in{};
    in.renderStates = rs_;
    for (int s = 0; s < 8; ++s) in.stageStates[s] = ts_[s];
    in.world = &world_[0];
    in.view = &view_;
    in.projection = &projection_;
    in.textureMatrices = textureMatrices_;
    in.material = &material_;
    for (const Light& l : lights_)
        if (l.enabled == TRUE && in.lightCount < kMaxVertexLights)
            in.lights[in.lightCount++] = &l.light;
    in.clipPlanes = clipPlanes_;
    in.clipPlaneCount = (int)std::min<DWORD>(caps_.MaxUserClipPlanes, kMaxClipDistances);
    in.layout = &layout_;
    in.outputs = ReadComponents(state);
    ZdBuildFixedFunction(in, vertexProgram_.get());
    ZdFetchOfFvf(layout_, &vertexFetch_);
    return !vertexProgram_->failed;
}

void SoftDevice::FlushIfLong() {
    if (queue_.QueuedBytes() > kFlushBytes)
        Flush();
    else
        queue_.Submitted(ZdRasterThreads());
}

namespace {

// Primitives one task of a parallel set-up takes.
constexpr UINT kSetupPiece = 1024;

// Sets up primitives p0 .. p1 - 1 of a draw in pieces on the raster threads, each piece into an
// output of its own, and queues the pieces in order. A draw of one piece (the software pipeline
// submits one triangle per call) is set up right here, without the thread pool's task object.
template <typename Setup>
void SetupInPieces(ZdFrameQueue& queue, UINT p0, UINT p1, const Setup& setup) {
    if (p0 >= p1) return;
    const int pieces = (int)((p1 - p0 + kSetupPiece - 1) / kSetupPiece);
    if (pieces == 1) {
        setup(queue.DirectOutput(), p0, p1);
        return;
    }
    const int threads = std::min(pieces, ZdRasterThreads());
    // The loop needs the workers that may be rasterizing the frame so far.
    if (threads > 1) queue.StopWorkers();
    queue.BeginSetup(pieces, threads);
    ZdParallelFor(pieces, threads, [&](int piece, int slot) {
        const UINT from = p0 + (UINT)piece * kSetupPiece;
        setup(queue.OutputFor(piece, slot), from, std::min(p1, from + kSetupPiece));
    });
    queue.TakeOutputs();
}

// Sets up primitives p0 .. p1 - 1 of a pre-transformed draw: triangles straight from the
// caller's memory as `fetch` reads it, points and lines from vertices fetched as each needs them.
void SetupTransformed(ZdSetupOutput& out, const ZdDrawState* ds, D3DPRIMITIVETYPE type, UINT p0,
                      UINT p1, const ZdVertexSource& source, const ZdTransformedFetch& fetch) {
    ZdVertex a, b;
    switch (type) {
    case D3DPT_POINTLIST:
        for (UINT i = p0; i < p1; ++i) {
            source.Fetch(i, &a);
            ZdSetupPoint(out, ds, a);
        }
        break;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: {
        const UINT step = type == D3DPT_LINELIST ? 2 : 1;
        for (UINT i = p0; i < p1; ++i) {
            source.Fetch(i * step, &a);
            source.Fetch(i * step + 1, &b);
            ZdSetupLine(out, ds, a, b, a);
        }
        break;
    }
    case D3DPT_TRIANGLELIST:
        for (UINT i = p0; i < p1; ++i) {
            const BYTE* first = source.At(3 * i);
            ZdSetupTransformedTriangle(out, ds, fetch, first, source.At(3 * i + 1),
                                       source.At(3 * i + 2), first);
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every second triangle of a strip swaps its first two corners to keep the winding.
        for (UINT i = p0; i < p1; ++i) {
            const BYTE *v0 = source.At(i), *v1 = source.At(i + 1), *v2 = source.At(i + 2);
            if (i & 1)
                ZdSetupTransformedTriangle(out, ds, fetch, v1, v0, v2, v0);
            else
                ZdSetupTransformedTriangle(out, ds, fetch, v0, v1, v2, v0);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = p0; i < p1; ++i) {
            const BYTE* v1 = source.At(i + 1);
            ZdSetupTransformedTriangle(out, ds, fetch, source.At(0), v1, source.At(i + 2), v1);
        }
        break;
    default:
        break;
    }
}

} // namespace

void SoftDevice::QueuePrimitives(D3DPRIMITIVETYPE type, UINT count, const ZdVertexSource& source) {
    const ZdDrawState* ds = CurrentDrawState();
    if (ds->stepCount == 0) return;
    renderTarget_->MarkChanged();
    // Vertices are fetched as each primitive needs them, so no draw allocates for its size,
    // and only with the parts the draw state reads.
    ZdVertexSource fetch = source;
    fetch.parts = drawParts_;
    SetupInPieces(queue_, 0, count, [&](ZdSetupOutput& out, UINT p0, UINT p1) {
        SetupTransformed(out, ds, type, p0, p1, fetch, drawFetch_);
    });
    FlushIfLong();
}

namespace {

// Primitives a chunk of a long non-indexed draw takes: the vertex stage holds at most about
// kChunkVertices processed vertices at a time. Strips and fans keep an even count so that each
// chunk starts with a triangle of the same winding.
constexpr UINT kChunkVertices = 16384;

UINT ChunkPrimitives(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_LINELIST:
        return kChunkVertices / 2;
    case D3DPT_TRIANGLELIST:
        return kChunkVertices / 3;
    case D3DPT_LINESTRIP:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return kChunkVertices - 2;
    default:
        return kChunkVertices;
    }
}

// The first and last vertex primitive p of a non-indexed draw reads (a fan also reads vertex 0).
UINT FirstVertex(D3DPRIMITIVETYPE type, UINT p) {
    switch (type) {
    case D3DPT_LINELIST:
        return 2 * p;
    case D3DPT_TRIANGLELIST:
        return 3 * p;
    case D3DPT_TRIANGLEFAN:
        return p + 1;
    default:
        return p;
    }
}

UINT LastVertex(D3DPRIMITIVETYPE type, UINT p) {
    switch (type) {
    case D3DPT_LINELIST:
        return 2 * p + 1;
    case D3DPT_LINESTRIP:
        return p + 1;
    case D3DPT_TRIANGLELIST:
        return 3 * p + 2;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return p + 2;
    default:
        return p;
    }
}

// Where the k-th corner of a draw sits among the processed vertices: its index (or k) less the
// first vertex processed; a chunked fan keeps vertex 0 in slot 0.
struct CornerMap {
    const ZdVertexSource* source;
    UINT offset;
    bool fanZero;

    UINT operator()(UINT k) const {
        if (source->indices) return source->Index(k) - offset;
        if (fanZero && k == 0) return 0;
        return k - offset;
    }
};

// Assembles primitives p0 .. p1 - 1 of a draw.
void AssembleRange(D3DPRIMITIVETYPE type, UINT p0, UINT p1, const ZdAssembly& a,
                   const CornerMap& at) {
    switch (type) {
    case D3DPT_POINTLIST:
        for (UINT i = p0; i < p1; ++i) ZdAssemblePoint(a, at(i));
        break;
    case D3DPT_LINELIST:
        for (UINT i = p0; i < p1; ++i) ZdAssembleLine(a, at(2 * i), at(2 * i + 1), at(2 * i));
        break;
    case D3DPT_LINESTRIP:
        for (UINT i = p0; i < p1; ++i) ZdAssembleLine(a, at(i), at(i + 1), at(i));
        break;
    case D3DPT_TRIANGLELIST:
        for (UINT i = p0; i < p1; ++i)
            ZdAssembleTriangle(a, at(3 * i), at(3 * i + 1), at(3 * i + 2), at(3 * i));
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every second triangle of a strip swaps its first two corners to keep the winding.
        for (UINT i = p0; i < p1; ++i) {
            if (i & 1)
                ZdAssembleTriangle(a, at(i + 1), at(i), at(i + 2), at(i));
            else
                ZdAssembleTriangle(a, at(i), at(i + 1), at(i + 2), at(i));
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = p0; i < p1; ++i)
            ZdAssembleTriangle(a, at(0), at(i + 1), at(i + 2), at(i + 1));
        break;
    default:
        break;
    }
}

} // namespace

// Processes `count` vertices from vertex `from` of the streams into the processed vertices
// from `slot` on.
void SoftDevice::TransformVertices(const ZdStreamData* streams, UINT from, UINT slot, UINT count,
                                   ZdAssembly* a) {
    const ZdVertexProgram& program = *vertexProgram_;
    ZdProcessedVertices& out = a->vertices;
    out.componentCount = 0;
    for (int c = 0; c < ZD_VERTEX_COMPONENTS; ++c)
        if ((program.outputs >> c) & 1) out.components[out.componentCount++] = c;
    out.clipDistances = program.clipDistances;
    // One row per field (the screen position, the clip-space position, the distances, the
    // components); a larger draw keeps the rows' vertices (a fan processes its first vertex
    // apart).
    const size_t rows = 8 + (size_t)out.clipDistances + (size_t)out.componentCount;
    const size_t needed = (size_t)slot + count;
    if (needed > vertexCapacity_ || rows > vertexRows_) {
        const size_t capacity = std::max(needed, vertexCapacity_);
        std::vector<float> fields(capacity * rows);
        for (size_t r = 0; r < std::min(rows, vertexRows_); ++r)
            std::copy_n(vertexFields_.begin() + (std::ptrdiff_t)(r * vertexCapacity_),
                        vertexCapacity_, fields.begin() + (std::ptrdiff_t)(r * capacity));
        vertexFields_ = std::move(fields);
        vertexCapacity_ = capacity;
        vertexRows_ = rows;
        zeroRow_.assign(capacity, 0.0f);
        screenPoints_.resize(capacity);
        clipCodes_.resize(capacity);
    }
    float* row = vertexFields_.data();
    auto next = [&] {
        float* r = row;
        row += vertexCapacity_;
        return r;
    };
    for (float*& f : out.position) f = next();
    for (float*& f : out.clip) f = next();
    for (int d = 0; d < out.clipDistances; ++d) out.distance[d] = next();
    for (int c = 0; c < ZD_VERTEX_COMPONENTS; ++c) out.component[c] = zeroRow_.data();
    for (int k = 0; k < out.componentCount; ++k) out.component[out.components[k]] = next();
    out.points = screenPoints_.data();
    out.codes = clipCodes_.data();

    ZdViewportTransform& vp = a->viewport;
    vp.x = (float)viewport_.X;
    vp.y = (float)viewport_.Y;
    vp.halfWidth = (float)viewport_.Width * 0.5f;
    vp.halfHeight = (float)viewport_.Height * 0.5f;
    vp.minZ = viewport_.MinZ;
    vp.depthScale = viewport_.MaxZ - viewport_.MinZ;
    // Vertices within this many viewport widths of the centre stay well inside the set-up's
    // guard band; farther ones are clipped.
    vp.guardX = std::max(1.0f, 8192.0f / std::max(1.0f, (float)viewport_.Width));
    vp.guardY = std::max(1.0f, 8192.0f / std::max(1.0f, (float)viewport_.Height));

    // Every vertex is processed on its own, so batches go to the raster threads in groups,
    // each thread with a register file of its own.
    constexpr UINT kGroup = 8 * kVertexBatch;
    const int groups = (int)((count + kGroup - 1) / kGroup);
    const int threads = groups > 1 ? std::min(groups, ZdRasterThreads()) : 1;
    if (threads > 1) queue_.StopWorkers();
    while ((int)vertexWork_.size() < threads)
        vertexWork_.push_back(std::make_unique<ZdVertexWork>());
    for (int t = 0; t < threads; ++t) {
        if (vertexShader_)
            BindShaderStage(*vertexWork_[(size_t)t]);
        else
            ZdLoadVertexConstants(program, *vertexWork_[(size_t)t]);
    }
    ZdParallelFor(groups, threads, [&](int group, int thread) {
        ZdVertexWork& w = *vertexWork_[(size_t)thread];
        const UINT end = std::min(count, (UINT)group * kGroup + kGroup);
        for (UINT done = (UINT)group * kGroup; done < end; done += kVertexBatch) {
            w.n = (int)std::min<UINT>(kVertexBatch, end - done);
            if (vertexShader_) {
                RunShaderBatch(w, streams, from + done);
            } else {
                ZdFetchBatch(vertexFetch_, streams, from + done, w);
                ZdRunVertexProgram(program, w);
            }
            ZdPostTransform(vp, w, out, slot + done);
        }
    });
}

// Draws primitives of vertices that `source` indexes; `streams` (vertex 0 of the draw in every
// stream) feeds a vertex shader, null when stream 0 is the source's memory.
void SoftDevice::DrawVertices(D3DPRIMITIVETYPE type, UINT count, const ZdVertexSource& source,
                              UINT lowest, UINT highest, const ZdStreamData* streams) {
    if (layout_.transformed) {
        QueuePrimitives(type, count, source);
        return;
    }
    const ZdDrawState* ds = CurrentDrawState();
    if (ds->stepCount == 0 || !vertexProgramReady_) return;
    renderTarget_->MarkChanged();
    ZdAssembly a{};
    a.state = ds;
    auto assemble = [&](UINT p0, UINT p1, const CornerMap& at) {
        SetupInPieces(queue_, p0, p1, [&](ZdSetupOutput& out, UINT from, UINT to) {
            ZdAssembly piece = a;
            piece.out = &out;
            AssembleRange(type, from, to, piece, at);
        });
    };
    const ZdStreamData own = {source.vertices, source.stride};
    if (!streams) streams = &own;
    if (source.indices) {
        // Indexed draws process the vertices their indices reach, once each.
        TransformVertices(streams, lowest, 0, highest - lowest + 1, &a);
        assemble(0, count, CornerMap{&source, lowest, false});
    } else {
        const UINT chunk = ChunkPrimitives(type);
        const bool fan = type == D3DPT_TRIANGLEFAN;
        for (UINT p0 = 0; p0 < count; p0 += chunk) {
            const UINT p1 = std::min(count, p0 + chunk);
            const UINT lo = FirstVertex(type, p0), hi = LastVertex(type, p1 - 1);
            if (fan) TransformVertices(streams, 0, 0, 1, &a);
            TransformVertices(streams, lo, fan ? 1 : 0, hi - lo + 1, &a);
            assemble(p0, p1, CornerMap{&source, fan ? lo - 1 : lo, fan});
        }
    }
    FlushIfLong();
}

bool SoftDevice::HasVertexFormat() const {
    // Draws read a flexible vertex format or a vertex shader's declaration.
    return fvf_ != 0;
}

// Whether vertices `stride` bytes apart in the caller's memory hold a whole vertex; a vertex
// shader that reads streams besides stream 0 cannot draw from there.
bool SoftDevice::FitsStreamZero(UINT stride) const {
    if (!vertexShader_) return stride >= layout_.size;
    const ZdVertexDeclaration& d = vertexShader_->declaration;
    for (UINT n = 1; n < kMaxStreams; ++n)
        if (d.streamBytes[n] != 0) return false;
    return stride >= d.streamBytes[0];
}

// The streams a draw of `count` vertices from vertex `first` reads: stream 0 for a flexible
// vertex format, every stream the shader's declaration reads from. Each must be set with a
// stride that holds its vertex, and its last vertex must lie wholly inside the buffer. `views`
// (kMaxStreams) get vertex `first` of each stream read.
HRESULT SoftDevice::CheckStreams(UINT first, UINT count, ZdStreamData* views) const {
    if (count == 0) return D3DERR_INVALIDCALL;
    for (UINT n = 0; n < kMaxStreams; ++n) {
        const UINT bytes =
            vertexShader_ ? vertexShader_->declaration.streamBytes[n] : (n == 0 ? layout_.size : 0);
        views[n] = {nullptr, 0};
        if (bytes == 0 && (vertexShader_ || n != 0)) continue;
        const Stream& s = streams_[n];
        if (!s.buffer || s.stride == 0 || s.stride < bytes) return D3DERR_INVALIDCALL;
        uint64_t end = ((uint64_t)first + count - 1) * s.stride + bytes;
        if (end > s.buffer->Length()) return D3DERR_INVALIDCALL;
        views[n] = {s.buffer->Bytes() + (size_t)first * s.stride, s.stride};
    }
    return D3D_OK;
}

HRESULT SoftDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                  UINT PrimitiveCount) {
    if (!HasVertexFormat() || PrimitiveCount > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
    UINT vertexCount = ZdPrimitiveVertexCount(PrimitiveType, PrimitiveCount);
    if (vertexCount == 0 && PrimitiveCount != 0) return D3DERR_INVALIDCALL;
    if (PrimitiveCount == 0) return D3D_OK;
    ZdStreamData views[kMaxStreams];
    HRESULT hr = CheckStreams(StartVertex, vertexCount, views);
    if (FAILED(hr)) return hr;
    if (health_ != Health::Operational || !renderTarget_) return D3D_OK;
    ZdVertexSource source{&layout_, views[0].data, views[0].stride, nullptr, 0};
    DrawVertices(PrimitiveType, PrimitiveCount, source, 0, vertexCount - 1, views);
    return D3D_OK;
}

HRESULT SoftDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex,
                                         UINT NumVertices, UINT startIndex, UINT primCount) {
    if (!HasVertexFormat() || !indices_ || primCount > caps_.MaxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    UINT indexCount = ZdPrimitiveVertexCount(PrimitiveType, primCount);
    if (indexCount == 0 && primCount != 0) return D3DERR_INVALIDCALL;
    if (primCount == 0) return D3D_OK;
    const UINT size = indices_->IndexSize();
    if (((uint64_t)startIndex + indexCount) * size > indices_->Length()) return D3DERR_INVALIDCALL;
    if ((uint64_t)baseVertexIndex_ + minIndex > 0xffffffffu) return D3DERR_INVALIDCALL;
    ZdStreamData views[kMaxStreams];
    HRESULT hr = CheckStreams(baseVertexIndex_ + minIndex, NumVertices, views);
    if (FAILED(hr)) return hr;
    // Indices count from the base vertex; every one must lie in the range the caller gave, so
    // nothing outside the buffers is read.
    for (ZdStreamData& view : views)
        if (view.data) view.data -= (size_t)minIndex * view.stride;
    ZdVertexSource source{&layout_, views[0].data, views[0].stride,
                          indices_->Bytes() + (size_t)startIndex * size, size};
    UINT lowest, highest;
    IndexRange(source, indexCount, &lowest, &highest);
    if (lowest < minIndex || highest - minIndex >= NumVertices) return D3DERR_INVALIDCALL;
    if (health_ != Health::Operational || !renderTarget_) return D3D_OK;
    DrawVertices(PrimitiveType, primCount, source, lowest, highest, views);
    return D3D_OK;
}

namespace {

// One-triangle draws a batch takes.
constexpr uint32_t kTriangleBatch = 256;

// A batch of one-triangle draws of one draw state: how their vertices are read, with a layout
// of its own, as the device's may change before the batch is set up. Each item is the three
// vertices, copied from the caller's memory.
struct TriangleBatch {
    const ZdDrawState* state;
    uint64_t generation; // of the device's draw state and fetch
    ZdFvfLayout layout;
    ZdTransformedFetch fetch;
    size_t vertexBytes;
};

// Copies a triangle's three vertices of `bytes`, `stride` apart, side by side. The software
// pipeline's lie side by side already, in one of a few sizes: copies of a size known here are a
// few moves instead of a call.
inline void CopyCorners(BYTE* to, const BYTE* from, size_t bytes, size_t stride) {
#if defined(__SSE2__)
    // Straight to memory, past this processor's cache: the lines were the raster threads' last
    // frame, and fetching them back only to overwrite them cost more than the copy.
    if (stride == bytes && bytes % 16 == 0 && reinterpret_cast<uintptr_t>(to) % 16 == 0) {
        for (size_t o = 0; o < 3 * bytes; o += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + o),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + o)));
        return;
    }
#endif
    if (stride == bytes) {
        switch (bytes) {
        case 32:
            memcpy(to, from, 3 * 32);
            return;
        case 40:
            memcpy(to, from, 3 * 40);
            return;
        case 48:
            memcpy(to, from, 3 * 48);
            return;
        default:
            memcpy(to, from, 3 * bytes);
            return;
        }
    }
    for (int k = 0; k < 3; ++k) memcpy(to + k * bytes, from + k * stride, bytes);
}

void SetUpTriangles(const void* header, const BYTE* items, uint32_t count, ZdSetupOutput& out) {
    const auto& batch = *static_cast<const TriangleBatch*>(header);
    const size_t bytes = batch.vertexBytes;
    for (uint32_t i = 0; i < count; ++i, items += 3 * bytes)
        ZdSetupTransformedTriangle(out, batch.state, batch.fetch, items, items + bytes,
                                   items + 2 * bytes, items);
}

} // namespace

// Draws one pre-transformed triangle from the caller's memory when the device state allows it
// unchanged since the last draw; false leaves the draw to the general path. The software
// pipeline submits every triangle this way. With one raster thread the triangle is set up
// straight away; with more, triangles go in batches that the raster threads set up while this
// thread goes on.
bool SoftDevice::DrawOneTriangle(const BYTE* vertices, UINT stride) {
    if (!HasVertexFormat() || !layout_.transformed || vertexShader_ || stride < layout_.size ||
        streams_[0].buffer || health_ != Health::Operational || !renderTarget_)
        return false;
    const ZdDrawState* ds = CurrentDrawState();
    if (ds->stepCount == 0) return true;
    renderTarget_->MarkChanged();
    const int threads = ZdRasterThreads();
    if (threads <= 1 || queue_.SetsUpBatchesItself()) {
        ZdSetupTransformedTriangle(queue_.DirectOutput(), ds, drawFetch_, vertices,
                                   vertices + stride, vertices + 2 * (size_t)stride, vertices);
        FlushIfLong();
        return true;
    }
    const size_t bytes = layout_.size;
    const auto* open = static_cast<const TriangleBatch*>(queue_.OpenBatchHeader());
    BYTE* item = open && open->state == ds && open->generation == drawGeneration_
                     ? queue_.NextBatchItem()
                     : nullptr;
    const bool opened = !item;
    if (opened) {
        auto* batch = static_cast<TriangleBatch*>(queue_.OpenBatch(
            SetUpTriangles, sizeof(TriangleBatch), 3 * bytes, kTriangleBatch, threads));
        batch->state = ds;
        batch->generation = drawGeneration_;
        batch->layout = layout_;
        batch->fetch = drawFetch_;
        batch->fetch.layout = &batch->layout;
        batch->vertexBytes = bytes;
        item = queue_.NextBatchItem();
    }
    CopyCorners(item, vertices, bytes, stride);
    // The queue grows, and batches are set up, as batches close: looked at once a batch.
    if (opened) FlushIfLong();
    return true;
}

bool SoftDevice::DrawFilledTriangles(int pieces, const ZdTriangleFill& fill) {
    if (!HasVertexFormat() || !layout_.transformed || vertexShader_ || streams_[0].buffer ||
        health_ != Health::Operational || !renderTarget_)
        return false;
    const ZdDrawState* ds = CurrentDrawState();
    if (ds->stepCount == 0 || pieces <= 0) return true;
    renderTarget_->MarkChanged();
    const int threads = std::min(pieces, ZdRasterThreads());
    if (threads > 1) queue_.StopWorkers();
    queue_.BeginSetup(pieces, threads);
    const size_t bytes = layout_.size;
    // Each thread takes a run of neighbouring pieces, which share vertices that the caller may
    // write as it fills them: one thread then keeps them in its cache instead of two threads
    // passing them to each other.
    const int run = (pieces + threads - 1) / threads;
    ZdParallelFor(run * threads, threads, [&](int i, int slot) {
        const int piece = i % threads * run + i / threads;
        if (piece >= pieces) return;
        const BYTE* vertices = nullptr;
        const UINT count = fill(piece, slot, &vertices);
        ZdSetupOutput& out = queue_.OutputFor(piece, slot);
        for (UINT t = 0; t < count; ++t, vertices += 3 * bytes)
            ZdSetupTransformedTriangle(out, ds, drawFetch_, vertices, vertices + bytes,
                                       vertices + 2 * bytes, vertices);
    });
    queue_.TakeOutputs();
    FlushIfLong();
    return true;
}

HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData,
                                    UINT VertexStreamZeroStride) {
    if (PrimitiveType == D3DPT_TRIANGLELIST && PrimitiveCount == 1 && pVertexStreamZeroData &&
        DrawOneTriangle(static_cast<const BYTE*>(pVertexStreamZeroData), VertexStreamZeroStride))
        return D3D_OK;
    if (!pVertexStreamZeroData || VertexStreamZeroStride == 0 || !HasVertexFormat())
        return D3DERR_INVALIDCALL;
    if (!FitsStreamZero(VertexStreamZeroStride)) return D3DERR_INVALIDCALL;
    if (PrimitiveCount > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
    UINT vertexCount = ZdPrimitiveVertexCount(PrimitiveType, PrimitiveCount);
    if (vertexCount == 0 && PrimitiveCount != 0) return D3DERR_INVALIDCALL;
    // Drawing from the caller's memory leaves stream 0 unbound.
    if (streams_[0].buffer) SetStreamSource(0, nullptr, 0);
    if (PrimitiveCount == 0 || health_ != Health::Operational || !renderTarget_) return D3D_OK;
    ZdVertexSource source{&layout_, static_cast<const BYTE*>(pVertexStreamZeroData),
                          VertexStreamZeroStride, nullptr, 0};
    DrawVertices(PrimitiveType, PrimitiveCount, source, 0, vertexCount - 1, nullptr);
    return D3D_OK;
}

HRESULT SoftDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertexIndices, UINT PrimitiveCount,
                                           const void* pIndexData, D3DFORMAT IndexDataFormat,
                                           const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride) {
    if (!pIndexData || !pVertexStreamZeroData || VertexStreamZeroStride == 0 || !HasVertexFormat())
        return D3DERR_INVALIDCALL;
    if (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32)
        return D3DERR_INVALIDCALL;
    if (!FitsStreamZero(VertexStreamZeroStride)) return D3DERR_INVALIDCALL;
    if (PrimitiveCount > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
    UINT indexCount = ZdPrimitiveVertexCount(PrimitiveType, PrimitiveCount);
    if (indexCount == 0 && PrimitiveCount != 0) return D3DERR_INVALIDCALL;
    // Every index must lie in the range the caller gave; nothing outside it is read.
    const UINT indexBytes = IndexDataFormat == D3DFMT_INDEX16 ? 2 : 4;
    ZdVertexSource source{&layout_, static_cast<const BYTE*>(pVertexStreamZeroData),
                          VertexStreamZeroStride, static_cast<const BYTE*>(pIndexData), indexBytes};
    UINT lowest, highest;
    IndexRange(source, indexCount, &lowest, &highest);
    if (PrimitiveCount != 0 &&
        (lowest < MinVertexIndex || highest - MinVertexIndex >= NumVertexIndices))
        return D3DERR_INVALIDCALL;
    // Drawing from the caller's memory leaves stream 0 and the indices unbound.
    SetStreamSource(0, nullptr, 0);
    SetIndices(nullptr, 0);
    if (PrimitiveCount == 0 || health_ != Health::Operational || !renderTarget_) return D3D_OK;
    DrawVertices(PrimitiveType, PrimitiveCount, source, lowest, highest, nullptr);
    return D3D_OK;
}
