// Sources of the small projects the character editor's tests build.
#include <cmath>
#include <cstring>

#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "import/importer_3ds.h"
#include "import/zdo_writer.h"
#include "render/shading_types.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/md2_builder.h"
#include "zdtest/motion_builders.h"
#include "zdtest/sound_support.h"
#include "zdtest/tds_builder.h"
#include "zdtest/zdo_builder.h"

namespace project_sources {

namespace {

// The upright red box, 4 x 4 quads, 200 units across (the file is z-up: it stands in its xz
// plane and faces the camera once imported).
TdsFile BoxScene() {
    TdsFile file;
    TdsMaterial paint;
    paint.name = "paint";
    paint.colour[1] = paint.colour[2] = 0.1f;
    file.materials.push_back(paint);
    TdsObject object;
    object.name = "box";
    TdsMesh mesh = TdsGridMesh(4, 4, "paint");
    for (auto& v : mesh.vertices) {
        const float x = v[0], y = v[1];
        v[0] = x * 50 - 100;
        v[1] = 0;
        v[2] = 100 - y * 50;
    }
    object.meshes.push_back(mesh);
    file.objects.push_back(object);
    return file;
}

// The box scene with a position track from the origin to `end` (file axes) at `frames`.
std::vector<uint8_t> BoxMotion(int frames, float endX, float endZ) {
    TdsFile file = BoxScene();
    file.hasKeyframer = true;
    TdsNode node;
    node.name = "box";
    node.position.present = true;
    TdsKey start, end;
    end.frame = (uint32_t)frames;
    end.value[0] = endX;
    end.value[2] = endZ;
    node.position.keys = {start, end};
    node.rotation.present = true;
    TdsKey still;
    still.value[3] = 1; // no turn about the z axis
    node.rotation.keys = {still};
    node.scale.present = true;
    TdsKey full;
    full.value[0] = full.value[1] = full.value[2] = 1;
    node.scale.keys = {full};
    file.nodes.push_back(node);
    return file.Build();
}

ZdoSegment Bone(const std::string& name, int vertices) {
    ZdoSegment s;
    s.name = name;
    s.vertices.resize((size_t)vertices);
    for (int i = 0; i < vertices; ++i) {
        s.vertices[(size_t)i].x = (float)i;
        s.vertices[(size_t)i].y = (float)(10 * i);
    }
    if (vertices >= 3) s.faces.resize(1);
    return s;
}

} // namespace

void WriteSegmentedSources(const std::string& folder, const std::string& name) {
    TdsSave(folder + "/WALK.3ds", BoxMotion(30, 300, 0));
    TdsSave(folder + "/RUN.3ds", BoxMotion(20, 0, 200));
    // The mesh is the still box as the importer makes it, written as the character's ZDO.
    TdsSave(folder + "/mesh.tmp", BoxScene().Build());
    ZD_OBJECT* box = ZD_Load3DS((folder + "/mesh.tmp").c_str(), 1.0f, 4);
    // Imported materials are drawn by no shading type until one is chosen: the box's is shaded.
    for (int f = 0; box && f < box->segments[0].faceCount; ++f)
        zdMaterials.materials[box->segments[0].faces[f].material].shadingType = T_GOURAUD;
    if (box) SaveZDO((folder + "/" + name + ".zdo").c_str(), box, ZD_SAVE_SOFTWARE);
    ZD_FreeObject(box);
    remove((folder + "/mesh.tmp").c_str());
}

std::vector<uint8_t> ZdbBody(int32_t frames, const std::vector<float>& boneXs) {
    MotionRecord record;
    record.name = "X";
    record.frames = frames;
    for (float x : boneXs) {
        MotionTrack track;
        track.rotations = {MotionKey{}};
        MotionKey at;
        at.value[0] = x;
        track.positions = {at};
        record.tracks.push_back(track);
    }
    std::vector<uint8_t> file = BuildMotionFile({record}, true);
    file.erase(file.begin(), file.begin() + 3 + 4 + 25);
    return file;
}

void WriteSkinnedSources(const std::string& folder, const std::string& name) {
    ZdoObject mesh;
    ZdoMaterial material;
    material.name = "SKINMAT";
    material.type = 5;
    mesh.materials = {material};
    mesh.segments = {Bone("skin", 2)};
    ZdoSave(folder + "/" + name + ".zdo", mesh.Build());
    ZdoObject bones;
    bones.segments = {Bone("root", 1), Bone("hand", 1)};
    ZdoSave(folder + "/bones.zdo", bones.Build());
    std::vector<std::vector<std::vector<WeightInfluence>>> weights = {
        {{{0, 0, 0, 0, 0.5f}, {1, 0, 0, 0, 0.5f}}, {{1, 1, 0, 0, 1}}}};
    WriteBytes(folder + "/weights.dat", BuildWeightsFile(weights));
    WriteBytes(folder + "/RUN.zdb", ZdbBody(40, {0, 10}));
    WriteBytes(folder + "/WALK.zdb", ZdbBody(30, {5, 15}));
}

void WriteMd2Sources(const std::string& folder, const std::string& name, int frames) {
    constexpr int kColumns = 61, kRows = 6;
    Md2Builder model;
    for (int f = 0; f < frames; ++f) {
        Md2Builder::Frame frame;
        // MD2 y and z become the engine's -x and y, MD2 x its depth towards the camera.
        frame.scale = {0.25f, 1.0f, 4.0f};
        frame.translate = {-32, -30, -10};
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double wave = std::sin(0.2 * c + 0.1 * f);
                frame.vertices.push_back({(uint8_t)(128 + 100 * wave), (uint8_t)c, (uint8_t)r});
            }
        model.AddFrame(frame);
    }
    for (int r = 0; r + 1 < kRows; ++r) {
        std::vector<Md2Builder::Corner> strip;
        for (int c = 0; c < kColumns; ++c)
            for (int side = 0; side < 2; ++side)
                strip.push_back({(float)c / (kColumns - 1), (float)(r + side) / (kRows - 1),
                                 (r + side) * kColumns + c});
        model.Strip(strip);
    }
    WriteBytes(folder + "/" + name + ".md2", model.Build());
    std::vector<uint8_t> pixels(64), palette(768, 0);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(1 + (i + i / 8) % 2);
    palette[3] = palette[4] = palette[5] = 255; // colour 1 white
    palette[6] = 255, palette[7] = 128;         // colour 2 orange
    WriteBytes(folder + "/" + name + ".pcx",
               PcxBuilder(8, 8, 8).Rows(pixels, 8, 8, 8).Palette(palette).bytes);
}

void WriteSound(const std::string& folder) {
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(2205, 0.5f));
    WriteBytes(folder + "/step.wav", BuildWav(wav));
}

} // namespace project_sources
