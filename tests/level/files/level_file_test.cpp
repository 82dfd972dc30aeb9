// Level file: byte-built files through the reader, the writer's bytes back through the reader,
// chunk by chunk, and damaged files that must change nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "level/drawing/instance_drawing.h"
#include "level/files/level_chunks.h"
#include "level/files/level_file.h"
#include "level_fixture.h"
#include "platform/win32/files.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_builder.h"

namespace {

using Chunks = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;

class LevelFileTest : public LevelTest {
  protected:
    // Reads bytes as terrain.lvl, pass 1; returns the reader's answer.
    static int ReadBytes(const std::vector<uint8_t>& bytes) {
        WriteFileBytes("terrain.lvl", std::string(bytes.begin(), bytes.end()));
        return ReadLevelSettings("terrain.lvl");
    }
    static int Count() {
        int n = 0;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) ++n;
        return n;
    }
    // Writes the level and returns the file's chunks.
    static Chunks Written() {
        EXPECT_EQ(WriteLevelFile("terrain.lvl"), 1);
        return LevelFileChunks(ReadFileBytes("terrain.lvl"));
    }
    static std::vector<uint8_t> PayloadOf(const Chunks& chunks, uint16_t id) {
        for (const auto& chunk : chunks)
            if (chunk.first == id) return chunk.second;
        return {};
    }
};

// One level chunk written by hand at the offsets of the format, what the reader must make of
// it, and (the writer writing it back) the same payload again.
struct ChunkCase {
    const char* name;
    uint16_t id;
    LevelPayload payload;
    std::function<void(const LEVEL_SETTINGS&)> check;
};

std::vector<ChunkCase> LevelChunkCases() {
    std::vector<ChunkCase> cases;
    cases.push_back({"tile scale", 0x1001, LevelPayload().I32(256),
                     [](const LEVEL_SETTINGS& s) { EXPECT_EQ(s.tileScale, 256); }});
    cases.push_back({"height scale", 0x1002, LevelPayload().I32(7),
                     [](const LEVEL_SETTINGS& s) { EXPECT_EQ(s.heightScale, 7); }});
    cases.push_back({"visibility", 0x1003, LevelPayload().I32(33),
                     [](const LEVEL_SETTINGS& s) { EXPECT_EQ(s.visibilityRadius, 33); }});
    cases.push_back({"second unused", 0x1004, LevelPayload().I32(1),
                     [](const LEVEL_SETTINGS& s) { EXPECT_EQ(s.unused[1], 1); }});
    cases.push_back(
        {"bsp", 0x0500, LevelPayload().I32(1).Text("castle.zbs", 32), [](const LEVEL_SETTINGS& s) {
             EXPECT_EQ(s.bspOnly, 1);
             EXPECT_STREQ(s.bspFile, "castle.zbs");
         }});
    cases.push_back({"fog", 0x1005,
                     LevelPayload().I32(1).F32(10).F32(900).U8(1).U8(2).U8(3).F32(0).F32(65535),
                     [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.fogEnable, 1);
                         EXPECT_EQ(s.fogNear, 10);
                         EXPECT_EQ(s.fogFar, 900);
                         EXPECT_EQ(s.fogRed * 65536 + s.fogGreen * 256 + s.fogBlue, 0x010203);
                         EXPECT_EQ(s.fogExtra[1], 65535);
                     }});
    cases.push_back({"first unused", 0x1006, LevelPayload().I32(-9),
                     [](const LEVEL_SETTINGS& s) { EXPECT_EQ(s.unused[0], -9); }});
    LevelPayload water;
    water.I32(1).F32(12.5f).F32(2).F32(0.25f).F32(0.5f).F32(0.01f).F32(0.02f).F32(128);
    water.Text("bump.tga", 128).Text("water.tga", 128);
    cases.push_back({"water", 0x1007, water, [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.bumpWater, 1);
                         EXPECT_EQ(s.waterHeight, 12.5f);
                         // Water offsets read back as stored; the water is drawn from them.
                         EXPECT_EQ(s.waterOffsetU, 0.25f);
                         EXPECT_EQ(s.waterOffsetV, 0.5f);
                         EXPECT_EQ(s.scrolledWaterU, 0.25f);
                         EXPECT_EQ(s.scrolledWaterV, 0.5f);
                         EXPECT_EQ(s.waterScrollV, 0.02f);
                         EXPECT_EQ(s.waterAlpha, 128);
                         EXPECT_STREQ(s.bumpWaterFile, "bump.tga");
                         EXPECT_STREQ(s.waterFile, "water.tga");
                     }});
    LevelPayload sky;
    sky.F32(5000).F32(3).F32(40).F32(0).F32(0).F32(0.1f).F32(0.2f).F32(200);
    sky.Text("cube.zdo", 128).Text("clouds.tga", 128);
    cases.push_back({"sky", 0x1008, sky, [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.skyPlaneHeight, 5000);
                         EXPECT_EQ(s.skyCubeScale, 40);
                         EXPECT_EQ(s.cloudScrollV, 0.2f);
                         EXPECT_EQ(s.skyPlaneAlpha, 200);
                         EXPECT_STREQ(s.skyPlaneFile, "clouds.tga");
                     }});
    cases.push_back({"sky colours", 0x1010,
                     LevelPayload().U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(1),
                     [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.skyCubeBlue, 3);
                         EXPECT_EQ(s.skyPlaneRed, 4);
                         EXPECT_EQ(s.skyModulate, 1);
                     }});
    cases.push_back({"wash", 0x1011, LevelPayload().U8(9).U8(8).U8(7),
                     [](const LEVEL_SETTINGS& s) { EXPECT_EQ(s.washGreen, 8); }});
    cases.push_back({"sky texture scale", 0x1012, LevelPayload().F32(4),
                     [](const LEVEL_SETTINGS& s) { EXPECT_EQ(s.skyPlaneTextureScale, 4); }});
    LevelPayload ranges;
    for (int i = 0; i < 8; ++i) {
        ranges.U8((uint8_t)(i & 1)).Text("grass" + std::to_string(i), 32).Text("rock", 32);
        ranges.F32((float)i * 256).F32((float)(i + 1) * 256).F32(0.5f).I32(i);
    }
    ranges.I32(8);
    cases.push_back({"texture ranges", 0x1009, ranges, [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.ranges[7].enabled, 1);
                         EXPECT_STREQ(s.ranges[7].textureFile, "grass7");
                         EXPECT_STREQ(s.ranges[3].slopeTextureFile, "rock");
                         EXPECT_EQ(s.ranges[5].upperHeight, 1536);
                         EXPECT_EQ(s.ranges[6].slopeEnable, 6);
                         EXPECT_EQ(s.fractalMultiplier, 8);
                     }});
    LevelPayload flare;
    flare.F32(1).F32(2).F32(3);
    const char* names[8] = {"a", "", "b", "", "", "", "", ""};
    for (int i = 0; i < 8; ++i) flare.Text(names[i], 32).F32(0.1f * (float)i).F32((float)i + 1);
    flare.U8(1);
    cases.push_back({"lens flare", 0x1013, flare, [](const LEVEL_SETTINGS& s) {
                         // The count ends after the last named flare, gaps included.
                         EXPECT_EQ(s.lensFlare.count, 3);
                         EXPECT_EQ(s.lensFlare.sunLocation[2], 3);
                         EXPECT_STREQ(s.lensFlare.textureNames[2], "b");
                         EXPECT_EQ(s.lensFlare.distances[2], 0.2f);
                         EXPECT_EQ(s.lensFlare.scales[7], 8);
                         EXPECT_EQ(s.lensFlare.enable, 1);
                     }});
    cases.push_back({"float wave", 0x1014, LevelPayload().F32(1).F32(2).F32(3).F32(4).F32(5).F32(6),
                     [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.waveAmplitudeX, 1);
                         EXPECT_EQ(s.wavePeriodX, 2);
                         EXPECT_EQ(s.waveSpeedX, 3);
                         EXPECT_EQ(s.waveAmplitudeZ, 4);
                         EXPECT_EQ(s.waveSpeedZ, 6);
                     }});
    cases.push_back({"packages", 0x2500,
                     LevelPayload().U32(2).Text("trees.dat", 32).Text("rocks.dat", 32),
                     [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.packageCount, 2);
                         EXPECT_STREQ(s.packages[1], "rocks.dat");
                     }});
    LevelPayload properties;
    properties.I32(2).I32(5).I32(1).F32(8).Text("theme.wav", 128).Text("shot.jpg", 128);
    properties.Text("The Long Name", 128).Text("Author", 128).Text("A level.", 1024);
    cases.push_back({"level properties", 0x2600, properties, [](const LEVEL_SETTINGS& s) {
                         EXPECT_EQ(s.musicType, 2);
                         EXPECT_EQ(s.cdTrack, 5);
                         EXPECT_EQ(s.detailTexturing, 1);
                         EXPECT_EQ(s.detailScale, 8);
                         EXPECT_STREQ(s.musicFile, "theme.wav");
                         EXPECT_STREQ(s.longName, "The Long Name");
                         EXPECT_STREQ(s.description, "A level.");
                     }});
    return cases;
}

TEST_F(LevelFileTest, EveryLevelChunkReadsIntoItsFieldsAndIsWrittenBackAlike) {
    for (const ChunkCase& c : LevelChunkCases()) {
        SCOPED_TRACE(c.name);
        levelSettings = LEVEL_SETTINGS{};
        ASSERT_EQ(ReadBytes(LevelFileBuilder().Chunk(c.id, c.payload).Objects().End().bytes), 1);
        c.check(levelSettings);
        EXPECT_EQ(PayloadOf(Written(), c.id), c.payload.bytes);
    }
}

TEST_F(LevelFileTest, WriterPutsEveryChunkInTheFormatsOrder) {
    snprintf(levelSettings.levelName, sizeof(levelSettings.levelName), "%s", "Island");
    levelSettings.packageCount = 1;
    OBJECT_INSTANCE* tree = AppendInstance(&instanceList);
    snprintf(tree->typeName, sizeof(tree->typeName), "%s", "Tree");
    ASSERT_EQ(WriteLevelFile("terrain.lvl"), 1);
    std::vector<uint8_t> bytes = ReadFileBytes("terrain.lvl");
    ASSERT_GE(bytes.size(), 61u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 25), "Fellmoor Vistrel Project\n");
    EXPECT_EQ(bytes[25], 4);
    EXPECT_EQ(std::string((const char*)&bytes[29]), "Island");
    std::vector<uint16_t> ids;
    std::vector<size_t> sizes;
    for (const auto& chunk : LevelFileChunks(bytes)) {
        ids.push_back(chunk.first);
        sizes.push_back(chunk.second.size());
    }
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x1001, 0x1002, 0x1003, 0x1004, 0x0500, 0x1005, 0x1006,
                                          0x1007, 0x1008, 0x1010, 0x1011, 0x1012, 0x1009, 0x1013,
                                          0x1014, 0x2500, 0x2600, 0x2100, 0x3110, 0x3011, 0x3016,
                                          0x3017, 0x3012, 0x3019, 0x3013, 0x3014, 0x3015, 0x3018}));
    EXPECT_EQ(sizes,
              (std::vector<size_t>{4,  4,  4,    4, 36, 23, 4, 288, 288, 7, 3,  4, 652, 333,
                                   24, 36, 1552, 4, 4,  16, 4, 64,  6,   1, 48, 5, 8,   12}));
    // The end chunk closes the file.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 6, bytes.end()),
              (std::vector<uint8_t>{0xEE, 0xEE, 0, 0, 0, 0}));
    EXPECT_EQ(PayloadOf(LevelFileChunks(bytes), 0x3110), (std::vector<uint8_t>{4, 0, 0, 0}));
}

// The reader and the writer pack an instance's chunks into one payload buffer of fixed size.
TEST(LevelChunkTable, EveryInstanceAndParameterChunkFitsTheInstancePayload) {
    for (int32_t c = 0; c < instanceChunkCount; ++c)
        EXPECT_LE(instanceChunks[c].size, (uint32_t)INSTANCE_CHUNK_MAX_PAYLOAD)
            << "chunk 0x" << std::hex << instanceChunks[c].id;
    for (const PARAMETER_CHUNK_LAYOUT& layout : parameterChunks) {
        EXPECT_LE(layout.size, (uint32_t)INSTANCE_CHUNK_MAX_PAYLOAD)
            << "chunk 0x" << std::hex << layout.id;
        EXPECT_EQ(layout.size, (uint32_t)PARAMETER_CHUNK_NAME_SIZE + layout.valueSize);
    }
}

TEST_F(LevelFileTest, InstanceGroupsRoundTrip) {
    LevelPayload events, flags, placement, lod, physics, collision;
    events.Text("open", 32).Text("lever", 32);
    flags.U16(0x0104 | 0x0100 | 0x2000).F32(1.5f);
    for (int i = 0; i < 12; ++i) placement.F32((float)i + 0.5f);
    lod.U8(4).F32(100);
    physics.I32(3).F32(2.5f);
    collision.F32(30).F32(60).F32(-5);
    LevelFileBuilder file;
    file.Objects().Instance("Gate", 7);
    file.Chunk(0x3017, events).Chunk(0x3012, flags).Chunk(0x3019, LevelPayload().U8(2));
    file.Chunk(0x3013, placement).Chunk(0x3014, lod).Chunk(0x3015, physics);
    file.Chunk(0x3018, collision).Instance("Rock", 1).End();
    ASSERT_EQ(ReadBytes(file.bytes), 1);
    ASSERT_EQ(Count(), 2);
    const OBJECT_INSTANCE& gate = *instanceList;
    EXPECT_STREQ(gate.typeName, "Gate");
    EXPECT_EQ(gate.number, 7);
    EXPECT_STREQ(gate.eventName, "open");
    EXPECT_STREQ(gate.eventTag, "lever");
    // Stored selected: read back unselected, the other bits kept.
    EXPECT_EQ(gate.flags, 0x2004);
    EXPECT_EQ(gate.animationSpeed, 1.5f);
    EXPECT_EQ(gate.visibilityClass, 2);
    EXPECT_EQ(gate.position[0], 0.5f);
    EXPECT_EQ(gate.rotation[1], 4.5f);
    EXPECT_EQ(gate.scale[2], 8.5f);
    EXPECT_EQ(gate.spin[0], 9.5f);
    EXPECT_EQ(gate.lodMode, 4);
    EXPECT_EQ(gate.lodBias, 100);
    EXPECT_EQ(gate.physicsMode, 3);
    EXPECT_EQ(gate.hoverHeight, 2.5f);
    EXPECT_EQ(gate.collisionRadius, 30);
    EXPECT_EQ(gate.collisionTop, 60);
    EXPECT_EQ(gate.collisionBottom, -5);
    // A group without visibility chunk sees both.
    EXPECT_EQ(instanceList->next->visibilityClass, 3);
    EXPECT_EQ(gate.type, nullptr);

    Chunks written = Written();
    flags.bytes[1] &= ~0x01; // the selected bit was cleared
    for (const auto& [id, payload] :
         std::vector<std::pair<uint16_t, LevelPayload>>{{0x3017, events},
                                                        {0x3012, flags},
                                                        {0x3013, placement},
                                                        {0x3014, lod},
                                                        {0x3015, physics},
                                                        {0x3018, collision}})
        EXPECT_EQ(PayloadOf(written, id), payload.bytes) << std::hex << id;
}

// Whether an object was selected, on screen or within range of the camera is the session's: a
// saved file keeps none of it, the object's own flags stay, and the object in memory keeps all.
TEST_F(LevelFileTest, TheSelectionAndTheLastFramesViewFlagsAreNotSaved) {
    struct Case {
        uint16_t inMemory, written;
    } cases[] = {
        {0x0000, 0x0000},
        {0x0008, 0x0000},
        {0x8000, 0x0000},
        {0x8008 | 0x0004 | 0x1000, 0x0004 | 0x1000},
        {0x0100 | 0x0080 | 0x0008, 0x0080},
        {0x0100, 0x0000},
        {0x4000 | 0x0004, 0x0004},
    };
    OBJECT_INSTANCE* rock = AppendInstance(&instanceList);
    snprintf(rock->typeName, sizeof(rock->typeName), "%s", "Rock");
    for (const Case& c : cases) {
        rock->flags = c.inMemory;
        const std::vector<uint8_t> flags = PayloadOf(Written(), 0x3012);
        ASSERT_EQ(flags.size(), 6u);
        EXPECT_EQ(flags[0] | flags[1] << 8, c.written) << std::hex << c.inMemory;
        EXPECT_EQ(rock->flags, c.inMemory) << "the object itself keeps them";
    }
}

// A text is written up to its terminator, with zeros after it: what lies past the terminator in
// memory (an earlier, longer name, whatever the buffer held before) never reaches the file, so a
// level is saved as the same bytes each time. Every text of the chunk tables, the level's name in
// the header and the package names.
TEST_F(LevelFileTest, TextsAreWrittenUpToTheirTerminatorOnly) {
    // "ab", its terminator, then bytes that are no part of the text.
    const auto fill = [](void* text, size_t size) {
        memset(text, 0xEE, size);
        memcpy(text, "ab", 3);
    };
    const auto expected = [](size_t size) { return "ab" + std::string(size - 2, '\0'); };
    OBJECT_INSTANCE* rock = AppendInstance(&instanceList);
    const auto record = [&](const LEVEL_CHUNK_LAYOUT& layout) {
        return layout.record == CHUNK_OF_SETTINGS ? (uint8_t*)&levelSettings : (uint8_t*)rock;
    };
    std::vector<const LEVEL_CHUNK_LAYOUT*> layouts;
    for (int32_t c = 0; c < levelChunkCount; ++c) layouts.push_back(&levelChunks[c]);
    for (int32_t c = 0; c < instanceChunkCount; ++c) layouts.push_back(&instanceChunks[c]);
    int texts = 0;
    for (const LEVEL_CHUNK_LAYOUT* layout : layouts)
        for (int32_t f = 0; f < layout->fieldCount; ++f) {
            const LEVEL_CHUNK_FIELD& field = layout->fields[f];
            for (int r = 0; field.text && r < field.repeat; ++r, ++texts)
                fill(record(*layout) + field.member + r * field.memberStride, field.size);
        }
    ASSERT_GE(texts, 10) << "the tables' texts were found";
    fill(levelSettings.levelName, sizeof levelSettings.levelName);
    levelSettings.packageCount = 2;
    fill(levelSettings.packages[0], PACKAGE_NAME_SIZE);
    fill(levelSettings.packages[1], PACKAGE_NAME_SIZE);

    const Chunks written = Written();
    for (const LEVEL_CHUNK_LAYOUT* layout : layouts) {
        const std::vector<uint8_t> payload = PayloadOf(written, layout->id);
        for (int32_t f = 0; f < layout->fieldCount; ++f) {
            const LEVEL_CHUNK_FIELD& field = layout->fields[f];
            for (int r = 0; field.text && r < field.repeat; ++r) {
                const size_t at = field.payloadOffset + r * field.payloadStride;
                ASSERT_LE(at + field.size, payload.size()) << std::hex << layout->id;
                EXPECT_EQ(std::string((const char*)payload.data() + at, field.size),
                          expected(field.size))
                    << "chunk " << std::hex << layout->id << " at " << std::dec << at;
            }
        }
    }
    const std::vector<uint8_t> file = ReadFileBytes("terrain.lvl");
    ASSERT_GE(file.size(), (size_t)LEVEL_FILE_HEADER_SIZE);
    EXPECT_EQ(
        std::string((const char*)file.data() + LEVEL_FILE_SIGNATURE_SIZE + 4, LEVEL_FILE_NAME_SIZE),
        expected(LEVEL_FILE_NAME_SIZE))
        << "the level's name in the header";
    const std::vector<uint8_t> packages = PayloadOf(written, CHUNK_PACKAGES);
    ASSERT_EQ(packages.size(), 4u + 2 * PACKAGE_NAME_SIZE);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(std::string((const char*)packages.data() + 4 + k * PACKAGE_NAME_SIZE,
                              PACKAGE_NAME_SIZE),
                  expected(PACKAGE_NAME_SIZE))
            << "package " << k;
    // Read back, the texts are what they were.
    ASSERT_EQ(ReadLevelSettings("terrain.lvl"), 1);
    EXPECT_STREQ(levelSettings.levelName, "ab");
    EXPECT_STREQ(levelSettings.packages[1], "ab");
    EXPECT_STREQ(levelSettings.bspFile, "ab");
}

// The marks a running level sets (selected, on screen, in range, removed at the next update) are
// not taken from a file: objects stored with the removal mark stay through the first frame and
// are saved again, and every other bit reads as stored.
TEST_F(LevelFileTest, TheMarksOfARunningLevelAreNotRead) {
    struct Case {
        uint16_t stored, read;
    } cases[] = {
        {0x0000, 0x0000},          {0x4000, 0x0000},           {0x4000 | 0x0100 | 0x0081, 0x0081},
        {0x8008 | 0x3004, 0x3004}, {0xFFFF, 0xFFFF & ~0xC108},
    };
    LevelFileBuilder file;
    file.Objects();
    for (size_t k = 0; k < std::size(cases); ++k)
        file.Instance("Rock", (int32_t)k + 1)
            .Chunk(0x3012, LevelPayload().U16(cases[k].stored).F32(1));
    ASSERT_EQ(ReadBytes(file.End().bytes), 1);
    UpdateInstances(instanceList, 1);
    ASSERT_EQ(Count(), (int)std::size(cases));
    OBJECT_INSTANCE* rock = instanceList;
    for (const Case& c : cases) {
        EXPECT_EQ(rock->flags, c.read) << std::hex << c.stored;
        rock = rock->next;
    }
    int groups = 0;
    for (const auto& chunk : Written()) groups += chunk.first == 0x3110;
    EXPECT_EQ(groups, (int)std::size(cases));
}

// The writer stores exactly the flags the reader keeps, bit by bit: an object saved, read back
// and saved again gives the same file, whichever flags it had.
TEST_F(LevelFileTest, EveryFlagBitReadsBackAsItWasWritten) {
    for (int bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE(bit);
        OBJECT_INSTANCE* rock = AppendInstance(&instanceList);
        snprintf(rock->typeName, sizeof(rock->typeName), "%s", "Rock");
        rock->flags = (uint16_t)(1u << bit | OBJECT_SHADOW_STATIC);
        ASSERT_EQ(WriteLevelFile("terrain.lvl"), 1);
        const std::vector<uint8_t> first = ReadFileBytes("terrain.lvl");
        RemoveInstanceAt(0, &instanceList);
        ASSERT_EQ(ReadBytes(first), 1);
        ASSERT_EQ(Count(), 1);
        const std::vector<uint8_t> flags = PayloadOf(LevelFileChunks(first), 0x3012);
        ASSERT_EQ(flags.size(), 6u);
        EXPECT_EQ(instanceList->flags, flags[0] | flags[1] << 8);
        EXPECT_NE(instanceList->flags & OBJECT_SHADOW_STATIC, 0) << "the object's own flags stay";
        ASSERT_EQ(WriteLevelFile("terrain.lvl"), 1);
        EXPECT_EQ(ReadFileBytes("terrain.lvl"), first);
        RemoveInstanceAt(0, &instanceList);
    }
}

TEST_F(LevelFileTest, ReadingFixesWhatTheFormatSays) {
    levelSettings.tileScale = 64;
    levelSettings.waveAmplitudeX = 99;
    levelSettings.waveOffsetZ = 7;
    // Only the object marker: every setting stays, except the float-wave defaults.
    ASSERT_EQ(ReadBytes(LevelFileBuilder().Objects().End().bytes), 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(levelSettings.tileScale, 64);
    EXPECT_EQ(levelSettings.waveAmplitudeX, 5.0f);
    EXPECT_EQ(levelSettings.waveAmplitudeZ, 5.0f);
    EXPECT_EQ(levelSettings.wavePeriodZ, 0.001f);
    EXPECT_EQ(levelSettings.waveSpeedX, 0.01f);
    EXPECT_EQ(levelSettings.waveOffsetZ, 0);

    LevelPayload sky;
    sky.F32(1).F32(2).F32(3).F32(0.75f).F32(-0.5f).Fill(288 - 20);
    ASSERT_EQ(ReadBytes(LevelFileBuilder()
                            .Chunk(0x1003, LevelPayload().I32(-5))
                            .Chunk(0x1008, sky)
                            .Objects()
                            .End()
                            .bytes),
              1);
    EXPECT_EQ(levelSettings.visibilityRadius, 20);
    // The clouds are drawn from 0; the offsets the file holds stay for a save.
    EXPECT_EQ(levelSettings.scrolledCloudU, 0);
    EXPECT_EQ(levelSettings.scrolledCloudV, 0);
    EXPECT_EQ(levelSettings.cloudOffsetU, 0.75f);
    EXPECT_EQ(levelSettings.cloudOffsetV, -0.5f);
    EXPECT_EQ(levelSettings.skyCubeScale, 3);
}

TEST_F(LevelFileTest, UnknownAndMisplacedChunksAreSkipped) {
    LevelFileBuilder file;
    file.Chunk(0x7777, LevelPayload())
        .Chunk(0x1234, LevelPayload().Fill(1000, 0xEE))
        .Chunk(0x2009, LevelPayload().U32(5))
        // Instance chunks before any instance header belong to nobody.
        .Chunk(0x3016, LevelPayload().I32(99))
        .Chunk(0x1001, LevelPayload().I32(128))
        .Objects()
        .Instance("Tree", 2)
        .Chunk(0x0FFF, LevelPayload().Fill(3, 0xEE))
        .Chunk(0x3019, LevelPayload().U8(1))
        .End()
        // Bytes after the end chunk are never read.
        .Raw("garbage");
    ASSERT_EQ(ReadBytes(file.bytes), 1);
    EXPECT_EQ(levelSettings.tileScale, 128);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(instanceList->number, 2);
    EXPECT_EQ(instanceList->visibilityClass, 1);
}

TEST_F(LevelFileTest, ShortAndLongChunksReadTheWholeFieldsTheyHold) {
    levelSettings.fogFar = 777;
    levelSettings.fogBlue = 9;
    LevelFileBuilder file;
    // A fog chunk of 8 bytes: enable and near; far and the colours keep their values.
    file.Chunk(0x1005, LevelPayload().I32(1).F32(50));
    // A tile-scale chunk with 4 more bytes than the format's: they are skipped.
    file.Chunk(0x1001, LevelPayload().I32(16).I32(-1));
    file.Chunk(0x1002, LevelPayload().I32(3));
    // A name chunk of 2 bytes: too short for the name, which stays empty.
    file.Objects().Chunk(0x3110, LevelPayload()).Chunk(0x3011, LevelPayload().Text("AB", 2));
    ASSERT_EQ(ReadBytes(file.End().bytes), 1);
    EXPECT_EQ(levelSettings.fogEnable, 1);
    EXPECT_EQ(levelSettings.fogNear, 50);
    EXPECT_EQ(levelSettings.fogFar, 777);
    EXPECT_EQ(levelSettings.fogBlue, 9);
    EXPECT_EQ(levelSettings.tileScale, 16);
    EXPECT_EQ(levelSettings.heightScale, 3);
    ASSERT_EQ(Count(), 1);
    EXPECT_STREQ(instanceList->typeName, "");
}

TEST_F(LevelFileTest, CountsAndTextsAreKeptWithinTheirFields) {
    // A count past the chunk: only the names the chunk holds.
    ASSERT_EQ(
        ReadBytes(LevelFileBuilder()
                      .Chunk(0x2500, LevelPayload().U32(1000).Text("a.dat", 32).Text("b.dat", 32))
                      .End()
                      .bytes),
        1);
    EXPECT_EQ(levelSettings.packageCount, 2);
    EXPECT_STREQ(levelSettings.packages[1], "b.dat");
    // More names than the record holds: the first 512.
    LevelPayload many;
    many.U32(600);
    for (int i = 0; i < 600; ++i) many.Text("p" + std::to_string(i), 32);
    ASSERT_EQ(ReadBytes(LevelFileBuilder().Chunk(0x2500, many).End().bytes), 1);
    EXPECT_EQ(levelSettings.packageCount, 512);
    EXPECT_STREQ(levelSettings.packages[511], "p511");
    // A chunk too short for its count.
    ASSERT_EQ(ReadBytes(LevelFileBuilder().Chunk(0x2500, LevelPayload().U16(1)).End().bytes), 1);
    EXPECT_EQ(levelSettings.packageCount, 512);

    // Texts filling their fields without a terminator are cut to end in one.
    std::string full(40, 'x');
    LevelFileBuilder file;
    file.Chunk(0x0500, LevelPayload().I32(0).Text(full, 32));
    file.Chunk(0x2500, LevelPayload().U32(1).Text(full, 32));
    file.Objects().Instance(full, 1);
    file.Chunk(0x3017, LevelPayload().Text(full, 32).Text(full, 32));
    ASSERT_EQ(ReadBytes(file.End().bytes), 1);
    EXPECT_EQ(std::string(levelSettings.bspFile), std::string(31, 'x'));
    EXPECT_EQ(std::string(levelSettings.packages[0]), std::string(31, 'x'));
    EXPECT_EQ(std::string(instanceList->typeName), std::string(15, 'x'));
    EXPECT_EQ(std::string(instanceList->eventTag), std::string(31, 'x'));
}

TEST_F(LevelFileTest, DamagedFilesAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    LevelFileBuilder good;
    good.Chunk(0x1001, LevelPayload().I32(512)).Objects().Instance("Tree", 1);
    std::vector<Case> cases = {
        {"empty", {}, "0 bytes long"},
        {"header cut", LevelFileBuilder().Cut(1).bytes, "60 bytes long"},
        {"chunk header cut", LevelFileBuilder(good).Raw("\x01\x10\x04").bytes,
         "ends inside a chunk header"},
        {"payload cut", LevelFileBuilder(good).Chunk(0x1002, LevelPayload().I32(9)).Cut(1).bytes,
         "holds 4 bytes but the file has 3 left"},
        {"length past the end",
         LevelFileBuilder(good).Chunk(0x4444, LevelPayload(), 0xFFFFFFFF).bytes,
         "holds 4294967295 bytes"},
        {"end chunk cut", LevelFileBuilder(good).End().Cut(2).bytes, "ends inside a chunk header"},
    };
    OBJECT_INSTANCE* kept = AppendInstance(&instanceList);
    kept->number = 41;
    levelSettings.tileScale = 3;
    levelSettings.waveAmplitudeX = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadBytes(c.bytes), 0);
        EXPECT_EQ(levelSettings.tileScale, 3);
        EXPECT_EQ(levelSettings.waveAmplitudeX, 1);
        EXPECT_EQ(Count(), 1);
        std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("The level file terrain.lvl is damaged and was not loaded: "),
                  std::string::npos)
            << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
    }
    // A file that ends cleanly between two chunks, without its end chunk, reads to its end.
    EXPECT_EQ(ReadBytes(good.bytes), 1);
    EXPECT_EQ(levelSettings.tileScale, 512);
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(TakeBoxes().empty());
}

// A placed object holding a real that the editor's object sheets refuse (no finite number, or one
// beyond a billion either way) makes the file damaged: it is refused naming the object and the
// field, and nothing changes. The bounds themselves, and a scale of 0, are taken.
TEST_F(LevelFileTest, ObjectValuesTheSheetsRefuseMakeTheFileDamaged) {
    // The float at byte `at` of chunk `id` of the second object, and what the refusal says.
    struct Case {
        uint16_t id;
        size_t at;
        float value;
        const char* says; // null: taken
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0x3013, 0, nan, "holds nan as its Location X"},
        {0x3013, 16, inf, "holds inf as its Rotation Y"},
        {0x3013, 32, -inf, "holds -inf as its Scale Z"},
        {0x3013, 24, 3.4e38f, "holds 3.4e+38 as its Scale X"},
        {0x3013, 44, -1.0000001e9f, "as its Spin Rotation Z"},
        {0x3012, 2, nan, "holds nan as its Speed"},
        {0x3014, 1, 1e20f, "as its Bias Value"},
        {0x3015, 4, -inf, "holds -inf as its Hover Height"},
        {0x3018, 0, nan, "holds nan as its Collision Radius"},
        {0x3018, 8, 2e9f, "as its Bottom Height"},
        {0x3013, 4, 1e9f, nullptr},
        {0x3013, 40, -1e9f, nullptr},
        {0x3013, 24, 0.0f, nullptr},
    };
    OBJECT_INSTANCE* kept = AppendInstance(&instanceList);
    kept->number = 41;
    levelSettings.tileScale = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " +" + std::to_string(c.at));
        const size_t sizes[] = {c.id == 0x3012 ? 6u : 0u, c.id == 0x3013 ? 48u : 0u,
                                c.id == 0x3014 ? 5u : 0u, c.id == 0x3015 ? 8u : 0u,
                                c.id == 0x3018 ? 12u : 0u};
        LevelPayload payload;
        payload.Fill(*std::max_element(std::begin(sizes), std::end(sizes)));
        memcpy(&payload.bytes[c.at], &c.value, 4);
        LevelFileBuilder file;
        file.Chunk(0x1001, LevelPayload().I32(512)).Objects().Instance("Tree", 1);
        file.Instance("Gate", 2).Chunk(c.id, payload).End();
        if (!c.says) {
            EXPECT_EQ(ReadBytes(file.bytes), 1);
            EXPECT_TRUE(TakeBoxes().empty());
            EXPECT_EQ(Count(), 3);
            EXPECT_EQ(levelSettings.tileScale, 512);
            RemoveInstanceAt(2, &instanceList);
            RemoveInstanceAt(1, &instanceList);
            levelSettings.tileScale = 3;
            continue;
        }
        EXPECT_EQ(ReadBytes(file.bytes), 0);
        EXPECT_EQ(levelSettings.tileScale, 3);
        EXPECT_EQ(Count(), 1);
        const std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("The level file terrain.lvl is damaged and was not loaded: object "
                                "2 of the file, Gate2, "),
                  std::string::npos)
            << boxes[0];
        EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("where a number from -1000000000 to 1000000000 belongs"),
                  std::string::npos)
            << boxes[0];
    }
}

// A setting outside the range its dialog takes (no finite number, or past a bound) makes the file
// damaged: it is refused naming the chunk, the value, the setting with the dialog that edits it
// and the range, and nothing changes. Each setting at a bound of its range loads, and the writer
// writes it back as read.
TEST_F(LevelFileTest, SettingsTheDialogsRefuseMakeTheFileDamaged) {
    OBJECT_INSTANCE* kept = AppendInstance(&instanceList);
    kept->number = 41;
    levelSettings.heightScale = 7;
    levelSettings.waterHeight = 3;
    for (const LevelSettingCase& c : OutOfLimitLevelSettings()) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = WithLevelSetting(InRangeLevelFile(), c);
        ASSERT_FALSE(file.empty());
        // An object after the settings: it does not reach the level either.
        file.resize(file.size() - LEVEL_CHUNK_HEADER_SIZE);
        LevelFileBuilder objects;
        objects.bytes = file;
        EXPECT_EQ(ReadBytes(objects.Instance("Tree", 1).End().bytes), 0);
        EXPECT_EQ(levelSettings.heightScale, 7);
        EXPECT_EQ(levelSettings.waterHeight, 3);
        EXPECT_EQ(Count(), 1);
        const std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        char chunk[16];
        snprintf(chunk, sizeof chunk, "chunk 0x%04X ", c.chunk);
        EXPECT_NE(boxes[0].find(std::string("The level file terrain.lvl is damaged and was not "
                                            "loaded: ") +
                                chunk + c.says + ". | Level File Error"),
                  std::string::npos)
            << boxes[0];
    }
    for (const LevelSettingCase& c : AtLimitLevelSettings()) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = WithLevelSetting(InRangeLevelFile(), c);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(ReadBytes(file), 1);
        EXPECT_TRUE(TakeBoxes().empty());
        const std::vector<uint8_t> stored = PayloadOf(LevelFileChunks(file), c.chunk);
        const std::vector<uint8_t> written = PayloadOf(Written(), c.chunk);
        ASSERT_GE(written.size(), c.at + 4u);
        EXPECT_EQ(0, memcmp(&written[c.at], &stored[c.at], 4));
    }
}

// The settings before any level file (those of the one reset) lie within every limit: a file
// that gives none of them keeps them, and what the writer then writes reads back.
TEST_F(LevelFileTest, AFileThatGivesNoSettingIsWrittenIntoOneThatReadsBack) {
    ASSERT_EQ(ReadBytes(LevelFileBuilder().Objects().End().bytes), 1);
    EXPECT_EQ(levelSettings.tileScale, LEVEL_DEFAULT_TILE_SCALE);
    EXPECT_EQ(levelSettings.fractalMultiplier, LEVEL_DEFAULT_FRACTAL_MULTIPLIER);
    const Chunks first = Written();
    EXPECT_EQ(ReadBytes(ReadFileBytes("terrain.lvl")), 1);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Written(), first);
}

TEST_F(LevelFileTest, MissingFileIsToldAndALibraryEntryIsReadFromThePackage) {
    EXPECT_EQ(ReadLevelSettings("nowhere.lvl"), 0);
    EXPECT_EQ(TakeBoxes(),
              (std::vector<std::string>{"Cannot open nowhere.lvl | Level File Error"}));

    std::vector<uint8_t> level = LevelFileBuilder()
                                     .Chunk(0x1002, LevelPayload().I32(77))
                                     .Objects()
                                     .Instance("Tree", 5)
                                     .End()
                                     .bytes;
    JmxBuilder().Entry("TERRAIN.LVL", std::string(level.begin(), level.end())).Save("level.lib");
    ZD_OpenLibrary("level.lib");
    EXPECT_EQ(ReadLevelSettings("terrain.lvl"), 1);
    EXPECT_EQ(levelSettings.heightScale, 77);
    ASSERT_EQ(Count(), 1);
    // An open library without the entry: nothing read, nothing told.
    EXPECT_EQ(ReadLevelSettings("other.lvl"), 0);
    EXPECT_EQ(ReadInstanceParameters("other.lvl"), 0);
    ZD_CloseLibrary();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Count(), 1);
}

TEST_F(LevelFileTest, ParametersAreStoredByNameAndKind) {
    OBJECT_TYPE* sign =
        Describe("NAME: Sign\nINTEGER: a\nSTRING: b\nNODE: c\nFLOAT: d\nINTEGER: e\n\n");
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(sign->parameterBlockSize, 204);
    std::string node64(64, 'n');
    LevelFileBuilder file;
    file.Objects().Instance("Sign", 1);
    file.IntegerParameter("a", -12)
        .StringParameter("b", "hello")
        .IntegerParameter("zz", 5) // not declared: skipped, the rest still read
        .NodeParameter("c", node64)
        .FloatParameter("d", 2.5f)
        .FloatParameter("e", 9.0f) // declared as an integer: not stored
        .Instance("Sign", 2)
        .IntegerParameter("a", 3)
        .Instance("Ghost", 1) // a type that is not loaded
        .IntegerParameter("a", 4)
        .End();
    ASSERT_EQ(ReadBytes(file.bytes), 1);
    ASSERT_EQ(Count(), 3);
    instanceList->type = sign;
    instanceList->next->type = sign;
    ReadInstanceParametersData(file.bytes.data(), file.bytes.size());
    const uint8_t* block = instanceList->parameterBlock;
    ASSERT_NE(block, nullptr);
    int32_t a, e;
    float d;
    memcpy(&a, block + 0, 4);
    memcpy(&d, block + 196, 4);
    memcpy(&e, block + 200, 4);
    EXPECT_EQ(a, -12);
    EXPECT_STREQ((const char*)block + 4, "hello");
    // A node keeps the 60 characters its chunk holds.
    EXPECT_EQ(std::string((const char*)block + 132), std::string(60, 'n'));
    EXPECT_EQ(d, 2.5f);
    EXPECT_EQ(e, 0);
    memcpy(&a, instanceList->next->parameterBlock, 4);
    EXPECT_EQ(a, 3);
    // The instance whose type is not loaded keeps its chunks as they were, to be saved again.
    EXPECT_EQ(instanceList->next->next->parameterBlock, nullptr);
    EXPECT_EQ(instanceList->next->next->storedParametersSize, 6 + 36);

    // Written back: one chunk per token in token order, each of its kind.
    Chunks written = Written();
    std::vector<uint16_t> parameterIds;
    for (const auto& chunk : written)
        if (chunk.first >= 0x3020 && chunk.first <= 0x3023) parameterIds.push_back(chunk.first);
    EXPECT_EQ(parameterIds, (std::vector<uint16_t>{0x3020, 0x3022, 0x3023, 0x3021, 0x3020, 0x3020,
                                                   0x3022, 0x3023, 0x3021, 0x3020, 0x3020}));
    EXPECT_EQ(written.back(), (std::pair<uint16_t, std::vector<uint8_t>>{
                                  0x3020, LevelPayload().Text("a", 32).I32(4).bytes}));
    EXPECT_EQ(PayloadOf(written, 0x3023),
              LevelPayload().Text("c", 32).Text(std::string(60, 'n'), 60).bytes);
    EXPECT_EQ(PayloadOf(written, 0x3022), LevelPayload().Text("b", 32).Text("hello", 128).bytes);
}

TEST_F(LevelFileTest, MoreGroupsThanInstancesStayWithTheLast) {
    OBJECT_TYPE* sign = Describe("NAME: Sign\nINTEGER: a\n\n");
    LevelFileBuilder file;
    file.Objects().Instance("Sign", 1).IntegerParameter("a", 1).Instance("Sign", 2);
    file.IntegerParameter("a", 2).Instance("Sign", 3).IntegerParameter("a", 3).End();
    OBJECT_INSTANCE* only = AppendInstance(&instanceList);
    only->type = sign;
    ReadInstanceParametersData(file.bytes.data(), file.bytes.size());
    int32_t a;
    memcpy(&a, only->parameterBlock, 4);
    EXPECT_EQ(a, 3);
    // No list at all: nothing to store into.
    RemoveInstanceAt(0, &instanceList);
    ReadInstanceParametersData(file.bytes.data(), file.bytes.size());
}

// Writes the level under a file size limit smaller than a level file; says so and exits 0 when
// the writer answered 0 and the old file and its folder are as they were.
[[noreturn]] void WriteUnderASizeLimit() {
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved, limit;
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = {2000, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    int written = WriteLevelFile("terrain.lvl");
    setrlimit(RLIMIT_FSIZE, &saved);
    if (written != 0 || ReadFileBytes("terrain.lvl").size() != 9 || PathExists("terrain.lvl.tmp"))
        _exit(1);
    fprintf(stderr, "old level kept\n");
    _exit(0);
}

TEST_F(LevelFileTest, AFileThatCannotBeWrittenKeepsTheOldOne) {
    WriteFileBytes("terrain.lvl", "old level");
    EXPECT_EQ(WriteLevelFile("missing/terrain.lvl"), 0);
    // A write that fails part way: the settings alone are larger than the limit.
    EXPECT_EXIT(WriteUnderASizeLimit(), testing::ExitedWithCode(0), "old level kept");
    EXPECT_EQ(ReadFileBytes("terrain.lvl"),
              (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'l', 'e', 'v', 'e', 'l'}));
}

} // namespace
