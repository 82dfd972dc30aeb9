// COM library calls: initialisation is a no-op, no class is registered, and the task allocator
// is the C heap with a size header.
#include <cstdlib>
#include <cstring>

#include "platform/win32/com.h"

namespace {

// Each block keeps its size in front, so GetSize and Realloc work.
struct BlockHeader {
    // size is the byte count the caller asked for. pad makes the header two SIZE_T wide, so the
    // block handed out starts 2 * sizeof(SIZE_T) bytes past malloc's pointer.
    SIZE_T size;
    SIZE_T pad;
};

// Steps back over the header to the pointer that malloc returned.
BlockHeader* HeaderOf(void* block) {
    return static_cast<BlockHeader*>(block) - 1;
}

// A single static allocator whose reference count never changes, so Release never frees it. Its
// allocation methods pass straight to the CoTaskMem functions.
struct TaskMalloc : IMalloc {
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
    void* Realloc(void* block, SIZE_T size) override { return CoTaskMemRealloc(block, size); }
    void Free(void* block) override { CoTaskMemFree(block); }
    // Reports the size stored at allocation; a null block gives (SIZE_T)-1.
    SIZE_T GetSize(void* block) override { return block ? HeaderOf(block)->size : (SIZE_T)-1; }
    int DidAlloc(void* block) override { return block ? 1 : -1; }
    void HeapMinimize() override {}
};

TaskMalloc g_taskMalloc;

} // namespace

HRESULT CoInitialize(LPVOID) {
    return S_OK;
}

HRESULT CoInitializeEx(LPVOID, DWORD) {
    return S_OK;
}

void CoUninitialize() {}

// Every class is reported as not registered, with the out pointer set to null first.
HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

LPVOID CoTaskMemAlloc(SIZE_T size) {
    BlockHeader* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    return header + 1;
}

LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size) {
    if (!block) return CoTaskMemAlloc(size);
    // realloc moves the header together with the data, so the size is written again afterwards. On
    // failure null is returned and the old block remains as it was.
    BlockHeader* header =
        static_cast<BlockHeader*>(realloc(HeaderOf(block), sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    return header + 1;
}

// Freeing null does nothing.
void CoTaskMemFree(LPVOID block) {
    if (block) free(HeaderOf(block));
}

// Hands out the shared allocator without adding a reference.
HRESULT CoGetMalloc(DWORD, LPMALLOC* out) {
    if (!out) return E_POINTER;
    *out = &g_taskMalloc;
    return S_OK;
}
