// Vertex and index buffers of the software device: zero-filled byte stores that draws read
// directly. Locks may nest and may stay open across other calls; a draw copies what it needs
// while it runs, so writing into a buffer after a draw never changes queued drawing.
#pragma once

#include <memory>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/resources.h"

class SoftDevice;

// The bytes of a buffer with the bookkeeping its lock needs.
class ZdBufferBytes {
  public:
    ZdBufferBytes(UINT length) : length_(length), bytes_(new BYTE[length ? length : 1]()) {}
    // Hands out the bytes from `offset` (`size` 0: up to the end); D3DERR_INVALIDCALL for a
    // range outside the buffer.
    HRESULT Lock(UINT offset, UINT size, BYTE** data);
    // Ends one lock; D3DERR_INVALIDCALL when none is open.
    HRESULT Unlock();
    const BYTE* Bytes() const { return bytes_.get(); }
    UINT Length() const { return length_; }

  private:
    UINT length_;
    std::unique_ptr<BYTE[]> bytes_;
    int locks_ = 0;
};

class SoftVertexBuffer final : public ZdSoftResource<IDirect3DVertexBuffer8> {
  public:
    SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~SoftVertexBuffer() override;

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    const BYTE* Bytes() const { return bytes_.Bytes(); }
    UINT Length() const { return bytes_.Length(); }

  private:
    DWORD usage_, fvf_;
    ZdBufferBytes bytes_;
};

class SoftIndexBuffer final : public ZdSoftResource<IDirect3DIndexBuffer8> {
  public:
    SoftIndexBuffer(SoftDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~SoftIndexBuffer() override;

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    const BYTE* Bytes() const { return bytes_.Bytes(); }
    UINT Length() const { return bytes_.Length(); }
    D3DFORMAT Format() const { return format_; }
    // Bytes per index: 2 or 4.
    UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

  private:
    DWORD usage_;
    D3DFORMAT format_;
    ZdBufferBytes bytes_;
};

// The software-device buffers behind the interfaces (null for other objects).
SoftVertexBuffer* ZdSoftVertexBuffer(IDirect3DVertexBuffer8* buffer);
SoftIndexBuffer* ZdSoftIndexBuffer(IDirect3DIndexBuffer8* buffer);
