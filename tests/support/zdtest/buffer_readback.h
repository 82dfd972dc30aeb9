// Reading back what vertex and index buffers hold, for suites that check built geometry.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"

// A vertex buffer's bytes.
inline std::vector<uint8_t> VertexBufferBytes(IDirect3DVertexBuffer8* buffer) {
    D3DVERTEXBUFFER_DESC desc;
    buffer->GetDesc(&desc);
    BYTE* data = nullptr;
    buffer->Lock(0, 0, &data, D3DLOCK_READONLY);
    std::vector<uint8_t> bytes(data, data + desc.Size);
    buffer->Unlock();
    return bytes;
}

// The first `count` indices of an index buffer.
inline std::vector<uint16_t> IndexBufferIndices(IDirect3DIndexBuffer8* buffer, int count) {
    std::vector<uint16_t> indices((size_t)count);
    if (count == 0) return indices;
    BYTE* data = nullptr;
    buffer->Lock(0, 0, &data, D3DLOCK_READONLY);
    memcpy(indices.data(), data, (size_t)count * 2);
    buffer->Unlock();
    return indices;
}
