// The progressive-mesh builder: quadric error per vertex (face planes weighted by area, boundary
// planes by edge length squared), the cheapest half-edge collapse taken one at a time, and the
// vertices renumbered in collapse order. One builder serves the software data (segment
// vertices and faces) and the hardware-path data (buffer nodes).
#include "import/progressive_mesh.h"

#include <sys/mman.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/scene/tnl_data.h"

namespace {

constexpr float kNoCost = 3.4028235e38f;
constexpr float kUnusedCost = -0.01f;
// Cost of a collapse that turns a face over or leaves its group.
constexpr float kForbiddenCost = 10000000.0f;

char g_error[160];

void SetError(const char* format, int32_t segment) {
    snprintf(g_error, sizeof(g_error), format, segment);
}

struct Vec {
    float x, y, z;
};

Vec Sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(Vec a) {
    return std::sqrt(Dot(a, a));
}
// The unit vector; a vector of no length (or no number) stays (0, 0, 0).
Vec Normalize(Vec a) {
    const float length = Length(a);
    if (!(length > 0.0f) || !std::isfinite(length)) return {0, 0, 0};
    return {a.x / length, a.y / length, a.z / length};
}

// What the builder works on: positions, a group per vertex (a collapse between groups is
// avoided) and triangles by vertex number.
struct MeshInput {
    std::vector<Vec> positions;
    std::vector<int32_t> groups;
    std::vector<int32_t> triangles; // three per triangle
};

// The two tables of one build, by the input's vertex numbers.
struct Tables {
    std::vector<int32_t> map;
    std::vector<int32_t> order;
};

// An array of the builder's, kept from one build to the next and grown when a larger mesh
// comes, so that a build seldom waits for the system to hand over and clear fresh pages. It
// lies on 2 MiB pages where the system gives them on request, since collapses jump across the
// whole mesh and small pages would miss the address cache on nearly every step of a large one.
// The builder writes every element it reads.
template <typename T> class BigArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    BigArray() = default;
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    ~BigArray() { Release(); }

    // Makes the array `count` elements long, keeping the memory it has when that is enough.
    void Reset(size_t count) {
        if (count > capacity_) {
            Release();
            constexpr size_t kHuge = (size_t)2 << 20;
            const size_t align = count * sizeof(T) >= kHuge ? kHuge : 64;
            const size_t bytes = (count * sizeof(T) + align - 1) / align * align;
            data_ = (T*)std::aligned_alloc(align, bytes);
            if (!data_) throw std::bad_alloc();
            if (align == kHuge) madvise(data_, bytes, MADV_HUGEPAGE);
            capacity_ = bytes / sizeof(T);
        }
        size_ = count;
    }
    void Release() {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    size_t Bytes() const { return capacity_ * sizeof(T); }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    size_t size() const { return size_; }

  private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Room for the vertex lists that outgrow their ring, handed out from large blocks that stay
// where they are (the lists point into them) until the next build starts over.
class ListPool {
  public:
    void Clear() {
        block_ = 0;
        used_ = 0;
    }
    int32_t* Take(size_t count) {
        for (; block_ < blocks_.size(); block_++, used_ = 0)
            if (used_ + count <= blocks_[block_].size) {
                used_ += count;
                return blocks_[block_].data.get() + used_ - count;
            }
        const size_t size = count > kBlock ? count : kBlock;
        blocks_.push_back({std::make_unique_for_overwrite<int32_t[]>(size), size});
        block_ = blocks_.size() - 1;
        used_ = count;
        return blocks_.back().data.get();
    }
    size_t Bytes() const {
        size_t bytes = 0;
        for (const Block& b : blocks_) bytes += b.size * sizeof(int32_t);
        return bytes;
    }
    void Release() {
        blocks_.clear();
        Clear();
    }

  private:
    struct Block {
        std::unique_ptr<int32_t[]> data;
        size_t size;
    };
    static constexpr size_t kBlock = (size_t)1 << 18;
    std::vector<Block> blocks_;
    size_t block_ = 0;
    size_t used_ = 0;
};

// Slots of a vertex's two lists that fit in its ring: a neighbour takes two (its number and the
// cost of moving onto it as last worked out), a face one.
constexpr int32_t kRingSlots = 32;

class Builder {
  public:
    // False when the mesh turns out inconsistent (a face that keeps a removed corner).
    bool Build(const MeshInput& in, Tables* out) {
        in_ = &in;
        failed_ = false;
        const int32_t n = (int32_t)in.positions.size();
        NumberByFaces();
        points_.Reset((size_t)n);
        records_.Reset((size_t)n);
        rings_.Reset((size_t)n);
        pool_.Clear();
        for (int32_t i = 0; i < n; i++) {
            if (i + (int32_t)kAhead < n) {
                const int32_t ahead = ids_[(size_t)i + kAhead];
                __builtin_prefetch(&in.positions[(size_t)ahead]);
                __builtin_prefetch(&in.groups[(size_t)ahead]);
            }
            Record& r = records_[(size_t)i];
            const int32_t id = ids_[(size_t)i];
            memset(r.q, 0, sizeof(r.q));
            r.group = in.groups[(size_t)id];
            r.cost = 0.0f;
            r.target = -1;
            r.id = id;
            r.neighbours = 0;
            r.faces = 0;
            r.room = kRingSlots;
            r.evaluated = 0;
            r.evaluatedAt = 0;
            r.met = 0;
            points_[(size_t)i] = {in.positions[(size_t)id], 0};
        }
        step_ = 0;
        predicted_ = -1;
        AddFaces();
        AddBoundaryQuadrics();
        for (int32_t i = 0; i < n; i++) ComputeCost(i);
        if (failed_) return false;

        // The tables are filled by the builder's numbers, where a collapse's neighbourhood
        // lies, and handed over by the caller's at the end.
        mapOf_.Reset((size_t)n);
        orderOf_.Reset((size_t)n);
        // Entry 0 (the root) sits three places into the memory, so that every four siblings
        // share one cache line.
        heapMemory_.Reset((size_t)n + kHeapSkip);
        heap_ = heapMemory_.begin() + kHeapSkip;
        heapSize_ = (size_t)n;
        place_.Reset((size_t)n);
        // The heap starts in the caller's order; filled in the builder's, each record is read
        // once in passing rather than fetched at random.
        for (int32_t v = 0; v < n; v++) {
            const int32_t id = ids_[(size_t)v];
            heap_[(size_t)id] = {records_[(size_t)v].cost, id, v, 0};
            place_[(size_t)v] = id;
        }
        for (size_t i = ((size_t)n + kHeapArity - 2) / kHeapArity; i-- > 0;) SiftDown(i);
        int32_t active = n;
        int32_t highest = n - 1;
        while (active > 1) {
            while (place_[(size_t)slot_[(size_t)highest]] < 0) highest--;
            const int32_t id = Select(highest);
            const int32_t u = slot_[(size_t)id];
            const int32_t target = records_[(size_t)u].target;
            orderOf_[(size_t)u] = active - 1;
            // A vertex without a target (no face, or its part of the mesh gone) keeps itself.
            mapOf_[(size_t)u] = target >= 0 ? target : u;
            // A collapse the last step did not see coming asks for its data now.
            if (u != predicted_) {
                LoadNeighbourhood(u);
                AskPending(kPending);
            }
            PrefetchAhead();
            Remove(u);
            step_++;
            Collapse(u);
            AskPending(kPending);
            if (failed_) return false;
            active--;
        }
        for (int32_t v = 0; v < n; v++)
            if (Active(v)) {
                orderOf_[(size_t)v] = 0;
                mapOf_[(size_t)v] = v;
            }
        out->map.resize((size_t)n);
        out->order.resize((size_t)n);
        for (int32_t v = 0; v < n; v++) {
            const int32_t id = ids_[(size_t)v];
            out->order[(size_t)id] = orderOf_[(size_t)v];
            out->map[(size_t)id] = ids_[(size_t)mapOf_[(size_t)v]];
        }
        return true;
    }

    // The memory kept for the next build.
    size_t Bytes() const {
        return points_.Bytes() + records_.Bytes() + rings_.Bytes() + faces_.Bytes() +
               heapMemory_.Bytes() + place_.Bytes() + slot_.Bytes() + ids_.Bytes() +
               mapOf_.Bytes() + orderOf_.Bytes() + pool_.Bytes();
    }
    void Release() {
        points_.Release();
        records_.Release();
        rings_.Release();
        faces_.Release();
        heapMemory_.Release();
        heap_ = nullptr;
        place_.Release();
        slot_.Release();
        ids_.Release();
        mapOf_.Release();
        orderOf_.Release();
        pool_.Release();
    }

  private:
    // What a vertex's neighbours read of it on every cost computation, kept small.
    struct Point {
        Vec p;
        int32_t changed; // the collapse that last added to the quadric; -1 once removed
    };
    // The rest of a vertex: two cache lines.
    struct alignas(64) Record {
        double q[10]; // a², ab, ac, 2ad, b², bc, 2bd, c², 2cd, d²
        int32_t group;
        float cost;
        int32_t target;
        int32_t id;         // the caller's number, which breaks ties between equal costs
        int32_t neighbours; // the entries of the vertex's two lists
        int32_t faces;
        int32_t room;        // kRingSlots while the lists sit in the ring, else their block's size
        int32_t evaluated;   // the first neighbours, whose listed costs are from evaluatedAt
        int32_t evaluatedAt; // the collapse at which the cost was last computed
        uint8_t met;         // 1 once a neighbour was added (the lists drop removed ones)
    };
    static_assert(sizeof(Record) == 128);
    // A vertex's lists in two cache lines: its neighbours from the front, in the order they were
    // met, each with the cost of moving onto it, and its faces from the back; or the block they
    // moved to when they outgrew it.
    union alignas(64) Ring {
        int32_t slots[kRingSlots];
        int32_t* block;
    };
    struct Face {
        int32_t c[3];
        Vec n;
        bool Has(int32_t v) const { return c[0] == v || c[1] == v || c[2] == v; }
    };
    struct HeapEntry {
        float cost;
        int32_t vertex; // the caller's number
        int32_t slot;   // the builder's
        int32_t unused;
    };
    static constexpr size_t kHeapArity = 4;
    static constexpr size_t kHeapSkip = kHeapArity - 1;
    static_assert(sizeof(HeapEntry) * kHeapArity == 64);
    // A face of the vertex whose cost is computed, seen from its other two corners.
    struct Side {
        Vec m;
        float d;
        float u; // m . u + d
        int32_t corners[3];
    };

    Vec P(int32_t v) const { return points_[(size_t)v].p; }
    bool Active(int32_t v) const { return points_[(size_t)v].changed >= 0; }

    // The builder numbers vertices in the order the faces first name them: neighbours then
    // sit close together in its arrays (faces of real meshes, and the grid of the benchmark,
    // run across the surface), whatever order the caller's numbering has, for instance the
    // collapse order of the last build.
    void NumberByFaces() {
        const int32_t n = (int32_t)in_->positions.size();
        slot_.Reset((size_t)n);
        ids_.Reset((size_t)n);
        for (int32_t& s : slot_) s = -1;
        int32_t next = 0;
        for (int32_t id : in_->triangles)
            if (slot_[(size_t)id] < 0) {
                slot_[(size_t)id] = next;
                ids_[(size_t)next++] = id;
            }
        for (int32_t id = 0; id < n; id++)
            if (slot_[(size_t)id] < 0) {
                slot_[(size_t)id] = next;
                ids_[(size_t)next++] = id;
            }
    }

    // ---- The two lists of a vertex ----------------------------------------------------------

    int32_t* Slots(int32_t v) {
        return records_[(size_t)v].room == kRingSlots ? rings_[(size_t)v].slots
                                                      : rings_[(size_t)v].block;
    }
    // Neighbour i of v is Slots(v)[2 * i], the cost of moving v onto it Slots(v)[2 * i + 1].
    bool HasNeighbour(int32_t v, int32_t w) {
        const int32_t* slots = Slots(v);
        for (int32_t i = 0; i < records_[(size_t)v].neighbours; i++)
            if (slots[2 * i] == w) return true;
        return false;
    }
    std::span<int32_t> Faces(int32_t v) {
        const Record& r = records_[(size_t)v];
        return {Slots(v) + r.room - r.faces, (size_t)r.faces};
    }
    // v's lists with room for `more` slots: moved to a block twice the size when full.
    int32_t* MakeRoom(int32_t v, int32_t more) {
        Record& r = records_[(size_t)v];
        int32_t* slots = Slots(v);
        if (2 * r.neighbours + r.faces + more <= r.room) return slots;
        const int32_t room = r.room * 2;
        int32_t* block = pool_.Take((size_t)room);
        memcpy(block, slots, (size_t)r.neighbours * 2 * sizeof(int32_t));
        memcpy(block + room - r.faces, slots + r.room - r.faces, (size_t)r.faces * sizeof(int32_t));
        rings_[(size_t)v].block = block;
        r.room = room;
        return block;
    }
    void PushFace(int32_t v, int32_t fi) {
        int32_t* slots = MakeRoom(v, 1);
        Record& r = records_[(size_t)v];
        r.faces++;
        slots[r.room - r.faces] = fi;
    }
    // Removes fi from v's faces; the faces listed before it keep their places in the list.
    void EraseFace(int32_t v, int32_t fi) {
        const std::span<int32_t> faces = Faces(v);
        for (size_t i = 0; i < faces.size(); i++)
            if (faces[i] == fi) {
                memmove(faces.data() + 1, faces.data(), i * sizeof(int32_t));
                records_[(size_t)v].faces--;
                return;
            }
    }
    static bool Contains(std::span<const int32_t> list, int32_t x) {
        for (int32_t y : list)
            if (y == x) return true;
        return false;
    }

    // Collapses happen all over the mesh in cost order, so little of what one reads is still in
    // the cache: asking for the lines early lets the loads overlap.
    void PrefetchRecord(int32_t v) const {
        const char* r = (const char*)&records_[(size_t)v];
        __builtin_prefetch(r);
        __builtin_prefetch(r + 64);
    }
    void PrefetchRing(int32_t v) const {
        const char* r = (const char*)&rings_[(size_t)v];
        __builtin_prefetch(r);
        __builtin_prefetch(r + 64);
    }
    // Asks for the line at p in the course of the current collapse. The outer ring of the next
    // collapse is a hundred lines or more: asked for at once, most of those that must come from
    // memory find the processor's queue of misses full and are lost, and loads in their place
    // hold up the collapse until they arrive. Handed out a few before each cost the collapse
    // works out, they find room and are in by the time the next collapse reads them.
    void Touch(const void* p) {
        if (pendingEnd_ - pendingStart_ < kPending)
            pending_[pendingEnd_++ % kPending] = p;
        else
            __builtin_prefetch(p);
    }
    void AskPending(size_t count) {
        for (; count > 0 && pendingStart_ != pendingEnd_; count--)
            __builtin_prefetch(pending_[pendingStart_++ % kPending]);
    }
    // A face can lie across two cache lines.
    void LoadFace(int32_t fi) {
        const Face* f = &faces_[(size_t)fi];
        Touch(f);
        Touch(&f->n.z);
    }
    // What the cost of w reads besides w's own record and lists: its neighbours' points and
    // its faces.
    void LoadAround(int32_t w) {
        const int32_t* slots = Slots(w);
        for (int32_t i = 0; i < records_[(size_t)w].neighbours; i++)
            Touch(&points_[(size_t)slots[2 * i]]);
        for (int32_t fi : Faces(w)) LoadFace(fi);
    }

    // The vertices the heap gives next after its root, as long as no cost changes meanwhile
    // (it nearly never matters that some do): the least of the root's children, then the least
    // of what remains, and so on.
    void NextInHeap(int32_t next[3]) const {
        size_t frontier[3 * kHeapArity];
        size_t count = 0;
        for (size_t i = 1; i <= kHeapArity && i < heapSize_; i++) frontier[count++] = i;
        for (int k = 0; k < 3; k++) {
            if (count == 0) {
                next[k] = -1;
                continue;
            }
            size_t best = 0;
            for (size_t i = 1; i < count; i++)
                if (Before(heap_[frontier[i]], heap_[frontier[best]])) best = i;
            const size_t at = frontier[best];
            next[k] = heap_[at].slot;
            frontier[best] = frontier[--count];
            if (k == 2) break; // the last pick's children are never looked at
            for (size_t child = kHeapArity * at + 1;
                 child <= kHeapArity * at + kHeapArity && child < heapSize_; child++)
                frontier[count++] = child;
        }
    }

    // A collapse reads three rings of data around its vertex, each found through the one
    // before: its record and lists, its neighbours' records and lists, and their neighbours'
    // positions and faces. Asking for the first of these three steps before the collapse and
    // for the second two steps before, and loading the third one step before, overlaps the
    // loads of a collapse with earlier collapses instead of one ring waiting for the next.
    void PrefetchAhead() {
        int32_t next[3];
        NextInHeap(next);
        if (next[2] >= 0) {
            PrefetchRecord(next[2]);
            PrefetchRing(next[2]);
            __builtin_prefetch(&points_[(size_t)next[2]]);
        }
        if (next[1] >= 0) {
            const int32_t c = next[1];
            const int32_t* slots = Slots(c);
            for (int32_t k = 0; k < records_[(size_t)c].neighbours; k++) {
                const int32_t w = slots[2 * k];
                PrefetchRecord(w);
                PrefetchRing(w);
                __builtin_prefetch(&points_[(size_t)w]);
                __builtin_prefetch(&place_[(size_t)w]);
            }
            for (int32_t fi : Faces(c)) LoadFace(fi);
            __builtin_prefetch(&mapOf_[(size_t)c], 1);
            __builtin_prefetch(&orderOf_[(size_t)c], 1);
        }
        predicted_ = next[0];
        if (next[0] >= 0) LoadNeighbourhood(next[0]);
    }
    // The outer ring of what the collapse of c reads: its neighbours' neighbours and faces, their
    // places in the heap, and the records of the target's neighbours, whose costs are all worked
    // out afresh.
    void LoadNeighbourhood(int32_t c) {
        const int32_t* slots = Slots(c);
        for (int32_t k = 0; k < records_[(size_t)c].neighbours; k++) {
            const int32_t w = slots[2 * k];
            LoadAround(w);
            const int32_t at = place_[(size_t)w];
            if (at >= 0) Touch(&heap_[(size_t)at]);
        }
        for (int32_t fi : Faces(c)) LoadFace(fi);
        const int32_t v = records_[(size_t)c].target;
        if (v < 0) return;
        const int32_t* vSlots = Slots(v);
        for (int32_t k = 0; k < records_[(size_t)v].neighbours; k++) PrefetchRecord(vSlots[2 * k]);
    }

    static void AddPlane(double* q, Vec m, float d, float weight) {
        const double a = m.x, b = m.y, c = m.z, w = weight, dd = d;
        q[0] += a * a * w;
        q[1] += a * b * w;
        q[2] += a * c * w;
        q[3] += 2 * a * dd * w;
        q[4] += b * b * w;
        q[5] += b * c * w;
        q[6] += 2 * b * dd * w;
        q[7] += c * c * w;
        q[8] += 2 * c * dd * w;
        q[9] += dd * dd * w;
    }

    // A new neighbour has no cost listed yet: it comes after the evaluated ones.
    void AddNeighbour(int32_t v, int32_t w) {
        if (HasNeighbour(v, w)) return;
        int32_t* slots = MakeRoom(v, 2);
        Record& r = records_[(size_t)v];
        slots[2 * r.neighbours] = w;
        slots[2 * r.neighbours + 1] = 0;
        r.neighbours++;
        r.met = 1;
    }

    Vec FaceNormal(const Face& f) const {
        const Vec p0 = P(f.c[0]), p1 = P(f.c[1]), p2 = P(f.c[2]);
        return Normalize(Cross(Sub(p1, p0), Sub(p2, p1)));
    }

    // Each face's plane, weighted by its area, into its corners' quadrics; faces and
    // neighbours into their lists.
    void AddFaces() {
        const int32_t count = (int32_t)in_->triangles.size() / 3;
        faces_.Reset((size_t)count);
        for (int32_t i = 0; i < count; i++) {
            if (i + (int32_t)kAhead < count)
                for (size_t k = 0; k < 3; k++)
                    __builtin_prefetch(&slot_[(size_t)in_->triangles[3 * (i + kAhead) + k]]);
            Face& f = faces_[(size_t)i];
            for (int k = 0; k < 3; k++)
                f.c[k] = slot_[(size_t)in_->triangles[3 * (size_t)i + (size_t)k]];
            const Vec p0 = P(f.c[0]), p1 = P(f.c[1]), p2 = P(f.c[2]);
            f.n = FaceNormal(f);
            const Vec e = Sub(p1, p0);
            const Vec m = Normalize(Cross(e, f.n));
            const float area = Length(e) * std::fabs(Dot(m, Sub(p2, p0))) * 0.5f;
            const float d = -Dot(f.n, p1);
            for (int k = 0; k < 3; k++) {
                const int32_t v = f.c[k];
                AddPlane(records_[(size_t)v].q, f.n, d, area);
                if (!Contains(Faces(v), i)) PushFace(v, i);
                AddNeighbour(v, f.c[k == 0 ? 1 : 0]);
                AddNeighbour(v, f.c[k == 2 ? 1 : 2]);
            }
        }
    }

    // An edge that only one face has: a plane through it, upright on the face, holds both
    // ends on the outline.
    void AddBoundaryQuadrics() {
        static const int kEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
        for (size_t i = 0; i < faces_.size(); i++) {
            // The first corners' face lists of a face further on, where they are kept.
            if (i + kAhead < faces_.size())
                for (int k = 0; k < 2; k++) {
                    const int32_t w = faces_[i + kAhead].c[k];
                    __builtin_prefetch((const char*)&records_[(size_t)w] + 64);
                    __builtin_prefetch((const char*)&rings_[(size_t)w] + 64);
                }
            const Face& f = faces_[i];
            for (const auto& edge : kEdges) {
                const int32_t first = f.c[edge[0]], second = f.c[edge[1]];
                int32_t sharing = 0;
                for (int32_t other : Faces(first)) sharing += faces_[(size_t)other].Has(second);
                if (sharing > 1) continue;
                const Vec e = Sub(P(second), P(first));
                const Vec m = Normalize(Cross(f.n, e));
                const float d = -Dot(m, P(second));
                const float weight = Dot(e, e);
                AddPlane(records_[(size_t)first].q, m, d, weight);
                AddPlane(records_[(size_t)second].q, m, d, weight);
            }
        }
    }

    // The quadric cost of moving u onto v, or the forbidden cost across groups.
    float QuadricCost(const Record& ru, int32_t v) const {
        const Record& rv = records_[(size_t)v];
        if (ru.group != rv.group) return kForbiddenCost;
        const Vec p = P(v);
        double q[10];
        for (int i = 0; i < 10; i++) q[i] = ru.q[i] + rv.q[i];
        const double x = p.x, y = p.y, z = p.z;
        return (float)(q[0] * x * x + q[4] * y * y + q[7] * z * z + 2 * q[1] * x * y +
                       2 * q[2] * x * z + 2 * q[5] * y * z + q[3] * x + q[6] * y + q[8] * z + q[9]);
    }

    // The cost of moving u onto each active neighbour; the cheapest (the first on ties) is u's
    // target. A neighbour's quadric cost is taken from the list while neither quadric changed
    // since it was worked out, which gives the same value without reading the neighbour's
    // record.
    void ComputeCost(int32_t u) {
        Record& ru = records_[(size_t)u];
        ru.target = -1;
        if (!ru.met) {
            ru.cost = kUnusedCost;
            return;
        }
        // Removed neighbours leave the list; the order of the others stays.
        int32_t* slots = Slots(u);
        int32_t kept = 0, keptEvaluated = 0;
        for (int32_t i = 0; i < ru.neighbours; i++)
            if (Active(slots[2 * i])) {
                keptEvaluated += i < ru.evaluated;
                slots[2 * kept] = slots[2 * i];
                slots[2 * kept + 1] = slots[2 * i + 1];
                kept++;
            }
        ru.neighbours = kept;
        const int32_t since = ru.evaluatedAt;
        const int32_t listed = points_[(size_t)u].changed <= since ? keptEvaluated : 0;
        // What each face of u needs to tell whether moving u turns it over: the plane through
        // its other two corners, upright on the face, and the side u lies on.
        const Vec pu = P(u);
        sides_.clear();
        for (int32_t fi : Faces(u)) {
            const Face& f = faces_[(size_t)fi];
            int32_t k[2], found = 0;
            for (int j = 0; j < 3 && found < 2; j++)
                if (f.c[j] != u) k[found++] = f.c[j];
            if (found < 2 || !Active(k[0]) || !Active(k[1])) {
                failed_ = true;
                return;
            }
            Side side;
            const Vec k0 = P(k[0]);
            side.m = Cross(Sub(P(k[1]), k0), f.n);
            side.d = -Dot(side.m, k0);
            side.u = Dot(side.m, pu) + side.d;
            memcpy(side.corners, f.c, sizeof(side.corners));
            sides_.push_back(side);
        }
        float cost = kNoCost;
        int32_t target = -1;
        for (int32_t i = 0; i < kept; i++) {
            const int32_t v = slots[2 * i];
            const Point& pv = points_[(size_t)v];
            float c;
            if (i < listed && pv.changed <= since) {
                c = std::bit_cast<float>(slots[2 * i + 1]);
            } else {
                c = QuadricCost(ru, v);
                slots[2 * i + 1] = std::bit_cast<int32_t>(c);
            }
            // Only a forbidden cost comes of the face test, so it has nothing to add to one.
            if (c != kForbiddenCost)
                for (const Side& side : sides_) {
                    if (side.corners[0] == v || side.corners[1] == v || side.corners[2] == v)
                        continue;
                    if ((Dot(side.m, pv.p) + side.d) * side.u < 0.0f) {
                        c = kForbiddenCost;
                        break;
                    }
                }
            if (c < cost) {
                cost = c;
                target = v;
            }
        }
        ru.evaluated = kept;
        ru.evaluatedAt = step_;
        ru.cost = cost;
        ru.target = target;
    }

    // u goes onto its target: the faces they share go, u's other faces take the target in u's
    // place, and u's neighbours become the target's.
    void Collapse(int32_t u) {
        const int32_t v = records_[(size_t)u].target;
        points_[(size_t)u].changed = -1;
        if (v < 0) return;
        const int32_t* uSlots = Slots(u);
        const int32_t count = records_[(size_t)u].neighbours;
        for (int32_t i = records_[(size_t)u].faces; i-- > 0;) {
            const int32_t fi = Faces(u)[(size_t)i];
            const Face& f = faces_[(size_t)fi];
            if (!f.Has(v)) continue;
            for (int32_t corner : f.c) EraseFace(corner, fi);
        }
        double* qv = records_[(size_t)v].q;
        const double* qu = records_[(size_t)u].q;
        for (int32_t fi : Faces(u)) {
            Face& f = faces_[(size_t)fi];
            const int k = f.c[0] == u ? 0 : f.c[1] == u ? 1 : 2;
            f.c[k] = v;
            for (int i = 0; i < 10; i++) qv[i] += qu[i];
            if (!Contains(Faces(v), fi)) PushFace(v, fi);
            f.n = FaceNormal(f);
        }
        points_[(size_t)v].changed = step_;
        for (int32_t i = 0; i < count; i++) {
            const int32_t w = uSlots[2 * i];
            if (w == v || !Active(w)) continue;
            AddNeighbour(w, v);
            AddNeighbour(v, w);
        }
        for (int32_t i = 0; i < count; i++) {
            const int32_t w = uSlots[2 * i];
            if (!Active(w)) continue;
            AskPending(kAskPerCost);
            ComputeCost(w);
            if (failed_) return;
            Update(w);
        }
    }

    // The vertex to remove, by the caller's number: the lowest-numbered one of the least
    // cost, unless the highest-numbered active vertex has that cost already (a scan upwards
    // from it that only a strictly smaller cost overrides).
    int32_t Select(int32_t highest) const {
        return records_[(size_t)slot_[(size_t)highest]].cost == heap_[0].cost ? highest
                                                                              : heap_[0].vertex;
    }

    // ---- A min-heap of the active vertices by (cost, caller's number) -----------------------
    // Four children a node: a path from the root to a leaf is half as long as in a binary
    // heap, and each step down reads one cache line.

    static bool Before(const HeapEntry& a, const HeapEntry& b) {
        return a.cost < b.cost || (a.cost == b.cost && a.vertex < b.vertex);
    }
    void Place(size_t i, const HeapEntry& e) {
        heap_[i] = e;
        place_[(size_t)e.slot] = (int32_t)i;
    }
    void SiftUp(size_t i) {
        const HeapEntry e = heap_[i];
        while (i > 0) {
            const size_t parent = (i - 1) / kHeapArity;
            if (!Before(e, heap_[parent])) break;
            Place(i, heap_[parent]);
            i = parent;
        }
        Place(i, e);
    }
    void SiftDown(size_t i) {
        const HeapEntry e = heap_[i];
        const size_t n = heapSize_;
        for (;;) {
            const size_t first = kHeapArity * i + 1;
            if (first >= n) break;
            const size_t end = first + kHeapArity < n ? first + kHeapArity : n;
            size_t child = first;
            for (size_t c = first + 1; c < end; c++)
                if (Before(heap_[c], heap_[child])) child = c;
            if (!Before(heap_[child], e)) break;
            Place(i, heap_[child]);
            i = child;
        }
        Place(i, e);
    }
    // Moves vertex v (the builder's number) to its new cost. Over half the costs a collapse
    // works out again come out as they were, and their entries stay without a look at the
    // entries around them.
    void Update(int32_t v) {
        const int32_t i = place_[(size_t)v];
        if (i < 0 || heap_[(size_t)i].cost == records_[(size_t)v].cost) return;
        heap_[(size_t)i].cost = records_[(size_t)v].cost;
        SiftUp((size_t)i);
        SiftDown((size_t)place_[(size_t)v]);
    }
    // Takes out vertex v (the builder's number).
    void Remove(int32_t v) {
        const int32_t i = place_[(size_t)v];
        place_[(size_t)v] = -1;
        const HeapEntry last = heap_[--heapSize_];
        if (last.slot == v) return;
        Place((size_t)i, last);
        SiftUp((size_t)i);
        SiftDown((size_t)place_[(size_t)last.slot]);
    }

    // How far ahead the passes over the input ask for what they read by the caller's numbers:
    // after the first build those run in the last collapse order, all over a large mesh.
    static constexpr size_t kAhead = 16;
    const MeshInput* in_ = nullptr;
    BigArray<Point> points_; // by the builder's number
    BigArray<Record> records_;
    BigArray<Ring> rings_;
    ListPool pool_;
    BigArray<Face> faces_;
    BigArray<HeapEntry> heapMemory_;
    HeapEntry* heap_ = nullptr;
    size_t heapSize_ = 0;
    BigArray<int32_t> place_; // each vertex's place in the heap; -1 once removed
    BigArray<int32_t> slot_;  // the builder's number of each of the caller's
    BigArray<int32_t> ids_;   // the caller's number of each of the builder's
    BigArray<int32_t> mapOf_; // the tables by the builder's numbers
    BigArray<int32_t> orderOf_;
    std::vector<Side> sides_;
    static constexpr size_t kPending = 1024;
    static constexpr size_t kAskPerCost = 24;
    const void* pending_[kPending]; // lines to ask for, from pendingStart_ to pendingEnd_
    size_t pendingStart_ = 0;
    size_t pendingEnd_ = 0;
    int32_t step_ = 0;       // collapses so far
    int32_t predicted_ = -1; // the vertex expected to go next
    bool failed_ = false;
};

// What a build keeps for the next one: the builder's arrays and the buffers around it. Builds
// of a few hundred thousand triangles keep theirs; larger ones give it back.
struct Work {
    Builder builder;
    MeshInput input;
    Tables tables;
    std::vector<int32_t> corners;
    std::vector<int32_t> map;
    std::vector<int32_t> order;
    std::vector<uint8_t> moved;
};
Work g_work;
constexpr size_t kKeptBytes = (size_t)64 << 20;

template <typename T> size_t VectorBytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

// Gives back what the last build kept when it is more than a next build should find waiting.
void TrimWork() {
    Work& w = g_work;
    const size_t bytes =
        w.builder.Bytes() + VectorBytes(w.input.positions) + VectorBytes(w.input.groups) +
        VectorBytes(w.input.triangles) + VectorBytes(w.tables.map) + VectorBytes(w.tables.order) +
        VectorBytes(w.corners) + VectorBytes(w.map) + VectorBytes(w.order) + VectorBytes(w.moved);
    if (bytes <= kKeptBytes) return;
    w.builder.Release();
    w.input = MeshInput();
    w.tables = Tables();
    w.corners = w.map = w.order = std::vector<int32_t>();
    w.moved = std::vector<uint8_t>();
}

// Adds a triangle unless two corners are one vertex or it has no area: such a face has no plane
// and would leave a removed vertex behind in it.
void AddTriangle(MeshInput& in, int32_t a, int32_t b, int32_t c) {
    if (a == b || b == c || a == c) return;
    const Vec p0 = in.positions[a], p1 = in.positions[b], p2 = in.positions[c];
    const Vec n = Cross(Sub(p1, p0), Sub(p2, p1));
    const float s = Dot(n, n);
    if (!(s > 0.0f) || !std::isfinite(s)) return;
    in.triangles.push_back(a);
    in.triangles.push_back(b);
    in.triangles.push_back(c);
}

// The builder's input, emptied for the next segment.
MeshInput& FreshInput() {
    MeshInput& in = g_work.input;
    in.positions.clear();
    in.groups.clear();
    in.triangles.clear();
    return in;
}

// The collapse map in the renumbered order: vertex j sits at order[j].
const std::vector<int32_t>& RenumberedMap(const Tables& t) {
    std::vector<int32_t>& map = g_work.map;
    map.resize(t.map.size());
    for (size_t j = 0; j < t.map.size(); j++) map[(size_t)t.order[j]] = t.order[(size_t)t.map[j]];
    return map;
}

int32_t* CopyTable(const std::vector<int32_t>& table) {
    int32_t* copy = (int32_t*)ZD_MALLOC(table.size() * sizeof(int32_t));
    if (copy && !table.empty()) memcpy(copy, table.data(), table.size() * sizeof(int32_t));
    return copy;
}

// Replaces a pair of tables; false (the old ones kept) when memory runs out.
bool StoreTables(const std::vector<int32_t>& map, const std::vector<int32_t>& order,
                 int32_t** mapOut, int32_t** orderOut) {
    int32_t* m = CopyTable(map);
    int32_t* o = CopyTable(order);
    if (!m || !o) {
        if (m) ZD_FREE(m);
        if (o) ZD_FREE(o);
        return false;
    }
    if (*mapOut) ZD_FREE(*mapOut);
    if (*orderOut) ZD_FREE(*orderOut);
    *mapOut = m;
    *orderOut = o;
    return true;
}

// After renumbering, every vertex's place is its order.
const std::vector<int32_t>& Identity(size_t n) {
    std::vector<int32_t>& order = g_work.order;
    order.resize(n);
    for (size_t i = 0; i < n; i++) order[i] = (int32_t)i;
    return order;
}

// Moves records of `size` bytes: record i goes to place order[i].
void MoveRecords(uint8_t* records, size_t size, const std::vector<int32_t>& order) {
    std::vector<uint8_t>& old = g_work.moved;
    old.assign(records, records + size * order.size());
    for (size_t i = 0; i < order.size(); i++)
        memcpy(records + size * (size_t)order[i], old.data() + size * i, size);
}

// ---- Software variant ---------------------------------------------------------------------

bool BuildSegment(ZD_OBJECT* obj, int32_t s) {
    ZD_SEGMENT* seg = &obj->segments[s];
    const int32_t n = seg->vertexCount;
    if (n <= 0 || !seg->vertices) return true;
    MeshInput& in = FreshInput();
    in.positions.reserve((size_t)n);
    in.groups.assign((size_t)n, 0);
    for (int32_t i = 0; i < n; i++)
        in.positions.push_back({seg->vertices[i].x, seg->vertices[i].y, seg->vertices[i].z});
    // One pass over the face records, which are large: each face's corners are read a few
    // faces ahead of the face taken in, so that their positions, which after the first build lie
    // all over the mesh, are asked for in time.
    std::vector<int32_t>& corners = g_work.corners;
    const int32_t faces = seg->faceCount;
    corners.resize((size_t)faces * 3);
    constexpr int32_t kAhead = 8;
    for (int32_t f = -kAhead; f < faces; f++) {
        if (const int32_t ahead = f + kAhead; ahead < faces)
            for (int k = 0; k < 3; k++) {
                const ZD_VERTEX* corner = seg->faces[ahead].corner[k];
                const ptrdiff_t v = corner - seg->vertices;
                if (!corner || v < 0 || v >= n) {
                    SetError("Segment %d has a face whose corner is none of its vertices.", s);
                    return false;
                }
                corners[3 * (size_t)ahead + k] = (int32_t)v;
                __builtin_prefetch(&in.positions[(size_t)v]);
            }
        if (f >= 0) AddTriangle(in, corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
    }
    Tables& t = g_work.tables;
    if (!g_work.builder.Build(in, &t)) {
        SetError("Segment %d cannot be simplified: a face keeps a vertex already removed.", s);
        return false;
    }
    if (!StoreTables(RenumberedMap(t), Identity((size_t)n), &seg->collapseMap,
                     &seg->collapseOrder)) {
        SetError("Not enough memory for the tables of segment %d.", s);
        return false;
    }
    // The vertices, their work records and the faces' corners follow the collapse order.
    MoveRecords((uint8_t*)seg->vertices, sizeof(ZD_VERTEX), t.order);
    if (seg->work) {
        MoveRecords((uint8_t*)seg->work, sizeof(ZD_SCREEN_VERTEX), t.order);
        for (int32_t i = 0; i < n; i++) seg->vertices[i].work = &seg->work[i];
    }
    for (int32_t f = 0; f < seg->faceCount; f++)
        for (int k = 0; k < 3; k++) {
            const int32_t v = t.order[(size_t)corners[3 * f + k]];
            seg->faces[f].cornerIndex[k] = v;
            seg->faces[f].corner[k] = &seg->vertices[v];
        }
    // Hardware-path vertices name the segment vertex they came from.
    if (obj->tnl) {
        const ZD_TNL_SEGMENT& tnl = obj->tnl[s];
        for (int32_t g = 0; tnl.groups && g < tnl.groupCount; g++)
            for (ZD_TNL_NODE* node = tnl.groups[g].nodes; node; node = node->next)
                for (int32_t e = 0; node->segmentVertex && e < node->vertexCount; e++) {
                    int32_t& v = node->segmentVertex[e];
                    if (v >= 0 && v < n) v = t.order[(size_t)v];
                }
    }
    seg->collapseOrdered = 1;
    return true;
}

// ---- Hardware variant ---------------------------------------------------------------------

// A node's vertex bytes: the copy an object file gave, or its vertex buffer, locked until
// Release or the end of the holder's scope.
struct NodeVertices {
    ZD_TNL_NODE* node = nullptr;
    uint8_t* bytes = nullptr;
    bool locked = false;

    NodeVertices() = default;
    NodeVertices(const NodeVertices&) = delete;
    NodeVertices& operator=(const NodeVertices&) = delete;
    ~NodeVertices() { Release(); }

    bool Acquire(ZD_TNL_NODE* n, DWORD flags) {
        node = n;
        if (n->vertexData) {
            bytes = n->vertexData;
            return true;
        }
        BYTE* data = nullptr;
        if (!n->vertexBuffer || n->vertexBuffer->Lock(0, 0, &data, flags) != D3D_OK || !data)
            return false;
        bytes = data;
        locked = true;
        return true;
    }
    void Release() {
        if (locked) node->vertexBuffer->Unlock();
        locked = false;
        bytes = nullptr;
    }
};

// A node's device index buffer locked for writing until the end of the holder's scope; no
// bytes when the node has no buffer or no indices.
struct NodeIndices {
    IDirect3DIndexBuffer8* buffer = nullptr;
    BYTE* bytes = nullptr;

    NodeIndices() = default;
    NodeIndices(const NodeIndices&) = delete;
    NodeIndices& operator=(const NodeIndices&) = delete;
    ~NodeIndices() {
        if (bytes) buffer->Unlock();
    }

    // False when a buffer with indices to hold cannot be locked.
    bool Acquire(ZD_TNL_NODE* node, UINT size) {
        if (!node->indexBuffer || node->indexCount <= 0) return true;
        BYTE* data = nullptr;
        if (node->indexBuffer->Lock(0, size, &data, 0) != D3D_OK || !data) return false;
        buffer = node->indexBuffer;
        bytes = data;
        return true;
    }
};

bool BuildSegmentTnl(ZD_TNL_SEGMENT* tnl, int32_t s) {
    MeshInput& in = FreshInput();
    int32_t nodes = 0;
    ZD_TNL_NODE* only = nullptr;
    for (int32_t g = 0; tnl->groups && g < tnl->groupCount; g++)
        for (ZD_TNL_NODE* node = tnl->groups[g].nodes; node; node = node->next) {
            const int32_t base = (int32_t)in.positions.size();
            if (node->baseVertex != base || node->vertexCount < 0 ||
                (node->vertexCount > 0 && node->stride < 12)) {
                SetError("The hardware data of segment %d does not number its vertices "
                         "node after node.",
                         s);
                return false;
            }
            NodeVertices data;
            if (node->vertexCount > 0 && !data.Acquire(node, D3DLOCK_READONLY)) {
                SetError("The vertex buffer of segment %d cannot be read.", s);
                return false;
            }
            for (int32_t e = 0; e < node->vertexCount; e++) {
                float p[3];
                memcpy(p, data.bytes + (size_t)e * (size_t)node->stride, sizeof(p));
                in.positions.push_back({p[0], p[1], p[2]});
                in.groups.push_back(nodes);
            }
            const int32_t indices = node->indexCopy ? node->indexCount : 0;
            for (int32_t i = 0; i + 2 < indices; i += 3) {
                const uint16_t* c = &node->indexCopy[i];
                if (c[0] >= node->vertexCount || c[1] >= node->vertexCount ||
                    c[2] >= node->vertexCount) {
                    SetError("The hardware data of segment %d names a vertex its node lacks.", s);
                    return false;
                }
                AddTriangle(in, base + c[0], base + c[1], base + c[2]);
            }
            nodes++;
            only = node;
        }
    const size_t n = in.positions.size();
    if (n == 0) return true;
    if (tnl->vertexCount != (int32_t)n) {
        SetError("The hardware data of segment %d miscounts its vertices.", s);
        return false;
    }
    Tables& t = g_work.tables;
    if (!g_work.builder.Build(in, &t)) {
        SetError("Segment %d cannot be simplified: a face keeps a vertex already removed.", s);
        return false;
    }
    if (nodes != 1) {
        // Vertices cannot move between buffers: the tables keep the buffers' numbering.
        if (!StoreTables(t.map, t.order, &tnl->collapseMap, &tnl->collapseOrder)) {
            SetError("Not enough memory for the tables of segment %d.", s);
            return false;
        }
        tnl->collapseOrdered = 0;
        return true;
    }
    // One node: its vertices, its index copy, the device's index buffer and the source-vertex
    // list are renumbered together, so that plain drawing, level of detail and the object
    // writer all see one numbering.
    ZD_TNL_NODE* node = only;
    NodeVertices data;
    if (!data.Acquire(node, 0)) {
        SetError("The vertex buffer of segment %d cannot be written.", s);
        return false;
    }
    NodeIndices deviceIndices;
    const UINT indexBytes = (UINT)node->indexCount * 2;
    if (!deviceIndices.Acquire(node, indexBytes)) {
        SetError("The index buffer of segment %d cannot be written.", s);
        return false;
    }
    if (!StoreTables(RenumberedMap(t), Identity(n), &tnl->collapseMap, &tnl->collapseOrder)) {
        SetError("Not enough memory for the tables of segment %d.", s);
        return false;
    }
    MoveRecords(data.bytes, (size_t)node->stride, t.order);
    if (node->segmentVertex) MoveRecords((uint8_t*)node->segmentVertex, 4, t.order);
    for (int32_t i = 0; node->indexCopy && i < node->indexCount; i++)
        node->indexCopy[i] = (uint16_t)t.order[node->indexCopy[i]];
    if (deviceIndices.bytes && node->indexCopy)
        memcpy(deviceIndices.bytes, node->indexCopy, indexBytes);
    tnl->collapseOrdered = 1;
    return true;
}

} // namespace

int32_t ZD_BuildProgressiveMesh(ZD_OBJECT* obj) {
    g_error[0] = 0;
    if (!obj) return 1;
    int32_t result = 1;
    for (int32_t s = 0; s < obj->segmentCount; s++)
        if (!BuildSegment(obj, s)) result = 0;
    TrimWork();
    return result;
}

int32_t ZD_BuildProgressiveMeshTnl(ZD_OBJECT* obj) {
    g_error[0] = 0;
    if (!obj || !obj->tnl) return 1;
    int32_t result = 1;
    for (int32_t s = 0; s < obj->segmentCount; s++)
        if (!BuildSegmentTnl(&obj->tnl[s], s)) result = 0;
    TrimWork();
    return result;
}

int32_t ZD_CalculateProgressiveMesh(ZD_OBJECT* obj) {
    if (zdRenderState.transformMode && obj && obj->tnl) return ZD_BuildProgressiveMeshTnl(obj);
    return ZD_BuildProgressiveMesh(obj);
}

const char* ZD_ProgressiveMeshError() {
    return g_error;
}

void ZD_EnableProgressiveMesh(int32_t flag) {
    zdRenderState.lodEnabled = flag ? 1 : 0;
}
