// What an artist sets on an object comes back after Save As, New Scene and Open, for each Save
// Options choice: material colours and power, texture stages and formats, multitexturing, a
// sprite, shaders with their constants and progressive-mesh data of either pipeline; the object
// is drawn as before, and saving the reopened object writes the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "platform/win32/user_input.h"
#include "texture_dialogs_fixture.h"
#include "tools/morvane/multitexturing.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/shader_model.h"
#include "tools/morvane/sprite_dialog.h"
#include "zdtest/other_programs_models.h"
#include "zdtest/png_writer.h"

namespace {

using Step = HeadlessStep;

// Where two files first differ, for a failure's message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
    return "the files differ from byte " + std::to_string(at) + " of " + std::to_string(a.size()) +
           " and " + std::to_string(b.size());
}

// A Save Options choice: the boxes ticked, and which data the file holds.
struct SaveChoice {
    const char* name;
    bool softwareOnly, hardwareOnly;
    bool software() const { return !hardwareOnly; }
    bool hardware() const { return !softwareOnly; }
};
const SaveChoice kSaveChoices[] = {
    {"both", false, false}, {"software", true, false}, {"hardware", false, true}};

class RoundTrip : public TextureDialogTest {
  protected:
    // Saves the current object through File > Save As with the Save Options boxes as chosen.
    void SaveAs(const std::string& path, const SaveChoice& choice) {
        HeadlessAnswerNextChooser(path);
        std::vector<HeadlessStep> steps;
        if (choice.softwareOnly) steps.push_back(Step::ClickOn(IDC_SAVE_SOFTWARE_ONLY));
        if (choice.hardwareOnly) steps.push_back(Step::ClickOn(IDC_SAVE_HARDWARE_ONLY));
        steps.push_back(Step::PressOk());
        HeadlessScriptDialog(IDD_SAVE_OPTIONS, steps);
        Command(IDM_SAVE_AS);
    }
    void Open(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        Command(IDM_OPEN);
    }
    ZD_OBJECT* Current() { return sceneView.objectFiles[sceneView.currentObjectSlot].object; }

    // The "stone" material given colours, power, two sides, a bump matrix and a second stage
    // mapped from the normals; its texture given stage, format and the multitexturing flag;
    // two coordinate sets on every segment, the bulb a sprite, a pixel shader with a constant
    // and a vertex shader named in the material, and progressive-mesh data for both pipelines
    // (the view is left in the device pipeline).
    void SetEverything() {
        const int32_t stone = ZD_FindMaterial("stone"), lamp = ZD_FindMaterial("lamp");
        ASSERT_GE(stone, 0);
        ASSERT_GE(lamp, 0);
        ZD_MATERIAL& m = zdMaterials.materials[stone];
        const float colour[4] = {40, 200, 90, 128}, specular[4] = {10, 20, 30, 40};
        std::copy(colour, colour + 4, m.colour);
        std::copy(specular, specular + 4, m.specular);
        m.specularPower = 17;
        m.twoSided = 1;
        m.stageCount = 2;
        m.textures[1] = zdMaterials.materials[lamp].textures[0];
        m.envMap[1] = 1;
        m.envMapAxis[1] = 2;
        m.bumpScale = 0.5f;
        m.bumpMatrix[1] = 0.25f;
        ZD_TEXTURE& t = zdTextures.textureTable[m.textures[0]];
        t.stage = 1;
        t.format = 3;
        t.multiTexture = 1;

        editor.multitextureSingle = 0;
        editor.multitextureStages = 2;
        editor.multitextureScale = 4;
        ApplyMultitexturing();

        ZD_PIXEL_SHADER* ps = ZD_NewPixelShader();
        ASSERT_EQ(ApplyPixelShaderCode(ps, "Tint", "ps.1.1\nmul r0, v0, c1\n"), 1);
        ps->constants = (ZD_SHADER_CONSTANT*)ZD_MALLOC(sizeof(ZD_SHADER_CONSTANT));
        ps->constantCount = 1;
        *ps->constants = {1, ZD_PS_CONSTANT_CUSTOM, {0.25f, 0, 0, 1}};
        snprintf(m.pixelShaderName, sizeof(m.pixelShaderName), "Tint");
        ZD_VERTEX_SHADER* vs = ZD_NewVertexShader();
        ASSERT_EQ(ApplyVertexShaderCode(vs, "Wave", "1", "vs.1.1\nmov oPos, v0\n", "", "", 0), 1);
        snprintf(m.vertexShaderName, sizeof(m.vertexShaderName), "Wave");

        Command(IDM_REPLACE_WITH_SPRITE);
        HWND sprite = editor.spriteDialog;
        ASSERT_TRUE(HeadlessDo(sprite, Step::SelectEntry(1125, "lamp")));
        ASSERT_TRUE(HeadlessDo(sprite, Step::SelectEntry(1123, "bulb")));
        ASSERT_TRUE(HeadlessDo(sprite, Step::ClickOn(1124)));
        ASSERT_TRUE(HeadlessDo(sprite, Step::PressOk()));

        Command(IDM_EDIT_PROGRESSIVE_MESH);
        HWND pm = editor.progressiveMeshDialog;
        ASSERT_TRUE(HeadlessDo(pm, Step::ClickOn(1161)));
        ASSERT_TRUE(HeadlessDo(pm, Step::ClickOn(1160)));
        ASSERT_TRUE(HeadlessDo(pm, Step::PressOk()));
        ASSERT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes().front().text;
    }

    // A new scene with the model opened from a folder of its own (`name`) and everything set
    // on it; the folder.
    std::string EverythingSetIn(const std::string& name) {
        Command(IDM_NEW_SCENE);
        const std::string folder = Folder(name);
        OpenModel(folder);
        SetEverything();
        return folder;
    }

    // What SetEverything set, found again in the tables and the current object.
    void CheckEverything(const SaveChoice& choice) {
        const int32_t stone = ZD_FindMaterial("stone"), lamp = ZD_FindMaterial("lamp");
        ASSERT_GE(stone, 0);
        ASSERT_GE(lamp, 0);
        const ZD_MATERIAL& m = zdMaterials.materials[stone];
        EXPECT_EQ(std::vector<float>(m.colour, m.colour + 4),
                  (std::vector<float>{40, 200, 90, 128}));
        EXPECT_EQ(std::vector<float>(m.specular, m.specular + 4),
                  (std::vector<float>{10, 20, 30, 40}));
        EXPECT_EQ(m.specularPower, 17);
        EXPECT_EQ(m.twoSided, 1);
        EXPECT_EQ(m.stageCount, 2);
        EXPECT_EQ(m.textures[1], zdMaterials.materials[lamp].textures[0]);
        EXPECT_EQ(m.envMap[1], 1);
        EXPECT_EQ(m.envMapAxis[1], 2);
        EXPECT_EQ(m.bumpScale, 0.5f);
        EXPECT_EQ(m.bumpMatrix[1], 0.25f);
        const ZD_TEXTURE& t = zdTextures.textureTable[m.textures[0]];
        ASSERT_NE(t.name, nullptr);
        EXPECT_EQ(t.stage, 1);
        EXPECT_EQ(t.format, 3);
        EXPECT_EQ(t.multiTexture, 1);

        const ZD_PIXEL_SHADER* ps = ZD_MaterialPixelShader(&m);
        ASSERT_NE(ps, nullptr);
        EXPECT_STREQ(ps->source, "ps.1.1\nmul r0, v0, c1\n");
        ASSERT_EQ(ps->constantCount, 1);
        EXPECT_EQ(ps->constants[0].registerIndex, 1);
        EXPECT_EQ(ps->constants[0].type, ZD_PS_CONSTANT_CUSTOM);
        EXPECT_EQ(ps->constants[0].value[0], 0.25f);
        const ZD_VERTEX_SHADER* vs = ZD_MaterialVertexShader(&m);
        ASSERT_NE(vs, nullptr);
        EXPECT_STREQ(vs->source, "vs.1.1\nmov oPos, v0\n");
        EXPECT_EQ(vs->flags & 15, 1u);

        const ZD_OBJECT* object = Current();
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->segmentCount, 2);
        const ZD_SEGMENT& body = object->segments[0];
        const ZD_SEGMENT& bulb = object->segments[1];
        EXPECT_STREQ(bulb.name, "bulb");
        EXPECT_TRUE(bulb.flags & ZD_SEGMENT_FACING);
        if (choice.software()) {
            EXPECT_EQ(bulb.vertexCount, 5);
            EXPECT_EQ(body.extraUVCount, 1);
            EXPECT_NE(body.collapseMap, nullptr);
            EXPECT_NE(bulb.collapseMap, nullptr);
        }
        if (choice.hardware()) {
            ASSERT_NE(object->tnl, nullptr);
            EXPECT_NE(object->tnl[0].collapseMap, nullptr);
            EXPECT_NE(object->tnl[1].collapseMap, nullptr);
        }
    }

    // Whether a pixel shows an image's colour, give or take the texture format's rounding.
    static bool Shows(DWORD pixel, Rgba colour) {
        const int got[3] = {(int)(pixel >> 16 & 255), (int)(pixel >> 8 & 255), (int)(pixel & 255)};
        const int want[3] = {colour.r, colour.g, colour.b};
        for (int k = 0; k < 3; k++)
            if (std::abs(got[k] - want[k]) > 16) return false;
        return true;
    }
    // A pixel of each quad of a 2 x 1 grid across the middle row of the last frame: a quarter
    // and three quarters along the drawn span. The view looks down the z axis from the front,
    // so the grid's second quad (x from 1 to 2) is the one on the left.
    struct Quads {
        DWORD second = 0, first = 0;
    };
    Quads QuadPixels(const std::vector<DWORD>& pixels) {
        const HeadlessFrame* frame = HeadlessLastFrame(window);
        if (!frame || pixels.size() != (size_t)frame->width * frame->height) return {};
        const DWORD* row = &pixels[(size_t)frame->width * (frame->height / 2)];
        int first = -1, last = -1;
        for (int x = 0; x < frame->width; x++)
            if (row[x] & 0xFFFFFF) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) return {};
        const int span = last - first;
        return {row[first + span / 4], row[first + 3 * span / 4]};
    }

    // Keeps the frames the editor draws from now on, in a view of `width` x `height`: a small
    // view keeps a test of many frames quick.
    void KeepFrames(int width, int height) {
        HeadlessInstallFrames();
        ASSERT_TRUE(ZdUserResize(window, width, height));
        ObjectEditorPumpMessages();
    }

    // Frames of the current object drawn in the software and then the hardware transform
    // pipeline, each leaving in the segments what it drew; the editor is left in the pipeline
    // it was in.
    void DrawInBothPipelines() {
        const int was = zdRenderState.transformMode;
        for (int hardware : {0, 1}) {
            if (zdRenderState.transformMode != hardware) Command(IDM_USE_D3D_PIPELINE);
            ObjectEditorFrame();
            ObjectEditorFrame();
        }
        if (zdRenderState.transformMode != was) Command(IDM_USE_D3D_PIPELINE);
    }

    // A frame of the current object from a fixed camera.
    std::vector<DWORD> Frame(const std::string& tag) {
        ZD_SetCameraPosition(sceneView.userCamera, 1, 0.5f, 12);
        ZD_SetCameraTarget(sceneView.userCamera, 1, 0.5f, 0);
        ObjectEditorFrame();
        ObjectEditorFrame();
        const HeadlessFrame* frame = HeadlessLastFrame(window);
        if (!frame) return {};
        WriteTestPng(TestPngName(tag), frame->pixels, frame->width, frame->height);
        return frame->pixels;
    }
};

// Each Save Options choice keeps what it saves: the reopened object has every setting and is
// drawn as before; the first save, saving what it reopens to, and saving that again write the
// same bytes.
TEST_F(RoundTrip, EverySettingComesBackFromEachSaveChoice) {
    // A small view keeps the nine frames quick.
    ASSERT_NO_FATAL_FAILURE(KeepFrames(320, 260));
    for (const SaveChoice& choice : kSaveChoices) {
        SCOPED_TRACE(choice.name);
        const std::string folder = EverythingSetIn(choice.name);
        const std::vector<DWORD> before = Frame(std::string(choice.name) + "-set");
        EXPECT_GT(std::count_if(before.begin(), before.end(),
                                [](DWORD pixel) { return (pixel & 0xFFFFFF) != 0; }),
                  1000)
            << "the object is in view";
        const std::string saves[3] = {folder + "/first.zdo", folder + "/second.zdo",
                                      folder + "/third.zdo"};
        SaveAs(saves[0], choice);
        for (int reopen = 1; reopen < 3; reopen++) {
            SCOPED_TRACE(reopen);
            ASSERT_TRUE(std::filesystem::exists(saves[reopen - 1]));
            Command(IDM_NEW_SCENE);
            Open(saves[reopen - 1]);
            ASSERT_NE(CurrentObjectFile(), nullptr);
            CheckEverything(choice);
            const std::vector<DWORD> after =
                Frame(std::string(choice.name) + "-reopened" + std::to_string(reopen));
            ASSERT_FALSE(before.empty());
            EXPECT_TRUE(before == after) << "the reopened object is drawn as it was";
            SaveAs(saves[reopen], choice);
        }
        EXPECT_TRUE(ReadFileBytes(saves[0]) == ReadFileBytes(saves[1]));
        EXPECT_TRUE(ReadFileBytes(saves[1]) == ReadFileBytes(saves[2]));
        EXPECT_TRUE(HeadlessBoxes().empty());
    }
}

// A saved model opened and saved again is the same file, whatever the frames drawn before each
// save left in its segments, in either pipeline: for each Save Options choice, from a model
// with a sprite, coordinate sets and progressive-mesh data of both pipelines.
TEST_F(RoundTrip, OpenAndSaveOfASavedModelWritesTheSameBytesAfterFramesInBothPipelines) {
    ASSERT_NO_FATAL_FAILURE(KeepFrames(160, 130));
    for (const SaveChoice& choice : kSaveChoices) {
        SCOPED_TRACE(choice.name);
        const std::string folder = EverythingSetIn(std::string("drawn_") + choice.name);
        DrawInBothPipelines();
        const std::string first = folder + "/first.zdo", second = folder + "/second.zdo";
        SaveAs(first, choice);
        Command(IDM_NEW_SCENE);
        Open(first);
        ASSERT_NE(CurrentObjectFile(), nullptr);
        DrawInBothPipelines();
        bool drawn = false;
        for (int32_t s = 0; s < Current()->segmentCount; s++)
            drawn |= (Current()->segments[s].flags & ZD_SEGMENT_VISIBLE) != 0;
        EXPECT_TRUE(drawn) << "the frames reached the segments";
        SaveAs(second, choice);
        const std::vector<uint8_t> a = ReadFileBytes(first), b = ReadFileBytes(second);
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << FirstDifference(a, b);
        EXPECT_TRUE(HeadlessBoxes().empty());
    }
}

// The same with models of other programs (Debian's assimp-testmodels, 3DS and LWO files):
// each that imports is saved, opened and saved again, with frames of both pipelines drawn before
// each save, and the two files are the same. Skipped when the package is not installed.
TEST_F(RoundTrip, ModelsOfOtherProgramsSaveTheSameBytesTwice) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(kOtherProgramsModels))
        GTEST_SKIP() << kOtherProgramsModels << " (assimp-testmodels) is absent";
    ASSERT_NO_FATAL_FAILURE(KeepFrames(96, 80));
    const std::vector<fs::path> files = OtherProgramsModels({".3ds", ".lwo"});
    ASSERT_FALSE(files.empty());
    const std::string folder = Folder("other_programs");
    int saved = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        Command(IDM_NEW_SCENE);
        if (LowerExtension(file) == ".3ds")
            HeadlessScriptDialog(IDD_IMPORT_SETTINGS, {Step::PressOk()});
        Open(file.string());
        if (!CurrentObjectFile()) continue; // refused with its reason
        DrawInBothPipelines();
        const std::string first = folder + "/first.zdo", second = folder + "/second.zdo";
        fs::remove(first);
        fs::remove(second);
        SaveAs(first, {"both", false, false});
        if (!fs::exists(first)) continue; // a model no ZDO file holds, refused with its reason
        Command(IDM_NEW_SCENE);
        Open(first);
        ASSERT_NE(CurrentObjectFile(), nullptr);
        DrawInBothPipelines();
        SaveAs(second, {"both", false, false});
        const std::vector<uint8_t> a = ReadFileBytes(first), b = ReadFileBytes(second);
        EXPECT_TRUE(a == b) << FirstDifference(a, b);
        saved++;
    }
    EXPECT_GT(saved, 10);
}

// A segment replaced by a sprite gives the object boxes that hold the sprite's corners, so it
// is saved with the boxes the reader computes from it, and framed by its new size.
TEST_F(RoundTrip, ASpriteSavesTheBoxesOfItsCorners) {
    const std::string folder = Folder("sprite_box");
    OpenModel(folder);
    editor.spriteMaterial = ZD_FindMaterial("lamp");
    editor.spriteSegment = 1;
    editor.spriteScale = 2;
    Command(IDM_REPLACE_WITH_SPRITE);
    ASSERT_TRUE(HeadlessDo(editor.spriteDialog, Step::ClickOn(1124)));
    ASSERT_TRUE(HeadlessBoxes().empty());
    // lamp.tga is 8 x 8, the scale 2: corners 16 from the centre in x and y
    const ZD_BOX bulb = Segment(1)->box;
    EXPECT_EQ(bulb.minX, -16);
    EXPECT_EQ(bulb.maxY, 16);
    EXPECT_EQ(bulb.radius, 16);
    EXPECT_EQ(object->box.minY, -16);
    EXPECT_EQ(object->box.radius, 16);

    const std::string saved = folder + "/sprite.zdo";
    SaveAs(saved, {"both", false, false});
    Command(IDM_NEW_SCENE);
    Open(saved);
    ASSERT_NE(Current(), nullptr);
    auto extent = [](const ZD_BOX& box) {
        return std::vector<float>{box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ};
    };
    EXPECT_EQ(extent(Current()->segments[1].box), extent(bulb));
    EXPECT_EQ(extent(Current()->box), (std::vector<float>{-16, 16, -16, 16, 0, 0}));
}

// A texture whose image did not load draws its faces in the material's colour, in both
// pipelines, whatever image the device held before: here the brick of a model opened first.
TEST_F(RoundTrip, ATextureWithoutImageShowsTheMaterialsColour) {
    ASSERT_NO_FATAL_FAILURE(KeepFrames(320, 260));
    const std::string folder = Folder("without_image");
    const Rgba brickColour = {200, 40, 30, 255};
    WriteTga(folder + "/brick.tga", 8, brickColour);
    // A model of one texture and one material over a grid of two quads.
    auto model = [&](const char* name, const char* texture, const float colour[3]) {
        ZdoObject file;
        ZdoTexture t;
        t.name = texture;
        file.textures = {t};
        ZdoMaterial m;
        m.name = name;
        m.type = 30; // lit, Gouraud-shaded and textured: the texture times the lit colour
        m.textures[0] = 0;
        for (int k = 0; k < 3; k++) m.colour[k] = colour[k];
        file.materials = {m};
        file.segments = {ZdoGridSegment("wall", 2, 1, 0)};
        return ZdoSave(folder + "/" + name + ".zdo", file.Build());
    };
    const float white[3] = {255, 255, 255}, blue[3] = {40, 60, 230};
    const std::string brick = model("brick", "brick.tga", white);
    const std::string paint = model("paint", "missing.tga", blue);
    auto bluish = [](DWORD pixel) {
        const int r = (int)(pixel >> 16 & 255), g = (int)(pixel >> 8 & 255), b = (int)(pixel & 255);
        return b > 60 && b > 2 * r && b > 2 * g;
    };
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software pipeline" : "hardware pipeline");
        if (software) Command(IDM_USE_D3D_PIPELINE);
        Command(IDM_NEW_SCENE);
        Open(brick);
        const Quads first = QuadPixels(Frame(std::string("brick-") + (software ? "sw" : "hw")));
        EXPECT_TRUE(Shows(first.first, brickColour)) << std::hex << first.first;
        Command(IDM_NEW_SCENE);
        Open(paint);
        ASSERT_NE(CurrentObjectFile(), nullptr);
        const Quads drawn = QuadPixels(Frame(std::string("paint-") + (software ? "sw" : "hw")));
        EXPECT_TRUE(bluish(drawn.first)) << std::hex << drawn.first;
        EXPECT_TRUE(bluish(drawn.second)) << std::hex << drawn.second;
        if (software) Command(IDM_USE_D3D_PIPELINE);
    }
}

// A texture whose file is not there when the model opens (missing, or a folder of its name)
// keeps its name and load options through Save As and Open: it is not dropped, and never
// becomes the other texture, the file's first. Its part draws as a stage without texture, the
// other part with its image; saving the reopened model writes the same bytes, and giving the
// texture an image through Edit Textures draws the part with it.
TEST_F(RoundTrip, ATextureThatDidNotLoadKeepsItsNameThroughASave) {
    ASSERT_NO_FATAL_FAILURE(KeepFrames(320, 260));
    const struct {
        const char* name;
        bool folderInTheWay;
    } cases[] = {{"missing file", false}, {"folder of its name", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Command(IDM_NEW_SCENE);
        const std::string folder =
            Folder(std::string("unloaded_") + (c.folderInTheWay ? "folder" : "file"));
        const Rgba brickColour = {200, 40, 30, 255}, greenColour = {30, 200, 40, 255};
        WriteTga(folder + "/brick.tga", 8, brickColour);
        if (c.folderInTheWay) std::filesystem::create_directories(folder + "/missing.tga");
        // "missing.tga" first, so that a save writing it as the first texture would hand its
        // material the brick; left quad "paint" on it, right quad "brick".
        ZdoObject file;
        ZdoTexture missing, brick;
        missing.name = "missing.tga";
        missing.stage = 1;
        missing.format = 3;
        missing.multiTexture = 1;
        brick.name = "brick.tga";
        file.textures = {missing, brick};
        ZdoMaterial paint, wall;
        paint.name = "paint";
        paint.type = 8;
        paint.textures[0] = 0;
        wall.name = "brick";
        wall.type = 8;
        wall.textures[0] = 1;
        file.materials = {paint, wall};
        ZdoSegment grid = ZdoGridSegment("wall", 2, 1, 0);
        for (size_t f = 2; f < grid.faces.size(); f++)
            grid.faces[f].material = grid.faces[f].material2 = 1;
        file.segments = {grid};
        const size_t boxes = HeadlessBoxes().size();
        Open(ZdoSave(folder + "/patchy.zdo", file.Build()));
        ASSERT_NE(CurrentObjectFile(), nullptr);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1) << "the texture that did not load is named";
        EXPECT_NE(HeadlessBoxes().back().text.find("missing.tga"), std::string::npos);

        // Each material's stage-0 texture: its name, and whether it has an image.
        auto named = [](const char* material) {
            const int32_t m = ZD_FindMaterial(material);
            const int32_t t = m >= 0 ? zdMaterials.materials[m].textures[0] : -1;
            const ZD_TEXTURE* record =
                t >= 0 && t < zdTextures.textureCapacity ? &zdTextures.textureTable[t] : nullptr;
            return std::string(record && record->name ? record->name : "(none)") +
                   (record && record->texture ? "" : " without image");
        };
        auto checkNames = [&] {
            EXPECT_EQ(named("paint"), "missing.tga without image");
            EXPECT_EQ(named("brick"), "brick.tga");
            const ZD_TEXTURE& t = zdTextures.textureTable[ZD_FindTexture("missing.tga")];
            EXPECT_EQ(t.stage, 1);
            EXPECT_EQ(t.format, 3);
            EXPECT_EQ(t.multiTexture, 1);
        };
        checkNames();
        const std::vector<DWORD> before = Frame(std::string("unloaded-") + c.name);
        ASSERT_FALSE(before.empty());
        // The quad drawn as the material drew when such a texture was no texture at all.
        {
            ZD_MATERIAL& m = zdMaterials.materials[ZD_FindMaterial("paint")];
            const int32_t kept = m.textures[0];
            m.textures[0] = -1;
            EXPECT_TRUE(Frame(std::string("unloaded-") + c.name + "-no-texture") == before);
            m.textures[0] = kept;
        }
        const Quads drawn = QuadPixels(before);
        EXPECT_NE(drawn.first & 0xFFFFFF, 0u) << "the quad without image is drawn";
        EXPECT_TRUE(Shows(drawn.second, brickColour)) << std::hex << drawn.second;

        const std::string saves[3] = {folder + "/first.zdo", folder + "/second.zdo",
                                      folder + "/third.zdo"};
        SaveAs(saves[0], {"both", false, false});
        for (int reopen = 1; reopen < 3; reopen++) {
            SCOPED_TRACE(reopen);
            Command(IDM_NEW_SCENE);
            Open(saves[reopen - 1]);
            ASSERT_NE(CurrentObjectFile(), nullptr);
            checkNames();
            EXPECT_TRUE(Frame(std::string("unloaded-") + c.name + "-reopened") == before)
                << "the reopened object is drawn as it was";
            SaveAs(saves[reopen], {"both", false, false});
        }
        EXPECT_TRUE(ReadFileBytes(saves[1]) == ReadFileBytes(saves[2]));

        // Edit Textures: the texture without image takes stage 0 as it is (nothing to load, no
        // box), then "Change Texture Image" loads the chosen image for its material.
        editor.currentTexture = ZD_FindTexture("missing.tga");
        Command(IDM_EDIT_TEXTURES);
        HWND dialog = editor.editTexturesDialog;
        ASSERT_NE(dialog, nullptr);
        const size_t shown = HeadlessBoxes().size();
        ASSERT_TRUE(HeadlessDo(dialog, Step::SelectIndex(1055, 0)));
        EXPECT_EQ(HeadlessBoxes().size(), shown);
        EXPECT_EQ(named("paint"), "missing.tga without image");
        EXPECT_EQ(zdTextures.textureTable[editor.currentTexture].stage, 0);
        const std::string green = folder + "/green.tga";
        WriteTga(green, 8, greenColour);
        HeadlessAnswerNextChooser(green);
        ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(1061)));
        EXPECT_EQ(HeadlessBoxes().size(), shown);
        EXPECT_EQ(named("paint"), green);
        EXPECT_LT(ZD_FindTexture("missing.tga"), 0) << "the record without image is let go";
        ASSERT_TRUE(HeadlessDo(dialog, Step::PressOk()));
        const Quads painted = QuadPixels(Frame(std::string("unloaded-") + c.name + "-given"));
        EXPECT_TRUE(Shows(painted.first, greenColour)) << std::hex << painted.first;
        EXPECT_TRUE(Shows(painted.second, brickColour)) << std::hex << painted.second;
    }
}

} // namespace
