// Vertices (or indices) a draw of a primitive count reads.
#pragma once

#include "platform/d3d8/d3d8types.h"

// Vertices `count` primitives of `type` take: none for no primitives, and 0 for a type that is
// none of the six.
constexpr UINT ZdPrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT count) {
    if (count == 0) return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}
