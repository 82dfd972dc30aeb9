// The limits of the level's settings: the range of every setting that a terrain-editor dialog
// edits (Terrain Properties, the Environment Properties pages, Lens Flare Properties, Level
// Properties and the Terrain Texture Generator). The dialogs take their ranges from this one
// table, and the level file reader holds a file to the same ranges, so that no value a dialog
// would refuse enters a level by way of a file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/files/instance_values.h"
#include "level/objects/level_settings.h"

// The largest magnitude of a real setting without a narrower range: the object sheets' limit.
#define LEVEL_VALUE_LIMIT INSTANCE_VALUE_LIMIT
// The terrain's dimensions: a height byte times the height scale, and a cell's corner times the
// tile scale, stay far inside 32 bits.
#define LEVEL_TILE_SCALE_MAX 65536
#define LEVEL_HEIGHT_SCALE_MAX 65536
// The widest window of cells around the camera: as wide as the largest map.
#define LEVEL_VISIBILITY_RADIUS_MAX 1024
// The texture generator's ranges are heights of the height field, a byte times 256.
#define LEVEL_RANGE_HEIGHT_MAX 65535.0
// The generator's multiplier enlarges the height field to at most the terrain texture's side.
#define LEVEL_FRACTAL_MULTIPLIER_MAX 2048

// What a limited setting holds.
enum LEVEL_LIMIT_KIND {
    LIMIT_INTEGER, // an i32
    LIMIT_REAL,    // an f32, which must also be a finite number
};

// One setting of LEVEL_SETTINGS, or `count` of them `stride` bytes apart, and the range they
// take.
struct LEVEL_SETTING_LIMIT {
    size_t offset; // of the (first) setting in LEVEL_SETTINGS
    LEVEL_LIMIT_KIND kind;
    const char* label; // as its dialog names it; with several, "%d" takes the element's number
    const char* place; // where the dialog shows it
    double low, high;  // the range, bounds included
    int count = 1;
    size_t stride = 0;
    int firstNumber = 0; // how the dialog numbers the first element
};

#define LEVEL_LIMIT_AT(member) offsetof(LEVEL_SETTINGS, member)
#define LEVEL_LIMIT(member, kind, label, place, low, high)                                         \
    { LEVEL_LIMIT_AT(member), kind, label, place, low, high }
#define LEVEL_LIMITS(member, kind, label, place, low, high, count, stride, first)                  \
    { LEVEL_LIMIT_AT(member), kind, label, place, low, high, count, stride, first }
#define LEVEL_TERRAIN_PLACE "in Terrain Properties"
#define LEVEL_SKY_PLACE "on the Sky page of Environment Properties"
#define LEVEL_WATER_PLACE "on the Water page of Environment Properties"
#define LEVEL_FLARE_PLACE "in Lens Flare Properties"
#define LEVEL_PROPERTIES_PLACE "in Level Properties"
#define LEVEL_GENERATOR_PLACE "in the Terrain Texture Generator"
#define LEVEL_REAL(member, label, place)                                                           \
    LEVEL_LIMIT(member, LIMIT_REAL, label, place, -LEVEL_VALUE_LIMIT, LEVEL_VALUE_LIMIT)

inline constexpr LEVEL_SETTING_LIMIT levelSettingLimits[] = {
    LEVEL_LIMIT(tileScale, LIMIT_INTEGER, "Tile Scale", LEVEL_TERRAIN_PLACE, 1,
                LEVEL_TILE_SCALE_MAX),
    LEVEL_LIMIT(heightScale, LIMIT_INTEGER, "Height Scale", LEVEL_TERRAIN_PLACE, 0,
                LEVEL_HEIGHT_SCALE_MAX),
    LEVEL_LIMIT(visibilityRadius, LIMIT_INTEGER, "Visibility Radius", LEVEL_TERRAIN_PLACE, 0,
                LEVEL_VISIBILITY_RADIUS_MAX),
    // The fog sliders move in steps of 4 up to 65532; a new level's far fog is 65535.
    LEVEL_LIMIT(fogNear, LIMIT_REAL, "Fog Near", LEVEL_TERRAIN_PLACE, 0, LEVEL_VALUE_LIMIT),
    LEVEL_LIMIT(fogFar, LIMIT_REAL, "Fog Far", LEVEL_TERRAIN_PLACE, 0, LEVEL_VALUE_LIMIT),
    LEVEL_REAL(skyCubeScale, "Sky Cube Scale", LEVEL_SKY_PLACE),
    LEVEL_REAL(skyPlaneScale, "Sky Plane Scale", LEVEL_SKY_PLACE),
    LEVEL_REAL(skyPlaneHeight, "Sky Plane Height", LEVEL_SKY_PLACE),
    LEVEL_REAL(cloudScrollU, "U Scroll Speed", LEVEL_SKY_PLACE),
    LEVEL_REAL(cloudScrollV, "V Scroll Speed", LEVEL_SKY_PLACE),
    LEVEL_LIMIT(skyPlaneAlpha, LIMIT_REAL, "Alpha", LEVEL_SKY_PLACE, 0, 255),
    LEVEL_REAL(skyPlaneTextureScale, "Texture Scale", LEVEL_SKY_PLACE),
    LEVEL_REAL(waterTextureScale, "Scale", LEVEL_WATER_PLACE),
    LEVEL_REAL(waterHeight, "Height", LEVEL_WATER_PLACE),
    LEVEL_REAL(waterScrollU, "U Scroll Speed", LEVEL_WATER_PLACE),
    LEVEL_REAL(waterScrollV, "V Scroll Speed", LEVEL_WATER_PLACE),
    LEVEL_LIMIT(waterAlpha, LIMIT_REAL, "Alpha", LEVEL_WATER_PLACE, 0, 255),
    LEVEL_REAL(waveAmplitudeX, "X Amplitude", LEVEL_WATER_PLACE),
    LEVEL_REAL(wavePeriodX, "X Period", LEVEL_WATER_PLACE),
    LEVEL_REAL(waveSpeedX, "X Speed", LEVEL_WATER_PLACE),
    LEVEL_REAL(waveAmplitudeZ, "Z Amplitude", LEVEL_WATER_PLACE),
    LEVEL_REAL(wavePeriodZ, "Z Period", LEVEL_WATER_PLACE),
    LEVEL_REAL(waveSpeedZ, "Z Speed", LEVEL_WATER_PLACE),
    LEVEL_REAL(lensFlare.sunLocation[0], "Location X", LEVEL_FLARE_PLACE),
    LEVEL_REAL(lensFlare.sunLocation[1], "Location Y", LEVEL_FLARE_PLACE),
    LEVEL_REAL(lensFlare.sunLocation[2], "Location Z", LEVEL_FLARE_PLACE),
    LEVEL_LIMITS(lensFlare.scales, LIMIT_REAL, "Flare %d Scale", LEVEL_FLARE_PLACE,
                 -LEVEL_VALUE_LIMIT, LEVEL_VALUE_LIMIT, LEVEL_MAX_FLARES, sizeof(float), 0),
    LEVEL_LIMITS(lensFlare.distances, LIMIT_REAL, "Flare %d Distance", LEVEL_FLARE_PLACE,
                 -LEVEL_VALUE_LIMIT, LEVEL_VALUE_LIMIT, LEVEL_MAX_FLARES, sizeof(float), 0),
    // Audio CDs number their tracks up to 99.
    LEVEL_LIMIT(cdTrack, LIMIT_INTEGER, "CD Track #", LEVEL_PROPERTIES_PLACE, 0, 99),
    LEVEL_REAL(detailScale, "Detail Scale", LEVEL_PROPERTIES_PLACE),
    LEVEL_LIMITS(ranges[0].lowerHeight, LIMIT_REAL, "Range %d Lower", LEVEL_GENERATOR_PLACE, 0,
                 LEVEL_RANGE_HEIGHT_MAX, LEVEL_TEXTURE_RANGES, sizeof(TEXTURE_RANGE), 1),
    LEVEL_LIMITS(ranges[0].upperHeight, LIMIT_REAL, "Range %d Upper", LEVEL_GENERATOR_PLACE, 0,
                 LEVEL_RANGE_HEIGHT_MAX, LEVEL_TEXTURE_RANGES, sizeof(TEXTURE_RANGE), 1),
    LEVEL_LIMIT(fractalMultiplier, LIMIT_INTEGER, "Fractal Expansion Multiplier",
                LEVEL_GENERATOR_PLACE, 1, LEVEL_FRACTAL_MULTIPLIER_MAX),
};

// The limit of the setting at `offset` of LEVEL_SETTINGS (the first of its elements). Used in
// constant expressions by the dialogs' field tables: a setting without a limit does not compile.
constexpr const LEVEL_SETTING_LIMIT& LevelSettingLimit(size_t offset) {
    for (const LEVEL_SETTING_LIMIT& limit : levelSettingLimits)
        if (limit.offset == offset) return limit;
    throw "the setting has no limit";
}

// Whether a value lies inside the limit's range; NaN lies in none.
bool LevelValueInLimit(const LEVEL_SETTING_LIMIT& limit, double value);
// Element `element` of the limit's settings, as a number.
double LevelSettingValue(const LEVEL_SETTINGS& settings, const LEVEL_SETTING_LIMIT& limit,
                         int element);
// The first setting lying at bytes [from, to) of LEVEL_SETTINGS that is outside its limit: its
// limit, with the element in `element`; null when all are inside.
const LEVEL_SETTING_LIMIT* LevelSettingOutsideLimit(const LEVEL_SETTINGS& settings, size_t from,
                                                    size_t to, int* element);
// How messages give element `element` of the limit's settings: its name ("Height on the Water
// page of Environment Properties"), its value in `settings` (whole numbers with all their digits,
// others short) and the range ("a whole number from 0 to 65536").
struct LEVEL_LIMIT_WORDS {
    char name[160];
    char value[64];
    char range[96];
};
LEVEL_LIMIT_WORDS LevelLimitWords(const LEVEL_SETTINGS& settings, const LEVEL_SETTING_LIMIT& limit,
                                  int element);
