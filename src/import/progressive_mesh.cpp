// The progressive-mesh builder: quadric error per vertex (face planes weighted by area, boundary
// planes by edge length squared), the cheapest half-edge collapse taken one at a time, and the
// vertices renumbered in collapse order. One builder serves the software data (segment
// vertices and faces) and the hardware-path data (buffer nodes).
#include "import/progressive_mesh.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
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

// An array of the builder's, made once: on 2 MiB pages where the system gives them on request,
// since collapses jump across the whole mesh and small pages would miss the address cache on
// nearly every step of a large one.
template <typename T> class BigArray {
  public:
    BigArray() = default;
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    ~BigArray() { Clear(); }

    void Reset(size_t count) {
        Clear();
        constexpr size_t kHuge = (size_t)2 << 20;
        const size_t align = count * sizeof(T) >= kHuge ? kHuge : 64;
        const size_t bytes = (count * sizeof(T) + align - 1) / align * align;
        if (bytes == 0) return;
        data_ = (T*)std::aligned_alloc(align, bytes);
        if (!data_) throw std::bad_alloc();
        if (align == kHuge) madvise(data_, bytes, MADV_HUGEPAGE);
        for (size_t i = 0; i < count; i++) new (&data_[i]) T();
        size_ = count;
    }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    size_t size() const { return size_; }

  private:
    void Clear() {
        for (size_t i = 0; i < size_; i++) data_[i].~T();
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }
    T* data_ = nullptr;
    size_t size_ = 0;
};

// A short list of vertex or face numbers, in place up to eight entries. Order is kept; records
// never move (they live in one array made once), and each sits in one cache line.
class alignas(64) ShortList {
  public:
    ShortList() = default;
    ShortList(const ShortList&) = delete;
    ShortList& operator=(const ShortList&) = delete;

    int32_t* begin() { return data_; }
    int32_t* end() { return data_ + size_; }
    const int32_t* begin() const { return data_; }
    const int32_t* end() const { return data_ + size_; }
    int32_t size() const { return size_; }
    int32_t operator[](int32_t i) const { return data_[i]; }
    bool Contains(int32_t x) const {
        for (int32_t i = 0; i < size_; i++)
            if (data_[i] == x) return true;
        return false;
    }
    void Push(int32_t x) {
        if (size_ == capacity_) Grow();
        data_[size_++] = x;
    }
    // Removes the first entry equal to x.
    void Erase(int32_t x) {
        for (int32_t i = 0; i < size_; i++)
            if (data_[i] == x) {
                memmove(data_ + i, data_ + i + 1, (size_t)(size_ - i - 1) * sizeof(int32_t));
                size_--;
                return;
            }
    }
    // Keeps the entries `keep` accepts, in order.
    template <typename Keep> void Filter(Keep&& keep) {
        int32_t kept = 0;
        for (int32_t i = 0; i < size_; i++)
            if (keep(data_[i])) data_[kept++] = data_[i];
        size_ = kept;
    }

  private:
    void Grow() {
        std::unique_ptr<int32_t[]> bigger(new int32_t[(size_t)capacity_ * 2]);
        memcpy(bigger.get(), data_, (size_t)size_ * sizeof(int32_t));
        spill_ = std::move(bigger);
        data_ = spill_.get();
        capacity_ *= 2;
    }
    static constexpr int32_t kInPlace = 8;
    int32_t size_ = 0;
    int32_t capacity_ = kInPlace;
    int32_t* data_ = inPlace_;
    int32_t inPlace_[kInPlace];
    std::unique_ptr<int32_t[]> spill_;
};

class Builder {
  public:
    explicit Builder(const MeshInput& in) : in_(in) {}

    // False when the mesh turns out inconsistent (a face that keeps a removed corner).
    bool Build(Tables* out) {
        const int32_t n = (int32_t)in_.positions.size();
        records_.Reset((size_t)n);
        for (int32_t i = 0; i < n; i++) {
            Record& r = records_[(size_t)i];
            memset(r.q, 0, sizeof(r.q));
            r.p = in_.positions[(size_t)i];
            r.cost = 0.0f;
            r.target = -1;
            r.met = 0;
            r.group = in_.groups[(size_t)i];
            r.active = 1;
        }
        neighbours_.Reset((size_t)n);
        vertexFaces_.Reset((size_t)n);
        AddFaces();
        AddBoundaryQuadrics();
        for (int32_t i = 0; i < n; i++) ComputeCost(i);
        if (failed_) return false;

        out->map.assign((size_t)n, 0);
        out->order.assign((size_t)n, 0);
        heap_.Reset((size_t)n);
        heapSize_ = (size_t)n;
        place_.Reset((size_t)n);
        for (int32_t i = 0; i < n; i++) {
            heap_[(size_t)i] = {records_[(size_t)i].cost, i};
            place_[(size_t)i] = i;
        }
        for (int32_t i = n / 2; i-- > 0;) SiftDown((size_t)i);
        int32_t active = n;
        int32_t highest = n - 1;
        while (active > 1) {
            while (!records_[(size_t)highest].active) highest--;
            const int32_t u = Select(highest);
            out->order[(size_t)u] = active - 1;
            // A vertex without a target (no face, or its part of the mesh gone) keeps itself.
            out->map[(size_t)u] = records_[(size_t)u].target >= 0 ? records_[(size_t)u].target : u;
            Remove(u);
            Collapse(u);
            if (failed_) return false;
            active--;
        }
        for (int32_t i = 0; i < n; i++)
            if (records_[(size_t)i].active) {
                out->order[(size_t)i] = 0;
                out->map[(size_t)i] = i;
            }
        return true;
    }

  private:
    // What the cost of a vertex reads, in one place: two cache lines.
    struct alignas(64) Record {
        double q[10]; // a², ab, ac, 2ad, b², bc, 2bd, c², 2cd, d²
        Vec p;
        float cost;
        int32_t target;
        int32_t met; // neighbours ever added (the lists drop removed ones)
        int32_t group;
        uint8_t active;
    };
    struct Face {
        int32_t c[3];
        Vec n;
        bool Has(int32_t v) const { return c[0] == v || c[1] == v || c[2] == v; }
    };
    struct HeapEntry {
        float cost;
        int32_t vertex;
    };
    // A face of the vertex whose cost is computed, seen from its other two corners.
    struct Side {
        Vec m;
        float d;
        float u; // m . u + d
        int32_t corners[3];
    };

    Vec P(int32_t v) const { return records_[(size_t)v].p; }

    // Collapses happen all over the mesh in cost order, so little of what one reads is still in
    // the cache: asking for the lines early lets the loads overlap.
    void PrefetchRecord(int32_t v) const {
        const char* r = (const char*)&records_[(size_t)v];
        __builtin_prefetch(r);
        __builtin_prefetch(r + 64);
    }
    // What the cost of w reads besides w's own record: its neighbours' records and its faces.
    void PrefetchAround(int32_t w) const {
        for (int32_t v : neighbours_[(size_t)w]) PrefetchRecord(v);
        for (int32_t fi : vertexFaces_[(size_t)w]) __builtin_prefetch(&faces_[(size_t)fi]);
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

    void AddNeighbour(int32_t v, int32_t w) {
        ShortList& list = neighbours_[(size_t)v];
        if (list.Contains(w)) return;
        list.Push(w);
        records_[(size_t)v].met++;
    }

    Vec FaceNormal(const Face& f) const {
        const Vec p0 = P(f.c[0]), p1 = P(f.c[1]), p2 = P(f.c[2]);
        return Normalize(Cross(Sub(p1, p0), Sub(p2, p1)));
    }

    // Each face's plane, weighted by its area, into its corners' quadrics; faces and
    // neighbours into their lists.
    void AddFaces() {
        const int32_t count = (int32_t)in_.triangles.size() / 3;
        faces_.Reset((size_t)count);
        for (int32_t i = 0; i < count; i++) {
            Face& f = faces_[(size_t)i];
            memcpy(f.c, &in_.triangles[3 * (size_t)i], sizeof(f.c));
            const Vec p0 = P(f.c[0]), p1 = P(f.c[1]), p2 = P(f.c[2]);
            f.n = FaceNormal(f);
            const Vec e = Sub(p1, p0);
            const Vec m = Normalize(Cross(e, f.n));
            const float area = Length(e) * std::fabs(Dot(m, Sub(p2, p0))) * 0.5f;
            const float d = -Dot(f.n, p1);
            for (int k = 0; k < 3; k++) {
                const int32_t v = f.c[k];
                AddPlane(records_[(size_t)v].q, f.n, d, area);
                if (!vertexFaces_[(size_t)v].Contains(i)) vertexFaces_[(size_t)v].Push(i);
                AddNeighbour(v, f.c[k == 0 ? 1 : 0]);
                AddNeighbour(v, f.c[k == 2 ? 1 : 2]);
            }
        }
    }

    // An edge that only one face has: a plane through it, upright on the face, holds both
    // ends on the outline.
    void AddBoundaryQuadrics() {
        static const int kEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
        for (const Face& f : faces_) {
            for (const auto& edge : kEdges) {
                const int32_t first = f.c[edge[0]], second = f.c[edge[1]];
                int32_t sharing = 0;
                for (int32_t other : vertexFaces_[(size_t)first])
                    sharing += faces_[(size_t)other].Has(second);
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

    // The cost of moving u onto each active neighbour; the cheapest (the first on ties) is u's
    // target.
    void ComputeCost(int32_t u) {
        float& cost = records_[(size_t)u].cost;
        int32_t& target = records_[(size_t)u].target;
        target = -1;
        if (records_[(size_t)u].met == 0) {
            cost = kUnusedCost;
            return;
        }
        cost = kNoCost;
        // Removed neighbours leave the list; the order of the others stays.
        ShortList& neighbours = neighbours_[(size_t)u];
        neighbours.Filter([&](int32_t v) { return records_[(size_t)v].active != 0; });
        // What each face of u needs to tell whether moving u turns it over: the plane through
        // its other two corners, upright on the face, and the side u lies on.
        const Vec pu = P(u);
        sides_.clear();
        for (int32_t fi : vertexFaces_[(size_t)u]) {
            const Face& f = faces_[(size_t)fi];
            int32_t k[2], found = 0;
            for (int j = 0; j < 3 && found < 2; j++)
                if (f.c[j] != u) k[found++] = f.c[j];
            if (found < 2 || !records_[(size_t)k[0]].active || !records_[(size_t)k[1]].active) {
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
        const int32_t group = records_[(size_t)u].group;
        const double* qu = records_[(size_t)u].q;
        for (int32_t v : neighbours) {
            const Vec p = P(v);
            const double* qv = records_[(size_t)v].q;
            double q[10];
            for (int i = 0; i < 10; i++) q[i] = qu[i] + qv[i];
            const double x = p.x, y = p.y, z = p.z;
            float c = (float)(q[0] * x * x + q[4] * y * y + q[7] * z * z + 2 * q[1] * x * y +
                              2 * q[2] * x * z + 2 * q[5] * y * z + q[3] * x + q[6] * y + q[8] * z +
                              q[9]);
            if (group != records_[(size_t)v].group) {
                c = kForbiddenCost;
            } else {
                for (const Side& side : sides_) {
                    if (side.corners[0] == v || side.corners[1] == v || side.corners[2] == v)
                        continue;
                    if ((Dot(side.m, p) + side.d) * side.u < 0.0f) {
                        c = kForbiddenCost;
                        break;
                    }
                }
            }
            if (c < cost) {
                cost = c;
                target = v;
            }
        }
    }

    // u goes onto its target: the faces they share go, u's other faces take the target in u's
    // place, and u's neighbours become the target's.
    void Collapse(int32_t u) {
        const int32_t v = records_[(size_t)u].target;
        records_[(size_t)u].active = 0;
        if (v < 0) return;
        for (int32_t w : neighbours_[(size_t)u]) {
            PrefetchRecord(w);
            __builtin_prefetch(&neighbours_[(size_t)w]);
            __builtin_prefetch(&vertexFaces_[(size_t)w]);
        }
        ShortList& uFaces = vertexFaces_[(size_t)u];
        for (int32_t fi : uFaces) __builtin_prefetch(&faces_[(size_t)fi]);
        for (int32_t i = uFaces.size(); i-- > 0;) {
            const int32_t fi = uFaces[i];
            const Face& f = faces_[(size_t)fi];
            if (!f.Has(v)) continue;
            for (int32_t corner : f.c) vertexFaces_[(size_t)corner].Erase(fi);
        }
        double* qv = records_[(size_t)v].q;
        const double* qu = records_[(size_t)u].q;
        ShortList& vFaces = vertexFaces_[(size_t)v];
        for (int32_t fi : uFaces) {
            Face& f = faces_[(size_t)fi];
            const int k = f.c[0] == u ? 0 : f.c[1] == u ? 1 : 2;
            f.c[k] = v;
            for (int i = 0; i < 10; i++) qv[i] += qu[i];
            if (!vFaces.Contains(fi)) vFaces.Push(fi);
            f.n = FaceNormal(f);
        }
        const ShortList& uNeighbours = neighbours_[(size_t)u];
        for (int32_t w : uNeighbours) {
            if (w == v || !records_[(size_t)w].active) continue;
            AddNeighbour(w, v);
            AddNeighbour(v, w);
        }
        for (int32_t w : uNeighbours) PrefetchAround(w);
        for (int32_t w : uNeighbours) {
            if (!records_[(size_t)w].active) continue;
            ComputeCost(w);
            if (failed_) return;
            Update(w);
        }
    }

    // The vertex to remove: the lowest-numbered one of the least cost, unless the
    // highest-numbered active vertex has that cost already (a scan upwards from it that only
    // a strictly smaller cost overrides).
    int32_t Select(int32_t highest) const {
        return records_[(size_t)highest].cost == heap_[0].cost ? highest : heap_[0].vertex;
    }

    // ---- A min-heap of the active vertices by (cost, number) --------------------------------

    static bool Before(const HeapEntry& a, const HeapEntry& b) {
        return a.cost < b.cost || (a.cost == b.cost && a.vertex < b.vertex);
    }
    void Place(size_t i, const HeapEntry& e) {
        heap_[i] = e;
        place_[(size_t)e.vertex] = (int32_t)i;
    }
    void SiftUp(size_t i) {
        const HeapEntry e = heap_[i];
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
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
            size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && Before(heap_[child + 1], heap_[child])) child++;
            if (!Before(heap_[child], e)) break;
            Place(i, heap_[child]);
            i = child;
        }
        Place(i, e);
    }
    void Update(int32_t v) {
        const int32_t i = place_[(size_t)v];
        if (i < 0) return;
        heap_[(size_t)i].cost = records_[(size_t)v].cost;
        SiftUp((size_t)i);
        SiftDown((size_t)place_[(size_t)v]);
    }
    void Remove(int32_t v) {
        const int32_t i = place_[(size_t)v];
        place_[(size_t)v] = -1;
        const HeapEntry last = heap_[--heapSize_];
        if (last.vertex == v) return;
        Place((size_t)i, last);
        SiftUp((size_t)i);
        SiftDown((size_t)place_[(size_t)last.vertex]);
    }

    const MeshInput& in_;
    BigArray<Record> records_;
    BigArray<ShortList> neighbours_; // in the order they were met
    BigArray<ShortList> vertexFaces_;
    BigArray<Face> faces_;
    BigArray<HeapEntry> heap_;
    size_t heapSize_ = 0;
    BigArray<int32_t> place_;
    std::vector<Side> sides_;
    bool failed_ = false;
};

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

// The collapse map in the renumbered order: vertex j sits at order[j].
std::vector<int32_t> RenumberedMap(const Tables& t) {
    std::vector<int32_t> map(t.map.size());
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
std::vector<int32_t> Identity(size_t n) {
    std::vector<int32_t> order(n);
    for (size_t i = 0; i < n; i++) order[i] = (int32_t)i;
    return order;
}

// Moves records of `size` bytes: record i goes to place order[i].
void MoveRecords(uint8_t* records, size_t size, const std::vector<int32_t>& order) {
    std::vector<uint8_t> old(records, records + size * order.size());
    for (size_t i = 0; i < order.size(); i++)
        memcpy(records + size * (size_t)order[i], old.data() + size * i, size);
}

// ---- Software variant ---------------------------------------------------------------------

bool BuildSegment(ZD_OBJECT* obj, int32_t s) {
    ZD_SEGMENT* seg = &obj->segments[s];
    const int32_t n = seg->vertexCount;
    if (n <= 0 || !seg->vertices) return true;
    MeshInput in;
    in.positions.resize((size_t)n);
    in.groups.assign((size_t)n, 0);
    for (int32_t i = 0; i < n; i++)
        in.positions[i] = {seg->vertices[i].x, seg->vertices[i].y, seg->vertices[i].z};
    std::vector<int32_t> corners((size_t)seg->faceCount * 3);
    for (int32_t f = 0; f < seg->faceCount; f++)
        for (int k = 0; k < 3; k++) {
            const ZD_VERTEX* corner = seg->faces[f].corner[k];
            const ptrdiff_t v = corner - seg->vertices;
            if (!corner || v < 0 || v >= n) {
                SetError("Segment %d has a face whose corner is none of its vertices.", s);
                return false;
            }
            corners[3 * (size_t)f + k] = (int32_t)v;
        }
    for (int32_t f = 0; f < seg->faceCount; f++)
        AddTriangle(in, corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
    Tables t;
    if (!Builder(in).Build(&t)) {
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

// A node's vertex bytes: the copy an object file gave, or its vertex buffer locked (unlocked
// by Release).
struct NodeVertices {
    ZD_TNL_NODE* node = nullptr;
    uint8_t* bytes = nullptr;
    bool locked = false;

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

bool BuildSegmentTnl(ZD_TNL_SEGMENT* tnl, int32_t s) {
    MeshInput in;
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
            data.Release();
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
    Tables t;
    if (!Builder(in).Build(&t)) {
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
    BYTE* deviceIndices = nullptr;
    const UINT indexBytes = (UINT)node->indexCount * 2;
    if (node->indexBuffer && node->indexCount > 0 &&
        (node->indexBuffer->Lock(0, indexBytes, &deviceIndices, 0) != D3D_OK || !deviceIndices)) {
        data.Release();
        SetError("The index buffer of segment %d cannot be written.", s);
        return false;
    }
    if (!StoreTables(RenumberedMap(t), Identity(n), &tnl->collapseMap, &tnl->collapseOrder)) {
        data.Release();
        if (deviceIndices) node->indexBuffer->Unlock();
        SetError("Not enough memory for the tables of segment %d.", s);
        return false;
    }
    MoveRecords(data.bytes, (size_t)node->stride, t.order);
    data.Release();
    if (node->segmentVertex) MoveRecords((uint8_t*)node->segmentVertex, 4, t.order);
    for (int32_t i = 0; node->indexCopy && i < node->indexCount; i++)
        node->indexCopy[i] = (uint16_t)t.order[node->indexCopy[i]];
    if (deviceIndices) {
        if (node->indexCopy) memcpy(deviceIndices, node->indexCopy, indexBytes);
        node->indexBuffer->Unlock();
    }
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
    return result;
}

int32_t ZD_BuildProgressiveMeshTnl(ZD_OBJECT* obj) {
    g_error[0] = 0;
    if (!obj || !obj->tnl) return 1;
    int32_t result = 1;
    for (int32_t s = 0; s < obj->segmentCount; s++)
        if (!BuildSegmentTnl(&obj->tnl[s], s)) result = 0;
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
