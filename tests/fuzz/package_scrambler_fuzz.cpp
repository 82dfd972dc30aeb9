// Fuzz harness of the package scrambler's reader side: a package of any seed, password and entry
// names, scrambled as the writers do. The reader must give each name back upper-cased (up to a
// zero byte in it), each entry's data whole, and the password check must take the password up
// to its first blank, in any case, and nothing longer.
//
// Input: a byte whose low nibble is the password length, the seed (4 bytes), the password, then
// entries, each a length byte (1 to 12) and that many name bytes.
#include <cctype>
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "engine/files/memfile.h"
#include "fuzz_support.h"
#include "zdtest/jmx_builder.h"

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

// The input format above.
std::vector<uint8_t> Input(uint32_t seed, const std::string& password,
                           const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes = {(uint8_t)password.size()};
    for (int i = 0; i < 4; ++i) bytes.push_back((uint8_t)(seed >> (8 * i)));
    bytes.insert(bytes.end(), password.begin(), password.end());
    for (const std::string& name : names) {
        bytes.push_back((uint8_t)name.size());
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return bytes;
}

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a password checked", "an entry read back by its name"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {
        Input(JMX_PACKAGE_SEED, "", {"HERO.SCR", "body.zdo"}),
        Input(0x80000000u, "Secret", {"A", "ABCDEFGHIJKL"}),
        Input(0xFFFFFFFFu, "two words", {std::string("N\0X", 3), "\xff\x80~"}),
        Input(12345, "FIFTEENLETTERSX", {"x"}),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    static bool registered = false;
    if (!registered) ZD_RegisterLibraryHandlers();
    registered = true;
    if (size < 5) return 0;
    size_t passwordLength = data[0] & 15;
    uint32_t seed;
    memcpy(&seed, data + 1, 4);
    size_t at = 5;
    if (size - at < passwordLength) return 0;
    std::string password((const char*)data + at, passwordLength);
    at += passwordLength;
    JmxBuilder package(seed, password);
    std::vector<std::string> names;
    while (at < size && names.size() < 32) {
        size_t length = 1 + data[at++] % JMX_NAME_FIELD_SIZE;
        if (size - at < length) break;
        names.emplace_back((const char*)data + at, length);
        at += length;
        package.Entry(names.back(), std::to_string(names.size()));
    }
    package.Save("input.lib");

    ZD_OpenLibrary("input.lib");
    FUZZ_CHECK(ZD_LibraryEntryCount() == (int32_t)names.size());
    // The stored password up to its first blank; the password field holds 15 characters.
    std::string stored = password.substr(0, password.find(' '));
    bool open = stored.empty();
    if (!open) {
        FuzzReached("a password checked");
        bool nul = stored.find('\0') != std::string::npos;
        FUZZ_CHECK(JMX_CheckLibraryPassword(stored.c_str()) == (nul ? 0 : 1));
        std::string lower = stored;
        for (char& c : lower) c = (char)tolower((unsigned char)c);
        FUZZ_CHECK(JMX_CheckLibraryPassword(lower.c_str()) == (nul ? 0 : 1));
        FUZZ_CHECK(JMX_CheckLibraryPassword((stored + "X").c_str()) == 0);
        open = !nul;
    }
    snprintf(jmxLibraryPassword, sizeof(jmxLibraryPassword), "%s", stored.c_str());
    for (size_t i = 0; i < names.size(); ++i) {
        char name[16];
        ZD_LibraryEntryName((int32_t)i, name);
        std::string expected = Upper(std::string(names[i].c_str()));
        FUZZ_CHECK(name == expected);
        // The first entry of a name is the one opened.
        bool first = true;
        for (size_t j = 0; j < i; ++j) first = first && strcasecmp(names[j].c_str(), name) != 0;
        if (!first || !name[0]) continue;
        ZD_MEMFILE* file = ZD_MemFileOpen(name);
        FUZZ_CHECK((file != nullptr) == open);
        if (!file) continue;
        FuzzReached("an entry read back by its name");
        std::string content = std::to_string(i + 1);
        FUZZ_CHECK(file->size == (int32_t)content.size() &&
                   memcmp(file->data, content.data(), content.size()) == 0);
        ZD_MemFileClose(file);
    }
    jmxLibraryPassword[0] = 0;
    ZD_CloseLibrary();
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
    return 0;
}
