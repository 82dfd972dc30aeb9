// The raster stage: a queue of primitives and clears for one render target, binned to tiles and
// rasterized tile by tile on the worker threads. Each tile takes its commands in submission
// order and every pixel's value depends only on its primitive and position, so the result is
// the same for any number of threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/pipeline/00_pipeline.h"

// How pieces of a ZdArena are aligned: to cache lines, so that a thread writing the queue's next
// command never shares a line with one another thread is reading.
constexpr size_t kArenaAlignment = 64;

// Memory that lives until the queue's next flush, handed out in kArenaAlignment-aligned pieces.
class ZdArena {
  public:
    void* Allocate(size_t bytes);
    // Forgets every piece; the blocks are kept for the next frame.
    void Reset();
    // Read by any thread: the calling thread weighs every thread's arena to flush long queues.
    size_t UsedBytes() const { return usedBytes_.load(std::memory_order_relaxed); }

  private:
    struct Block {
        std::unique_ptr<char[]> memory;
        char* start; // the first aligned byte of memory
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t block_ = 0, offset_ = 0;
    std::atomic<size_t> usedBytes_{0};
};

// A command and the tile it goes to.
struct ZdTileEntry {
    int tile;
    int pixels; // of the tile inside the command's bounds
    const void* command;
};

class ZdFrameQueue;
class ZdSetupOutput;

// Sets up `count` items of a batch, `itemBytes` apart from `items`, as `header` says, into `out`.
using ZdBatchSetup = void (*)(const void* header, const BYTE* items, uint32_t count,
                              ZdSetupOutput& out);

// For tests: each raster thread other than the calling one that has begun a batch is held up,
// as a thread the system stops would be, until the calling thread has set that batch up again;
// false (the default) for none. The calling thread then leaves every batch handed to the raster
// threads for one of them to begin, however long the system keeps them from running: each such
// batch is set up again, on any number of processors.
void ZdHoldBatchesForTests(bool hold);
// For tests: the batches the calling thread has set up again since the process started.
uint64_t ZdBatchesRedone();

// Where set-up puts its primitives: memory from an arena and the tiles each primitive touches,
// in submission order. Pieces of one draw are set up into outputs of their own on several
// threads and taken into the queue in order; a draw of one piece bins straight into the queue.
class ZdSetupOutput {
  public:
    void* Allocate(size_t bytes) { return arena_->Allocate(bytes); }
    // Bins a primitive (allocated with Allocate) by its bounds.
    void AddPrimitive(const ZdRasterPrimitive* prim);

  private:
    friend class ZdFrameQueue;
    void Add(int tile, const void* command, int pixels);
    // Bins a line whose box (within the target) spans several tiles to the tiles it crosses.
    void AddLine(const ZdRasterPrimitive* prim, int minX, int minY, int maxX, int maxY);

    ZdArena* arena_ = nullptr;
    ZdFrameQueue* direct_ = nullptr; // the queue this output bins into, or null
    int width_ = 0, height_ = 0, tilesX_ = 0;
    std::vector<ZdTileEntry> entries_;
    size_t commands_ = 0;
};

// Commands of one tile in submission order: chunks from the queue's arena that never move, so
// workers read a tile's earlier commands while the calling thread appends later ones.
struct ZdBinChunk;

class ZdFrameQueue {
  public:
    ZdFrameQueue();
    ~ZdFrameQueue();
    ZdFrameQueue(const ZdFrameQueue&) = delete;
    ZdFrameQueue& operator=(const ZdFrameQueue&) = delete;

    // Sizes the tile grid for a target; the queue must be empty.
    void SetTargetSize(int width, int height);
    // Memory that lives until the next flush (kArenaAlignment-aligned).
    void* Allocate(size_t bytes) { return arena_.Allocate(bytes); }
    void AddClear(const ZdClearCommand* clear);
    // Keeps an object alive until the queued commands that use it have run.
    void Keep(std::shared_ptr<const void> object);
    bool Empty() const { return commands_ == 0 && !open_.header && jobHead_ == jobTail_; }
    // Rasterizes everything queued on up to `threads` threads and empties the queue.
    void Flush(int threads);
    // Memory queued since the last flush (for flushing long queues early).
    size_t QueuedBytes() const;

    // After each draw: with more than one thread, hands the tiles that gathered enough
    // commands to worker threads, which rasterize them while the calling thread goes on
    // submitting. Each tile still takes its commands in order on one thread at a time.
    void Submitted(int threads);
    // Finishes the commands handed out so far and lets the workers go, so that the calling
    // thread may run a parallel loop of its own; queued commands stay queued.
    void StopWorkers();

    // Set-up into the queue: `count` empty outputs, output i filled by thread slot `slot` of a
    // parallel loop of at most `threads` threads (OutputFor), then taken in order by
    // TakeOutputs.
    void BeginSetup(int count, int threads);
    ZdSetupOutput& OutputFor(int index, int slot);
    void TakeOutputs();
    // The output a draw set up on the calling thread alone bins through.
    ZdSetupOutput& DirectOutput() {
        Settle();
        return direct_;
    }

    // Batches of small draws, set up beside the calling thread. The calling thread fills the
    // open batch item by item; a closed batch is set up into an output of its own by a raster
    // thread, or by the calling thread when it needs the batch and no other has begun it.
    // Batches are binned in the order they were opened, before any command that comes after
    // them, so every tile takes the commands it would have taken from items set up one by one.
    //
    // Closes the open batch and opens one of `capacity` items of `itemBytes` that `setup` sets
    // up, after a header of `headerBytes` that the caller fills (returned; kArenaAlignment-
    // aligned, lives until the next flush). The raster threads take batches when `threads` > 1;
    // with one thread each batch is set up as it closes.
    void* OpenBatch(ZdBatchSetup setup, size_t headerBytes, size_t itemBytes, uint32_t capacity,
                    int threads);
    // Whether batches are set up by the calling thread as they close for now, because raster
    // threads were held up in the middle of them lately: small draws may as well go direct.
    bool SetsUpBatchesItself() const { return directFlushes_ > 0; }
    // The open batch's header, or null.
    const void* OpenBatchHeader() const { return open_.header; }
    // Memory for the open batch's next item (itemBytes); null when there is none or it is full.
    BYTE* NextBatchItem() {
        if (open_.count == open_.capacity) return nullptr;
        return open_.items + (size_t)open_.count++ * open_.itemBytes;
    }

  private:
    friend class ZdSetupOutput;
    struct Bin;
    struct TileWork;
    struct Waiting;
    struct BatchJob;
    struct Batch {
        ZdBatchSetup setup = nullptr;
        void* header = nullptr;
        BYTE* items = nullptr;
        size_t itemBytes = 0;
        uint32_t count = 0, capacity = 0;
    };

    // Bins every batch, setting up those no thread has begun: before anything else is queued.
    void Settle() {
        if (open_.header || jobHead_ != jobTail_) SettleBatches();
    }
    void SettleBatches();
    // The open batch goes to the raster threads (or is set up here with one thread).
    void CloseBatch();
    // Bins every closed batch, then sets `batch` up here, straight into the queue.
    void SetUpHere(const Batch& batch);
    // Bins the batches that are set up, in order, up to the first that is not.
    void TakeFinishedBatches();
    // Sets batch job `job` up here unless a thread has, waiting first a moment (`waitFirst`)
    // for a worker that has begun it.
    void FinishBatch(uint64_t job, bool waitFirst);
    static bool BatchFinished(const BatchJob& job);
    void BinOutput(ZdSetupOutput& out);
    void RunBatch(BatchJob& job, int slot);

    void AddToTile(int tile, const void* command, int pixels);
    // Bins a command to the tiles its bounds reach, counting 1 / share of its pixels there.
    void AddToTiles(const void* command, int minX, int minY, int maxX, int maxY, int share);
    void Publish(bool all);
    void SetHomes(int threads);
    void StartWorkers(int threads);
    void WorkerLoop(int slot);
    void ResetSpans(int threads);
    void RasterCommands(int tile, uint32_t from, uint32_t end, ZdSpan& span);

    // What the raster threads read while the calling thread submits, on lines of its own: a
    // line the calling thread writes at every draw would move between processors at every tile.
    struct Workers;
    alignas(64) int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
    std::unique_ptr<TileWork[]> work_;
    std::vector<std::unique_ptr<ZdSpan>> spans_;
    std::unique_ptr<Workers> workers_;

    alignas(64) ZdArena arena_;
    std::vector<std::unique_ptr<ZdArena>> slotArenas_;
    std::vector<ZdSetupOutput> outputs_;
    ZdSetupOutput direct_;
    int outputCount_ = 0;
    std::vector<Bin> bins_;
    std::vector<int> dirty_;   // tiles given commands since the last hand-out
    std::vector<int> handOut_; // tiles of the hand-out being made
    std::vector<std::shared_ptr<const void>> keep_;
    size_t commands_ = 0;
    size_t handedOutAt_ = 0; // commands_ at the last hand-out

    Batch open_;
    int batchThreads_ = 1;
    std::unique_ptr<BatchJob[]> jobs_; // a ring of kBatchJobs
    uint64_t jobHead_ = 0, jobTail_ = 0; // the first batch not binned, the next to close
    bool redoneSinceFlush_ = false;      // a batch was set up again since the last flush
    int directFlushes_ = 0; // flushes to go during which batches are set up as they close
    int directLength_ = 30; // directFlushes_ after the next flush that had to set batches up again
};
