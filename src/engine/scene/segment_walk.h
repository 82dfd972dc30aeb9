// The explicit stack of a walk over a segment hierarchy's child and sibling links. The walks do
// not recurse: an object file can make a hierarchy thousands of segments deep, or a sibling list
// as long, and a recursion that deep would overflow the program's stack. Each pending segment
// has a frame with the data its walk keeps for it (matrices, a tree item). A frame names the
// frame of its parent's data by position, since the stack moves when it grows.
#pragma once

#include <cstring>

#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/scene/object.h"

template <typename Data> struct SegmentWalk {
    struct Frame {
        ZD_SEGMENT* seg;
        int32_t parent; // the frame whose data the segment hangs from; -1 for the walk's caller
        int32_t step;   // how far the walk has come with the segment, 0 at first
        Data data;
    };
    static constexpr int32_t kLocalFrames = 32;
    Frame local[kLocalFrames];
    Frame* frames = local;
    int32_t capacity = kLocalFrames;
    int32_t depth = 0;
    // Segments the walk may still enter: an object's count, so that links which are not a tree
    // (an object put together in memory) cannot make the walk go on for ever.
    int32_t budget;

    explicit SegmentWalk(int32_t segments) : budget(segments) {}
    ~SegmentWalk() {
        if (frames != local) ZD_FREE(frames);
    }
    SegmentWalk(const SegmentWalk&) = delete;
    SegmentWalk& operator=(const SegmentWalk&) = delete;

    // Puts a segment on top, hanging from frame `parent`, with its data zeroed; false (nothing
    // pushed) once the budget is spent or when the stack cannot grow.
    bool Push(ZD_SEGMENT* seg, int32_t parent) {
        if (budget <= 0) return false;
        if (depth == capacity) {
            const int64_t grown = 2 * (int64_t)capacity;
            if (grown * (int64_t)sizeof(Frame) > ZD_MEM_MAX_BLOCK) return false;
            Frame* bigger = (Frame*)ZD_MALLOC(grown * sizeof(Frame));
            if (!bigger) return false;
            memcpy(bigger, frames, (size_t)depth * sizeof(Frame));
            if (frames != local) ZD_FREE(frames);
            frames = bigger;
            capacity = (int32_t)grown;
        }
        --budget;
        ZD_CountWorkSteps(1);
        Frame& f = frames[depth++];
        memset(&f, 0, sizeof(f));
        f.seg = seg;
        f.parent = parent;
        return true;
    }
    int32_t Top() const { return depth - 1; }
    void Pop() { --depth; }
    // The data of a frame, or null for the walk's caller.
    Data* DataOf(int32_t frame) { return frame < 0 ? nullptr : &frames[frame].data; }
};
