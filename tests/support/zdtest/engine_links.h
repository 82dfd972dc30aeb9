// Links for suites that start the engine without the renderer or the shell: engine start-up
// stops a program whose links are missing, so such a suite registers routines that do nothing
// in their place and the device choice without a dialog.
#pragma once

#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/scene/render_links.h"
#include "engine/startup.h"

// Fills every link still null; links a test or the renderer registered stay as they are.
inline void StandInMissingLinks() {
    ZD_DEVICE_LINKS& d = zdDeviceLinks;
    if (!d.endScene) d.endScene = [] {};
    if (!d.renderFaceList) d.renderFaceList = [](ZD_FACE*, ZD_VERTEX*, ZD_SCREEN_VERTEX*, int) {};
    if (!d.setFogColor) d.setFogColor = [](uint32_t) {};
    if (!d.enableFog) d.enableFog = [](int) {};
    if (!d.setFogRange) d.setFogRange = [](float, float) {};
    if (!d.initRenderMethods) d.initRenderMethods = [] {};
    if (!d.resetStreamSources) d.resetStreamSources = [] {};
    ZD_RENDER_LINKS& r = zdRenderLinks;
    if (!r.transformSegmentTree)
        r.transformSegmentTree = [](ZD_ENTITY*, ZD_SEGMENT*, const ZD_MATRIX*, const ZD_MATRIX*,
                                    const ZD_MATRIX*) {};
    if (!r.transformBillboardSegment)
        r.transformBillboardSegment = [](ZD_ENTITY*, ZD_SEGMENT*, const ZD_MATRIX*,
                                         const ZD_MATRIX*, const ZD_MATRIX*) {};
    if (!r.drawEntity) r.drawEntity = [](ZD_ENTITY*) {};
    if (!r.buildObjectTnl) r.buildObjectTnl = [](ZD_OBJECT*) {};
    if (!r.makeTnlBuffers) r.makeTnlBuffers = [](ZD_OBJECT*) {};
    if (!r.createEntityTnl) r.createEntityTnl = [](ZD_ENTITY*) {};
    if (!r.updateEntityLOD) r.updateEntityLOD = [](ZD_ENTITY*, int) {};
    if (!r.freeEntityTnl) r.freeEntityTnl = [](ZD_ENTITY*) {};
    if (!zdShellLinks.chooseD3DDevice) zdShellLinks.chooseD3DDevice = ZD_ChooseFirstDevice;
}
