// The raster stage: arena, tile bins, and the per-tile traversal of triangles, lines, points and
// clears.
#include "platform/d3d8/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/pixel_pipeline.h"
#include "platform/d3d8/thread_pool.h"

namespace {

// Sets the arena block size to 1 MiB. A larger request gets a block of its own, sized exactly to
// it.
constexpr size_t kBlockSize = 1 << 20;

// Floor division for a positive divisor; every caller passes d > 0. C++ truncates toward zero, so
// a negative n with a remainder steps down by one: FloorDiv(-7, 2) = -3 - 1 = -4, while
// FloorDiv(7, 2) = 3.
int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}

// Builds the ceiling from the floor: CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t n, int64_t d) {
    return -FloorDiv(-n, d);
}

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2. This keeps the rounding direction the same
// on both sides of zero.
int RoundToPixel(double v) {
    return (int)std::floor(v + 0.5);
}

// Writes only where the clear rect meets the tile; both use exclusive right and bottom edges. A
// clear binned to several tiles therefore writes each pixel once.
void ClearTile(const ZdClearCommand& c, int x0, int y0, int x1, int y1) {
    int left = std::max<int>(x0, c.rect.left), right = std::min<int>(x1, c.rect.right);
    int top = std::max<int>(y0, c.rect.top), bottom = std::min<int>(y1, c.rect.bottom);
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) {
        if (c.colourBits) {
            BYTE* row = c.colourBits + (size_t)y * c.colourPitch;
            // Writes a 32-bit value when the width is 4 bytes. Any other width is written as the
            // low 16 bits of colourValue.
            if (c.colourBytes == 4) {
                uint32_t* p = reinterpret_cast<uint32_t*>(row);
                for (int x = left; x < right; ++x) p[x] = c.colourValue;
            } else {
                uint16_t* p = reinterpret_cast<uint16_t*>(row);
                for (int x = left; x < right; ++x) p[x] = (uint16_t)c.colourValue;
            }
        }
        if (c.depthBits) {
            BYTE* row = c.depthBits + (size_t)y * c.depthPitch;
            if (c.depthBytes == 4) {
                uint32_t* p = reinterpret_cast<uint32_t*>(row);
                // Sets the new depth word to (old & depthKeep) | depthValue. Bits set in depthKeep
                // keep their old contents, and the rest come from depthValue.
                for (int x = left; x < right; ++x) p[x] = (p[x] & c.depthKeep) | c.depthValue;
            } else {
                uint16_t* p = reinterpret_cast<uint16_t*>(row);
                for (int x = left; x < right; ++x)
                    p[x] = (uint16_t)((p[x] & c.depthKeep) | c.depthValue);
            }
        }
    }
}

// Intersects the tile [x0, x1) × [y0, y1) with the primitive's inclusive bounds, then narrows each
// row's x range by every edge. A pixel is drawn when a·x + b·y + c ≥ 0 holds for all edges.
void RasterTriangle(const ZdRasterPrimitive& p, ZdSpan& span, int x0, int y0, int x1, int y1) {
    int top = std::max(y0, p.minY), bottom = std::min(y1 - 1, p.maxY);
    int left = std::max(x0, p.minX), right = std::min(x1 - 1, p.maxX);
    if (left > right) return;
    for (int y = top; y <= bottom; ++y) {
        int64_t lo = left, hi = right;
        for (const ZdRasterPrimitive::Edge& e : p.edge) {
            int64_t k = e.b * y + e.c;
            // For a > 0 the test holds when x ≥ -k / a, which gives a lower bound rounded up. With
            // a = 2 and k = -5 the bound is x ≥ 3: 2·3 - 5 = 1 passes, while 2·2 - 5 = -1 fails.
            // For a < 0 it gives an upper bound rounded down. For a = 0 the whole row passes or
            // fails on the sign of k, and hi = lo - 1 empties it.
            if (e.a > 0)
                lo = std::max(lo, CeilDiv(-k, e.a));
            else if (e.a < 0)
                hi = std::min(hi, FloorDiv(k, -e.a));
            else if (k < 0)
                hi = lo - 1;
        }
        // Emits one span per row. A row where the edges leave no x inside the tile produces no
        // call.
        if (lo <= hi) ZdShadeSpan(span, p, y, (int)lo, (int)hi);
    }
}

// Lines step along their major axis: one pixel per column (or row), the minor coordinate
// rounded; the last pixel only when LASTPIXEL is on (the default).
void RasterLine(const ZdRasterPrimitive& p, ZdSpan& span, int x0, int y0, int x1, int y1) {
    const double dx = p.x1 - p.x0, dy = p.y1 - p.y0;
    const double from = p.xMajor ? p.x0 : p.y0, to = p.xMajor ? p.x1 : p.y1;
    // Orders the pixel range so the start pixel is always drawn and the end pixel only with
    // lastPixel. For a line from 10.2 to 3.7, start is 10 and end is 4, so it draws 5..10, or
    // 4..10 with lastPixel.
    int start = RoundToPixel(from), end = RoundToPixel(to);
    int first, last;
    if (end >= start) {
        first = start;
        last = p.lastPixel ? end : end - 1;
    } else {
        first = p.lastPixel ? end : end + 1;
        last = start;
    }
    // Clips the range along the major axis to the tile and the bounds, so each tile steps only
    // through its own columns (or rows).
    int lo =
        p.xMajor ? std::max(first, std::max(x0, p.minX)) : std::max(first, std::max(y0, p.minY));
    int hi = p.xMajor ? std::min(last, std::min(x1 - 1, p.maxX))
                      : std::min(last, std::min(y1 - 1, p.maxY));
    const double major = p.xMajor ? dx : dy, minor = p.xMajor ? dy : dx;
    const double minorStart = p.xMajor ? p.y0 : p.x0;
    // Uses runX1 = -1 < runX0 to mark that no run is open yet.
    int runY = 0, runX0 = 0, runX1 = -1;
    for (int m = lo; m <= hi; ++m) {
        // Sets t to how far m lies along the line's major extent. A line of zero major length
        // keeps t at 0 and draws at its starting minor coordinate.
        double t = major != 0.0 ? ((double)m - from) / major : 0.0;
        int n = RoundToPixel(minorStart + t * minor);
        int x = p.xMajor ? m : n, y = p.xMajor ? n : m;
        // Skips a pixel whose minor coordinate falls outside this tile or the bounds. The tile
        // that holds that pixel draws it instead.
        if (x < x0 || x >= x1 || y < y0 || y >= y1 || x < p.minX || x > p.maxX || y < p.minY ||
            y > p.maxY)
            continue;
        // Merges pixels on one row that follow x by x into a single span, so a flat stretch of an
        // x-major line becomes one ZdShadeSpan call. A y-major line changes row at every step and
        // yields one-pixel spans.
        if (runX1 >= runX0 && y == runY && x == runX1 + 1) {
            runX1 = x;
            continue;
        }
        if (runX1 >= runX0) ZdShadeSpan(span, p, runY, runX0, runX1);
        runY = y;
        runX0 = runX1 = x;
    }
    // Shades the run still open when the loop ends.
    if (runX1 >= runX0) ZdShadeSpan(span, p, runY, runX0, runX1);
}

} // namespace

ZdFrameQueue::ZdFrameQueue() = default;
ZdFrameQueue::~ZdFrameQueue() = default;

// Computes the tile counts by rounding up: a width one pixel past a multiple of kTileWidth adds a
// column of tiles one pixel wide. assign empties every bin.
void ZdFrameQueue::SetTargetSize(int width, int height) {
    width_ = width;
    height_ = height;
    tilesX_ = (width + kTileWidth - 1) / kTileWidth;
    tilesY_ = (height + kTileHeight - 1) / kTileHeight;
    bins_.assign((size_t)tilesX_ * tilesY_, {});
}

// Rounds each request up to a multiple of 16, so 20 bytes take 32 and every offset stays a
// multiple of 16 from its block's start. Blocks survive Flush and are reused from the first one. A
// block without room for a request is skipped, and its leftover bytes stay unused until the next
// flush.
void* ZdFrameQueue::Allocate(size_t bytes) {
    bytes = (bytes + 15) & ~(size_t)15;
    // Counts the rounded size, including requests that open a new block; QueuedBytes reports this
    // total.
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
    // Reaches here only when no kept block has room. The new block becomes the current one, with
    // the request at its start.
    size_t size = std::max(bytes, kBlockSize);
    blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size});
    block_ = blocks_.size() - 1;
    offset_ = bytes;
    return blocks_.back().memory.get();
}

// Clamps the inclusive bounds to the target. A command lying wholly off the target is neither
// binned nor counted. commands_ counts commands, not tile entries.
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

void ZdFrameQueue::AddPrimitive(const ZdRasterPrimitive* prim) {
    if (prim->kind != ZD_PRIM_TRIANGLE) {
        // Bins a line or point by its bounding box alone.
        AddToTiles(prim, prim->minX, prim->minY, prim->maxX, prim->maxY);
        return;
    }
    // Large triangles skip the tiles that lie wholly outside one of their edges.
    int tx0 = std::max(prim->minX, 0) / kTileWidth,
        tx1 = std::min(prim->maxX, width_ - 1) / kTileWidth;
    int ty0 = std::max(prim->minY, 0) / kTileHeight,
        ty1 = std::min(prim->maxY, height_ - 1) / kTileHeight;
    if (prim->minX > prim->maxX || prim->minY > prim->maxY || tx0 > tx1 || ty0 > ty1) return;
    bool added = false;
    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            // Finds, for each edge, the largest value the edge function takes over the tile.
            // Because a·x and b·y separate, that maximum is the larger a·x of the two columns plus
            // the larger b·y of the two rows, plus c. If that best value is below 0 for any edge,
            // no pixel of the tile can be inside.
            int64_t cx[2] = {tx * kTileWidth, tx * kTileWidth + kTileWidth - 1};
            int64_t cy[2] = {ty * kTileHeight, ty * kTileHeight + kTileHeight - 1};
            bool outside = false;
            for (const ZdRasterPrimitive::Edge& e : prim->edge) {
                int64_t best =
                    std::max(e.a * cx[0], e.a * cx[1]) + std::max(e.b * cy[0], e.b * cy[1]) + e.c;
                if (best < 0) outside = true;
            }
            if (outside) continue;
            bins_[(size_t)ty * tilesX_ + tx].push_back(prim);
            added = true;
        }
    }
    // Counts a triangle only when it reached at least one tile, so Empty stays true after
    // triangles that are culled entirely.
    if (added) ++commands_;
}

void ZdFrameQueue::AddClear(const ZdClearCommand* clear) {
    // Turns the clear rect's exclusive right and bottom edges into the inclusive bounds that
    // AddToTiles takes.
    AddToTiles(clear, clear->rect.left, clear->rect.top, clear->rect.right - 1,
               clear->rect.bottom - 1);
}

void ZdFrameQueue::Keep(std::shared_ptr<const void> object) {
    // Holds the reference until Flush clears keep_, which happens after every tile has been
    // rasterized.
    keep_.push_back(std::move(object));
}

void ZdFrameQueue::RasterTile(int tile, ZdSpan& span) const {
    // Numbers tiles row by row. The last column and row are cut to the target size. Each command
    // is dispatched on its first field, so both command structs must begin with a ZdPrimitiveKind.
    int tx = tile % tilesX_, ty = tile / tilesX_;
    int x0 = tx * kTileWidth, y0 = ty * kTileHeight;
    int x1 = std::min(x0 + kTileWidth, width_), y1 = std::min(y0 + kTileHeight, height_);
    for (const void* command : bins_[tile]) {
        ZdPrimitiveKind kind = *static_cast<const ZdPrimitiveKind*>(command);
        if (kind == ZD_PRIM_CLEAR) {
            ClearTile(*static_cast<const ZdClearCommand*>(command), x0, y0, x1, y1);
            continue;
        }
        const ZdRasterPrimitive& p = *static_cast<const ZdRasterPrimitive*>(command);
        if (kind == ZD_PRIM_TRIANGLE)
            RasterTriangle(p, span, x0, y0, x1, y1);
        else if (kind == ZD_PRIM_LINE)
            RasterLine(p, span, x0, y0, x1, y1);
        else if (p.minX >= x0 && p.minX < x1 && p.minY >= y0 && p.minY < y1)
            ZdShadeSpan(span, p, p.minY, p.minX, p.minX);
    }
}

void ZdFrameQueue::Flush(int threads) {
    if (commands_ != 0) {
        // Dispatches only the non-empty tiles, so the thread count is spent on tiles that have
        // work.
        std::vector<int> tiles;
        for (size_t i = 0; i < bins_.size(); ++i)
            if (!bins_[i].empty()) tiles.push_back((int)i);
        if (threads < 1) threads = 1;
        while ((int)spans_.size() < threads) spans_.push_back(std::make_unique<ZdSpan>());
        // Resets constantsOf on every span before the loop, so no span carries into this flush the
        // value it held at the end of the last one.
        for (auto& s : spans_) s->constantsOf = nullptr;
        ZdParallelFor((int)tiles.size(), threads,
                      [&](int index, int slot) { RasterTile(tiles[index], *spans_[slot]); });
        // Runs after ZdParallelFor has returned with every tile done, so emptying the bins and
        // dropping keep_ cannot pull data away from a running task.
        for (auto& bin : bins_) bin.clear();
    }
    // Resets even when nothing was queued. The arena is reused from its first block, so any
    // pointer Allocate handed out before this flush must not be used after it.
    commands_ = 0;
    keep_.clear();
    block_ = 0;
    offset_ = 0;
    usedBytes_ = 0;
}
