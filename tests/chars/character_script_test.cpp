// Character and motion scripts: every keyword of both tables, the compatibility quirks the
// writers rely on (last line, ATTACH_BONE's column, case of the words), the sounds SOUND_NAME
// loads, and tables of hostile lines that are refused with their file and line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "chars/character_script.h"
#include "engine/core/memory.h"
#include "zdtest/chars_fixture.h"
#include "zdtest/sound_support.h"

namespace {

// Each helper writes a file to disk and reads it back through the real loaders. Tests that load
// more than once free the type table and set it up again with four entries between cases, so every
// load lands in entry 0.
class ScriptTest : public CharsTest {
  protected:
    // Reads text as the script of type "HERO" (an empty line is added unless raw).
    int LoadScript(const std::string& text, bool raw = false) {
        // The "\n\n" is appended because the loader never reads a script's last line (see
        // TheLastLineOfAScriptIsNotRead). The empty line becomes the lost line, so the caller's
        // last keyword is still read. Pass raw to test that behaviour itself.
        WriteFileBytes("hero.scr", raw ? text : text + "\n\n");
        ZD_MEMFILE* file = ZD_MemFileOpen("hero.scr");
        EXPECT_NE(file, nullptr);
        char name[] = "HERO";
        // Returns the index of the new type, or -1 when the script is refused. A refusal reports
        // the file as "HERO.scr", built from the type name passed here, not from the lowercase
        // "hero.scr" written to disk.
        return CHR_LoadCharacterScript(file, name, file->size);
    }
    // A type of one layer whose motion table is read from text; the table or null.
    const CHR_MOTION_TABLE* LoadMotions(const std::string& text, int* result = nullptr) {
        // The character script comes first so the type has a layer 0 to hang the motion table on;
        // on a fresh table its index is 0.
        int t = LoadScript("NUM_LAYERS 1");
        EXPECT_EQ(t, 0);
        CHR_LAYER* layer = &chrTypes.types[t].layers[0];
        // The loader fills layer->motions, so the table must exist before CHR_LoadMotionScript
        // runs; it is never read before the script has set it.
        layer->motions = (CHR_MOTION_TABLE*)ZD_MALLOC(sizeof(CHR_MOTION_TABLE));
        WriteFileBytes("walk.mot", text + "\n\n");
        char name[] = "walk.mot";
        // The motion loader returns 1 on success and 0 on refusal; the hostile-motion test relies
        // on that 0.
        int read = CHR_LoadMotionScript(name, t, 0);
        if (result) *result = read;
        // The table is returned even when the script was refused, so callers must check result
        // before trusting its contents.
        return layer->motions;
    }
};

// One character script and what it must give.
struct ScriptCase {
    const char* text;
    // Gets the loaded type and runs the case's expectations on it; an ASSERT inside returns only
    // from the lambda.
    std::function<void(const CHR_TYPE&)> check;
};

// Each case is a whole script, run on a fresh table. The empty script shows the defaults: scale 1,
// rotation 0, no layers, and the name taken from the load call.
TEST_F(ScriptTest, CharacterScriptKeywords) {
    const ScriptCase cases[] = {
        {"",
         [](const CHR_TYPE& t) {
             EXPECT_STREQ(t.name, "HERO");
             EXPECT_EQ(t.scale[0], 1);
             EXPECT_EQ(t.scale[2], 1);
             EXPECT_EQ(t.rotation[1], 0);
             EXPECT_EQ(t.numLayers, 0);
             EXPECT_EQ(t.layers, nullptr);
         }},
        {"MAX_HEALTH 75.5", [](const CHR_TYPE& t) { EXPECT_EQ(t.maxHealth, 75.5f); }},
        {"SCALE 2 3 4", [](const CHR_TYPE& t) { EXPECT_EQ(t.scale[2], 4); }},
        {"scale 2", // keywords in any case; missing arguments leave their targets
         [](const CHR_TYPE& t) {
             // Only x is given, so y keeps its default of 1.
             EXPECT_EQ(t.scale[0], 2);
             EXPECT_EQ(t.scale[1], 1);
         }},
        {"ROTATION 10 20 30", [](const CHR_TYPE& t) { EXPECT_EQ(t.rotation[1], 20); }},
        {"NUM_LAYERS 2",
         [](const CHR_TYPE& t) {
             ASSERT_EQ(t.numLayers, 2);
             // New layers default to ANM, inactive, with no boxes set.
             EXPECT_EQ(t.layers[1].animationType, CHR_ANIM_ANM);
             EXPECT_EQ(t.layers[1].active, 0);
             EXPECT_EQ(t.layers[1].bbox[0].set, 0);
         }},
        {"NUM_LAYERS 5\nNUM_LAYERS 1", [](const CHR_TYPE& t) { EXPECT_EQ(t.numLayers, 1); }},
        {"NUM_LAYERS 2\nBBOXLAYER 1\nBBOXSEG 5\nBBOXMIN -1 -2 -3\nBBOXMAX 1 2 3\nBBOXSEG 255",
         [](const CHR_TYPE& t) {
             // BBOXLAYER picks layer 1 and BBOXSEG picks box 5 in it; BBOXMIN and BBOXMAX then
             // fill that box.
             const CHR_BBOX& b = t.layers[1].bbox[5];
             EXPECT_EQ(b.set, 1);
             EXPECT_EQ(b.minY, -2);
             EXPECT_EQ(b.maxZ, 3);
             // The final "BBOXSEG 255" is followed by no BBOXMIN or BBOXMAX, yet box 255 reads as
             // set. Selecting a box is enough to mark it.
             EXPECT_EQ(t.layers[1].bbox[255].set, 1);
             // Box keywords touch only the layer BBOXLAYER picked.
             EXPECT_EQ(t.layers[0].bbox[5].set, 0);
         }},
        {"NUM_LAYERS 2\nMESH_LAYER 1\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\n"
         "MESH_LOCATION_OFFSET 1 2 3\nMESH_FILE m.zdo\nBONES_FILE b.zdo\nANIM_FILE a.anb\n"
         "WEIGHT_FILE w.wgt\nPART_FILE p.zdt\nMOT_FILE m.mot",
         [](const CHR_TYPE& t) {
             // MESH_LAYER 1 routes the following layer keywords to layer 1.
             const CHR_LAYER& l = t.layers[1];
             EXPECT_EQ(l.active, 1);
             EXPECT_EQ(l.animationType, CHR_ANIM_ANB);
             EXPECT_EQ(l.meshLocationOffset[2], 3);
             EXPECT_STREQ(l.meshFile, "m.zdo");
             EXPECT_STREQ(l.bonesFile, "b.zdo");
             EXPECT_STREQ(l.animFile, "a.anb");
             EXPECT_STREQ(l.weightFile, "w.wgt");
             EXPECT_STREQ(l.partFile, "p.zdt");
             EXPECT_STREQ(l.motFile, "m.mot");
             // Layer 0 was never selected, so its file names stay empty.
             EXPECT_STREQ(t.layers[0].meshFile, "");
         }},
        // The writers put out every file line, empty names included.
        {"NUM_LAYERS 1\nMESH_FILE \nMOT_FILE",
         [](const CHR_TYPE& t) { EXPECT_STREQ(t.layers[0].meshFile, ""); }},
        {"NUM_LAYERS 1\nMESH_FILE 1234567890123456789",
         [](const CHR_TYPE& t) { EXPECT_STREQ(t.layers[0].meshFile, "1234567890123456789"); }},
    };
    // Each case runs on a fresh table, so state left by one case cannot leak into the next.
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.text);
        int t = LoadScript(c.text);
        ASSERT_GE(t, 0) << LoadError();
        c.check(Type(t));
        CHR_FreeAllCharacterTypes();
        CHR_InitCharacterTypes(4);
    }
}

// Animation type words match only in upper case. A word that does not match, in any case, leaves
// the value before it: "mrp" keeps the ANM default, and "anm" or "BONES" after ANB keeps ANB.
TEST_F(ScriptTest, AnimationTypeWordsKeepTheirCase) {
    struct Case {
        const char* words;
        int32_t type;
    } cases[] = {
        {"ANM", CHR_ANIM_ANM},
        {"ANS", CHR_ANIM_ANS},
        {"MRP", CHR_ANIM_MRP},
        {"ANB", CHR_ANIM_ANB},
        {"ATTACHED", CHR_ANIM_ATTACHED},
        {"mrp", CHR_ANIM_ANM}, // left unchanged: ANM only because ANM is the default
        {"ANB\nANIMATION_TYPE anm", CHR_ANIM_ANB},
        {"ANB\nANIMATION_TYPE BONES", CHR_ANIM_ANB},
        {"", CHR_ANIM_ANM},
    };
    for (const Case& c : cases) {
        int t = LoadScript(std::string("NUM_LAYERS 1\nANIMATION_TYPE ") + c.words);
        ASSERT_GE(t, 0);
        EXPECT_EQ(Type(t).layers[0].animationType, c.type) << c.words;
        CHR_FreeAllCharacterTypes();
        CHR_InitCharacterTypes(4);
    }
}

// The bone name is everything from zero-based column 12 to the end of the line, whatever sits
// there. In "  ATTACH_BONE Hand" the two leading blanks shift the keyword right, so column 12
// holds its final 'E' and the name becomes "E Hand".
TEST_F(ScriptTest, AttachBoneTakesTheLineFromColumn12) {
    struct Case {
        std::string line;
        const char* bone;
    } cases[] = {
        {"ATTACH_BONE Bip01 R Hand", "Bip01 R Hand"},
        {"ATTACH_BONE Hand  ", "Hand  "}, // trailing blanks kept
        {"ATTACH_BONE  Hand", " Hand"},   // a second separator belongs to the name
        {"attach_bone\tHand", "Hand"},    // any one separator
        {"ATTACH_BONE ", ""},             // the writers' line for an unattached layer
        {"ATTACH_BONE", ""},              // too short for its argument: an empty name
        {"  ATTACH_BONE Hand", "E Hand"}, // the column counts, not the keyword's end
        {"ATTACH_BONE " + std::string(31, 'b'), nullptr},
    };
    for (const Case& c : cases) {
        // A null bone stands for 31 'b' characters, the longest name accepted; 32 is refused in
        // the hostile table.
        std::string bone = c.bone ? c.bone : std::string(31, 'b');
        int t = LoadScript("NUM_LAYERS 1\n" + c.line);
        ASSERT_GE(t, 0) << c.line;
        // The name is compared as a std::string so trailing and leading blanks count.
        EXPECT_EQ(std::string(Type(t).layers[0].attachBone), bone) << c.line;
        CHR_FreeAllCharacterTypes();
        CHR_InitCharacterTypes(4);
    }
}

// raw=true skips the helper's extra line, so the script ends on "MAX_HEALTH 9\n". That last line
// is dropped, while SCALE on the line before it is still read.
TEST_F(ScriptTest, TheLastLineOfAScriptIsNotRead) {
    int t = LoadScript("SCALE 2 2 2\nMAX_HEALTH 9\n", true);
    ASSERT_EQ(t, 0);
    EXPECT_EQ(Type(t).scale[0], 2);
    EXPECT_EQ(Type(t).maxHealth, 0) << "the last keyword is lost";
    CHR_FreeAllCharacterTypes();
    CHR_InitCharacterTypes(4);
    // With "\n\n" the empty line is the last one and is the one dropped, so MAX_HEALTH is read.
    t = LoadScript("SCALE 2 2 2\nMAX_HEALTH 9\n\n", true);
    EXPECT_EQ(Type(t).maxHealth, 9) << "an empty line after it gets it read";
}

TEST_F(ScriptTest, HostileScriptLinesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* message;
        int line;
    } cases[] = {
        {"MESH_LAYER 0\nMESH_FILE a.zdo", "Layer keyword before NUM_LAYERS", 2},
        {"BBOXSEG 1", "Layer keyword before NUM_LAYERS", 1},
        {"NUM_LAYERS -1", "Negative layer count", 1},
        {"NUM_LAYERS 1\nMESH_LAYER 1\nLAYER_ACTIVE 1", "Layer number outside NUM_LAYERS", 3},
        {"NUM_LAYERS 1\nMESH_LAYER -1\nMOT_FILE a", "Layer number outside NUM_LAYERS", 3},
        {"NUM_LAYERS 2\nMESH_LAYER 1\nNUM_LAYERS 1\nANIMATION_TYPE ANB",
         "Layer number outside NUM_LAYERS", 4},
        {"NUM_LAYERS 1\nBBOXSEG 256", "Box number outside 0 to 255", 2},
        {"NUM_LAYERS 1\nBBOXSEG -1", "Box number outside 0 to 255", 2},
        {"NUM_LAYERS 1\nBBOXLAYER 2\nBBOXMIN 0 0 0", "Layer number outside NUM_LAYERS", 3},
        {"NUM_LAYERS 1\nMESH_FILE 12345678901234567890", "Name longer than its field", 2},
        {"NUM_LAYERS 1\n\nPART_FILE 12345678901234567890.zdt", "Name longer than its field", 3},
        {"NUM_LAYERS 1\nATTACH_BONE 12345678901234567890123456789012", "Name longer than its field",
         2},
        {"NUM_LAYERS 257", "Layer count above 256", 1},
        {"SCALE 1 1 1\nNUM_LAYERS 145100", "Layer count above 256", 2},
        {"NUM_LAYERS 2147483647", "Layer count above 256", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The memory block count taken before the load must match the count after, so a refused
        // script has to free everything it allocated.
        int blocks = ZD_MemBlockCount();
        CHR_ClearLoadError();
        EXPECT_EQ(LoadScript(c.text), -1);
        EXPECT_STREQ(chrLoadError.message, c.message);
        EXPECT_STREQ(chrLoadError.file, "HERO.scr");
        EXPECT_EQ(chrLoadError.line, c.line);
        // The entry reserved for the type is released, and its name is cleared as well.
        EXPECT_EQ(chrTypes.count, 0) << "the entry is given back";
        EXPECT_EQ(Type(0).name[0], 0);
        EXPECT_EQ(ZD_MemBlockCount(), blocks) << "nothing of the refused script is kept";
    }
}

// Four scripts fill entries 0 to 3. The fifth is refused and leaves the count at 4.
TEST_F(ScriptTest, AFullTableRefusesTheScript) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(LoadScript("SCALE 1 1 1"), i);
    EXPECT_EQ(LoadScript("SCALE 1 1 1"), -1);
    EXPECT_STREQ(chrLoadError.message, "Too many character types");
    EXPECT_EQ(chrTypes.count, 4);
}

// One motion script and what it must give.
struct MotionCase {
    const char* text;
    // Gets the loaded motion table and runs the case's expectations on it.
    std::function<void(const CHR_MOTION_TABLE&)> check;
};

TEST_F(ScriptTest, MotionScriptKeywords) {
    const MotionCase cases[] = {
        {"NUM_MOTIONS 3", [](const CHR_MOTION_TABLE& m) { EXPECT_EQ(m.count, 3); }},
        {"MOTION 2\nMOTION_NAME Walk\nMOTION_FRAMES 5 40\nREACT_NAME Hit\nMIN_DISTANCE 10\n"
         "MAX_DISTANCE 20\nMOTION_STRENGTH 0.5\nBLOCK_FRAME 12\nMOTION_INPUT",
         [](const CHR_MOTION_TABLE& t) {
             // MOTION 2 selects the slot the following keywords fill. BLOCK_FRAME also sets
             // blockFlag, and MOTION_INPUT with no argument leaves input at 0.
             const CHR_MOTION& m = t.motions[2];
             EXPECT_STREQ(m.name, "Walk");
             EXPECT_EQ(m.startFrame, 5);
             EXPECT_EQ(m.endFrame, 40);
             EXPECT_STREQ(m.reactName, "Hit");
             EXPECT_EQ(m.minDistance, 10);
             EXPECT_EQ(m.maxDistance, 20);
             EXPECT_EQ(m.strength, 0.5f);
             EXPECT_EQ(m.blockFlag, 1);
             EXPECT_EQ(m.blockFrame, 12);
             EXPECT_EQ(m.input, 0);
             EXPECT_STREQ(t.motions[0].name, "");
         }},
        {"BLOCK_FRAME 3\nMAX_DISTANCE 1\nMOTION_NAME Run", // the name sets three defaults
         [](const CHR_MOTION_TABLE& t) {
             // MOTION_NAME resets blockFlag to 0 and the distances to 50 and 5000, undoing the
             // MAX_DISTANCE before it; blockFrame survives.
             const CHR_MOTION& m = t.motions[0];
             EXPECT_EQ(m.blockFlag, 0);
             EXPECT_EQ(m.blockFrame, 3);
             EXPECT_EQ(m.minDistance, 50);
             EXPECT_EQ(m.maxDistance, 5000);
         }},
        {"NUM_EVENTS 2\nEVENT_NUMBER 1\nEVENT_FRAME 7\nEVENT_TYPE SOUND\nSOUND_NAME Step\n"
         "SOUND_DISTANCE 5 500",
         [](const CHR_MOTION_TABLE& t) {
             const CHR_MOTION& m = t.motions[0];
             ASSERT_EQ(m.numEvents, 2);
             const CHR_EVENT& e = m.events[1];
             EXPECT_EQ(e.type, CHR_EVENT_SOUND);
             EXPECT_EQ(e.frame, 7);
             // Sound names are stored in upper case.
             EXPECT_STREQ(e.sound.soundName, "STEP");
             EXPECT_EQ(e.sound.minDistance, 5);
             EXPECT_EQ(e.sound.maxDistance, 500);
             // Event 0 was never selected, so it stays zeroed.
             EXPECT_EQ(m.events[0].frame, 0);
         }},
        {"NUM_EVENTS 1\nEVENT_NUMBER 0\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 3\nEMITTER_OPPOSITE\n"
         "EMITTER_LOCATION 1 2 3\nEMITTER_VELOCITY 4 5 6",
         [](const CHR_MOTION_TABLE& t) {
             const CHR_EVENT& e = t.motions[0].events[0];
             EXPECT_EQ(e.type, CHR_EVENT_EMITTER);
             EXPECT_EQ(e.emitter.emitterType, 3);
             EXPECT_EQ(e.emitter.opposite, 1);
             EXPECT_EQ(e.emitter.location[1], 2);
             EXPECT_EQ(e.emitter.velocity[2], 6);
         }},
        {"NUM_EVENTS 1\nEVENT_TYPE EMITTER\nEMITTER_OPPOSITE\nEMITTER_NUMBER 3",
         [](const CHR_MOTION_TABLE& t) { EXPECT_EQ(t.motions[0].events[0].emitter.opposite, 0); }},
        {"NUM_EVENTS 1\nEVENT_HITDISTANCE 9\nEVENT_TYPE COLLISION\nEVENT_HEIGHT MED\n"
         "EVENT_DAMAGE 12",
         [](const CHR_MOTION_TABLE& t) {
             // EVENT_TYPE COLLISION clears a hit distance set before it. MED gives height 2.
             const CHR_EVENT& e = t.motions[0].events[0];
             EXPECT_EQ(e.type, CHR_EVENT_COLLISION);
             EXPECT_EQ(e.collision.hitDistance, 0) << "COLLISION clears the hit distance";
             EXPECT_EQ(e.collision.height, 2);
             EXPECT_EQ(e.collision.damage, 12);
         }},
        {"NUM_EVENTS 1\nEVENT_TYPE COLLISION\nEVENT_HITDISTANCE 120.5\nEVENT_HEIGHT high\n",
         [](const CHR_MOTION_TABLE& t) {
             const CHR_EVENT& e = t.motions[0].events[0];
             EXPECT_EQ(e.collision.hitDistance, 120.5f);
             // Lowercase "high" matches nothing, so height stays 0.
             EXPECT_EQ(e.collision.height, 0) << "height words keep their case";
         }},
        {"NUM_EVENTS 1\nEVENT_TYPE SPEED\nEVENT_SPEED 1 2 3\nEVENT_TYPE speed",
         [](const CHR_MOTION_TABLE& t) {
             const CHR_EVENT& e = t.motions[0].events[0];
             // The later lowercase "speed" matches nothing and leaves the type as SPEED.
             EXPECT_EQ(e.type, CHR_EVENT_SPEED);
             EXPECT_EQ(e.speed.speed[2], 3);
         }},
        {"NUM_EVENTS 1\nEVENT_TYPE TRAIL_COLOR\nEVENT_COLOR 1 2 3",
         [](const CHR_MOTION_TABLE& t) {
             EXPECT_EQ(t.motions[0].events[0].type, CHR_EVENT_TRAIL_COLOR);
             // The three values pack with red in the low byte: 1 + 2 * 256 + 3 * 65536.
             EXPECT_EQ(t.motions[0].events[0].trailColor.colour, 1 + 2 * 256 + 3 * 65536);
         }},
        {"NUM_EVENTS 1\nEVENT_TYPE TRAIL\nEVENT_TRAIL 1 2 3 4 5",
         [](const CHR_MOTION_TABLE& t) {
             const CHR_EVENT& e = t.motions[0].events[0];
             // The five EVENT_TRAIL numbers fill active, then segment1, and so on up to vertex2 as
             // the fifth.
             EXPECT_EQ(e.type, CHR_EVENT_TRAIL);
             EXPECT_EQ(e.trail.active, 1);
             EXPECT_EQ(e.trail.segment1, 2);
             EXPECT_EQ(e.trail.vertex2, 5);
         }},
        // The event's fields share storage: keywords of another type write the same word.
        {"NUM_EVENTS 1\nEMITTER_NUMBER 7",
         [](const CHR_MOTION_TABLE& t) { EXPECT_EQ(t.motions[0].events[0].collision.height, 7); }},
        // A second NUM_EVENTS gives the motion a new, zeroed array.
        {"NUM_EVENTS 2\nEVENT_NUMBER 1\nEVENT_FRAME 9\nNUM_EVENTS 3",
         [](const CHR_MOTION_TABLE& t) {
             // The event array is replaced, not resized, so event 1's frame of 9 is gone.
             ASSERT_EQ(t.motions[0].numEvents, 3);
             EXPECT_EQ(t.motions[0].events[1].frame, 0);
         }},
        {"NUM_EVENTS 2\nNUM_EVENTS 0",
         [](const CHR_MOTION_TABLE& t) {
             EXPECT_EQ(t.motions[0].numEvents, 0);
             // A count of 0 leaves no array at all.
             EXPECT_EQ(t.motions[0].events, nullptr);
         }},
    };
    // A successful load must return 1; the case's check then runs on the returned table, and the
    // table is reset for the next case.
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.text);
        int result = 0;
        const CHR_MOTION_TABLE* table = LoadMotions(c.text, &result);
        ASSERT_EQ(result, 1) << LoadError();
        c.check(*table);
        CHR_FreeAllCharacterTypes();
        CHR_InitCharacterTypes(4);
    }
}

TEST_F(ScriptTest, HostileMotionLinesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* message;
        int line;
    } cases[] = {
        {"NUM_MOTIONS 65", "Motion count outside 0 to 64", 1},
        {"NUM_MOTIONS -1", "Motion count outside 0 to 64", 1},
        {"MOTION 64", "Motion number outside 0 to 63", 1},
        {"MOTION -1", "Motion number outside 0 to 63", 1},
        {"EVENT_FRAME 3", "Event keyword before NUM_EVENTS", 1},
        {"EVENT_NUMBER 0", "Event keyword before NUM_EVENTS", 1},
        {"NUM_EVENTS -2", "Negative event count", 1},
        {"NUM_EVENTS 1025", "Event count above 1024", 1},
        {"MOTION 3\nNUM_EVENTS 26000000", "Event count above 1024", 2},
        {"NUM_EVENTS 2\nEVENT_NUMBER 2", "Too many events in character", 2},
        {"NUM_EVENTS 2\nEVENT_NUMBER -1", "Too many events in character", 2},
        // Motion 1 declares no events of its own, whatever motion 0 did.
        {"NUM_EVENTS 3\nMOTION 1\nEVENT_NUMBER 0", "Event keyword before NUM_EVENTS", 3},
        {"NUM_EVENTS 3\nEVENT_NUMBER 2\nMOTION 1\nNUM_EVENTS 1\nEVENT_TYPE SOUND",
         "Too many events in character", 5},
        {"MOTION_NAME 123456789012345678901234567890", "Name longer than its field", 1},
        {"REACT_NAME 12345678901234567890", "Name longer than its field", 1},
        {"NUM_EVENTS 1\nSOUND_NAME 12345678901234567890.wav", "Name longer than its field", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CHR_ClearLoadError();
        // Starts at 1 so the check proves the loader itself wrote 0.
        int result = 1;
        LoadMotions(c.text, &result);
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(chrLoadError.message, c.message);
        EXPECT_STREQ(chrLoadError.file, "walk.mot");
        EXPECT_EQ(chrLoadError.line, c.line);
        CHR_FreeAllCharacterTypes();
        CHR_InitCharacterTypes(4);
    }
}

// A motion file that is absent counts as success: the table is emptied and no error message is
// set.
TEST_F(ScriptTest, AMissingMotionScriptLeavesTheLayerWithoutMotions) {
    int t = LoadScript("NUM_LAYERS 1");
    CHR_LAYER* layer = &chrTypes.types[t].layers[0];
    layer->motions = (CHR_MOTION_TABLE*)ZD_MALLOC(sizeof(CHR_MOTION_TABLE));
    char name[] = "none.mot";
    EXPECT_EQ(CHR_LoadMotionScript(name, t, 0), 1);
    EXPECT_EQ(layer->motions->count, 0);
    EXPECT_EQ(chrLoadError.message[0], 0);
}

// Three events name step.wav twice, in different cases, and one file that does not exist.
TEST_F(ScriptTest, SoundNamesLoadTheirSampleOnce) {
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(100, 0.5f));
    WriteBytes("step.wav", BuildWav(wav));
    int result = 0;
    const CHR_MOTION_TABLE* table =
        LoadMotions("NUM_EVENTS 3\nEVENT_NUMBER 0\nSOUND_NAME Step.WAV\n"
                    "EVENT_NUMBER 1\nSOUND_NAME STEP.wav\n"
                    "EVENT_NUMBER 2\nSOUND_NAME missing.wav",
                    &result);
    ASSERT_EQ(result, 1);
    // Names are upper-cased before they are stored, so both spellings become "STEP.WAV" and share
    // one sample.
    EXPECT_STREQ(table->motions[0].events[0].sound.soundName, "STEP.WAV");
    EXPECT_STREQ(table->motions[0].events[1].sound.soundName, "STEP.WAV");
    EXPECT_STREQ(table->motions[0].events[2].sound.soundName, "MISSING.WAV")
        << "a missing sound is named all the same";
    char step[] = "step.wav";
    // The sample is found under its lowercase file name in slot 0. The next free slot is 1, which
    // shows the second event loaded nothing new and the missing file took no slot.
    EXPECT_EQ(SND_FindSample(step), 0);
    EXPECT_EQ(SND_FindFreeSample(), 1) << "the second event uses the sample already loaded";
}

// Red fills the low byte, green the next and blue is shifted by 16. Values are not masked, so a
// blue of 256 carries into bit 24 and gives 0x1000000.
TEST_F(ScriptTest, PackColor) {
    EXPECT_EQ(CHR_PackColor(255, 0, 0), 255);
    EXPECT_EQ(CHR_PackColor(0, 255, 0), 255 * 256);
    EXPECT_EQ(CHR_PackColor(1, 1, 1), 0x010101);
    EXPECT_EQ(CHR_PackColor(0, 0, 256), 0x1000000);
}

} // namespace
