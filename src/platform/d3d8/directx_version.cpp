// The installed DirectX version.
#include "platform/d3d8/directx_version.h"

namespace {
int g_versionOverride = 0;
}

int ZdInstalledDirectXVersion() {
    // An override of 0 means none, so 0x0800, version 8.0, is the default answer.
    return g_versionOverride ? g_versionOverride : 0x0800;
}

void ZdSetInstalledDirectXVersion(int version) {
    g_versionOverride = version;
}
