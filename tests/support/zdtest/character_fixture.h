// Character packages built in code for the instance suites, and their fixture: pools, packages
// written into the test's folder, and characters made and destroyed through the type table.
//
// ANIM: two ANM layers (body and arm) with the motions Run, Walk and Block (block frame 10),
//       whose data lies in another order (Walk, Run, Block) than the motion scripts'; the
//       body's Run and Block carry emitter events at frames 0, 5, 10 and 11 whose location x is
//       their frame.
// BLOB: an MRP layer of one triangle with frames 0, 6 and 12; its motion starts at frame 3.
// SKIN: layer 0 skinned on two bones ("root" and "hand"), layer 1 a sword attached to "hand",
//       layer 2 skinned on a bones object of its own with three bones; motions Idle and Jump.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "chars/character.h"
#include "chars/motion_events.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/motion_builders.h"
#include "zdtest/particles_fixture.h"
#include "zdtest/zdo_builder.h"

namespace character_fixture {

inline ZdoSegment Segment(const std::string& name, int vertices) {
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

inline std::string Zdo(const std::vector<ZdoSegment>& segments) {
    ZdoObject o;
    ZdoMaterial m;
    m.name = "SKINMAT";
    m.type = 5;
    o.materials = {m};
    o.segments = segments;
    std::vector<uint8_t> bytes = o.Build();
    return std::string(bytes.begin(), bytes.end());
}

// A track of one constant position (x, y, z) and an identity rotation.
inline MotionTrack At(float x, float y = 0, float z = 0) {
    MotionTrack t;
    t.rotations = {MotionKey{}};
    MotionKey key;
    key.value[0] = x;
    key.value[1] = y;
    key.value[2] = z;
    t.positions = {key};
    return t;
}

inline std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Emitter events at frames 0, 5, 10 and 11, their location x their frame.
inline std::string EmitterEvents() {
    std::string text = "NUM_EVENTS 4\n";
    const int frames[] = {0, 5, 10, 11};
    for (int n = 0; n < 4; ++n)
        text += "EVENT_NUMBER " + std::to_string(n) + "\nEVENT_FRAME " + std::to_string(frames[n]) +
                "\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 0\n" + (n == 1 ? "EMITTER_OPPOSITE\n" : "") +
                "EMITTER_LOCATION " + std::to_string(frames[n]) + " 0 0\n";
    return text;
}

// One emitter type emitting one particle type drawn with a mesh.
inline std::string ParticleFile() {
    return "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\nPARTICLE_MATERIAL_ENTITY 0\n"
           "PARTICLE_MATERIAL_MESH DOT.ZDO SKINMAT\nPARTICLE_NUMBER 0\nPARTICLE_MATERIAL 0\n"
           "EMITTER_NUMBER 0\nEMITTER_PARTICLE_TYPE 0\n\n";
}

inline std::map<std::string, std::string> AnimPackage() {
    auto motions = [](float base) {
        return std::vector<MotionRecord>{{"Walk", 30, {At(base + 1)}},
                                         {"Run", 20, {At(base + 2)}},
                                         {"Block", 40, {At(base + 3)}}};
    };
    return {
        {"ANIM.SCR", "NUM_LAYERS 2\nMESH_LAYER 0\nLAYER_ACTIVE 1\nMESH_FILE BODY.ZDO\n"
                     "ANIM_FILE BODY.ANM\nMOT_FILE ANIM.MOT\nPART_FILE FX.ZDT\n"
                     "MESH_LAYER 1\nLAYER_ACTIVE 1\nMESH_FILE ARM.ZDO\nANIM_FILE ARM.ANM\n"
                     "MOT_FILE ARM.MOT\nPART_FILE FX.ZDT\n\n"},
        {"ARM.MOT", "NUM_MOTIONS 3\nMOTION 0\nMOTION_NAME Run\nMOTION 1\nMOTION_NAME Walk\n"
                    "MOTION 2\nMOTION_NAME Block\n\n"},
        {"BODY.ZDO", Zdo({Segment("body", 3)})},
        {"ARM.ZDO", Zdo({Segment("arm", 3)})},
        {"DOT.ZDO", Zdo({Segment("dot", 3)})},
        {"BODY.ANM", Text(BuildMotionFile(motions(0), false))},
        {"ARM.ANM", Text(BuildMotionFile(motions(100), false))},
        {"ANIM.MOT", "NUM_MOTIONS 3\n"
                     "MOTION 0\nMOTION_NAME Run\nMOTION_FRAMES 0 99\n" +
                         EmitterEvents() +
                         "MOTION 1\nMOTION_NAME Walk\nMOTION_FRAMES 0 99\n"
                         "MOTION 2\nMOTION_NAME Block\nMOTION_FRAMES 0 99\nBLOCK_FRAME 10\n" +
                         EmitterEvents() + "\n"},
        {"FX.ZDT", ParticleFile()},
    };
}

inline std::map<std::string, std::string> MorphPackage() {
    std::vector<MorphFrame> frames = {{0, {{0, 0, 0}, {6, 0, 0}, {0, 6, 0}}},
                                      {6, {{6, 0, 0}, {12, 0, 0}, {6, 6, 0}}},
                                      {12, {{6, 6, 0}, {12, 6, 0}, {6, 12, 0}}}};
    return {
        {"BLOB.SCR", "NUM_LAYERS 1\nLAYER_ACTIVE 1\nANIMATION_TYPE MRP\nMESH_FILE BLOB.ZDO\n"
                     "ANIM_FILE BLOB.MRP\nMOT_FILE BLOB.MOT\nPART_FILE FX.ZDT\n\n"},
        {"BLOB.ZDO", Zdo({Segment("blob", 3)})},
        {"DOT.ZDO", Zdo({Segment("dot", 3)})},
        {"BLOB.MRP", Text(BuildMorphFile(frames, 3))},
        {"BLOB.MOT", "NUM_MOTIONS 1\nMOTION_NAME Wobble\nMOTION_FRAMES 3 12\n\n"},
        {"FX.ZDT", ParticleFile()},
    };
}

inline std::map<std::string, std::string> SkinPackage() {
    ZdoObject bones;
    bones.segments = {Segment("root", 1), Segment("hand", 1)};
    ZdoObject bones3;
    bones3.segments = {Segment("a", 1), Segment("b", 1), Segment("c", 1)};
    // Idle: root at the origin, hand at (10, 0, 0); Jump: root at (0, 20, 0).
    std::vector<MotionRecord> motions = {{"Idle", 40, {At(0), At(10)}},
                                         {"Jump", 40, {At(0, 20), At(10)}}};
    std::vector<MotionRecord> motions3 = {{"Idle", 40, {At(1), At(2), At(3)}},
                                          {"Jump", 40, {At(4), At(5), At(6)}}};
    // Vertex 0 half on each bone at its origin; vertex 1 at (1, 0, 0) of the hand.
    std::vector<std::vector<std::vector<WeightInfluence>>> weights = {
        {{{0, 0, 0, 0, 0.5f}, {1, 0, 0, 0, 0.5f}}, {{1, 1, 0, 0, 1}}}};
    std::vector<std::vector<std::vector<WeightInfluence>>> weights3 = {{{{2, 0, 0, 0, 1}}}};
    return {
        {"SKIN.SCR", "NUM_LAYERS 3\nMESH_LAYER 0\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\n"
                     "MESH_FILE SKIN.ZDO\nBONES_FILE BONES.ZDO\nWEIGHT_FILE SKIN.WGT\n"
                     "MOT_FILE SKIN.MOT\nANIM_FILE SKIN.ANB\nPART_FILE FX.ZDT\n"
                     "MESH_LAYER 1\nLAYER_ACTIVE 1\nANIMATION_TYPE ATTACHED\n"
                     "MESH_LOCATION_OFFSET 0 5 0\nMESH_FILE SWORD.ZDO\nATTACH_BONE hand\n"
                     "MESH_LAYER 2\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\n"
                     "MESH_FILE TAIL.ZDO\nBONES_FILE BONES3.ZDO\nWEIGHT_FILE TAIL.WGT\n"
                     "MOT_FILE SKIN.MOT\nANIM_FILE TAIL.ANB\nPART_FILE FX.ZDT\n\n"},
        {"SKIN.ZDO", Zdo({Segment("skin", 2)})},
        {"TAIL.ZDO", Zdo({Segment("tail", 1)})},
        {"SWORD.ZDO", Zdo({Segment("blade", 3)})},
        {"DOT.ZDO", Zdo({Segment("dot", 3)})},
        {"BONES.ZDO", Text(bones.Build())},
        {"BONES3.ZDO", Text(bones3.Build())},
        {"SKIN.WGT", Text(BuildWeightsFile(weights))},
        {"TAIL.WGT", Text(BuildWeightsFile(weights3))},
        {"SKIN.ANB", Text(BuildMotionFile(motions, true))},
        {"TAIL.ANB", Text(BuildMotionFile(motions3, true))},
        {"SKIN.MOT", "NUM_MOTIONS 2\nMOTION 0\nMOTION_NAME Idle\nMOTION 1\nMOTION_NAME Jump\n\n"},
        {"FX.ZDT", ParticleFile()},
    };
}

} // namespace character_fixture

class CharacterTest : public ParticleTest {
  protected:
    void SetUp() override {
        ParticleTest::SetUp();
        CHR_InitEmitterPool(32);
    }
    void TearDown() override {
        for (CHR_CHARACTER* c : made) CHR_DestroyCharacter(c);
        chrTrailPool = {};
        ParticleTest::TearDown();
    }
    // Writes the package <name>.chr and loads its type.
    static void LoadPackage(const std::string& name,
                            const std::map<std::string, std::string>& entries) {
        JmxBuilder package;
        for (const auto& [entry, data] : entries) package.Entry(entry, data);
        package.Save(name + ".chr");
        ASSERT_GE(Load(name), 0) << LoadError();
    }
    // A new character of the loaded type, destroyed after the test.
    CHR_CHARACTER* Make(const std::string& name) {
        std::vector<char> copy(name.begin(), name.end());
        copy.push_back(0);
        CHR_CHARACTER* c = CHR_CreateCharacter(copy.data());
        if (c) made.push_back(c);
        return c;
    }
    // The x of every live emitter, oldest first: the frames of the emitter events that fired.
    static std::vector<int> Fired() {
        std::vector<int> frames;
        for (int i = chrEmitterPool.activeHead; i >= 0; i = chrEmitterPool.slots[i].next)
            frames.insert(frames.begin(), (int)chrEmitterPool.slots[i].position[0]);
        return frames;
    }
    std::vector<CHR_CHARACTER*> made;
};
