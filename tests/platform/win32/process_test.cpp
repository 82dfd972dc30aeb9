// The exit hook, recorded message boxes and the fake clock.
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>

#include "platform/win32/headless/headless.h"
#include "platform/win32/process.h"
#include "platform/win32/timing.h"

namespace {

TEST(ProcessDeathTest, ExitProcessEndsWithTheGivenCodeAndWritesNothing) {
    // "^$": a child that printed anything (a sanitizer report included) fails the test.
    EXPECT_EXIT(ExitProcess(1), testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(ExitProcess(7), testing::ExitedWithCode(7), "^$");
}

// The hook runs in the child before it ends. Its line must be the only output and the exit code
// must still be 3, so the hook does not change the code.
TEST(ProcessDeathTest, ExitHookRunsBeforeTheProcessEnds) {
    EXPECT_EXIT(
        {
            ZdSetExitHook([](UINT code) { fprintf(stderr, "exit hook saw %u\n", code); });
            ExitProcess(3);
        },
        testing::ExitedWithCode(3), "^exit hook saw 3\n$");
}

TEST(MessageBoxes, RecordedWithOwnerTextCaptionFlagsAndScriptedAnswers) {
    // Resetting first keeps boxes recorded by earlier tests out of the count.
    HeadlessReset();
    // Any handle value serves as the owner; the test only checks that the record keeps it.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    // With no scripted answer the MB_OK box answers IDOK; the scripted IDNO applies to the next
    // box only.
    EXPECT_EQ(MessageBox(owner, "Disk full", "Save", MB_OK | MB_ICONERROR), IDOK);
    HeadlessAnswerNextBox(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Save changes?", nullptr, MB_YESNO | MB_ICONQUESTION), IDNO);

    const auto& boxes = HeadlessBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Disk full");
    EXPECT_EQ(boxes[0].caption, "Save");
    EXPECT_EQ(boxes[0].flags, (UINT)(MB_OK | MB_ICONERROR));
    EXPECT_EQ(boxes[0].answer, IDOK);
    EXPECT_EQ(boxes[1].owner, nullptr);
    // A null caption is recorded as an empty string.
    EXPECT_EQ(boxes[1].caption, "");
    EXPECT_EQ(boxes[1].flags, (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[1].answer, IDNO);
    HeadlessReset();
    EXPECT_TRUE(HeadlessBoxes().empty());
}

TEST(Locale, NumericLocaleIsC) {
    // Passing nullptr only queries the locale; under "C" the decimal separator is a point, so 1.5
    // prints "1.50".
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    snprintf(text, sizeof(text), "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
}

TEST(FakeClock, DrivesCounterTicksSleepAndLocalTime) {
    // 2026-01-02 03:04:05 UTC; local time is compared through the same conversion.
    const long long epoch = 1767323045;
    // From here until ZdRemoveFakeClock the counter, tick count, Sleep and local time come from
    // the fake clock.
    ZdInstallFakeClock(0, epoch);
    LARGE_INTEGER freq, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(freq.QuadPart, 10000000);
    QueryPerformanceCounter(&a);
    ZdAdvanceFakeClock(1000000000ll / 60);
    QueryPerformanceCounter(&b);
    // The advance is in nanoseconds: 1000000000/60 = 16,666,666 ns, which at 10,000,000 counts per
    // second is 166,666 counts, the same as freq/60.
    EXPECT_EQ(b.QuadPart - a.QuadPart, freq.QuadPart / 60);

    DWORD t0 = GetTickCount();
    // Sleep on the fake clock moves it forward by exactly 250 ms, so the tick difference is 250.
    Sleep(250);
    EXPECT_EQ(GetTickCount() - t0, 250u);

    static int reads = 0;
    reads = 0;
    // The hook runs on each counter read and advances 1000 ns. Two reads give reads == 2 and a
    // 10-count gap, because 1000 ns is 10 counts of 100 ns.
    ZdSetFakeClockReadHook([] {
        ++reads;
        ZdAdvanceFakeClock(1000);
    });
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(b.QuadPart - a.QuadPart, 10);

    struct tm t;
    ZdLocalTime(&t);
    // About 16.67 ms + 250 ms + 2 µs have passed, under one second, so the seconds still match the
    // epoch.
    time_t expectedSeconds = (time_t)(epoch + 0); // less than a second has passed
    struct tm expected;
    localtime_r(&expectedSeconds, &expected);
    EXPECT_EQ(t.tm_hour, expected.tm_hour);
    EXPECT_EQ(t.tm_min, expected.tm_min);
    EXPECT_EQ(t.tm_sec, expected.tm_sec);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, expected.tm_year + 1900);
    // 16.67 ms truncates to 16 and the 2 µs from the hook add nothing, giving 266.
    EXPECT_EQ(st.wMilliseconds, 250 + 16); // 1/60 s plus the sleep
    ZdRemoveFakeClock();
    EXPECT_FALSE(ZdFakeClockInstalled());
}

TEST(RealClock, CounterAdvancesAcrossASleep) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    Sleep(2);
    QueryPerformanceCounter(&b);
    // 2 * 10000 is 2 ms at the 10,000,000 counts per second the fake clock test reads, so a real 2
    // ms sleep must show at least that.
    EXPECT_GE(b.QuadPart - a.QuadPart, 2 * 10000);
}

} // namespace
