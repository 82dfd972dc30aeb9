// The check that a segment hierarchy given by indices (as an object file stores it) is a set of
// trees: the object reader refuses a file whose hierarchy is not, and the object writer refuses
// to write one, so that both hold the same rule.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/object.h"

// What is wrong with a hierarchy.
enum ZD_SEGMENT_TREE_FAULT {
    ZD_TREE_SOUND,         // every segment has one place in one tree
    ZD_TREE_PARENT_CIRCLE, // following the parents comes back to where it started
    ZD_TREE_REACHED_TWICE, // a segment is named by two links, or is a root that a link names too
    ZD_TREE_UNREACHED,     // a loop of child and sibling links that no root reaches
};

// Checks `count` segments whose links `link(s, k)` give, for k = 0, 1, 2, the index of segment
// s's child, sibling and parent (-1 none, else another segment of the object). The entity
// transform starts at every root (a segment without ZD_SEGMENT_HAS_PARENT) and follows child and
// sibling links: a segment reached twice would be transformed once per path, and a loop of links
// would never end. It takes a few steps a segment; a reader counts them with its own work.
template <typename LinkOf>
ZD_SEGMENT_TREE_FAULT ZD_CheckSegmentTree(const ZD_SEGMENT* segments, int32_t count, LinkOf link) {
    if (count <= 0) return ZD_TREE_SOUND;
    // Parent chains: each walk stops at a segment a walk before it has finished.
    std::vector<uint8_t> state((size_t)count, 0);
    for (int32_t s = 0; s < count; ++s) {
        int32_t at = s;
        for (int32_t steps = 0; at >= 0 && state[(size_t)at] != 2; ++steps) {
            if (steps > count) return ZD_TREE_PARENT_CIRCLE;
            at = link(at, 2);
        }
        for (at = s; at >= 0 && state[(size_t)at] != 2; at = link(at, 2)) state[(size_t)at] = 2;
    }
    // The ways each segment is reached: as a root, or through a link.
    for (int32_t s = 0; s < count; ++s)
        state[(size_t)s] = (segments[s].flags & ZD_SEGMENT_HAS_PARENT) ? 0 : 1;
    for (int32_t s = 0; s < count; ++s)
        for (int k = 0; k < 2; ++k) {
            const int32_t to = link(s, k);
            if (to >= 0 && ++state[(size_t)to] > 1) return ZD_TREE_REACHED_TWICE;
        }
    // Each segment now has at most one way in: a walk from every segment without one reaches all
    // of them unless some lie on a loop.
    std::vector<int32_t> stack;
    int32_t reached = 0;
    for (int32_t s = 0; s < count; ++s) {
        if (state[(size_t)s] > 0 && (segments[s].flags & ZD_SEGMENT_HAS_PARENT)) continue;
        stack.push_back(s);
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            ++reached;
            for (int k = 0; k < 2; ++k)
                if (link(at, k) >= 0) stack.push_back(link(at, k));
        }
    }
    return reached == count ? ZD_TREE_SOUND : ZD_TREE_UNREACHED;
}
