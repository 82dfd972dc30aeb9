// The raster stage: arena, tile bins, and the per-tile traversal of triangles, lines, points and
// clears.
#include "platform/d3d8/pipeline/40_raster.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d8/pipeline/50_pixel_pipeline.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr size_t kWriteAhead = 2048;
// How far ahead RasterTile fetches commands, and how many cache lines of each (a small
// triangle with its planes).
constexpr size_t kPrefetchAhead = 4;
constexpr int kPrefetchLines = 5;

int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}

// floor(k / d) for d > 0 of a k that grows by `step` from one row to the next, kept as quotient
// and remainder so that each row costs additions instead of a division.
struct FloorStepper {
    int64_t q = 0, r = 0, d = 1, stepQ = 0, stepR = 0;

    void Start(int64_t k, int64_t divisor, int64_t step) {
        d = divisor;
        q = FloorDiv(k, d);
        r = k - q * d;
        stepQ = FloorDiv(step, d);
        stepR = step - stepQ * d;
    }
    void Next() {
        q += stepQ;
        r += stepR;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

int RoundToPixel(double v) {
    return (int)std::floor(v + 0.5);
}

// Fills pixels left .. right - 1 of a row of 2- or 4-byte pixels with `value`.
void FillRow(BYTE* row, int bytes, int left, int right, DWORD value) {
    if (bytes == 4) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row);
        for (int x = left; x < right; ++x) p[x] = value;
    } else {
        uint16_t* p = reinterpret_cast<uint16_t*>(row);
        for (int x = left; x < right; ++x) p[x] = (uint16_t)value;
    }
}

void ClearTile(const ZdClearCommand& c, int x0, int y0, int x1, int y1) {
    int left = std::max<int>(x0, c.rect.left), right = std::min<int>(x1, c.rect.right);
    int top = std::max<int>(y0, c.rect.top), bottom = std::min<int>(y1, c.rect.bottom);
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) {
        if (c.colourBits)
            FillRow(c.colourBits + (size_t)y * c.colourPitch, c.colourBytes, left, right,
                    c.colourValue);
        if (!c.depthBits) continue;
        BYTE* row = c.depthBits + (size_t)y * c.depthPitch;
        if (c.depthKeep == 0) {
            FillRow(row, c.depthBytes, left, right, c.depthValue);
        } else if (c.depthBytes == 4) {
            uint32_t* p = reinterpret_cast<uint32_t*>(row);
            for (int x = left; x < right; ++x) p[x] = (p[x] & c.depthKeep) | c.depthValue;
        } else {
            uint16_t* p = reinterpret_cast<uint16_t*>(row);
            for (int x = left; x < right; ++x)
                p[x] = (uint16_t)((p[x] & c.depthKeep) | c.depthValue);
        }
    }
}

// Narrow triangles test each pixel of a row against the edges; wide ones find the row's covered
// run by division. Both give the pixels where every edge function is at least 0.
constexpr int kNarrowTriangle = 24;

#if defined(__SSE2__)
// Triangles at most 8 pixels wide in the tile: the edge functions of a row's 8 pixels at once
// in 32-bit lanes, which hold them exactly when their largest possible value fits. False when
// it may not (the caller then takes the 64-bit path).
bool RasterEightWide(const ZdRasterPrimitive& p, ZdSpan& span, int left, int right, int top,
                     int bottom) {
    const ZdRasterPrimitive::Edge* e = p.edge;
    __m128i low[3], high[3], down[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t w = e[i].a * left + e[i].b * top + e[i].c;
        const int64_t a = e[i].a, b = e[i].b;
        const int64_t reach =
            (w < 0 ? -w : w) + 7 * (a < 0 ? -a : a) + (int64_t)(bottom - top) * (b < 0 ? -b : b);
        if (reach > INT32_MAX) return false;
        const int32_t w32 = (int32_t)w, a32 = (int32_t)a;
        low[i] = _mm_setr_epi32(w32, w32 + a32, w32 + 2 * a32, w32 + 3 * a32);
        high[i] = _mm_setr_epi32(w32 + 4 * a32, w32 + 5 * a32, w32 + 6 * a32, w32 + 7 * a32);
        down[i] = _mm_set1_epi32((int32_t)b);
    }
    const unsigned inside = (1u << (right - left + 1)) - 1;
    BYTE rows[kTileHeight];
    for (int y = top; y <= bottom; ++y) {
        // A lane is outside when any edge function is negative: its sign bit.
        const __m128i lo = _mm_or_si128(_mm_or_si128(low[0], low[1]), low[2]);
        const __m128i hi = _mm_or_si128(_mm_or_si128(high[0], high[1]), high[2]);
        const unsigned outside = (unsigned)_mm_movemask_ps(_mm_castsi128_ps(lo)) |
                                 (unsigned)_mm_movemask_ps(_mm_castsi128_ps(hi)) << 4;
        rows[y - top] = (BYTE)(~outside & inside);
        for (int i = 0; i < 3; ++i) {
            low[i] = _mm_add_epi32(low[i], down[i]);
            high[i] = _mm_add_epi32(high[i], down[i]);
        }
    }
    ZdQueueRows(span, p, left, top, rows, bottom - top + 1);
    return true;
}
#endif

void RasterTriangle(const ZdRasterPrimitive& p, ZdSpan& span, int x0, int y0, int x1, int y1) {
    int top = std::max(y0, p.minY), bottom = std::min(y1 - 1, p.maxY);
    int left = std::max(x0, p.minX), right = std::min(x1 - 1, p.maxX);
    if (left > right) return;
#if defined(__SSE2__)
    if (p.covered == 0 && right - left < 8 && RasterEightWide(p, span, left, right, top, bottom))
        return;
#endif
    if (p.covered != 0) {
        // Set-up found the covered pixels already: one run of them per row.
        const int width = p.maxX - p.minX + 1;
        const unsigned inside = ((1u << (right - left + 1)) - 1) << (left - p.minX);
        for (int y = top; y <= bottom; ++y) {
            const unsigned row = ((unsigned)p.covered >> ((y - p.minY) * width)) & inside;
            if (row == 0) continue;
            const int first = __builtin_ctz(row), last = 31 - __builtin_clz(row);
            ZdQueueSpan(span, p, y, p.minX + first, p.minX + last);
        }
        return;
    }
    const ZdRasterPrimitive::Edge* e = p.edge;
    if (right - left < kNarrowTriangle) {
        for (int y = top; y <= bottom; ++y) {
            int64_t w0 = e[0].a * left + e[0].b * y + e[0].c;
            int64_t w1 = e[1].a * left + e[1].b * y + e[1].c;
            int64_t w2 = e[2].a * left + e[2].b * y + e[2].c;
            int x = left;
            while (x <= right && (w0 | w1 | w2) < 0) {
                w0 += e[0].a;
                w1 += e[1].a;
                w2 += e[2].a;
                ++x;
            }
            if (x > right) continue;
            const int lo = x;
            do {
                w0 += e[0].a;
                w1 += e[1].a;
                w2 += e[2].a;
                ++x;
            } while (x <= right && (w0 | w1 | w2) >= 0);
            ZdQueueSpan(span, p, y, lo, x - 1);
        }
        return;
    }
    // Each edge bounds a row's run where its function b y + c + a x turns negative: at
    // -floor(k / a) from the left for a > 0, at floor(k / -a) from the right for a < 0, where
    // k = b y + c. The quotients follow the rows without a division each.
    FloorStepper bound[3];
    for (int i = 0; i < 3; ++i)
        if (e[i].a != 0)
            bound[i].Start(e[i].b * top + e[i].c, e[i].a > 0 ? e[i].a : -e[i].a, e[i].b);
    for (int y = top; y <= bottom; ++y) {
        int64_t lo = left, hi = right;
        for (int i = 0; i < 3; ++i) {
            if (e[i].a > 0)
                lo = std::max(lo, -bound[i].q);
            else if (e[i].a < 0)
                hi = std::min(hi, bound[i].q);
            else if (e[i].b * y + e[i].c < 0)
                hi = lo - 1;
            bound[i].Next();
        }
        if (lo <= hi) ZdQueueSpan(span, p, y, (int)lo, (int)hi);
    }
}

// Lines step along their major axis: one pixel per column (or row), the minor coordinate
// rounded; the last pixel only when LASTPIXEL is on (the default).
void RasterLine(const ZdRasterPrimitive& p, ZdSpan& span, int x0, int y0, int x1, int y1) {
    const double dx = p.x1 - p.x0, dy = p.y1 - p.y0;
    const double from = p.xMajor ? p.x0 : p.y0, to = p.xMajor ? p.x1 : p.y1;
    int start = RoundToPixel(from), end = RoundToPixel(to);
    int first, last;
    if (end >= start) {
        first = start;
        last = p.lastPixel ? end : end - 1;
    } else {
        first = p.lastPixel ? end : end + 1;
        last = start;
    }
    int lo =
        p.xMajor ? std::max(first, std::max(x0, p.minX)) : std::max(first, std::max(y0, p.minY));
    int hi = p.xMajor ? std::min(last, std::min(x1 - 1, p.maxX))
                      : std::min(last, std::min(y1 - 1, p.maxY));
    const double major = p.xMajor ? dx : dy, minor = p.xMajor ? dy : dx;
    const double minorStart = p.xMajor ? p.y0 : p.x0;
    int runY = 0, runX0 = 0, runX1 = -1;
    for (int m = lo; m <= hi; ++m) {
        double t = major != 0.0 ? ((double)m - from) / major : 0.0;
        int n = RoundToPixel(minorStart + t * minor);
        int x = p.xMajor ? m : n, y = p.xMajor ? n : m;
        if (x < x0 || x >= x1 || y < y0 || y >= y1 || x < p.minX || x > p.maxX || y < p.minY ||
            y > p.maxY)
            continue;
        if (runX1 >= runX0 && y == runY && x == runX1 + 1) {
            runX1 = x;
            continue;
        }
        if (runX1 >= runX0) ZdQueueSpan(span, p, runY, runX0, runX1);
        runY = y;
        runX0 = runX1 = x;
    }
    if (runX1 >= runX0) ZdQueueSpan(span, p, runY, runX0, runX1);
}

} // namespace

namespace {
// Processors without the instruction treat it as a no-op.
inline void PrefetchForWriting(const char* p) {
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*p));
#else
    __builtin_prefetch(p, 1, 3);
#endif
}
} // namespace

void* ZdArena::Allocate(size_t bytes) {
    bytes = (bytes + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
    // Only the owner writes the count.
    usedBytes_.store(usedBytes_.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    while (block_ < blocks_.size()) {
        Block& b = blocks_[block_];
        if (offset_ + bytes <= b.size) {
            char* p = b.start + offset_;
            offset_ += bytes;
            // The arena hands its memory out in the same order every frame, and raster threads
            // on other processors read last frame's pieces: ask for the lines a little way ahead
            // for writing, so their owners give them up while this thread works. Only lines of
            // this block: past its end lies memory the arena does not own.
            // A large piece is written in order, which the processor sees coming on its own.
            const size_t ahead = std::min(offset_ + kWriteAhead, b.size);
            const size_t span = std::min(bytes, kWriteAhead);
            for (size_t o = ahead; o < std::min(ahead + span, b.size); o += 64)
                PrefetchForWriting(b.start + o);
            return p;
        }
        ++block_;
        offset_ = 0;
    }
    const size_t size = std::max(bytes, kBlockSize);
    Block b{std::unique_ptr<char[]>(new char[size + kArenaAlignment]), nullptr, size};
    const uintptr_t at = reinterpret_cast<uintptr_t>(b.memory.get());
    b.start = b.memory.get() + ((kArenaAlignment - at % kArenaAlignment) % kArenaAlignment);
    blocks_.push_back(std::move(b));
    block_ = blocks_.size() - 1;
    offset_ = bytes;
    return blocks_.back().start;
}

void ZdArena::Reset() {
    block_ = 0;
    offset_ = 0;
    usedBytes_.store(0, std::memory_order_relaxed);
}

// Commands a tile chunk holds: a chunk is four cache lines.
constexpr int kChunkCommands = 31;

struct ZdBinChunk {
    ZdBinChunk* next;
    const void* commands[kChunkCommands];
};

namespace {

// Workers get a tile's commands once they cover about this many of its pixels (by their bounds),
// so that each hand-out pays for the tile's start-up; the rest go at the end of the frame.
constexpr int kHandOutPixels = kTileWidth * kTileHeight / 2;
// A clear counts for this fraction of its pixels: filling costs far less per pixel than
// shading, and a tile handed out for its clear alone is cleared by one thread and drawn by
// another, which then fetches the cleared pixels from the first one's cache.
constexpr int kClearShare = 8;
// Each thread has tiles of its own, whole rows of tiles, every thread's row in turn: a tile is
// drawn by the same thread in every hand-out of a frame and from frame to frame, so its pixels
// stay in that processor's cache, and a primitive's tiles mostly share one thread. In whole rows,
// the lines a thread writes and those the processor fetches ahead of its writes are seldom
// another thread's (smaller blocks side by side cost about a tenth more processor time). A
// thread with none of its own left takes another's for the moment.
// Draws between two hand-outs: the lock is taken this seldom while submitting.
constexpr size_t kHandOutEvery = 16;
// Batches closed and not yet binned at most: the calling thread sets up the oldest itself
// rather than run further ahead of the raster threads.
constexpr uint64_t kBatchJobs = 64;
constexpr uint64_t kBatchesBeforeWaking = 2;
// A batch a worker has not finished once the calling thread has closed this many more, or
// after the calling thread has waited this long for it, is set up again by the calling thread.
constexpr uint64_t kRedoAfterBatches = 4;
constexpr int kRedoAfterMicroseconds = 20;
// After a flush whose batches had to be set up again, the raster threads are being stopped by
// other work on their processors: batches are set up by the submitting thread as they close for
// this many flushes (frames) before the raster threads are given them again.
constexpr int kDirectFlushesAfterRedo = 30;
constexpr int kMostDirectFlushes = 1920;

// Takes the workers' lock, which others hold for a few instructions at a time: looking again a
// while before sleeping on it, as a sleeping thread takes long to wake (counted as the slot's
// time looking and asleep).
void LockCounted(std::unique_lock<std::mutex>& lock, int slot) {
    if (lock.try_lock()) return;
    const int64_t since = ZdNowNs();
    for (int i = 0; i < 256; ++i) {
#if defined(__SSE2__)
        _mm_pause();
#endif
        if (lock.try_lock()) {
            ZdCountWait(slot, false, since);
            return;
        }
    }
    lock.lock();
    ZdCountWait(slot, true, since);
}

// The pixels of tile (tx, ty) inside inclusive bounds that reach it.
int PixelsInTile(int tx, int ty, int minX, int minY, int maxX, int maxY) {
    const int x0 = tx * kTileWidth, y0 = ty * kTileHeight;
    const int w = std::min(maxX, x0 + kTileWidth - 1) - std::max(minX, x0) + 1;
    const int h = std::min(maxY, y0 + kTileHeight - 1) - std::max(minY, y0) + 1;
    return w * h;
}

} // namespace

// The calling thread's side of a tile's commands.
struct ZdFrameQueue::Bin {
    ZdBinChunk* head = nullptr;
    ZdBinChunk* tail = nullptr;
    uint32_t count = 0;
    uint32_t handedOut = 0; // commands handed out to the workers
    int pixels = 0;         // covered by the bounds of the commands not handed out yet
    bool dirty = false;     // in dirty_
};

// The workers' side of a tile, one cache line each: `published`, `done` and `queued` change under
// the workers' lock; the read position belongs to the thread rasterizing the tile.
struct alignas(64) ZdFrameQueue::TileWork {
    uint32_t published = 0; // commands handed out
    uint32_t done = 0;      // commands rasterized
    bool queued = false;    // waiting for a thread or being rasterized
    bool again = false;     // handed out more while being rasterized
    ZdBinChunk* chunk = nullptr;
    int index = 0; // of the next command in `chunk`
};

// The tiles waiting for one thread, those whose home it is, in the order they were handed out;
// a line of its own, as every thread reads the lengths of all.
struct alignas(64) ZdFrameQueue::Waiting {
    std::vector<int> ring; // room for every tile homed here
    size_t first = 0, count = 0;
};

// The workers that rasterize handed-out tiles during a frame.
struct ZdFrameQueue::Workers {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Waiting> waiting; // by thread slot
    std::vector<int> home;        // the slot of each tile
    int threads = 0;              // the slots `home` spreads the tiles over
    size_t queued = 0;            // tiles waiting in all rings
    int idle = 0;                 // workers waiting for a tile
    // Whether tiles wait or the workers are to finish: read without the lock by workers that
    // look for work before they sleep.
    std::atomic<bool> ready{false};

    // After a change of the rings or of `closing` (under the lock).
    void Changed() {
        ready.store(queued != 0 || jobNext != jobTail || closing, std::memory_order_relaxed);
    }
    void Push(int tile) {
        Waiting& q = waiting[(size_t)home[(size_t)tile]];
        q.ring[(q.first + q.count) % q.ring.size()] = tile;
        ++q.count;
        ++queued;
    }
    // A tile for `slot` (some tile must wait): the first of its own, else the last of the
    // longest ring, which that ring's own thread would reach last.
    int Take(int slot) {
        Waiting* q = &waiting[(size_t)slot];
        --queued;
        if (q->count != 0) {
            const int tile = q->ring[q->first];
            q->first = (q->first + 1) % q->ring.size();
            --q->count;
            return tile;
        }
        for (Waiting& other : waiting)
            if (other.count > q->count) q = &other;
        --q->count;
        return q->ring[(q->first + q->count) % q->ring.size()];
    }
    bool closing = false; // no more hand-outs: return once no tile waits
    bool running = false;
    // Batch jobs: the next that no thread has begun, and the next to be closed. A worker takes
    // a batch before any tile: the calling thread bins its output as soon as it is set up.
    uint64_t jobNext = 0, jobTail = 0;
};

// A closed batch and the output it is set up into. A worker that the system stops in the middle
// of a batch would hold up the binning of every later one: the calling thread then sets the
// batch up again itself, into an output of its own, and the worker's is dropped when it ends.
struct ZdFrameQueue::BatchJob {
    enum State { kWaiting, kRunning, kDone, kRedone };
    Batch batch;
    ZdSetupOutput out;    // a worker's, or the calling thread's when it took the batch first
    ZdSetupOutput redone; // the calling thread's, set up again
    std::atomic<int> state{kWaiting};
    std::atomic<bool> busy{false};    // a worker is writing `out`
    std::atomic<uint64_t> begunAt{0}; // batches closed when a worker began it
};

void ZdSetupOutput::Add(int tile, const void* command, int pixels) {
    if (direct_)
        direct_->AddToTile(tile, command, pixels);
    else
        entries_.push_back({tile, pixels, command});
}

void ZdSetupOutput::AddLine(const ZdRasterPrimitive* prim, int minX, int minY, int maxX, int maxY) {
    // A long line crosses few of the tiles of its box. Its major axis is taken a tile's width
    // (or height) at a time; there its pixels lie between the minor coordinates of the stretch's
    // ends as RasterLine computes them, and a pixel more on each side covers the rounding.
    const bool xMajor = prim->xMajor;
    const double from = xMajor ? prim->x0 : prim->y0;
    const double major = xMajor ? prim->x1 - prim->x0 : prim->y1 - prim->y0;
    const double minor = xMajor ? prim->y1 - prim->y0 : prim->x1 - prim->x0;
    const double minorStart = xMajor ? prim->y0 : prim->x0;
    const int majorLow = xMajor ? minX : minY, majorHigh = xMajor ? maxX : maxY;
    const int minorLow = xMajor ? minY : minX, minorHigh = xMajor ? maxY : maxX;
    const int majorTile = xMajor ? kTileWidth : kTileHeight;
    const int minorTile = xMajor ? kTileHeight : kTileWidth;
    for (int m0 = majorLow; m0 <= majorHigh;) {
        const int m1 = std::min(majorHigh, (m0 / majorTile + 1) * majorTile - 1);
        const double t0 = major != 0.0 ? ((double)m0 - from) / major : 0.0;
        const double t1 = major != 0.0 ? ((double)m1 - from) / major : 0.0;
        const double n0 = minorStart + t0 * minor, n1 = minorStart + t1 * minor;
        const int nLow = std::max(minorLow, (int)std::floor(std::min(n0, n1)) - 1);
        const int nHigh = std::min(minorHigh, (int)std::ceil(std::max(n0, n1)) + 1);
        // A stretch may lie wholly beyond the target's edge across the major axis: no tile.
        const int nFirst = nLow <= nHigh ? nLow - nLow % minorTile : nHigh + 1;
        for (int n = nFirst; n <= nHigh; n += minorTile) {
            const int mTile = m0 / majorTile, nTile = n / minorTile;
            const int tx = xMajor ? mTile : nTile, ty = xMajor ? nTile : mTile;
            const int a = std::max(n, nLow), b = std::min(n + minorTile - 1, nHigh);
            Add(ty * tilesX_ + tx, prim,
                xMajor ? PixelsInTile(tx, ty, m0, a, m1, b) : PixelsInTile(tx, ty, a, m0, b, m1));
        }
        m0 = m1 + 1;
    }
}

void ZdSetupOutput::AddPrimitive(const ZdRasterPrimitive* prim) {
    int minX = std::max(prim->minX, 0), maxX = std::min(prim->maxX, width_ - 1);
    int minY = std::max(prim->minY, 0), maxY = std::min(prim->maxY, height_ - 1);
    if (minX > maxX || minY > maxY) return;
    const int tx0 = minX / kTileWidth, tx1 = maxX / kTileWidth;
    const int ty0 = minY / kTileHeight, ty1 = maxY / kTileHeight;
    size_t& commands = direct_ ? direct_->commands_ : commands_;
    if (tx0 == tx1 && ty0 == ty1) {
        // Most primitives of a detailed mesh lie inside one tile.
        Add(ty0 * tilesX_ + tx0, prim, (maxX - minX + 1) * (maxY - minY + 1));
        ++commands;
        return;
    }
    if (prim->kind == ZD_PRIM_LINE) {
        AddLine(prim, minX, minY, maxX, maxY);
        ++commands;
        return;
    }
    if (prim->kind != ZD_PRIM_TRIANGLE) {
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx)
                Add(ty * tilesX_ + tx, prim, PixelsInTile(tx, ty, minX, minY, maxX, maxY));
        ++commands;
        return;
    }
    // Large triangles skip the tiles that lie wholly outside one of their edges.
    bool added = false;
    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            int64_t cx[2] = {tx * kTileWidth, tx * kTileWidth + kTileWidth - 1};
            int64_t cy[2] = {ty * kTileHeight, ty * kTileHeight + kTileHeight - 1};
            bool outside = false;
            for (const ZdRasterPrimitive::Edge& e : prim->edge) {
                int64_t best =
                    std::max(e.a * cx[0], e.a * cx[1]) + std::max(e.b * cy[0], e.b * cy[1]) + e.c;
                if (best < 0) outside = true;
            }
            if (outside) continue;
            Add(ty * tilesX_ + tx, prim, PixelsInTile(tx, ty, minX, minY, maxX, maxY));
            added = true;
        }
    }
    if (added) ++commands;
}

ZdFrameQueue::ZdFrameQueue() : workers_(std::make_unique<Workers>()) {
    direct_.arena_ = &arena_;
    direct_.direct_ = this;
}

ZdFrameQueue::~ZdFrameQueue() {
    StopWorkers();
}

void* ZdFrameQueue::OpenBatch(ZdBatchSetup setup, size_t headerBytes, size_t itemBytes,
                              uint32_t capacity, int threads) {
    if (open_.header) CloseBatch();
    batchThreads_ = threads;
    const size_t head = (headerBytes + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
    auto* memory = static_cast<BYTE*>(arena_.Allocate(head + itemBytes * capacity));
    open_ = {setup, memory, memory + head, itemBytes, 0, capacity};
    return memory;
}

void ZdFrameQueue::CloseBatch() {
    const Batch batch = open_;
    open_ = Batch{};
    if (batch.count == 0) return;
    Workers& k = *workers_;
    if (batchThreads_ > 1 && !k.running) StartWorkers(batchThreads_);
    if (!k.running || directFlushes_ > 0) {
        SetUpHere(batch);
        return;
    }
    if (!jobs_) jobs_ = std::make_unique<BatchJob[]>(kBatchJobs);
    if (jobTail_ - jobHead_ == kBatchJobs) {
        TakeFinishedBatches();
        if (jobTail_ - jobHead_ == kBatchJobs) {
            FinishBatch(jobHead_, true);
            TakeFinishedBatches();
        }
    }
    BatchJob& job = jobs_[jobTail_ % kBatchJobs];
    // A worker whose batch was set up again may still be writing its own output.
    if (job.busy.load(std::memory_order_acquire)) {
        const int64_t since = ZdNowNs();
        while (!ZdSpinUntil([&] { return !job.busy.load(std::memory_order_acquire); },
                            kSpinMicroseconds))
            std::this_thread::yield();
        ZdCountWait(0, false, since);
    }
    job.batch = batch;
    for (ZdSetupOutput* o : {&job.out, &job.redone}) {
        o->direct_ = nullptr;
        o->width_ = width_;
        o->height_ = height_;
        o->tilesX_ = tilesX_;
        o->entries_.clear();
        o->commands_ = 0;
    }
    job.state.store(BatchJob::kWaiting, std::memory_order_relaxed);
#if defined(__SSE2__)
    // Items may have been written past the cache: they reach memory before the batch is handed out.
    _mm_sfence();
#endif
    bool wake;
    {
        std::unique_lock<std::mutex> lock(k.mutex, std::defer_lock);
        LockCounted(lock, 0);
        k.jobTail = ++jobTail_;
        k.Changed();
        // A sleeping worker is woken only when batches wait: waking one costs this thread more
        // than setting a batch up, and a thread still looking for work takes the first.
        wake = k.idle > 0 && k.jobTail - k.jobNext >= kBatchesBeforeWaking;
    }
    if (wake) k.wake.notify_one();
}

namespace {
std::atomic<bool> batchHold{false};
std::atomic<uint64_t> batchesRedone{0};
} // namespace

void ZdHoldBatchesForTests(bool hold) {
    batchHold.store(hold, std::memory_order_relaxed);
}

uint64_t ZdBatchesRedone() {
    return batchesRedone.load(std::memory_order_relaxed);
}

void ZdFrameQueue::RunBatch(BatchJob& job, int slot) {
    if (slot != 0 && batchHold.load(std::memory_order_relaxed))
        while (job.state.load(std::memory_order_acquire) == BatchJob::kRunning)
            std::this_thread::yield();
    job.out.arena_ = slotArenas_[(size_t)slot].get();
    job.batch.setup(job.batch.header, job.batch.items, job.batch.count, job.out);
    if (slot == 0) {
        job.state.store(BatchJob::kDone, std::memory_order_release);
        return;
    }
    // Unless the calling thread has set the batch up again meanwhile.
    int running = BatchJob::kRunning;
    job.state.compare_exchange_strong(running, BatchJob::kDone, std::memory_order_acq_rel);
    job.busy.store(false, std::memory_order_release);
}

bool ZdFrameQueue::BatchFinished(const BatchJob& job) {
    const int state = job.state.load(std::memory_order_acquire);
    return state == BatchJob::kDone || state == BatchJob::kRedone;
}

void ZdFrameQueue::FinishBatch(uint64_t index, bool waitFirst) {
    BatchJob& job = jobs_[index % kBatchJobs];
    if (BatchFinished(job)) return;
    Workers& k = *workers_;
    bool mine = false, leftToWorkers = false;
    {
        std::unique_lock<std::mutex> lock(k.mutex, std::defer_lock);
        LockCounted(lock, 0);
        // Batches are begun in order, and every one before this is begun.
        if (k.jobNext == index) {
            if (batchHold.load(std::memory_order_relaxed)) {
                leftToWorkers = true;
            } else {
                ++k.jobNext;
                k.Changed();
                mine = true;
            }
        }
    }
    if (mine) {
        RunBatch(job, 0);
        return;
    }
    if (leftToWorkers) {
        // Held for tests: a worker begins the batch (and is held up in it) however long the
        // system keeps the workers from running; no earlier batch still holds one.
        k.wake.notify_all();
        while (job.state.load(std::memory_order_acquire) == BatchJob::kWaiting)
            std::this_thread::yield();
    }
    // A worker has the batch: a running one finishes it in a few microseconds.
    if (waitFirst) {
        const int64_t since = ZdNowNs();
        const bool finished =
            ZdSpinUntil([&] { return BatchFinished(job); }, kRedoAfterMicroseconds);
        ZdCountWait(0, false, since);
        if (finished) return;
    }
    job.redone.arena_ = slotArenas_[0].get();
    job.batch.setup(job.batch.header, job.batch.items, job.batch.count, job.redone);
    int running = BatchJob::kRunning;
    if (job.state.compare_exchange_strong(running, BatchJob::kRedone, std::memory_order_acq_rel)) {
        batchesRedone.fetch_add(1, std::memory_order_relaxed);
        redoneSinceFlush_ = true;
    }
}

void ZdFrameQueue::BinOutput(ZdSetupOutput& o) {
    for (const ZdTileEntry& e : o.entries_) AddToTile(e.tile, e.command, e.pixels);
    commands_ += o.commands_;
    o.entries_.clear();
    o.commands_ = 0;
}

void ZdFrameQueue::TakeFinishedBatches() {
    while (jobHead_ != jobTail_) {
        BatchJob& job = jobs_[jobHead_ % kBatchJobs];
        if (!BatchFinished(job)) {
            // A worker that began it this many batches ago has been stopped by the system.
            if (job.state.load(std::memory_order_relaxed) != BatchJob::kRunning ||
                jobTail_ - job.begunAt.load(std::memory_order_relaxed) < kRedoAfterBatches)
                return;
            FinishBatch(jobHead_, false);
        }
        const bool redone = job.state.load(std::memory_order_relaxed) == BatchJob::kRedone;
        BinOutput(redone ? job.redone : job.out);
        ++jobHead_;
    }
}

void ZdFrameQueue::SetUpHere(const Batch& batch) {
    while (jobHead_ != jobTail_) {
        FinishBatch(jobHead_, true);
        TakeFinishedBatches();
    }
    if (batch.count != 0) batch.setup(batch.header, batch.items, batch.count, direct_);
}

void ZdFrameQueue::SettleBatches() {
    // The open batch comes after every closed one; this thread would only wait for another.
    const Batch batch = open_;
    open_ = Batch{};
    SetUpHere(batch);
}

void ZdFrameQueue::SetTargetSize(int width, int height) {
    width_ = width;
    height_ = height;
    tilesX_ = (width + kTileWidth - 1) / kTileWidth;
    tilesY_ = (height + kTileHeight - 1) / kTileHeight;
    const size_t tiles = (size_t)tilesX_ * tilesY_;
    bins_.assign(tiles, Bin{});
    work_ = std::make_unique<TileWork[]>(tiles);
    workers_->home.clear();
    dirty_.clear();
    direct_.width_ = width_;
    direct_.height_ = height_;
    direct_.tilesX_ = tilesX_;
}

size_t ZdFrameQueue::QueuedBytes() const {
    size_t bytes = arena_.UsedBytes();
    for (const auto& a : slotArenas_) bytes += a->UsedBytes();
    return bytes;
}

void ZdFrameQueue::BeginSetup(int count, int threads) {
    Settle();
    if (threads < 1) threads = 1;
    while ((int)slotArenas_.size() < threads) slotArenas_.push_back(std::make_unique<ZdArena>());
    if ((int)outputs_.size() < count) outputs_.resize((size_t)count);
    outputCount_ = count;
    for (int i = 0; i < count; ++i) {
        ZdSetupOutput& o = outputs_[(size_t)i];
        o.width_ = width_;
        o.height_ = height_;
        o.tilesX_ = tilesX_;
        o.entries_.clear();
        o.commands_ = 0;
    }
}

ZdSetupOutput& ZdFrameQueue::OutputFor(int index, int slot) {
    ZdSetupOutput& o = outputs_[(size_t)index];
    o.arena_ = slotArenas_[(size_t)slot].get();
    return o;
}

void ZdFrameQueue::TakeOutputs() {
    for (int i = 0; i < outputCount_; ++i) BinOutput(outputs_[(size_t)i]);
    outputCount_ = 0;
}

void ZdFrameQueue::AddToTile(int tile, const void* command, int pixels) {
    Bin& b = bins_[(size_t)tile];
    b.pixels += pixels;
    const int at = (int)(b.count % kChunkCommands);
    if (at == 0) {
        auto* chunk = static_cast<ZdBinChunk*>(arena_.Allocate(sizeof(ZdBinChunk)));
        chunk->next = nullptr;
        if (b.tail)
            b.tail->next = chunk;
        else
            b.head = chunk;
        b.tail = chunk;
    }
    b.tail->commands[at] = command;
    ++b.count;
    if (!b.dirty) {
        b.dirty = true;
        dirty_.push_back(tile);
    }
}

void ZdFrameQueue::AddToTiles(const void* command, int minX, int minY, int maxX, int maxY,
                              int share) {
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, width_ - 1);
    maxY = std::min(maxY, height_ - 1);
    if (minX > maxX || minY > maxY) return;
    for (int ty = minY / kTileHeight; ty <= maxY / kTileHeight; ++ty)
        for (int tx = minX / kTileWidth; tx <= maxX / kTileWidth; ++tx)
            AddToTile(ty * tilesX_ + tx, command,
                      PixelsInTile(tx, ty, minX, minY, maxX, maxY) / share);
    ++commands_;
}

void ZdFrameQueue::AddClear(const ZdClearCommand* clear) {
    Settle();
    AddToTiles(clear, clear->rect.left, clear->rect.top, clear->rect.right - 1,
               clear->rect.bottom - 1, kClearShare);
}

void ZdFrameQueue::Keep(std::shared_ptr<const void> object) {
    keep_.push_back(std::move(object));
}

void ZdFrameQueue::RasterCommands(int tile, uint32_t from, uint32_t end, ZdSpan& span) {
    int tx = tile % tilesX_, ty = tile / tilesX_;
    int x0 = tx * kTileWidth, y0 = ty * kTileHeight;
    int x1 = std::min(x0 + kTileWidth, width_), y1 = std::min(y0 + kTileHeight, height_);
    TileWork& w = work_[(size_t)tile];
    // The commands of a tile lie scattered over the queue's memory, and a worker's were mostly
    // written by the submitting thread a moment ago: the one a few places ahead is fetched while
    // this one is drawn, the first few before any is drawn.
    ZdBinChunk* aheadChunk = w.chunk;
    int aheadIndex = w.index;
    auto fetchAhead = [&] {
        if (aheadIndex == kChunkCommands) {
            aheadChunk = aheadChunk->next;
            aheadIndex = 0;
        }
        const char* ahead = static_cast<const char*>(aheadChunk->commands[aheadIndex++]);
        for (int line = 0; line < kPrefetchLines; ++line) __builtin_prefetch(ahead + 64 * line);
    };
    for (uint32_t i = from; i < end && i < from + kPrefetchAhead; ++i) fetchAhead();
    for (uint32_t i = from; i < end; ++i) {
        if (i + kPrefetchAhead < end) fetchAhead();
        if (w.index == kChunkCommands) {
            w.chunk = w.chunk->next;
            w.index = 0;
        }
        const void* command = w.chunk->commands[w.index++];
        ZdPrimitiveKind kind = *static_cast<const ZdPrimitiveKind*>(command);
        if (kind == ZD_PRIM_CLEAR) {
            ZdFlushSpans(span);
            ClearTile(*static_cast<const ZdClearCommand*>(command), x0, y0, x1, y1);
            continue;
        }
        const ZdRasterPrimitive& p = *static_cast<const ZdRasterPrimitive*>(command);
        if (kind == ZD_PRIM_TRIANGLE)
            RasterTriangle(p, span, x0, y0, x1, y1);
        else if (kind == ZD_PRIM_LINE)
            RasterLine(p, span, x0, y0, x1, y1);
        else if (p.minX >= x0 && p.minX < x1 && p.minY >= y0 && p.minY < y1)
            ZdQueueSpan(span, p, p.minY, p.minX, p.minX);
    }
    // Another thread may take the tile's next commands.
    ZdFlushSpans(span);
}

// Hands out the commands binned since the last hand-out: every tile's with `all`, else the
// tiles that gathered enough. Workers must be running.
void ZdFrameQueue::Publish(bool all) {
    Workers& k = *workers_;
    // The tiles are chosen before the lock is taken: the bins belong to this thread.
    handOut_.clear();
    if (all) {
        for (int tile = 0; tile < (int)bins_.size(); ++tile)
            if (bins_[(size_t)tile].count != bins_[(size_t)tile].handedOut)
                handOut_.push_back(tile);
        // The largest first, so that the frame ends on small tiles the threads share evenly.
        std::stable_sort(handOut_.begin(), handOut_.end(), [&](int a, int b) {
            return bins_[(size_t)a].pixels > bins_[(size_t)b].pixels;
        });
    } else {
        for (int tile : dirty_) {
            const Bin& b = bins_[(size_t)tile];
            if (b.count != b.handedOut && b.pixels >= kHandOutPixels) handOut_.push_back(tile);
        }
    }
    for (int tile : dirty_) bins_[(size_t)tile].dirty = false;
    dirty_.clear();
    if (handOut_.empty() && !all) return;
    size_t queued = 0, idle = 0;
    {
        std::unique_lock<std::mutex> lock(k.mutex, std::defer_lock);
        LockCounted(lock, 0);
        // Only the tiles handed out are touched on the workers' side: their lines are in the
        // workers' caches.
        for (int tile : handOut_) {
            Bin& b = bins_[(size_t)tile];
            TileWork& w = work_[(size_t)tile];
            if (b.handedOut == 0) w.chunk = b.head;
            w.published = b.handedOut = b.count;
            b.pixels = 0;
            // A tile being rasterized is taken again by its thread when that is done.
            if (w.queued) {
                w.again = true;
                continue;
            }
            w.queued = true;
            k.Push(tile);
            ++queued;
        }
        if (all) k.closing = true;
        k.Changed();
        idle = (size_t)k.idle;
    }
    // Only workers with nothing to do sleep; each new tile wakes one of them.
    if (all || queued >= idle) {
        if (idle > 0) k.wake.notify_all();
    } else {
        for (size_t i = 0; i < queued; ++i) k.wake.notify_one();
    }
}

void ZdFrameQueue::WorkerLoop(int slot) {
    Workers& k = *workers_;
    ZdSpan& span = *spans_[(size_t)slot];
    std::unique_lock<std::mutex> lock(k.mutex, std::defer_lock);
    LockCounted(lock, slot);
    auto waiting = [&] { return k.queued == 0 && k.jobNext == k.jobTail && !k.closing; };
    for (;;) {
        if (waiting()) {
            lock.unlock();
            const int64_t since = ZdNowNs();
            ZdSpinUntil([&] { return k.ready.load(std::memory_order_relaxed); }, kSpinMicroseconds);
            ZdCountWait(slot, false, since);
            LockCounted(lock, slot);
        }
        if (waiting()) {
            ++k.idle;
            const int64_t since = ZdNowNs();
            k.wake.wait(lock, [&] { return !waiting(); });
            ZdCountWait(slot, true, since);
            --k.idle;
        }
        if (k.jobNext != k.jobTail) {
            BatchJob& job = jobs_[k.jobNext++ % kBatchJobs];
            job.begunAt.store(k.jobTail, std::memory_order_relaxed);
            job.busy.store(true, std::memory_order_relaxed);
            job.state.store(BatchJob::kRunning, std::memory_order_relaxed);
            k.Changed();
            lock.unlock();
            RunBatch(job, slot);
            LockCounted(lock, slot);
            continue;
        }
        if (k.queued == 0) return;
        const int tile = k.Take(slot);
        k.Changed();
        TileWork& w = work_[(size_t)tile];
        // Commands handed out while the tile ran are drawn straight after, while its pixels
        // are in this thread's cache.
        do {
            const uint32_t from = w.done, end = w.published;
            w.again = false;
            lock.unlock();
            RasterCommands(tile, from, end, span);
            LockCounted(lock, slot);
            w.done = end;
        } while (w.published > w.done && (k.closing || w.again));
        w.queued = false;
    }
}

// Readies a span per thread for a frame: the draw states the spans knew are gone.
void ZdFrameQueue::ResetSpans(int threads) {
    while ((int)spans_.size() < threads) spans_.push_back(std::make_unique<ZdSpan>());
    for (auto& s : spans_) {
        s->constantsOf = nullptr;
        s->runCount = 0;
        s->queuedPixels = 0;
        memset(s->taken, 0, sizeof s->taken);
    }
}

// Spreads the rows of tiles over `threads` slots, unless they are already.
void ZdFrameQueue::SetHomes(int threads) {
    Workers& k = *workers_;
    const size_t tiles = bins_.size();
    if (k.threads != threads || k.home.size() != tiles) {
        k.threads = threads;
        k.home.resize(tiles);
        k.waiting.assign((size_t)threads, Waiting{});
        for (size_t tile = 0; tile < tiles; ++tile) {
            k.home[tile] = (int)tile / tilesX_ % threads;
            ++k.waiting[(size_t)k.home[tile]].count;
        }
        for (Waiting& q : k.waiting) q.ring.assign(q.count, 0);
    }
    for (Waiting& q : k.waiting) q.first = q.count = 0;
    k.queued = 0;
}

void ZdFrameQueue::StartWorkers(int threads) {
    Workers& k = *workers_;
    // Each thread sets up batches into an arena of its own.
    while ((int)slotArenas_.size() < threads) slotArenas_.push_back(std::make_unique<ZdArena>());
    ResetSpans(threads);
    SetHomes(threads);
    k.closing = false;
    k.Changed();
    k.running = ZdStartWorkers(threads - 1, [this](int slot) { WorkerLoop(slot); });
}

void ZdFrameQueue::StopWorkers() {
    Settle();
    Workers& k = *workers_;
    if (!k.running) return;
    Publish(true);
    WorkerLoop(0);
    ZdJoinWorkers();
    k.running = false;
    k.closing = false;
    k.Changed();
}

void ZdFrameQueue::Submitted(int threads) {
    if (jobHead_ != jobTail_) TakeFinishedBatches();
    if (threads <= 1 || commands_ - handedOutAt_ < kHandOutEvery) return;
    handedOutAt_ = commands_;
    if (!workers_->running) StartWorkers(threads);
    if (workers_->running) Publish(false);
}

void ZdFrameQueue::Flush(int threads) {
    Settle();
    if (redoneSinceFlush_) {
        // Each time the raster threads are given batches again and are still held up, they
        // wait twice as long for the next try.
        directFlushes_ = directLength_;
        directLength_ = std::min(2 * directLength_, kMostDirectFlushes);
    } else if (directFlushes_ > 0) {
        --directFlushes_;
    } else {
        directLength_ = kDirectFlushesAfterRedo;
    }
    redoneSinceFlush_ = false;
    if (commands_ != 0) {
        if (!workers_->running && threads > 1) StartWorkers(threads);
        if (workers_->running) {
            StopWorkers();
        } else {
            ResetSpans(1);
            for (int tile = 0; tile < (int)bins_.size(); ++tile) {
                TileWork& w = work_[(size_t)tile];
                const Bin& b = bins_[(size_t)tile];
                if (b.count == w.done) continue;
                if (w.done == 0) w.chunk = b.head;
                RasterCommands(tile, w.done, b.count, *spans_[0]);
            }
        }
        const size_t tiles = bins_.size();
        std::fill(bins_.begin(), bins_.end(), Bin{});
        for (size_t i = 0; i < tiles; ++i) work_[i] = TileWork{};
        dirty_.clear();
    }
    commands_ = 0;
    handedOutAt_ = 0;
    keep_.clear();
    arena_.Reset();
    for (auto& a : slotArenas_) a->Reset();
}
