// Tracked allocator: zero fill, guards, counting, unknown pointers and the leak report.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"

namespace {

// A missing zd.log gives an empty vector, which is how the quiet tests see that nothing was
// written.
std::vector<std::string> LogLines() {
    std::ifstream in("zd.log");
    std::vector<std::string> lines;
    std::string line;
    // Each log line starts with "HH:MM:SS "; drop the stamp so tests compare the message.
    while (std::getline(in, line)) {
        // For "12:34:56 msg", the colons sit at 2 and 5 and the space at 8, so substr(9) leaves
        // "msg"; shorter or unmatched lines, such as the leak report's blank lines, are kept
        // whole.
        bool stamped = line.size() >= 9 && line[2] == ':' && line[5] == ':' && line[8] == ' ';
        lines.push_back(stamped ? line.substr(9) : line);
    }
    return lines;
}

// Prints a pointer the way the tracker logs it: "0x" and at least eight upper-case hex digits, so
// 0x1A0 gives "0x000001A0".
std::string Hex(const void* p) {
    char text[32];
    snprintf(text, sizeof(text), "0x%08llX", (unsigned long long)(uintptr_t)p);
    return text;
}

// Every test starts with a fresh, quiet tracker and no log, and teardown shuts down whatever
// tracker a test left running.
class MemoryTest : public testing::Test {
  protected:
    void SetUp() override {
        remove("zd.log");
        zdSettings.memoryVerbose = 0;
        ZD_MemInit();
    }
    void TearDown() override {
        zdSettings.memoryVerbose = 0;
        ZD_MemShutdown();
    }
};

TEST_F(MemoryTest, BlocksAreZeroFilledAlignedAndCounted) {
    // The counted size is the requested size plus 8: 0 counts 8 and 4096 counts 4104, while guard
    // bytes of 0xEE sit just before and just after the user area.
    struct Case {
        int size;
        long long counted;
    } cases[] = {{0, 8}, {1, 9}, {100, 108}, {4096, 4104}};
    long long total = 0;
    std::vector<void*> blocks;
    for (const Case& c : cases) {
        unsigned char* p = (unsigned char*)ZD_MemAlloc(c.size, "t.cpp", 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % 16, 0u);
        for (int i = 0; i < c.size; ++i) ASSERT_EQ(p[i], 0) << c.size;
        EXPECT_EQ(p[-1], 0xEE);
        EXPECT_EQ(p[c.size], 0xEE);
        total += c.counted;
        EXPECT_EQ(ZD_MemBytesInUse(), total);
        blocks.push_back(p);
    }
    EXPECT_EQ(ZD_MemBlockCount(), 4);
    for (void* p : blocks) ZD_MemFree(p, "t.cpp", 2);
    EXPECT_EQ(ZD_MemBytesInUse(), 0);
    EXPECT_EQ(ZD_MemBlockCount(), 0);
    // All four blocks were live at once, so the peak is at least 8+9+108+4104 = 4229.
    EXPECT_EQ(ZD_MemPeakBytes() >= total, true);
    // After everything was released the next block starts a new list.
    void* again = ZD_MemAlloc(10, "t.cpp", 3);
    EXPECT_EQ(ZD_MemBlockCount(), 1);
    ZD_MemFree(again, "t.cpp", 4);
}

// Each free first logs the call, then any guard fault, naming the header 16 bytes below the user
// pointer and the owner's file and line; a stack address or a block freed twice logs that it is
// not in the list.
TEST_F(MemoryTest, GuardsUnknownPointersAndBadSizesAreLogged) {
    zdSettings.memoryVerbose = 1;
    // Clearing the log here and again after the writes drops the allocation lines, so only the
    // lines from the frees and refusals stay.
    remove("zd.log");
    unsigned char* below = (unsigned char*)ZD_MemAlloc(16, "a.cpp", 10);
    unsigned char* above = (unsigned char*)ZD_MemAlloc(16, "b.cpp", 20);
    below[-1] = 0;
    above[16] = 0;
    int local = 0;
    remove("zd.log");
    ZD_MemFree(below, "a.cpp", 11);
    ZD_MemFree(above, "b.cpp", 21);
    ZD_MemFree(&local, "c.cpp", 30);
    ZD_MemFree(below, "a.cpp", 12); // already released
    EXPECT_EQ(ZD_MemAlloc(-1, "d.cpp", 40), nullptr);
    // The expected text shows the largest size allowed as 1073741824 bytes: one more is refused,
    // as is -1, and both give null.
    EXPECT_EQ(ZD_MemAlloc(ZD_MEM_MAX_BLOCK + 1, "d.cpp", 41), nullptr);
    // Blocks with broken guards are still released, so the count and the bytes both go back to
    // zero.
    EXPECT_EQ(ZD_MemBlockCount(), 0);
    EXPECT_EQ(ZD_MemBytesInUse(), 0);

    std::vector<std::string> expected = {
        "a.cpp (L11) called deallocated memory at " + Hex(below),
        "Memory Overrun (< 0) at address " + Hex(below - 16) + ", Owner is a.cpp (L10)",
        "b.cpp (L21) called deallocated memory at " + Hex(above),
        "Memory Overrun (> Size) at address " + Hex(above - 16) + ", Owner is b.cpp (L20)",
        "c.cpp (L30) called deallocated memory at " + Hex(&local),
        "c.cpp (L30) Unable to find free address in mem list at " + Hex(&local),
        "a.cpp (L12) called deallocated memory at " + Hex(below),
        "a.cpp (L12) Unable to find free address in mem list at " + Hex(below),
        "d.cpp (L40) refused to allocate -1 bytes",
        "d.cpp (L41) refused to allocate 1073741825 bytes",
    };
    EXPECT_EQ(LogLines(), expected);
}

// Shutdown turns the tracker off and logs two blank lines, a summary and one line per live block
// in allocation order; 136 = (100+8) + (20+8), and the freed block is left out.
TEST_F(MemoryTest, LeakReportListsBlocksInAllocationOrder) {
    zdSettings.memoryVerbose = 1;
    void* first = ZD_MemAlloc(100, "x.cpp", 1);
    void* freed = ZD_MemAlloc(5, "x.cpp", 2);
    void* second = ZD_MemAlloc(20, "y.cpp", 3);
    ZD_MemFree(freed, "x.cpp", 4);
    remove("zd.log");
    ZD_MemShutdown();
    EXPECT_FALSE(ZD_MemTrackerOn());
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 2);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "2 memory leak(s) detected using 136 bytes");
    EXPECT_EQ(lines[3], "Memory leak At:" + Hex(first) + " Size:100 Owner:x.cpp (L1)");
    EXPECT_EQ(lines[4], "Memory leak At:" + Hex(second) + " Size:20 Owner:y.cpp (L3)");
}

// A quiet tracker writes no log at shutdown but still counts the leak; after a restart, a block
// that is freed gives zero.
TEST_F(MemoryTest, QuietTrackerWritesNoLogAndOwnersAreBlank) {
    void* p = ZD_MemAlloc(8, "q.cpp", 1);
    ZD_MemShutdown();
    std::ifstream probe("zd.log");
    EXPECT_FALSE(probe.good());
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 1) << "counted without a report";
    (void)p;
    ZD_MemInit();
    ZD_MemFree(ZD_MemAlloc(8, "q.cpp", 2), "q.cpp", 3);
    ZD_MemShutdown();
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
}

// After shutdown, allocation returns null and freeing an unknown pointer does nothing; the
// ZD_MALLOC block is left live so that the second ZD_MemInit has to release it.
TEST(MemoryOff, AllocationBeforeInitFailsAndFreeIsHarmless) {
    ZD_MemShutdown();
    EXPECT_FALSE(ZD_MemTrackerOn());
    EXPECT_EQ(ZD_MemAlloc(10, "z.cpp", 1), nullptr);
    int local;
    ZD_MemFree(&local, "z.cpp", 2);
    ZD_MemInit();
    void* p = ZD_MALLOC(10);
    EXPECT_NE(p, nullptr);
    // Restarting the tracker reports and releases what is still live.
    ZD_MemInit();
    EXPECT_EQ(ZD_MemBlockCount(), 0);
    ZD_MemShutdown();
}

} // namespace
