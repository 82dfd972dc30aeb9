// Vertex and index buffers of the software device.
#include "platform/d3d8/buffers.h"

#include "platform/d3d8/device.h"

// ---- Buffer bytes ----

HRESULT ZdBufferBytes::Lock(UINT offset, UINT size, BYTE** data) {
    // A null out-pointer fails before anything is touched; past this line *data is written on
    // every path, so a failed lock leaves the caller holding null.
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    // The sum is taken in 64 bits so a huge offset plus size cannot wrap past the check. With
    // length 100, offset 90 and size 20 give 110 and fail; offset 100 fails the first test, so an
    // empty buffer never locks.
    if (offset >= length_ || (uint64_t)offset + size > length_) return D3DERR_INVALIDCALL;
    *data = bytes_.get() + offset;
    // Each successful Lock adds one count, which one matching Unlock removes.
    ++locks_;
    return D3D_OK;
}

HRESULT ZdBufferBytes::Unlock() {
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

// ---- Vertex buffers ----

SoftVertexBuffer::SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf,
                                   D3DPOOL pool)
    : ZdSoftResource(device, pool), usage_(usage), fvf_(fvf), bytes_(length) {
    // Registered under the pool given here and unregistered under pool_ in the destructor, so the
    // two must name the same pool.
    device_->ResourceBorn(pool);
}

SoftVertexBuffer::~SoftVertexBuffer() {
    device_->ResourceDied(pool_);
}

HRESULT SoftVertexBuffer::QueryInterface(REFIID riid, void** ppvObj) {
    return QueryThis(riid, ppvObj, {&IID_IDirect3DResource8, &IID_IDirect3DVertexBuffer8});
}

// Flags is ignored: every lock hands out the buffer's own bytes.
HRESULT SoftVertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD) {
    return bytes_.Lock(OffsetToLock, SizeToLock, ppbData);
}

HRESULT SoftVertexBuffer::Unlock() {
    return bytes_.Unlock();
}

HRESULT SoftVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    // The length asked at creation, 0 included, even though the store then holds one byte.
    pDesc->Size = bytes_.Length();
    pDesc->FVF = fvf_;
    return D3D_OK;
}

// ---- Index buffers ----

SoftIndexBuffer::SoftIndexBuffer(SoftDevice* device, UINT length, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool)
    : ZdSoftResource(device, pool), usage_(usage), format_(format), bytes_(length) {
    device_->ResourceBorn(pool);
}

SoftIndexBuffer::~SoftIndexBuffer() {
    device_->ResourceDied(pool_);
}

HRESULT SoftIndexBuffer::QueryInterface(REFIID riid, void** ppvObj) {
    return QueryThis(riid, ppvObj, {&IID_IDirect3DResource8, &IID_IDirect3DIndexBuffer8});
}

HRESULT SoftIndexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD) {
    return bytes_.Lock(OffsetToLock, SizeToLock, ppbData);
}

HRESULT SoftIndexBuffer::Unlock() {
    return bytes_.Unlock();
}

HRESULT SoftIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = format_;
    pDesc->Type = D3DRTYPE_INDEXBUFFER;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    pDesc->Size = bytes_.Length();
    return D3D_OK;
}

// dynamic_cast yields null both for a null buffer and for one implemented by another class.
SoftVertexBuffer* ZdSoftVertexBuffer(IDirect3DVertexBuffer8* buffer) {
    return dynamic_cast<SoftVertexBuffer*>(buffer);
}

SoftIndexBuffer* ZdSoftIndexBuffer(IDirect3DIndexBuffer8* buffer) {
    return dynamic_cast<SoftIndexBuffer*>(buffer);
}
