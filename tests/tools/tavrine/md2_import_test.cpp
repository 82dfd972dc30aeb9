// MD2 models with PCX skins imported as morphing characters: damaged models refused with their
// reason, the axes and faces of the import, the morph file, and the wizard's set-up of an MD2
// project whose built character morphs between its frames in the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <tuple>

#include "zdtest/character_editor_fixture.h"
#include "chars/character.h"
#include "chars/motion_data.h"
#include "engine/materials/material.h"
#include "engine/shaders/shaders.h"
#include "engine/zdo_reader.h"
#include "platform/win32/replacement_file.h"
#include "zdtest/image_builders.h"
#include "zdtest/md2_builder.h"
#include "zdtest/png_writer.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/md2_import.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/preview_slots.h"
#include "tools/tavrine/tavrine_resources.h"

namespace {

namespace fs = std::filesystem;

// Header fields.
enum {
    kIdent,
    kVersion,
    kFrameSize = 4,
    kVertexCount = 6,
    kTriangleCount = 8,
    kGlCount = 9,
    kFrameCount = 10,
    kSkinOffset = 11,
    kTriangleOffset = 13,
    kFrameOffset = 14,
    kGlOffset = 15,
    kEnd = 16
};

// A square of four vertices, 0 (0, 0, 0) 1 (0, 40, 0) 2 (0, 40, 40) 3 (0, 0, 40) in MD2 axes:
// upright and facing the preview's camera (on the engine's +z axis) once turned; the second frame
// moves it 10 units up and across.
Md2Builder Square() {
    Md2Builder b;
    Md2Builder::Frame f;
    f.vertices = {{0, 0, 0}, {0, 40, 0}, {0, 40, 40}, {0, 0, 40}};
    f.translate = {0, -20, -20};
    b.AddFrame(f);
    f.translate = {0, -10, -10};
    b.AddFrame(f);
    b.Strip({{0, 0, 0}, {0, 1, 3}, {1, 0, 1}});
    b.Fan({{1, 1, 2}, {1, 0, 1}, {0, 1, 3}});
    return b;
}

std::vector<uint8_t> SkinPcx() {
    std::vector<uint8_t> pixels(16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(1 + i % 2);
    std::vector<uint8_t> palette(768, 0);
    palette[3] = 255, palette[4] = 255, palette[5] = 255; // colour 1 white
    palette[6] = 255, palette[7] = 128;                   // colour 2 orange
    // Bytes per line 6: two padding bytes a row.
    return PcxBuilder(4, 4, 6).Rows(pixels, 4, 4, 6, 9).Palette(palette).bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (long)bytes.size());
}

// The bounds of a frame's pixels that are not black.
struct LitBox {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

LitBox LitBoxOf(const HeadlessFrame& frame) {
    LitBox box;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.pixels[(size_t)y * frame.width + x] & 0xFFFFFF) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Pixels of the skin's two colours: white (colour 1) and orange (colour 2).
void CountSkinColours(const HeadlessFrame& frame, int* white, int* orange) {
    *white = *orange = 0;
    for (DWORD p : frame.pixels) {
        const DWORD r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        *white += r > 0xE0 && g > 0xE0 && b > 0xE0;
        *orange += r > 0xF0 && g > 0x70 && g < 0x90 && b < 0x10;
    }
}

MD2_MODEL* Read(const std::vector<uint8_t>& file, const char** error) {
    return ReadMd2Model(file.data(), file.size(), "SKIN.pcx", error);
}

} // namespace

// Every damaged model is refused with a reason; nothing is read past the file's end.
TEST(Md2Model, DamagedModelsAreRefusedWithAReason) {
    const std::vector<uint8_t> good = Square().Build();
    const char* error = nullptr;
    MD2_MODEL* model = Read(good, &error);
    ASSERT_NE(model, nullptr) << error;
    EXPECT_EQ(model->vertexCount, 4);
    EXPECT_EQ(model->frameCount, 2);
    FreeMd2Model(model);
    for (const Md2Damage& c : Md2DamagedModels(good)) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t>& file = c.file;
        error = nullptr;
        MD2_MODEL* bad = Read(file, &error);
        EXPECT_EQ(bad, nullptr);
        FreeMd2Model(bad);
        ASSERT_NE(error, nullptr);
        EXPECT_GT(strlen(error), 10u);
    }
}

// The MD2 format's limits hold: 512 frames, 2048 vertices a frame and 4096 triangles are read,
// one more of any is refused with its reason.
TEST(Md2Model, TheFormatsLimitsHold) {
    const struct {
        int frames, vertices, triangles;
        const char* error; // null: read
    } cases[] = {
        {512, 3, 1, nullptr},
        {1, 2048, 4096, nullptr},
        {513, 3, 1, "The MD2 model has more than 512 frames."},
        {1, 2049, 1, "The MD2 model's frames must hold 3 to 2048 vertices."},
        {1, 3, 4097, "The MD2 model has more than 4096 triangles."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames " << c.vertices << " vertices "
                                        << c.triangles << " triangles");
        Md2Builder b;
        Md2Builder::Frame f;
        for (int j = 0; j < c.vertices; ++j)
            f.vertices.push_back({(uint8_t)j, (uint8_t)(j >> 8), 1});
        for (int k = 0; k < c.frames; ++k) b.AddFrame(f);
        std::vector<Md2Builder::Corner> strip;
        for (int j = 0; j < c.triangles + 2; ++j) strip.push_back({0, 0, j % c.vertices});
        b.Strip(strip);
        const char* error = nullptr;
        MD2_MODEL* m = Read(b.Build(), &error);
        if (c.error) {
            EXPECT_EQ(m, nullptr);
            EXPECT_STREQ(error, c.error);
        } else {
            ASSERT_NE(m, nullptr) << error;
            EXPECT_EQ(m->frameCount, c.frames);
            EXPECT_EQ(m->vertexCount, c.vertices);
            EXPECT_EQ(m->triangleCount, c.triangles);
        }
        FreeMd2Model(m);
    }
}

// Positions that a morph file cannot hold as 16-bit numbers are refused.
TEST(Md2Model, PositionsBeyondTheMorphFilesRangeAreRefused) {
    const float translates[] = {3300.0f, -3300.0f, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
    for (float t : translates) {
        SCOPED_TRACE(t);
        Md2Builder b = Square();
        b.frames[1].translate[2] = t;
        const char* error = nullptr;
        EXPECT_EQ(Read(b.Build(), &error), nullptr);
        EXPECT_NE(error, nullptr);
    }
}

// Quake's z-up axes become the engine's y-up ones, scaled by 10.
TEST(Md2Model, VerticesTurnToTheEnginesAxes) {
    Md2Builder b;
    Md2Builder::Frame f;
    f.vertices = {{10, 20, 30}, {0, 0, 0}, {1, 1, 1}};
    b.AddFrame(f);
    f.scale = {2, 0.5f, 1};
    f.translate = {1, 2, -3};
    b.AddFrame(f);
    b.Strip({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    const char* error = nullptr;
    MD2_MODEL* m = Read(b.Build(), &error);
    ASSERT_NE(m, nullptr) << error;
    const ZD_VERTEX& v = m->frameVertices[0];
    EXPECT_EQ(v.x, -200.0f);
    EXPECT_EQ(v.y, 300.0f);
    EXPECT_EQ(v.z, 100.0f);
    const ZD_VERTEX& w = m->frameVertices[(size_t)m->vertexCount];
    EXPECT_EQ(w.x, -(20 * 0.5f + 2) * 10);
    EXPECT_EQ(w.y, (30 - 3) * 10.0f);
    EXPECT_EQ(w.z, (10 * 2 + 1) * 10.0f);
    FreeMd2Model(m);
}

// The morph file: frame numbers in tens, positions truncated to 16 bits and normals from 1024 to
// 127 a unit, clamped.
TEST(Md2Model, TheMorphFileHoldsEveryFrame) {
    MD2_MODEL m;
    m.frameCount = 198;
    m.vertexCount = 1;
    m.frameVertices.assign(198, ZD_VERTEX{});
    ZD_VERTEX& v = m.frameVertices[0];
    v.x = -12.9f, v.y = 300.7f, v.z = -32767.0f;
    v.normal[0] = -1024, v.normal[1] = 1023, v.normal[2] = 15;
    const std::vector<uint8_t> mrp = BuildMd2MorphData(&m);
    ASSERT_EQ(mrp.size(), 11u + 198 * 13);
    EXPECT_EQ(std::string(mrp.begin(), mrp.begin() + 3), "MRP");
    auto i32 = [&](size_t at) {
        int32_t r;
        memcpy(&r, &mrp[at], 4);
        return r;
    };
    EXPECT_EQ(i32(3), 198);
    EXPECT_EQ(i32(7), 1);
    for (int f = 0; f < 198; ++f) EXPECT_EQ(i32(11 + 13 * f), f * 10);
    int16_t p[3];
    memcpy(p, &mrp[15], 6);
    EXPECT_EQ(p[0], -12);
    EXPECT_EQ(p[1], 300);
    EXPECT_EQ(p[2], -32767);
    EXPECT_EQ((int8_t)mrp[21], -127);
    EXPECT_EQ((int8_t)mrp[22], 127);
    EXPECT_EQ((int8_t)mrp[23], 1);
}

class Md2Import : public CharacterEditorTest {
  protected:
    // The wizard for an MD2 project; the box it may show is answered.
    // The wizard for an MD2 project; when it is to fail, its box is answered and the wizard
    // cancelled.
    void NewMd2(const std::string& name, bool fails = false) {
        HeadlessAnswerNextFolder(folder);
        std::vector<HeadlessStep> steps = {
            HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, name), HeadlessStep::ClickOn(IDC_TYPE_MD2),
            HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk()};
        if (fails) {
            HeadlessAnswerNextBox(IDOK);
            steps.push_back(HeadlessStep::Call([](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); }));
            steps.push_back(HeadlessStep::PressCancel());
        }
        HeadlessScriptDialog(IDD_NEW_CHARACTER, steps);
        Command(IDM_NEW_CHARACTER);
    }
    ZD_OBJECT* Import(const Md2Builder& b, MD2_MODEL** model) {
        WriteFile(folder + "/SKIN.pcx", SkinPcx());
        SetCurrentDirectory(folder.c_str());
        const char* error = nullptr;
        *model = Read(b.Build(), &error);
        EXPECT_NE(*model, nullptr) << error;
        if (!*model) return nullptr;
        ZD_OBJECT* obj = BuildMd2Object(*model, &error);
        EXPECT_NE(obj, nullptr) << error;
        return obj;
    }
};

// Strips alternate their winding, fans turn about corner 0; the faces are then reversed. Faces
// beyond the header's triangle count are left out, and the faces take the skin's material.
TEST_F(Md2Import, StripsAndFansMakeTheirFaces) {
    Md2Builder b;
    Md2Builder::Frame f;
    for (uint8_t i = 0; i < 5; ++i)
        f.vertices.push_back({i, (uint8_t)(i * i), (uint8_t)(3 * i % 5)});
    b.AddFrame(f);
    std::vector<Md2Builder::Corner> five;
    for (int i = 0; i < 5; ++i) five.push_back({0.25f * i, 1 - 0.25f * i, i});
    b.Strip(five).Fan(five);
    MD2_MODEL* m = nullptr;
    ZD_OBJECT* obj = Import(b, &m);
    ASSERT_NE(obj, nullptr);
    const int expected[6][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    ASSERT_EQ(obj->segments[0].faceCount, 6);
    for (int i = 0; i < 6; ++i) {
        const ZD_FACE& face = obj->segments[0].faces[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(face.cornerIndex[k], expected[i][k]) << i << " " << k;
            EXPECT_EQ(face.corner[k], &obj->segments[0].vertices[expected[i][k]]);
            EXPECT_EQ(face.u[k], 0.25f * expected[i][k]);
            EXPECT_EQ(face.v[k], 1 - 0.25f * expected[i][k]);
        }
        EXPECT_EQ(face.material, m->skinMaterial);
    }
    EXPECT_EQ(obj->lastKeyFrame, -1);
    ZD_FreeObject(obj);
    FreeMd2Model(m);
    // Only as many faces as the header says.
    b.triangleCount = 4;
    obj = Import(b, &m);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->segments[0].faceCount, 4);
    ZD_FreeObject(obj);
    FreeMd2Model(m);
}

// A second import reuses the shader record but reads its skin again, into a material of its
// own: the skin of the same name may be another folder's, or damaged since.
TEST_F(Md2Import, RepeatedImportsReuseTheShaderAndReadTheSkinAgain) {
    MD2_MODEL* m = nullptr;
    ZD_OBJECT* first = Import(Square(), &m);
    ASSERT_NE(first, nullptr);
    const int material = m->skinMaterial;
    EXPECT_STREQ(zdMaterials.materials[material].vertexShaderName, "TweenShade");
    FreeMd2Model(m);
    ZD_OBJECT* second = Import(Square(), &m);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(m->skinMaterial, material);
    EXPECT_STREQ(zdMaterials.materials[m->skinMaterial].name, "SKIN.pcx");
    EXPECT_NE(zdMaterials.materials[m->skinMaterial].textures[0],
              zdMaterials.materials[material].textures[0]);
    int shaders = 0;
    for (ZD_VERTEX_SHADER* s = zdShaders.vertexShaders; s; s = s->next)
        shaders += strcmp(s->name, "TweenShade") == 0;
    EXPECT_EQ(shaders, 1);
    FreeMd2Model(m);
    // The skin damaged since the first import is refused, not taken from the first.
    std::vector<uint8_t> damaged = SkinPcx();
    damaged[2] = 2;
    WriteFile(folder + "/SKIN.pcx", damaged);
    const char* error = nullptr;
    m = Read(Square().Build(), &error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(BuildMd2Object(m, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(strstr(error, "The skin SKIN.pcx cannot be read"), nullptr) << error;
    ZD_FreeObject(first);
    ZD_FreeObject(second);
    FreeMd2Model(m);
}

// A model whose last frame lies on the ground, as a Quake model's death does: frame 0 stands the
// square upright, frame 1 lays it flat. The object and its file keep frame 0, with frame 0's
// normals and the box measured on it; every frame still gets its own normals.
TEST_F(Md2Import, TheObjectKeepsFrameZero) {
    Md2Builder b = Square();
    b.frames[1].vertices = {{0, 0, 0}, {0, 40, 0}, {40, 40, 0}, {40, 0, 0}};
    MD2_MODEL* m = nullptr;
    ZD_OBJECT* obj = Import(b, &m);
    ASSERT_NE(obj, nullptr);
    ComputeMd2FrameNormals(m->frameCount, obj, m);
    const ZD_VERTEX* standing = &m->frameVertices[0];
    const ZD_VERTEX* lying = &m->frameVertices[(size_t)m->vertexCount];
    EXPECT_NE(standing[0].normal[1], lying[0].normal[1]) << "each frame has its own normals";
    SetCurrentDirectory(folder.c_str());
    const char* error = nullptr;
    ASSERT_TRUE(WriteMd2MorphFiles("FALLEN", obj, m, &error)) << error;
    ZD_OBJECT* saved = LoadZDO((folder + "/FALLEN.zdo").c_str(), 0);
    ASSERT_NE(saved, nullptr);
    for (const ZD_OBJECT* o : {(const ZD_OBJECT*)obj, (const ZD_OBJECT*)saved}) {
        SCOPED_TRACE(o == obj ? "object" : "file");
        const ZD_SEGMENT& seg = o->segments[0];
        ASSERT_EQ(seg.vertexCount, 4);
        float low = 1e9f, high = -1e9f;
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(seg.vertices[j].x, standing[j].x) << j;
            EXPECT_EQ(seg.vertices[j].y, standing[j].y) << j;
            EXPECT_EQ(seg.vertices[j].z, standing[j].z) << j;
            for (int a = 0; a < 3; ++a) EXPECT_EQ(seg.vertices[j].normal[a], standing[j].normal[a]);
            low = std::min(low, seg.vertices[j].y);
            high = std::max(high, seg.vertices[j].y);
        }
        EXPECT_EQ(high - low, 400.0f) << "upright: 40 MD2 units tall";
        EXPECT_EQ(o->box.maxY, high);
        EXPECT_EQ(o->box.minY, low);
    }
    ZD_FreeObject(saved);
    ZD_FreeObject(obj);
    FreeMd2Model(m);
}

// An object the reader would refuse is found before either file of the pair is written: the
// morph file and the object of an earlier set-up both keep their bytes, and the reason names the
// chunk.
TEST_F(Md2Import, AnObjectTheReaderWouldRefuseLeavesBothFilesAsTheyWere) {
    MD2_MODEL* m = nullptr;
    ZD_OBJECT* obj = Import(Square(), &m);
    ASSERT_NE(obj, nullptr);
    SetCurrentDirectory(folder.c_str());
    const char* error = nullptr;
    ASSERT_TRUE(WriteMd2MorphFiles("PAIR", obj, m, &error)) << error;
    const std::string morph = ReadText(folder + "/PAIR.mrp");
    const std::string object = ReadText(folder + "/PAIR.zdo");
    ZD_FreeObject(obj);
    FreeMd2Model(m);
    // A model of the same name with other frames, whose object holds a number no file keeps.
    Md2Builder other = Square();
    for (auto& frame : other.frames)
        for (auto& v : frame.vertices) v[1] += 10;
    obj = Import(other, &m);
    ASSERT_NE(obj, nullptr);
    obj->segments[0].vertices[1].x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(WriteMd2MorphFiles("PAIR", obj, m, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("(0x1030)"), std::string::npos) << error;
    EXPECT_EQ(ReadText(folder + "/PAIR.mrp"), morph);
    EXPECT_EQ(ReadText(folder + "/PAIR.zdo"), object);
    ZD_FreeObject(obj);
    FreeMd2Model(m);
}

// A morph file or object whose name is a link to a file in another folder, on a disk that fills
// while it is written, is named by the file the link leads to, and that file stays as it was.
TEST_F(Md2Import, AWriteThatFailsThroughALinkNamesTheFileTheLinkLeadsTo) {
    const std::string elsewhere = folder + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    SetCurrentDirectory(folder.c_str());
    const struct {
        const char* file;
        const char* what;
    } files[] = {{"PAIR.mrp", "morph file"}, {"PAIR.zdo", "object file"}};
    for (const auto& f : files) {
        const std::string target = elsewhere + "/" + f.file;
        WriteFile(target, {'o', 'l', 'd'});
        std::filesystem::create_symlink(target, folder + "/" + f.file);
    }
    for (int k = 1; k <= 2; ++k) {
        const auto& f = files[k - 1];
        SCOPED_TRACE(f.file);
        const std::string target = elsewhere + "/" + f.file;
        const std::string old = ReadText(target);
        MD2_MODEL* m = nullptr;
        ZD_OBJECT* obj = Import(Square(), &m);
        ASSERT_NE(obj, nullptr);
        ZdFailReplacementWriteAt(k, ENOSPC);
        const char* error = nullptr;
        EXPECT_FALSE(WriteMd2MorphFiles("PAIR", obj, m, &error));
        ZdFailReplacementAt(0, 0);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(std::string(error), std::string("The ") + f.what + " " + target +
                                          " cannot be written: " + strerror(ENOSPC) + ".");
        EXPECT_EQ(ReadText(target), old);
        EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + f.file));
        ZD_FreeObject(obj);
        FreeMd2Model(m);
    }
}

// Skins the PCX reader refuses stop the import with a reason that names the file and says what
// is wrong with it: a kind of PCX the reader does not take, or a good one cut short.
TEST_F(Md2Import, DamagedSkinsAreRefused) {
    std::vector<uint8_t> fourBit = SkinPcx();
    fourBit[3] = 4;
    std::vector<uint8_t> twoPlanes = SkinPcx();
    twoPlanes[65] = 3;
    std::vector<uint8_t> cut = SkinPcx();
    cut.resize(140);
    std::vector<uint8_t> noPalette = SkinPcx();
    noPalette.resize(noPalette.size() - 300);
    std::vector<uint8_t> encoding3 = SkinPcx();
    encoding3[2] = 3;
    const struct {
        const char* name;
        std::vector<uint8_t> skin;
        const char* error;
    } cases[] = {
        {"4 bits", fourBit,
         "The skin BAD.pcx cannot be read: it is a PCX of 4 bits a pixel in 1 plane: the reader "
         "takes only 8-bit, single-plane PCX images."},
        {"3 planes", twoPlanes,
         "The skin BAD.pcx cannot be read: it is a PCX of 8 bits a pixel in 3 planes: the reader "
         "takes only 8-bit, single-plane PCX images."},
        {"encoding 3", encoding3,
         "The skin BAD.pcx cannot be read: it is a PCX of encoding 3: the reader takes rows "
         "stored as they are (encoding 0) or run-length rows (encoding 1)."},
        {"cut inside its pixels", cut,
         "The skin BAD.pcx cannot be read: it is damaged: its pixels or its palette end before "
         "the image does."},
        {"cut inside its palette", noPalette,
         "The skin BAD.pcx cannot be read: it is damaged: its pixels or its palette end before "
         "the image does."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder + "/BAD.pcx", c.skin);
        SetCurrentDirectory(folder.c_str());
        const char* error = nullptr;
        MD2_MODEL* m =
            ReadMd2Model(Square().Build().data(), Square().Build().size(), "BAD.pcx", &error);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(BuildMd2Object(m, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, c.error);
        EXPECT_EQ(m->skinMaterial, -1);
        FreeMd2Model(m);
    }
}

// The wizard imports HERO.md2 with HERO.pcx: the project has the one motion "All" over the
// frames, the morph file and object load, and the built character shows its skin in the preview,
// holds both frames and moves between them as its frame runs; the package alone carries the skin.
TEST_F(Md2Import, TheWizardSetsUpAMorphingCharacter) {
    HeadlessInstallFrames();
    WriteFile(folder + "/HERO.md2", Square().Build());
    WriteFile(folder + "/HERO.pcx", SkinPcx());
    NewMd2("HERO");
    ASSERT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(characterEditor.project.type, PROJECT_TYPE_MD2);
    const PROJECT_LAYER& layer = characterEditor.project.layers[0];
    EXPECT_EQ(layer.animationType, CHR_ANIM_MRP);
    EXPECT_STREQ(layer.animationFile, "HERO.mrp");
    ASSERT_EQ(layer.motionCount, 1);
    EXPECT_STREQ(layer.motions[0].name, "All");
    EXPECT_EQ(layer.motions[0].endFrame, 19);
    for (const char* file : {"HERO.cpj", "HERO.mot", "HERO.scr", "HERO.mrp", "HERO.zdo"})
        EXPECT_TRUE(fs::exists(folder + "/" + file)) << file;
    ASSERT_TRUE(BuildCharacter());
    INSTANCE_SLOT& slot = sceneView.instances[0];
    ASSERT_NE(slot.character, nullptr);
    const HeadlessFrame* shown = RunFrames(2);
    ASSERT_NE(shown, nullptr);
    const HeadlessFrame first = *shown;
    WriteTestPng(TestPngName("first"), first.pixels, first.width, first.height);
    int lit = 0;
    for (DWORD p : first.pixels) lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 1000) << "the square is in view";
    int white = 0, orange = 0;
    CountSkinColours(first, &white, &orange);
    EXPECT_GT(white, 500) << "the skin's colour 1";
    EXPECT_GT(orange, 500) << "the skin's colour 2";
    // The character holds both frames of the model, 10 frames apart, the second 100 units
    // across and up from the first (the MD2 frame moved 10 units along y and z).
    const CHR_MORPH_DATA* morph = (const CHR_MORPH_DATA*)slot.character->type->layers[0].motionData;
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(morph->frameCount, 2);
    ASSERT_EQ(morph->vertexCount, 4);
    EXPECT_EQ(morph->frames[1].frame, 10);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(morph->frames[1].vertices[j].x - morph->frames[0].vertices[j].x, -100.0f);
        EXPECT_EQ(morph->frames[1].vertices[j].y - morph->frames[0].vertices[j].y, 100.0f);
    }
    // Stepped from frame 1 to 5 and 10, the square (400 units tall) moves up and across by 40
    // and then 90 of the 100 units between the frames: the preview blends them (with the
    // editor's vertex shaders off), it does not hold one.
    ASSERT_EQ(slot.character->frame, 1);
    const LitBox at1 = LitBoxOf(first);
    const double pixelsPerUnit = (at1.bottom - at1.top + 1) / 400.0;
    ASSERT_GT(at1.top, 0) << "the whole square is in view";
    const struct {
        int frame;
        double risen; // units above frame 1's place
    } steps[] = {{5, 40}, {10, 90}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        while (slot.character->frame < step.frame) Command(IDM_STEP);
        ASSERT_EQ(slot.character->frame, step.frame);
        const HeadlessFrame* frame = RunFrames(1);
        WriteTestPng(TestPngName("frame" + std::to_string(step.frame)), frame->pixels, frame->width,
                     frame->height);
        const LitBox box = LitBoxOf(*frame);
        EXPECT_NEAR(at1.bottom - box.bottom, step.risen * pixelsPerUnit, 3.0);
        // Engine -x is to the camera's right.
        EXPECT_NEAR(box.left - at1.left, step.risen * pixelsPerUnit, 3.0);
        CountSkinColours(*frame, &white, &orange);
        EXPECT_GT(white, 500);
        EXPECT_GT(orange, 500);
    }
    Command(IDM_PLAY);
    RunFrames(12);
    EXPECT_NE(slot.character->frame, 10) << "the motion plays";
    // Loaded as the game loads it, from the package alone in a folder of its own, the character
    // still shows its skin.
    const std::string game = folder + "/game";
    fs::create_directories(game);
    fs::copy_file(folder + "/HERO.chr", game + "/HERO.chr");
    ASSERT_TRUE(SetCurrentDirectory(game.c_str()));
    ResetCharacterScene();
    ASSERT_TRUE(LoadPreviewCharacter());
    const HeadlessFrame* packaged = RunFrames(2);
    ASSERT_NE(packaged, nullptr);
    WriteTestPng(TestPngName("package"), packaged->pixels, packaged->width, packaged->height);
    CountSkinColours(*packaged, &white, &orange);
    EXPECT_GT(white, 500) << "the packaged skin's colour 1";
    EXPECT_GT(orange, 500) << "the packaged skin's colour 2";
}

// Edit Motions keeps a morphing character's motion among the frames of its model: a frame
// beyond them is refused naming the range, the last frame is taken and comes back from Build.
TEST_F(Md2Import, AMotionsFramesStayAmongTheModelsFrames) {
    WriteFile(folder + "/HERO.md2", Square().Build());
    WriteFile(folder + "/HERO.pcx", SkinPcx());
    NewMd2("HERO");
    ASSERT_STREQ(characterEditor.project.name, "HERO");
    Command(IDM_EDIT_MOTIONS);
    HWND dialog = characterEditor.editMotionsDialog;
    ASSERT_NE(dialog, nullptr);
    for (const char* frame : {"5000", "20"}) {
        SCOPED_TRACE(frame);
        HeadlessAnswerNextBox(IDOK);
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_MOTION_END, frame)));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
        ASSERT_FALSE(HeadlessBoxes().empty());
        EXPECT_EQ(HeadlessBoxes().back().text, "End Frame must be a whole number from 0 to 19.");
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_EQ(characterEditor.project.layers[0].motions[0].endFrame, 19);
    }
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_MOTION_START, "10")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_MOTION_END, "19")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(characterEditor.project.layers[0].motions[0].startFrame, 10);
    ASSERT_TRUE(BuildCharacter());
    EXPECT_NE(ReadText(folder + "/HERO.mot").find("MOTION_FRAMES 10 19\n"), std::string::npos);
}

// A skin stored without compression (encoding 0) is the same picture as its run-length twin: the
// built character shows the same pixels with either.
TEST_F(Md2Import, AnUncompressedSkinShowsTheSamePicture) {
    HeadlessInstallFrames();
    // White is colour 1 and orange colour 0xC2, an index a run-length reader takes for a run.
    std::vector<uint8_t> pixels(16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 2 ? 0xC2 : 1;
    std::vector<uint8_t> palette(768, 0);
    palette[3] = palette[4] = palette[5] = 255;
    palette[3 * 0xC2] = 255, palette[3 * 0xC2 + 1] = 128;
    const std::vector<uint8_t> runs =
        PcxBuilder(4, 4, 6).Rows(pixels, 4, 4, 6, 9).Palette(palette).bytes;
    const std::vector<uint8_t> plain =
        PcxBuilder(4, 4, 6).PlainRows(pixels, 4, 4, 6, 9).Palette(palette).bytes;
    std::vector<std::vector<DWORD>> shown;
    for (const std::vector<uint8_t>& skin : {runs, plain}) {
        const std::string name = shown.empty() ? "RLE" : "PLAIN";
        WriteFile(folder + "/" + name + ".md2", Square().Build());
        WriteFile(folder + "/" + name + ".pcx", skin);
        NewMd2(name);
        ASSERT_STREQ(characterEditor.project.name, name.c_str());
        ASSERT_TRUE(BuildCharacter());
        const HeadlessFrame* frame = RunFrames(2);
        ASSERT_NE(frame, nullptr);
        WriteTestPng(TestPngName(name.c_str()), frame->pixels, frame->width, frame->height);
        shown.push_back(frame->pixels);
    }
    ASSERT_EQ(shown.size(), 2u);
    int white = 0, orange = 0;
    HeadlessFrame plainFrame = *HeadlessLastFrame(window);
    CountSkinColours(plainFrame, &white, &orange);
    EXPECT_GT(white, 500) << "the skin's colour 1";
    EXPECT_GT(orange, 500) << "the skin's colour 2";
    EXPECT_TRUE(shown[0] == shown[1]) << "both encodings draw the same skin";
}

// A damaged model or a missing skin stops the set-up with a message: nothing is written and the
// project stays as it was.
TEST_F(Md2Import, AFailedImportWritesNothing) {
    std::vector<uint8_t> damaged = Square().Build();
    SetMd2Field(damaged, kFrameCount, 99);
    const struct {
        const char* what;
        std::vector<uint8_t> model;
        bool skin;
        const char* named; // the file the message names
    } cases[] = {
        {"no model", {}, true, "HERO.md2"},
        {"damaged model", damaged, true, "HERO.md2"},
        {"no skin", Square().Build(), false, "The skin HERO.pcx is not in the data folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (!c.model.empty()) WriteFile(folder + "/HERO.md2", c.model);
        if (c.skin) WriteFile(folder + "/HERO.pcx", SkinPcx());
        const size_t files = std::distance(fs::directory_iterator(folder), {});
        const size_t boxes = HeadlessBoxes().size();
        NewMd2("HERO", true);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().caption, "MD2 Import Error");
        EXPECT_NE(HeadlessBoxes().back().text.find(c.named), std::string::npos)
            << HeadlessBoxes().back().text;
        EXPECT_STREQ(characterEditor.project.name, "");
        EXPECT_EQ((size_t)std::distance(fs::directory_iterator(folder), {}), files);
    }
}

// The wizard writes none of a morphing character's five files unless it may write every one: a
// read-only file among them (the morph file, the object, the project, the script or the motion
// script of an earlier set-up) is named with the reason, once, and every file of the folder stays
// as it was, bytes, mode and all. A file of the user's at a temporary name survives a set-up.
TEST_F(Md2Import, AReadOnlyFileStopsTheWizardBeforeItWritesAny) {
    WriteFile(folder + "/faerie.md2", Square().Build());
    WriteFile(folder + "/faerie.pcx", SkinPcx());
    std::ofstream(folder + "/faerie.mrp.tmp") << "the user's own notes";
    NewMd2("faerie");
    ASSERT_STREQ(characterEditor.project.name, "faerie");
    EXPECT_EQ(ReadText(folder + "/faerie.mrp.tmp"), "the user's own notes");
    EXPECT_EQ(ReadText(folder + "/faerie.mrp").substr(0, 3), "MRP");
    // Each file with its bytes, mode and inode: one written again with the same bytes shows.
    const auto state = [&] {
        std::map<std::string, std::tuple<std::string, unsigned, ino_t>> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            struct stat st = {};
            stat(entry.path().c_str(), &st);
            files[entry.path().filename().string()] = {ReadText(entry.path().string()),
                                                       (unsigned)(st.st_mode & 07777), st.st_ino};
        }
        return files;
    };
    for (const char* file :
         {"faerie.mrp", "faerie.zdo", "faerie.cpj", "faerie.scr", "faerie.mot"}) {
        SCOPED_TRACE(file);
        const std::string path = folder + "/" + file;
        chmod(path.c_str(), 0444);
        const auto before = state();
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextBox(IDYES); // replace the character's files
        NewMd2("faerie", true);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 2) << "the question and one message";
        EXPECT_EQ(HeadlessBoxes().back().caption, "File Creation Error");
        EXPECT_NE(HeadlessBoxes().back().text.find(std::string(file) + " in " + folder +
                                                   ": the file is read-only."),
                  std::string::npos)
            << HeadlessBoxes().back().text;
        EXPECT_TRUE(state() == before) << "every file as it was";
        chmod(path.c_str(), 0644);
    }
}
