// Fuzz harness of the object-description (.FM) reader: any bytes as a description. It makes no
// type or one whose name, file names and parameter names end within their fields, whose
// parameters lie one after the other within a block of their total size, and whose modes are
// values of their tables, at a cost in proportion to its size. Freeing the type gives back
// everything.
#include <cstring>

#include "engine/core/memory.h"
#include "fuzz_support.h"
#include "level/objects/object_description.h"
#include "level/objects/object_types.h"
#include "zdtest/hostile_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    const int blocks = ZD_MemBlockCount();
    FuzzBeginCost();
    OBJECT_TYPE* type = ReadObjectDescriptionText((const char*)data, (int32_t)size, "fuzz.dat");
    FuzzCheckCost(size);
    if (!type) {
        FUZZ_CHECK(objectTypeList == nullptr);
        FUZZ_CHECK(ZD_MemBlockCount() == blocks);
        return 0;
    }
    FuzzReached("a type read");
    FUZZ_CHECK(objectTypeList == type && type->next == nullptr);
    FUZZ_CHECK(type->name[0] != 0 && strlen(type->name) <= 15);
    for (const char* file : type->fileNames) FUZZ_CHECK(memchr(file, 0, 32) != nullptr);
    FUZZ_CHECK(type->visibilityClass >= 1 && type->visibilityClass <= 3);
    FUZZ_CHECK(type->lodMode == 0 || type->lodMode == 1 || type->lodMode == 2 ||
               type->lodMode == 4);
    FUZZ_CHECK(type->physicsMode >= 0 && type->physicsMode <= 5);
    FUZZ_CHECK(type->parameterTokenCount >= 0 && type->parameterTokenCount <= MAX_PARAMETER_TOKENS);
    int32_t offset = 0;
    for (int32_t i = 0; i < type->parameterTokenCount; ++i) {
        const PARAMETER_TOKEN& token = type->parameterTokens[i];
        FuzzReached("a type's parameters");
        FUZZ_CHECK(token.offset == offset);
        FUZZ_CHECK(token.name[0] != 0 && strlen(token.name) <= 31);
        FUZZ_CHECK(token.kind >= 1 && token.kind <= 4);
        offset += token.kind == PARAMETER_STRING ? 128 : token.kind == PARAMETER_NODE ? 64 : 4;
    }
    FUZZ_CHECK(type->parameterBlockSize == offset);
    RemoveTypeAt(0, &objectTypeList);
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a type read", "a type's parameters"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const char* seeds[] = {
        "[DESCRIPTION]\nNAME: Tree\nLODMESH1: tree.zdo\nICON: tree.tga\nFLAGS: ANIMATE "
        "shadow_static VISIBLE_INDOORS\nSCALE: 2 2 2\nROTATION: 0 90\nLODMODE: LOD_FIXED\n"
        "PHYSICS: physics_bounce\nHOVERHEIGHT: 3\nCOLLISION_RADIUS: 5\n[USER_VARIABLES]\n"
        "INTEGER: a\nSTRING: b\nNODE: c\nFLOAT: d\nSOUND: wind.wav\n\n",
        "NAME: Knight\nLODMESH1: knight.chr\nCOLLISION_BOTTOMHEIGHT: 0\n",
        "NAME: SixteenCharacter\nSCALE: 2 2 2\n\n",
        "\r\nNAME:\tA\r\nINTEGER: 0123456789012345678901234567890123\r\n\r\n",
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (const char* seed : seeds) inputs.emplace_back(seed, seed + strlen(seed));
    return inputs;
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_DESCRIPTION);
}
