// Fuzz harness of character scripts (.scr) and motion scripts (.mot): the same bytes read as both.
// A script is refused with its line and reason and gives its entry back, or fills a type whose
// layers and names fit their fields; a motion script is refused likewise or fills a motion table
// within its 64 motions, each event array as long as its count.
#include <cstring>
#include <string>

#include "chars/character_script.h"
#include "chars/character_types.h"
#include "audio/sound_3d.h"
#include "chars_fuzz.h"
#include "engine/core/memory.h"
#include "engine/files/memfile.h"
#include "fuzz_support.h"
#include "zdtest/hostile_files.h"
#include "zdtest/sound_support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool Terminated(const char* field, size_t size) {
    return memchr(field, 0, size) != nullptr;
}

void CheckType(const CHR_TYPE& type) {
    FUZZ_CHECK(type.numLayers >= 0 && (type.numLayers == 0) == (type.layers == nullptr));
    for (int32_t j = 0; j < type.numLayers; ++j) {
        const CHR_LAYER& layer = type.layers[j];
        for (const char* field : {layer.meshFile, layer.bonesFile, layer.animFile, layer.partFile,
                                  layer.motFile, layer.weightFile})
            FUZZ_CHECK(Terminated(field, sizeof(layer.meshFile)));
        FUZZ_CHECK(Terminated(layer.attachBone, sizeof(layer.attachBone)));
        FUZZ_CHECK(layer.animationType >= CHR_ANIM_ANM && layer.animationType <= CHR_ANIM_ATTACHED);
    }
}

void CheckMotions(const CHR_MOTION_TABLE& table) {
    FUZZ_CHECK(table.count >= 0 && table.count <= CHR_MAX_MOTIONS);
    for (const CHR_MOTION& m : table.motions) {
        FUZZ_CHECK(Terminated(m.name, sizeof(m.name)) &&
                   Terminated(m.reactName, sizeof(m.reactName)));
        FUZZ_CHECK(m.numEvents >= 0 && (m.numEvents == 0 || m.events != nullptr));
        for (int32_t e = 0; e < m.numEvents; ++e)
            if (m.events[e].type == CHR_EVENT_SOUND)
                FUZZ_CHECK(
                    Terminated(m.events[e].sound.soundName, sizeof(m.events[e].sound.soundName)));
    }
}

// The file of a script read through a memory file of exactly the input.
ZD_MEMFILE* MemoryFile(const uint8_t* data, size_t size) {
    ZD_MEMFILE* file = (ZD_MEMFILE*)ZD_MALLOC(sizeof(ZD_MEMFILE));
    file->data = (char*)ZD_MALLOC((int)size);
    if (size) memcpy(file->data, data, size);
    file->current = file->data;
    file->size = (int32_t)size;
    return file;
}

} // namespace

// Each input is read twice as a script and once as a motion script: the replay varies fewer
// positions of a seed.
size_t FuzzReplayPositions() {
    return 128;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a script's layers read", "a motion's events read"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {
        Bytes(
            "# Character Script File\nMAX_HEALTH 100\nSCALE 2 2 2\nROTATION 0 90 0\n"
            "NUM_LAYERS 2\nMESH_LAYER 0\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\n"
            "MESH_FILE BODY.ZDO\nBONES_FILE BONES.ZDO\nWEIGHT_FILE BODY.WGT\nMOT_FILE BODY.MOT\n"
            "ANIM_FILE BODY.ANB\nPART_FILE BODY.ZDT\nATTACH_BONE \n"
            "MESH_LAYER 1\nANIMATION_TYPE ATTACHED\nMESH_LOCATION_OFFSET 0 5 0\n"
            "ATTACH_BONE Right Hand\nBBOXLAYER 0\nBBOXSEG 1\nBBOXMIN -1 -2 -3\nBBOXMAX 4 5 6\n\n"),
        Bytes("# Motion Definition File\nNUM_MOTIONS 2\nMOTION 0\nMOTION_NAME Walk\n"
              "MOTION_FRAMES 0 20\nREACT_NAME Stumble\nMOTION_INPUT\nMIN_DISTANCE 10\n"
              "MAX_DISTANCE 900\nMOTION_STRENGTH 2\nBLOCK_FRAME 5\nNUM_EVENTS 3\n"
              "EVENT_NUMBER 0\nEVENT_FRAME 4\nEVENT_TYPE SOUND\nSOUND_NAME STEP.WAV\n"
              "SOUND_DISTANCE 10 900\nEVENT_NUMBER 1\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 0\n"
              "EMITTER_OPPOSITE\nEMITTER_LOCATION 1 2 3\nEMITTER_VELOCITY 0 1 0\n"
              "EVENT_NUMBER 2\nEVENT_TYPE COLLISION\nEVENT_HEIGHT HIGH\nEVENT_DAMAGE 5\n"
              "EVENT_HITDISTANCE 30\nMOTION 1\nMOTION_NAME Run\nNUM_EVENTS 2\nEVENT_NUMBER 0\n"
              "EVENT_TYPE TRAIL\nEVENT_TRAIL 1 0 1 1 2\nEVENT_NUMBER 1\nEVENT_TYPE TRAIL_COLOR\n"
              "EVENT_COLOR 255 128 0\nEVENT_TYPE SPEED\nEVENT_SPEED 1 2 3\n\n"),
        Bytes("NUM_LAYERS 1\nMOTION_NAME A\nNUM_LAYERS 3\nMESH_LAYER 2\nMOT_FILE "
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ\nNUM_EVENTS 1\nEVENT_NUMBER 0\nEVENT_FRAME 1\n\n"),
    };
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_SCRIPT);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharsFuzzBegin();
    static bool written = false;
    if (!written) {
        WavSpec wav;
        wav.data = SampleBytes(SineSamples(32, 0.5f));
        std::vector<uint8_t> step = BuildWav(wav);
        FuzzWriteFile("step.wav", step.data(), step.size());
        written = true;
    }

    // As a character script, counted to its size and to half of it (a library entry's size).
    for (int32_t counted : {(int32_t)size, (int32_t)size / 2}) {
        char name[] = "HERO";
        CHR_ClearLoadError();
        int t = CHR_LoadCharacterScript(MemoryFile(data, size), name, counted);
        if (t < 0) {
            CheckLoadRefused();
            FUZZ_CHECK(strcmp(chrLoadError.file, "HERO.scr") == 0 && chrTypes.count == 0);
            continue;
        }
        FUZZ_CHECK(t == 0 && strcmp(chrTypes.types[0].name, "HERO") == 0);
        if (chrTypes.types[0].numLayers > 0) FuzzReached("a script's layers read");
        CheckType(chrTypes.types[0]);
        CHR_DiscardType(t);
        FUZZ_CHECK(chrTypes.count == 0);
    }

    // As the motion script of a layer.
    CHR_TYPE& type = chrTypes.types[0];
    strcpy(type.name, "HERO");
    type.numLayers = 1;
    type.layers = (CHR_LAYER*)ZD_MALLOC(sizeof(CHR_LAYER));
    type.layers[0].motions = (CHR_MOTION_TABLE*)ZD_MALLOC(sizeof(CHR_MOTION_TABLE));
    chrTypes.count = 1;
    FuzzWriteFile("HERO.MOT", data, size);
    char motName[] = "HERO.MOT";
    CHR_ClearLoadError();
    if (CHR_LoadMotionScript(motName, 0, 0)) {
        for (const CHR_MOTION& m : type.layers[0].motions->motions)
            if (m.numEvents > 0) FuzzReached("a motion's events read");
        CheckMotions(*type.layers[0].motions);
    } else {
        CheckLoadRefused();
    }
    CharsFuzzEnd(size);
    return 0;
}
