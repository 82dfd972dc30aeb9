// Error-result names and adapter selection.
#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/device/device_setup.h"

namespace {

// Each Direct3D result maps to its name and 0 reads "DD_OK"; general COM results such as E_FAIL
// (0x80004005) and E_OUTOFMEMORY (0x8007000E) fall through to "Unknown Error Code", as does 1.
TEST(D3DErrorString, NamesEveryKnownResult) {
    struct Case {
        HRESULT result;
        const char* name;
    } cases[] = {
        {0, "DD_OK"},
        {(HRESULT)0x88760818, "D3DERR_WRONGTEXTUREFORMAT"},
        {(HRESULT)0x88760819, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {(HRESULT)0x8876081A, "D3DERR_UNSUPPORTEDCOLORARG"},
        {(HRESULT)0x8876081B, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        {(HRESULT)0x8876081C, "D3DERR_UNSUPPORTEDALPHAARG"},
        {(HRESULT)0x8876081D, "D3DERR_TOOMANYOPERATIONS"},
        {(HRESULT)0x8876081E, "D3DERR_CONFLICTINGTEXTUREFILTER"},
        {(HRESULT)0x8876081F, "D3DERR_UNSUPPORTEDFACTORVALUE"},
        {(HRESULT)0x88760821, "D3DERR_CONFLICTINGRENDERSTATE"},
        {(HRESULT)0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {(HRESULT)0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
        {(HRESULT)0x88760827, "D3DERR_DRIVERINTERNALERROR"},
        {(HRESULT)0x88760866, "D3DERR_NOTFOUND"},
        {(HRESULT)0x88760867, "D3DERR_MOREDATA"},
        {(HRESULT)0x88760868, "D3DERR_DEVICELOST"},
        {(HRESULT)0x88760869, "D3DERR_DEVICENOTRESET"},
        {(HRESULT)0x8876086A, "D3DERR_NOTAVAILABLE"},
        {(HRESULT)0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
        {(HRESULT)0x8876086B, "D3DERR_INVALIDDEVICE"},
        {(HRESULT)0x8876086C, "D3DERR_INVALIDCALL"},
        {(HRESULT)0x8876086D, "D3DERR_DRIVERINVALIDCALL"},
        {(HRESULT)0x80004005, "Unknown Error Code"}, // the general results are not its own
        {(HRESULT)0x8007000E, "Unknown Error Code"},
        {1, "Unknown Error Code"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ZD_D3DErrorString(c.result), c.name);
}

// Clearing first keeps earlier tests' state out; the adapter count of 1 does not stop adapter 1's
// viewport from being used.
TEST(SelectDevice, ChoosesBetweenPrimaryAndSecondMonitorAdapters) {
    ZD_ClearEngineState();
    zdEngine.adapterCount = 1;
    zdEngine.adapterChoice = 0;
    zdEngine.secondAdapterChoice = 1;
    zdEngine.adapters[0].deviceViewport.Width = 640;
    zdEngine.adapters[1].deviceViewport.Width = 800;
    struct Case {
        int which;
        int adapter;
        DWORD width;
    } cases[] = {{0, 0, 640}, {1, 1, 800}, {5, 1, 800}};
    // Choice 0 takes adapterChoice, while 1 and 5 both take secondAdapterChoice; the chosen
    // adapter's viewport is copied into zdEngine and no back buffer is set.
    for (const Case& c : cases) {
        ZD_SelectDevice(c.which);
        EXPECT_EQ(zdEngine.currentAdapter, c.adapter) << c.which;
        EXPECT_EQ(zdEngine.deviceViewport.Width, c.width) << c.which;
        EXPECT_EQ(zdEngine.backBuffer, nullptr);
    }
}

} // namespace
