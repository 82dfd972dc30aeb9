// The raster stage: a queue of primitives and clears for one render target, binned to tiles and
// rasterized tile by tile on the worker threads. Each tile takes its commands in submission
// order and every pixel's value depends only on its primitive and position, so the result is
// the same for any number of threads.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/pipeline.h"

class ZdFrameQueue {
  public:
    ZdFrameQueue();
    ~ZdFrameQueue();
    ZdFrameQueue(const ZdFrameQueue&) = delete;
    ZdFrameQueue& operator=(const ZdFrameQueue&) = delete;

    // Sizes the tile grid for a target; the queue must be empty.
    void SetTargetSize(int width, int height);
    // Memory that lives until the next flush (16-byte aligned).
    void* Allocate(size_t bytes);
    // Queues a primitive or clear (allocated with Allocate), binned by its bounds.
    void AddPrimitive(const ZdRasterPrimitive* prim);
    void AddClear(const ZdClearCommand* clear);
    // Keeps an object alive until the queued commands that use it have run.
    void Keep(std::shared_ptr<const void> object);
    bool Empty() const { return commands_ == 0; }
    // Rasterizes everything queued on up to `threads` threads and empties the queue.
    void Flush(int threads);
    // Primitives queued since the last flush (for flushing long queues early).
    size_t QueuedBytes() const { return usedBytes_; }

  private:
    struct Block {
        std::unique_ptr<char[]> memory;
        size_t size;
    };
    void AddToTiles(const void* command, int minX, int minY, int maxX, int maxY);
    void RasterTile(int tile, ZdSpan& span) const;

    std::vector<Block> blocks_;
    size_t block_ = 0, offset_ = 0, usedBytes_ = 0;
    int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
    std::vector<std::vector<const void*>> bins_;
    std::vector<std::shared_ptr<const void>> keep_;
    std::vector<std::unique_ptr<ZdSpan>> spans_;
    size_t commands_ = 0;
};
