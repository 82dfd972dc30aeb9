// The settings of the loaded level: one global record that the level file fills and the terrain
// editor's dialogs edit in place. Text fields are fixed-size and always NUL-terminated. Also the
// configuration the program gives the runtime before it starts.
#pragma once

#include <cstdint>

struct ZD_OBJECT;
struct ZD_ENTITY;

#define LEVEL_TEXTURE_RANGES 8
#define LEVEL_MAX_PACKAGES 512
#define LEVEL_MAX_FLARES 8

// One height range of the terrain texture generator.
struct TEXTURE_RANGE {
    uint8_t enabled;
    char textureFile[32];
    char slopeTextureFile[32];
    float lowerHeight; // height units: the dialog's 0..255 values x 256
    float upperHeight;
    float slopeThreshold;
    int32_t slopeEnable;
    // Run time: the RGBA pixels of the range texture and of the slope texture.
    uint8_t* pixels;
    int32_t width, height;
    uint8_t* slopePixels;
    int32_t slopeWidth, slopeHeight;
};

// The lens flare: up to eight additive sprites on the line from the sun through the screen
// centre.
struct LENS_FLARE {
    int32_t count; // run time: flares in use, from the names
    char textureNames[LEVEL_MAX_FLARES][32];
    float sunLocation[3]; // offset from the camera
    float scales[LEVEL_MAX_FLARES];
    float distances[LEVEL_MAX_FLARES];
    // Run time.
    float sunCameraPosition[3];
    ZD_OBJECT* sprites[LEVEL_MAX_FLARES];
    ZD_ENTITY* entities[LEVEL_MAX_FLARES];
    int32_t textureIndices[LEVEL_MAX_FLARES];
    int32_t materialIndices[LEVEL_MAX_FLARES];
    int32_t halfWidths[LEVEL_MAX_FLARES];
    int32_t halfHeights[LEVEL_MAX_FLARES];
    uint8_t enable;
};

// Music types of the level properties.
#define LEVEL_MUSIC_NONE 0
#define LEVEL_MUSIC_CD 1
#define LEVEL_MUSIC_FILE 2
#define LEVEL_MUSIC_SEGMENT 3

// A new level's tile scale and fractal expansion multiplier. The record holds them before any
// level file is read too, so that every setting starts inside its dialog's range (0 is neither a
// tile scale nor a multiplier): a file that does not give them keeps values it can be saved with.
#define LEVEL_DEFAULT_TILE_SCALE 1024
#define LEVEL_DEFAULT_FRACTAL_MULTIPLIER 16

struct LEVEL_SETTINGS {
    // Identity.
    char levelName[32];
    char levelFolder[256]; // run time: the folder that holds terrain.lvl
    // BSP.
    char bspFile[32];
    int32_t bspOnly; // non-zero: no height-field terrain
    // Texture generator.
    TEXTURE_RANGE ranges[LEVEL_TEXTURE_RANGES];
    int32_t fractalMultiplier = LEVEL_DEFAULT_FRACTAL_MULTIPLIER;
    // Terrain.
    int32_t tileScale = LEVEL_DEFAULT_TILE_SCALE; // world units per height-field cell
    int32_t heightScale;
    int32_t visibilityRadius; // cells
    // Fog.
    int32_t fogEnable; // bit 0
    uint8_t fogRed, fogGreen, fogBlue;
    uint32_t fogColor; // run time: the driver's colour value
    float fogNear;
    float fogFar;
    float fogExtra[2]; // stored, not used (a new level has 0 and 65535)
    // Unused.
    int32_t unused[2]; // stored, not used (a new level has 0 and 1)
    // Water.
    int32_t bumpWater;
    float waterHeight;
    float waterTextureScale;
    float waterOffsetU, waterOffsetV; // as the level file holds them: a save writes them back
    float waterScrollU, waterScrollV;
    float waterAlpha; // 0 to 255
    uint8_t washRed, washGreen, washBlue;
    char bumpWaterFile[128];
    char waterFile[128];
    // Run time: the water and sky objects.
    ZD_OBJECT* waterObject;
    ZD_ENTITY* waterEntity;
    ZD_OBJECT* skyCubeObject;
    ZD_ENTITY* skyCubeEntity;
    ZD_OBJECT* skyPlaneObject;
    ZD_ENTITY* skyPlaneEntity;
    // Sky.
    float cloudOffsetU, cloudOffsetV; // as the level file holds them: a save writes them back
    float cloudScrollU, cloudScrollV;
    float skyPlaneHeight;
    float skyPlaneScale;
    float skyPlaneAlpha; // 0 to 255
    float skyCubeScale;
    uint8_t skyCubeRed, skyCubeGreen, skyCubeBlue;
    uint8_t skyPlaneRed, skyPlaneGreen, skyPlaneBlue;
    uint8_t skyModulate; // bit 0
    float skyPlaneTextureScale;
    char skyCubeFile[128];
    char skyPlaneFile[128];
    // Lens flare.
    LENS_FLARE lensFlare;
    // Float wave.
    float waveAmplitudeX, waveAmplitudeZ;
    float wavePeriodX, wavePeriodZ;
    float waveSpeedX, waveSpeedZ;
    float waveOffsetX, waveOffsetZ; // run time
    // Run time: where the frames have scrolled the water (from its stored offsets) and the
    // clouds (from 0) to; the drawing reads these, so that Open then Save writes what was read.
    float scrolledWaterU, scrolledWaterV;
    float scrolledCloudU, scrolledCloudV;
    // Packages.
    char packages[LEVEL_MAX_PACKAGES][32];
    int32_t packageCount;
    // Level properties.
    int32_t musicType; // LEVEL_MUSIC_*
    int32_t cdTrack;
    char musicFile[128];
    int32_t detailTexturing; // 0 or 1
    float detailScale;
    char screenshot[128];
    char longName[128];
    char author[128];
    char description[1024];
};

// The settings of the loaded level.
extern LEVEL_SETTINGS& levelSettings;

// Filled by the program before InitTerrainEngine; nothing is read from files.
struct TERRAIN_ENGINE_CONFIG {
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t reservedCount; // kept for the program; the runtime reads nothing of it
    int32_t textureTableSize;
    int32_t materialTableSize;
    int32_t characterTypeCapacity;
    int32_t particlePoolSize;
    int32_t emitterPoolSize;
    int32_t soundSampleTableSize;
    int32_t soundInstanceTableSize;
    char packagesFolder[128];
    // TERRAIN_EDITOR_MODE: objects without a mesh show by their icon, every visibility class is
    // drawn, link lines and pointer icons exist; anything else is the game setting.
    int32_t editorMode;
};

// The value of TERRAIN_ENGINE_CONFIG.editorMode that the terrain editor runs with.
#define TERRAIN_EDITOR_MODE 1

extern TERRAIN_ENGINE_CONFIG& terrainEngineConfig;
