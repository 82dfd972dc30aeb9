// The Direct3D object of the software device: adapters, display modes, format checks and
// capabilities, all answered from the device profile it was created with.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/profiles.h"
#include "platform/win32/com_object.h"

// Each of its answers comes from the copy of a ZdDeviceProfile it holds; no method shown changes
// that copy.
class SoftDirect3D final : public ZdComObject<IDirect3D8> {
  public:
    // The profile is copied into profile_, so the caller's object need not outlive this one.
    explicit SoftDirect3D(const ZdDeviceProfile& profile) : profile_(profile) {}

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    HRESULT RegisterSoftwareDevice(void* pInitializeFunction) override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                 D3DADAPTER_IDENTIFIER8* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter) override;
    HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                            D3DFORMAT BackBufferFormat, BOOL Windowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                              DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                       BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat,
                                   D3DFORMAT DepthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override;
    HMONITOR GetAdapterMonitor(UINT Adapter) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                         DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override;

    // Read-only view of the copy this object answers from.
    const ZdDeviceProfile& Profile() const { return profile_; }
    // True when a device type is one this object creates (HAL or REF).
    static bool KnownType(D3DDEVTYPE type) {
        return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF;
    }

  private:
    // Private, so outside code can neither delete the object nor make it a local; it is made with
    // new, as Direct3DCreate8 does.
    ~SoftDirect3D() = default;

    // Holds the adapter count, modes, format lists, caps and identifier that every query reads.
    ZdDeviceProfile profile_;
};
