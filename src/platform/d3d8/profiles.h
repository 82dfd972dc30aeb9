// Device profiles: what the Direct3D object reports and accepts (capabilities, adapters, display
// modes, formats). The default is a capable card of the Direct3D 8 generation; tests switch to
// weaker profiles to reach the fallback paths of their callers.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

struct ZdDeviceProfile {
    std::string name;
    D3DCAPS8 caps; // DeviceType and AdapterOrdinal are set per query
    D3DADAPTER_IDENTIFIER8 identifier;
    UINT adapterCount;
    D3DDISPLAYMODE desktopMode;
    std::vector<D3DDISPLAYMODE> modes;     // in the order EnumAdapterModes gives them
    std::vector<D3DFORMAT> displayFormats; // formats a display (and a windowed desktop) may use
    std::vector<D3DFORMAT> textureFormats; // textures and image surfaces
    std::vector<D3DFORMAT> renderTargetFormats;
    std::vector<D3DFORMAT> depthFormats;
    DWORD textureArgs;           // bit (1 << D3DTA_xxx) for each argument selector
    bool argumentModifiers;      // COMPLEMENT and ALPHAREPLICATE accepted
    bool depthMatchesColourBits; // depth buffers only with a colour of equal width
    UINT textureMemory;          // bytes GetAvailableTextureMem reports
};

// The default profile (see the top of this file).
ZdDeviceProfile ZdDefaultDeviceProfile();
// Variants of the default profile for tests of the fallback paths.
ZdDeviceProfile ZdProfileWithStages(DWORD blendStages, DWORD simultaneousTextures);
ZdDeviceProfile ZdProfileSingleTexture();
ZdDeviceProfile ZdProfileWithoutBump();
ZdDeviceProfile ZdProfileWithoutFormat(D3DFORMAT format);
ZdDeviceProfile ZdProfileWithoutWindow();
ZdDeviceProfile ZdProfileWithoutOperation(D3DTEXTUREOP op);
// The default card with other shader versions (0: no shaders of that kind in hardware).
ZdDeviceProfile ZdProfileWithShaderVersions(DWORD vertexShaderVersion, DWORD pixelShaderVersion);

// The profile that Direct3DCreate8 copies into each new Direct3D object.
void ZdSetDeviceProfile(const ZdDeviceProfile& profile);
const ZdDeviceProfile& ZdActiveDeviceProfile();

// A Direct3D object with a given profile, whatever the active one is.
IDirect3D8* ZdCreateDirect3DWithProfile(const ZdDeviceProfile& profile);

// True when the list holds the format.
bool ZdProfileHas(const std::vector<D3DFORMAT>& list, D3DFORMAT format);
