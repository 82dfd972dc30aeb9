// The progressive-mesh builder. Items are triangles.
//   ProgressiveMesh_Build/triangles:N/hardware:0   the software variant on one segment: a bumpy
//                                                  grid of N triangles (250 quads wide)
//   ProgressiveMesh_Build/triangles:N/hardware:1   the hardware variant on the same grid held in
//                                                  hardware-path nodes of at most 50,000
//                                                  triangles each (one node up to 50,000)
// Each iteration builds the tables of the mesh as the last one left it (renumbered). The builder
// keeps its memory from one build to the next; an untimed first build takes it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "engine/scene/object.h"
#include "engine/scene/tnl_data.h"
#include "import/progressive_mesh.h"

namespace {

constexpr int kWidth = 250;    // quads across
constexpr int kNodeRows = 100; // quad rows of one hardware node (50,000 triangles)

float Height(int x, int z) {
    return std::sin((float)x * 0.37f) * std::cos((float)z * 0.23f) * 3.0f +
           0.25f * (float)((x * 7 + z * 13) % 5);
}

template <typename T> T* Alloc(size_t n) {
    return (T*)ZD_MALLOC(n * sizeof(T));
}

// A segment of a grid `rows` quads deep, two triangles a quad.
void FillSegment(ZD_SEGMENT* seg, int rows) {
    const int nx = kWidth + 1, nz = rows + 1;
    seg->vertexCount = nx * nz;
    seg->vertices = Alloc<ZD_VERTEX>((size_t)seg->vertexCount);
    for (int z = 0; z < nz; z++)
        for (int x = 0; x < nx; x++) {
            ZD_VERTEX& v = seg->vertices[z * nx + x];
            v.x = (float)x;
            v.y = Height(x, z);
            v.z = (float)z;
        }
    seg->faceCount = kWidth * rows * 2;
    seg->faces = Alloc<ZD_FACE>((size_t)seg->faceCount);
    int32_t f = 0;
    for (int z = 0; z < rows; z++)
        for (int x = 0; x < kWidth; x++) {
            const int32_t c[4] = {z * nx + x, z * nx + x + 1, (z + 1) * nx + x + 1,
                                  (z + 1) * nx + x};
            const int32_t tri[2][3] = {{c[0], c[2], c[1]}, {c[0], c[3], c[2]}};
            for (const auto& t : tri) {
                ZD_FACE& face = seg->faces[f++];
                for (int k = 0; k < 3; k++) {
                    face.cornerIndex[k] = t[k];
                    face.corner[k] = &seg->vertices[t[k]];
                }
            }
        }
}

// One hardware node holding a segment's grid as vertex bytes and 16-bit indices.
ZD_TNL_NODE* NodeOf(const ZD_SEGMENT& seg, int32_t base) {
    ZD_TNL_NODE* node = Alloc<ZD_TNL_NODE>(1);
    node->vertexCount = seg.vertexCount;
    node->indexCount = seg.faceCount * 3;
    node->stride = 12;
    node->fvf = 0x002;
    node->baseVertex = base;
    node->vertexData = Alloc<uint8_t>((size_t)seg.vertexCount * 12);
    node->segmentVertex = Alloc<int32_t>((size_t)seg.vertexCount);
    node->indexCopy = Alloc<uint16_t>((size_t)node->indexCount);
    for (int32_t i = 0; i < seg.vertexCount; i++) {
        memcpy(node->vertexData + 12 * (size_t)i, &seg.vertices[i].x, 12);
        node->segmentVertex[i] = base + i;
    }
    for (int32_t f = 0; f < seg.faceCount; f++)
        for (int k = 0; k < 3; k++)
            node->indexCopy[3 * f + k] = (uint16_t)seg.faces[f].cornerIndex[k];
    return node;
}

ZD_OBJECT* MakeObject(int triangles, bool hardware) {
    ZD_OBJECT* obj = ZD_AllocObject();
    obj->segmentCount = 1;
    obj->segments = Alloc<ZD_SEGMENT>(1);
    const int rows = triangles / (2 * kWidth);
    if (!hardware) {
        FillSegment(&obj->segments[0], rows);
        return obj;
    }
    // The hardware data: node after node of at most kNodeRows rows (the segment itself empty).
    obj->tnl = Alloc<ZD_TNL_SEGMENT>(1);
    ZD_TNL_SEGMENT& t = obj->tnl[0];
    t.groupCount = 1;
    t.groups = Alloc<ZD_TNL_GROUP>(1);
    ZD_TNL_NODE** tail = &t.groups[0].nodes;
    for (int done = 0; done < rows; done += kNodeRows) {
        ZD_SEGMENT part = {};
        FillSegment(&part, rows - done < kNodeRows ? rows - done : kNodeRows);
        ZD_TNL_NODE* node = NodeOf(part, t.vertexCount);
        t.vertexCount += node->vertexCount;
        t.triangleCount += part.faceCount;
        *tail = node;
        tail = &node->next;
        ZD_FreeSegmentData(&part);
    }
    return obj;
}

void ProgressiveMesh_Build(benchmark::State& state) {
    ZD_MemInit();
    ZD_InstallMathSet(false);
    const int triangles = (int)state.range(0);
    const bool hardware = state.range(1) != 0;
    ZD_OBJECT* obj = MakeObject(triangles, hardware);
    auto build = [&] {
        return hardware ? ZD_BuildProgressiveMeshTnl(obj) : ZD_BuildProgressiveMesh(obj);
    };
    // A first build outside the timing takes the pages the builder keeps, so every timed build
    // is like those of an editor session that simplifies one object after another.
    if (!build()) state.SkipWithError(ZD_ProgressiveMeshError());
    for (auto _ : state)
        if (!build()) state.SkipWithError(ZD_ProgressiveMeshError());
    state.SetItemsProcessed((int64_t)state.iterations() * triangles);
    ZD_FreeObject(obj);
    ZD_MemShutdown();
    ZD_ResetMathTable();
}
BENCHMARK(ProgressiveMesh_Build)
    ->ArgNames({"triangles", "hardware"})
    ->ArgsProduct({{12500, 50000, 200000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
