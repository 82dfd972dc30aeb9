// Surfaces and textures of the software device.
#include "platform/d3d8/resources.h"

#include <cstring>

#include "platform/d3d8/device.h"

// ---- Private data ----

ZdPrivateData::~ZdPrivateData() {
    // Each object entry holds the one reference that Set took with AddRef, and it is dropped here;
    // byte entries own their copied bytes and need nothing.
    for (Entry& e : entries_)
        if (e.object) e.object->Release();
}

HRESULT ZdPrivateData::Set(REFGUID guid, const void* data, DWORD size, DWORD flags) {
    // Null data is accepted only with size zero, which stores an empty byte entry.
    if (!data && size != 0) return D3DERR_INVALIDCALL;
    // Any earlier entry for the same guid is removed first, releasing its object, so each guid has
    // at most one entry; NOTFOUND from Free is expected for a new guid and ignored.
    Free(guid);
    Entry e{guid, {}, nullptr};
    if (flags & D3DSPD_IUNKNOWN) {
        // For object entries, data points at the IUnknown pointer itself, so size must be exactly
        // one pointer, e.g. 8 on a 64-bit build; a stored null pointer later reads back with size
        // zero.
        if (size != sizeof(IUnknown*) || !data) return D3DERR_INVALIDCALL;
        e.object = *static_cast<IUnknown* const*>(data);
        if (e.object) e.object->AddRef();
    } else {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        e.bytes.assign(bytes, bytes + size);
    }
    entries_.push_back(std::move(e));
    return D3D_OK;
}

// Get reports the needed size in *size and returns D3D_OK when data is null, which lets a caller
// query first and then allocate.
HRESULT ZdPrivateData::Get(REFGUID guid, void* data, DWORD* size) const {
    if (!size) return D3DERR_INVALIDCALL;
    for (const Entry& e : entries_) {
        if (!(e.guid == guid)) continue;
        DWORD needed = e.object ? (DWORD)sizeof(IUnknown*) : (DWORD)e.bytes.size();
        // For example, with 12 bytes stored and *size 8, *size becomes 12 and D3DERR_MOREDATA is
        // returned without copying.
        if (!data || *size < needed) {
            *size = needed;
            return data ? D3DERR_MOREDATA : D3D_OK;
        }
        if (e.object) {
            // The caller receives its own reference to the object and must release it.
            e.object->AddRef();
            memcpy(data, &e.object, sizeof(IUnknown*));
        } else if (needed) {
            memcpy(data, e.bytes.data(), needed);
        }
        *size = needed;
        return D3D_OK;
    }
    return D3DERR_NOTFOUND;
}

// Only the first matching entry is removed, and with it its object reference.
HRESULT ZdPrivateData::Free(REFGUID guid) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!(entries_[i].guid == guid)) continue;
        if (entries_[i].object) entries_[i].object->Release();
        entries_.erase(entries_.begin() + (long)i);
        return D3D_OK;
    }
    return D3DERR_NOTFOUND;
}

// ---- Surfaces ----

SoftSurface::SoftSurface(SoftDevice* device, ZdSurfaceRole role, const ZdFormatInfo& format,
                         UINT width, UINT height, DWORD usage, D3DPOOL pool, bool lockable,
                         SoftTexture* container)
    : ZdComObject(role == ZD_SURFACE_IMPLICIT || role == ZD_SURFACE_LEVEL ? 0 : 1), device_(device),
      role_(role), format_(&format), width_(width), height_(height), usage_(usage), pool_(pool),
      lockable_(lockable), container_(container) {
    // ZdLevelSize fills the row pitch, row count and total byte size for this format and size.
    ZdLevelSize(format, width, height, &pitch_, &rows_, &size_);
    // The buffer is aligned to kSurfaceAlignment and zero-filled, and at least one byte is
    // allocated so bits_ is never null.
    bits_.reset(new (std::align_val_t(kSurfaceAlignment)) BYTE[size_ ? size_ : 1]());
    // Only standalone surfaces count in their pool here; level surfaces are counted through their
    // texture, and implicit surfaces through AddRef.
    if (role != ZD_SURFACE_LEVEL && role != ZD_SURFACE_IMPLICIT) device_->ResourceBorn(pool);
}

// Mirrors the counting in the constructor.
SoftSurface::~SoftSurface() {
    if (role_ != ZD_SURFACE_LEVEL && role_ != ZD_SURFACE_IMPLICIT) device_->ResourceDied(pool_);
}

HRESULT SoftSurface::QueryInterface(REFIID riid, void** ppvObj) {
    return QueryThis(riid, ppvObj, {&IID_IDirect3DSurface8});
}

ULONG SoftSurface::AddRef() {
    // Level surfaces share their texture's reference count, so a held level keeps the whole
    // texture alive.
    if (container_) return container_->AddRef();
    // Outside references to the device's own surfaces keep the device alive.
    if (role_ == ZD_SURFACE_IMPLICIT && References() == 0) device_->ResourceBorn(D3DPOOL_SYSTEMMEM);
    return ZdComObject::AddRef();
}

ULONG SoftSurface::Release() {
    if (container_) return container_->Release();
    return ZdComObject::Release();
}

// Implicit surfaces belong to the device and are never deleted here; their last outside release
// only undoes the ResourceBorn from AddRef.
void SoftSurface::LastRelease() {
    if (role_ == ZD_SURFACE_IMPLICIT)
        device_->ResourceDied(D3DPOOL_SYSTEMMEM);
    else
        delete this;
}

// The caller gets an added reference to the device.
HRESULT SoftSurface::GetDevice(IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *ppDevice = device_;
    return D3D_OK;
}

HRESULT SoftSurface::SetPrivateData(REFGUID refguid, const void* pData, DWORD SizeOfData,
                                    DWORD Flags) {
    return private_.Set(refguid, pData, SizeOfData, Flags);
}

HRESULT SoftSurface::GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) {
    return private_.Get(refguid, pData, pSizeOfData);
}

HRESULT SoftSurface::FreePrivateData(REFGUID refguid) {
    return private_.Free(refguid);
}

// Level surfaces answer with their texture; other surfaces pass riid to the device.
HRESULT SoftSurface::GetContainer(REFIID riid, void** ppContainer) {
    if (!ppContainer) return D3DERR_INVALIDCALL;
    if (container_) return container_->QueryInterface(riid, ppContainer);
    return device_->QueryInterface(riid, ppContainer);
}

HRESULT SoftSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = format_->format;
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    pDesc->Size = size_;
    pDesc->MultiSampleType = D3DMULTISAMPLE_NONE;
    pDesc->Width = width_;
    pDesc->Height = height_;
    return D3D_OK;
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    // A surface can be locked only when lockable, and only once at a time.
    if (!pLockedRect || locked_ || !lockable_) return D3DERR_INVALIDCALL;
    RECT r = {0, 0, (LONG)width_, (LONG)height_};
    if (pRect) {
        r = *pRect;
        // The rect is exclusive on its right and bottom sides: on a 64-wide surface, right 64 is
        // accepted and 65 rejected.
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
            r.right > (LONG)width_ || r.bottom > (LONG)height_)
            return D3DERR_INVALIDCALL;
        // Compressed formats lock whole 4 x 4 blocks.
        if (format_->kind == ZD_FORMAT_COMPRESSED && ((r.left | r.top) & 3))
            return D3DERR_INVALIDCALL;
    }
    // Pending rendering into this surface finishes before the CPU sees its bits.
    device_->FlushIfRendering(this);
    size_t offset;
    // With 4 bytes per pixel, top 3 and left 5 give 3*pitch+20; a compressed rect at left 8, top 4
    // gives 1*pitch+2*blockBytes.
    if (format_->kind == ZD_FORMAT_COMPRESSED)
        offset = (size_t)(r.top / 4) * pitch_ + (size_t)(r.left / 4) * format_->blockBytes;
    else
        offset = (size_t)r.top * pitch_ + (size_t)r.left * format_->bytesPerPixel;
    pLockedRect->pBits = bits_.get() + offset;
    // The pitch is that of the full surface, whatever rect was locked.
    pLockedRect->Pitch = (INT)pitch_;
    locked_ = true;
    // Read-only locks leave the surface unmarked when unlocked.
    writeLock_ = !(Flags & D3DLOCK_READONLY);
    return D3D_OK;
}

HRESULT SoftSurface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (writeLock_) MarkChanged();
    return D3D_OK;
}

// The change is also passed up to the containing texture, if any.
void SoftSurface::MarkChanged() {
    NoteSpareBits(false, 0);
    if (container_) container_->MarkChanged();
}

void SoftSurface::ClearBits() {
    // Zeroes all size_ bytes.
    memset(bits_.get(), 0, size_);
    NoteSpareBits(true, 0);
}

IDirect3DDevice8* ZdDeviceInterface(SoftDevice* device) {
    return device;
}

// ---- Textures ----

SoftTexture::SoftTexture(SoftDevice* device, const ZdFormatInfo& format, UINT width, UINT height,
                         UINT levels, DWORD usage, D3DPOOL pool)
    : ZdSoftResource(device, pool), format_(&format), usage_(usage) {
    // Default-pool textures cannot be locked unless dynamic; render targets are drawn into.
    bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
    // Each level halves the width and height, clamped at 1: a 256x64 texture with 9 levels ends
    // with 4x1, 2x1 and 1x1.
    for (UINT i = 0; i < levels; ++i) {
        UINT w = width >> i, h = height >> i;
        levels_.push_back(new SoftSurface(device, ZD_SURFACE_LEVEL, format, w ? w : 1, h ? h : 1,
                                          usage, pool, lockable, this));
    }
    // The texture counts once in its pool, covering all its levels.
    device_->ResourceBorn(pool);
}

SoftTexture::~SoftTexture() {
    // Levels are deleted directly, since their AddRef and Release go to the texture rather than to
    // their own count.
    for (SoftSurface* s : levels_) delete s;
    device_->ResourceDied(pool_);
}

HRESULT SoftTexture::QueryInterface(REFIID riid, void** ppvObj) {
    return QueryThis(riid, ppvObj,
                     {&IID_IDirect3DResource8, &IID_IDirect3DBaseTexture8, &IID_IDirect3DTexture8});
}

DWORD SoftTexture::SetLOD(DWORD LODNew) {
    DWORD old = lod_;
    // Only managed textures store the LOD, clamped to the last level: with 5 levels, SetLOD(9)
    // stores 4; the previous value is returned either way.
    if (pool_ == D3DPOOL_MANAGED) lod_ = LODNew < LevelCount() ? LODNew : LevelCount() - 1;
    return old;
}

DWORD SoftTexture::GetLOD() {
    return lod_;
}

DWORD SoftTexture::GetLevelCount() {
    return LevelCount();
}

HRESULT SoftTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (Level >= LevelCount()) return D3DERR_INVALIDCALL;
    return levels_[Level]->GetDesc(pDesc);
}

HRESULT SoftTexture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) {
    if (Level >= LevelCount() || !ppSurfaceLevel) return D3DERR_INVALIDCALL;
    // The reference is taken on the texture, because the level forwards its Release to the
    // texture.
    AddRef();
    *ppSurfaceLevel = levels_[Level];
    return D3D_OK;
}

HRESULT SoftTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                              DWORD Flags) {
    if (Level >= LevelCount()) return D3DERR_INVALIDCALL;
    return levels_[Level]->LockRect(pLockedRect, pRect, Flags);
}

HRESULT SoftTexture::UnlockRect(UINT Level) {
    if (Level >= LevelCount()) return D3DERR_INVALIDCALL;
    return levels_[Level]->UnlockRect();
}

// The rect is ignored and the whole texture is marked changed.
HRESULT SoftTexture::AddDirtyRect(const RECT*) {
    MarkChanged();
    return D3D_OK;
}

std::shared_ptr<const ZdSampleImage> SoftTexture::SampleImage(const PALETTEENTRY* palette,
                                                              uint64_t paletteVersion) {
    bool paletted = format_->kind == ZD_FORMAT_PALETTE;
    // The cached image is reused while version_ is unchanged and, for paletted formats only, the
    // palette version is unchanged as well.
    if (sample_ && sampleVersion_ == version_ &&
        (!paletted || samplePaletteVersion_ == paletteVersion))
        return sample_;
    // Levels drawn into are finished before they are decoded.
    for (SoftSurface* s : levels_) device_->FlushIfRendering(s);
    // Each level is passed to the decoder as its bits, pitch, width and height.
    std::vector<ZdSourceLevel> levels;
    for (SoftSurface* s : levels_)
        levels.push_back({s->Bits(), s->Pitch(), s->Width(), s->Height()});
    sample_ = ZdDecodeTexture(*format_, levels, palette);
    // These versions are stored so the next call can tell whether the cache is still current.
    sampleVersion_ = version_;
    samplePaletteVersion_ = paletteVersion;
    return sample_;
}

// The dynamic_cast yields null for surfaces of any other type.
SoftSurface* ZdSoftSurface(IDirect3DSurface8* surface) {
    return dynamic_cast<SoftSurface*>(surface);
}

SoftTexture* ZdSoftTexture(IDirect3DBaseTexture8* texture) {
    return dynamic_cast<SoftTexture*>(texture);
}
