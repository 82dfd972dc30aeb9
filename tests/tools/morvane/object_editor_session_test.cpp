// The object editor as a user runs it: frames drawn with an object in view, a session that opens
// a 3DS file, changes a light, saves and opens the saved file again, ending without a leak in the
// tracked allocator, and the window resized while the device cannot be reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"
#include "engine/shaders/shaders.h"
#include "engine/zdo_reader.h"
#include "import/object_fixups.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/user_input.h"
#include "red_square.h"
#include "render/shading_types.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/shader_dialogs.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/png_writer.h"
#include "zdtest/tds_builder.h"
#include "zdtest/tween_shade_zdo.h"
#include "zdtest/zdo_builder.h"

namespace {

namespace fs = std::filesystem;

class EditorSession : public ObjectEditorTest {
  protected:
    // A red 3DS square of 8 x 8 quads, 200 units wide, centred, upright (in the file's z-up xz
    // plane) and facing the camera.
    std::string WriteSquare() {
        TdsFile file;
        TdsMaterial paint;
        paint.name = "paint";
        paint.colour[1] = paint.colour[2] = 0.1f;
        file.materials.push_back(paint);
        TdsObject object;
        object.name = "square";
        TdsMesh mesh = TdsGridMesh(8, 8, "paint");
        for (auto& v : mesh.vertices) {
            v[0] = v[0] * 25 - 100;
            v[2] = 100 - v[1] * 25;
            v[1] = 0;
        }
        object.meshes.push_back(mesh);
        file.objects.push_back(object);
        return TdsSave(TestFolder() + "/square.3ds", file.Build());
    }
    // The same red square as a ZDO file: 4 x 4 quads in the xy plane facing the camera, its
    // material lit per vertex.
    std::string WriteZdoSquare() {
        return ZdoSave(TestFolder() + "/square.zdo", RedSquareZdo().Build());
    }
    // Opens a file through File > Open, with Import Settings answered for a 3DS file.
    void Open(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        if (path.ends_with(".3ds"))
            HeadlessScriptDialog(IDD_IMPORT_SETTINGS, {HeadlessStep::PressOk()});
        Command(IDM_OPEN);
    }
    // Saves the current object through File > Save As, Save Options answered with OK.
    void SaveAs(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        HeadlessScriptDialog(IDD_SAVE_OPTIONS, {HeadlessStep::PressOk()});
        Command(IDM_SAVE_AS);
    }
    // Ends the session as Exit does; the tracked allocator must end empty.
    void ShutDownWithoutALeak() {
        ObjectEditorShutdown();
        running = false;
        EXPECT_FALSE(ZD_MemTrackerOn());
        EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
    }
    // Frames until one has been presented with the loop's own steps.
    const HeadlessFrame* RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) ObjectEditorFrame();
        return HeadlessLastFrame(window);
    }
    // The rectangle around the presented view's red pixels.
    struct Area {
        int left, top, right, bottom;
        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
    };
    static Area RedArea(const HeadlessFrame& frame) {
        Area area = {frame.width, frame.height, -1, -1};
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (((frame.pixels[(size_t)y * frame.width + x] >> 16) & 0xFF) > 100) {
                    area.left = std::min(area.left, x), area.right = std::max(area.right, x);
                    area.top = std::min(area.top, y), area.bottom = std::max(area.bottom, y);
                }
        return area;
    }
    // Pixels of the red square: red, with little green.
    static int RedPixels(const HeadlessFrame& frame) {
        int red = 0;
        for (DWORD pixel : frame.pixels)
            red += ((pixel >> 16) & 0xFF) > 100 && ((pixel >> 8) & 0xFF) < 60;
        return red;
    }
    // Pixels of the presented view that are not the background's black.
    static int LitPixels(const HeadlessFrame& frame) {
        int lit = 0;
        for (DWORD pixel : frame.pixels) lit += (pixel & 0xFFFFFF) != 0;
        return lit;
    }
};

// With nothing loaded the loop clears to the background colour and presents; the frame stays 0.
TEST_F(EditorSession, AnEmptySceneClearsToTheBackground) {
    HeadlessInstallFrames();
    sceneView.backgroundColor[0] = 40;
    sceneView.backgroundColor[2] = 90;
    const HeadlessFrame* frame = RunFrames(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixels[frame->pixels.size() / 2] & 0xFFFFFF, 0x28005Au);
    EXPECT_EQ(sceneView.frame, 0.0f);
}

// The object drawn by the software pipeline fills the middle of the view.
TEST_F(EditorSession, AnOpenedObjectIsDrawn) {
    HeadlessInstallFrames();
    Open(WriteSquare());
    ASSERT_TRUE(sceneView.instances[0].used);
    Command(IDM_USE_D3D_PIPELINE);
    ASSERT_EQ(zdRenderState.transformMode, 0);
    const HeadlessFrame* frame = RunFrames(2);
    ASSERT_NE(frame, nullptr);
    WriteTestPng(TestPngName(), frame->pixels, frame->width, frame->height);
    const DWORD middle =
        frame->pixels[(size_t)(frame->height / 2) * frame->width + frame->width / 2];
    EXPECT_GT((middle >> 16) & 0xFF, 100u) << "red square in the middle";
    EXPECT_LT((middle >> 8) & 0xFF, 60u);
    // The square, in its proportions, covers about a twenty-fifth of the view.
    EXPECT_GT(LitPixels(*frame), frame->width * frame->height / 30);
    EXPECT_EQ(frame->pixels[5] & 0xFFFFFF, 0u) << "background in the corner";
}

// The frame of the editor's benchmarks, a lit, textured grid as the editor first shows it, is the
// same on any number of raster threads in both pipelines: the threads transform, set up and
// rasterize parts of it beside the frame loop.
TEST_F(EditorSession, AFrameIsTheSameOnAnyNumberOfThreads) {
    HeadlessInstallFrames();
    TgaBuilder bands(64, 64, 32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bands.Pixel(
                {(uint8_t)(128 + x * 2), (uint8_t)(96 + y), (uint8_t)(64 + ((x ^ y) & 63)), 255});
    ZdoSave(TestFolder() + "/bands.tga", bands.bytes);
    ZdoObject zdo;
    ZdoTexture texture;
    texture.name = "bands.tga";
    zdo.textures = {texture};
    ZdoMaterial material;
    material.name = "ground";
    material.type = T_GOURAUD_TEXTURED8;
    material.textures[0] = 0;
    material.colour[0] = 255, material.colour[1] = 230, material.colour[2] = 200;
    material.twoSided = 1;
    zdo.materials = {material};
    // Enough triangles and vertices that set-up and transform go to the threads in pieces.
    zdo.segments = {ZdoGridSegment("grid", 100, 40)};
    Open(ZdoSave(TestFolder() + "/grid.zdo", zdo.Build()));
    ASSERT_TRUE(sceneView.instances[0].used);
    sceneView.paused = 1;
    for (int hardware : {0, 1}) {
        if (zdRenderState.transformMode != hardware) Command(IDM_USE_D3D_PIPELINE);
        ASSERT_EQ(zdRenderState.transformMode, hardware);
        const char* pipeline = hardware ? "hardware" : "software";
        std::vector<DWORD> one;
        for (int threads : {1, 2, 4, 13}) {
            ZdSetRasterThreads(threads);
            const HeadlessFrame* frame = RunFrames(2);
            ASSERT_NE(frame, nullptr);
            if (threads == 1) {
                one = frame->pixels;
                WriteTestPng(TestPngName(pipeline), one, frame->width, frame->height);
                EXPECT_GT(LitPixels(*frame), frame->width * frame->height / 100) << pipeline;
                continue;
            }
            EXPECT_TRUE(frame->pixels == one) << pipeline << ", " << threads << " threads";
        }
    }
    ZdSetRasterThreads(0);
}

// A model a unit across is drawn as large as one of two hundred units: the camera stands at ten
// times its radius, and the near plane comes closer instead of cutting the model away whole;
// New Scene gives the plane back.
TEST_F(EditorSession, ASmallModelIsDrawnAsLargeAsABigOne) {
    HeadlessInstallFrames();
    const std::string big = WriteZdoSquare();
    ZdoObject small = RedSquareZdo();
    for (ZdoVertex& v : small.segments[0].vertices) v.x /= 200, v.y /= 200;
    const std::string path = ZdoSave(TestFolder() + "/small.zdo", small.Build());
    Area areas[2];
    for (int i = 0; i < 2; ++i) {
        Command(IDM_NEW_SCENE);
        EXPECT_EQ(sceneView.userCamera->near, kUserCameraNear);
        Open(i ? path : big);
        const HeadlessFrame* frame = RunFrames(2);
        ASSERT_NE(frame, nullptr);
        WriteTestPng(TestPngName(i ? "small" : "big"), frame->pixels, frame->width, frame->height);
        areas[i] = RedArea(*frame);
        ASSERT_GT(areas[i].width(), 0) << (i ? "small" : "big") << ": nothing drawn";
    }
    EXPECT_LT(sceneView.userCamera->near, 0.5f + 1e-3f);
    EXPECT_NEAR(areas[1].width(), areas[0].width(), 3);
    EXPECT_NEAR(areas[1].height(), areas[0].height(), 3);
}

// The first light switched on over a small model (4.7 units round, as the 3DS sample models
// come) leaves the model in view: the icon is sized from the model and stands in front of it,
// small beside it; the model keeps nearly all its pixels.
TEST_F(EditorSession, TheFirstLightsIconLeavesASmallModelInView) {
    HeadlessInstallFrames();
    ZdoObject pebble = RedSquareZdo();
    for (ZdoVertex& v : pebble.segments[0].vertices) v.x *= 0.047f, v.y *= 0.047f;
    Open(ZdoSave(TestFolder() + "/pebble.zdo", pebble.Build()));
    ASSERT_TRUE(sceneView.instances[0].used);
    const HeadlessFrame* frame = RunFrames(2);
    ASSERT_NE(frame, nullptr);
    const Area model = RedArea(*frame);
    const int red = RedPixels(*frame);
    ASSERT_GT(red, 1000);

    Command(IDM_EDIT_LIGHTS);
    ASSERT_NE(editor.editLightsDialog, nullptr);
    ASSERT_TRUE(HeadlessDo(editor.editLightsDialog, HeadlessStep::ClickOn(IDC_LIGHT_POINT)));
    ASSERT_TRUE(
        HeadlessDo(editor.editLightsDialog, HeadlessStep::ClickOn(IDC_RECALCULATE_LIGHTING)));
    ASSERT_EQ(editor.recalculateLighting, 1);
    frame = RunFrames(2);
    ASSERT_NE(frame, nullptr);
    WriteTestPng(TestPngName(), frame->pixels, frame->width, frame->height);
    EXPECT_GT(RedPixels(*frame), red * 95 / 100) << "the model stays in view";
    // The icon, white, is seen in front of the model's middle, small beside it.
    int icon = 0;
    Area drawn = {frame->width, frame->height, -1, -1};
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            const DWORD pixel = frame->pixels[(size_t)y * frame->width + x];
            if (((pixel >> 8) & 0xFF) > 100 && (pixel & 0xFF) > 100) {
                ++icon;
                drawn.left = std::min(drawn.left, x), drawn.right = std::max(drawn.right, x);
                drawn.top = std::min(drawn.top, y), drawn.bottom = std::max(drawn.bottom, y);
            }
        }
    EXPECT_GT(icon, 20) << "the icon is drawn";
    EXPECT_LT(icon, red / 20) << "small beside the model";
    EXPECT_NEAR((drawn.left + drawn.right) / 2, (model.left + model.right) / 2, 3);
    EXPECT_NEAR((drawn.top + drawn.bottom) / 2, (model.top + model.bottom) / 2, 3);
    EXPECT_NEAR(editor.lightIconScale, 0.47f, 0.01f) << "a tenth of the model's radius";
}

// Each pipeline draws an object opened in either: the square is found red in the middle of the
// presented frame whichever pipeline it was opened in and whichever it is viewed through.
class PipelineDrawing : public EditorSession {
  protected:
    struct Case {
        int openedIn; // 1: the hardware pipeline
        int viewedIn;
    };
    void ExpectDrawn(const std::string& path, const std::vector<Case>& cases) {
        HeadlessInstallFrames();
        for (const Case& c : cases) {
            const std::string name =
                std::string(c.openedIn ? "hw" : "sw") + (c.viewedIn ? "-hw" : "-sw");
            Command(IDM_NEW_SCENE);
            if (zdRenderState.transformMode != c.openedIn) Command(IDM_USE_D3D_PIPELINE);
            Open(path);
            ASSERT_TRUE(sceneView.instances[0].used) << name;
            if (zdRenderState.transformMode != c.viewedIn) Command(IDM_USE_D3D_PIPELINE);
            ASSERT_EQ(zdRenderState.transformMode, c.viewedIn);
            const HeadlessFrame* frame = RunFrames(2);
            ASSERT_NE(frame, nullptr);
            WriteTestPng(TestPngName(name), frame->pixels, frame->width, frame->height);
            const DWORD middle =
                frame->pixels[(size_t)(frame->height / 2) * frame->width + frame->width / 2];
            EXPECT_GT((middle >> 16) & 0xFF, 100u) << name << ": red square in the middle";
            EXPECT_LT((middle >> 8) & 0xFF, 60u) << name;
            EXPECT_GT(LitPixels(*frame), frame->width * frame->height / 30) << name;
            EXPECT_EQ(frame->pixels[5] & 0xFFFFFF, 0u) << name << ": background in the corner";
            const Area square = RedArea(*frame);
            EXPECT_NEAR(square.width(), square.height(), 3) << name << ": a square, not stretched";
        }
        EXPECT_TRUE(HeadlessBoxes().empty());
    }
};

// An object whose material morphs in the character importer's two-stream vertex shader: outside
// a character nothing binds the shader's second frame, and with vertex shaders on each pipeline
// draws the object's own vertices instead of nothing.
TEST_F(PipelineDrawing, AMorphingObjectWithVertexShadersOn) {
    ZdoObject object = RedSquareZdo();
    object.materials[0].vertexShader = "TweenShade";
    object.vertexShaders = {TweenShadeZdoShader()};
    Command(IDM_ENABLE_VERTEX_SHADERS);
    ASSERT_EQ(zdEngine.useVertexShaders, 1);
    ExpectDrawn(ZdoSave(TestFolder() + "/morphing.zdo", object.Build()),
                {{1, 1}, {0, 0}, {0, 1}, {1, 0}});
    ZD_VERTEX_SHADER* tween = ZD_FindVertexShader("TweenShade");
    ASSERT_NE(tween, nullptr);
    EXPECT_NE(tween->handle, 0u) << "the shader itself is made";
}

TEST_F(PipelineDrawing, AZdoFileInEitherPipeline) {
    ExpectDrawn(WriteZdoSquare(), {{1, 1}, {0, 0}, {0, 1}, {1, 0}});
    // A window of other proportions still shows a square.
    const int width = HeadlessLastFrame(window)->width;
    ASSERT_TRUE(ZdUserResize(window, 900, 560));
    ObjectEditorPumpMessages();
    const HeadlessFrame* frame = RunFrames(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->width, width);
    WriteTestPng(TestPngName("resized"), frame->pixels, frame->width, frame->height);
    const Area square = RedArea(*frame);
    EXPECT_GT(square.width(), 50);
    EXPECT_NEAR(square.width(), square.height(), 3) << "a square, not squeezed";
}

// The software-only case is the session's first drawing test above.
TEST_F(PipelineDrawing, An3dsFileInEitherPipeline) {
    ExpectDrawn(WriteSquare(), {{1, 1}, {0, 1}, {1, 0}});
}

// While paused the frame stands still but spinning instances keep turning; the head light
// follows the user camera even while the view goes through the scene camera.
TEST_F(EditorSession, PausedInstancesSpinAndTheHeadLightFollowsTheUserCamera) {
    Open(WriteSquare());
    INSTANCE_SLOT& instance = sceneView.instances[0];
    instance.spin[1] = 3.0f;
    sceneView.paused = 1;
    editor.lastFrame = 50;
    sceneView.frame = 7.0f;
    ZD_CAMERA* scene = ZD_InitCamera(ZD_AllocCamera());
    ZD_SetCameraPosition(scene, 900, 0, 0);
    ZD_AddCamera(scene);
    editor.sceneCamera = scene;
    editor.sceneCameraMode = VIEW_SCENE_CAMERA;
    ZD_SetCameraPosition(sceneView.userCamera, 10, 20, 700);
    RunFrames(4);
    EXPECT_FLOAT_EQ(sceneView.frame, 7.0f);
    EXPECT_FLOAT_EQ(instance.angle[1], 12.0f);
    EXPECT_EQ(zdCameraState.currentCamera, scene);
    const float* light = sceneView.headLight.lights[0].position;
    EXPECT_EQ(light[0], 10.0f);
    EXPECT_EQ(light[1], 20.0f);
    EXPECT_EQ(light[2], 700.0f);
}

// Brightness of a face corner's stored colour word (red, green and blue bytes added).
int Brightness(uint32_t colour) {
    return (int)((colour >> 16) & 0xFF) + (int)((colour >> 8) & 0xFF) + (int)(colour & 0xFF);
}

// Open a 3DS file, light it with a point light made in the Edit Lights dialog, save it, open the
// saved file: the saved object has the geometry, the light is in its corner colours (brightest
// at the middle, which the light faces), and the whole session ends without a block left in
// the tracked allocator.
TEST_F(EditorSession, OpenLightSaveReopenLeavesNoLeak) {
    Open(WriteSquare());
    ASSERT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT);
    const int faces = ZD_CountObjectFaces(sceneView.objectFiles[0].object);
    EXPECT_EQ(faces, 128);

    Command(IDM_EDIT_LIGHTS);
    const HWND lights = editor.editLightsDialog;
    ASSERT_NE(lights, nullptr);
    // With the camera close to the square, a point light in front of it at half strength,
    // reaching past the square's corners.
    sceneView.userCamera->position[2] = 230;
    ASSERT_TRUE(HeadlessDo(lights, HeadlessStep::ClickOn(IDC_LIGHT_POINT)));
    ASSERT_TRUE(HeadlessDo(lights, HeadlessStep::DragTo(IDC_LIGHT_STRENGTH, 128)));
    ASSERT_TRUE(HeadlessDo(lights, HeadlessStep::DragTo(IDC_LIGHT_RADIUS, 1000)));
    ASSERT_TRUE(HeadlessDo(lights, HeadlessStep::ClickOn(IDC_RECALCULATE_LIGHTING)));
    ASSERT_EQ(editor.lights[0].type, EDITOR_LIGHT_POINT);
    ASSERT_EQ(editor.recalculateLighting, 1);
    ASSERT_EQ(zdRenderState.transformMode, 1)
        << "lit in the hardware pipeline the editor starts in";
    RunFrames(2);

    const std::string saved = TestFolder() + "/square_lit.zdo";
    fs::remove(saved);
    SaveAs(saved);
    ASSERT_TRUE(fs::exists(saved));

    Command(IDM_NEW_SCENE);
    Open(saved);
    ASSERT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT);
    const ZD_OBJECT* object = sceneView.objectFiles[0].object;
    EXPECT_EQ(ZD_CountObjectFaces(object), faces);
    // The corner nearest the middle against the corner farthest from it.
    int middle = -1, edge = -1;
    float nearest = 1e9f, farthest = -1;
    for (int32_t s = 0; s < object->segmentCount; ++s) {
        const ZD_SEGMENT& seg = object->segments[s];
        for (int32_t f = 0; f < seg.faceCount; ++f)
            for (int c = 0; c < 3; ++c) {
                const ZD_VERTEX* v = seg.faces[f].corner[c];
                const float d = v->x * v->x + v->y * v->y;
                const int lit = Brightness(seg.faces[f].colour[c]);
                if (d < nearest) nearest = d, middle = lit;
                if (d > farthest) farthest = d, edge = lit;
            }
    }
    EXPECT_GT(middle, 0) << "the light was saved in the corner colours";
    EXPECT_GT(middle, edge) << "a point light in front of the middle lights it most";
    RunFrames(2);
    EXPECT_TRUE(HeadlessBoxes().empty());
    ShutDownWithoutALeak();
}

// Open a 3DS file, edit its material, give it a pixel shader with constants through the shader
// dialogs, save, and open the saved file: the material and the shader with its constants come
// back from the file, and the session ends without a block left in the tracked allocator.
TEST_F(EditorSession, EditAMaterialAddAShaderSaveAndReopen) {
    using Step = HeadlessStep;
    Open(WriteSquare());
    ASSERT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT);
    const int32_t paint = ZD_FindMaterial("paint");
    ASSERT_GE(paint, 0);

    // The material in Edit Material: its colour, and a pixel shader named in it and made with
    // the Pixel Shader Manager it opens: added, named and written in its code dialog, with two
    // constants typed in the constants dialog the code dialog opens.
    Command(IDM_EDIT_MATERIALS);
    HWND dialog = editor.editMaterialDialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(HeadlessDo(
        dialog, Step::SelectEntry(IDC_MATERIAL_LIST, zdMaterials.materials[paint].name)));
    ASSERT_EQ(editor.currentMaterial, paint);
    for (const auto& [slider, value] :
         {std::pair{IDC_MATERIAL_RED, 40}, std::pair{IDC_MATERIAL_RED + 1, 200},
          std::pair{IDC_MATERIAL_RED + 2, 90}})
        ASSERT_TRUE(HeadlessDo(dialog, Step::DragTo(slider, value)));
    ASSERT_TRUE(HeadlessDo(dialog, Step::SetTextOf(IDC_PIXEL_SHADER_NAME, "Tint")));
    const char* code = "ps.1.1\r\nmul r0, v0, c1\r\n";
    HeadlessScriptDialog(
        IDD_PIXEL_SHADER_CONSTANTS,
        {Step::ClickOn(1178), Step::SetTextOf(1172, "1"), Step::SelectEntry(1173, "Custom Values"),
         Step::SetTextOf(1174, "0.25"), Step::SetTextOf(1177, "1"), Step::ClickOn(1178),
         Step::SetTextOf(1172, "2"), Step::SetTextOf(1176, "-3.5"), Step::PressOk()});
    HeadlessScriptDialog(IDD_PIXEL_SHADER_CODE,
                         {Step::SetTextOf(1180, "Tint"), Step::SetTextOf(1183, code),
                          Step::ClickOn(1182), Step::PressOk()});
    HeadlessScriptDialog(IDD_PIXEL_SHADER_MANAGER, {Step::ClickOn(1185), Step::PressOk()});
    ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(IDC_EDIT_PIXEL_SHADERS)));
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_PIXEL_SHADER_NAME).text, "Tint");
    ASSERT_TRUE(HeadlessDo(dialog, Step::PressOk()));
    EXPECT_EQ(editor.editMaterialDialog, nullptr);
    ZD_MATERIAL* material = &zdMaterials.materials[paint];
    EXPECT_EQ(material->colour[1], 200.0f);
    EXPECT_STREQ(material->pixelShaderName, "Tint");
    ZD_PIXEL_SHADER* tint = ZD_FindPixelShader("Tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_NE(tint->handle, 0u);
    RunFrames(2);

    const std::string saved = TestFolder() + "/square_tinted.zdo";
    fs::remove(saved);
    SaveAs(saved);
    ASSERT_TRUE(fs::exists(saved));

    // New Scene frees the shader records with the scene's materials: only the file can bring
    // this one back.
    Command(IDM_NEW_SCENE);
    ASSERT_EQ(ZD_FindPixelShader("Tint"), nullptr);

    Open(saved);
    ASSERT_EQ(sceneView.objectFiles[0].kind, OBJECT_FILE_OBJECT);
    const int32_t reopened = ZD_FindMaterial("paint");
    ASSERT_GE(reopened, 0);
    material = &zdMaterials.materials[reopened];
    EXPECT_EQ(material->colour[0], 40.0f);
    EXPECT_EQ(material->colour[1], 200.0f);
    EXPECT_EQ(material->colour[2], 90.0f);
    EXPECT_STREQ(material->pixelShaderName, "Tint");
    tint = ZD_MaterialPixelShader(material);
    ASSERT_NE(tint, nullptr);
    EXPECT_STREQ(tint->source, "ps.1.1\nmul r0, v0, c1\n");
    EXPECT_NE(tint->handle, 0u);
    ASSERT_EQ(tint->constantCount, 2);
    const ZD_SHADER_CONSTANT expected[] = {{1, ZD_PS_CONSTANT_CUSTOM, {0.25f, 0, 0, 1}},
                                           {2, ZD_PS_CONSTANT_NOTHING, {0, 0, -3.5f, 0}}};
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(tint->constants[i].registerIndex, expected[i].registerIndex) << i;
        EXPECT_EQ(tint->constants[i].type, expected[i].type) << i;
        for (int k = 0; k < 4; k++) EXPECT_EQ(tint->constants[i].value[k], expected[i].value[k]);
    }
    RunFrames(2);
    EXPECT_TRUE(HeadlessBoxes().empty());
    ShutDownWithoutALeak();
}

// A resize whose device reset fails leaves the device lost; frames with an object in view go on
// without drawing, and once the reset can succeed presentation makes it at the new size.
TEST_F(EditorSession, AFailedResetDuringAResizeIsRecoveredByPresentation) {
    HeadlessInstallFrames();
    Open(WriteSquare());
    Command(IDM_USE_D3D_PIPELINE);
    RunFrames(1);
    // A default-pool texture nobody releases makes every reset fail.
    IDirect3DTexture8* held = nullptr;
    ASSERT_EQ(zdEngine.device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                             D3DPOOL_DEFAULT, &held),
              D3D_OK);
    ASSERT_TRUE(ZdUserResize(window, 600, 500));
    ObjectEditorPumpMessages();
    EXPECT_EQ(zdEngine.backBuffer, nullptr) << "the device is lost";
    const int shown = HeadlessLastFrame(window)->count;
    RunFrames(2);
    EXPECT_EQ(HeadlessLastFrame(window)->count, shown) << "nothing presented while lost";

    held->Release();
    RunFrames(2);
    RECT client;
    GetClientRect(window, &client);
    ASSERT_NE(zdEngine.backBuffer, nullptr);
    EXPECT_EQ(zdEngine.screenWidth, client.right);
    const HeadlessFrame* frame = HeadlessLastFrame(window);
    EXPECT_GT(frame->count, shown);
    EXPECT_EQ(frame->width, client.right);
    EXPECT_GT(LitPixels(*frame), 1000) << "the square is drawn again";
}

} // namespace
