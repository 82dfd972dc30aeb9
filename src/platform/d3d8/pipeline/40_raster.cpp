// The raster stage: arena, tile bins, and the per-tile traversal of triangles, lines, points and
// clears.
#include "platform/d3d8/pipeline/40_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/pipeline/50_pixel_pipeline.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;
// How far ahead RasterTile fetches commands, and how many cache lines of each (a small
// triangle with its planes).
constexpr size_t kPrefetchAhead = 4;
constexpr int kPrefetchLines = 5;

int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}

int64_t CeilDiv(int64_t n, int64_t d) {
    return -FloorDiv(-n, d);
}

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

void RasterTriangle(const ZdRasterPrimitive& p, ZdSpan& span, int x0, int y0, int x1, int y1) {
    int top = std::max(y0, p.minY), bottom = std::min(y1 - 1, p.maxY);
    int left = std::max(x0, p.minX), right = std::min(x1 - 1, p.maxX);
    if (left > right) return;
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
    for (int y = top; y <= bottom; ++y) {
        int64_t lo = left, hi = right;
        for (int i = 0; i < 3; ++i) {
            int64_t k = e[i].b * y + e[i].c;
            if (e[i].a > 0)
                lo = std::max(lo, CeilDiv(-k, e[i].a));
            else if (e[i].a < 0)
                hi = std::min(hi, FloorDiv(k, -e[i].a));
            else if (k < 0)
                hi = lo - 1;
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

void* ZdArena::Allocate(size_t bytes) {
    bytes = (bytes + 15) & ~(size_t)15;
    usedBytes_ += bytes;
    while (block_ < blocks_.size()) {
        Block& b = blocks_[block_];
        if (offset_ + bytes <= b.size) {
            void* p = b.memory.get() + offset_;
            offset_ += bytes;
            return p;
        }
        ++block_;
        offset_ = 0;
    }
    size_t size = std::max(bytes, kBlockSize);
    blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size});
    block_ = blocks_.size() - 1;
    offset_ = bytes;
    return blocks_.back().memory.get();
}

void ZdArena::Reset() {
    block_ = 0;
    offset_ = 0;
    usedBytes_ = 0;
}

void ZdSetupOutput::AddPrimitive(const ZdRasterPrimitive* prim) {
    int minX = std::max(prim->minX, 0), maxX = std::min(prim->maxX, width_ - 1);
    int minY = std::max(prim->minY, 0), maxY = std::min(prim->maxY, height_ - 1);
    if (minX > maxX || minY > maxY) return;
    const int tx0 = minX / kTileWidth, tx1 = maxX / kTileWidth;
    const int ty0 = minY / kTileHeight, ty1 = maxY / kTileHeight;
    if (prim->kind != ZD_PRIM_TRIANGLE || (tx0 == tx1 && ty0 == ty1)) {
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx) entries_.push_back({ty * tilesX_ + tx, prim});
        ++commands_;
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
            entries_.push_back({ty * tilesX_ + tx, prim});
            added = true;
        }
    }
    if (added) ++commands_;
}

ZdFrameQueue::ZdFrameQueue() = default;
ZdFrameQueue::~ZdFrameQueue() = default;

void ZdFrameQueue::SetTargetSize(int width, int height) {
    width_ = width;
    height_ = height;
    tilesX_ = (width + kTileWidth - 1) / kTileWidth;
    tilesY_ = (height + kTileHeight - 1) / kTileHeight;
    bins_.assign((size_t)tilesX_ * tilesY_, {});
}

size_t ZdFrameQueue::QueuedBytes() const {
    size_t bytes = arena_.UsedBytes();
    for (const auto& a : slotArenas_) bytes += a->UsedBytes();
    return bytes;
}

void ZdFrameQueue::BeginSetup(int count, int threads) {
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
    for (int i = 0; i < outputCount_; ++i) {
        ZdSetupOutput& o = outputs_[(size_t)i];
        for (const ZdTileEntry& e : o.entries_) bins_[(size_t)e.tile].push_back(e.command);
        commands_ += o.commands_;
        o.entries_.clear();
    }
    outputCount_ = 0;
}

void ZdFrameQueue::AddToTiles(const void* command, int minX, int minY, int maxX, int maxY) {
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, width_ - 1);
    maxY = std::min(maxY, height_ - 1);
    if (minX > maxX || minY > maxY) return;
    for (int ty = minY / kTileHeight; ty <= maxY / kTileHeight; ++ty)
        for (int tx = minX / kTileWidth; tx <= maxX / kTileWidth; ++tx)
            bins_[(size_t)ty * tilesX_ + tx].push_back(command);
    ++commands_;
}

void ZdFrameQueue::AddClear(const ZdClearCommand* clear) {
    AddToTiles(clear, clear->rect.left, clear->rect.top, clear->rect.right - 1,
               clear->rect.bottom - 1);
}

void ZdFrameQueue::Keep(std::shared_ptr<const void> object) {
    keep_.push_back(std::move(object));
}

void ZdFrameQueue::RasterTile(int tile, ZdSpan& span) const {
    int tx = tile % tilesX_, ty = tile / tilesX_;
    int x0 = tx * kTileWidth, y0 = ty * kTileHeight;
    int x1 = std::min(x0 + kTileWidth, width_), y1 = std::min(y0 + kTileHeight, height_);
    const std::vector<const void*>& bin = bins_[tile];
    for (size_t i = 0; i < bin.size(); ++i) {
        const void* command = bin[i];
        // The commands of a tile lie scattered over the queue's memory: the one a few places
        // ahead is fetched while this one is drawn.
        if (i + kPrefetchAhead < bin.size()) {
            const char* ahead = static_cast<const char*>(bin[i + kPrefetchAhead]);
            for (int line = 0; line < kPrefetchLines; ++line) __builtin_prefetch(ahead + 64 * line);
        }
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
    ZdFlushSpans(span);
}

void ZdFrameQueue::Flush(int threads) {
    if (commands_ != 0) {
        std::vector<int> tiles;
        for (size_t i = 0; i < bins_.size(); ++i)
            if (!bins_[i].empty()) tiles.push_back((int)i);
        if (threads < 1) threads = 1;
        while ((int)spans_.size() < threads) spans_.push_back(std::make_unique<ZdSpan>());
        for (auto& s : spans_) {
            s->constantsOf = nullptr;
            s->runCount = 0;
            s->queuedPixels = 0;
            memset(s->taken, 0, sizeof s->taken);
        }
        ZdParallelFor((int)tiles.size(), threads,
                      [&](int index, int slot) { RasterTile(tiles[index], *spans_[slot]); });
        for (auto& bin : bins_) bin.clear();
    }
    commands_ = 0;
    keep_.clear();
    arena_.Reset();
    for (auto& a : slotArenas_) a->Reset();
}
