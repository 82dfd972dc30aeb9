// Library handlers: registration, the choice by extension and the calls through the current one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/memfile.h"
#include "zdtest/library_fixture.h"

namespace {

// The fake open and close set these to the template number of the handler that ran. -1 means none
// ran, and SetUp resets them before each test.
int g_opened = -1;
int g_closed = -1;
std::string g_openedPath;

// A handler whose operations report which registration they belong to.
template <int I> void FakeOpen(const char* path) {
    g_opened = I;
    g_openedPath = path;
}
template <int I> void FakeClose() {
    g_closed = I;
}
// Returns 100 plus the handler number, so a size shows which handler answered. A null name gives
// -1.
template <int I> int32_t FakeSize(const char* name) {
    return name ? 100 + I : -1;
}
template <int I> int32_t FakeCount() {
    return 10 + I;
}
// Writes "H<I>-<index>" within 16 bytes, the size of the name buffers callers pass.
template <int I> void FakeName(int32_t index, char* buffer) {
    snprintf(buffer, 16, "H%d-%d", I, index);
}
std::vector<std::string> g_readNames;
// Records each name it is asked for and returns null, so nothing ever opens through it.
template <int I> char* FakeRead(const char* name) {
    g_readNames.push_back(name);
    return nullptr;
}

template <int I> ZD_LIBRARY_HANDLER Fake() {
    // The handler starts zero-initialized, so every member not set below stays null, including the
    // operations by place.
    ZD_LIBRARY_HANDLER h = {};
    h.entrySize = FakeSize<I>;
    h.readEntry = FakeRead<I>;
    h.open = FakeOpen<I>;
    h.close = FakeClose<I>;
    h.entryCount = FakeCount<I>;
    h.entryName = FakeName<I>;
    return h;
}

class LibraryHandlersTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        g_opened = g_closed = -1;
        g_openedPath.clear();
    }
};

// Each run appends the four JMX extensions rather than replacing them, and it also clears
// libraryOpen.
TEST_F(LibraryHandlersTest, StartUpRegistersFourJmxExtensionsAndAppendsOnASecondRun) {
    ZD_RegisterLibraryHandlers();
    ASSERT_EQ(zdLibrary.handlerCount, 4);
    const char* extensions[] = {".LIB", ".CHR", ".FML", ".ZBS"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(zdLibrary.handlers[i].extension, extensions[i]);
        EXPECT_EQ(zdLibrary.handlers[i].readEntry, &lib2buf);
        EXPECT_EQ(zdLibrary.handlers[i].open, &JMX_OpenLibrary);
    }
    zdLibrary.libraryOpen = 1;
    ZD_RegisterLibraryHandlers();
    EXPECT_EQ(zdLibrary.libraryOpen, 0);
    EXPECT_EQ(zdLibrary.handlerCount, 8);
    EXPECT_STREQ(zdLibrary.handlers[7].extension, ".ZBS");
}

// Registration upper-cases extensions, and the last handler with a matching extension wins, so
// .chr goes to 4 rather than 1. A path with no match falls back to handler 0. That covers a dot
// inside a folder name, an extension that merely starts with a known one, and a path with no
// extension.
TEST_F(LibraryHandlersTest, ExtensionChoosesTheLastMatchingHandlerElseTheFirst) {
    ZD_RegisterLibraryHandler(".lib", Fake<0>());
    ZD_RegisterLibraryHandler(".CHR", Fake<1>());
    ZD_RegisterLibraryHandler(".FML", Fake<2>());
    ZD_RegisterLibraryHandler(".ZBS", Fake<3>());
    ZD_RegisterLibraryHandler(".chr", Fake<4>());
    EXPECT_STREQ(zdLibrary.handlers[0].extension, ".LIB");
    struct Case {
        const char* path;
        int handler;
    } cases[] = {
        {"objects.dat", 0}, {"C:\\chars\\hero.chr", 4}, {"level/bsp.Zbs", 3},
        {"a.fml", 2},       {"noextension", 0},         {"folder.chr\\file", 0},
        {"x.fmlx", 0},      {"two.zbs.lib", 0},         {"z.FML", 2},
    };
    for (const Case& c : cases) {
        ZD_OpenLibrary(c.path);
        EXPECT_EQ(zdLibrary.currentHandler, c.handler) << c.path;
        EXPECT_EQ(g_opened, c.handler) << c.path;
        EXPECT_EQ(g_openedPath, c.path);
        EXPECT_EQ(zdLibrary.libraryOpen, 1);
        ZD_CloseLibrary();
        EXPECT_EQ(g_closed, c.handler);
        EXPECT_EQ(zdLibrary.libraryOpen, 0);
    }
}

TEST_F(LibraryHandlersTest, EntryQueriesGoToTheCurrentHandler) {
    ZD_RegisterLibraryHandler(".LIB", Fake<0>());
    ZD_RegisterLibraryHandler(".CHR", Fake<1>());
    // With a.chr open, handler 1 answers every query, giving 101, 11 and H1-3.
    ZD_OpenLibrary("a.chr");
    EXPECT_EQ(ZD_LibraryEntrySize("x"), 101);
    EXPECT_EQ(ZD_LibraryEntryCount(), 11);
    char name[16];
    ZD_LibraryEntryName(3, name);
    EXPECT_STREQ(name, "H1-3");
    // Its read gives nothing, so nothing opens.
    EXPECT_EQ(ZD_MemFileOpen("x"), nullptr);
    ZD_CloseLibrary();
}

// A handler without the operations by place is asked by the entry's name at that place.
TEST_F(LibraryHandlersTest, EntriesByPlaceGoByNameWithoutTheHandlersOwnOperations) {
    g_readNames.clear();
    // Handler 2 has no operations by place. So the size at 3 is asked by the name "H2-3" and gives
    // 102, and the read at 5 reaches FakeRead as "H2-5".
    ZD_RegisterLibraryHandler(".LIB", Fake<2>());
    ZD_OpenLibrary("a.lib");
    EXPECT_EQ(ZD_LibraryEntrySizeAt(3), 102);
    EXPECT_EQ(ZD_ReadLibraryEntryAt(5), nullptr);
    EXPECT_EQ(g_readNames, (std::vector<std::string>{"H2-5"}));
    ZD_CloseLibrary();
}

// The table holds at most 63 handlers. Both .NEW registrations are dropped, so x.new falls back to
// handler 0, while x.h62 finds the last one kept, at 62.
TEST_F(LibraryHandlersTest, CountStopsAt63AndLaterHandlersAreNeverChosen) {
    char extension[8];
    for (int i = 0; i < 63; ++i) {
        snprintf(extension, sizeof(extension), ".H%02d", i);
        ZD_RegisterLibraryHandler(extension, Fake<0>());
    }
    EXPECT_EQ(zdLibrary.handlerCount, 63);
    ZD_RegisterLibraryHandler(".NEW", Fake<1>());
    ZD_RegisterLibraryHandler(".NEW", Fake<2>());
    EXPECT_EQ(zdLibrary.handlerCount, 63);
    ZD_OpenLibrary("x.new");
    EXPECT_EQ(zdLibrary.currentHandler, 0);
    ZD_CloseLibrary();
    ZD_OpenLibrary("x.h62");
    EXPECT_EQ(zdLibrary.currentHandler, 62);
    ZD_CloseLibrary();
}

// Only the first four characters of an extension are kept, and a null extension is stored as
// empty.
TEST_F(LibraryHandlersTest, ExtensionsAreCutToFourCharacters) {
    ZD_RegisterLibraryHandler(".LONGER", Fake<0>());
    EXPECT_STREQ(zdLibrary.handlers[0].extension, ".LON");
    ZD_RegisterLibraryHandler(nullptr, Fake<1>());
    EXPECT_STREQ(zdLibrary.handlers[1].extension, "");
}

TEST_F(LibraryHandlersTest, WithoutHandlersALibraryOpensNothing) {
    // Opening succeeds even with no handlers, yet every query afterwards answers empty.
    ZD_OpenLibrary("x.lib");
    EXPECT_EQ(zdLibrary.libraryOpen, 1);
    EXPECT_EQ(ZD_MemFileOpen("anything"), nullptr);
    EXPECT_EQ(ZD_LibraryEntryCount(), 0);
    EXPECT_EQ(ZD_LibraryEntrySize("anything"), 0);
    char name[16] = "X";
    ZD_LibraryEntryName(0, name);
    EXPECT_STREQ(name, "");
    ZD_CloseLibrary();
}

} // namespace
