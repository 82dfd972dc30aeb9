// Resources of the software device: surfaces (image surfaces, render targets, depth buffers,
// texture levels, the back buffers) and textures with their levels and decoded sampling copy.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/pipeline/60_texture_sampler.h"
#include "platform/win32/com_object.h"

class SoftDevice;
class SoftTexture;

// Data attached to a resource with SetPrivateData.
class ZdPrivateData {
  public:
    ~ZdPrivateData();
    HRESULT Set(REFGUID guid, const void* data, DWORD size, DWORD flags);
    HRESULT Get(REFGUID guid, void* data, DWORD* size) const;
    HRESULT Free(REFGUID guid);

  private:
    struct Entry {
        GUID guid;
        std::vector<BYTE> bytes;
        IUnknown* object; // with D3DSPD_IUNKNOWN: held, and handed out by Get
    };
    std::vector<Entry> entries_;
};

// The device as its interface, for resources that hand out their device.
IDirect3DDevice8* ZdDeviceInterface(SoftDevice* device);

// What textures and buffers share as resources: the reference count, the device that made them,
// their pool, the priority (kept only for managed resources) and private data. Each resource
// announces itself to the device in its own constructor and destructor.
template <class Interface> class ZdSoftResource : public ZdComObject<Interface> {
  public:
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        IDirect3DDevice8* device = ZdDeviceInterface(device_);
        device->AddRef();
        *ppDevice = device;
        return D3D_OK;
    }
    HRESULT SetPrivateData(REFGUID refguid, const void* pData, DWORD SizeOfData,
                           DWORD Flags) override {
        return private_.Set(refguid, pData, SizeOfData, Flags);
    }
    HRESULT GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override {
        return private_.Get(refguid, pData, pSizeOfData);
    }
    HRESULT FreePrivateData(REFGUID refguid) override { return private_.Free(refguid); }
    DWORD SetPriority(DWORD PriorityNew) override {
        DWORD old = priority_;
        if (pool_ == D3DPOOL_MANAGED) priority_ = PriorityNew;
        return old;
    }
    DWORD GetPriority() override { return priority_; }
    void PreLoad() override {}

    D3DPOOL Pool() const { return pool_; }

  protected:
    ZdSoftResource(SoftDevice* device, D3DPOOL pool) : device_(device), pool_(pool) {}

    SoftDevice* device_;
    D3DPOOL pool_;

  private:
    DWORD priority_ = 0;
    ZdPrivateData private_;
};

// How a surface came to be, which decides its reference counting and who may lock it.
enum ZdSurfaceRole : BYTE {
    ZD_SURFACE_IMAGE,        // CreateImageSurface (system memory)
    ZD_SURFACE_RENDERTARGET, // CreateRenderTarget
    ZD_SURFACE_DEPTH,        // CreateDepthStencilSurface
    ZD_SURFACE_LEVEL,        // a level of a texture; counts with its texture
    ZD_SURFACE_IMPLICIT,     // back buffer or automatic depth buffer; owned by the device
};

// Surface memory starts on a cache line, so that raster threads drawing tiles side by side never
// write to one line (a tile's rows are whole lines when the pitch is).
constexpr size_t kSurfaceAlignment = 64;
struct ZdSurfaceBitsFree {
    void operator()(BYTE* bits) const {
        ::operator delete[](bits, std::align_val_t(kSurfaceAlignment));
    }
};

class SoftSurface final : public ZdComObject<IDirect3DSurface8> {
  public:
    SoftSurface(SoftDevice* device, ZdSurfaceRole role, const ZdFormatInfo& format, UINT width,
                UINT height, DWORD usage, D3DPOOL pool, bool lockable, SoftTexture* container);
    ~SoftSurface() override;

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT SetPrivateData(REFGUID refguid, const void* pData, DWORD SizeOfData,
                           DWORD Flags) override;
    HRESULT GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
    HRESULT FreePrivateData(REFGUID refguid) override;
    HRESULT GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    const ZdFormatInfo& Format() const { return *format_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    UINT Pitch() const { return pitch_; }
    BYTE* Bits() { return bits_.get(); }
    ZdSurfaceRole Role() const { return role_; }
    D3DPOOL Pool() const { return pool_; }
    DWORD Usage() const { return usage_; }
    SoftTexture* Container() const { return container_; }
    // References held from outside the device (implicit surfaces only).
    ULONG OutsideReferences() const { return References(); }
    // Notes that the content changed (locks, copies, rendering).
    void MarkChanged();
    // Fills the whole surface with zero bytes.
    void ClearBits();
    // Depth buffers: true when the bits beside the depth (stencil and unused bits) hold one
    // value in every pixel, given in `value`; a depth clear may then write whole words.
    bool KnownSpareBits(DWORD* value) const {
        *value = spareBits_;
        return spareBitsKnown_;
    }
    void NoteSpareBits(bool known, DWORD value) {
        spareBitsKnown_ = known;
        spareBits_ = known ? value : 0;
    }

  private:
    void LastRelease() override;

    SoftDevice* device_;
    ZdSurfaceRole role_;
    const ZdFormatInfo* format_;
    UINT width_, height_, pitch_, rows_, size_;
    DWORD usage_;
    D3DPOOL pool_;
    bool lockable_;
    SoftTexture* container_;
    bool locked_ = false;
    bool writeLock_ = false;
    bool spareBitsKnown_ = true; // a new surface is all zeros
    DWORD spareBits_ = 0;
    std::unique_ptr<BYTE[], ZdSurfaceBitsFree> bits_;
    ZdPrivateData private_;
};

class SoftTexture final : public ZdSoftResource<IDirect3DTexture8> {
  public:
    SoftTexture(SoftDevice* device, const ZdFormatInfo& format, UINT width, UINT height,
                UINT levels, DWORD usage, D3DPOOL pool);
    ~SoftTexture() override;

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD LODNew) override;
    DWORD GetLOD() override;
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    HRESULT AddDirtyRect(const RECT* pDirtyRect) override;

    const ZdFormatInfo& Format() const { return *format_; }
    DWORD Usage() const { return usage_; }
    SoftSurface* Level(UINT i) const { return levels_[i]; }
    UINT LevelCount() const { return (UINT)levels_.size(); }
    uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }
    // The decoded copy that draws sample, rebuilt when the texture or its palette changed.
    std::shared_ptr<const ZdSampleImage> SampleImage(const PALETTEENTRY* palette,
                                                     uint64_t paletteVersion);

  private:
    const ZdFormatInfo* format_;
    DWORD usage_;
    DWORD lod_ = 0;
    std::vector<SoftSurface*> levels_;
    uint64_t version_ = 1;
    std::shared_ptr<const ZdSampleImage> sample_;
    uint64_t sampleVersion_ = 0, samplePaletteVersion_ = 0;
};

// The software-device objects behind the interfaces (null for other objects).
SoftSurface* ZdSoftSurface(IDirect3DSurface8* surface);
SoftTexture* ZdSoftTexture(IDirect3DBaseTexture8* texture);
