// Fuzz harness of character packages: the input gives the files of a package HERO.chr (parts cut
// at each "\n~~\n", the n-th part being the n-th name of kNames; empty parts are left out). A
// package is refused with a reason and leaves no entry, or loads a type whose characters can take
// every motion and be animated. The character editor then reads the type back into a project,
// unless the package gives it a number outside the range of its dialog (or a count its lines do
// not back), and every number of that project lies within its range; it writes the project's
// script, motion scripts and particle files as Build Character does: the package of what it wrote
// loads again and gives the same files. Nothing is left allocated once the type is freed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "chars/character.h"
#include "chars/character_types.h"
#include "chars_fuzz.h"
#include "fuzz_support.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/motion_builders.h"
#include "zdtest/sound_support.h"
#include "zdtest/zdo_builder.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/project_limits.h"

namespace {

constexpr const char* kNames[] = {"HERO.SCR", "BODY.MOT",  "BODY.ZDO", "BODY.ANM",
                                  "BODY.ZDT", "BONES.ZDO", "BODY.WGT", "SWORD.ZDO",
                                  "BODY.ANB", "BODY.MRP",  "STEP.WAV"};
constexpr size_t kFiles = sizeof(kNames) / sizeof(kNames[0]);
const std::string kCut = "\n~~\n";

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

ZdoSegment Segment(const std::string& name, int vertices) {
    ZdoSegment s;
    s.name = name;
    s.vertices.resize((size_t)vertices);
    for (int i = 0; i < vertices; ++i) s.vertices[(size_t)i].x = (float)(2 * i - 1);
    if (vertices >= 3) s.faces.resize(1);
    s.rotationKeys.resize(2);
    s.rotationKeys[1].frame = 5;
    s.positionKeys.resize(1);
    return s;
}

std::string Zdo(const std::vector<ZdoSegment>& segments) {
    ZdoObject o;
    o.segments = segments;
    return Text(o.Build());
}

std::vector<uint8_t> WalkAndRun(int tracks, bool bones) {
    std::vector<MotionTrack> list((size_t)tracks);
    for (MotionTrack& t : list) {
        MotionKey key;
        t.rotations = {key};
        key.frame = 8;
        key.value[0] = 0.6f, key.value[3] = 0.8f;
        t.rotations.push_back(key);
        t.positions = {key};
        if (bones) t.scales = {MotionKey{}, key};
    }
    return BuildMotionFile({{"Walk", 20, list}, {"Run", 12, {list[0]}}}, bones);
}

// The input of a package of these files (by name; the rest empty).
std::vector<uint8_t> Input(const std::vector<std::pair<const char*, std::string>>& files) {
    std::string parts[kFiles];
    for (const auto& [name, data] : files)
        for (size_t i = 0; i < kFiles; ++i)
            if (strcmp(kNames[i], name) == 0) parts[i] = data;
    std::string input;
    for (size_t i = 0; i < kFiles; ++i) input += (i ? kCut : "") + parts[i];
    return std::vector<uint8_t>(input.begin(), input.end());
}

// The input of a package given by its files.
std::vector<uint8_t> InputOf(const HostilePackage& package) {
    std::vector<std::pair<const char*, std::string>> files;
    for (const auto& [name, data] : package) files.push_back({name.c_str(), data});
    return Input(files);
}

const char kMotions[] = "NUM_MOTIONS 2\nMOTION 0\nMOTION_NAME Walk\nNUM_EVENTS 2\n"
                        "EVENT_NUMBER 0\nEVENT_FRAME 4\nEVENT_TYPE SOUND\nSOUND_NAME STEP.WAV\n"
                        "EVENT_NUMBER 1\nEVENT_FRAME 6\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 0\n"
                        "MOTION 1\nMOTION_NAME Run\nMOTION_FRAMES 0 12\nBLOCK_FRAME 6\n\n";
const char kParticles[] = "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\nPARTICLE_NUMBER 0\n"
                          "EMITTER_NUMBER 0\nEMITTER_PARTICLE_TYPE 0\n\n";

using Files = std::vector<std::pair<std::string, std::string>>;

// The files the editor writes of loaded type 0 as Build Character writes them: the script, and
// per layer its motion script and particle file under the names the layer gives. The project read
// back holds every number within its range.
Files EditorFiles() {
    ClearCharacterProject();
    snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "HERO");
    FUZZ_CHECK(ImportCharacterType(0));
    ReadProjectParticleFile();
    const std::string outside = ProjectOutsideLimits(characterEditor.project);
    if (!outside.empty()) fprintf(stderr, "%s\n", outside.c_str());
    FUZZ_CHECK(outside.empty());
    Files files = {{"HERO.SCR", CharacterScriptText()}};
    for (int l = 0; l < ProjectLayerCount(); ++l) {
        const PROJECT_LAYER& layer = characterEditor.project.layers[l];
        if (layer.motionFile[0]) files.push_back({layer.motionFile, MotionScriptText(l)});
        if (layer.particleFile[0]) files.push_back({layer.particleFile, ParticleFileText(l)});
    }
    return files;
}

// Whether Build Character would pack the files: names of 12 characters at most, without blanks.
bool Packable(const Files& files) {
    for (const auto& [name, text] : files)
        if (name.size() > 12 || name.find(' ') != std::string::npos) return false;
    return true;
}

// Whether every particle material of the project read back names the file it is drawn with:
// Build refuses a sprite without its texture, and a package of a mesh material without its mesh
// does not load, so neither is written.
bool MaterialsNameTheirFiles() {
    for (int l = 0; l < ProjectLayerCount(); ++l) {
        const PROJECT_LAYER& layer = characterEditor.project.layers[l];
        for (int m = 0; m < layer.particleMaterialCount && m < PROJECT_MAX_PARTICLE_MATERIALS;
             ++m) {
            const PROJECT_PARTICLE_MATERIAL& material = layer.particleMaterials[m];
            if (!(material.isMesh ? material.meshFile : material.textureFile)[0]) return false;
        }
    }
    return true;
}

// Whether a layer of loaded type 0 has an animation the editor writes as the readers' default
// (a static or attached layer comes back as a key-track one, which needs its animation file).
bool HasLayerTheEditorDoesNotWrite() {
    const CHR_TYPE& type = chrTypes.types[0];
    for (int32_t j = 0; j < type.numLayers && j < PROJECT_MAX_LAYERS; ++j)
        if (type.layers[j].animationType == CHR_ANIM_ANS ||
            type.layers[j].animationType == CHR_ANIM_ATTACHED)
            return true;
    return false;
}

// The package of the input with the editor's files in place of its own (names matched without
// regard to case, as the library finds them); its size.
size_t SavePackage(const Files& input, const Files& written) {
    Files files = input;
    for (const auto& [name, text] : written) {
        bool replaced = false;
        for (auto& [have, data] : files)
            if (strcasecmp(have.c_str(), name.c_str()) == 0) {
                data = text;
                replaced = true;
            }
        if (!replaced) files.push_back({name, text});
    }
    JmxBuilder package;
    for (const auto& [name, data] : files) package.Entry(name, data);
    package.Save("HERO.chr");
    return package.bytes.size();
}

} // namespace

// A package takes milliseconds to load: the replay varies fewer positions of a seed.
size_t FuzzReplayPositions() {
    return 160;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached(
        {"a type loaded", "a character animated", "the editor's files loaded again"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(32, 0.5f));
    std::vector<MorphFrame> frames = {{0, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
                                      {6, {{2, 2, 3}, {5, 5, 6}, {8, 8, 9}}}};
    return {
        Input({{"HERO.SCR", "NUM_LAYERS 2\nMESH_LAYER 0\nMESH_FILE BODY.ZDO\nMOT_FILE BODY.MOT\n"
                            "ANIM_FILE BODY.ANM\nPART_FILE BODY.ZDT\nMESH_LAYER 1\n"
                            "ANIMATION_TYPE ANS\nMESH_FILE SWORD.ZDO\nMOT_FILE BODY.MOT\n"
                            "PART_FILE BODY.ZDT\nBBOXLAYER 0\nBBOXSEG 1\nBBOXMIN -1 -2 -3\n"
                            "BBOXMAX 4 5 6\n\n"},
               {"BODY.MOT", kMotions},
               {"BODY.ZDO", Zdo({Segment("torso", 3), Segment("arm", 2)})},
               {"BODY.ANM", Text(WalkAndRun(2, false))},
               {"BODY.ZDT", kParticles},
               {"SWORD.ZDO", Zdo({Segment("blade", 2)})},
               {"STEP.WAV", Text(BuildWav(wav))}}),
        Input({{"HERO.SCR", "NUM_LAYERS 2\nMESH_LAYER 0\nANIMATION_TYPE ANB\n"
                            "MESH_FILE BODY.ZDO\nBONES_FILE BONES.ZDO\nWEIGHT_FILE BODY.WGT\n"
                            "MOT_FILE BODY.MOT\nANIM_FILE BODY.ANB\nPART_FILE BODY.ZDT\n"
                            "MESH_LAYER 1\nANIMATION_TYPE ATTACHED\nMESH_FILE SWORD.ZDO\n"
                            "PART_FILE BODY.ZDT\nATTACH_BONE Right Hand\n\n"},
               {"BODY.MOT", kMotions},
               {"BODY.ZDO", Zdo({Segment("legs", 3), Segment("chest", 2)})},
               {"BONES.ZDO",
                Zdo({Segment("root", 1), Segment("Right Hand", 1), Segment("lower", 1)})},
               {"BODY.WGT", Text(BuildWeightsFile({{{{2, 0, 0, 0, 1}}, {{1, 0, 1, 0, 0.5f}}},
                                                   {{{0, 0, 0, 0, 1}}, {}, {{1, 1, 1, 1, 1}}}}))},
               {"BODY.ANB", Text(WalkAndRun(3, true))},
               {"BODY.ZDT", kParticles},
               {"SWORD.ZDO", Zdo({Segment("blade", 2)})}}),
        Input({{"HERO.SCR", "NUM_LAYERS 1\nANIMATION_TYPE MRP\nMESH_FILE BODY.ZDO\n"
                            "ANIM_FILE BODY.MRP\nMOT_FILE BODY.MOT\nPART_FILE BODY.ZDT\n\n"},
               {"BODY.ZDO", Zdo({Segment("blob", 3)})},
               {"BODY.MRP", Text(BuildMorphFile(frames, 3))},
               {"BODY.MOT", "NUM_MOTIONS 1\nMOTION_NAME Wobble\nMOTION_FRAMES 0 6\n\n"},
               {"BODY.ZDT", kParticles}}),
        // Every number the editor limits, inside its range.
        InputOf(InRangeCharacterPackage()),
    };
}

// The hostile packages, each file in its place of the input.
std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    std::vector<std::vector<uint8_t>> inputs;
    for (const HostileFile& f : HostileFiles(HOSTILE_PACKAGE)) inputs.push_back(InputOf(f.package));
    return inputs;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharsFuzzBegin();
    std::string input((const char*)data, size);
    Files files;
    size_t at = 0;
    for (size_t i = 0; i < kFiles && at <= input.size(); ++i) {
        size_t end = input.find(kCut, at);
        if (end == std::string::npos) end = input.size();
        if (end > at) files.push_back({kNames[i], input.substr(at, end - at)});
        at = end + kCut.size();
    }
    SavePackage(files, {});

    char name[] = "hero";
    int t = CHR_LoadCharacterType(name);
    if (t < 0) {
        CheckLoadRefused();
        FUZZ_CHECK(chrTypes.count == 0);
    } else {
        FUZZ_CHECK(t == 0 && chrTypes.count == 1);
        FuzzReached("a type loaded");
        const CHR_TYPE& type = chrTypes.types[0];
        for (int32_t j = 0; j < type.numLayers; ++j)
            FUZZ_CHECK(type.layers[j].mesh != nullptr && type.layers[j].motions != nullptr);
        CHR_CHARACTER* c = CHR_CreateCharacter(name);
        FUZZ_CHECK(c != nullptr);
        int motions = type.numLayers > 0 ? type.layers[0].motions->count : 0;
        for (int m = 0; m < motions && m < 4; ++m) {
            FuzzReached("a character animated");
            FUZZ_CHECK(CHR_SetMotion(c, m) == m);
            for (int ticks : {1, 5, 30}) CHR_AnimateCharacter(c, ticks);
        }
        CHR_DestroyCharacter(c);

        // What the editor writes of the type loads again and writes the same files, unless the
        // editor refuses the package, the type has what the editor leaves to the readers' defaults
        // or names a file Build refuses.
        const bool refused = !ProjectPackageDamage("HERO", 0).empty();
        const Files written = refused ? Files{} : EditorFiles();
        if (!refused && Packable(written) && MaterialsNameTheirFiles()) {
            FuzzCheckCost(size);
            const bool defaults = HasLayerTheEditorDoesNotWrite();
            CHR_FreeAllCharacterTypes();
            CHR_InitCharacterTypes(2);
            const size_t rebuilt = SavePackage(files, written);
            FuzzBeginCost();
            size = std::max(size, rebuilt);
            t = CHR_LoadCharacterType(name);
            if (t < 0) fprintf(stderr, "%s\n", chrLoadError.message);
            FUZZ_CHECK(t == 0 || defaults);
            // What the editor wrote it takes again.
            if (t == 0) {
                FuzzReached("the editor's files loaded again");
                FUZZ_CHECK(ProjectPackageDamage("HERO", 0).empty());
                FUZZ_CHECK(EditorFiles() == written);
            }
        }
        ClearCharacterProject();
    }
    CharsFuzzEnd(size);
    return 0;
}
