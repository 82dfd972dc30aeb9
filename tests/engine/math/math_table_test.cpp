// Math table: traps before start-up, processor detection, the choice of set, and each routine
// against both sets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/math/math_table.h"
#include "engine/math/math_x87.h"
#include "engine/startup.h"
#include "zdtest/fatal_output.h"
#include "zdtest/math_sets.h"

namespace {

// --- Traps -------------------------------------------------------------------------------------

// A call through every slot of the table, with its name.
struct MathSlot {
    const char* name;
    std::function<void()> call;
};
// Returns one call per table slot, paired with its name for failure messages. The lambdas cannot
// capture, so the arguments they share live in function-local statics. The assignments below reset
// those statics on every call, so values left by an earlier run of the in-place slots, such as
// VectorAdd(&v, &v, &v), never carry over.
std::vector<MathSlot> MathSlots() {
    static ZD_VECTOR v;
    static ZD_MATRIX m;
    static ZD_QUATERNION q;
    static ZD_SCREEN_VERTEX sv;
    static float pair[2];
    // Reassigned on each call rather than only at first initialisation, because several slots
    // write back into v.
    v = {1, 2, 3};
    m = {};
    q = {};
    sv = {};
    pair[0] = pair[1] = 0.5f;
    return {
        {"Distance2D", [] { zdMath.ZD_Distance2D(0, 0, 1, 1); }},
        {"Distance3D", [] { zdMath.ZD_Distance3D(0, 0, 0, 1, 1, 1); }},
        {"Normalize", [] { zdMath.ZD_Normalize(&v); }},
        {"Atan", [] { zdMath.ZD_Atan(1); }},
        {"Acos", [] { zdMath.ZD_Acos(1); }},
        {"Asin", [] { zdMath.ZD_Asin(1); }},
        {"Sqrt", [] { zdMath.ZD_Sqrt(4); }},
        {"Fabs", [] { zdMath.ZD_Fabs(-1); }},
        {"Ceil", [] { zdMath.ZD_Ceil(1.5f); }},
        {"Floor", [] { zdMath.ZD_Floor(1.5f); }},
        {"Sin", [] { zdMath.ZD_Sin(1); }},
        {"Cos", [] { zdMath.ZD_Cos(1); }},
        {"Tan", [] { zdMath.ZD_Tan(1); }},
        {"SinCos", [] { zdMath.ZD_SinCos(1, pair); }},
        {"MatrixMultiply",
         [] {
             // Outputs are locals so that a slot that runs writes nothing into the shared
             // arguments.
             ZD_MATRIX out;
             zdMath.ZD_MatrixMultiply(&m, &m, &out);
         }},
        {"QuatMultiply",
         [] {
             ZD_QUATERNION out;
             zdMath.ZD_QuatMultiply(&out, &q, &q);
         }},
        {"TransformVertex", [] { zdMath.ZD_TransformVertex(&v.x, &m, &sv); }},
        {"VectorAdd", [] { zdMath.ZD_VectorAdd(&v, &v, &v); }},
        {"VectorSub", [] { zdMath.ZD_VectorSub(&v, &v, &v); }},
        {"VectorMul", [] { zdMath.ZD_VectorMul(&v, &v, &v); }},
        {"VectorScale", [] { zdMath.ZD_VectorScale(&v, &v, 2); }},
        {"VectorLength", [] { zdMath.ZD_VectorLength(&v); }},
        {"VectorDot", [] { zdMath.ZD_VectorDot(&v, &v); }},
        {"VectorCross",
         [] {
             ZD_VECTOR out;
             zdMath.ZD_VectorCross(&out, &v, &v);
         }},
        {"LerpScreenVertex",
         [] {
             ZD_SCREEN_VERTEX out;
             zdMath.ZD_LerpScreenVertex(pair, &sv, &sv, &out);
         }},
    };
}

// After a reset, calling any slot must end the process with exit code 1 and print text matching
// kUnsetSlotTrap. EXPECT_EXIT runs each call in a child process, so one trap does not stop the
// loop over the rest.
TEST(MathTableDeathTest, EverySlotTrapsUntilFilled) {
    ZD_ResetMathTable();
    const std::vector<MathSlot> slots = MathSlots();
    // Ties the list's length to the table's size counted in function pointers. A slot added to
    // ZD_MATH_TABLE without a matching entry here fails this assertion before any death test runs.
    ASSERT_EQ(slots.size(), sizeof(ZD_MATH_TABLE) / sizeof(void (*)()));
    for (const MathSlot& slot : slots) {
        EXPECT_EXIT(
            {
                ShowTrapOnStderr();
                slot.call();
            },
            testing::ExitedWithCode(1), kUnsetSlotTrap)
            << slot.name;
    }
}

// True when the table answers as the 3DNow! set: its normalisation leaves vectors shorter than
// 0.01 alone, where the x87 set scales them to unit length.
bool TableActsAs3DNow() {
    // 0.005 is below the 3DNow! threshold of 0.01. The x87 set returns x = 1, while the 3DNow! set
    // leaves x at exactly 0.005, so exact float equality tells the two sets apart.
    ZD_VECTOR v{0.005f, 0, 0};
    zdMath.ZD_Normalize(&v);
    return v.x == 0.005f;
}

TEST(MathTableDeathTest, ResetPutsTheTrapsBack) {
    // Passing false installs the x87 set, as the test below shows where set 1 must act as 3DNow!.
    // The Sqrt check proves that the slot is filled before the reset empties it again.
    ZD_InstallMathSet(false);
    EXPECT_EQ(zdMath.ZD_Sqrt(4), 2.0f);
    // exit(0) inside the block is reached only if Sqrt returns, so a slot that is still filled
    // exits with 0 and fails the code-1 expectation.
    ZD_ResetMathTable();
    EXPECT_EXIT(
        {
            ShowTrapOnStderr();
            zdMath.ZD_Sqrt(4);
            exit(0);
        },
        testing::ExitedWithCode(1), kUnsetSlotTrap);
}

TEST(MathTableTest, BothSetsShareTheQuaternionProductAndTheVertexBlend) {
    const ZD_QUATERNION a{0.1f, 0.7f, -0.3f, 0.64f}, b{-0.5f, 0.2f, 0.9f, 0.1f};
    ZD_SCREEN_VERTEX from{}, to{};
    from.camX = 1.1f;
    from.u = 0.3f;
    to.camX = -7.7f;
    to.u = 2.9f;
    float weights[2] = {0.3f, 0.7f};
    ZD_QUATERNION products[2] = {};
    ZD_SCREEN_VERTEX blends[2] = {};
    // Index 0 holds the x87 set's results and index 1 the 3DNow! set's. Each installation is
    // confirmed through behaviour rather than by pointer.
    for (int set : {0, 1}) {
        ZD_InstallMathSet(set == 1);
        EXPECT_EQ(TableActsAs3DNow(), set == 1);
        zdMath.ZD_QuatMultiply(&products[set], &a, &b);
        zdMath.ZD_LerpScreenVertex(weights, &from, &to, &blends[set]);
    }
    // The same routine gives the same bits.
    EXPECT_EQ(memcmp(&products[0], &products[1], sizeof(ZD_QUATERNION)), 0);
    EXPECT_EQ(memcmp(&blends[0], &blends[1], sizeof(ZD_SCREEN_VERTEX)), 0);
    // The x87 routine called by name is the x87 one whichever set the table holds.
    ZD_VECTOR v{0.005f, 0, 0};
    // The free function ZD_Normalize is called directly, not through zdMath. The 3DNow! set is
    // still installed from the last loop pass, yet 0.005 becomes 1.0, which is the x87 result.
    ZD_Normalize(&v);
    EXPECT_EQ(v.x, 1.0f);
    // Leaves the table trapping again, so later tests cannot pass on a set installed here.
    ZD_ResetMathTable();
}

// --- Processor detection -------------------------------------------------------------------------

// A processor described by its answers to the identification instruction.
struct FakeProcessor {
    // When false, FakeIdentify returns false without filling the registers.
    bool identifies = true;
    bool sseRuns = true;
    // Keyed by identification level. Each value holds eax, ebx, ecx and edx in that order.
    std::map<uint32_t, std::array<uint32_t, 4>> levels;
};

// Global because ZD_CPU_PROBE holds plain function pointers, which cannot carry context. Each case
// replaces it whole.
FakeProcessor g_fake;

bool FakeIdentify(uint32_t level, uint32_t regs[4]) {
    if (!g_fake.identifies) return false;
    // Any level absent from the map answers with all four registers zero instead of failing.
    auto it = g_fake.levels.find(level);
    std::array<uint32_t, 4> answer =
        it == g_fake.levels.end() ? std::array<uint32_t, 4>{} : it->second;
    // 16 bytes is four 32-bit registers.
    memcpy(regs, answer.data(), 16);
    return true;
}

bool FakeTrySSE() {
    return g_fake.sseRuns;
}

const ZD_CPU_PROBE kFakeProbe = {FakeIdentify, FakeTrySSE};

// Level 0 answer: highest level and the vendor string in ebx, edx, ecx.
std::array<uint32_t, 4> Vendor(uint32_t highest, const char (&name)[13]) {
    // The vendor string's first four characters go to ebx (index 1), the next four to edx (index
    // 3) and the last four to ecx (index 2). For "GenuineIntel" that is "Genu", "ineI" and "ntel".
    std::array<uint32_t, 4> r{highest, 0, 0, 0};
    memcpy(&r[1], name, 4);
    memcpy(&r[3], name + 4, 4);
    memcpy(&r[2], name + 8, 4);
    return r;
}

constexpr uint32_t Bit(int n) {
    return 1u << n;
}

// Builds levels 0 and 1 plus the two extended levels. Level 1 carries the signature in eax and the
// feature flags in edx, and level 0x80000001 carries its flags in edx.
FakeProcessor Processor(const char (&vendor)[13], uint32_t highest, uint32_t signature,
                        uint32_t features, uint32_t highestExtended, uint32_t extended) {
    FakeProcessor p;
    p.levels[0] = Vendor(highest, vendor);
    p.levels[1] = {signature, 0, 0, features};
    p.levels[0x80000000u] = {highestExtended, 0, 0, 0};
    p.levels[0x80000001u] = {0, 0, 0, extended};
    return p;
}

class DetectCpuTest : public testing::Test {
  protected:
    // Each test starts with no zd.log, so a log check sees only what this test wrote.
    void SetUp() override {
        ZD_SetCpuProbe(&kFakeProbe);
        remove("zd.log");
    }
    void TearDown() override {
        // nullptr puts the real probe back. The table and verbosity are reset so that later tests
        // do not inherit a chosen set or logging.
        ZD_SetCpuProbe(nullptr);
        ZD_ResetMathTable();
        zdSettings.verbose = 0;
    }
};

TEST_F(DetectCpuTest, FeatureWordFromTheIdentificationAnswers) {
    const uint32_t p3Features = Bit(4) | Bit(23) | Bit(15) | Bit(12) | Bit(25);
    // The same flags as p3Features except bit 25.
    const uint32_t athlonFeatures = Bit(4) | Bit(23) | Bit(15) | Bit(12);
    struct Case {
        const char* name;
        FakeProcessor processor;
        uint32_t word;
    } cases[] = {
        {"no identification",
         [] {
             FakeProcessor p;
             p.identifies = false;
             return p;
         }(),
         0},
        {"no standard levels",
         Processor("GenuineIntel", 0, 0x683, p3Features, 0x80000004u, Bit(31)), 0x0001},
        {"Pentium III", Processor("GenuineIntel", 2, 0x683, p3Features, 0x80000000u, 0), 0x1673},
        {"Pentium III, system without SSE",
         [&] {
             FakeProcessor p = Processor("GenuineIntel", 2, 0x683, p3Features, 0x80000000u, 0);
             p.sseRuns = false;
             return p;
         }(),
         0x1273},
        {"K6-2", Processor("AuthenticAMD", 1, 0x58C, Bit(4) | Bit(23), 0x80000001u, Bit(31)),
         0x08B7},
        {"K6-2 signature just past the range",
         Processor("AuthenticAMD", 1, 0x600, Bit(4) | Bit(23), 0x80000001u, Bit(31)), 0x00B7},
        {"signature just below the range",
         Processor("AuthenticAMD", 1, 0x587, Bit(4) | Bit(23), 0x80000001u, Bit(31)), 0x00B7},
        {"Athlon",
         Processor("AuthenticAMD", 1, 0x621, athlonFeatures, 0x80000004u,
                   Bit(31) | Bit(30) | Bit(22)),
         0x13F7},
        {"3DNow! from another vendor",
         Processor("CentaurHauls", 1, 0x585, Bit(4) | Bit(23), 0x80000004u,
                   Bit(31) | Bit(30) | Bit(22)),
         0x00B7},
        {"extended levels not above the base",
         Processor("AuthenticAMD", 1, 0x58C, Bit(4), 0x80000000u, Bit(31) | Bit(30)), 0x0013},
    };
    for (const Case& c : cases) {
        g_fake = c.processor;
        // The processor is copied into g_fake before each detection, so cases do not share state.
        EXPECT_EQ(ZD_DetectCPU(), c.word) << c.name;
    }
}

TEST_F(DetectCpuTest, InitializeMathChoosesTheSetAndSaysSo) {
    struct Case {
        uint32_t extended;
        int verbose;
        const ZD_MATH_TABLE* set;
        const char* log;
    } cases[] = {
        {Bit(31), 1, &zdMathSet3DNow, "AMD 3D Now Processor found"},
        {0, 1, &zdMathSetX87, "AMD 3D Now Processor not found"},
        {Bit(31), 0, &zdMathSet3DNow, nullptr},
    };
    for (const Case& c : cases) {
        remove("zd.log");
        // Only the extended flags vary between cases: bit 31 set selects the 3DNow! set and clear
        // selects x87.
        g_fake = Processor("AuthenticAMD", 1, 0x58C, Bit(4), 0x80000001u, c.extended);
        zdSettings.verbose = c.verbose;
        // Emptied before initialising, so a set left over from the previous case cannot hide a
        // failure to install one.
        ZD_ResetMathTable();
        ZD_InitializeMath();
        EXPECT_EQ(TableActsAs3DNow(), c.set == &zdMathSet3DNow);
        // Any slot left unfilled by ZD_InitializeMath would end the test process here.
        for (const MathSlot& slot : MathSlots()) slot.call(); // none traps
        std::ifstream in("zd.log");
        std::string line;
        if (c.log) {
            ASSERT_TRUE(std::getline(in, line));
            // The first nine characters of the logged line are skipped, and only the message after
            // them is compared.
            EXPECT_EQ(line.substr(9), c.log);
        } else {
            // With verbose at 0 no log file is created at all; the remove at the start of the case
            // makes this check meaningful.
            EXPECT_FALSE(in.is_open());
        }
    }
}

TEST_F(DetectCpuTest, ThisProcessorIdentifiesItself) {
    // Uses the real probe rather than the fixture's fake.
    ZD_SetCpuProbe(nullptr);
    uint32_t word = ZD_DetectCPU();
#if defined(__x86_64__)
    // On x86-64 the two lowest bits and the SSE flag must be set; on any other build detection
    // yields zero.
    EXPECT_EQ(word & 0x0003u, 0x0003u);
    EXPECT_TRUE(word & ZD_CPU_SSE) << std::hex << word;
#else
    EXPECT_EQ(word, 0u);
#endif
    ZD_InitializeMath();
    // Whatever this machine reports, the installed set must match its 3DNow! flag.
    EXPECT_EQ(TableActsAs3DNow(), (word & ZD_CPU_3DNOW) != 0);
}

// --- The routines, with each set -----------------------------------------------------------------

using MathRoutineTest = MathSetTest;
// Runs each TEST_P below once per set. Is3DNow() reports which set the current run holds.
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(MathRoutineTest);

TEST_P(MathRoutineTest, Normalize) {
    struct Case {
        ZD_VECTOR in;
        ZD_VECTOR x87;
        ZD_VECTOR amd;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0.005f, 0, 0}, {1, 0, 0}, {0.005f, 0, 0}}, // below the 3DNow! set's threshold
        {{0, -0.02f, 0}, {0, -1, 0}, {0, -1, 0}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}},
        {{-2, 3, 6}, {-2 / 7.f, 3 / 7.f, 6 / 7.f}, {-2 / 7.f, 3 / 7.f, 6 / 7.f}},
    };
    for (const Case& c : cases) {
        ZD_VECTOR v = c.in;
        zdMath.ZD_Normalize(&v);
        const ZD_VECTOR& want = Is3DNow() ? c.amd : c.x87;
        EXPECT_NEAR(v.x, want.x, 1e-6f) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_NEAR(v.y, want.y, 1e-6f);
        EXPECT_NEAR(v.z, want.z, 1e-6f);
    }
}

TEST_P(MathRoutineTest, SquareRootsAreFullSinglePrecision) {
    EXPECT_EQ(zdMath.ZD_Sqrt(0), 0.0f);
    EXPECT_EQ(zdMath.ZD_Distance2D(1, 1, 1, 1), 0.0f);
    ZD_VECTOR zero{0, 0, 0};
    EXPECT_EQ(zdMath.ZD_VectorLength(&zero), 0.0f);
    // Tolerances are one millionth of the expected result, so the check is relative.
    EXPECT_NEAR(zdMath.ZD_Distance2D(0, 0, 3, 4), 5, 5e-6);
    EXPECT_NEAR(zdMath.ZD_Distance3D(1, 2, 3, 4, 6, 15), 13, 13e-6);
    ZD_VECTOR v{2, 3, 6};
    EXPECT_NEAR(zdMath.ZD_VectorLength(&v), 7, 7e-6);
    // Multiplying by 1.37 from 1e-6 to 1e7 gives about 95 samples across thirteen decades. Each
    // must be within a relative error of 1e-6 of the double-precision root.
    for (float x = 1e-6f; x < 1e7f; x *= 1.37f) {
        double exact = std::sqrt((double)x);
        EXPECT_NEAR(zdMath.ZD_Sqrt(x), exact, exact * 1e-6) << x;
    }
}

TEST_P(MathRoutineTest, Trigonometry) {
    // Steps of 0.25 are exact in float, so the loop visits 25 angles including both ends.
    for (float a = -3.0f; a <= 3.0f; a += 0.25f) {
        EXPECT_NEAR(zdMath.ZD_Sin(a), std::sin((double)a), 1e-6) << a;
        EXPECT_NEAR(zdMath.ZD_Cos(a), std::cos((double)a), 1e-6) << a;
        EXPECT_NEAR(zdMath.ZD_Atan(a), std::atan((double)a), 1e-6) << a;
        // Tan is skipped near ±π/2 (about 1.5708), where it grows without bound. Its tolerance
        // widens with |a|.
        if (std::fabs(a) < 1.5f) {
            EXPECT_NEAR(zdMath.ZD_Tan(a), std::tan((double)a), 1e-5 * (1 + std::fabs(a))) << a;
        }
        float sc[2];
        zdMath.ZD_SinCos(a, sc);
        EXPECT_NEAR(sc[0], std::cos((double)a), 1e-6) << a;
        EXPECT_NEAR(sc[1], std::sin((double)a), 1e-6) << a;
    }
    // 0.125 steps are exact, giving 17 inputs that include the domain ends -1 and 1.
    for (float x = -1.0f; x <= 1.0f; x += 0.125f) {
        EXPECT_NEAR(zdMath.ZD_Acos(x), std::acos((double)x), 1e-6) << x;
        EXPECT_NEAR(zdMath.ZD_Asin(x), std::asin((double)x), 1e-6) << x;
    }
    // Pre-filled with 7 so that an element SinCos fails to write shows up.
    float sc[2] = {7, 7};
    zdMath.ZD_SinCos(0, sc);
    EXPECT_EQ(sc[0], 1.0f); // cosine first
    EXPECT_EQ(sc[1], 0.0f);
}

TEST_P(MathRoutineTest, FloorCeilAndAbsolute) {
    struct Case {
        float x, floor, ceil;
    } cases[] = {
        {-0.5f, -1, -0.0f},
        {2.25f, 2, 3},
        {3, 3, 3},
        {-3, -3, -3},
        {-3.7f, -4, -3},
        {0.75f, 0, 1},
        {1e6f + 0.5f, 1e6f, 1e6f + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zdMath.ZD_Floor(c.x), c.floor) << c.x;
        EXPECT_EQ(zdMath.ZD_Ceil(c.x), c.ceil) << c.x;
    }
    EXPECT_TRUE(std::signbit(zdMath.ZD_Ceil(-0.5f)));
    EXPECT_EQ(zdMath.ZD_Fabs(-2.5f), 2.5f);
    EXPECT_FALSE(std::signbit(zdMath.ZD_Fabs(-0.0f)));
    // Truncation through a 32-bit integer is exact only below 2^31.
    EXPECT_EQ(zdMath.ZD_Floor(3e9f), Is3DNow() ? 2147483648.0f : 3e9f);
    EXPECT_EQ(zdMath.ZD_Ceil(-3e9f), Is3DNow() ? -2147483648.0f : -3e9f);
}

TEST_P(MathRoutineTest, VectorOperations) {
    ZD_VECTOR a{1, 2, 3}, b{-4, 0.5f, 2}, out;
    zdMath.ZD_VectorAdd(&out, &a, &b);
    EXPECT_EQ(out.x, -3.0f);
    EXPECT_EQ(out.y, 2.5f);
    EXPECT_EQ(out.z, 5.0f);
    zdMath.ZD_VectorSub(&out, &a, &b);
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(out.y, 1.5f);
    EXPECT_EQ(out.z, 1.0f);
    zdMath.ZD_VectorMul(&out, &a, &b);
    EXPECT_EQ(out.x, -4.0f);
    EXPECT_EQ(out.y, 1.0f);
    EXPECT_EQ(out.z, 6.0f);
    zdMath.ZD_VectorScale(&out, &a, -2);
    EXPECT_EQ(out.x, -2.0f);
    EXPECT_EQ(out.y, -4.0f);
    EXPECT_EQ(out.z, -6.0f);
    // 1×-4 + 2×0.5 + 3×2 = 3.
    EXPECT_EQ(zdMath.ZD_VectorDot(&a, &b), 3.0f);
    ZD_VECTOR x{1, 0, 0}, y{0, 1, 0};
    zdMath.ZD_VectorCross(&out, &x, &y);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.0f);
    zdMath.ZD_VectorCross(&out, &a, &b);
    EXPECT_EQ(out.x, 2.5f);   // 2*2 - 3*0.5
    EXPECT_EQ(out.y, -14.0f); // 3*-4 - 1*2
    EXPECT_EQ(out.z, 8.5f);   // 1*0.5 - 2*-4
    // The component-wise operations may work in place.
    zdMath.ZD_VectorAdd(&a, &a, &a);
    EXPECT_EQ(a.z, 6.0f);
}

TEST_P(MathRoutineTest, MatrixProductAppliesTheSecondMatrixFirst) {
    // Matrices are stored by rows, with the translation in elements 12 to 14. translate moves x by
    // 1 and scale doubles all three axes.
    ZD_MATRIX translate{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}};
    ZD_MATRIX scale{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
    ZD_MATRIX out;
    zdMath.ZD_MatrixMultiply(&translate, &scale, &out);
    ZD_SCREEN_VERTEX sv{};
    sv.x = 11;
    sv.y = 12;
    sv.u = 13;
    float point[3] = {1, 1, 1};
    // The point (1, 1, 1) is scaled to (2, 2, 2) first and then translated to (3, 2, 2), so the
    // second argument to MatrixMultiply acts first.
    zdMath.ZD_TransformVertex(point, &out, &sv);
    EXPECT_EQ(sv.camX, 3.0f);
    EXPECT_EQ(sv.camY, 2.0f);
    EXPECT_EQ(sv.z, 2.0f);
    // x, y and u were preset to 11, 12 and 13 and must be unchanged.
    EXPECT_EQ(sv.x, 11.0f); // only the camera fields are written
    EXPECT_EQ(sv.y, 12.0f);
    EXPECT_EQ(sv.u, 13.0f);
    // A general product against the textbook sum.
    ZD_MATRIX a, b;
    for (int i = 0; i < 16; ++i) {
        // The modulo patterns give a mix of signs and halves, so any swapped index changes the
        // result.
        a.m[i] = (float)(i * 3 % 7) - 2.5f;
        b.m[i] = (float)(i * 5 % 11) * 0.5f - 1;
    }
    zdMath.ZD_MatrixMultiply(&a, &b, &out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            // out[r][c] is the sum over k of b[r][k] × a[k][c], which is b times a for points held
            // as row vectors.
            for (int k = 0; k < 4; ++k) sum += (double)b.m[4 * r + k] * a.m[4 * k + c];
            EXPECT_NEAR(out.m[4 * r + c], sum, 1e-5) << r << "," << c;
        }
}

TEST_P(MathRoutineTest, ScreenVertexBlend) {
    ZD_SCREEN_VERTEX a{}, b{}, out{};
    // The ten fields that are blended, listed in matching order for a, b and out.
    float* fa[] = {&a.camX, &a.camY, &a.z, &a.r, &a.g, &a.b, &a.alpha, &a.u, &a.v, &a.q};
    float* fb[] = {&b.camX, &b.camY, &b.z, &b.r, &b.g, &b.b, &b.alpha, &b.u, &b.v, &b.q};
    float* fo[] = {&out.camX, &out.camY,  &out.z, &out.r, &out.g,
                   &out.b,    &out.alpha, &out.u, &out.v, &out.q};
    for (int i = 0; i < 10; ++i) {
        *fa[i] = (float)(i + 1);
        *fb[i] = (float)(100 + 4 * i);
    }
    // Fields outside the blend get distinctive values that must survive the call.
    out.x = 1;
    out.y = 2;
    out.invZ = 3;
    out.lightStamp = 0xFBFF;
    out.outcode = 0x80;
    float w[2] = {0.25f, 0.75f}; // out = a x 0.75 + b x 0.25
    zdMath.ZD_LerpScreenVertex(w, &a, &b, &out);
    // For camX: 1 × 0.75 + 100 × 0.25 = 25.75. EXPECT_FLOAT_EQ allows a few units in the last
    // place.
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(*fo[i], *fa[i] * 0.75f + *fb[i] * 0.25f) << i;
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.invZ, 3.0f);
    EXPECT_EQ(out.lightStamp, 0xFBFF);
    EXPECT_EQ(out.outcode, 0x80);
}

// --- Fixed-point divide
// ---------------------------------------------------------------------------

TEST(FixedDivTest, DivisorMagnitudeIsRaisedToAtLeast4096) {
    // Quotients are 16.16 fixed point: a × 65536 / b, truncated toward zero. A divisor with
    // magnitude below 4096 is raised to 4096 with its sign kept, so 0 and 4095 both give 65536 ×
    // 16 = 1048576, and -1 gives -1048576. 4097 is used as is: 4294967296 / 4097 = 1048320 with
    // remainder 256. INT32_MAX / 4096 would be INT32_MAX × 16, so it saturates.
    struct Case {
        int32_t a, b, quotient;
    } cases[] = {
        {65536, 0, 1048576}, // 16.0
        {65536, -1, -1048576},
        {65536, 65536, 65536}, // 1.0
        {65536, 4095, 1048576},
        {-65536, -4095, 1048576},
        {65536, 4097, 1048320},       // 65536 * 65536 / 4097, truncated
        {-3, 131072, -1},             // -1.5 truncated toward zero
        {3 << 16, 2 << 16, 98304},    // 1.5
        {INT32_MAX, 4096, INT32_MAX}, // does not fit: saturates
        {INT32_MIN, 4096, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ZD_FixedDiv(c.a, c.b), c.quotient) << c.a << "/" << c.b;
}

} // namespace
