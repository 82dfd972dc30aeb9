// The texts of the script, motion and particle files the editor writes, line by line, and what
// happens when one cannot be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/win32/replacement_file.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "zdtest/all_or_none.h"
#include "zdtest/character_editor_fixture.h"

namespace {

using CharacterFiles = CharacterEditorTest;

// Each of the four file fields gets the stem plus its own extension, e.g. "HERO" gives HERO.zdo,
// HERO.mot, HERO.anb and HERO.zdt; snprintf cuts a stem too long for a field. Bones, weights and
// attach bone are left alone, so they stay empty unless a test sets them.
void SetLayerFiles(PROJECT_LAYER& layer, const char* stem) {
    snprintf(layer.meshFile, sizeof layer.meshFile, "%s.zdo", stem);
    snprintf(layer.motionFile, sizeof layer.motionFile, "%s.mot", stem);
    snprintf(layer.animationFile, sizeof layer.animationFile, "%s.anb", stem);
    snprintf(layer.particleFile, sizeof layer.particleFile, "%s.zdt", stem);
}

// Two layers: a skinned body and an attached sword; no boxes measured yet.
TEST_F(CharacterFiles, TheScriptHoldsEveryLayerWithItsOwnFiles) {
    // The script writes one MESH_LAYER block for each of the first layerCount layers, here 0 and
    // 1.
    characterEditor.project.layerCount = 2;
    characterEditor.project.maxHealth = 75;
    // Floats are written with six decimals, so 1.5 appears as 1.500000 three times on the SCALE
    // line.
    characterEditor.project.scale[0] = characterEditor.project.scale[1] =
        characterEditor.project.scale[2] = 1.5f;
    // Index 1 is the middle number of the ROTATION line: 0.000000 90.000000 0.000000.
    characterEditor.project.rotation[1] = 90;
    characterEditor.project.layers[0].active = 1;
    characterEditor.project.layers[0].animationType = CHR_ANIM_ANB;
    SetLayerFiles(characterEditor.project.layers[0], "HERO");
    strcpy(characterEditor.project.layers[0].bonesFile, "bones.zdo");
    strcpy(characterEditor.project.layers[0].weightsFile, "weights.dat");
    // An inactive layer is still written in full, only with LAYER_ACTIVE 0.
    characterEditor.project.layers[1].active = 0;
    characterEditor.project.layers[1].animationType = CHR_ANIM_MRP;
    SetLayerFiles(characterEditor.project.layers[1], "SWORD");
    strcpy(characterEditor.project.layers[1].attachBone, "hand");
    // A field left empty still writes its keyword followed by a space, as ATTACH_BONE for layer 0
    // and BONES_FILE and WEIGHT_FILE for layer 1 show. With no boxes measured, no BBOXLAYER line
    // appears.
    EXPECT_EQ(CharacterScriptText(), "# Character Script File\n"
                                     "MAX_HEALTH 75\n"
                                     "SCALE 1.500000 1.500000 1.500000\n"
                                     "ROTATION 0.000000 90.000000 0.000000\n"
                                     " \n"
                                     "# Layer definitions \n"
                                     "NUM_LAYERS 2\n" DASH_LINE "\n"
                                     "\n"
                                     "MESH_LAYER 0\n"
                                     "LAYER_ACTIVE 1\n"
                                     "ANIMATION_TYPE ANB\n"
                                     "MESH_FILE HERO.zdo\n"
                                     "BONES_FILE bones.zdo\n"
                                     "WEIGHT_FILE weights.dat\n"
                                     "MOT_FILE HERO.mot\n"
                                     "ANIM_FILE HERO.anb\n"
                                     "PART_FILE HERO.zdt\n"
                                     "ATTACH_BONE \n"
                                     "MESH_LAYER 1\n"
                                     "LAYER_ACTIVE 0\n"
                                     "ANIMATION_TYPE MRP\n"
                                     "MESH_FILE SWORD.zdo\n"
                                     "BONES_FILE \n"
                                     "WEIGHT_FILE \n"
                                     "MOT_FILE SWORD.mot\n"
                                     "ANIM_FILE SWORD.anb\n"
                                     "PART_FILE SWORD.zdt\n"
                                     "ATTACH_BONE hand\n"
                                     "\n");
}

// Boxes are written for the segments they were measured on, whatever the preview shows: none
// before a measure, each layer's own count after it; a layer count beyond the record's ten
// layers writes ten.
TEST_F(CharacterFiles, BoxLinesFollowTheMeasuredSegments) {
    characterEditor.project.layerCount = 2;
    // Once boxes are measured, every layer gets a BBOXLAYER heading. Each heading is followed by
    // one BBOXSEG group per measured segment and then an empty line, so with no segments counted
    // the two headings sit one blank line apart.
    characterEditor.project.boxesComputed = 1;
    const std::string none = CharacterScriptText();
    EXPECT_NE(none.find("\nBBOXLAYER 0\n\nBBOXLAYER 1\n"), std::string::npos) << none;
    EXPECT_EQ(none.find("BBOXSEG"), std::string::npos);
    // Layer 1 now writes segments 0 and 1. Segment 0 was never filled, so its BBOXMIN and BBOXMAX
    // lines are all zeros.
    characterEditor.project.boxSegments[1] = 2;
    // As the expected lines show, the first six values pair as the minimum and maximum of x, y and
    // z: -1.5 and 2.5, 0 and 10, -3 and 3.
    characterEditor.project.layers[1].boxes[1] = {-1.5f, 2.5f, 0, 10, -3, 3, 0};
    const std::string two = CharacterScriptText();
    EXPECT_NE(two.find("\nBBOXLAYER 0\n\nBBOXLAYER 1\nBBOXSEG 0\nBBOXMIN 0.000000 0.000000 "
                       "0.000000\nBBOXMAX 0.000000 0.000000 0.000000\nBBOXSEG 1\nBBOXMIN "
                       "-1.500000 0.000000 -3.000000\nBBOXMAX 2.500000 10.000000 3.000000\n\n"),
              std::string::npos)
        << two;
    // The count is far past the record's ten layers, yet the script stops at MESH_LAYER 9 and
    // writes no tenth index.
    characterEditor.project.layerCount = 500;
    const std::string many = CharacterScriptText();
    EXPECT_NE(many.find("MESH_LAYER 9\n"), std::string::npos);
    EXPECT_EQ(many.find("MESH_LAYER 10\n"), std::string::npos);
}

// One row per event case: a name for the trace, the event itself, and the exact lines expected
// after its EVENT_FRAME line.
struct EventCase {
    const char* name;
    PROJECT_EVENT event;
    const char* lines;
};

// The event starts zeroed, so any field a case does not set is written as 0, like the untouched
// location and velocity axes of the emitter.
PROJECT_EVENT Event(int type, int frame) {
    PROJECT_EVENT e = {};
    e.type = type;
    e.frame = frame;
    return e;
}

std::vector<EventCase> EventCases() {
    std::vector<EventCase> cases;
    // A sound event writes an empty line after SOUND_NAME, before SOUND_DISTANCE with its minimum
    // and maximum, here 10.000000 and 2000.500000.
    PROJECT_EVENT sound = Event(PROJECT_EVENT_SOUND, 4);
    strcpy(sound.soundName, "step.wav");
    sound.soundMinDistance = 10;
    sound.soundMaxDistance = 2000.5f;
    cases.push_back({"sound", sound,
                     "EVENT_TYPE SOUND\nSOUND_NAME step.wav\n\nSOUND_DISTANCE 10.000000 "
                     "2000.500000\n\n"});
    PROJECT_EVENT emitter = Event(PROJECT_EVENT_EMITTER, 5);
    emitter.emitter.emitterType = 2;
    emitter.emitter.location[0] = 1;
    emitter.emitter.velocity[2] = -3;
    cases.push_back({"emitter", emitter,
                     "EVENT_TYPE EMITTER\nEMITTER_NUMBER 2\nEMITTER_LOCATION 1.000000 0.000000 "
                     "0.000000\nEMITTER_VELOCITY 0.000000 0.000000 -3.000000\n\n"});
    // The same emitter with only the opposite flag set adds a single EMITTER_OPPOSITE line between
    // the number and the location; the rest of its lines match the case before.
    emitter.emitter.opposite = 1;
    cases.push_back(
        {"opposite emitter", emitter,
         "EVENT_TYPE EMITTER\nEMITTER_NUMBER 2\nEMITTER_OPPOSITE\nEMITTER_LOCATION "
         "1.000000 0.000000 0.000000\nEMITTER_VELOCITY 0.000000 0.000000 -3.000000\n\n"});
    PROJECT_EVENT collision = Event(PROJECT_EVENT_COLLISION, 6);
    // A height of 2 is written as EVENT_HEIGHT HIGH.
    collision.collision.height = 2;
    collision.collision.damage = 15;
    collision.collision.hitDistance = 120.5f;
    cases.push_back({"collision", collision,
                     "EVENT_TYPE COLLISION\nEVENT_HEIGHT HIGH\nEVENT_DAMAGE 15\n"
                     "EVENT_HITDISTANCE 120.500000\n\n"});
    // A height of 7 writes no EVENT_HEIGHT line at all, while damage and hit distance are written
    // as before.
    collision.collision.height = 7;
    cases.push_back({"collision of no height", collision,
                     "EVENT_TYPE COLLISION\nEVENT_DAMAGE 15\nEVENT_HITDISTANCE 120.500000\n\n"});
    PROJECT_EVENT speed = Event(PROJECT_EVENT_SPEED, 7);
    speed.speed.speed[1] = 2.25f;
    cases.push_back(
        {"speed", speed, "EVENT_TYPE SPEED\nEVENT_SPEED 0.000000 2.250000 0.000000\n\n"});
    PROJECT_EVENT colour = Event(PROJECT_EVENT_TRAIL_COLOR, 8);
    // Trail colours are written as whole numbers, not as floats.
    colour.trailColor = {255, 128, 1};
    cases.push_back({"trail colour", colour, "EVENT_TYPE TRAIL_COLOR\nEVENT_COLOR 255 128 1\n\n"});
    PROJECT_EVENT trail = Event(PROJECT_EVENT_TRAIL, 9);
    trail.trail = {1, 2, 3, 4, 5};
    cases.push_back({"trail", trail, "EVENT_TYPE TRAIL\nEVENT_TRAIL 1 2 3 4 5\n\n"});
    return cases;
}

// Every event type in its lines; frames only for MD2 projects.
TEST_F(CharacterFiles, MotionScriptsWriteEachEventTypeInItsLines) {
    // The project is cleared for every case so that no layer, motion or event from the case before
    // leaks into the text.
    for (const EventCase& c : EventCases()) {
        SCOPED_TRACE(c.name);
        ClearCharacterProject();
        characterEditor.project.layerCount = 1;
        PROJECT_LAYER& layer = characterEditor.project.layers[0];
        layer.motionCount = 1;
        strcpy(layer.motions[0].name, "RUN");
        layer.motions[0].eventCount = 1;
        layer.motions[0].events[0] = c.event;
        // The frame comes from the case's own event, so the expected text follows whatever frame
        // each case chose.
        std::string expected = "# Motion Definition File\nNUM_MOTIONS 1\n" DASH_LINE
                               "\nMOTION 0\nMOTION_NAME RUN\nNUM_EVENTS 1\n\nEVENT_NUMBER 0\n"
                               "EVENT_FRAME " +
                               std::to_string(c.event.frame) + "\n" + c.lines;
        EXPECT_EQ(MotionScriptText(0), expected);
    }
    // In an MD2 project a motion with no events writes MOTION_FRAMES with its start frame, 0 after
    // the clear, and its end frame, here 199.
    ClearCharacterProject();
    characterEditor.project.type = PROJECT_TYPE_MD2;
    characterEditor.project.layers[0].motionCount = 1;
    strcpy(characterEditor.project.layers[0].motions[0].name, "All");
    characterEditor.project.layers[0].motions[0].endFrame = 199;
    EXPECT_EQ(MotionScriptText(0), "# Motion Definition File\nNUM_MOTIONS 1\n" DASH_LINE
                                   "\nMOTION 0\nMOTION_NAME All\nNUM_EVENTS 0\n\n"
                                   "MOTION_FRAMES 0 199\n\n");
}

// A layer without particle data still has its three sections; materials, particles and
// emitters write only the lines their flags ask for.
TEST_F(CharacterFiles, ParticleFilesWriteTheLinesTheFlagsAskFor) {
    characterEditor.project.layerCount = 1;
    // A layer with no particle data still writes both counts as 0 and all three headings, each
    // followed by a dash line, then one closing dash line.
    EXPECT_EQ(ParticleFileText(0), "# Particle Definition File\nMAX_PARTICLE_TYPES 0\n"
                                   "MAX_EMITTER_TYPES 0\n\n\nMaterial/Mesh Definitions\n" DASH_LINE
                                   "\n\n\nParticle Definitions\n" DASH_LINE
                                   "\n\n\nEmitter Definitions\n" DASH_LINE "\n" DASH_LINE "\n");
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.particleMaterialCount = 2;
    strcpy(layer.particleMaterials[0].name, "FIRE");
    strcpy(layer.particleMaterials[0].meshFile, "FLAME.ZDO");
    // A mesh material writes TYPE MESH and a MESH line holding the mesh file and then the name.
    // The sprite material below writes TYPE SPRITE, METHOD, NAME and TEXTURE instead.
    layer.particleMaterials[0].isMesh = 1;
    strcpy(layer.particleMaterials[1].name, "SMOKE");
    strcpy(layer.particleMaterials[1].textureFile, "smoke.tga");
    layer.particleMaterials[1].method = 112;
    layer.particleCount = 1;
    PROJECT_PARTICLE& p = layer.particles[0];
    p.material = 1;
    // The ALPHA, ANIMATION and MOVEMENT flags each add their own line; with the flags chosen here,
    // no line for another particle feature appears.
    p.flags = PARTICLE_FLAG_ANIMATION | PARTICLE_FLAG_LOOPING | PARTICLE_FLAG_ALPHA |
              PARTICLE_FLAG_MOVEMENT;
    // 0x1C8 is 456; its low byte 0xC8 is 200, the first number of the PARTICLE_ALPHA line.
    p.initialAlpha = 0x1C8; // only the low byte is written
    p.alphaChange = -4;
    p.firstAnimationMaterial = 0;
    p.lastAnimationMaterial = 1;
    // A delay of 0 is written as 1 on the PARTICLE_ANIMATION line (0 1 1 1), and the record is
    // changed to match.
    p.animationDelay = 0;
    layer.emitterCount = 1;
    PROJECT_EMITTER& e = layer.emitters[0];
    e.delay = 3;
    e.particleType = 0;
    e.numberOfParticles = 12;
    // The SPRAY flag writes all five spray values, the first three left at zero, and the GRAVITY
    // flag writes EMITTER_GRAVITY.
    e.flags = EMITTER_FLAG_SPRAY | EMITTER_FLAG_GRAVITY;
    e.spray[3] = 30;
    e.spray[4] = 2.5f;
    e.gravity = -0.5f;
    EXPECT_EQ(ParticleFileText(0),
              "# Particle Definition File\nMAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n\n\n"
              "Material/Mesh Definitions\n" DASH_LINE "\n"
              "\n# FIRE material 0 2\nPARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_TYPE MESH\n"
              "PARTICLE_MATERIAL_MESH FLAME.ZDO FIRE\n"
              "\n# SMOKE material 0 2\nPARTICLE_MATERIAL_ENTITY 1\n"
              "PARTICLE_MATERIAL_TYPE SPRITE\nPARTICLE_MATERIAL_METHOD 112\n"
              "PARTICLE_MATERIAL_NAME SMOKE\nPARTICLE_MATERIAL_TEXTURE smoke.tga\n"
              "\n\nParticle Definitions\n" DASH_LINE "\n"
              "\nPARTICLE_NUMBER 0\nPARTICLE_MATERIAL 1\nPARTICLE_ALPHA 200 -4\n"
              "PARTICLE_ANIMATION 0 1 1 1\nPARTICLE_MOVEMENT 1\n"
              "\n\nEmitter Definitions\n" DASH_LINE "\n"
              "\nEMITTER_NUMBER 0\nEMITTER_DELAY 3\nEMITTER_PARTICLE_TYPE 0\n"
              "EMITTER_NUM_PARTICLES 12\nEMITTER_SPRAY 0.000000 0.000000 0.000000 30.000000 "
              "2.500000\nEMITTER_GRAVITY -0.500000\n" DASH_LINE "\n");
    // Writing changes the record as well as the text, so a later write gives the same delay.
    EXPECT_EQ(p.animationDelay, 1) << "the record keeps the delay it was written with";
}

// A file that cannot be created is reported with the file and the system's reason, and the old
// one stays; a written one holds the text.
TEST_F(CharacterFiles, AFileThatCannotBeWrittenIsReportedAndKept) {
    characterEditor.project.layerCount = 1;
    const std::string path = folder + "/HERO.scr";
    // A first write to a folder that exists must succeed and hold exactly the text built in
    // memory.
    ASSERT_TRUE(WriteCharacterScript(path.c_str()));
    EXPECT_EQ(ReadText(path), CharacterScriptText());
    const std::string blocked = folder + "/missing/HERO.scr";
    // The failure shows a message box, and the headless run answers it with OK.
    HeadlessAnswerNextBox(IDOK);
    EXPECT_FALSE(WriteCharacterScript(blocked.c_str()));
    ASSERT_FALSE(HeadlessBoxes().empty());
    // Each writer's message is its own heading, a new line, the path, a colon and the system's
    // reason, ending with a period.
    const std::string reason = "\n" + blocked + ": No such file or directory.";
    EXPECT_EQ(HeadlessBoxes().back().text, "Error saving script file." + reason);
    EXPECT_EQ(HeadlessBoxes().back().caption, "File Creation Error");
    HeadlessAnswerNextBox(IDOK);
    EXPECT_FALSE(WriteMotionScript(blocked.c_str(), 0));
    EXPECT_EQ(HeadlessBoxes().back().text, "Error saving motion file." + reason);
    HeadlessAnswerNextBox(IDOK);
    EXPECT_FALSE(WriteParticleFile(blocked.c_str(), 0));
    EXPECT_EQ(HeadlessBoxes().back().text, "Error saving particle file." + reason);
    // A failed write must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
}

// A file whose name is a link to a file in another folder, on a disk that fills (or fails) while
// the file is written or once it is, is named by the file the link leads to, on whose disk the
// write failed, with the system's reason; the link and the file it leads to stay as they were.
TEST_F(CharacterFiles, AWriteThatFailsThroughALinkNamesTheFileTheLinkLeadsTo) {
    characterEditor.project.layerCount = 1;
    strcpy(characterEditor.project.name, "HERO");
    const std::string elsewhere = folder + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The writers are given bare names, so the working folder decides where those names, and the
    // links placed there, are found.
    SetCurrentDirectory(folder.c_str());
    // Five writers; each pairs its file name with the heading its error message begins with and a
    // call that writes that file.
    const struct {
        const char* file;
        const char* heading; // the writer's message before the file's name
        std::function<bool()> write;
    } writers[] = {
        {"HERO.scr", "Error saving script file.", [] { return WriteCharacterScript("HERO.scr"); }},
        {"HERO.mot", "Error saving motion file.", [] { return WriteMotionScript("HERO.mot", 0); }},
        {"HERO.zdt", "Error saving particle file.",
         [] { return WriteParticleFile("HERO.zdt", 0); }},
        {"HERO.cpj", "Error saving project file.", [] { return WriteProjectFile("HERO.cpj"); }},
        {"HERO.fm", "Error saving FM file.", [] { return WriteObjectDescription("HERO.fm"); }},
    };
    // Each writer is failed twice, once while the file is written and once at the commit, which
    // makes ten runs.
    for (const auto& w : writers)
        for (const bool atCommit : {false, true}) {
            SCOPED_TRACE(std::string(w.file) + (atCommit ? " once written" : " while written"));
            const std::string target = elsewhere + "/" + w.file;
            // The target holds known text so the check below can tell it was left untouched.
            std::ofstream(target) << "the old file";
            // The link left by the previous run of the same file is removed first, since
            // create_symlink fails on a name that already exists.
            std::filesystem::remove(folder + "/" + w.file);
            // The link's target is relative, so it resolves from the folder that holds the link
            // into elsewhere.
            std::filesystem::create_symlink("elsewhere/" + std::string(w.file),
                                            folder + "/" + w.file);
            const auto before = FilesUnder(folder);
            // ENOSPC is made to strike either at the commit of the replacement or during its
            // write.
            if (atCommit)
                ZdFailReplacementAt(1, ENOSPC);
            else
                ZdFailReplacementWriteAt(1, ENOSPC);
            const size_t boxes = HeadlessBoxes().size();
            EXPECT_FALSE(w.write());
            // The injected failure is disarmed before any ASSERT can end the run, so no later
            // write fails because of it.
            ZdFailReplacementAt(0, 0);
            // The failure must give exactly one message, not one for each step that failed.
            ASSERT_EQ(HeadlessBoxes().size(), boxes + 1) << "one message";
            EXPECT_EQ(HeadlessBoxes().back().caption, "File Creation Error");
            // The message names the file the link leads to, in elsewhere, not the link in the
            // working folder.
            EXPECT_EQ(HeadlessBoxes().back().text,
                      std::string(w.heading) + "\n" + target + ": " + strerror(ENOSPC) + ".");
            // Nothing under the folder changed: the link, the old text at its target, and no file
            // left over from the failed write.
            EXPECT_EQ(ChangedFiles(before, FilesUnder(folder)), "");
        }
}

} // namespace
