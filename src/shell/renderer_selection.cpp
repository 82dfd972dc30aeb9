// Renderer selection.
#include "shell/renderer_selection.h"

#include "engine/core/engine_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"

void UseDirect3D() {
    zdEngine.renderMode = ZD_RENDER_D3D;
}

void SelectRenderer() {
    // A render mode of 0 or Direct3D is replaced by what EnumDisplaymodes returns; any other mode
    // is kept and installs no driver.
    if (zdEngine.renderMode == ZD_RENDER_D3D || zdEngine.renderMode == 0)
        zdEngine.renderMode = EnumDisplaymodes();
    if (zdEngine.renderMode == ZD_RENDER_D3D) ZD_InstallD3DDriver();
}
