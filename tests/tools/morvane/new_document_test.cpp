// A new document starts clean: whatever model was open before New Scene, the next model saves
// byte for byte what it saves in an editor that has just started. Every piece of the last
// document a save reads (the engine's cameras with their keys, materials, textures and shaders
// by name, the frame range) must be gone, so the check is a property over pairs of documents,
// not a list of the pieces known today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/camera.h"
#include "engine/shaders/shaders.h"
#include "render/shading_types.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_files.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/tds_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

namespace fs = std::filesystem;

// A document the editor opens: its file written into a folder of its own.
struct Document {
    const char* what;
    std::string (*write)(const std::string& folder);
};

TdsKey PositionKey(uint32_t frame, float x, float y, float z) {
    TdsKey key;
    key.frame = frame;
    key.value[0] = x, key.value[1] = y, key.value[2] = z;
    return key;
}

// A 3DS file of one grid of quadsX x quadsY quads in the material "paint", whose red, green or
// blue (`channel`) differs from the others' colours.
TdsFile PaintedGrid(const char* name, int quadsX, int quadsY, int channel) {
    TdsFile file;
    TdsMaterial paint;
    paint.name = "paint";
    paint.colour[channel] = 0.2f + 0.15f * (float)channel;
    file.materials.push_back(paint);
    TdsObject object;
    object.name = name;
    object.meshes.push_back(TdsGridMesh(quadsX, quadsY, "paint"));
    file.objects.push_back(object);
    return file;
}

// A 3DS model with a camera that flies over frames 30 to 90, and a material named as the next
// model's but of another colour.
std::string WriteCameraFlight(const std::string& folder) {
    TdsFile file = PaintedGrid("box", 2, 2, 0);
    TdsObject camera;
    camera.name = "flight";
    camera.hasCamera = true;
    file.objects.push_back(camera);
    file.hasKeyframer = true;
    TdsNode eye;
    eye.kind = TDS_CAMERA_NODE;
    eye.name = "flight";
    eye.position.present = true;
    eye.position.keys = {PositionKey(30, 0, -300, 50), PositionKey(60, 200, -300, 80),
                         PositionKey(90, 400, -200, 20)};
    TdsNode aim = eye;
    aim.kind = TDS_TARGET_NODE;
    aim.position.keys = {PositionKey(30, 0, 0, 0), PositionKey(90, 10, 0, 0)};
    file.nodes = {eye, aim};
    return TdsSave(folder + "/flight.3ds", file.Build());
}

ZdoVertexShader Shader(const char* source) {
    ZdoVertexShader shader;
    shader.name = "wave";
    shader.flags = 1;
    shader.source = source;
    shader.format = "D3DFVF_XYZ\r\n";
    shader.declaration = "STREAM 0\r\nREG 0 FLOAT3\r\nEND\r\n";
    shader.constants = {{.reg = 0, .type = 26}};
    return shader;
}

ZdoPixelShader PixelShader(const char* source) {
    ZdoPixelShader shader;
    shader.name = "tint";
    shader.source = source;
    return shader;
}

// A ZDO model with a keyed camera and a vertex and a pixel shader named as those of the next
// ZDO model, with other code.
std::string WriteShadedFlight(const std::string& folder) {
    ZdoObject object;
    ZdoMaterial paint;
    paint.name = "paint";
    paint.type = T_GOURAUD;
    paint.colour[1] = 90;
    paint.vertexShader = "wave";
    paint.pixelShader = "tint";
    object.materials.push_back(paint);
    object.vertexShaders.push_back(Shader("vs.1.0\r\nmov oPos, v0\r\n"));
    object.pixelShaders.push_back(PixelShader("ps.1.0\r\nmov r0, v0\r\n"));
    object.segments.push_back(ZdoGridSegment("old", 2, 1));
    object.hasCamera = true;
    for (int frame : {30, 60, 90}) object.camera.keys.push_back({.frame = frame, .fov = 1.0f});
    return ZdoSave(folder + "/shaded.zdo", object.Build());
}

// The model saved after the others: a 3DS grid without a camera.
std::string WriteGrid(const std::string& folder) {
    return TdsSave(folder + "/grid.3ds", PaintedGrid("grid", 3, 2, 2).Build());
}

// The ZDO model saved after the others: its material uses shaders of the names the earlier one
// used.
std::string WriteShadedGrid(const std::string& folder) {
    ZdoObject object;
    ZdoMaterial paint;
    paint.name = "paint";
    paint.type = T_GOURAUD;
    paint.vertexShader = "wave";
    paint.pixelShader = "tint";
    object.materials.push_back(paint);
    object.vertexShaders.push_back(
        Shader("vs.1.0\r\ndp4 oPos.x, v0, c0\r\ndp4 oPos.y, v0, c1\r\ndp4 oPos.z, v0, c2\r\n"
               "dp4 oPos.w, v0, c3\r\n"));
    object.pixelShaders.push_back(PixelShader("ps.1.0\r\nmov r0, v1\r\n"));
    object.segments.push_back(ZdoGridSegment("new", 3, 2));
    return ZdoSave(folder + "/shadedgrid.zdo", object.Build());
}

const Document kEarlier[] = {
    {"a 3DS model with an animated camera", WriteCameraFlight},
    {"a ZDO model with a camera and shaders", WriteShadedFlight},
};
const Document kLater[] = {
    {"a 3DS model", WriteGrid},
    {"a ZDO model with shaders of the same names", WriteShadedGrid},
};

// Save Options as the user answers it.
struct SaveChoice {
    const char* what;
    bool softwareOnly;
};
const SaveChoice kSaveChoices[] = {{"both kinds of data", false}, {"software data only", true}};

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Folder(const std::string& name) {
    const fs::path folder = fs::path(TestFolder()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

class NewDocument : public ObjectEditorTest {
  protected:
    // Ends the editor as Exit does and starts it again: the fresh start to compare with.
    void Restart() {
        HeadlessCheckScriptsUsed();
        StopHeadlessEditor(module, running);
        module = StartHeadlessEditor(MORVANE_PROGRAM_DIR);
        ASSERT_NE(module, nullptr);
        window = shellState.mainWindow;
    }
    void Open(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        if (path.ends_with(".3ds"))
            HeadlessScriptDialog(IDD_IMPORT_SETTINGS, {HeadlessStep::PressOk()});
        Command(IDM_OPEN);
    }
    // Save As into `path`; the bytes written.
    std::vector<uint8_t> SaveAs(const std::string& path, const SaveChoice& choice) {
        HeadlessAnswerNextChooser(path);
        HeadlessScriptDialog(IDD_SAVE_OPTIONS,
                             {HeadlessStep::CheckBox(IDC_SAVE_SOFTWARE_ONLY, choice.softwareOnly),
                              HeadlessStep::PressOk()});
        Command(IDM_SAVE_AS);
        return Bytes(path);
    }
    // A few frames with the scene camera in view, as a user looks at an animated model.
    void Play() {
        Command(IDM_SCENE_CAMERA);
        Command(IDM_PLAY);
        for (int i = 0; i < 3; ++i) ObjectEditorFrame();
        Command(IDM_USER_CAMERA);
    }
};

// Open, play and save one model, New Scene, then open and save another: the second save is the
// one a fresh editor writes, for every pair and both kinds of data.
TEST_F(NewDocument, AModelSavesAfterNewSceneWhatItSavesAfterAFreshStart) {
    for (const Document& later : kLater)
        for (const SaveChoice& choice : kSaveChoices) {
            const std::string model = later.write(Folder("later"));
            Restart();
            Open(model);
            const std::vector<uint8_t> fresh = SaveAs(Folder("fresh") + "/model.zdo", choice);
            ASSERT_FALSE(fresh.empty()) << later.what;
            EXPECT_EQ(ZdoFindChunk(fresh, 0x3000), SIZE_MAX) << later.what << ": no camera";

            for (const Document& earlier : kEarlier) {
                SCOPED_TRACE(std::string(later.what) + " after " + earlier.what + ", " +
                             choice.what);
                Restart();
                Open(earlier.write(Folder("earlier")));
                Play();
                SaveAs(Folder("earlier_saved") + "/earlier.zdo", choice);
                Command(IDM_NEW_SCENE);
                EXPECT_EQ(ZD_GetCameraList(), nullptr);
                EXPECT_EQ(zdShaders.vertexShaders, nullptr);
                EXPECT_EQ(zdShaders.pixelShaders, nullptr);
                Open(model);
                EXPECT_EQ(editor.lastFrame, 0) << "no frame range is carried";
                EXPECT_EQ(SaveAs(Folder("after") + "/model.zdo", choice), fresh);
            }
        }
}

} // namespace
