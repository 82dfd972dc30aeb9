// Buffer objects of the utility library.
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3dx8/d3dx8.h"
#include "platform/d3dx8/buffer.h"
#include "platform/win32/com_object.h"

// {932E6A7E-C68E-45DD-A7BF-53D19C86DB1F}
const IID IID_ID3DXBuffer = {
    0x932e6a7e, 0xc68e, 0x45dd, {0xa7, 0xbf, 0x53, 0xd1, 0x9c, 0x86, 0xdb, 0x1f}};

namespace {

// The bytes live in a std::vector sized once in the constructor, so a new buffer is zero-filled
// and its size never changes afterwards.
class Buffer final : public ZdComObject<ID3DXBuffer> {
  public:
    explicit Buffer(size_t bytes) : bytes_(bytes) {}

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override {
        return QueryThis(riid, ppvObj, {&IID_ID3DXBuffer});
    }
    // An empty buffer hands out null rather than the vector's data pointer, so a caller has to
    // check the size before writing; ZdMakeBuffer skips its copy when the size is 0 for this
    // reason.
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return (DWORD)bytes_.size(); }

  private:
    std::vector<BYTE> bytes_;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) {
    if (!ppBuffer) return D3DERR_INVALIDCALL;
    *ppBuffer = new (std::nothrow) Buffer(NumBytes);
    // The nothrow form of new turns a failed allocation of the object into null, which is reported
    // as E_OUTOFMEMORY instead of an exception.
    return *ppBuffer ? D3D_OK : E_OUTOFMEMORY;
}

ID3DXBuffer* ZdMakeBuffer(const void* data, size_t bytes) {
    ID3DXBuffer* buffer = nullptr;
    if (FAILED(D3DXCreateBuffer((DWORD)bytes, &buffer))) return nullptr;
    // With zero bytes the pointer is null, so the copy is skipped; the caller still gets a valid,
    // empty buffer.
    if (bytes) memcpy(buffer->GetBufferPointer(), data, bytes);
    return buffer;
}
