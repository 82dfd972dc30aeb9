// The raster stage: a queue of primitives and clears for one render target, binned to tiles and
// rasterized tile by tile on the worker threads. Each tile takes its commands in submission
// order and every pixel's value depends only on its primitive and position, so the result is
// the same for any number of threads.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/pipeline/00_pipeline.h"

// Memory that lives until the queue's next flush, handed out in 16-byte aligned pieces.
class ZdArena {
  public:
    void* Allocate(size_t bytes);
    // Forgets every piece; the blocks are kept for the next frame.
    void Reset();
    size_t UsedBytes() const { return usedBytes_; }

  private:
    struct Block {
        std::unique_ptr<char[]> memory;
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t block_ = 0, offset_ = 0, usedBytes_ = 0;
};

// A command and the tile it goes to.
struct ZdTileEntry {
    int tile;
    const void* command;
};

// Where set-up puts its primitives: memory from an arena and the tiles each primitive touches,
// in submission order. Pieces of one draw are set up into outputs of their own on several
// threads and taken into the queue in order.
class ZdSetupOutput {
  public:
    void* Allocate(size_t bytes) { return arena_->Allocate(bytes); }
    // Bins a primitive (allocated with Allocate) by its bounds.
    void AddPrimitive(const ZdRasterPrimitive* prim);

  private:
    friend class ZdFrameQueue;
    ZdArena* arena_ = nullptr;
    int width_ = 0, height_ = 0, tilesX_ = 0;
    std::vector<ZdTileEntry> entries_;
    size_t commands_ = 0;
};

class ZdFrameQueue {
  public:
    ZdFrameQueue();
    ~ZdFrameQueue();
    ZdFrameQueue(const ZdFrameQueue&) = delete;
    ZdFrameQueue& operator=(const ZdFrameQueue&) = delete;

    // Sizes the tile grid for a target; the queue must be empty.
    void SetTargetSize(int width, int height);
    // Memory that lives until the next flush (16-byte aligned).
    void* Allocate(size_t bytes) { return arena_.Allocate(bytes); }
    void AddClear(const ZdClearCommand* clear);
    // Keeps an object alive until the queued commands that use it have run.
    void Keep(std::shared_ptr<const void> object);
    bool Empty() const { return commands_ == 0; }
    // Rasterizes everything queued on up to `threads` threads and empties the queue.
    void Flush(int threads);
    // Memory queued since the last flush (for flushing long queues early).
    size_t QueuedBytes() const;

    // Set-up into the queue: `count` empty outputs, output i filled by thread slot `slot` of a
    // parallel loop of at most `threads` threads (OutputFor), then taken in order by
    // TakeOutputs.
    void BeginSetup(int count, int threads);
    ZdSetupOutput& OutputFor(int index, int slot);
    void TakeOutputs();

  private:
    void AddToTiles(const void* command, int minX, int minY, int maxX, int maxY);
    void RasterTile(int tile, ZdSpan& span) const;

    ZdArena arena_;
    std::vector<std::unique_ptr<ZdArena>> slotArenas_;
    std::vector<ZdSetupOutput> outputs_;
    int outputCount_ = 0;
    int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
    std::vector<std::vector<const void*>> bins_;
    std::vector<std::shared_ptr<const void>> keep_;
    std::vector<std::unique_ptr<ZdSpan>> spans_;
    size_t commands_ = 0;
};
