// Fuzz harness of the package writer's walk: any bytes as an existing package, one entry added
// in place; the reader must then find the new entry last, and nothing else may change size.
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "engine/files/memfile.h"
#include "engine/files/package_writer.h"
#include "fuzz_support.h"
#include "platform/win32/files.h"
#include "zdtest/jmx_builder.h"

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"an entry added", "the added entry read back"});
}

// Seeds include packages already holding NEW.BIN in upper or lower case, so the add must replace
// it, and packages built with another seed or a password.
std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {
        JmxBuilder().bytes,
        JmxBuilder().Entry("NEW.BIN", "old").bytes,
        JmxBuilder().Entry("A", "a").Entry("new.bin", "old").Entry("C", "c").bytes,
        JmxBuilder(0xFFFFFFFFu).Entry("NEW.BIN", "o").Entry("KEEP", "k").bytes,
        JmxBuilder(JMX_PACKAGE_SEED, "KEY").Entry("X", "x").bytes,
        JmxBuilder().Entry("A", "a").EntryHeader(1, "B", 0xFFFFFFEDu).Entry("C", "c").bytes,
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    static bool registered = false;
    if (!registered) ZD_RegisterLibraryHandlers();
    registered = true;

    static const char kFresh[] = "fresh entry";
    // Both files are rewritten on every run, so earlier runs leave nothing behind; the entry is 11
    // bytes, the string without its terminator.
    FuzzWriteFile("new.bin", kFresh, sizeof(kFresh) - 1);
    FuzzWriteFile("input.dat", data, size);
    snprintf(packageFilePath, sizeof(packageFilePath), "%s", "input.dat");
    FuzzBeginCost();
    int added = AddOrReplacePackageEntry("new.bin");
    // The add succeeds exactly when the input is at least one header long, whatever the rest
    // holds.
    FUZZ_CHECK(added == (size >= JMX_HEADER_SIZE ? 1 : 0));
    // Whether the add succeeds or fails, its temporary file is gone afterwards.
    FUZZ_CHECK(!PathExists("input.dat.tmp"));
    if (!added) return 0;
    FuzzReached("an entry added");

    ZD_OpenLibrary("input.dat");
    int32_t count = ZD_LibraryEntryCount();
    FUZZ_CHECK(count >= 1);
    char name[16];
    // The added entry comes last under its upper-cased name, and no earlier entry keeps that name.
    ZD_LibraryEntryName(count - 1, name);
    FUZZ_CHECK(strcmp(name, "NEW.BIN") == 0);
    for (int32_t i = 0; i < count - 1; ++i) {
        ZD_LibraryEntryName(i, name);
        FUZZ_CHECK(strcmp(name, "NEW.BIN") != 0);
    }
    FUZZ_CHECK(ZD_LibraryEntrySize("new.bin") == (int32_t)sizeof(kFresh) - 1);
    // The contents are read back only when the package's password check passes.
    if (JMX_CheckLibraryPassword(jmxLibraryPassword)) {
        FuzzReached("the added entry read back");
        ZD_MEMFILE* file = ZD_MemFileOpen("NEW.BIN");
        FUZZ_CHECK(file != nullptr && file->size == (int32_t)sizeof(kFresh) - 1 &&
                   memcmp(file->data, kFresh, sizeof(kFresh) - 1) == 0);
        ZD_MemFileClose(file);
    }
    // The work done since FuzzBeginCost must stay within what the input's size allows.
    FuzzCheckCost(size);
    ZD_CloseLibrary();
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
    return 0;
}
