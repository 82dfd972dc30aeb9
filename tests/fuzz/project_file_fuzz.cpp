// Fuzz harness of the character project file (.cpj): any bytes as the file File > Open chooses.
// A file is refused with a reason, or gives a name, folder and type (one New Character Project
// gives) that the editor writes into a project file which reads back to the same name, folder and
// type and writes to the same bytes. Nothing is left allocated.
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "fuzz_support.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/project_limits.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"

namespace {

bool Same(const PROJECT_FILE& a, const PROJECT_FILE& b) {
    return strcmp(a.name, b.name) == 0 && strcmp(a.folder, b.folder) == 0 && a.type == b.type;
}

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a project read and written again"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const char* seeds[] = {
        "HERO\nC:\\Games\\Hero\n1\n",
        "ROCK\r\n/home/artist/rock\r\n3\r\n",
        "  SPARK \t\n\n4",
        "A-1_b\nD:\\\n2\ntrailing words\n",
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (const char* seed : seeds) inputs.emplace_back(seed, seed + strlen(seed));
    return inputs;
}

// Project files of a type outside the range New Character Project gives.
std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_PROJECT);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    const int blocks = ZD_MemBlockCount();
    FuzzWriteFile("HERO.cpj", data, size);
    PROJECT_FILE read;
    std::string why;
    if (!ReadProjectFile("HERO.cpj", &read, &why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(ZD_MemBlockCount() == blocks);
        return 0;
    }
    FuzzReached("a project read and written again");
    FUZZ_CHECK(memchr(read.name, 0, sizeof read.name) &&
               memchr(read.folder, 0, sizeof read.folder));
    FUZZ_CHECK(read.name[0] != 0);
    FUZZ_CHECK(ProjectValueInLimit(
        ProjectLimit(LIMIT_IN_PROJECT, offsetof(CHARACTER_PROJECT, type)), read.type));

    // What was read is written again, and that file reads back and writes to the same bytes.
    ClearCharacterProject();
    FUZZ_CHECK(ReadProjectFile("HERO.cpj"));
    FUZZ_CHECK(WriteProjectFile("written.cpj"));
    const std::vector<uint8_t> first = ReadFileBytes("written.cpj");
    PROJECT_FILE back;
    FUZZ_CHECK(ReadProjectFile("written.cpj", &back, &why));
    FUZZ_CHECK(Same(back, read));
    ClearCharacterProject();
    FUZZ_CHECK(ReadProjectFile("written.cpj"));
    FUZZ_CHECK(WriteProjectFile("written.cpj"));
    FUZZ_CHECK(ReadFileBytes("written.cpj") == first);
    ClearCharacterProject();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}
