// Rendering-method validation: the chooser's tries and installs, the validation run over device
// profiles with stand-in methods that ask of the device what their kind of method asks (two
// textures in one pass, a bump stage, a third colour stage, one texture per pass), and the test
// textures' clean-up.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/core/engine_state.h"
#include "engine/images/image_surface.h"
#include "engine/textures/texture_table.h"
#include "render/method_validation.h"
#include "zdtest/png_writer.h"
#include "zdtest/render_fixture.h"

namespace {

void ColourOp(DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
    IDirect3DDevice8* d = zdEngine.device;
    d->SetTextureStageState(stage, D3DTSS_COLOROP, op);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void Disable(DWORD stage) {
    zdEngine.device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

// Two textures in one pass: the one-pass spec-add and modulate defaults.
void TwoTextures() {
    ColourOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    ColourOp(1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT);
    Disable(2);
}
// A bump map perturbing the next stage: the bump defaults (three textures).
void BumpStages() {
    ColourOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    ColourOp(1, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT);
    ColourOp(2, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT);
    Disable(3);
}
// Two textures and a third colour stage: the one-pass modulate alternatives.
void ThreeStages() {
    ColourOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    ColourOp(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    ColourOp(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
    Disable(3);
}
// The texture and the vertex light in two stages: RenderGouraudSpecAddAlt1.
void TextureAndLight() {
    ColourOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    ColourOp(1, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_CURRENT);
    Disable(2);
}
// One texture a pass.
void OnePerPass() {
    ColourOp(0, zdRenderState.pass == 2 ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE, D3DTA_TEXTURE,
             D3DTA_DIFFUSE);
    Disable(1);
}
// A dot-product bump: the types no list validates.
void Dot3() {
    ColourOp(0, D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Disable(1);
}

class MethodValidation : public RenderFixture {
  protected:
    void TearDown() override {
        for (const auto& [name, routine] : real) ZD_SetNamedRenderMethod(name.c_str(), routine);
        RenderFixture::TearDown();
    }

    // Gives every method of the lists a stand-in and the types 96 to 131 their defaults.
    void InstallStandIns() {
        for (int type = 96; type <= 131; ++type) {
            const std::string name = ZD_ShadingTypeInfo(type)->methodName;
            ZD_RENDER_METHOD routine = StandInFor(name);
            ZD_SetRenderMethod(type, routine, 0);
            StandIn(name, routine); // where the lists name it
            zdEngine.passCount[type] = 1;
            zdEngine.bumpSlot[type] = 0;
        }
        for (const char* name : {"RenderGourtexSpecAddAlt1",     "RenderRgbtexSpecAddAlt1",
                                 "RenderGouraudSpecAddAlt1",     "RenderGouraudSpecAddAlt2",
                                 "RenderGourtexModulateAlt1",    "RenderGourtexModulateAlt2",
                                 "RenderRgbtexModulateAlt1",     "RenderRgbtexModulateAlt2",
                                 "RenderTexModulateAlt1",        "RenderFogGourtexSpecAddAlt1",
                                 "RenderFogRgbtexSpecAddAlt1",   "RenderFogGouraudSpecAddAlt1",
                                 "RenderFogGouraudSpecAddAlt2",  "RenderFogGourtexModulateAlt1",
                                 "RenderFogGourtexModulateAlt2", "RenderFogRgbtexModulateAlt1",
                                 "RenderFogRgbtexModulateAlt2",  "RenderFogTexModulateAlt1",
                                 "RenderTranslucentTextured",    "RenderLightmapAdd"}) {
            ASSERT_TRUE(StandIn(name, StandInFor(name)));
        }
    }
    // The stand-in of a method name, by what its kind asks of the device.
    static ZD_RENDER_METHOD StandInFor(const std::string& name) {
        if (ZD_MethodPasses(name.c_str()) == 2) return OnePerPass;
        if (name.find("Dot3") != std::string::npos) return Dot3;
        if (name.find("Bump") != std::string::npos) return BumpStages;
        if (name.find("GouraudSpecAddAlt1") != std::string::npos) return TextureAndLight;
        if (name.find("ModulateAlt1") != std::string::npos) return ThreeStages;
        return TwoTextures;
    }
    // Puts a stand-in in the place of a method the lists name, the real one kept for the end.
    bool StandIn(const std::string& name, ZD_RENDER_METHOD routine) {
        ZD_RENDER_METHOD own = ZD_NamedRenderMethod(name.c_str());
        if (own && !real.count(name)) real[name] = own;
        return ZD_SetNamedRenderMethod(name.c_str(), routine);
    }
    // The table of types 96 to 131 as "type kind passes bump" lines.
    std::string Table() {
        std::ostringstream out;
        for (int type = 96; type <= 131; ++type) {
            ZD_RENDER_METHOD m = zdRenderMethods[type];
            std::string kind = m == TwoTextures       ? "two-textures"
                               : m == BumpStages      ? "bump"
                               : m == ThreeStages     ? "three-stages"
                               : m == TextureAndLight ? "texture+light"
                               : m == OnePerPass      ? "one-per-pass"
                               : m == Dot3            ? "dot3"
                                                      : "?";
            out << type << " " << kind << " " << zdEngine.passCount[type] << " "
                << zdEngine.bumpSlot[type] << "\n";
        }
        return out.str();
    }

    std::map<std::string, ZD_RENDER_METHOD> real; // the lists' own routines, put back after
};

// The expected table: the kind, passes and bump slot of each type from 96 to 131 as a compact
// string per type range.
struct ProfileCase {
    const char* name;
    ZdDeviceProfile (*profile)();
    std::map<int, std::string> expected; // type -> "kind passes bump"
};

TEST_F(MethodValidation, TheChosenMethodsOverDeviceProfiles) {
    const ProfileCase cases[] = {
        {"capable card: every default validates",
         ZdDefaultDeviceProfile,
         {{96, "bump 1 0"},
          {107, "two-textures 1 0"},
          {109, "two-textures 1 0"},
          {110, "two-textures 1 0"},
          {113, "bump 1 0"},
          {130, "bump 1 0"},
          {131, "dot3 1 0"}}},
        {"3 stages, 2 textures (list A)",
         [] { return ZdProfileWithStages(3, 2); },
         {{96, "one-per-pass 2 1"},   // the two-pass alternative, with its two passes
          {97, "three-stages 1 1"},   // the one-pass alternative without the bump map
          {104, "two-textures 1 0"},  // the translucent method, installed unasked
          {105, "two-textures 1 0"},  // the light-map method likewise
          {107, "one-per-pass 2 0"},  // installed directly, with its two passes
          {109, "texture+light 1 0"}, // installed directly
          {110, "three-stages 1 0"},  // installed directly
          {112, "two-textures 1 0"},  // the default validates
          {113, "one-per-pass 2 1"},
          {130, "two-textures 1 1"}}}, // the plain modulate method without the bump map
        {"one texture per pass",
         ZdProfileSingleTexture,
         {{96, "one-per-pass 2 1"},
          {97, "one-per-pass 2 1"},
          {104, "bump 1 0"}, // list B does not validate it
          {107, "one-per-pass 2 0"},
          {109, "one-per-pass 2 0"},
          {112, "one-per-pass 2 0"},
          {130, "one-per-pass 2 1"},
          {131, "dot3 1 0"}}},
        {"no bump-map stage",
         [] { return ZdProfileWithoutOperation(D3DTOP_BUMPENVMAP); },
         {{96, "two-textures 1 1"},
          {97, "two-textures 1 1"},
          {107, "two-textures 1 0"},
          {113, "two-textures 1 1"},
          {130, "two-textures 1 1"}}},
    };
    std::ostringstream report;
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZD_ShutdownEngine();
        zdSettings = ZD_SETTINGS{};
        zdSettings.windowed = 1;
        Start(c.profile(), kWidth, kHeight);
        InstallStandIns();
        ZD_ValidateRenderMethods();
        const std::string table = Table();
        report << "== " << c.name << "\n" << table;
        std::istringstream lines(table);
        std::string line;
        while (std::getline(lines, line)) {
            const int type = std::stoi(line);
            if (c.expected.count(type)) {
                EXPECT_EQ(line.substr(line.find(' ') + 1), c.expected.at(type)) << "type " << type;
            }
        }
    }
    // The whole table, for a person to read beside the test's output.
    WriteTestText("MethodValidation.StandIns.txt", report.str());
}

// The name of a built-in routine: a method the lists name, or a type's default.
std::string BuiltInName(ZD_RENDER_METHOD routine) {
    for (int type = 1; type < ZD_BUILTIN_TYPE_COUNT; ++type) {
        const ZD_SHADING_TYPE_INFO* info = ZD_ShadingTypeInfo(type);
        if (info->method == routine) return info->methodName;
    }
    for (const char* name :
         {"RenderGourtexSpecAddAlt1", "RenderRgbtexSpecAddAlt1", "RenderGouraudSpecAddAlt1",
          "RenderGouraudSpecAddAlt2", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2",
          "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2", "RenderTexModulateAlt1",
          "RenderFogGourtexSpecAddAlt1", "RenderFogRgbtexSpecAddAlt1",
          "RenderFogGouraudSpecAddAlt1", "RenderFogGouraudSpecAddAlt2",
          "RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt2",
          "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2", "RenderFogTexModulateAlt1"})
        if (ZD_NamedRenderMethod(name) == routine) return name;
    return "?";
}

// What start-up leaves for the multi-texture types with the real methods on each profile: the
// method, passes and bump slot of every type from 96 to 131 (the whole table is written beside
// the test's output).
TEST_F(MethodValidation, TheBuiltInMethodsOverDeviceProfiles) {
    struct Case {
        const char* name;
        ZdDeviceProfile (*profile)();
        std::map<int, std::string> expected; // type -> "method passes bump"
    };
    const Case cases[] = {
        {"capable card",
         ZdDefaultDeviceProfile,
         {{96, "RenderGourtexBumpAdd 1 0"},
          {107, "RenderGourtexSpecAdd 1 0"},
          {130, "RenderTexBumpMod 1 0"},
          {131, "RenderTexBumpDot3Mod 1 0"}}},
        {"3 stages, 2 textures (list A)",
         [] { return ZdProfileWithStages(3, 2); },
         {{96, "RenderGourtexSpecAddAlt1 2 1"},
          {97, "RenderGourtexModulateAlt1 1 1"},
          {104, "RenderTranslucentTextured 1 0"}, // installed unasked
          {105, "RenderLightmapAdd 1 0"},
          {107, "RenderGourtexSpecAddAlt1 2 0"}, // installed directly, with its two passes
          {112, "RenderTexModulate 1 0"},
          {121, "RenderFogTranstexBumpAdd 1 0"}, // no list validates it
          {130, "RenderTexModulate 1 1"}}},
        {"2 stages, 2 textures: no room for a bump stage",
         [] { return ZdProfileWithStages(2, 2); },
         {{96, "RenderGourtexSpecAdd 1 1"},
          {104, "RenderTranstexBumpAdd 1 0"}, // list B does not validate it
          {107, "RenderGourtexSpecAdd 1 0"}}},
        {"one texture per pass",
         ZdProfileSingleTexture,
         {{97, "RenderGourtexModulateAlt2 2 1"},
          {104, "RenderTranstexBumpAdd 1 0"},
          {109, "RenderGouraudSpecAddAlt2 2 0"},
          {112, "RenderTexModulateAlt1 2 0"},
          {129, "RenderFogTexModulateAlt1 2 0"},
          {131, "RenderTexBumpDot3Mod 1 0"}}},
        {"no bump-map stage",
         [] { return ZdProfileWithoutOperation(D3DTOP_BUMPENVMAP); },
         {{96, "RenderGourtexSpecAdd 1 1"},
          {113, "RenderFogGourtexSpecAdd 1 1"},
          {130, "RenderTexModulate 1 1"}}},
    };
    std::ostringstream report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZD_ShutdownEngine();
        zdSettings = ZD_SETTINGS{};
        zdSettings.windowed = 1;
        Start(c.profile(), kWidth, kHeight);
        report << "== " << c.name << "\n";
        for (int type = 96; type <= 131; ++type) {
            const std::string line = BuiltInName(zdRenderMethods[type]) + " " +
                                     std::to_string(zdEngine.passCount[type]) + " " +
                                     std::to_string(zdEngine.bumpSlot[type]);
            report << type << " " << ZD_ShadingTypeInfo(type)->name << " " << line << "\n";
            if (c.expected.count(type)) {
                EXPECT_EQ(line, c.expected.at(type)) << "type " << type;
            }
        }
    }
    WriteTestText("MethodValidation.BuiltInMethods.txt", report.str());
}

// A two-pass candidate whose second pass the device refuses.
void SecondPassRefused() {
    ColourOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    if (zdRenderState.pass == 2) ColourOp(0, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Disable(1);
}

IDirect3DBaseTexture8* g_stage1;
void CaptureStage1() {
    TwoTextures();
    if (g_stage1) g_stage1->Release();
    zdEngine.device->GetTexture(1, &g_stage1);
}

TEST_F(MethodValidation, ATwoPassMethodIsAcceptedOnlyWhenBothPassesValidate) {
    ZD_ShutdownEngine();
    zdSettings = ZD_SETTINGS{};
    zdSettings.windowed = 1;
    Start(ZdProfileWithoutOperation(D3DTOP_ADD), kWidth, kHeight);
    ZD_MATERIAL material = {};
    for (int& t : material.textures) t = -1;
    ZD_SetRenderMethod(200, TwoTextures, 1);
    zdSettings.verbose = 1;
    ZD_ChooseRenderMethod(&material, 200, SecondPassRefused, OnePerPass, ThreeStages, 2, 2, 1, 0, 0,
                          0);
    zdSettings.verbose = 0;
    EXPECT_EQ(zdRenderMethods[200], OnePerPass);
    EXPECT_EQ(zdEngine.passCount[200], 2);
    EXPECT_EQ(zdEngine.deferredFlag[200], 0);
    // One line per pass of every try: the default (refused ADD), the refused second pass of the
    // first alternative, then both passes of the second.
    std::vector<std::string> log = EngineLogMessages();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "res = Unsupported color op, passes = 0", "res = D3D_OK, passes = 1",
                       "res = Unsupported color op, passes = 0", "res = D3D_OK, passes = 1",
                       "res = D3D_OK, passes = 1"}));
}

TEST_F(MethodValidation, ATriedFailureOfAOneTextureDeviceIsLoggedAsUnknown) {
    ZD_ShutdownEngine();
    zdSettings = ZD_SETTINGS{};
    zdSettings.windowed = 1;
    Start(ZdProfileSingleTexture(), kWidth, kHeight);
    ZD_MATERIAL material = {};
    for (int& t : material.textures) t = -1;
    ZD_SetRenderMethod(200, OnePerPass, 0);
    zdSettings.verbose = 1;
    ZD_ChooseRenderMethod(&material, 200, nullptr, nullptr, nullptr, 1, 1, 1, 0, 0, 0);
    zdSettings.verbose = 0;
    EXPECT_EQ(EngineLogMessages(),
              (std::vector<std::string>{"res = Unknown Error Code, passes = 1"}));
    EXPECT_EQ(zdRenderMethods[200], OnePerPass);
}

TEST_F(MethodValidation, WithTheBumpSlotTextureTwoIsBoundToStageOne) {
    ZD_ShutdownEngine();
    zdSettings = ZD_SETTINGS{};
    zdSettings.windowed = 1;
    Start(ZdProfileWithoutOperation(D3DTOP_BUMPENVMAP), kWidth, kHeight);
    zdDriver.ZDGFX_InitTextures(4);
    ZD_MATERIAL material = {};
    for (int& t : material.textures) t = -1;
    for (int i = 0; i < 3; ++i) {
        ZD_SetTextureStage(i);
        material.textures[i] = zdDriver.ZDGFX_AddSurfaceTexture(("t" + std::to_string(i)).c_str(),
                                                                ZD_CreateSurface(8, 8, D3DFMT_P8));
        ASSERT_GE(material.textures[i], 0);
    }
    ZD_SetTextureStage(0);
    zdRenderState.layerSetCount = 2;
    // The bump default is refused; the alternative leaves the bump map out.
    ZD_SetRenderMethod(202, BumpStages, 0);
    ZD_ChooseRenderMethod(&material, 202, CaptureStage1, nullptr, nullptr, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(zdRenderMethods[202], CaptureStage1);
    EXPECT_EQ(zdEngine.bumpSlot[202], 1);
    ASSERT_NE(g_stage1, nullptr);
    EXPECT_EQ(g_stage1,
              (IDirect3DBaseTexture8*)zdTextures.textureTable[material.textures[2]].texture);
    g_stage1->Release();
    g_stage1 = nullptr;
    zdDriver.ZDGFX_FreeAllTextures();
}

TEST_F(MethodValidation, TheRunFreesOnlyItsOwnTexturesAndKeepsTheLoadOptions) {
    ZD_SetTextureStage(5);
    ZD_SetTextureFormat(3);
    const int kept = zdDriver.ZDGFX_AddSurfaceTexture("kept", ZD_CreateSurface(8, 8, D3DFMT_P8));
    ASSERT_GE(kept, 0);
    ZD_ValidateRenderMethods();
    EXPECT_EQ(zdTextures.textureStageOption, 5);
    EXPECT_EQ(zdTextures.textureFormatOption, 3);
    EXPECT_EQ(ZD_FindTexture("kept"), kept);
    EXPECT_NE(zdTextures.textureTable[kept].texture, nullptr);
    for (const char* name : {"valid1", "valid2", "valid3", "valid4"})
        EXPECT_LT(ZD_FindTexture(name), 0) << name;
    EXPECT_EQ(zdRenderState.sv[0], nullptr);
    EXPECT_EQ(zdRenderState.material, nullptr);
    zdDriver.ZDGFX_FreeAllTextures();
}

TEST_F(MethodValidation, ATypeWithoutAMethodEndsTheProgram) {
    ZD_MATERIAL material = {};
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            ZD_ChooseRenderMethod(&material, 201, OnePerPass, nullptr, nullptr, 2, 1, 1, 0, 0, 0);
        },
        testing::ExitedWithCode(1), "\\[Rendering Method function not set\\]");
}

} // namespace
