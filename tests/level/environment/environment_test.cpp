// The level's environment: which water is built, the reflection pass (what it draws into its
// target, clipped at the water, and the back buffer, depth surface, viewport and camera it gives
// back), the sky around the camera and its mirror image, the wash, and frames of plain water,
// reflective water and sky. Frames are checked by their pictures where another order of device
// calls would draw the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/render_state.h"
#include "engine/device/device_resources.h"
#include "engine/scene/entity.h"
#include "engine/textures/render_textures.h"
#include "engine/textures/texture_formats.h"
#include "level/environment/environment.h"
#include "level_runtime_fixture.h"
#include "render/deferred.h"
#include "zdtest/image_builders.h"
#include "zdtest/png_writer.h"
#include "zdtest/zdo_builder.h"

namespace {

// A TGA of one colour in the current folder.
void WriteColourTga(const std::string& name, uint8_t r, uint8_t g, uint8_t b, int side = 8) {
    TgaBuilder tga(side, side, 24);
    for (int i = 0; i < side * side; ++i) tga.Pixel({r, g, b, 255});
    std::ofstream(name, std::ios::binary) << AsText(tga.bytes);
}

// Fills a box record (61 floats) from its corners.
void FillBox(float box[61], const float lo[3], const float hi[3]) {
    box[0] = lo[0], box[1] = hi[0], box[2] = lo[1], box[3] = hi[1], box[4] = lo[2], box[5] = hi[2];
    for (int k = 0; k < 8; ++k) {
        box[6 + 3 * k] = (k == 1 || k == 2 || k == 5 || k == 6) ? hi[0] : lo[0];
        box[7 + 3 * k] = (k == 2 || k == 3 || k == 6 || k == 7) ? hi[1] : lo[1];
        box[8 + 3 * k] = k >= 4 ? hi[2] : lo[2];
    }
    for (int c = 0; c < 3; ++c) box[30 + c] = (lo[c] + hi[c]) / 2;
    box[60] = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) / 2;
}

// A square of side 2 in the xz plane about the origin, two-sided, of one material.
ZdoObject WaterPlane(const std::string& material, int type, const ZdoTexture& texture) {
    ZdoObject water;
    water.name = "water";
    water.textures = {texture};
    ZdoMaterial m;
    m.name = material;
    m.type = (uint32_t)type;
    m.textures[0] = 0;
    m.twoSided = 1;
    water.materials = {m};
    ZdoSegment seg;
    seg.name = "plane";
    seg.flags = ZD_SEGMENT_NEVER_CULL;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        ZdoVertex v;
        v.x = c[0];
        v.z = c[1];
        v.normal[0] = 0, v.normal[1] = 1024, v.normal[2] = 0;
        seg.vertices.push_back(v);
    }
    const uint32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& f : faces) {
        ZdoFace face;
        for (int k = 0; k < 3; ++k) {
            face.corner[k] = f[k];
            face.u[k] = (corners[f[k]][0] + 1) / 2;
            face.v[k] = (corners[f[k]][1] + 1) / 2;
        }
        face.normal[0] = 0, face.normal[1] = 1024, face.normal[2] = 0;
        face.flags = ZD_FACE_TWO_SIDED;
        seg.faces.push_back(face);
    }
    const float lo[3] = {-1, 0, -1}, hi[3] = {1, 0, 1};
    FillBox(seg.box, lo, hi);
    FillBox(water.box, lo, hi);
    water.segments = {seg};
    return water;
}

// The sky cube: the cube of side 2 seen from inside, every face white and lit.
ZdoObject SkyCube() {
    ZdoObject cube = ZdoCubeObject(T_GOURAUD);
    for (ZdoMaterial& m : cube.materials) {
        m.twoSided = 1;
        m.colour[0] = m.colour[1] = m.colour[2] = 255;
    }
    for (ZdoSegment& s : cube.segments) {
        s.flags |= ZD_SEGMENT_NEVER_CULL;
        for (ZdoFace& f : s.faces) f.flags |= ZD_FACE_TWO_SIDED;
    }
    return cube;
}

// Files of the environment in the level's folder: water.zdo (a blue textured plane),
// bumpwater.zdo (the "water" material of type 106 over a flat bump map), sky.zdo.
void WriteEnvironmentFiles(const std::string& folder, const std::string& bumpMaterial = "water") {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    WriteColourTga("blue.tga", 20, 40, 230);
    WriteColourTga("white.tga", 255, 255, 255);
    WriteColourTga("cube.tga", 255, 255, 255);
    // A bump map of no slope: the reflection is shown unmoved.
    WriteColourTga("bump.tga", 128, 128, 128);
    ZdoTexture blue;
    blue.name = "blue.tga";
    ZdoSave("water.zdo", WaterPlane("plain", T_TEXTURED, blue).Build());
    ZdoTexture bump;
    bump.name = "bump.tga";
    bump.format = ZD_TEXFMT_BUMPMAP_U8V8;
    ZdoSave("bumpwater.zdo", WaterPlane(bumpMaterial, WATER_SHADING_TYPE, bump).Build());
    ZdoSave("sky.zdo", SkyCube().Build());
    std::filesystem::current_path(previous);
}

// A flat level (ground at height 0, orange) with water at height 100.
LevelFolder WaterLevel(bool bump) {
    LevelFolder level = SmallLevel();
    level.height = [](int, int) { return 0; };
    level.texel = [](int, int) { return 0xE08020u; };
    level.settings = [bump](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 2;
        s.visibilityRadius = 16;
        s.fogRed = 250, s.fogGreen = 0, s.fogBlue = 250;
        s.bumpWater = bump;
        snprintf(s.waterFile, sizeof s.waterFile, "water.zdo");
        snprintf(s.bumpWaterFile, sizeof s.bumpWaterFile, "bumpwater.zdo");
        s.waterHeight = 100;
        s.waterTextureScale = 20000;
        s.waterAlpha = 255;
    };
    return level;
}

class Environment : public LevelRuntimeFixture, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        frameWidth = 160;
        frameHeight = 120;
        LevelRuntimeFixture::SetUp();
        camera->aspect = 160.0f / 120.0f;
    }
    int LoadWith(const LevelFolder& level, const std::string& bumpMaterial = "water",
                 const std::string& name = "valley") {
        const std::string folder = TestFolder() + "/" + name;
        EXPECT_TRUE(WriteLevelFolder(folder, level));
        WriteEnvironmentFiles(folder, bumpMaterial);
        return LoadFrom(folder);
    }
    // Above the water, looking down at it ahead; the camera keeps that target through every
    // pass of the frame that sets it again.
    void LookAtTheWater() {
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
        ZD_SetCameraPosition(camera, 6400, 1000, 6400);
        ZD_SetCameraTarget(camera, 6400, 0, 7400);
        ZD_SetCamera(camera);
        UpdateInstances(instanceList, 1);
        UpdateTerrainWindow(levelTerrain);
    }
    // The reflection target's texels (none when it cannot be read), also written as the test's
    // "target" picture.
    static std::vector<DWORD> ReflectionTexels() {
        const ZD_RENDER_TEXTURE& entry = zdRenderTextures.renderTextures[REFLECTION_RENDER_TEXTURE];
        IDirect3DSurface8* surface = nullptr;
        std::vector<DWORD> texels;
        if (zdTextures.textureTable[entry.textureIndex].texture->GetSurfaceLevel(0, &surface) !=
            D3D_OK)
            return texels;
        EXPECT_TRUE(ZdReadSurface(surface, &texels));
        surface->Release();
        WriteTestPng(TestPngName("target"), texels, REFLECTION_SIZE, REFLECTION_SIZE);
        return texels;
    }
    // The texels of the magenta sky (the level's fog colour).
    static int SkyTexels(const std::vector<DWORD>& texels) {
        return (int)std::count_if(texels.begin(), texels.end(),
                                  [](DWORD t) { return (t & 0xFFFFFF) == 0xFA00FA; });
    }
    // The index of the first call whose text starts with `prefix` from `from` on, or -1.
    static int Find(const std::vector<std::string>& calls, const std::string& prefix,
                    int from = 0) {
        for (int i = std::max(from, 0); i < (int)calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) return i;
        return -1;
    }
    static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
        return (int)std::count_if(calls.begin(), calls.end(),
                                  [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
};

TEST_F(Environment, TheWaterIsChosenByTheSettingAndTheDevice) {
    const struct {
        const char* what;
        bool bump, formatAvailable;
        const char* bumpMaterial;
        bool reflective;
    } cases[] = {
        {"plain water", false, true, "water", false},
        {"reflective water", true, true, "water", true},
        {"no bump format: the plain file", true, false, "water", false},
        {"no material named water: no reflection", true, true, "lake", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int format = zdTextureFormats.formatU8V8;
        if (!c.formatAvailable) zdTextureFormats.formatU8V8 = -1;
        ASSERT_EQ(LoadWith(WaterLevel(c.bump), c.bumpMaterial), 1) << levelLoadMessage;
        zdTextureFormats.formatU8V8 = format;
        LEVEL_SETTINGS& s = levelSettings;
        ASSERT_NE(s.waterObject, nullptr);
        ASSERT_NE(s.waterEntity, nullptr);
        EXPECT_FLOAT_EQ(s.waterEntity->scale[0], 20000);
        EXPECT_FLOAT_EQ(s.waterEntity->scale[1], 1);
        const bool bumpFile = c.bump && c.formatAvailable;
        EXPECT_EQ(ZD_FindMaterial(c.bumpMaterial) >= 0 && bumpFile, bumpFile);
        EXPECT_EQ(ZD_FindMaterial("plain") >= 0, !bumpFile);
        EXPECT_EQ(environmentState.reflectionActive, c.reflective ? 1 : 0);
        EXPECT_EQ(ReflectiveWaterActive(), c.reflective);
        // The level's setting is the user's and is never switched off by the run time.
        EXPECT_EQ(s.bumpWater, c.bump ? 1 : 0);
        EXPECT_EQ(zdRenderTextures.renderTextures[REFLECTION_RENDER_TEXTURE].inUse,
                  c.reflective ? 1 : 0);
        if (c.reflective) {
            const int water = ZD_FindMaterial("water");
            EXPECT_EQ(zdMaterials.materials[water].textures[1], environmentState.reflectionTexture);
            EXPECT_FLOAT_EQ(zdSettings.projectionScaleU, 0.45f);
            EXPECT_FLOAT_EQ(zdSettings.projectionCentreV, 0.5f);
        }
        EXPECT_EQ(zdRenderMethods[WATER_SHADING_TYPE], WaterRenderState);
        FreeEnvironment();
        EXPECT_EQ(s.waterObject, nullptr);
        EXPECT_EQ(environmentState.reflectionActive, 0);
        EXPECT_EQ(environmentState.reflectionTexture, -1);
        EXPECT_EQ(zdRenderTextures.renderTextures[REFLECTION_RENDER_TEXTURE].inUse, 0);
        FreeLevel();
    }
}

TEST_F(Environment, TheReflectionPassDrawsIntoItsTargetAndRestoresTheBackBuffer) {
    // A cube on the ground under the water, in the middle of the view, drawn by the device.
    LevelFolder level = WaterLevel(true);
    level.objects.push_back({.type = "Cube", .position = {6400, 0, 7400}});
    ASSERT_EQ(LoadWith(level), 1) << levelLoadMessage;
    ASSERT_EQ(Instances().size(), 1u);
    Instances()[0]->flags |= OBJECT_HARDWARE_TNL;
    ZD_SetTransformMode(1);
    LookAtTheWater();
    const float aspect = camera->aspect;
    IDirect3DDevice8* device = zdEngine.device;
    IDirect3DSurface8* depthBefore = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depthBefore), D3D_OK);
    depthBefore->Release();
    Record();
    RenderLevelFrame(1);
    const std::vector<std::string> calls = Calls();
    StopRecording();
    std::string listing;
    for (const std::string& call : calls) listing += call + "\n";
    WriteTestText(TestPngName() + ".calls.txt", listing);
    SaveFrame();
    // Two bindings, the target's and the back buffer's; the reflection is clipped at the water.
    EXPECT_EQ(Count(calls, "SetRenderTarget"), 2);
    const int first = Find(calls, "SetRenderTarget");
    const int second = Find(calls, "SetRenderTarget", first + 1);
    ASSERT_GE(second, 0);
    EXPECT_NE(calls[first], calls[second]);
    EXPECT_EQ(Count(calls, "SetClipPlane(0, 0, -1, 0, 100)"), 1);

    // The whole target holds the mirrored sky: its own viewport was cleared and drawn, and the
    // cube under the water is clipped away with the ground.
    EXPECT_EQ(SkyTexels(ReflectionTexels()), REFLECTION_SIZE * REFLECTION_SIZE);
    // The frame: the water over the ground and the cube, showing that reflection.
    int magenta = 0, other = 0;
    for (DWORD p : BackBuffer()) {
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        const bool reflected = r > 200 && g < 40 && b > 200;
        magenta += reflected;
        other += !reflected;
    }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(magenta, 160 * 120);

    // The device is left as the frame found it: the back buffer with the device's own depth
    // surface, the main viewport, no clip plane.
    IDirect3DSurface8* target = nullptr;
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&target), D3D_OK);
    target->Release();
    EXPECT_EQ(target, zdEngine.backBuffer);
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    depth->Release();
    EXPECT_EQ(depth, depthBefore);
    D3DVIEWPORT8 viewport = {};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, 160u);
    EXPECT_EQ(viewport.Height, 120u);
    DWORD clipping = ~0u;
    ASSERT_EQ(device->GetRenderState(D3DRS_CLIPPLANEENABLE, &clipping), D3D_OK);
    EXPECT_EQ(clipping, 0u);
    // The scene is mirrored only while the reflection is drawn.
    EXPECT_FLOAT_EQ(zdEngine.worldTransform.m[5], 1);
    EXPECT_FLOAT_EQ(zdEngine.worldTransform.m[13], 0);
    EXPECT_EQ(zdSettings.mirroredView, 0);
    // The camera's own aspect is back and in the projection the main pass used.
    EXPECT_FLOAT_EQ(camera->aspect, aspect);
    EXPECT_FLOAT_EQ(zdCameraState.projectionScale.m[5],
                    aspect * zdCameraState.projectionScale.m[0]);
    EXPECT_EQ(memcmp(&zdEngine.currentViewport, &levelViewport, sizeof levelViewport), 0);
    EXPECT_EQ(environmentState.savedDepthSurface, nullptr);
}

TEST_F(Environment, PlainWaterIsDrawnInTheScenePassWithoutATarget) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "hardware" : "software");
        ASSERT_EQ(LoadWith(WaterLevel(false)), 1) << levelLoadMessage;
        ZD_SetTransformMode(mode);
        LookAtTheWater();
        Record();
        RenderLevelFrame(1);
        const std::vector<std::string> calls = Calls();
        StopRecording();
        SaveFrame(mode ? "-hardware" : "-software");
        EXPECT_EQ(Count(calls, "SetRenderTarget"), 0);
        EXPECT_EQ(Count(calls, "SetClipPlane"), 0);
        EXPECT_EQ(Count(calls, "BeginScene"), 1);
        // The terrain and the water plane's triangles, every draw inside the scene.
        const int begin = Find(calls, "BeginScene"), end = Find(calls, "EndScene");
        int outside = 0;
        for (int i = 0; i < (int)calls.size(); ++i)
            outside += calls[i].rfind("Draw", 0) == 0 && (i < begin || i > end);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(Count(calls, "DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP"), 0);
        EXPECT_GT(Count(calls, "DrawPrimitiveUP"), 0);
        // In whatever order, the blue water covers the orange ground.
        int blue = 0, orange = 0;
        for (DWORD p : BackBuffer()) {
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            blue += b > 180 && r < 60 && g < 80;
            orange += r > 180 && g > 100 && b < 80;
        }
        EXPECT_EQ(orange, 0);
        EXPECT_GT(blue, 160 * 50);
        FreeLevel();
    }
}

TEST_F(Environment, TheTargetsTextureIsReadFromItsEntryEachPass) {
    ASSERT_EQ(LoadWith(WaterLevel(true)), 1) << levelLoadMessage;
    LookAtTheWater();
    RenderLevelFrame(1);
    // A device reset gives the target another slot of the texture table: one taken meanwhile.
    ZD_RENDER_TEXTURE& entry = zdRenderTextures.renderTextures[REFLECTION_RENDER_TEXTURE];
    const int before = entry.textureIndex;
    ZD_ReleaseDeviceResources();
    ASSERT_EQ(ZD_AllocateTextureSlot("intruder"), before);
    ZD_RestoreDeviceResources();
    const int other = entry.textureIndex;
    ASSERT_NE(other, before);
    ASSERT_GE(other, 0);
    // What the pass takes from the target's texture and the device it gives back.
    IDirect3DTexture8* texture = zdTextures.textureTable[other].texture;
    const auto surfaceReferences = [&] {
        IDirect3DSurface8* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        return surface ? surface->Release() : 0;
    };
    const auto depthReferences = [] {
        IDirect3DSurface8* depth = nullptr;
        zdEngine.device->GetDepthStencilSurface(&depth);
        return depth ? depth->Release() : 0;
    };
    RenderLevelFrame(1);
    const ULONG surfaces = surfaceReferences(), depths = depthReferences();
    RenderLevelFrame(1);
    RenderLevelFrame(1);
    EXPECT_EQ(surfaceReferences(), surfaces);
    EXPECT_EQ(depthReferences(), depths);
    EXPECT_EQ(environmentState.reflectionTexture, other);
    EXPECT_EQ(zdMaterials.materials[ZD_FindMaterial("water")].textures[1], other);
}

TEST_F(Environment, TheWashTintsTheReflectionAndGoesWithTheEnvironment) {
    // A folder of its own: the wash would tint every later level of the same folder.
    LevelFolder level = WaterLevel(true);
    level.settings = [](LEVEL_SETTINGS& s) {
        WaterLevel(true).settings(s);
        s.washRed = 255, s.washGreen = 255, s.washBlue = 128;
    };
    const std::string folder = TestFolder() + "/washed";
    ASSERT_TRUE(WriteLevelFolder(folder, level));
    std::filesystem::current_path(folder);
    PcxBuilder pcx(4, 4, 4);
    pcx.Rows(std::vector<uint8_t>(16, 1), 4, 4, 4);
    ImageBytes palette(768, 255);
    pcx.Palette(palette);
    std::ofstream("wash.pcx", std::ios::binary) << AsText(pcx.bytes);
    ASSERT_EQ(LoadWith(level, "water", "washed"), 1) << levelLoadMessage;
    ASSERT_NE(environmentState.washEntity, nullptr);
    const int materials = UsedMaterials();
    for (int i = 0; i < 3; ++i) {
        FreeEnvironment();
        EXPECT_EQ(environmentState.washEntity, nullptr);
        EXPECT_EQ(ZD_FindMaterial("overlay sprite"), ZD_MATERIAL_NOT_FOUND);
        CreateEnvironment();
    }
    EXPECT_EQ(UsedMaterials(), materials);
    const int wash = ZD_FindMaterial("overlay sprite");
    ASSERT_GE(wash, 0);
    EXPECT_EQ(zdMaterials.materials[wash].shadingType, T_LIGHTMAP_TIMES);
    EXPECT_EQ(zdMaterials.materials[wash].twoSided, 1);

    // The reflection of the magenta sky is multiplied by the wash colour: its red kept, its blue
    // halved.
    ZD_SetTransformMode(1);
    LookAtTheWater();
    RenderLevelFrame(1);
    const std::vector<DWORD> texels = ReflectionTexels();
    ASSERT_EQ(texels.size(), (size_t)REFLECTION_SIZE * REFLECTION_SIZE);
    const DWORD middle = texels[128 * REFLECTION_SIZE + 128];
    EXPECT_GT((middle >> 16) & 255, 200u) << std::hex << middle;
    EXPECT_NEAR((int)(middle & 255), 125, 15) << std::hex << middle;
    EXPECT_EQ((middle >> 8) & 255, 0u) << std::hex << middle;
}

TEST_F(Environment, TheSkySurroundsTheCameraAndItsMirrorImage) {
    LevelFolder level = WaterLevel(false);
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.visibilityRadius = 16;
        snprintf(s.skyCubeFile, sizeof s.skyCubeFile, "sky.zdo");
        s.skyCubeScale = 5000;
        s.skyCubeRed = 30, s.skyCubeGreen = 90, s.skyCubeBlue = 200;
        s.waterHeight = 100;
    };
    ASSERT_EQ(LoadWith(level), 1) << levelLoadMessage;
    LEVEL_SETTINGS& s = levelSettings;
    ASSERT_NE(s.skyCubeEntity, nullptr);
    EXPECT_FLOAT_EQ(s.skyCubeEntity->scale[1], 5000);
    ZD_SetCameraPosition(camera, 300, 700, 900);
    ZD_SetCamera(camera);
    ZD_SetTransformMode(0);
    ZD_BeginFrame();
    DrawSky();
    zdDriver.ZD_EndScene();
    // Lit by the sky cube's colour.
    EXPECT_EQ(BackBufferPixel(80, 5) & 0xFFFFFF, 0x1E5AC8u);
    ZD_BeginFrame();
    EXPECT_FLOAT_EQ(s.skyCubeEntity->position[0], 300);
    EXPECT_FLOAT_EQ(s.skyCubeEntity->position[1], 700);
    EXPECT_FLOAT_EQ(s.skyCubeEntity->position[2], 900);
    // Mirrored: 700 above water at 100 becomes 500 below it.
    zdSettings.mirroredView = 1;
    DrawSky();
    zdSettings.mirroredView = 0;
    zdDriver.ZD_EndScene();
    EXPECT_FLOAT_EQ(s.skyCubeEntity->position[1], -500);
    // The light the sky was drawn with is given back.
    for (float c : zdLightState.ambientColour) EXPECT_EQ(c, 0.0f);
}

// Frames: the camera high above the water, looking down ahead at it.
class EnvironmentFrames : public Environment {};

TEST_P(EnvironmentFrames, PlainWaterCoversTheGroundBelowIt) {
    ASSERT_EQ(LoadWith(WaterLevel(false)), 1) << levelLoadMessage;
    ZD_SetTransformMode(GetParam());
    LookAtTheWater();
    RenderLevelFrame(1);
    SaveFrame(GetParam() ? "-hardware" : "-software");
    int blue = 0, orange = 0;
    for (DWORD p : BackBuffer()) {
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        blue += b > 180 && r < 60 && g < 80;
        orange += r > 180 && g > 100 && b < 80;
    }
    EXPECT_GT(blue, 160 * 50);
    EXPECT_EQ(orange, 0);
    const DWORD below = BackBufferPixel(80, 110);
    EXPECT_GT(below & 255, 180u) << std::hex << below;
}

TEST_P(EnvironmentFrames, ReflectiveWaterShowsTheMirroredSky) {
    ASSERT_EQ(LoadWith(WaterLevel(true)), 1) << levelLoadMessage;
    ASSERT_TRUE(ReflectiveWaterActive());
    ZD_SetTransformMode(GetParam());
    LookAtTheWater();
    RenderLevelFrame(1);
    SaveFrame(GetParam() ? "-hardware" : "-software");
    // The target holds the sky, mirrored into the water, and nothing of the ground, which the
    // water plane clips away.
    EXPECT_EQ(SkyTexels(ReflectionTexels()), REFLECTION_SIZE * REFLECTION_SIZE);
    // Where the plain water would be blue, the water shows the fog-coloured sky it reflects; the
    // ground under it is hidden.
    int magenta = 0, orange = 0;
    for (DWORD p : BackBuffer()) {
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        magenta += r > 200 && g < 40 && b > 200;
        orange += r > 180 && g > 100 && b < 80;
    }
    EXPECT_EQ(orange, 0);
    EXPECT_GT(magenta, 160 * 110);
    const DWORD below = BackBufferPixel(80, 110);
    EXPECT_GT((below >> 16) & 255, 200u) << std::hex << below;
    EXPECT_LT((below >> 8) & 255, 40u) << std::hex << below;
}

TEST_P(EnvironmentFrames, TheSkyCubeShowsAboveTheHorizonInItsColour) {
    LevelFolder level = WaterLevel(false);
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.visibilityRadius = 16;
        s.fogRed = 250, s.fogGreen = 0, s.fogBlue = 250;
        snprintf(s.skyCubeFile, sizeof s.skyCubeFile, "sky.zdo");
        s.skyCubeScale = 5000;
        s.skyCubeRed = 30, s.skyCubeGreen = 90, s.skyCubeBlue = 200;
    };
    ASSERT_EQ(LoadWith(level), 1) << levelLoadMessage;
    ZD_SetTransformMode(GetParam());
    // Low over the ground, looking along it.
    ZD_SetCameraPosition(camera, 6400, 60, 6400);
    ZD_SetCameraTarget(camera, 6400, 60, 7400);
    ZD_SetCamera(camera);
    UpdateTerrainWindow(levelTerrain);
    RenderLevelFrame(1);
    SaveFrame(GetParam() ? "-hardware" : "-software");
    // The top of the view is the sky cube lit by its colour, not the fog colour it was cleared
    // to; the ground still shows below.
    const DWORD top = BackBufferPixel(80, 5);
    EXPECT_NEAR((int)((top >> 16) & 255), 30, 12) << std::hex << top;
    EXPECT_NEAR((int)((top >> 8) & 255), 90, 12) << std::hex << top;
    EXPECT_NEAR((int)(top & 255), 200, 12) << std::hex << top;
    const DWORD bottom = BackBufferPixel(80, 115);
    EXPECT_GT((bottom >> 16) & 255, 180u) << std::hex << bottom;
    EXPECT_EQ(zdRenderState.transformMode, GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothPipelines, EnvironmentFrames, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? "Hardware" : "Software";
                         });

} // namespace
