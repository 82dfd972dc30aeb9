// The level file's chunk table: one row per payload field, read and written by the same rows.
#include "level/files/level_chunks.h"

#include <cstring>

#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"

namespace {

// Rows hold byte offsets into the record rather than pointers, so one constant table serves
// packing from any LEVEL_SETTINGS or OBJECT_INSTANCE and unpacking into it.
#define S(field) offsetof(LEVEL_SETTINGS, field)
#define I(field) offsetof(OBJECT_INSTANCE, field)
// A plain run copied once (repeat 1, both strides 0) as raw bytes; TEXT marks the same run as
// text, so packing stops at its terminator and unpacking forces a terminator into its last byte.
#define FIELD(at, size, member)                                                                    \
    { at, size, member, false, 1, 0, 0 }
#define TEXT(at, size, member)                                                                     \
    { at, size, member, true, 1, 0, 0 }
// Counts elements from sizeof, so it works only on a true array, never on a pointer.
#define ROWS(n) (int32_t)(sizeof(n) / sizeof(n[0]))

const LEVEL_CHUNK_FIELD tileScale[] = {FIELD(0, 4, S(tileScale))};
const LEVEL_CHUNK_FIELD heightScale[] = {FIELD(0, 4, S(heightScale))};
const LEVEL_CHUNK_FIELD visibility[] = {FIELD(0, 4, S(visibilityRadius))};
const LEVEL_CHUNK_FIELD unused2[] = {FIELD(0, 4, S(unused[1]))};
// A 4-byte flag, then the 32-byte file name at offset 4: 4 + 32 = 36, the size the chunk row
// gives.
const LEVEL_CHUNK_FIELD bsp[] = {FIELD(0, 4, S(bspOnly)), TEXT(4, 32, S(bspFile))};
// The three colour bytes sit at 12 to 14, so the two extra reals start at the odd offset 15 and
// the payload ends at 15 + 4 + 4 = 23; the copies are bytewise, so alignment does not matter.
const LEVEL_CHUNK_FIELD fog[] = {
    FIELD(0, 4, S(fogEnable)),    FIELD(4, 4, S(fogNear)),      FIELD(8, 4, S(fogFar)),
    FIELD(12, 1, S(fogRed)),      FIELD(13, 1, S(fogGreen)),    FIELD(14, 1, S(fogBlue)),
    FIELD(15, 4, S(fogExtra[0])), FIELD(19, 4, S(fogExtra[1])),
};
const LEVEL_CHUNK_FIELD unused1[] = {FIELD(0, 4, S(unused[0]))};
const LEVEL_CHUNK_FIELD water[] = {
    FIELD(0, 4, S(bumpWater)),     FIELD(4, 4, S(waterHeight)),   FIELD(8, 4, S(waterTextureScale)),
    FIELD(12, 4, S(waterOffsetU)), FIELD(16, 4, S(waterOffsetV)), FIELD(20, 4, S(waterScrollU)),
    FIELD(24, 4, S(waterScrollV)), FIELD(28, 4, S(waterAlpha)),   TEXT(32, 128, S(bumpWaterFile)),
    TEXT(160, 128, S(waterFile)),
};
const LEVEL_CHUNK_FIELD sky[] = {
    FIELD(0, 4, S(skyPlaneHeight)),  FIELD(4, 4, S(skyPlaneScale)),  FIELD(8, 4, S(skyCubeScale)),
    FIELD(12, 4, S(cloudOffsetU)),   FIELD(16, 4, S(cloudOffsetV)),  FIELD(20, 4, S(cloudScrollU)),
    FIELD(24, 4, S(cloudScrollV)),   FIELD(28, 4, S(skyPlaneAlpha)), TEXT(32, 128, S(skyCubeFile)),
    TEXT(160, 128, S(skyPlaneFile)),
};
const LEVEL_CHUNK_FIELD skyColours[] = {
    FIELD(0, 1, S(skyCubeRed)),  FIELD(1, 1, S(skyCubeGreen)),  FIELD(2, 1, S(skyCubeBlue)),
    FIELD(3, 1, S(skyPlaneRed)), FIELD(4, 1, S(skyPlaneGreen)), FIELD(5, 1, S(skyPlaneBlue)),
    FIELD(6, 1, S(skyModulate)),
};
const LEVEL_CHUNK_FIELD wash[] = {FIELD(0, 1, S(washRed)), FIELD(1, 1, S(washGreen)),
                                  FIELD(2, 1, S(washBlue))};
const LEVEL_CHUNK_FIELD skyTextureScale[] = {FIELD(0, 4, S(skyPlaneTextureScale))};
// Eight records of 81 bytes, one per height range.
#define RANGE(at, size, field, text)                                                               \
    { at, size, S(ranges[0].field), text, LEVEL_TEXTURE_RANGES, 81, sizeof(TEXTURE_RANGE) }
// Each RANGE row repeats once per height range, 81 bytes apart in the payload and
// sizeof(TEXTURE_RANGE) apart in the record. For example, range 2's upper height lies at 2 x 81 +
// 69 = 231. The eight records end at 648, where the fractal multiplier takes the last 4 bytes of
// 652.
const LEVEL_CHUNK_FIELD textureRanges[] = {
    RANGE(0, 1, enabled, false),           RANGE(1, 32, textureFile, true),
    RANGE(33, 32, slopeTextureFile, true), RANGE(65, 4, lowerHeight, false),
    RANGE(69, 4, upperHeight, false),      RANGE(73, 4, slopeThreshold, false),
    RANGE(77, 4, slopeEnable, false),      FIELD(648, 4, S(fractalMultiplier)),
};
// The sun, then eight flare records of 40 bytes: name, distance, scale.
const LEVEL_CHUNK_FIELD lensFlare[] = {
    FIELD(0, 12, S(lensFlare.sunLocation)),
    {12, 32, S(lensFlare.textureNames), true, LEVEL_MAX_FLARES, 40, 32},
    {44, 4, S(lensFlare.distances), false, LEVEL_MAX_FLARES, 40, 4},
    {48, 4, S(lensFlare.scales), false, LEVEL_MAX_FLARES, 40, 4},
    FIELD(332, 1, S(lensFlare.enable)),
};
// When a file lacks this chunk, the wave defaults the reader seeds before reading stay, because
// unpacking writes only what a chunk holds.
const LEVEL_CHUNK_FIELD floatWave[] = {
    FIELD(0, 4, S(waveAmplitudeX)),  FIELD(4, 4, S(wavePeriodX)),  FIELD(8, 4, S(waveSpeedX)),
    FIELD(12, 4, S(waveAmplitudeZ)), FIELD(16, 4, S(wavePeriodZ)), FIELD(20, 4, S(waveSpeedZ)),
};
// The description's 1024 bytes start at 528 and end at 1552, the chunk size in the table.
const LEVEL_CHUNK_FIELD levelProperties[] = {
    FIELD(0, 4, S(musicType)),    FIELD(4, 4, S(cdTrack)),     FIELD(8, 4, S(detailTexturing)),
    FIELD(12, 4, S(detailScale)), TEXT(16, 128, S(musicFile)), TEXT(144, 128, S(screenshot)),
    TEXT(272, 128, S(longName)),  TEXT(400, 128, S(author)),   TEXT(528, 1024, S(description)),
};

const LEVEL_CHUNK_FIELD instanceType[] = {TEXT(0, 16, I(typeName))};
const LEVEL_CHUNK_FIELD instanceNumber[] = {FIELD(0, 4, I(number))};
const LEVEL_CHUNK_FIELD instanceEvents[] = {TEXT(0, 32, I(eventName)), TEXT(32, 32, I(eventTag))};
// The flags are 2 bytes, so the speed follows at offset 2, for 6 bytes in all.
const LEVEL_CHUNK_FIELD instanceFlags[] = {FIELD(0, 2, I(flags)), FIELD(2, 4, I(animationSpeed))};
const LEVEL_CHUNK_FIELD instanceVisibility[] = {FIELD(0, 1, I(visibilityClass))};
// Each row copies a whole three-float array, 12 bytes at once.
const LEVEL_CHUNK_FIELD instancePlacement[] = {
    FIELD(0, 12, I(position)),
    FIELD(12, 12, I(rotation)),
    FIELD(24, 12, I(scale)),
    FIELD(36, 12, I(spin)),
};
const LEVEL_CHUNK_FIELD instanceLod[] = {FIELD(0, 1, I(lodMode)), FIELD(1, 4, I(lodBias))};
const LEVEL_CHUNK_FIELD instancePhysics[] = {FIELD(0, 4, I(physicsMode)),
                                             FIELD(4, 4, I(hoverHeight))};
const LEVEL_CHUNK_FIELD instanceCollision[] = {
    FIELD(0, 4, I(collisionRadius)), FIELD(4, 4, I(collisionTop)), FIELD(8, 4, I(collisionBottom))};

// Fixed chunks carry marker 0, and their field count is taken from the array itself.
#define CHUNK(id, size, fields)                                                                    \
    { id, size, CHUNK_OF_SETTINGS, 0, fields, ROWS(fields) }
#define INSTANCE_CHUNK(id, size, fields)                                                           \
    { id, size, CHUNK_OF_INSTANCE, 0, fields, ROWS(fields) }

} // namespace

// The rows are in write order, and each size must equal the end of the chunk's last field. The
// packages and objects rows have no fields: the writer builds the package list itself, and 0x2100
// is written as its 4-byte zero marker.
const LEVEL_CHUNK_LAYOUT levelChunks[] = {
    CHUNK(CHUNK_TILE_SCALE, 4, tileScale),
    CHUNK(CHUNK_HEIGHT_SCALE, 4, heightScale),
    CHUNK(CHUNK_VISIBILITY, 4, visibility),
    CHUNK(CHUNK_UNUSED_2, 4, unused2),
    CHUNK(CHUNK_BSP, 36, bsp),
    CHUNK(CHUNK_FOG, 23, fog),
    CHUNK(CHUNK_UNUSED_1, 4, unused1),
    CHUNK(CHUNK_WATER, 288, water),
    CHUNK(CHUNK_SKY, 288, sky),
    CHUNK(CHUNK_SKY_COLOURS, 7, skyColours),
    CHUNK(CHUNK_WASH, 3, wash),
    CHUNK(CHUNK_SKY_TEXTURE_SCALE, 4, skyTextureScale),
    CHUNK(CHUNK_TEXTURE_RANGES, 652, textureRanges),
    CHUNK(CHUNK_LENS_FLARE, 333, lensFlare),
    CHUNK(CHUNK_FLOAT_WAVE, 24, floatWave),
    // The package list is 4 + 32 x count bytes; the reader and the writer handle it themselves.
    {CHUNK_PACKAGES, 4, CHUNK_OF_SETTINGS, 0, nullptr, 0},
    CHUNK(CHUNK_LEVEL_PROPERTIES, 1552, levelProperties),
    {CHUNK_OBJECTS, 4, CHUNK_OF_SETTINGS, 0, nullptr, 0},
};
const int32_t levelChunkCount = ROWS(levelChunks);

// Opens each instance group with the 4-byte marker 4; the writer replaces this id with the group
// id it is given.
const LEVEL_CHUNK_LAYOUT instanceChunks[] = {
    {CHUNK_INSTANCE, 4, CHUNK_OF_INSTANCE, 4, nullptr, 0},
    INSTANCE_CHUNK(CHUNK_INSTANCE_TYPE, 16, instanceType),
    INSTANCE_CHUNK(CHUNK_INSTANCE_NUMBER, 4, instanceNumber),
    INSTANCE_CHUNK(CHUNK_INSTANCE_EVENTS, 64, instanceEvents),
    INSTANCE_CHUNK(CHUNK_INSTANCE_FLAGS, 6, instanceFlags),
    INSTANCE_CHUNK(CHUNK_INSTANCE_VISIBILITY, 1, instanceVisibility),
    INSTANCE_CHUNK(CHUNK_INSTANCE_PLACEMENT, 48, instancePlacement),
    INSTANCE_CHUNK(CHUNK_INSTANCE_LOD, 5, instanceLod),
    INSTANCE_CHUNK(CHUNK_INSTANCE_PHYSICS, 8, instancePhysics),
    INSTANCE_CHUNK(CHUNK_INSTANCE_COLLISION, 12, instanceCollision),
};
const int32_t instanceChunkCount = ROWS(instanceChunks);

// A node value keeps only its first 60 bytes in the file.
const PARAMETER_CHUNK_LAYOUT parameterChunks[4] = {
    {CHUNK_PARAMETER_INTEGER, 36, PARAMETER_INTEGER, 4, 4},
    {CHUNK_PARAMETER_FLOAT, 36, PARAMETER_FLOAT, 4, 4},
    {CHUNK_PARAMETER_STRING, 160, PARAMETER_STRING, 128, PARAMETER_STRING_SIZE},
    {CHUNK_PARAMETER_NODE, 92, PARAMETER_NODE, 60, PARAMETER_NODE_SIZE},
};

// A linear search, level chunks first. Every id in the two tables differs, so the order of the
// search does not change the answer.
const LEVEL_CHUNK_LAYOUT* FindChunkLayout(uint16_t id) {
    for (const LEVEL_CHUNK_LAYOUT& layout : levelChunks)
        if (layout.id == id) return &layout;
    for (const LEVEL_CHUNK_LAYOUT& layout : instanceChunks)
        if (layout.id == id) return &layout;
    return nullptr;
}

// Matches by chunk id among the four parameter layouts.
const PARAMETER_CHUNK_LAYOUT* FindParameterChunk(uint16_t id) {
    for (const PARAMETER_CHUNK_LAYOUT& layout : parameterChunks)
        if (layout.id == id) return &layout;
    return nullptr;
}

// Matches by parameter kind; the first layout of that kind wins.
const PARAMETER_CHUNK_LAYOUT* FindParameterKind(int kind) {
    for (const PARAMETER_CHUNK_LAYOUT& layout : parameterChunks)
        if (layout.kind == kind) return &layout;
    return nullptr;
}

// `payload` must hold layout.size bytes. Zeroing first leaves text tails and gaps between fields
// as zeros, so the same record always packs to the same bytes.
void PackChunk(const LEVEL_CHUNK_LAYOUT& layout, const void* record, uint8_t* payload) {
    memset(payload, 0, layout.size);
    // A fieldless chunk's payload is its marker, for example 4 for an instance group's opening
    // chunk.
    if (layout.fieldCount == 0 && layout.size >= 4) memcpy(payload, &layout.marker, 4);
    const uint8_t* bytes = (const uint8_t*)record;
    for (int32_t f = 0; f < layout.fieldCount; ++f) {
        const LEVEL_CHUNK_FIELD& field = layout.fields[f];
        // Repeated fields step both sides by their own strides: record elements and payload
        // records differ in size.
        for (int r = 0; r < field.repeat; ++r) {
            const uint8_t* from = bytes + field.member + r * field.memberStride;
            // A text ends at its terminator: what lies past it in memory stays out of the file.
            const size_t size = field.text ? strnlen((const char*)from, field.size) : field.size;
            memcpy(payload + field.payloadOffset + r * field.payloadStride, from, size);
        }
    }
}

// A short payload fills only its leading fields and leaves the rest of the record as it was; bytes
// past the last field are ignored.
void UnpackChunk(const LEVEL_CHUNK_LAYOUT& layout, const uint8_t* payload, uint32_t length,
                 void* record) {
    uint8_t* bytes = (uint8_t*)record;
    for (int32_t f = 0; f < layout.fieldCount; ++f) {
        const LEVEL_CHUNK_FIELD& field = layout.fields[f];
        for (int r = 0; r < field.repeat; ++r) {
            uint32_t at = field.payloadOffset + r * field.payloadStride;
            // The sum is widened to 64 bits so that a large offset plus size cannot wrap past
            // `length`.
            if ((uint64_t)at + field.size > length) continue;
            uint8_t* to = bytes + field.member + r * field.memberStride;
            memcpy(to, payload + at, field.size);
            // A text that fills its whole field loses its last character to the terminator; a full
            // 32-byte name keeps 31.
            if (field.text) to[field.size - 1] = 0;
        }
    }
}
