// Buffer objects inside the library.
#pragma once

#include <cstddef>

#include "platform/d3dx8/d3dx8.h"

// A new buffer holding a copy of `bytes` bytes at `data` (one reference), or null.
ID3DXBuffer* ZdMakeBuffer(const void* data, size_t bytes);
