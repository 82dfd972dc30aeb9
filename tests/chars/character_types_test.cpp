// Character types loaded from packages built in memory (ZDO meshes, scripts, particle file,
// motion data, weights, sound): what the entry holds afterwards, loading a name twice, skinned
// and morphing layers, freeing everything without a leak, and a hostile table of packages whose
// damaged or missing file fails the load with that file named.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "chars/character.h"
#include "chars/character_script.h"
#include "chars/motion_data.h"
#include "chars/particles.h"
#include "engine/core/memory.h"
#include "zdtest/chars_fixture.h"
#include "zdtest/hostile_files.h"
#include "zdtest/motion_builders.h"
#include "zdtest/sound_support.h"
#include "zdtest/zdo_builder.h"

namespace {

// ---- packages

// A segment with a key of each kind in the file.
ZdoSegment KeyedSegment(const std::string& name, int vertices) {
    // Vertex x runs -1, 1, 3 and so on (2i - 1). Vertex 0 also takes y -4 and z 6, so a two-vertex
    // segment's box spans x -1 to 1, y -4 to 0 and z 0 to 6.
    ZdoSegment s;
    s.name = name;
    s.vertices.resize((size_t)vertices);
    for (int i = 0; i < vertices; ++i) s.vertices[(size_t)i].x = (float)(2 * i - 1);
    s.vertices[0].y = -4;
    s.vertices[0].z = 6;
    // Two rotation keys, the second at frame 5, one position key and one scale key, so the tests
    // can tell kept keys from freed ones.
    s.rotationKeys.resize(2);
    s.rotationKeys[1].frame = 5;
    s.positionKeys.resize(1);
    s.scaleKeys.resize(1);
    // A local translation of 3 along x, which a skinned mesh must drop to rest at the identity.
    s.local[12] = 3;
    return s;
}

ZdoObject Object(const std::vector<ZdoSegment>& segments) {
    ZdoObject o;
    o.segments = segments;
    return o;
}

// A motion key with only its frame set.
MotionKey At(int32_t frame) {
    MotionKey key;
    key.frame = frame;
    return key;
}

// Each track has rotation keys at frames 0 and 8 and one position key at 8; with bones it also has
// scale keys at 0, 4 and 8. Walk has 20 frames and every track, Run 12 frames and the first track
// only. The bones flag also goes to BuildMotionFile, and the damaged-package table shows an ANM
// layer refusing a file built with it.
std::vector<uint8_t> WalkAndRun(int tracks, bool bones) {
    std::vector<MotionTrack> list((size_t)tracks);
    for (MotionTrack& t : list) {
        MotionKey key;
        t.rotations = {key};
        key.frame = 8;
        t.rotations.push_back(key);
        t.positions = {key};
        if (bones) t.scales = {MotionKey{}, At(4), key};
    }
    return BuildMotionFile({{"Walk", 20, list}, {"Run", 12, {list[0]}}}, bones);
}

// The hero: layer 0 a two-segment mesh animated by ANM, with motions, sound and particles;
// layer 1 a static sword.
std::map<std::string, std::string> HeroPackage() {
    // A 64-sample tone, stored as STEP.WAV, is what the package's sound event plays.
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(64, 0.5f));
    return {
        {"HERO.SCR", "# Character Script File\n"
                     "MAX_HEALTH 100\n"
                     "SCALE 2.000000 2.000000 2.000000\n"
                     "ROTATION 0.000000 90.000000 0.000000\n"
                     " \n"
                     "# Layer definitions \n"
                     "NUM_LAYERS 2\n"
                     "----------------------------------------------------\n"
                     "\n"
                     "MESH_LAYER 0\nLAYER_ACTIVE 1\n"
                     "MESH_FILE BODY.ZDO\nBONES_FILE \nWEIGHT_FILE \nMOT_FILE BODY.MOT\n"
                     "ANIM_FILE BODY.ANM\nPART_FILE BODY.ZDT\nATTACH_BONE \n"
                     "MESH_LAYER 1\nLAYER_ACTIVE 0\nANIMATION_TYPE ANS\n"
                     "MESH_LOCATION_OFFSET 0 5 0\n"
                     "MESH_FILE SWORD.ZDO\nMOT_FILE BODY.MOT\nANIM_FILE BODY.ANM\n"
                     "PART_FILE BODY.ZDT\n"
                     "\nBBOXLAYER 0\nBBOXSEG 1\nBBOXMIN -1 -2 -3\nBBOXMAX 4 5 6\n"
                     "BBOXSEG 7\nBBOXMIN -9 -9 -9\nBBOXMAX 9 9 9\n"
                     "\n"},
        {"BODY.ZDO", Text(Object({KeyedSegment("torso", 3), KeyedSegment("arm", 2)}).Build())},
        {"SWORD.ZDO", Text(Object({KeyedSegment("blade", 2)}).Build())},
        {"BODY.MOT", "# Motion Definition File\nNUM_MOTIONS 2\n"
                     "----------------------------------------------------\n"
                     "MOTION 0\nMOTION_NAME Walk\nNUM_EVENTS 1\n\n"
                     "EVENT_NUMBER 0\nEVENT_FRAME 4\nEVENT_TYPE SOUND\nSOUND_NAME STEP.WAV\n\n"
                     "SOUND_DISTANCE 10.000000 900.000000\n\n"
                     "MOTION 1\nMOTION_NAME Run\nNUM_EVENTS 0\n\n"},
        {"BODY.ANM", Text(WalkAndRun(2, false))},
        {"BODY.ZDT", "# Particle Definition File\nMAX_PARTICLE_TYPES 3\nMAX_EMITTER_TYPES 2\n"
                     "\n\nMaterial/Mesh Definitions\n"
                     "----------------------------------------------------\n"},
        {"STEP.WAV", Text(BuildWav(wav))},
    };
}

// A skinned character: layer 0 a mesh of two segments on a bones object of three; layer 1 a
// sword attached to a bone.
std::map<std::string, std::string> SkinPackage() {
    // The bone named Right Hand is index 1, which the sword's ATTACH_BONE must resolve to.
    ZdoObject bones =
        Object({KeyedSegment("root", 1), KeyedSegment("Right Hand", 1), KeyedSegment("lower", 1)});
    return {
        {"SKIN.SCR", "NUM_LAYERS 2\nMESH_LAYER 0\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\n"
                     "MESH_FILE SKIN.ZDO\nBONES_FILE BONES.ZDO\nWEIGHT_FILE SKIN.WGT\n"
                     "MOT_FILE SKIN.MOT\nANIM_FILE SKIN.ANB\nPART_FILE SKIN.ZDT\n"
                     "MESH_LAYER 1\nLAYER_ACTIVE 0\nANIMATION_TYPE ATTACHED\n"
                     "MESH_LOCATION_OFFSET 0 5 0\nMESH_FILE SWORD.ZDO\nMOT_FILE SKIN.MOT\n"
                     "ANIM_FILE SKIN.ANB\nPART_FILE SKIN.ZDT\nATTACH_BONE Right Hand\n\n"},
        {"SWORD.ZDO", Text(Object({KeyedSegment("blade", 2)}).Build())},
        {"SKIN.ZDO", Text(Object({KeyedSegment("legs", 3), KeyedSegment("chest", 2)}).Build())},
        {"BONES.ZDO", Text(bones.Build())},
        // Record 0 is segment 1 (2 vertices), record 1 segment 0 (3 vertices).
        {"SKIN.WGT", Text(BuildWeightsFile({{{{2, 0, 0, 0, 1}}, {{1, 0, 1, 0, 0.5f}}},
                                            {{{0, 0, 0, 0, 1}}, {}, {{1, 1, 1, 1, 1}}}}))},
        {"SKIN.MOT", "NUM_MOTIONS 2\nMOTION 0\nMOTION_NAME Walk\nMOTION 1\nMOTION_NAME Run\n\n"},
        {"SKIN.ANB", Text(WalkAndRun(3, true))},
        {"SKIN.ZDT", "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n\n"},
    };
}

// A morphing character: layer 0 a mesh of one segment of three vertices and two frames.
std::map<std::string, std::string> MorphPackage() {
    // Two morph frames at 0 and 6, each of three vertices, whose x grows by one between them.
    std::vector<MorphFrame> frames = {{0, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
                                      {6, {{2, 2, 3}, {5, 5, 6}, {8, 8, 9}}}};
    return {
        {"BLOB.SCR", "NUM_LAYERS 1\nANIMATION_TYPE MRP\nMESH_FILE BLOB.ZDO\nANIM_FILE BLOB.MRP\n"
                     "MOT_FILE BLOB.MOT\nPART_FILE BLOB.ZDT\n\n"},
        {"BLOB.ZDO", Text(Object({KeyedSegment("blob", 3)}).Build())},
        {"BLOB.MRP", Text(BuildMorphFile(frames, 3))},
        {"BLOB.MOT", "NUM_MOTIONS 1\nMOTION_NAME Wobble\nMOTION_FRAMES 0 6\n\n"},
        {"BLOB.ZDT", "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n\n"},
    };
}

class CharacterTypeTest : public CharsTest {
  protected:
    // Writes the package <name>.chr.
    static void Save(const std::string& name, const std::map<std::string, std::string>& entries) {
        // Each map entry is one file inside the package written to disk.
        JmxBuilder package;
        for (const auto& [entry, data] : entries) package.Entry(entry, data);
        package.Save(name + ".chr");
    }
};

// The load upper-cases the name in place, so it needs a writable buffer. It returns the entry
// index and closes the package library afterwards.
TEST_F(CharacterTypeTest, APackageLoadsIntoAType) {
    Save("HERO", HeroPackage());
    char name[] = "hero";
    ASSERT_EQ(CHR_LoadCharacterType(name), 0) << LoadError();
    EXPECT_STREQ(name, "HERO") << "the name given is upper-cased";
    EXPECT_EQ(chrTypes.count, 1);
    EXPECT_EQ(zdLibrary.libraryOpen, 0);
    const CHR_TYPE& type = Type(0);
    EXPECT_STREQ(type.name, "HERO");
    EXPECT_EQ(type.index, 0);
    EXPECT_EQ(type.maxHealth, 100);
    EXPECT_EQ(type.scale[1], 2);
    EXPECT_EQ(type.rotation[1], 90);
    ASSERT_EQ(type.numLayers, 2);

    const CHR_LAYER& body = type.layers[0];
    EXPECT_EQ(body.active, 1);
    EXPECT_EQ(body.animationType, CHR_ANIM_ANM);
    // A new layer's motion key cache starts at -1.
    EXPECT_EQ(body.motionKeyCache, -1);
    ASSERT_NE(body.mesh, nullptr);
    ASSERT_EQ(body.mesh->segmentCount, 2);
    for (int k = 0; k < 2; ++k) {
        const ZD_SEGMENT& s = body.mesh->segments[k];
        // An animated layer's mesh loses its own keys, because posing points it at the motion
        // data's keys.
        EXPECT_EQ(s.rotationKeyCount + s.positionKeyCount + s.scaleKeyCount, 0)
            << "the mesh's own keys are freed: they come from the motion data";
        EXPECT_EQ(s.rotationKeys, nullptr);
    }
    // Box 1 is replaced; its centre stays the loaded one. Box 7 has no segment.
    const ZD_BOX& box = body.mesh->segments[1].box;
    EXPECT_EQ(box.minY, -2);
    EXPECT_EQ(box.maxZ, 6);
    EXPECT_EQ(box.centre[0], 0);
    EXPECT_EQ(box.centre[1], -2) << "the centre of the mesh's box, not of the new one";
    // Corner 6 is the maximum x and maximum z corner of the replaced box.
    EXPECT_EQ(box.corner[6][0], 4);
    EXPECT_EQ(box.corner[6][2], 6);
    EXPECT_EQ(box.radius, 7) << "largest extent from the kept centre: y from -2 to 5";
    EXPECT_EQ(body.mesh->segments[0].box.minY, -4) << "box 0 was not marked";

    ASSERT_NE(body.motions, nullptr);
    EXPECT_EQ(body.motions->count, 2);
    EXPECT_STREQ(body.motions->motions[1].name, "Run");
    ASSERT_EQ(body.motions->motions[0].numEvents, 1);
    const CHR_EVENT& step = body.motions->motions[0].events[0];
    EXPECT_STREQ(step.sound.soundName, "STEP.WAV");
    EXPECT_EQ(step.sound.maxDistance, 900);
    char sample[] = "step.wav";
    // The sample is found under a lower-case name, from the package's STEP.WAV.
    EXPECT_EQ(SND_FindSample(sample), 0) << "the sound comes from the package";

    const CHR_MOTION_DATA* data = (const CHR_MOTION_DATA*)body.motionData;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->motionCount, 2);
    EXPECT_STREQ(data->motions[0].name, "Walk");
    EXPECT_EQ(data->motions[0].trackCount, 2);
    EXPECT_EQ(data->motions[0].tracks[1].rotationKeys[1].frame, 8);
    char run[] = "run";
    // A lower-case name finds Run, the second motion in the data.
    EXPECT_EQ(CHR_FindMotionData(run, 0, 0), 1);

    ASSERT_NE(body.particleSystem, nullptr);
    EXPECT_EQ(body.particleSystem->maxParticleTypes, 3);
    EXPECT_EQ(body.particleSystem->maxEmitterTypes, 2);
    EXPECT_EQ(body.motions->motions[0].dataIndex, 0) << "motions find their data by name";
    EXPECT_EQ(body.motions->motions[1].dataIndex, 1);
    // The table has an entry past its count of 2, left unmatched at -1.
    EXPECT_EQ(body.motions->motions[2].dataIndex, -1);

    // The static layer: motions, but no motion data; a particle system of its own.
    const CHR_LAYER& sword = type.layers[1];
    EXPECT_EQ(sword.animationType, CHR_ANIM_ANS);
    EXPECT_EQ(sword.meshLocationOffset[1], 5);
    ASSERT_NE(sword.motions, nullptr);
    EXPECT_EQ(sword.motions->count, 2);
    // An ANS layer gets motions from its MOT_FILE but no motion data, even though the script names
    // an ANIM_FILE.
    EXPECT_EQ(sword.motionData, nullptr);
    EXPECT_EQ(sword.motions->motions[0].dataIndex, -1);
    ASSERT_NE(sword.particleSystem, nullptr);
    // Both layers name BODY.ZDT, yet each gets its own particle system.
    EXPECT_NE(sword.particleSystem, body.particleSystem);
    ASSERT_NE(sword.mesh, nullptr);
    EXPECT_EQ(sword.mesh->segments[0].rotationKeyCount, 2) << "a static mesh keeps its keys";
}

TEST_F(CharacterTypeTest, ANameLoadedBeforeIsFoundInAnyCaseAndNothingIsRead) {
    Save("HERO", HeroPackage());
    // The first load reads the package into entry 0.
    ASSERT_EQ(Load("Hero"), 0);
    const CHR_PARTICLE_SYSTEM* particles = Layer(0, 0).particleSystem;
    // The package is deleted, so a second load that tried to read it would fail.
    remove("HERO.chr");
    EXPECT_EQ(Load("hErO"), 0);
    EXPECT_EQ(chrTypes.count, 1);
    // The same particle system pointer shows the entry was reused and nothing rebuilt.
    EXPECT_EQ(Layer(0, 0).particleSystem, particles);
    char other[] = "villain";
    EXPECT_EQ(CHR_FindCharacterType(other), -1);
    // A null name is refused rather than looked up.
    EXPECT_EQ(CHR_FindCharacterType(nullptr), -1);
}

TEST_F(CharacterTypeTest, FreeingAllLeavesNothingAndTheTableStartsAgain) {
    Save("HERO", HeroPackage());
    Save("SKIN", SkinPackage());
    Save("BLOB", MorphPackage());
    // Cached samples are freed before counting, so the baseline holds none.
    SND_FreeAllSamples();
    int blocks = ZD_MemBlockCount();
    ASSERT_EQ(Load("HERO"), 0) << LoadError();
    ASSERT_EQ(Load("SKIN"), 1) << LoadError();
    ASSERT_EQ(Load("BLOB"), 2) << LoadError();
    EXPECT_GT(ZD_MemBlockCount(), blocks);
    SND_FreeAllSamples();
    // Freeing all releases the table itself as well as the types, leaving count and capacity at 0
    // and no array.
    CHR_FreeAllCharacterTypes();
    EXPECT_EQ(chrTypes.count, 0);
    EXPECT_EQ(chrTypes.capacity, 0);
    EXPECT_EQ(chrTypes.types, nullptr);
    // A table of 4 is made again, so the block count matches the baseline taken while a table
    // existed.
    CHR_InitCharacterTypes(4);
    EXPECT_EQ(ZD_MemBlockCount(), blocks) << "every block of the three types is freed";
    EXPECT_EQ(Load("SKIN"), 0) << "entry 0 is handed out again";
}

TEST_F(CharacterTypeTest, ASkinnedLayerLoadsItsBonesAndWeights) {
    Save("SKIN", SkinPackage());
    ASSERT_EQ(Load("SKIN"), 0) << LoadError();
    const CHR_LAYER& skin = Layer(0, 0);
    ASSERT_NE(skin.mesh, nullptr);
    for (int k = 0; k < skin.mesh->segmentCount; ++k)
        EXPECT_EQ(skin.mesh->segments[k].local.m[12], 0) << "the mesh rests at the identity";
    EXPECT_EQ(skin.mesh->segments[0].rotationKeyCount, 2) << "the skinned mesh keeps its keys";
    ASSERT_NE(skin.bones, nullptr);
    ASSERT_EQ(skin.bones->segmentCount, 3);
    for (int k = 0; k < 3; ++k) {
        const ZD_SEGMENT& bone = skin.bones->segments[k];
        // Bones start with no keys but with buffers, into which a motion's keys are copied when it
        // starts.
        EXPECT_EQ(bone.rotationKeyCount + bone.positionKeyCount + bone.scaleKeyCount, 0);
        EXPECT_NE(bone.rotationKeys, nullptr) << "buffers for the motions' keys";
        EXPECT_NE(bone.positionKeys, nullptr);
        EXPECT_NE(bone.scaleKeys, nullptr);
    }
    const CHR_MOTION_DATA* data = (const CHR_MOTION_DATA*)skin.motionData;
    ASSERT_NE(data, nullptr);
    // The largest key counts over all tracks: 2 rotation keys, 1 position key and 3 scale keys, as
    // WalkAndRun builds them.
    EXPECT_EQ(data->maxRotationKeys, 2);
    EXPECT_EQ(data->maxPositionKeys, 1);
    EXPECT_EQ(data->maxScaleKeys, 3);
    ASSERT_NE(skin.weights, nullptr);
    EXPECT_EQ(skin.weights->segmentCount, 2);
    // Weight records keep file order, and record 1's third vertex has its influence on bone 1.
    EXPECT_EQ(skin.weights->segments[1].vertices[2].influences[0].bone, 1);
    EXPECT_NE(skin.particleSystem, nullptr);

    // The attached layer: a motion table of zeros, no motion data and no particle system; its
    // bone is found by name in layer 0's bones.
    const CHR_LAYER& sword = Layer(0, 1);
    EXPECT_EQ(sword.animationType, CHR_ANIM_ATTACHED);
    EXPECT_STREQ(sword.attachBone, "Right Hand");
    // The name Right Hand is found among layer 0's bones at index 1.
    EXPECT_EQ(sword.attachBoneIndex, 1);
    ASSERT_NE(sword.motions, nullptr);
    EXPECT_EQ(sword.motions->count, 0);
    // The table has a blank first entry even though its count is 0.
    EXPECT_STREQ(sword.motions->motions[0].name, "");
    EXPECT_EQ(sword.motionData, nullptr);
    EXPECT_EQ(sword.particleSystem, nullptr);
    ASSERT_NE(sword.mesh, nullptr);
    EXPECT_EQ(sword.mesh->segments[0].rotationKeyCount, 2) << "an attached mesh keeps its keys";
}

TEST_F(CharacterTypeTest, BonesGetKeyBuffersForTheirOwnTracksOnly) {
    // 1,000 bones; the one motion animates bone 0 with 500 keys of each kind. Buffers for the
    // longest track on every bone would take 1,000 x 500 x 332 bytes (166 MB) for a package of
    // 40 KB; the bones' own tracks take what the file holds.
    const HostilePackage files = HostileKeyBufferPackage(1000, 500);
    // The hostile files are copied into a map for Save.
    Save("HERO", std::map<std::string, std::string>(files.begin(), files.end()));
    size_t bytes = 0;
    for (const auto& [name, data] : files) bytes += data.size();
    // Bytes in use are measured before the peak is reset, so the difference counts only what the
    // load adds.
    const long long before = ZD_MemBytesInUse();
    ZD_MemResetPeak();
    ASSERT_EQ(Load("HERO"), 0) << LoadError();
    // The load's peak must stay below sixteen times the package size plus 1 MiB, far under the 166
    // MB of sizing every bone for the longest track.
    EXPECT_LT(ZD_MemPeakBytes() - before, 16 * (long long)bytes + (1 << 20));
    const ZD_OBJECT* bones = Layer(0, 0).bones;
    ASSERT_NE(bones, nullptr);
    ASSERT_EQ(bones->segmentCount, 1000);
    EXPECT_NE(bones->segments[0].rotationKeys, nullptr);
    EXPECT_NE(bones->segments[0].positionKeys, nullptr);
    EXPECT_NE(bones->segments[0].scaleKeys, nullptr);
    // Only bones that appear in some motion's tracks get buffers.
    EXPECT_EQ(bones->segments[1].rotationKeys, nullptr) << "bone 1 has no keys in any motion";

    // The motion's keys fit the buffers they are copied into.
    CHR_SetBoneMotion(0, 0, Layer(0, 0).bones, 0);
    EXPECT_EQ(bones->segments[0].rotationKeyCount, 500);
    EXPECT_EQ(bones->segments[0].scaleKeys[499].frame, 499);
    EXPECT_EQ(bones->segments[1].rotationKeyCount, 0);
}

TEST_F(CharacterTypeTest, AMorphingLayerLoadsItsFrames) {
    Save("BLOB", MorphPackage());
    ASSERT_EQ(Load("BLOB"), 0) << LoadError();
    const CHR_LAYER& blob = Layer(0, 0);
    EXPECT_EQ(blob.animationType, CHR_ANIM_MRP);
    const CHR_MORPH_DATA* data = (const CHR_MORPH_DATA*)blob.motionData;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->frameCount, 2);
    EXPECT_EQ(data->frames[1].frame, 6);
    // Frame 1's third vertex has x 8, as MorphPackage built it.
    EXPECT_EQ(data->frames[1].vertices[2].x, 8);
    // MOTION_FRAMES 0 6 gives the Wobble motion an end frame of 6.
    EXPECT_EQ(blob.motions->motions[0].endFrame, 6);
}

// One damaged package: a change to a valid one and the message and file the load names.
struct BadPackage {
    // Used as the scoped trace label.
    const char* what;
    // Selects which valid package the change is applied to.
    const char* base; // "HERO" or "SKIN"
    // Edits the package's file map before it is saved.
    std::function<void(std::map<std::string, std::string>&)> change;
    std::string error; // "message|file"
    // The script line the error names, or 0 when it names no line.
    int line = 0;
};

TEST_F(CharacterTypeTest, ADamagedOrMissingFileFailsTheLoadWithItsName) {
    // Replaces the whole script with the given text and two newlines. Without a final blank line a
    // load can be refused, as the particle file case shows.
    auto hero = [](const std::string& text) {
        return [text](auto& p) { p["HERO.SCR"] = text + "\n\n"; };
    };
    // A valid one-segment mesh cut short by 10 bytes.
    std::vector<uint8_t> cutZdo = Object({KeyedSegment("torso", 3)}).Build();
    cutZdo.resize(cutZdo.size() - 10);
    const BadPackage cases[] = {
        {"no script", "HERO", [](auto& p) { p.erase("HERO.SCR"); }, "Cannot open file|HERO.scr"},
        {"script line", "HERO", hero("NUM_LAYERS 1\n\nMESH_LAYER 2\nMESH_FILE X.ZDO"),
         "Layer number outside NUM_LAYERS|HERO.scr", 4},
        {"no mesh", "HERO", [](auto& p) { p.erase("BODY.ZDO"); }, "Cannot load zdo file|BODY.ZDO"},
        {"damaged mesh", "HERO", [&](auto& p) { p["BODY.ZDO"] = Text(cutZdo); },
         "Cannot load zdo file|BODY.ZDO"},
        {"damaged attached mesh", "HERO", [&](auto& p) { p["SWORD.ZDO"] = "junk"; },
         "Cannot load zdo file|SWORD.ZDO"},
        {"motion script", "HERO",
         [](auto& p) { p["BODY.MOT"] = "MOTION 1\nNUM_EVENTS 2\nMOTION 0\nEVENT_FRAME 3\n\n"; },
         "Event keyword before NUM_EVENTS|BODY.MOT", 4},
        {"no motion data", "HERO", [](auto& p) { p.erase("BODY.ANM"); },
         "Cannot open file|BODY.ANM"},
        {"motion data magic", "HERO", [](auto& p) { p["BODY.ANM"] = Text(WalkAndRun(2, true)); },
         "Incorrect Motion data file|BODY.ANM"},
        {"motion data cut", "HERO", [](auto& p) { p["BODY.ANM"].pop_back(); },
         "File is shorter than its counts|BODY.ANM"},
        {"more tracks than segments", "HERO",
         [](auto& p) { p["BODY.ANM"] = Text(WalkAndRun(3, false)); },
         "More tracks than the mesh has segments|BODY.ANM"},
        {"morphing layer 1", "HERO",
         hero("NUM_LAYERS 2\nMESH_FILE SWORD.ZDO\nANIMATION_TYPE ANS\nPART_FILE BODY.ZDT\n"
              "MESH_LAYER 1\nANIMATION_TYPE MRP\nMESH_FILE SWORD.ZDO\nANIM_FILE BODY.MRP"),
         "MRP data is accepted on layer 0 only|BODY.MRP"},
        {"no particle file", "HERO", [](auto& p) { p.erase("BODY.ZDT"); },
         "Cannot open particle file|BODY.ZDT"},
        {"particle file refused", "HERO",
         [](auto& p) { p["BODY.ZDT"] = "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES -1\n\n"; },
         "Negative emitter type count|BODY.ZDT", 2},
        {"particle system on the last line", "HERO",
         [](auto& p) { p["BODY.ZDT"] = "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n"; },
         "Particle System file parsed correctly.  Try adding a blank line to the end.|BODY.ZDT"},
        {"attached layer of an unskinned type", "HERO",
         [](auto& p) {
             // Replaces the 18 characters of ANIMATION_TYPE ANS, turning the sword into an
             // attached layer on a type whose layer 0 is not skinned.
             p["HERO.SCR"].replace(p["HERO.SCR"].find("ANIMATION_TYPE ANS"), 18,
                                   "ANIMATION_TYPE ATTACHED");
         },
         "Skinned and attached layers need a skinned layer 0|HERO.scr"},
        {"emitter event of no emitter type", "HERO",
         [](auto& p) {
             // BODY.ZDT declares two emitter types, so emitter 2 is outside them.
             p["BODY.MOT"] = "NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME Walk\nNUM_EVENTS 1\n"
                             "EVENT_NUMBER 0\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 2\n\n";
         },
         "Event 0 of motion Walk names no emitter type|BODY.MOT"},
        {"trail event of no vertex", "HERO",
         [](auto& p) {
             // The first trail event is accepted and the second is refused, so the error names
             // event 1.
             p["BODY.MOT"] = "NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME Walk\nNUM_EVENTS 2\n"
                             "EVENT_NUMBER 0\nEVENT_TYPE TRAIL\nEVENT_TRAIL 0 1 1 1 2\n"
                             "EVENT_NUMBER 1\nEVENT_TYPE TRAIL\nEVENT_TRAIL 1 0 2 1 2\n\n";
         },
         "Event 1 of motion Walk names no vertex|BODY.MOT"},
        {"second layer's particle file", "HERO",
         hero("NUM_LAYERS 2\nMESH_FILE BODY.ZDO\nMOT_FILE BODY.MOT\nANIM_FILE BODY.ANM\n"
              "PART_FILE BODY.ZDT\nMESH_LAYER 1\nMESH_FILE SWORD.ZDO\nANIMATION_TYPE ANS\n"
              "PART_FILE NONE.ZDT"),
         "Cannot open particle file|NONE.ZDT"},
        {"a layer declared but not defined", "HERO",
         hero("NUM_LAYERS 2\nMESH_FILE BODY.ZDO\nMOT_FILE BODY.MOT\nANIM_FILE BODY.ANM\n"
              "PART_FILE BODY.ZDT"),
         "Layer 1 of the 2 that NUM_LAYERS declares names no MESH_FILE|HERO.scr"},
        {"a layer without its particle file", "HERO",
         hero("NUM_LAYERS 1\nMESH_FILE BODY.ZDO\nMOT_FILE BODY.MOT\nANIM_FILE BODY.ANM"),
         "Layer 0 of the 1 that NUM_LAYERS declares names no PART_FILE|HERO.scr"},
        {"a layer without its motion data", "HERO",
         hero("NUM_LAYERS 1\nMESH_FILE BODY.ZDO\nMOT_FILE BODY.MOT\nPART_FILE BODY.ZDT"),
         "Layer 0 of the 1 that NUM_LAYERS declares names no ANIM_FILE|HERO.scr"},
        {"no bones", "SKIN", [](auto& p) { p.erase("BONES.ZDO"); },
         "Cannot load zdo file|BONES.ZDO"},
        {"a skinned layer without its bones", "SKIN",
         [](auto& p) { p["SKIN.SCR"].replace(p["SKIN.SCR"].find("BONES_FILE BONES.ZDO"), 20, ""); },
         "Layer 0 of the 2 that NUM_LAYERS declares names no BONES_FILE|SKIN.scr"},
        {"a skinned layer without its weights", "SKIN",
         [](auto& p) { p["SKIN.SCR"].replace(p["SKIN.SCR"].find("WEIGHT_FILE SKIN.WGT"), 20, ""); },
         "Layer 0 of the 2 that NUM_LAYERS declares names no WEIGHT_FILE|SKIN.scr"},
        {"no weights", "SKIN", [](auto& p) { p.erase("SKIN.WGT"); }, "Cannot open file|SKIN.WGT"},
        {"weights cut", "SKIN", [](auto& p) { p["SKIN.WGT"].resize(10); },
         "File is shorter than its counts|SKIN.WGT"},
        {"weights for another mesh", "SKIN",
         [](auto& p) {
             // Three empty weight records against SKIN.ZDO's two segments.
             p["SKIN.WGT"] = Text(BuildWeightsFile({{}, {}, {}}));
         },
         "Weights do not match the mesh's segments|SKIN.WGT"},
        {"weight on a missing bone", "SKIN",
         [](auto& p) {
             // Bone 3 is past the three bones, 0 to 2.
             p["SKIN.WGT"] = Text(BuildWeightsFile({{{{3, 0, 0, 0, 1}}}, {}}));
         },
         "Bone outside the bones object|SKIN.WGT"},
        {"attach bone not among the bones", "SKIN",
         [](auto& p) { p["SKIN.SCR"].replace(p["SKIN.SCR"].find("Right Hand"), 10, "Left Hand"); },
         "Cannot find requested bone|Left Hand"},
        {"more tracks than bones", "SKIN",
         [](auto& p) { p["SKIN.ANB"] = Text(WalkAndRun(4, true)); },
         "More tracks than the bones object has bones|SKIN.ANB"},
    };
    for (const BadPackage& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of its base package, so edits never leak between
        // cases.
        auto package = std::string(c.base) == "HERO" ? HeroPackage() : SkinPackage();
        c.change(package);
        Save(c.base, package);
        // Samples from earlier loads are freed before counting, so only this load's blocks are
        // compared.
        SND_FreeAllSamples();
        int blocks = ZD_MemBlockCount();
        EXPECT_EQ(Load(c.base), -1);
        EXPECT_EQ(LoadError(), c.error);
        // chrLoadError.line is checked for every case, so each case that names no line keeps the
        // default of 0.
        EXPECT_EQ(chrLoadError.line, c.line);
        EXPECT_EQ(chrTypes.count, 0);
        // The failed load clears the entry's name, so the name is not found later.
        EXPECT_EQ(Type(0).name[0], 0) << "the entry is given back";
        // The package library is closed on failure too.
        EXPECT_EQ(zdLibrary.libraryOpen, 0);
        SND_FreeAllSamples();
        EXPECT_EQ(ZD_MemBlockCount(), blocks) << "what the load made is freed";
    }
    // The same name loads once its package is mended, into entry 0.
    Save("HERO", HeroPackage());
    EXPECT_EQ(Load("HERO"), 0) << LoadError();
    // The error message is cleared when a new load starts, not left from the last failure.
    EXPECT_EQ(chrLoadError.message[0], 0) << "a load starts with no error";
}

TEST_F(CharacterTypeTest, BoxesStopAtThe256ALayerHolds) {
    std::vector<ZdoSegment> segments(260);
    for (size_t k = 0; k < segments.size(); ++k) {
        segments[k].name = "s" + std::to_string(k);
        segments[k].vertices.resize(1);
    }
    // The box for segment 255 is set; the script gives no MOT_FILE or ANIM_FILE for this ANS
    // layer.
    Save("MANY", {{"MANY.SCR", "NUM_LAYERS 1\nANIMATION_TYPE ANS\nMESH_FILE MANY.ZDO\n"
                               "PART_FILE MANY.ZDT\nBBOXSEG 255\nBBOXMAX 8 8 8\n\n"},
                  {"MANY.ZDO", Text(Object(segments).Build())},
                  {"MANY.ZDT", "MAX_EMITTER_TYPES 1\n\n"}});
    ASSERT_EQ(Load("MANY"), 0) << LoadError();
    const ZD_OBJECT* mesh = Layer(0, 0).mesh;
    ASSERT_EQ(mesh->segmentCount, 260);
    EXPECT_EQ(mesh->segments[255].box.maxY, 8);
    // Segments 256 to 259 keep their loaded boxes, with maxY 0.
    for (int k = 256; k < 260; ++k) EXPECT_EQ(mesh->segments[k].box.maxY, 0) << k;
}

TEST_F(CharacterTypeTest, AFreedTypeIsLoadedAgainIntoANewEntry) {
    Save("HERO", HeroPackage());
    ASSERT_EQ(Load("HERO"), 0);
    // Freeing one type empties its layers but keeps the entry counted.
    CHR_FreeCharacterType(0);
    EXPECT_EQ(Type(0).layers, nullptr);
    EXPECT_EQ(chrTypes.count, 1) << "the entry stays handed out";
    char name[] = "HERO";
    EXPECT_EQ(CHR_FindCharacterType(name), -1) << "an emptied entry is not found by name";
    // The reload takes entry 1, since entry 0 stays handed out.
    ASSERT_EQ(Load("HERO"), 1);
    EXPECT_NE(Layer(1, 0).mesh, nullptr);
    // Entry 0 is already empty, so the second free has nothing more to release.
    CHR_FreeCharacterType(0); // twice does nothing more
}

TEST_F(CharacterTypeTest, ATableMadeAgainFreesTheOldOne) {
    Save("HERO", HeroPackage());
    SND_FreeAllSamples();
    // Freed first, so the baseline counts no table at all.
    CHR_FreeAllCharacterTypes();
    int blocks = ZD_MemBlockCount();
    CHR_InitCharacterTypes(4);
    ASSERT_EQ(Load("HERO"), 0);
    SND_FreeAllSamples();
    // Making a table again frees the old one and its loaded type, and starts at count 0 with the
    // new capacity.
    CHR_InitCharacterTypes(2);
    EXPECT_EQ(chrTypes.capacity, 2);
    EXPECT_EQ(chrTypes.count, 0);
    CHR_FreeAllCharacterTypes();
    EXPECT_EQ(ZD_MemBlockCount(), blocks) << "the first table and its type are freed";
}

TEST_F(CharacterTypeTest, NamesTooLongAndAFullTableAreRefused) {
    // 16 characters is one over the limit; the error names the name as given.
    EXPECT_EQ(Load("ABCDEFGHIJKLMNOP"), -1);
    EXPECT_EQ(LoadError(), "Character type name longer than 15 characters|ABCDEFGHIJKLMNOP");
    Save("HERO", HeroPackage());
    Save("BLOB", MorphPackage());
    CHR_InitCharacterTypes(1);
    EXPECT_EQ(Load("HERO"), 0);
    // With a capacity of 1 the second type has no entry, and the error names its script.
    EXPECT_EQ(Load("BLOB"), -1);
    EXPECT_EQ(LoadError(), "Too many character types|BLOB.scr");
    // The full table still finds HERO, since a loaded name is found before any room is needed.
    EXPECT_EQ(Load("HERO"), 0) << "a loaded name is still found";
}

TEST_F(CharacterTypeTest, AReplacedBoxKeepsItsCentre) {
    ZD_SEGMENT segment = {};
    segment.box.centre[0] = 1, segment.box.centre[1] = 2, segment.box.centre[2] = 3;
    // The fields read minimum and maximum per axis: x -1 to 2, y 0 to 10, z -5 to 3; the last
    // field is not checked here.
    CHR_BBOX box = {-1, 2, 0, 10, -5, 3, 1};
    CHR_SetSegmentBoundingBox(&segment, &box);
    const ZD_BOX& b = segment.box;
    EXPECT_EQ(b.minX, -1);
    EXPECT_EQ(b.maxY, 10);
    EXPECT_EQ(b.centre[1], 2);
    // Corners 0 to 3 run round the minimum z face from (min x, min y), and corners 4 to 7 repeat
    // them at maximum z.
    const float corners[8][3] = {{-1, 0, -5}, {2, 0, -5}, {2, 10, -5}, {-1, 10, -5},
                                 {-1, 0, 3},  {2, 0, 3},  {2, 10, 3},  {-1, 10, 3}};
    for (int c = 0; c < 8; ++c)
        for (int a = 0; a < 3; ++a) EXPECT_EQ(b.corner[c][a], corners[c][a]) << c << "," << a;
    // From the kept centre (1, 2, 3) the extents are 2, 8 and 8, and the largest, 8, is the
    // radius.
    EXPECT_EQ(b.radius, 8) << "centre y 2 to max y 10";
}

} // namespace
