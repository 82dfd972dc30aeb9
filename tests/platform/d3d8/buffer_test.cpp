// Vertex and index buffers: creation rules, locks, stream and index bindings, drawing from
// buffers (lists and strips, indexed or not) and the range checks of indexed draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d8/primitives.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/d3d_matrices.h"
#include "zdtest/soft_device.h"

namespace {

// Colours compared exactly with read-back pixels; kClear is what Untransformed clears to, so a
// pixel still holding it was not touched by the draw under test.
constexpr DWORD kRed = 0xffff0000, kGreen = 0xff00ff00, kClear = 0xff000040;

// Prepares a draw whose pixels are exactly the vertex colours: mesh vertex format, lighting off
// and stage 0 passing the diffuse colour through, then a clear to kClear. Tests call it again
// before each draw they check, so an earlier draw's pixels don't count.
void Untransformed(TestDevice& t) {
    t->SetVertexShader(kMeshVertexFvf);
    t->SetRenderState(D3DRS_LIGHTING, FALSE);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
}

// Builds a mesh vertex at depth 0.5 with the given colour; the tests' expected pixels take x and y
// from -1 to 1 as the whole target, with y = 1 at the top.
MeshVertex V(float x, float y, DWORD colour) {
    return {x, y, 0.5f, 0, 0, -1, colour, 0, 0};
}

// Returns a managed, write-only vertex buffer holding exactly v, with one reference for the caller
// to release. A lock at offset 0 with size 0 takes the whole buffer, so the copy fills every byte.
IDirect3DVertexBuffer8* VertexBuffer(TestDevice& t, const std::vector<MeshVertex>& v,
                                     D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DVertexBuffer8* vb = nullptr;
    t->CreateVertexBuffer((UINT)(v.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY, kMeshVertexFvf,
                          pool, &vb);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    memcpy(p, v.data(), v.size() * sizeof(MeshVertex));
    vb->Unlock();
    return vb;
}

// Same as VertexBuffer for 16-bit indices, two bytes each, so {0, 1, 4} makes a 6-byte buffer.
IDirect3DIndexBuffer8* IndexBuffer(TestDevice& t, const std::vector<WORD>& indices) {
    IDirect3DIndexBuffer8* ib = nullptr;
    t->CreateIndexBuffer((UINT)(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    BYTE* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    memcpy(p, indices.data(), indices.size() * 2);
    ib->Unlock();
    return ib;
}

// A 4 x 2 grid of vertices over the left (red) and right (green) halves of the screen:
// row y = 1 then row y = -1, columns x = -1, 0, 0, 1 (the middle column twice, once per
// colour).
std::vector<MeshVertex> Grid() {
    // Index map for the index lists below: 0 to 3 are the top row and 4 to 7 the bottom one, left
    // to right; 0, 1, 4, 5 are red and 2, 3, 6, 7 green, so triangles on 2, 3, 6, 7 cover only the
    // right half.
    return {V(-1, 1, kRed),  V(0, 1, kRed),  V(0, 1, kGreen),  V(1, 1, kGreen),
            V(-1, -1, kRed), V(0, -1, kRed), V(0, -1, kGreen), V(1, -1, kGreen)};
}

} // namespace

TEST(Buffers, CreationLocksAndDescriptions) {
    TestDevice t(16, 16);
    IDirect3DVertexBuffer8* vb = nullptr;
    // The descriptor must echo back exactly the size, format, usage and pool given here.
    ASSERT_EQ(t->CreateVertexBuffer(360, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING, 0x152,
                                    D3DPOOL_MANAGED, &vb),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 360u);
    EXPECT_EQ(desc.FVF, 0x152u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    EXPECT_EQ(desc.Usage, (DWORD)(D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING));
    // New buffers are zero-filled; a partial lock points into the same bytes.
    BYTE* whole = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &whole, 0), D3D_OK);
    for (int i = 0; i < 360; ++i) ASSERT_EQ(whole[i], 0) << i;
    BYTE* part = nullptr;
    // A 72-byte lock from offset 36 must return a pointer 36 bytes into the whole-buffer lock's
    // memory, so writes through either land in the same bytes.
    ASSERT_EQ(vb->Lock(36, 72, &part, 0), D3D_OK);
    EXPECT_EQ(part, whole + 36);
    part[0] = 7;
    // Locks nest: the two locks above take two unlocks, and a third unlock with none held is
    // refused.
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0, 0, &whole, 0), D3D_OK);
    EXPECT_EQ(whole[36], 7);
    vb->Unlock();
    // Ranges outside the buffer are refused.
    EXPECT_EQ(vb->Lock(300, 61, &part, 0), D3DERR_INVALIDCALL);
    // A refused lock writes null to the out pointer; 300 + 61 = 361 passes the 360-byte end by
    // one.
    EXPECT_EQ(part, nullptr);
    // Size 0 means up to the end, but an offset equal to the length leaves nothing to lock.
    EXPECT_EQ(vb->Lock(360, 0, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->GetType(), D3DRTYPE_VERTEXBUFFER);
    vb->Release();

    IDirect3DIndexBuffer8* ib = nullptr;
    // 1536 bytes of 16-bit indices, 768 of them.
    ASSERT_EQ(t->CreateIndexBuffer(1536, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    D3DINDEXBUFFER_DESC idesc;
    ASSERT_EQ(ib->GetDesc(&idesc), D3D_OK);
    EXPECT_EQ(idesc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(idesc.Size, 1536u);
    ib->Release();
}

TEST(Buffers, CreationRefusals) {
    TestDevice t(16, 16);
    struct Case {
        const char* name;
        UINT length;
        DWORD usage;
        DWORD fvf;
        D3DPOOL pool;
    } vertexCases[] = {
        {"empty", 0, 0, 0x152, D3DPOOL_MANAGED},
        {"shorter than one vertex", 35, 0, 0x152, D3DPOOL_MANAGED},
        {"render-target usage", 360, D3DUSAGE_RENDERTARGET, 0x152, D3DPOOL_MANAGED},
        {"dynamic in the managed pool", 360, D3DUSAGE_DYNAMIC, 0x152, D3DPOOL_MANAGED},
        {"unknown pool", 360, 0, 0x152, (D3DPOOL)7},
        {"reserved format bits", 360, 0, 0x153, D3DPOOL_MANAGED},
    };
    for (const Case& c : vertexCases) {
        // Set to a non-null value first, so the check below proves that a refused creation writes
        // null instead of leaving the pointer as it was.
        IDirect3DVertexBuffer8* vb = (IDirect3DVertexBuffer8*)1;
        EXPECT_EQ(t->CreateVertexBuffer(c.length, c.usage, c.fvf, c.pool, &vb), D3DERR_INVALIDCALL)
            << c.name;
        EXPECT_EQ(vb, nullptr) << c.name;
    }
    IDirect3DIndexBuffer8* ib = nullptr;
    // Zero length and a depth format in place of an index format are refused for index buffers.
    EXPECT_EQ(t->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CreateIndexBuffer(64, 0, D3DFMT_D16, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    // The default card addresses 16-bit indices only.
    EXPECT_EQ(t->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib),
              D3DERR_INVALIDCALL);
    // A null out pointer is refused even for an otherwise valid request.
    EXPECT_EQ(t->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
    // A buffer without a format and one in the default pool are fine.
    IDirect3DVertexBuffer8* vb = nullptr;
    // 10 bytes is accepted because no vertex format sets a minimum, unlike the 35-byte case with
    // one; dynamic usage that the managed pool refused is accepted in the default pool.
    ASSERT_EQ(t->CreateVertexBuffer(10, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    vb->Release();
}

TEST(Buffers, BindingsHoldReferences) {
    TestDevice t(16, 16);
    IDirect3DVertexBuffer8* vb = VertexBuffer(t, Grid());
    IDirect3DIndexBuffer8* ib = IndexBuffer(t, {0, 1, 4});
    // Stream 0 with the mesh vertex stride and stream 1 with a stride of 12; each binding takes a
    // reference.
    ASSERT_EQ(t->SetStreamSource(0, vb, sizeof(MeshVertex)), D3D_OK);
    ASSERT_EQ(t->SetStreamSource(1, vb, 12), D3D_OK);
    EXPECT_EQ(t->SetStreamSource(2, vb, 12), D3DERR_INVALIDCALL);  // two streams
    EXPECT_EQ(t->SetStreamSource(0, vb, 260), D3DERR_INVALIDCALL); // stride limit
    // Base vertex index 2, added to every index the draw reads.
    ASSERT_EQ(t->SetIndices(ib, 2), D3D_OK);
    // The device holds its own references.
    EXPECT_EQ(vb->Release(), 2u);
    EXPECT_EQ(ib->Release(), 1u);
    // A draw reads the bound buffers: indices 0, 1, 4 from base vertex 2 are the green
    // triangle (0, 1), (1, 1), (0, -1); from vertex 0 they would be a red one on the left.
    Untransformed(t);
    // Minimum index 0 and 5 vertices cover the indices 0 to 4 read here; one triangle.
    ASSERT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 5, 0, 1), D3D_OK);
    EXPECT_EQ(t.Pixel(9, 8), kGreen);
    EXPECT_EQ(t.Pixel(1, 8), kClear);
    IDirect3DVertexBuffer8* got = nullptr;
    UINT stride = 0;
    // Unbinding lets them go.
    t->SetStreamSource(1, nullptr, 0);
    // The binding was the index buffer's only remaining reference, so unbinding frees it.
    t->SetIndices(nullptr, 0);
    ASSERT_EQ(t->GetStreamSource(1, &got, &stride), D3D_OK);
    EXPECT_EQ(got, nullptr);
    // AddRef then Release reads the count without changing it: 1 means only stream 0 still holds
    // the buffer.
    vb->AddRef();
    EXPECT_EQ(vb->Release(), 1u);
    // Unbinding stream 0 drops the last reference and frees the buffer.
    t->SetStreamSource(0, nullptr, 0);
}

TEST(Buffers, DrawsListsAndStripsFromBuffers) {
    struct Case {
        const char* name;
        D3DPRIMITIVETYPE type;
        std::vector<WORD> indices; // empty: DrawPrimitive over the vertices in order
        UINT count;
        DWORD left, right;
    } cases[] = {
        {"indexed list", D3DPT_TRIANGLELIST, {0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6}, 4, kRed, kGreen},
        {"indexed strip", D3DPT_TRIANGLESTRIP, {4, 0, 5, 1, 5, 5, 6, 2, 7, 3}, 8, kRed, kGreen},
        {"list of the right half", D3DPT_TRIANGLELIST, {2, 3, 7, 2, 7, 6}, 2, kClear, kGreen},
    };
    // Each case gets a fresh device, so nothing one case draws shows in the next. The indexed
    // strip's ten indices give eight triangles (count + 2 indices): 4, 0, 5, 1 cover the left
    // half, the triangles through 5, 5 and through 5, 6, 2 have no area because vertices 5 and 6
    // share (0, -1), and 6, 2, 7, 3 cover the right half.
    for (const Case& c : cases) {
        TestDevice t(32, 32);
        Untransformed(t);
        IDirect3DVertexBuffer8* vb = VertexBuffer(t, Grid());
        IDirect3DIndexBuffer8* ib = IndexBuffer(t, c.indices);
        t->SetStreamSource(0, vb, sizeof(MeshVertex));
        t->SetIndices(ib, 0);
        // Minimum index 0 and all eight vertices; the count is in triangles, not indices.
        EXPECT_EQ(t->DrawIndexedPrimitive(c.type, 0, 8, 0, c.count), D3D_OK) << c.name;
        // Samples well inside each half: the middle row on either side, then the bottom-left and
        // top-right corners.
        EXPECT_EQ(t.Pixel(8, 16), c.left) << c.name;
        EXPECT_EQ(t.Pixel(24, 16), c.right) << c.name;
        EXPECT_EQ(t.Pixel(1, 30), c.left) << c.name;
        EXPECT_EQ(t.Pixel(30, 1), c.right) << c.name;
        vb->Release();
        ib->Release();
    }
    // Non-indexed strip from a start vertex: the right half (vertices 2, 3, 6, 7 as a strip).
    TestDevice t(32, 32);
    Untransformed(t);
    // Vertex 0 is a black placeholder at the centre; starting at vertex 1 skips it, and two strip
    // triangles read vertices 1 to 4.
    std::vector<MeshVertex> strip = {V(0, 0, 0), V(0, 1, kGreen), V(1, 1, kGreen), V(0, -1, kGreen),
                                     V(1, -1, kGreen)};
    IDirect3DVertexBuffer8* vb = VertexBuffer(t, strip);
    t->SetStreamSource(0, vb, sizeof(MeshVertex));
    EXPECT_EQ(t->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3D_OK);
    EXPECT_EQ(t.Pixel(8, 16), kClear);
    EXPECT_EQ(t.Pixel(24, 16), kGreen);
    // Past the end of the buffer: refused.
    EXPECT_EQ(t->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3DERR_INVALIDCALL);
    vb->Release();
}

TEST(Buffers, IndexedDrawRangeChecks) {
    TestDevice t(32, 32);
    Untransformed(t);
    IDirect3DVertexBuffer8* vb = VertexBuffer(t, Grid());
    // The right half, then a triangle with an index (9) past the eight vertices.
    IDirect3DIndexBuffer8* ib = IndexBuffer(t, {2, 3, 7, 2, 7, 6, 0, 1, 9});
    t->SetStreamSource(0, vb, sizeof(MeshVertex));
    t->SetIndices(ib, 0);
    struct Case {
        const char* name;
        D3DPRIMITIVETYPE type;
        UINT minIndex, numVertices, startIndex, count;
        HRESULT expected;
    } cases[] = {
        {"inside the range", D3DPT_TRIANGLELIST, 2, 6, 0, 2, D3D_OK},
        {"an index above the range", D3DPT_TRIANGLELIST, 2, 5, 0, 2, D3DERR_INVALIDCALL},
        {"an index below the range", D3DPT_TRIANGLELIST, 3, 5, 0, 2, D3DERR_INVALIDCALL},
        {"an index past the vertex buffer", D3DPT_TRIANGLELIST, 0, 8, 6, 1, D3DERR_INVALIDCALL},
        {"a range past the vertex buffer", D3DPT_TRIANGLELIST, 0, 10, 6, 1, D3DERR_INVALIDCALL},
        {"indices past the index buffer", D3DPT_TRIANGLELIST, 0, 8, 3, 3, D3DERR_INVALIDCALL},
        {"no vertices", D3DPT_TRIANGLELIST, 0, 0, 0, 1, D3DERR_INVALIDCALL},
        {"unknown primitive type", (D3DPRIMITIVETYPE)9, 0, 8, 0, 1, D3DERR_INVALIDCALL},
    };
    // Worked ranges over {2, 3, 7, 2, 7, 6, 0, 1, 9}: minIndex 2 with 6 vertices allows 2 to 7,
    // holding 2, 3, 6, 7; 5 vertices allow 2 to 6 and miss 7; minIndex 3 misses 2. From start 6
    // the triangle reads 9, outside 0 to 7 and the eight vertices; ten vertices from 0 pass the
    // buffer's end; start 3 with three triangles needs indices 3 to 11 of nine.
    for (const Case& c : cases) {
        // Clears to kClear each time, so the pixel check sees only this case's draw.
        Untransformed(t);
        EXPECT_EQ(t->DrawIndexedPrimitive(c.type, c.minIndex, c.numVertices, c.startIndex, c.count),
                  c.expected)
            << c.name;
        // A refused draw draws nothing at all.
        EXPECT_EQ(t.Pixel(24, 16), c.expected == D3D_OK ? kGreen : kClear) << c.name;
    }
    // The base vertex index shifts every index: indices 0 .. 2 with base 2 read vertices 2 .. 4.
    IDirect3DIndexBuffer8* shifted = IndexBuffer(t, {0, 1, 5, 0, 5, 4});
    // Base 2 turns {0, 1, 5, 0, 5, 4} into vertices 2, 3, 7, 2, 7, 6, the right half.
    t->SetIndices(shifted, 2);
    Untransformed(t);
    // Minimum 0 and six vertices, counted from the base, reach vertex 2 + 5 = 7, the last one.
    EXPECT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 2), D3D_OK);
    EXPECT_EQ(t.Pixel(24, 16), kGreen);
    // Seven vertices from base 2 would reach vertex 8, past the eight in the buffer.
    EXPECT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 7, 0, 2), D3DERR_INVALIDCALL);
    // Nothing bound: refused.
    t->SetIndices(nullptr, 0);
    EXPECT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 1), D3DERR_INVALIDCALL);
    t->SetStreamSource(0, nullptr, 0);
    // With stream 0 unbound even a non-indexed draw is refused.
    EXPECT_EQ(t->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    vb->Release();
    ib->Release();
    shifted->Release();
}

TEST(Buffers, LockHeldAcrossCallsAndDrawsCopyTheirVertices) {
    TestDevice t(32, 32);
    Untransformed(t);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(
        t->CreateVertexBuffer(8 * sizeof(MeshVertex), 0, kMeshVertexFvf, D3DPOOL_MANAGED, &vb),
        D3D_OK);
    BYTE* p = nullptr;
    // This lock stays held through the index buffer's creation, the bindings and the draw, and is
    // released only after them.
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::vector<MeshVertex> grid = Grid();
    memcpy(p, grid.data(), grid.size() * sizeof(MeshVertex));
    // Still locked: other buffers come and go, the stream is bound and drawn from.
    IDirect3DIndexBuffer8* ib = IndexBuffer(t, {2, 3, 7, 2, 7, 6});
    t->SetStreamSource(0, vb, sizeof(MeshVertex));
    t->SetIndices(ib, 0);
    ASSERT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2), D3D_OK);
    // Writing after the draw changes no queued drawing.
    for (size_t i = 0; i < grid.size(); ++i) reinterpret_cast<MeshVertex*>(p)[i].diffuse = kRed;
    EXPECT_EQ(t.Pixel(24, 16), kGreen);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    vb->Release();
    ib->Release();
}

TEST(Buffers, PrimitiveCountsGiveVertexCountsAndNoneForNoPrimitives) {
    struct Case {
        D3DPRIMITIVETYPE type;
        UINT forNone, forOne, forTwo;
    } cases[] = {
        {D3DPT_POINTLIST, 0, 1, 2},     {D3DPT_LINELIST, 0, 2, 4},
        {D3DPT_LINESTRIP, 0, 2, 3},     {D3DPT_TRIANGLELIST, 0, 3, 6},
        {D3DPT_TRIANGLESTRIP, 0, 3, 4}, {D3DPT_TRIANGLEFAN, 0, 3, 4},
        {(D3DPRIMITIVETYPE)0, 0, 0, 0}, {(D3DPRIMITIVETYPE)7, 0, 0, 0},
    };
    // Lists multiply (1, 2 or 3 vertices per primitive), strips and fans add one or two extra
    // vertices (a line strip of two is 3, a triangle strip of two is 4), zero primitives give zero
    // for every type instead of the strip's extra vertices, and the unknown types 0 and 7 give 0
    // for any count.
    for (const Case& c : cases) {
        EXPECT_EQ(ZdPrimitiveVertexCount(c.type, 0), c.forNone) << c.type;
        EXPECT_EQ(ZdPrimitiveVertexCount(c.type, 1), c.forOne) << c.type;
        EXPECT_EQ(ZdPrimitiveVertexCount(c.type, 2), c.forTwo) << c.type;
    }
}

TEST(Buffers, DrawsOfNoPrimitivesReadNothingOfTheCallersMemory) {
    TestDevice t(16, 16);
    Untransformed(t);
    for (D3DPRIMITIVETYPE type : {D3DPT_LINESTRIP, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN}) {
        // One index and one vertex, each in a block of its own size: a strip's two extra
        // vertices read for no primitive would run past them.
        std::unique_ptr<WORD[]> index(new WORD[1]{0});
        std::unique_ptr<MeshVertex[]> vertex(new MeshVertex[1]{V(0, 0, kRed)});
        // Minimum index 0, one vertex and zero primitives: accepted, drawing nothing.
        EXPECT_EQ(t->DrawIndexedPrimitiveUP(type, 0, 1, 0, index.get(), D3DFMT_INDEX16,
                                            vertex.get(), sizeof(MeshVertex)),
                  D3D_OK);
        EXPECT_EQ(t->DrawPrimitiveUP(type, 0, vertex.get(), sizeof(MeshVertex)), D3D_OK);
    }
    EXPECT_EQ(t.Pixel(8, 8), kClear);
}

TEST(Buffers, DrawsFromMemoryUnbindStreamZero) {
    TestDevice t(32, 32);
    Untransformed(t);
    IDirect3DVertexBuffer8* vb = VertexBuffer(t, Grid());
    IDirect3DIndexBuffer8* ib = IndexBuffer(t, {0, 1, 2});
    t->SetStreamSource(0, vb, sizeof(MeshVertex));
    t->SetIndices(ib, 0);
    std::vector<MeshVertex> tri = {V(-1, 1, kRed), V(1, 1, kRed), V(1, -1, kRed)};
    // One triangle on the top-left, top-right and bottom-right corners fills the upper-right half
    // of the target red and leaves the lower-left clear; the draw from memory also leaves stream 0
    // unbound.
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri.data(), sizeof(MeshVertex)), D3D_OK);
    EXPECT_EQ(t.Pixel(28, 4), kRed);
    EXPECT_EQ(t.Pixel(4, 28), kClear);
    // Stream 0 is gone: a draw from it is refused and leaves the frame as it was.
    EXPECT_EQ(t->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    IDirect3DVertexBuffer8* got = nullptr;
    UINT stride = 1;
    t->GetStreamSource(0, &got, &stride);
    EXPECT_EQ(got, nullptr);
    IDirect3DIndexBuffer8* gotIndices = nullptr;
    UINT base = 0;
    // The index binding survives a non-indexed draw from memory; GetIndices adds a reference,
    // released below.
    t->GetIndices(&gotIndices, &base);
    EXPECT_EQ(gotIndices, ib);
    gotIndices->Release();
    const WORD indices[3] = {0, 1, 2};
    // Cleared again, so the red read below comes from the indexed draw.
    t->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    ASSERT_EQ(t->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16,
                                        tri.data(), sizeof(MeshVertex)),
              D3D_OK);
    EXPECT_EQ(t.Pixel(28, 4), kRed);
    t->GetIndices(&gotIndices, &base);
    // An indexed draw from memory clears the index binding, where the non-indexed one kept it.
    EXPECT_EQ(gotIndices, nullptr);
    t->SetStreamSource(0, vb, sizeof(MeshVertex));
    // Stream 0 is bound again, but without indices the indexed draw is refused.
    EXPECT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL)
        << "no indices bound";
    vb->Release();
    ib->Release();
}

TEST(Buffers, ResetKeepsManagedBuffersAndNeedsDefaultOnesReleased) {
    TestDevice t(32, 32);
    std::vector<MeshVertex> grid = Grid();
    IDirect3DVertexBuffer8* managed = VertexBuffer(t, grid);
    IDirect3DVertexBuffer8* dynamic = nullptr;
    // A default-pool buffer, which must be released before a reset can succeed.
    ASSERT_EQ(t->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                    &dynamic),
              D3D_OK);
    t->SetStreamSource(0, managed, sizeof(MeshVertex));
    D3DPRESENT_PARAMETERS pp;
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 32;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // Refused while the default-pool buffer is alive.
    EXPECT_EQ(t->Reset(&pp), D3DERR_INVALIDCALL);
    dynamic->Release();
    ASSERT_EQ(t->Reset(&pp), D3D_OK);
    // The reset dropped the binding but kept the contents.
    IDirect3DVertexBuffer8* got = nullptr;
    UINT stride = 0;
    t->GetStreamSource(0, &got, &stride);
    EXPECT_EQ(got, nullptr);
    BYTE* p = nullptr;
    // The read-only lock must show the grid written before the reset.
    ASSERT_EQ(managed->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(memcmp(p, grid.data(), grid.size() * sizeof(MeshVertex)), 0);
    managed->Unlock();
    // Zero: the reset dropped the device's stream reference, so the caller's was the last.
    EXPECT_EQ(managed->Release(), 0u);
}

TEST(Buffers, LongDrawsFromMemoryKeepEveryPrimitive) {
    // More vertices than the vertex stage holds at once: the draws go through in pieces.
    constexpr int kTriangles = 20000;
    TestDevice t(32, 32);
    Untransformed(t);
    // A strip across the screen, every triangle clockwise once the strip's order is kept, so
    // that culling counter-clockwise triangles leaves no hole.
    t->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    std::vector<MeshVertex> strip;
    // kTriangles / 2 + 1 columns, each adding a bottom then a top vertex: 2 * 10001 = 20002
    // vertices, exactly the kTriangles + 2 a strip needs, with x stepping 1 / 5000 from -1 to 1.
    for (int i = 0; i <= kTriangles / 2; ++i) {
        float x = -1.0f + 2.0f * (float)i / (kTriangles / 2);
        strip.push_back(V(x, -1, kGreen));
        strip.push_back(V(x, 1, kGreen));
    }
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, kTriangles, strip.data(), sizeof(MeshVertex)),
              D3D_OK);
    // Every third pixel of the middle row must be green; a triangle lost or culled where the draw
    // is split would leave kClear there.
    for (int x = 0; x < 32; x += 3) EXPECT_EQ(t.Pixel(x, 16), kGreen) << x;
    // A fan around the centre whose rim lies outside the screen.
    Untransformed(t);
    t->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    std::vector<MeshVertex> fan = {V(0, 0, kRed)};
    // The centre plus kTriangles + 1 rim points, the last one turn after the first, so the fan
    // closes; radius 2 passes the corners at distance √2, so the fan covers every pixel.
    for (int i = 0; i <= kTriangles; ++i) {
        float angle = 2 * 3.14159265f * (float)i / kTriangles;
        fan.push_back(V(2 * std::cos(angle), 2 * std::sin(angle), kRed));
    }
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, kTriangles, fan.data(), sizeof(MeshVertex)),
              D3D_OK);
    for (int y : {1, 12, 20, 30})
        for (int x : {1, 12, 20, 30}) EXPECT_EQ(t.Pixel(x, y), kRed) << x << ", " << y;
}
