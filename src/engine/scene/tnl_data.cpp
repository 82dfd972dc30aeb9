// Release of an object's hardware transform-and-lighting data.
#include "engine/scene/tnl_data.h"

#include "engine/core/memory.h"
#include "engine/scene/object.h"

// Releases an object's hardware-path data. ZD_FreeObjectTnl walks each segment's collapse arrays
// and material groups, and frees each group's node chain through FreeTnlNode. Before a node's
// vertex buffer is released, ZD_ForgetStreamBuffer resets every stream-source record that holds
// it, so the record never names a released buffer.
ZD_STREAM_SOURCE zdStreamSources[ZD_MAX_STREAMS];

void ZD_ForgetStreamBuffer(IDirect3DVertexBuffer8* buffer) {
    if (!buffer) return;
    // Every slot holding the buffer is reset, its buffer and stride both.
    for (ZD_STREAM_SOURCE& source : zdStreamSources)
        if (source.buffer == buffer) source = ZD_STREAM_SOURCE{};
}

namespace {

// Frees one node with what it owns.
void FreeTnlNode(ZD_TNL_NODE* node) {
    if (node->vertexBuffer) {
        ZD_ForgetStreamBuffer(node->vertexBuffer);
        node->vertexBuffer->Release();
    }
    if (node->indexBuffer) node->indexBuffer->Release();
    if (node->indexCopy) ZD_FREE(node->indexCopy);
    if (node->segmentVertex) ZD_FREE(node->segmentVertex);
    if (node->vertexData) ZD_FREE(node->vertexData);
    ZD_FREE(node);
}

} // namespace

void ZD_FreeObjectTnl(ZD_OBJECT* obj) {
    if (!obj || !obj->tnl) return;
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        ZD_TNL_SEGMENT* t = &obj->tnl[s];
        if (t->collapseMap) ZD_FREE(t->collapseMap);
        if (t->collapseOrder) ZD_FREE(t->collapseOrder);
        for (int32_t g = 0; t->groups && g < t->groupCount; ++g) {
            for (ZD_TNL_NODE* node = t->groups[g].nodes; node;) {
                // The next link is read before the node is freed.
                ZD_TNL_NODE* next = node->next;
                FreeTnlNode(node);
                node = next;
            }
        }
        if (t->groups) ZD_FREE(t->groups);
    }
    ZD_FREE(obj->tnl);
    // Nulling the pointer makes a second call return at once.
    obj->tnl = nullptr;
}
