// The shading-type table: its data after device creation, registration by applications, and the
// once-per-run build.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "render/shading_types.h"
#include "zdtest/render_fixture.h"

namespace {

// The method name a type gets by the naming rule: "Render", then each word of the type name
// without "T_" with an upper-case first letter and the rest lower case.
std::string RuleName(const std::string& typeName) {
    std::string out = "Render";
    bool start = true;
    for (size_t i = 2; i < typeName.size(); ++i) {
        const char c = typeName[i];
        if (c == '_') {
            start = true;
            continue;
        }
        out += start ? (char)toupper((unsigned char)c) : (char)tolower((unsigned char)c);
        start = false;
    }
    return out;
}

void TestMethodA() {}
void TestMethodB() {}

using ShadingTypes = RenderFixture;

} // namespace

TEST_F(ShadingTypes, TableAfterDeviceCreation) {
    // The deferred types, as the type list states them in prose.
    std::set<int> deferred = {7,  10, 11, 13, 16, 17, 20, 21, 23, 25,
                              28, 29, 31, 79, 81, 83, 93, 94, 95};
    for (int t : {34, 35, 36, 37, 38, 39, 40, 41, 46, 47, 50, 51, 54, 55, 58, 59})
        deferred.insert(t);
    for (int t = 62; t <= 72; ++t) deferred.insert(t);
    for (int t = 85; t <= 88; ++t) deferred.insert(t);
    ASSERT_EQ(deferred.size(), 50u);

    std::set<std::string> methods;
    std::map<std::string, ZD_RENDER_METHOD> routines;
    for (int type = 0; type < 256; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(zdEngine.deferredFlag[type], deferred.count(type) ? 1 : 0);
        EXPECT_EQ(zdEngine.passCount[type], 1);
        EXPECT_EQ(zdEngine.bumpSlot[type], 0);
        // Every built-in type has its method; every built-in row names the method its type
        // gets, and types naming one method share its routine.
        EXPECT_EQ(zdRenderMethods[type] != nullptr, type >= 1 && type <= T_TEX_BUMP_DOT3_MOD);
        const ZD_SHADING_TYPE_INFO* info = ZD_ShadingTypeInfo(type);
        if (type >= ZD_BUILTIN_TYPE_COUNT) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->deferred, deferred.count(type) ? 1 : 0);
        if (type == NULL_TYPE) {
            EXPECT_STREQ(info->name, "NULL_TYPE");
            EXPECT_EQ(info->methodName, nullptr);
            continue;
        }
        methods.insert(info->methodName);
        EXPECT_EQ(info->method, zdRenderMethods[type]);
        if (info->method) {
            auto placed = routines.emplace(info->methodName, info->method);
            EXPECT_EQ(placed.first->second, info->method);
        }
        // From type 69 on every type has a method of its own, named by the rule.
        if (type >= T_LIGHTMAP_ADD) {
            EXPECT_EQ(info->methodName, RuleName(info->name));
        }
    }
    // 98 built-in methods, less the eighteen alternatives that serve no type by default; the 25
    // base, 19 fog, 24 bump and 12 specular-add and modulate defaults among them.
    EXPECT_EQ(methods.size(), 98u - 18u);
    EXPECT_EQ(routines.size(), 25u + 19u + 24u + 12u);

    // Methods shared by the letter variants of one type, and the named types around them.
    const struct {
        int type;
        const char* name;
        const char* method;
    } rows[] = {
        {1, "T_WIREFRAME", "RenderWireframe"},
        {6, "T_LTEXTURED", "RenderTextured"},
        {9, "T_WTEXTURED", "RenderTextured"},
        {45, "T_PWTEXTURED", "RenderTextured"},
        {11, "T_XWTEXTURED", "RenderXtextured"},
        {24, "T_LCGOURAUD_TEXTURED", "RenderCgouraudTextured8"},
        {42, "T_PCGOURAUD", "RenderCgouraud"},
        {68, "T_SOURCETRANSFORM", "RenderFlat"},
        {77, "T_FOG_GOURAUD", "RenderFogGouraud"},
        {84, "T_FOG_TRANSLUCENT_TEXTURED", "RenderFogTranslucentTextured"},
        {96, "T_GOURTEX_BUMP_ADD", "RenderGourtexBumpAdd"},
        {98, "T_GOURTEX_BUMP_MOD2X", "RenderGourtexBumpMod2x"},
        {106, "T_RIPPLE_BUMP", "RenderRippleBump"},
        {131, "T_TEX_BUMP_DOT3_MOD", "RenderTexBumpDot3Mod"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_STREQ(ZD_ShadingTypeInfo(row.type)->name, row.name);
        EXPECT_STREQ(ZD_ShadingTypeInfo(row.type)->methodName, row.method);
    }
    EXPECT_EQ(ZD_FIRST_LAYERED_TYPE, 96);
    EXPECT_EQ(T_FOG_XTRANSLUCENT_TEXTURED, 85);
}

TEST_F(ShadingTypes, ApplicationsRegisterMethodsWithinTheTypeRange) {
    const struct {
        int type;
        bool stored;
    } cases[] = {{-1, false}, {0, true}, {106, true}, {150, true}, {255, true}, {256, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ZD_SetRenderMethod(c.type, TestMethodA, 1), c.type);
        if (!c.stored) continue;
        EXPECT_EQ(zdRenderMethods[c.type], TestMethodA);
        EXPECT_EQ(zdEngine.deferredFlag[c.type], 1);
    }
    // Passes and bump slot stay as they were.
    zdEngine.passCount[106] = 2;
    zdEngine.bumpSlot[106] = 1;
    ZD_SetRenderMethod(106, TestMethodB, 0);
    EXPECT_EQ(zdRenderMethods[106], TestMethodB);
    EXPECT_EQ(zdEngine.deferredFlag[106], 0);
    EXPECT_EQ(zdEngine.passCount[106], 2);
    EXPECT_EQ(zdEngine.bumpSlot[106], 1);

    // A second build (a second device) keeps what was registered in between.
    ZD_InitRenderMethods();
    zdDriver.ZD_SetMode(640, 480, 0);
    EXPECT_EQ(zdRenderMethods[106], TestMethodB);
    EXPECT_EQ(zdRenderMethods[150], TestMethodA);
    EXPECT_EQ(zdEngine.passCount[106], 2);
}

TEST_F(ShadingTypes, StartUpLeavesTheTablesEmptyUntilTheDeviceExists) {
    ZD_ShutdownEngine();
    ZD_ResetMaterialState();
    zdSettings.renderMethodsBuilt = 0;
    Boot();
    for (int type = 0; type < 256; ++type) {
        EXPECT_EQ(zdEngine.passCount[type], 0);
        EXPECT_EQ(zdEngine.deferredFlag[type], 0);
    }
    ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
    ZD_InstallD3DDriver();
    ASSERT_EQ(zdDriver.ZD_SetMode(640, 480, 0), 1);
    EXPECT_EQ(zdEngine.passCount[200], 1);
    EXPECT_EQ(zdEngine.deferredFlag[85], 1);
    EXPECT_EQ(zdEngine.deferredFlag[84], 0);
    EXPECT_EQ(zdSettings.renderMethodsBuilt, 1);
}
