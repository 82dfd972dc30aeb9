// Fuzz harness of Build Package's reader of user variables: any bytes as an object description
// whose structure goes into the package's C header. A structure is left out with a reason, or
// declares one member per parameter of the type the level runtime reads from the same text, in
// the runtime's order and of its kinds, so the structure lays out the instances' parameter block.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "fuzz_support.h"
#include "level/objects/object_description.h"
#include "level/objects/object_types.h"
#include "tools/fellmor/build_package.h"
#include "zdtest/hostile_files.h"

namespace {

// The member line of a parameter token, as the header declares it.
std::string Member(const PARAMETER_TOKEN& token) {
    char line[96];
    switch (token.kind) {
    case PARAMETER_INTEGER:
        snprintf(line, sizeof line, "  ZD_DWORD %s;\n", token.name);
        break;
    case PARAMETER_FLOAT:
        snprintf(line, sizeof line, "  ZD_REAL %s;\n", token.name);
        break;
    default:
        snprintf(line, sizeof line, "  char     %s[%d];\n", token.name,
                 token.kind == PARAMETER_STRING ? PARAMETER_STRING_SIZE : PARAMETER_NODE_SIZE);
        break;
    }
    return line;
}

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a structure declared"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const char* seeds[] = {
        ("[DESCRIPTION]\nNAME: Door\nLODMESH1: door.zdo\n[USER_VARIABLES]\nFLOAT: speed\n"
         "INTEGER: locked\nSTRING: key\nNODE: target\n\n"),
        "NAME: Lamp\nINTEGER: on\nINTEGER: on\n\n",
        "INTEGER: early\nNAME: Late\nFLOAT: x\n\n",
        "NAME: 9Lives\nINTEGER: a\n\n",
        "NAME: Sign\r\nSTRING: a_very_long_variable_name_of_32_ch\r\nINTEGER: b\r\n\r\n",
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (const char* seed : seeds) inputs.emplace_back(seed, seed + strlen(seed));
    return inputs;
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_DESCRIPTION);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    std::string why = "unset";
    const std::string structure = UserVariableStruct((const char*)data, size, &why);
    if (structure.empty()) return 0;
    FuzzReached("a structure declared");
    FUZZ_CHECK(why.empty());
    OBJECT_TYPE* type = ReadObjectDescriptionText((const char*)data, (int32_t)size, "fuzz.dat");
    FUZZ_CHECK(type != nullptr && type->parameterTokenCount > 0);
    std::string expected = "typedef struct {\n";
    for (int32_t i = 0; i < type->parameterTokenCount; ++i)
        expected += Member(type->parameterTokens[i]);
    expected += std::string("} ") + type->name + "_Data;\n\n\n";
    FUZZ_CHECK(structure == expected);
    while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
    return 0;
}
