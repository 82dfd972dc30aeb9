// Fuzz harness of the level file: any bytes as terrain.lvl through both reading passes. A file
// is refused whole or read into settings and instances whose texts end within their fields and
// whose counts stay within their tables; what was read is written again, and that file reads
// back and writes to the same bytes. Nothing is left behind.
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "fuzz_support.h"
#include "level/level_file.h"
#include "level/level_settings.h"
#include "level/object_description.h"
#include "level/object_instances.h"
#include "level/object_types.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_builder.h"

namespace {

OBJECT_TYPE* sign;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    const std::string text = "NAME: Sign\nINTEGER: a\nSTRING: b\nNODE: c\nFLOAT: d\n\n";
    sign = ReadObjectDescriptionText(text.data(), (int32_t)text.size(), "fuzz.dat");
}

bool Terminated(const char* field, size_t size) {
    return memchr(field, 0, size) != nullptr;
}

void CheckSettings(const LEVEL_SETTINGS& s) {
    FUZZ_CHECK(s.packageCount >= 0 && s.packageCount <= LEVEL_MAX_PACKAGES);
    for (int i = 0; i < s.packageCount; ++i) FUZZ_CHECK(Terminated(s.packages[i], 32));
    FUZZ_CHECK(s.visibilityRadius >= 0);
    FUZZ_CHECK(s.lensFlare.count >= 0 && s.lensFlare.count <= LEVEL_MAX_FLARES);
    FUZZ_CHECK(s.cloudOffsetU == 0 && s.cloudOffsetV == 0);
    FUZZ_CHECK(Terminated(s.bspFile, 32) && Terminated(s.description, 1024));
    FUZZ_CHECK(Terminated(s.skyPlaneFile, 128) && Terminated(s.ranges[7].slopeTextureFile, 32));
}

void CheckInstances() {
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        FUZZ_CHECK(Terminated(i->typeName, 16));
        FUZZ_CHECK(Terminated(i->eventName, 32) && Terminated(i->eventTag, 32));
        FUZZ_CHECK(!(i->flags & OBJECT_SELECTED));
        if (i->parameterBlock) {
            FUZZ_CHECK(i->type == sign);
            FUZZ_CHECK(Terminated((const char*)i->parameterBlock + 4, 128));
            FUZZ_CHECK(Terminated((const char*)i->parameterBlock + 132, 64));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    const int blocks = ZD_MemBlockCount();
    levelSettings = LEVEL_SETTINGS{};
    levelSettings.visibilityRadius = 1;
    char error[200] = "";
    if (!ReadLevelSettingsData(data, size, error, sizeof(error))) {
        FUZZ_CHECK(error[0] != 0);
        FUZZ_CHECK(instanceList == nullptr);
        FUZZ_CHECK(ZD_MemBlockCount() == blocks);
        return 0;
    }
    CheckSettings(levelSettings);
    // Instances named Sign get the type, as the loader would give them theirs.
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (strcmp(i->typeName, "Sign") == 0) i->type = sign;
    ReadInstanceParametersData(data, size);
    CheckInstances();

    FUZZ_CHECK(WriteLevelFile("written.lvl") == 1);
    std::vector<uint8_t> first = ReadFileBytes("written.lvl");
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    LEVEL_SETTINGS read = levelSettings;
    FUZZ_CHECK(ReadLevelSettingsData(first.data(), first.size(), error, sizeof(error)) == 1);
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (strcmp(i->typeName, "Sign") == 0) i->type = sign;
    ReadInstanceParametersData(first.data(), first.size());
    FUZZ_CHECK(WriteLevelFile("written.lvl") == 1);
    FUZZ_CHECK(ReadFileBytes("written.lvl") == first);
    FUZZ_CHECK(levelSettings.packageCount == read.packageCount);
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}

// Slow inputs (each writes two files): spread the variants of longer seeds.
size_t FuzzReplayPositions() {
    return 300;
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    LevelFileBuilder full;
    full.Chunk(0x1001, LevelPayload().I32(256)).Chunk(0x1003, LevelPayload().I32(-4));
    full.Chunk(0x0500, LevelPayload().I32(0).Text("castle.zbs", 32));
    full.Chunk(0x1013, LevelPayload().F32(1).F32(2).F32(3).Text("flare", 32).Fill(333 - 44));
    full.Chunk(0x2500, LevelPayload().U32(2).Text("a.dat", 32).Text("b.dat", 32));
    full.Objects().Instance("Sign", 1);
    full.Chunk(0x3017, LevelPayload().Text("go", 32).Text("come", 32));
    full.Chunk(0x3012, LevelPayload().U16(0x0105).F32(1));
    full.IntegerParameter("a", 5).StringParameter("b", "text").NodeParameter("c", "Sign2");
    full.FloatParameter("d", 1.5f).IntegerParameter("b", 1);
    full.Instance("Sign", 2).Chunk(0x3019, LevelPayload().U8(2)).Instance("Other", 1);
    full.IntegerParameter("a", 9).End();
    return {
        full.bytes,
        LevelFileBuilder().Objects().End().bytes,
        LevelFileBuilder().Chunk(0x2600, LevelPayload().I32(1).Fill(1548, 'x')).End().bytes,
        LevelFileBuilder().Chunk(0x1009, LevelPayload().Fill(652, 0x41)).Instance("Sign", 3).bytes,
    };
}
