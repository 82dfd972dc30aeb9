// A morphing character drawn on the software device the way the character importer makes one
// from an MD2 model: one triangle whose material draws with the two-stream morph shader
// "TweenShade", posed between its morph frames and drawn through the renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/character.h"
#include "chars/character_types.h"
#include "chars/motion_data.h"
#include "chars/particles.h"
#include "audio/sound_3d.h"
#include "engine/core/render_state.h"
#include "engine/files/library_handlers.h"
#include "engine/scene/light.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/texture_table.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/shading_types.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/motion_builders.h"
#include "zdtest/render_fixture.h"
#include "zdtest/tween_shade_zdo.h"
#include "zdtest/zdo_builder.h"

namespace {

constexpr DWORD kBackground = 0x203040;

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The triangle of morph frame `frame` (0, 6 or 12): it slides from the left of the view at
// frame 0 to its right at frame 12, facing the camera.
MorphFrame TriangleAt(int frame) {
    const int16_t dx = (int16_t)frame;
    MorphFrame f;
    f.frame = frame;
    for (const auto& p : {std::pair{-9, 4}, std::pair{-3, 4}, std::pair{-6, -4}}) {
        MorphVertex v;
        v.x = (int16_t)(p.first + dx);
        v.y = (int16_t)p.second;
        v.nz = -127;
        f.vertices.push_back(v);
    }
    return f;
}

// The package TWEEN.chr: one morphing layer whose mesh is that triangle with a lit, untextured
// material drawn with "TweenShade" in the hardware pipeline.
void WriteTweenPackage() {
    ZdoObject mesh;
    ZdoMaterial skin;
    skin.name = "SKIN";
    skin.type = T_GOURAUD;
    skin.vertexShader = "TweenShade";
    for (float& c : skin.colour) c = 255;
    mesh.materials = {skin};
    mesh.vertexShaders = {TweenShadeZdoShader()};
    ZdoSegment s;
    s.name = "tween";
    const MorphFrame first = TriangleAt(0);
    for (const MorphVertex& m : first.vertices) {
        ZdoVertex v;
        v.x = m.x, v.y = m.y, v.z = m.z;
        v.normal[2] = -1024;
        s.vertices.push_back(v);
    }
    ZdoFace face;
    face.corner[0] = 0, face.corner[1] = 1, face.corner[2] = 2;
    face.normal[2] = -1024;
    s.faces = {face};
    mesh.segments = {s};
    ZdoObject dot;
    ZdoSegment point;
    point.vertices.resize(3);
    dot.segments = {point};

    JmxBuilder package;
    package.Entry("TWEEN.SCR", "NUM_LAYERS 1\nLAYER_ACTIVE 1\nANIMATION_TYPE MRP\n"
                               "MESH_FILE TWEEN.ZDO\nANIM_FILE TWEEN.MRP\nMOT_FILE TWEEN.MOT\n"
                               "PART_FILE FX.ZDT\n\n");
    package.Entry("TWEEN.ZDO", Text(mesh.Build()));
    package.Entry("DOT.ZDO", Text(dot.Build()));
    package.Entry("TWEEN.MRP",
                  Text(BuildMorphFile({TriangleAt(0), TriangleAt(6), TriangleAt(12)}, 3)));
    // The motion runs on past the last key, as an imported model's "All" does.
    package.Entry("TWEEN.MOT", "NUM_MOTIONS 1\nMOTION_NAME Slide\nMOTION_FRAMES 0 19\n\n");
    package.Entry("FX.ZDT", "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n"
                            "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_MESH DOT.ZDO SKIN\n\n");
    package.Save("TWEEN.chr");
}

class CharacterDrawing : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZDGFX_InitTextures(4);
        ZD_RegisterLibraryHandlers();
        SND_CreateSampleTable(4);
        CHR_InitCharacterTypes(2);
        CHR_InitParticlePool(4);
        CHR_InitEmitterPool(4);
        // One white light shining into the view from behind the camera, no ambient light.
        ZD_InitLightSet(&zdLightState.activeLights, 4);
        ZD_SetAmbientLight(0, 0, 0);
        ZD_InitLightSet(&lights, 1);
        lights.count = 1;
        ZD_SetLightType(&lights, 0, ZD_LIGHT_DIRECTIONAL);
        ZD_SetLightColor(&lights, 0, 1, 1, 1);
        ZD_SetLightPosition(&lights, 0, 0, 0, -100);
        lights.lights[0].intensity = 1.0f / 1024;
        ZD_EnableLight(&lights, 0);
    }
    void TearDown() override {
        CHR_DestroyCharacter(character);
        CHR_FreeAllCharacterTypes();
        CHR_FreeParticlePool();
        CHR_FreeEmitterPool();
        SND_FreeSampleTable();
        ZD_FreeLightSet(&lights);
        ZD_FreeLightSet(&zdLightState.activeLights);
        ZDGFX_FreeAllTextures();
        ZD_SetTransformMode(0);
        RenderFixture::TearDown();
    }
    // The character posed at the frame and drawn alone, the frame saved with the tag.
    void DrawAt(int frame, const std::string& tag) {
        CHR_SetMotion(character, 0);
        CHR_AnimateCharacter(character, frame);
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                               0xFF000000 | kBackground, 1.0f, 0);
        ZD_BeginFrame();
        ZD_TransformLights(&lights);
        CHR_AnimateCharacter(character, 0);
        CHR_DrawCharacter(character);
        ZD_EndScene();
        SaveFrame(tag);
    }
    // Whether the triangle covers the pixel. The software pipeline lights it white, head-on;
    // the morph shader lights with the negated light direction, which leaves it dark here.
    bool Covered(int x, int y) {
        const DWORD pixel = BackBufferPixel(x, y) & 0xFFFFFF;
        if (pixel == kBackground) return false;
        if (zdRenderState.transformMode == 0) {
            EXPECT_GE(pixel & 0xFF, 0xF0u) << std::hex << pixel;
        }
        return true;
    }

    ZD_LIGHT_SET lights = {};
    CHR_CHARACTER* character = nullptr;
};

// At depth 10 the 64-pixel view spans -10 to 10: x maps to column 32 + 3.2 x and y to row
// 32 - 3.2 y. The triangle's centroid lies at y = 4/3 (row 28), at x = -6 + the frame's slide,
// where the triangle is 4 wide (13 pixels).
struct Pose {
    int frame;
    int covered, uncovered; // the centroid's column, and one of another pose
};

// Past the last key (frame 12) the triangle stays at frame 12's place instead of sliding on out
// of the view.
const Pose kPoses[] = {{0, 13, 51}, {6, 32, 13}, {12, 51, 13}, {17, 51, 32}, {3, 22, 51}};

// Loaded in the software pipeline the mesh has no hardware-path data and morphs on the
// processor; loaded in the hardware pipeline every morph frame gets a vertex buffer, and the
// character draws through "TweenShade" blending two of them, or in the software pipeline as well.
// With vertex shaders off (the character editor's setting) the hardware pipeline could only
// show one frame's buffer: the processor blends and the software pipeline draws instead.
struct Pipelines {
    const char* what;
    int loadMode, drawMode; // transform modes
    int vertexShaders;      // the engine's switch
};

const Pipelines kPipelines[] = {{"software", 0, 0, 1},
                                {"hardware-path data, drawn in software", 1, 0, 1},
                                {"hardware", 1, 1, 1},
                                {"hardware, vertex shaders off", 1, 1, 0}};

TEST_F(CharacterDrawing, AMorphingCharacterIsDrawnBetweenItsFramesInBothPipelines) {
    WriteTweenPackage();
    for (const Pipelines& run : kPipelines) {
        SCOPED_TRACE(run.what);
        ZD_SetTransformMode(run.loadMode);
        char name[] = "TWEEN";
        ASSERT_EQ(CHR_LoadCharacterType(name), 0) << chrLoadError.message;
        const CHR_MORPH_DATA* data = (const CHR_MORPH_DATA*)chrTypes.types[0].layers[0].motionData;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->frames[2].node != nullptr, run.loadMode == 1);
        character = CHR_CreateCharacter(name);
        ASSERT_NE(character, nullptr);
        CHR_SetCharacterPosition(character, 0, 0, 10);
        ZD_SetTransformMode(run.drawMode);
        zdEngine.useVertexShaders = run.vertexShaders;
        for (const Pose& p : kPoses) {
            SCOPED_TRACE(p.frame);
            DrawAt(p.frame, std::string("_") + (run.loadMode ? "tnl" : "plain") +
                                (run.drawMode ? "_hardware" : "_software") +
                                (run.vertexShaders ? "" : "_noshaders") + "_frame" +
                                std::to_string(p.frame));
            EXPECT_TRUE(Covered(p.covered, 28));
            EXPECT_FALSE(Covered(p.uncovered, 28));
        }
        if (run.drawMode == 1 && run.vertexShaders) {
            // Frame 3 lies half way from frame 0 to frame 6: the chunk draws frame 0's buffer.
            EXPECT_EQ(CHR_MorphChunk(character->layerEntities[0]->object)->vertexBuffer,
                      data->frames[0].node->vertexBuffer);
        }
        CHR_DestroyCharacter(character);
        character = nullptr;
        CHR_FreeAllCharacterTypes();
        CHR_InitCharacterTypes(2);
    }
}

// Two characters of one type, both animated before either is drawn, as a frame loop does: each
// is drawn at its own pose in the hardware pipeline, and the second frame's stream is left
// unbound once they are drawn, for draws that bind no second frame of their own.
TEST_F(CharacterDrawing, CharactersAnimatedTogetherAreDrawnAtTheirOwnPoses) {
    WriteTweenPackage();
    ZD_SetTransformMode(1);
    zdEngine.useVertexShaders = 1;
    char name[] = "TWEEN";
    ASSERT_EQ(CHR_LoadCharacterType(name), 0) << chrLoadError.message;
    character = CHR_CreateCharacter(name);
    CHR_CHARACTER* other = CHR_CreateCharacter(name);
    ASSERT_NE(character, nullptr);
    ASSERT_NE(other, nullptr);
    // The first high in the view at frame 0 (left), the other low at frame 12 (right): their
    // centroids lie at rows 12 and 44.
    CHR_SetCharacterPosition(character, 0, 5, 10);
    CHR_SetCharacterPosition(other, 0, -5, 10);
    CHR_SetMotion(character, 0);
    CHR_SetMotion(other, 0);
    CHR_AnimateCharacter(character, 0);
    CHR_AnimateCharacter(other, 12);
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                           0xFF000000 | kBackground, 1.0f, 0);
    ZD_BeginFrame();
    ZD_TransformLights(&lights);
    CHR_DrawCharacter(character);
    CHR_DrawCharacter(other);
    ZD_EndScene();
    SaveFrame("_two");
    EXPECT_TRUE(Covered(13, 12)) << "the first at frame 0";
    EXPECT_FALSE(Covered(51, 12));
    EXPECT_TRUE(Covered(51, 44)) << "the other at frame 12";
    EXPECT_FALSE(Covered(13, 44));
    EXPECT_EQ(zdStreamSources[1].buffer, nullptr);
    CHR_DestroyCharacter(other);
}

} // namespace
