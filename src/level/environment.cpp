// The level fog, and the environment calls the level makes while water and sky are not made.
#include "level/environment.h"

#include "engine/core/engine_state.h"
#include "engine/device/driver_table.h"
#include "engine/textures/texture_formats.h"
#include "level/level_settings.h"

ENVIRONMENT_STATE environmentState = {nullptr, nullptr, nullptr, nullptr, -1, -1};

void ResetEnvironmentState() {
    environmentState = ENVIRONMENT_STATE{nullptr, nullptr, nullptr, nullptr, -1, -1};
}

void CreateEnvironment() {}

void FreeEnvironment() {}

// Until the sky is made, the frame starts from the fog colour.
void DrawSky() {
    const LEVEL_SETTINGS& s = levelSettings;
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(s.fogRed, s.fogGreen, s.fogBlue));
    zdDriver.ZDGFX_ClearViewport(&zdEngine.currentViewport);
}

void DrawWater() {}

void DrawWash() {}

void BeginReflection() {}

void EndReflection() {}

void RestoreLevelFog() {
    const LEVEL_SETTINGS& s = levelSettings;
    if (!zdDriver.ZD_EnableFog) return;
    if (!(s.fogEnable & 1)) {
        zdDriver.ZD_EnableFog(0);
        return;
    }
    zdDriver.ZD_SetFogColor((uint32_t)zdDriver.ZDGFX_MakeColor(s.fogRed, s.fogGreen, s.fogBlue));
    zdDriver.ZD_SetFogRange(s.fogNear, s.fogFar);
    zdDriver.ZD_EnableFog(1);
}

bool BumpWaterFormatAvailable() {
    return zdTextureFormats.formatU8V8 != -1;
}
