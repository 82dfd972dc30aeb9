// Motion data files built byte for byte: ANM key widening and absolute rotations, ANB keys and
// their maxima, MRP frames and normals, the morph frames' vertex buffers, skin weights and their
// record order, motion lookup by name, and a hostile table per format whose files are all
// refused with their names and without a leak.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chars/character_script.h"
#include "chars/motion_data.h"
#include "engine/core/memory.h"
#include "engine/scene/tnl_data.h"
#include "engine/zdo_reader.h"
#include "zdtest/chars_fixture.h"
#include "zdtest/motion_builders.h"
#include "zdtest/zdo_builder.h"

namespace {

// A rotation of `degrees` about y as a key.
MotionKey TurnY(int32_t frame, float degrees) {
    MotionKey k;
    k.frame = frame;
    // The half angle in radians comes from degrees * pi / 360, so the key holds (0, sin, 0, cos)
    // of it; for 90 degrees the half angle is 45 degrees and y and w both become sqrt(0.5), the
    // value the ANB test expects.
    float half = degrees * 3.14159265f / 360.0f;
    k.value[0] = 0, k.value[1] = std::sin(half), k.value[2] = 0, k.value[3] = std::cos(half);
    return k;
}

// A position or scale key: only the first three value slots are set, and flags and spline data
// stay as MotionKey's initialisation leaves them.
MotionKey At(int32_t frame, float x, float y, float z) {
    MotionKey k;
    k.frame = frame;
    k.value[0] = x, k.value[1] = y, k.value[2] = z;
    return k;
}

// One motion "Walk" of one track: two rotations, one position, one scale.
std::vector<MotionRecord> WalkMotion() {
    // The hostile ANM/ANB table patches this motion at fixed offsets, so those offsets depend on
    // this layout: two rotation keys, then one position key, then one scale key.
    MotionTrack track;
    track.rotations = {TurnY(0, 0), TurnY(10, 90)};
    track.positions = {At(0, 1, 2, 3)};
    track.scales = {At(0, 1, 1, 1)};
    return {{"Walk", 10, {track}}};
}

// A mesh of one segment per vertex count.
ZdoObject Mesh(const std::vector<int>& vertexCounts) {
    // Each segment is named part0, part1 and so on, and gets the given number of default vertices;
    // the MRP loader compares its vertex count against these.
    ZdoObject mesh;
    for (size_t s = 0; s < vertexCounts.size(); ++s) {
        ZdoSegment segment;
        segment.name = "part" + std::to_string(s);
        segment.vertices.resize((size_t)vertexCounts[s]);
        mesh.segments.push_back(segment);
    }
    return mesh;
}

// Each helper writes under one fixed file name, so every error in these tests ends with that name,
// including walk.anm for ANB data.
class MotionDataTest : public CharsTest {
  protected:
    // Writes the bytes as a file of that name.
    static void Write(const char* name, const std::vector<uint8_t>& bytes) {
        WriteFileBytes(name, Text(bytes));
    }
    CHR_MOTION_DATA* LoadKeys(const std::vector<uint8_t>& bytes, bool bones) {
        Write("walk.anm", bytes);
        // The out pointer starts as a non-null sentinel, so the check below catches a loader that
        // leaves it untouched: it must become null on failure and the data on success.
        CHR_MOTION_DATA* data = reinterpret_cast<CHR_MOTION_DATA*>(1);
        int ok = bones ? CHR_LoadANB(&data, "walk.anm") : CHR_LoadANM(&data, "walk.anm");
        // The return value must agree with the pointer, nonzero exactly when data came back.
        EXPECT_EQ(ok, data != nullptr);
        return data;
    }
    // Type 0 with one layer whose mesh is given: what an MRP file is read against.
    void MeshType(const ZdoObject& mesh) {
        // Builds character type 0 from a script of one layer under the name HERO, then makes that
        // layer an MRP layer holding the saved mesh, whose vertex count an MRP file must match.
        ZdoSave("mesh.zdo", mesh.Build());
        WriteFileBytes("hero.scr", "NUM_LAYERS 1\n\n");
        ZD_MEMFILE* file = ZD_MemFileOpen("hero.scr");
        char name[] = "HERO";
        // An ASSERT inside this void helper returns only from the helper, so the calling test
        // carries on and fails at its own checks.
        ASSERT_EQ(CHR_LoadCharacterScript(file, name, file->size), 0);
        chrTypes.types[0].layers[0].animationType = CHR_ANIM_MRP;
        chrTypes.types[0].layers[0].mesh = LoadZDO("mesh.zdo", 0);
        ASSERT_NE(chrTypes.types[0].layers[0].mesh, nullptr);
    }
    CHR_MORPH_DATA* LoadMorph(const std::vector<uint8_t>& bytes) {
        Write("walk.mrp", bytes);
        CHR_MORPH_DATA* data = reinterpret_cast<CHR_MORPH_DATA*>(1);
        // The last argument selects layer 0, the layer MeshType prepares, so MeshType must run
        // before any morph load.
        int ok = CHR_LoadMRP(&data, "walk.mrp", 0);
        EXPECT_EQ(ok, data != nullptr);
        return data;
    }
    CHR_WEIGHTS* LoadWeights(const std::vector<uint8_t>& bytes) {
        Write("hero.wgt", bytes);
        // Unlike the other two loaders, the weights loader returns its result instead of filling
        // an out pointer.
        return CHR_LoadWeights("hero.wgt");
    }
};

TEST_F(MotionDataTest, AnmKeysAreWidenedIntoEngineKeys) {
    MotionTrack track;
    MotionKey r = TurnY(0, 0);
    // Flags 0x80 and spline values 0.5 to 4.5 make each widened field traceable: the checks find
    // spline[0] in tension, spline[2] in bias, spline[3] in easeTo and spline[4] in easeFrom.
    r.flags = 0x80;
    for (int i = 0; i < 5; ++i) r.spline[i] = 0.5f + i;
    track.rotations = {r};
    MotionKey p = At(4, 1, 2, 3);
    p.flags = 0xFFFF;
    p.spline[3] = 7;
    track.positions = {At(0, 0, 0, 0), p};
    track.scales = {At(2, 2, 2, 2)};
    // A second track with no keys and a second motion "Run" with no tracks check that empty lists
    // widen to zero counts and null key arrays.
    MotionTrack empty;
    CHR_MOTION_DATA* data =
        LoadKeys(BuildMotionFile({{"Walk", 30, {track, empty}}, {"Run", 5, {}}}, false), false);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->motionCount, 2);
    EXPECT_EQ(data->bones, 0);
    const CHR_MOTION_KEYS& walk = data->motions[0];
    EXPECT_STREQ(walk.name, "Walk");
    EXPECT_EQ(walk.frames, 30);
    ASSERT_EQ(walk.trackCount, 2);
    const CHR_MOTION_TRACK& t = walk.tracks[0];
    ASSERT_EQ(t.rotationCount, 1);
    const ZD_ROTATION_KEY& rk = t.rotationKeys[0];
    EXPECT_EQ(rk.flags, 0x80);
    EXPECT_EQ(rk.tension, 0.5f);
    EXPECT_EQ(rk.bias, 2.5f);
    EXPECT_EQ(rk.easeTo, 3.5f);
    EXPECT_EQ(rk.easeFrom, 4.5f);
    // TurnY(0, 0) has w = cos 0 = 1.
    EXPECT_EQ(rk.delta.w, 1);
    EXPECT_EQ(rk.matrix.m[0], 0) << "fields the file does not hold stay zero";
    ASSERT_EQ(t.positionCount, 2);
    EXPECT_EQ(t.positionKeys[1].frame, 4);
    EXPECT_EQ(t.positionKeys[1].flags, 0xFFFF) << "the 16-bit flags are not sign-extended";
    EXPECT_EQ(t.positionKeys[1].easeTo, 7);
    EXPECT_EQ(t.positionKeys[1].value[2], 3);
    EXPECT_EQ(t.scaleKeys[0].value[1], 2);
    EXPECT_EQ(walk.tracks[1].rotationCount, 0);
    EXPECT_EQ(walk.tracks[1].rotationKeys, nullptr);
    EXPECT_STREQ(data->motions[1].name, "Run");
    EXPECT_EQ(data->motions[1].trackCount, 0);
    CHR_FreeMotionData(data);
}

TEST_F(MotionDataTest, AnmRotationsAccumulateFromKeyToKey) {
    // Each key turns about y relative to the key before, and the absolute rotations are the
    // running sums: for 30, 30, -60 the loader must yield 30, 60 and 0.
    struct Case {
        std::vector<float> relative; // degrees about y per key
        std::vector<float> absolute;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 90, 90}, {0, 90, 180}},
        {{30, 30, -60}, {30, 60, 0}},
    };
    for (const Case& c : cases) {
        MotionTrack track;
        for (size_t i = 0; i < c.relative.size(); ++i)
            track.rotations.push_back(TurnY((int32_t)i * 10, c.relative[i]));
        CHR_MOTION_DATA* data = LoadKeys(BuildMotionFile({{"Turn", 20, {track}}}, false), false);
        ASSERT_NE(data, nullptr);
        const CHR_MOTION_TRACK& t = data->motions[0].tracks[0];
        for (size_t i = 0; i < c.absolute.size(); ++i) {
            const ZD_QUATERNION& q = t.rotationKeys[i].absolute;
            // The angle is recovered as 2 * atan2(y, w) in degrees; for a 90-degree key, y = w =
            // sqrt(0.5), atan2 gives 45 and the result is 90.
            float degrees = 2 * std::atan2(q.y, q.w) * 180 / 3.14159265f;
            EXPECT_NEAR(degrees, c.absolute[i], 1e-3) << "key " << i;
            // x and z staying near zero shows the composed rotations remain about y alone.
            EXPECT_NEAR(q.x * q.x + q.z * q.z, 0, 1e-9);
        }
        CHR_FreeMotionData(data);
    }
}

TEST_F(MotionDataTest, MotionNamesFillTheir25ByteField) {
    // The name read stops at the first zero byte or after 24 characters, whichever comes first: 24
    // characters survive whole, 25 are cut to 24, and an embedded zero ends the name at "Ab".
    struct Case {
        std::string written;
        std::string read;
    } cases[] = {
        {"Walk", "Walk"},
        {std::string(24, 'a'), std::string(24, 'a')}, // with its terminator
        {std::string(25, 'b'), std::string(24, 'b')}, // no room for it: cut
        {std::string("Ab\0cd", 5), "Ab"},
    };
    for (const Case& c : cases) {
        CHR_MOTION_DATA* data = LoadKeys(BuildMotionFile({{c.written, 1, {}}}, false), false);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(data->motions[0].name), c.read);
        CHR_FreeMotionData(data);
    }
}

TEST_F(MotionDataTest, AnbKeysAreKeptAsReadWithTheLargestCounts) {
    // Track a holds the most rotation keys (3), and track b the most position keys (2) and scale
    // keys (4), so each maximum is taken per key kind across all tracks.
    MotionTrack a, b;
    a.rotations = {TurnY(0, 0), TurnY(5, 90), TurnY(9, 180)};
    a.positions = {At(0, 1, 2, 3)};
    b.rotations = {TurnY(0, 45)};
    b.positions = {At(0, 0, 0, 0), At(3, 4, 5, 6)};
    b.scales = {At(1, 2, 2, 2), At(2, 3, 3, 3), At(3, 4, 4, 4), At(4, 5, 5, 5)};
    CHR_MOTION_DATA* data = LoadKeys(BuildMotionFile({{"Swing", 9, {a, b}}}, true), true);
    ASSERT_NE(data, nullptr);
    // bones is 1 for ANB data, where the first test shows 0 for ANM.
    EXPECT_EQ(data->bones, 1);
    const CHR_MOTION_TRACK& t = data->motions[0].tracks[0];
    ASSERT_EQ(t.rotationCount, 3);
    EXPECT_EQ(t.boneRotations[2].frame, 9);
    // The key at frame 5 is TurnY(5, 90), whose y is sin 45 degrees = sqrt(0.5).
    EXPECT_NEAR(t.boneRotations[1].quaternion[1], std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(data->motions[0].tracks[1].bonePositions[1].value[2], 6);
    EXPECT_EQ(data->maxRotationKeys, 3);
    EXPECT_EQ(data->maxPositionKeys, 2);
    EXPECT_EQ(data->maxScaleKeys, 4);
    CHR_FreeMotionData(data);
    // The maxima are those of each file.
    data = LoadKeys(BuildMotionFile({{"Small", 1, {b}}}, true), true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->maxRotationKeys, 1);
    EXPECT_EQ(data->maxScaleKeys, 4);
    CHR_FreeMotionData(data);
}

TEST_F(MotionDataTest, FindMotionDataIgnoresCase) {
    // MeshType builds type 0 with layer 0; the layer then becomes an ANM layer with no mesh and
    // with this file's motions, which CHR_FindMotionData searches.
    MeshType(Mesh({3}));
    CHR_LAYER* layer = &chrTypes.types[0].layers[0];
    layer->animationType = CHR_ANIM_ANM;
    ZD_FreeObject(layer->mesh);
    layer->mesh = nullptr;
    layer->motionData =
        LoadKeys(BuildMotionFile({{"Walk", 1, {}}, {"Run_Fast", 1, {}}}, false), false);
    // Writable arrays, not literals, because the lookup upper-cases its argument in place.
    char run[] = "run_fast", missing[] = "Jump";
    // The arguments are name, type and layer; "run_fast" matches "Run_Fast" at index 1 despite the
    // case difference.
    EXPECT_EQ(CHR_FindMotionData(run, 0, 0), 1);
    EXPECT_STREQ(run, "RUN_FAST") << "the name given is upper-cased";
    EXPECT_EQ(CHR_FindMotionData(missing, 0, 0), -1);
    // A null name gives -1.
    EXPECT_EQ(CHR_FindMotionData(nullptr, 0, 0), -1);
    char walk[] = "WALK";
    EXPECT_EQ(CHR_FindMotionData(walk, 0, 1), -1) << "no such layer";
    EXPECT_EQ(CHR_FindMotionData(walk, 3, 0), -1) << "no such type";
}

TEST_F(MotionDataTest, TracksMustNotOutnumberTheSegmentsTheyAnimate) {
    // Motion A has two tracks and B three; B's count decides, so three segments pass and two fail.
    CHR_MOTION_DATA* data =
        LoadKeys(BuildMotionFile({{"A", 1, {{}, {}}}, {"B", 1, {{}, {}, {}}}}, false), false);
    ASSERT_NE(data, nullptr);
    std::vector<ZD_SEGMENT> segments(3);
    // A zero-initialised object with only its segments and segmentCount set is enough for this
    // check.
    ZD_OBJECT object = {};
    object.segments = segments.data();
    object.segmentCount = 3;
    EXPECT_EQ(CHR_CheckMotionTracks(data, &object, "walk.anm"), 1);
    object.segmentCount = 2;
    EXPECT_EQ(CHR_CheckMotionTracks(data, &object, "walk.anm"), 0);
    // Errors read as the message, a bar, then the file name passed in.
    EXPECT_EQ(LoadError(), "More tracks than the mesh has segments|walk.anm");
    CHR_FreeMotionData(data);
}

TEST_F(MotionDataTest, MorphFramesBecomeEngineVertices) {
    MeshType(Mesh({2}));
    // Each vertex is x, y, z and then three byte-sized normal components; the last argument is the
    // vertex count of every frame.
    CHR_MORPH_DATA* data =
        LoadMorph(BuildMorphFile({{0, {{1, -2, 3, 127, 0, -127}, {-32768, 32767, 0, 0, 64, 0}}},
                                  {10, {{4, 5, 6, 0, 0, 127}, {7, 8, 9, -1, 1, 0}}}},
                                 2));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->frameCount, 2);
    EXPECT_EQ(data->vertexCount, 2);
    const ZD_VERTEX& v = data->frames[0].vertices[0];
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, -2);
    // Normal components are scaled by 8: 127 becomes 1016, -127 becomes -1016, 64 becomes 512 and
    // -1 becomes -8.
    EXPECT_EQ(v.normal[0], 1016);
    EXPECT_EQ(v.normal[1], 0);
    EXPECT_EQ(v.normal[2], -1016);
    // x keeps the full int16 range, so -32768 arrives unchanged.
    EXPECT_EQ(data->frames[0].vertices[1].x, -32768);
    EXPECT_EQ(data->frames[0].vertices[1].normal[1], 512);
    EXPECT_EQ(data->frames[1].frame, 10);
    EXPECT_EQ(data->frames[1].vertices[1].normal[0], -8);
    EXPECT_EQ(data->frames[0].node, nullptr) << "no buffers without hardware-path data";
    CHR_FreeMorphData(data, chrTypes.types[0].layers[0].mesh);
}

TEST_F(MotionDataTest, MorphFramesGetBuffersOfTheMeshChunk) {
    // Three buffer vertices taken from segment vertices 2, 0, 1, written in collapse order 1, 2, 0.
    ZdoObject mesh = Mesh({3});
    ZdoSegment& s = mesh.segments[0];
    s.hasTnl = true;
    s.tnl.collapseMap = {0, 0, 1};
    s.tnl.collapseOrder = {1, 2, 0};
    ZdoTnlNode node;
    node.vertexCount = 3;
    node.segmentVertex = {2, 0, 1};
    // Three vertices of 32 bytes each, every byte holding its own offset (byte n is n), so any
    // byte later found unchanged shows where it came from in the chunk.
    node.vertexData.resize(3 * 32);
    for (size_t i = 0; i < node.vertexData.size(); ++i) node.vertexData[i] = (uint8_t)i;
    node.indices = {0, 1, 2};
    s.tnl.groups = {{0, {node}}};
    s.faces.push_back(ZdoFace{});
    MeshType(mesh);
    ZD_OBJECT* object = chrTypes.types[0].layers[0].mesh;
    ASSERT_NE(object->tnl, nullptr);
    // The chunk the frames copy is the first node of group 0 in segment 0's TnL data.
    ZD_TNL_NODE* chunk = object->tnl[0].groups[0].nodes;
    // The hardware path makes the chunk's buffer from the data the file gave.
    IDirect3DVertexBuffer8* own = nullptr;
    // 96 bytes is three vertices of 32; filling the buffer from the chunk's vertexData gives the
    // frames a source equal to the file's data.
    ASSERT_EQ(zdEngine.device->CreateVertexBuffer(96, 0, chunk->fvf, D3DPOOL_MANAGED, &own),
              D3D_OK);
    BYTE* bytes = nullptr;
    own->Lock(0, 0, &bytes, 0);
    memcpy(bytes, chunk->vertexData, 96);
    own->Unlock();
    chunk->vertexBuffer = own;

    // Frame k gives vertex j x = 100k + j, y = 10j, z = 7 and normal (127, 0, -64), so any value
    // read back names both its frame and its source vertex.
    std::vector<MorphFrame> frames(2);
    for (int k = 0; k < 2; ++k) {
        frames[(size_t)k].frame = k * 5;
        for (int16_t j = 0; j < 3; ++j)
            frames[(size_t)k].vertices.push_back(
                {(int16_t)(100 * k + j), (int16_t)(10 * j), 7, 127, 0, (int8_t)-64});
    }
    CHR_MORPH_DATA* data = LoadMorph(BuildMorphFile(frames, 3));
    ASSERT_NE(data, nullptr);
    // Each frame records the chunk's own buffer, and freeing the frames restores it to the chunk.
    EXPECT_EQ(data->frames[0].meshBuffer, own);
    for (int k = 0; k < 2; ++k) {
        ZD_TNL_NODE* frameNode = data->frames[k].node;
        ASSERT_NE(frameNode, nullptr);
        ASSERT_NE(frameNode->vertexBuffer, nullptr);
        EXPECT_NE(frameNode->vertexBuffer, own);
        EXPECT_EQ(frameNode->stride, 32);
        EXPECT_EQ(frameNode->indexCopy, chunk->indexCopy) << "a copy of the chunk record";
        BYTE* out = nullptr;
        frameNode->vertexBuffer->Lock(0, 0, &out, D3DLOCK_READONLY);
        // Slot order[j] must hold segment vertex source[j]: slot 1 gets vertex 2, slot 2 gets
        // vertex 0 and slot 0 gets vertex 1.
        const int32_t order[3] = {1, 2, 0}, source[3] = {2, 0, 1};
        for (int j = 0; j < 3; ++j) {
            float v[6];
            memcpy(v, out + order[j] * 32, sizeof(v));
            EXPECT_EQ(v[0], 100 * k + source[j]) << "frame " << k << " vertex " << j;
            EXPECT_EQ(v[1], 10 * source[j]);
            // The first six floats are position and normal, and each normal is the stored byte
            // times 8 over 1024: 127 gives 1016/1024 and -64 gives -512/1024.
            EXPECT_EQ(v[3], 1016 / 1024.0f);
            EXPECT_EQ(v[5], -512 / 1024.0f);
            // Byte 24 of each slot lies past those six floats and still equals its own offset.
            EXPECT_EQ(out[order[j] * 32 + 24], order[j] * 32 + 24) << "the rest is the chunk's";
        }
        frameNode->vertexBuffer->Unlock();
    }
    // Posing lends the chunk a frame's buffer; freeing gives it its own back.
    chunk->vertexBuffer = data->frames[1].node->vertexBuffer;
    CHR_FreeMorphData(data, object);
    EXPECT_EQ(chunk->vertexBuffer, own);
}

TEST_F(MotionDataTest, MorphFramesMayCopyTheChunkOnlyAsOftenAsTheirFileAllows) {
    // A chunk of 4,096 vertices (128 KB) over a segment of 3: every frame copies all of it.
    ZdoObject mesh = Mesh({3});
    ZdoSegment& s = mesh.segments[0];
    s.hasTnl = true;
    ZdoTnlNode node;
    node.vertexCount = 4096;
    // segmentVertex cycles through 0, 1 and 2, so all 4,096 slots draw on the three segment
    // vertices, and each frame copies the full 4096 * 32 = 131,072 bytes.
    for (int32_t j = 0; j < 4096; ++j) node.segmentVertex.push_back(j % 3);
    node.vertexData.resize(4096 * 32);
    node.indices = {0, 1, 2};
    s.tnl.groups = {{0, {node}}};
    s.faces.push_back(ZdoFace{});
    MeshType(mesh);
    ZD_TNL_NODE* chunk = chrTypes.types[0].layers[0].mesh->tnl[0].groups[0].nodes;
    IDirect3DVertexBuffer8* own = nullptr;
    ASSERT_EQ(zdEngine.device->CreateVertexBuffer(4096 * 32, 0, chunk->fvf, D3DPOOL_MANAGED, &own),
              D3D_OK);
    chunk->vertexBuffer = own;
    // Each frame costs 4 bytes of frame number plus 3 * 9 bytes of vertices, the 31 bytes the next
    // comment counts.
    auto frames = [](int count) {
        std::vector<MorphFrame> list((size_t)count);
        for (int k = 0; k < count; ++k) {
            list[(size_t)k].frame = k;
            list[(size_t)k].vertices.resize(3);
        }
        return BuildMorphFile(list, 3);
    };
    // 200 frames of 31 bytes would copy 25 MB; 8 frames copy 1 MB.
    CHR_ClearLoadError();
    // 200 frames would copy 200 * 128 KB, about 25 MB, from a file of about 6 KB, and the loader
    // refuses the file.
    EXPECT_EQ(LoadMorph(frames(200)), nullptr);
    EXPECT_STREQ(chrLoadError.message, "Morph frames too many for the mesh's vertex buffer");
    EXPECT_EQ(chunk->vertexBuffer, own) << "the chunk keeps its own buffer";
    CHR_ClearLoadError();
    // Eight frames, about 1 MB of copies, are accepted, and every frame, the last included, gets
    // its own node.
    CHR_MORPH_DATA* data = LoadMorph(frames(8));
    ASSERT_NE(data, nullptr) << chrLoadError.message;
    EXPECT_NE(data->frames[7].node, nullptr);
    CHR_FreeMorphData(data, chrTypes.types[0].layers[0].mesh);
}

TEST_F(MotionDataTest, WeightsAreReadAndTheirRecordsBelongToSegmentsInReverse) {
    // Records are lists of vertices, and each vertex is a list of influences given as a bone,
    // three values ending in z, and a weight; record 1's first vertex has no influences.
    CHR_WEIGHTS* weights =
        LoadWeights(BuildWeightsFile({{{{0, 1, 2, 3, 0.25f}, {1, 4, 5, 6, 0.75f}}},
                                      {{}, {{1, 0, 0, 0, 1}}},
                                      {{{0, 0, 0, 0, 1}}, {{0, 0, 0, 0, 1}}, {{0, 0, 0, 0, 1}}}}));
    ASSERT_NE(weights, nullptr) << LoadError();
    ASSERT_EQ(weights->segmentCount, 3);
    ASSERT_EQ(weights->segments[0].vertexCount, 1);
    const CHR_WEIGHT_VERTEX& v = weights->segments[0].vertices[0];
    ASSERT_EQ(v.influenceCount, 2);
    EXPECT_EQ(v.influences[1].bone, 1);
    EXPECT_EQ(v.influences[1].z, 6);
    EXPECT_EQ(v.influences[1].weight, 0.75f);
    EXPECT_EQ(weights->segments[1].vertices[0].influenceCount, 0);
    // A vertex without influences gets a null influences pointer.
    EXPECT_EQ(weights->segments[1].vertices[0].influences, nullptr);

    // Record 0 belongs to mesh segment 2, record 2 to segment 0.
    std::vector<ZD_SEGMENT> segments(3);
    // The records hold 1, 2 and 3 vertices, so taken in reverse they fit segments of 3, 2 and 1;
    // shrinking segment 0 to 2 leaves record 2 too large for it.
    segments[0].vertexCount = 3, segments[1].vertexCount = 2, segments[2].vertexCount = 1;
    ZD_OBJECT mesh = {}, bones = {};
    mesh.segments = segments.data();
    mesh.segmentCount = 3;
    // The influences name bones 0 and 1, so two bone segments are enough and one is not.
    bones.segmentCount = 2;
    EXPECT_EQ(CHR_CheckWeights(weights, &mesh, &bones, "hero.wgt"), 1) << LoadError();
    segments[0].vertexCount = 2;
    EXPECT_EQ(CHR_CheckWeights(weights, &mesh, &bones, "hero.wgt"), 0);
    EXPECT_EQ(LoadError(), "More weighted vertices than the mesh segment has|hero.wgt");
    CHR_ClearLoadError();
    segments[0].vertexCount = 3;
    bones.segmentCount = 1;
    EXPECT_EQ(CHR_CheckWeights(weights, &mesh, &bones, "hero.wgt"), 0);
    EXPECT_EQ(LoadError(), "Bone outside the bones object|hero.wgt");
    CHR_ClearLoadError();
    bones.segmentCount = 2;
    // Three records against two mesh segments are refused even though every other count fit.
    mesh.segmentCount = 2;
    EXPECT_EQ(CHR_CheckWeights(weights, &mesh, &bones, "hero.wgt"), 0);
    EXPECT_EQ(LoadError(), "Weights do not match the mesh's segments|hero.wgt");
    CHR_FreeWeights(weights);
}

// One damaged file: a change to a valid one and the reason it is refused.
struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* message;
};

// Writes a signed count through the unsigned patcher, so -1 lands as the bit pattern of
// 0xFFFFFFFF.
void PatchI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    ZdoPatchU32(bytes, offset, (uint32_t)value);
}

const char kShort[] = "File is shorter than its counts";
const char kOrder[] = "Frame numbers not ascending";
const char kMagic[] = "Incorrect Motion data file";

TEST_F(MotionDataTest, HostileAnmAndAnbFilesAreRefused) {
    // Offsets of the walk motion: track count 32, rotation count 40, then the keys.
    for (bool bones : {false, true}) {
        // Key sizes per format: a rotation key takes 42 bytes in ANM and 20 in ANB, and a position
        // or scale key takes 38 and 16.
        const size_t rotationKey = bones ? 20 : 42, vectorKey = bones ? 16 : 38;
        // Keys start at 44, so the position count follows the two rotation keys.
        const size_t positionCount = 44 + 2 * rotationKey;
        // The repeated and descending cases overwrite the second rotation key's frame number, at
        // 44 + rotationKey, with 0 or -5, neither above the first key's 0; the scale-count case
        // writes 2 where only one scale key follows the single position key; three bytes are
        // reported short, while two fail the magic check.
        const Damage cases[] = {
            {"magic", [&](auto& b) { b[2] = bones ? 'M' : 'B'; }, kMagic},
            {"two bytes", [](auto& b) { b.resize(2); }, kMagic},
            {"magic only", [](auto& b) { b.resize(3); }, kShort},
            {"negative motions", [](auto& b) { PatchI32(b, kMotionCountOffset, -1); },
             "Negative count"},
            {"huge motions", [](auto& b) { PatchI32(b, kMotionCountOffset, 0x7FFFFFFF); }, kShort},
            {"one motion too many", [](auto& b) { PatchI32(b, kMotionCountOffset, 2); }, kShort},
            {"negative tracks", [](auto& b) { PatchI32(b, kFirstTrackCountOffset, -5); },
             "Negative count"},
            {"huge tracks", [](auto& b) { PatchI32(b, kFirstTrackCountOffset, 0x10000000); },
             kShort},
            {"huge rotations", [](auto& b) { PatchI32(b, 40, 0x7FFFFFFF); }, kShort},
            {"rotations past the end", [](auto& b) { PatchI32(b, 40, 20); }, kShort},
            {"negative positions", [&](auto& b) { PatchI32(b, positionCount, -1); },
             "Negative count"},
            {"repeated frame", [&](auto& b) { PatchI32(b, 44 + rotationKey, 0); }, kOrder},
            {"descending frame", [&](auto& b) { PatchI32(b, 44 + rotationKey, -5); }, kOrder},
            {"scale count past the end",
             [&](auto& b) { PatchI32(b, positionCount + 4 + vectorKey, 2); }, kShort},
            {"last byte missing", [](auto& b) { b.pop_back(); }, kShort},
        };
        for (const Damage& d : cases) {
            SCOPED_TRACE(std::string(bones ? "ANB " : "ANM ") + d.what);
            std::vector<uint8_t> bytes = BuildMotionFile(WalkMotion(), bones);
            d.change(bytes);
            // Counting memory blocks before and after checks that a refused file frees everything
            // the loader allocated for it.
            int blocks = ZD_MemBlockCount();
            CHR_ClearLoadError();
            EXPECT_EQ(LoadKeys(bytes, bones), nullptr);
            EXPECT_EQ(LoadError(), std::string(d.message) + "|walk.anm");
            EXPECT_EQ(ZD_MemBlockCount(), blocks);
        }
        // The undamaged file must still read, so each refusal comes from its change alone.
        CHR_MOTION_DATA* data = LoadKeys(BuildMotionFile(WalkMotion(), bones), bones);
        ASSERT_NE(data, nullptr) << "the undamaged file reads";
        CHR_FreeMotionData(data);
    }
    // Same sentinel as in LoadKeys: a missing file must still set the pointer to null.
    CHR_MOTION_DATA* data = reinterpret_cast<CHR_MOTION_DATA*>(1);
    CHR_ClearLoadError();
    EXPECT_EQ(CHR_LoadANM(&data, "missing.anm"), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(LoadError(), "Cannot open file|missing.anm");
}

TEST_F(MotionDataTest, HostileMrpFilesAreRefused) {
    // The counts sit at 3 (frames) and 7 (vertices); a vertex count of 3 disagrees with the
    // two-vertex mesh, and cutting the file to 9 bytes ends it inside the vertex count.
    MeshType(Mesh({2}));
    // Frame 0's number at 11, frame 1's at 11 + 4 + 18.
    const Damage cases[] = {
        {"magic", [](auto& b) { b[0] = 'N'; }, kMagic},
        {"negative frames", [](auto& b) { PatchI32(b, 3, -1); }, "Negative count"},
        {"negative vertices", [](auto& b) { PatchI32(b, 7, -1); }, "Negative count"},
        {"vertices unlike the mesh", [](auto& b) { PatchI32(b, 7, 3); },
         "Vertex count differs from the mesh of layer 0"},
        {"huge frames", [](auto& b) { PatchI32(b, 3, 0x7FFFFFFF); }, kShort},
        {"one frame too many", [](auto& b) { PatchI32(b, 3, 3); }, kShort},
        {"repeated frame", [](auto& b) { PatchI32(b, 33, 0); }, kOrder},
        {"descending frame", [](auto& b) { PatchI32(b, 33, -4); }, kOrder},
        {"last byte missing", [](auto& b) { b.pop_back(); }, kShort},
        {"header cut", [](auto& b) { b.resize(9); }, kShort},
    };
    // Two frames, at 0 and 10, of two zero vertices each, matching the mesh.
    auto valid = [] { return BuildMorphFile({{0, {{}, {}}}, {10, {{}, {}}}}, 2); };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bytes = valid();
        d.change(bytes);
        int blocks = ZD_MemBlockCount();
        CHR_ClearLoadError();
        EXPECT_EQ(LoadMorph(bytes), nullptr);
        EXPECT_EQ(LoadError(), std::string(d.message) + "|walk.mrp");
        EXPECT_EQ(ZD_MemBlockCount(), blocks);
    }
    CHR_MORPH_DATA* data = LoadMorph(valid());
    ASSERT_NE(data, nullptr);
    // Frames that were never given chunk buffers are freed here with a null mesh.
    CHR_FreeMorphData(data, nullptr);
    // A frame count of zero yields a null frames array.
    data = LoadMorph(BuildMorphFile({}, 2));
    ASSERT_NE(data, nullptr) << "a file of no frames reads";
    EXPECT_EQ(data->frames, nullptr);
    CHR_FreeMorphData(data, nullptr);
}

TEST_F(MotionDataTest, HostileWeightFilesAreRefused) {
    // Record 0 at 4: vertex count, then vertex 0's influence count at 8 and its influence.
    const Damage cases[] = {
        {"negative records", [](auto& b) { PatchI32(b, 0, -1); }, "Negative count"},
        {"huge records", [](auto& b) { PatchI32(b, 0, 0x7FFFFFFF); }, kShort},
        {"negative vertices", [](auto& b) { PatchI32(b, 4, -1); }, "Negative count"},
        {"huge vertices", [](auto& b) { PatchI32(b, 4, 0x40000000); }, kShort},
        {"negative influences", [](auto& b) { PatchI32(b, 8, -2); }, "Negative count"},
        {"huge influences", [](auto& b) { PatchI32(b, 8, 0x7FFFFFFF); }, kShort},
        {"influences past the end", [](auto& b) { PatchI32(b, 8, 3); }, kShort},
        {"last byte missing", [](auto& b) { b.pop_back(); }, kShort},
        {"empty", [](auto& b) { b.clear(); }, kShort},
    };
    // Each case damages a file of two records, each holding one vertex with one influence, so an
    // influence count of 3 at offset 8 runs past the data, and an empty file is reported short
    // rather than unopenable.
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bytes = BuildWeightsFile({{{{0, 1, 2, 3, 1}}}, {{{1, 0, 0, 0, 1}}}});
        d.change(bytes);
        int blocks = ZD_MemBlockCount();
        CHR_ClearLoadError();
        EXPECT_EQ(LoadWeights(bytes), nullptr);
        EXPECT_EQ(LoadError(), std::string(d.message) + "|hero.wgt");
        EXPECT_EQ(ZD_MemBlockCount(), blocks);
    }
    CHR_ClearLoadError();
    // Only an absent file gives "Cannot open file".
    EXPECT_EQ(CHR_LoadWeights("missing.wgt"), nullptr);
    EXPECT_EQ(LoadError(), "Cannot open file|missing.wgt");
}

} // namespace
