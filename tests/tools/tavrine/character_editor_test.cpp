// The character editor as an artist uses it on the headless screen: commands of the tool bar and
// menus, the New Character Project wizard, Build Character on small projects made in code, the
// preview of what was built, and a whole session ending without a leak.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio/sound_3d.h"
#include "chars/character.h"
#include "chars/character_types.h"
#include "engine/core/memory.h"
#include "engine/files/library_handlers.h"
#include "engine/zdo_reader.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/png_writer.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/particle_templates.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/sound_support.h"
#include "tools/scene_view/background_fog.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/png_writer.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CharacterEditor : public CharacterEditorTest {
  protected:
    // Runs the wizard: name, type button and folder, then OK. Boxes it shows are answered.
    void NewCharacter(const std::string& name, int typeButton, const std::string& dataFolder) {
        HeadlessAnswerNextFolder(dataFolder);
        HeadlessScriptDialog(IDD_NEW_CHARACTER,
                             {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, name),
                              HeadlessStep::ClickOn(typeButton),
                              HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER),
                              HeadlessStep::PressOk()});
        Command(IDM_NEW_CHARACTER);
    }
    // A segmented project HERO with the motions RUN and WALK and a sound, set up by the wizard.
    void NewSegmentedHero() {
        project_sources::WriteSegmentedSources(folder, "HERO");
        project_sources::WriteSound(folder);
        NewCharacter("HERO", IDC_TYPE_SEGMENTED, folder);
    }
    // The package's entry names in order.
    static std::vector<std::string> Entries(const std::string& package) {
        std::vector<std::string> names;
        ZD_OpenLibrary(package.c_str());
        for (int i = 0; i < ZD_LibraryEntryCount(); ++i) {
            char name[32] = "";
            ZD_LibraryEntryName(i, name);
            names.push_back(name);
        }
        ZD_CloseLibrary();
        return names;
    }
    static int Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
        return n;
    }
    // Pixels of the view that are not the background's black.
    static int LitPixels(const std::vector<DWORD>& pixels) {
        int n = 0;
        for (DWORD p : pixels) n += (p & 0xFFFFFF) != 0;
        return n;
    }
    void ShutDownWithoutALeak() {
        CharacterEditorShutdown();
        running = false;
        EXPECT_FALSE(ZD_MemTrackerOn());
        EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
    }
};

// The tool bar's playback: step while playing only pauses; step while paused advances one tick;
// stop rewinds the frame shown. Commands without an action here change nothing.
TEST_F(CharacterEditor, PlaybackCommandsAndCommandsWithoutAction) {
    sceneView.paused = 0;
    sceneView.frame = 12;
    Command(IDM_STEP);
    EXPECT_EQ(sceneView.paused, 1);
    EXPECT_EQ(sceneView.frame, 0.0f);
    Command(IDM_PLAY);
    EXPECT_EQ(sceneView.paused, 0);
    Command(IDM_PAUSE);
    EXPECT_EQ(sceneView.paused, 1);
    Command(IDM_PAUSE);
    EXPECT_EQ(sceneView.paused, 0);
    sceneView.frame = 5;
    Command(IDM_STOP);
    EXPECT_EQ(sceneView.paused, 1);
    EXPECT_EQ(sceneView.frame, 0.0f);
    Command(IDM_DRAG_ROTATE);
    EXPECT_EQ(sceneView.dragMode, DRAG_ROTATE);
    Command(IDM_FLY_MODE);
    EXPECT_EQ(sceneView.flyMode, 1);
    EXPECT_TRUE(HeadlessMenuChecked(window, IDM_FLY_MODE));
    const SCENE_VIEW_STATE before = sceneView;
    for (int id : {IDM_ADD_LAYER, IDM_DELETE_LAYER, 40103, 39999, 40107}) Command(id);
    EXPECT_EQ(memcmp(&before, &sceneView, sizeof before), 0);
    EXPECT_TRUE(HeadlessBoxes().empty());
    Command(IDM_EXIT);
    EXPECT_EQ(sceneView.quitRequested, 1);
}

// The wizard refuses what cannot make a project and stays open; the message names what is missing.
TEST_F(CharacterEditor, TheWizardRefusesMissingAndInvalidNames) {
    const struct {
        const char* name;
        bool pickFolder;
        const char* message;
    } cases[] = {
        {"", true, "You must enter a name for the character"},
        {"TWO WORD", true,
         "The name of a character is 1 to 8 letters, digits, '_' or '-': the character's files "
         "are named after it."},
        {"A.B", true,
         "The name of a character is 1 to 8 letters, digits, '_' or '-': the character's files "
         "are named after it."},
        {"HERO", false, "You must enter a data folder for the character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeadlessStep> steps = {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, c.name)};
        if (c.pickFolder) {
            HeadlessAnswerNextFolder(folder);
            steps.push_back(HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER));
        }
        HeadlessAnswerNextBox(IDOK);
        steps.push_back(HeadlessStep::PressOk());
        steps.push_back(HeadlessStep::Call([](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); }));
        steps.push_back(HeadlessStep::PressCancel());
        const size_t boxes = HeadlessBoxes().size();
        HeadlessScriptDialog(IDD_NEW_CHARACTER, steps);
        Command(IDM_NEW_CHARACTER);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text, c.message);
        EXPECT_EQ(HeadlessBoxes().back().caption, "Creation Error");
        EXPECT_STREQ(project.name, "");
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing was written";
}

// A skinned project: the motions from the folder's ZDB files, the project file, the motion and
// character scripts; layer 0 names the character's files.
TEST_F(CharacterEditor, TheWizardSetsUpASkinnedProject) {
    project_sources::WriteSkinnedSources(folder, "HERO");
    NewCharacter("HERO", IDC_TYPE_SKINNED, folder);
    EXPECT_STREQ(project.name, "HERO");
    EXPECT_EQ(project.type, PROJECT_TYPE_SKINNED);
    EXPECT_EQ(project.layerCount, 1);
    EXPECT_EQ(project.maxHealth, 100);
    const PROJECT_LAYER& layer = project.layers[0];
    ASSERT_EQ(layer.motionCount, 2);
    EXPECT_STREQ(layer.motions[0].name, "RUN");
    EXPECT_STREQ(layer.motions[1].name, "WALK");
    EXPECT_EQ(layer.motions[1].eventCount, 0);
    EXPECT_EQ(layer.animationType, CHR_ANIM_ANB);
    EXPECT_STREQ(layer.meshFile, "HERO.zdo");
    EXPECT_STREQ(layer.bonesFile, "bones.zdo");
    EXPECT_STREQ(layer.weightsFile, "weights.dat");
    EXPECT_STREQ(layer.animationFile, "HERO.anb");
    EXPECT_EQ(ReadText(folder + "/HERO.cpj"), "HERO\n" + folder + "\n0\n");
    EXPECT_NE(ReadText(folder + "/HERO.mot").find("MOTION 1\nMOTION_NAME WALK\nNUM_EVENTS 0\n"),
              std::string::npos);
    EXPECT_NE(ReadText(folder + "/HERO.scr").find("ANIMATION_TYPE ANB\nMESH_FILE HERO.zdo\n"),
              std::string::npos);
}

// A particle effect starts from the start folder's templates and has the one motion "Effect".
TEST_F(CharacterEditor, TheWizardSetsUpAParticleEffectFromTheTemplates) {
    NewCharacter("SPARKS", IDC_TYPE_PARTICLE, folder);
    EXPECT_TRUE(fs::exists(folder + "/SPARKS.anm"));
    EXPECT_TRUE(fs::exists(folder + "/SPARKS.zdo"));
    const PROJECT_LAYER& layer = project.layers[0];
    ASSERT_EQ(layer.motionCount, 1);
    EXPECT_STREQ(layer.motions[0].name, "Effect");
    EXPECT_EQ(layer.motions[0].startFrame, 0);
    EXPECT_EQ(layer.motions[0].endFrame, 59);
    EXPECT_EQ(layer.animationType, CHR_ANIM_ANM);
    EXPECT_STREQ(layer.bonesFile, "");
    // Built, the effect loads as a character with its one motion.
    ASSERT_TRUE(BuildCharacter());
    ASSERT_NE(sceneView.instances[0].character, nullptr);
    EXPECT_EQ(sceneView.instances[0].character->type->layers[0].motions->count, 1);
    EXPECT_NE(ReadText(folder + "/SPARKS.fm").find("FLAGS: SHADOW_NONE\n"), std::string::npos);
}

// The templates the build puts beside the program load with the engine's own readers.
TEST_F(CharacterEditor, TheStartFoldersTemplatesLoad) {
    ZD_OBJECT* spark = LoadZDO((std::string(TAVRINE_PROGRAM_DIR) + "/particle.zdo").c_str(), 0);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->segmentCount, 1);
    CHR_MOTION_DATA* motion = nullptr;
    ASSERT_EQ(CHR_LoadANM(&motion, (std::string(TAVRINE_PROGRAM_DIR) + "/particle.anm").c_str()), 1);
    ASSERT_EQ(motion->motionCount, 1);
    EXPECT_STREQ(motion->motions[0].name, "EFFECT");
    EXPECT_EQ(motion->motions[0].trackCount, spark->segmentCount);
    EXPECT_EQ(motion->motions[0].frames, 59);
    CHR_FreeMotionData(motion);
    ZD_FreeObject(spark);
}

// A segmented project of a 3DS box with two motions and a sound: the package holds each file
// once with the script last, and its character animates in the preview.
TEST_F(CharacterEditor, ABuiltCharacterAnimatesInThePreview) {
    HeadlessInstallFrames();
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    EXPECT_EQ(Entries(folder + "/HERO.chr"),
              (std::vector<std::string>{"HERO.FM", "STEP.WAV", "HERO.ZDO", "HERO.MOT", "HERO.ZDT",
                                        "HERO.ANM", "HERO.SCR"}));
    const std::string anm = ReadText(folder + "/HERO.anm");
    ASSERT_GT(anm.size(), 3u + 4 + 25);
    EXPECT_EQ(anm.substr(0, 3), "ANM");
    EXPECT_EQ(anm[3], 2) << "two motions";
    EXPECT_EQ(anm.substr(7, 4), std::string("RUN\0", 4));
    // Paused at frame 0 on motion 0, at the origin, unturned.
    INSTANCE_SLOT& slot = sceneView.instances[0];
    ASSERT_NE(slot.character, nullptr);
    EXPECT_EQ(sceneView.paused, 1);
    EXPECT_EQ(slot.motion, 0);
    EXPECT_EQ(slot.spin[1], 0.0f);
    EXPECT_EQ(chrTypes.count, 1);
    const HeadlessFrame* first = RunFrames(2);
    ASSERT_NE(first, nullptr);
    const std::vector<DWORD> before = first->pixels;
    WriteTestPng(TestPngName("first"), before, first->width, first->height);
    EXPECT_GT(LitPixels(before), 20000) << "the box is in view";
    Command(IDM_PLAY);
    const HeadlessFrame* later = RunFrames(40);
    WriteTestPng(TestPngName("later"), later->pixels, later->width, later->height);
    EXPECT_GT(slot.character->frame, 0);
    EXPECT_GT(Differing(before, later->pixels), 500) << "the box climbed";
}

// Boxes are measured on the first build and written into the script it adds; each build leaves
// the type table with the one type built.
TEST_F(CharacterEditor, TheFirstBuildMeasuresTheBoxesForItsScript) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    EXPECT_EQ(project.boxesComputed, 1);
    const std::string script = ReadText(folder + "/HERO.scr");
    EXPECT_NE(script.find("BBOXLAYER 0\nBBOXSEG 0\nBBOXMIN "), std::string::npos) << script;
    const CHR_BBOX& box = project.layers[0].boxes[0];
    EXPECT_GT(box.maxX - box.minX, 150.0f) << "the box is 200 units across";
    ASSERT_TRUE(BuildCharacter());
    EXPECT_EQ(chrTypes.count, 1);
    EXPECT_EQ(Entries(folder + "/HERO.chr").back(), "HERO.SCR");
}

// A skinned project's motion data is the ZDB bodies under their names, in motion order.
TEST_F(CharacterEditor, ASkinnedBuildAssemblesTheZdbMotions) {
    project_sources::WriteSkinnedSources(folder, "HERO");
    NewCharacter("HERO", IDC_TYPE_SKINNED, folder);
    ASSERT_TRUE(BuildCharacter());
    const std::string anb = ReadText(folder + "/HERO.anb");
    const std::vector<uint8_t> run = project_sources::ZdbBody(40, {0, 10});
    const std::vector<uint8_t> walk = project_sources::ZdbBody(30, {5, 15});
    std::string expected = std::string("ANB\2\0\0\0", 7);
    expected += std::string("RUN") + std::string(22, '\0') + std::string(run.begin(), run.end());
    expected += std::string("WALK") + std::string(21, '\0') + std::string(walk.begin(), walk.end());
    EXPECT_EQ(anb, expected);
    ASSERT_NE(sceneView.instances[0].character, nullptr) << "the skinned character loads";
    EXPECT_EQ(Entries(folder + "/HERO.chr"),
              (std::vector<std::string>{"HERO.FM", "HERO.ZDO", "BONES.ZDO", "WEIGHTS.DAT",
                                        "HERO.MOT", "HERO.ZDT", "HERO.ANB", "HERO.SCR"}));
}

// A motion whose source is missing or damaged stops the build with a message before anything is
// written; the editor goes on and the old package stays as it was.
TEST_F(CharacterEditor, AMissingOrDamagedMotionStopsTheBuildWithNothingWritten) {
    project_sources::WriteSkinnedSources(folder, "HERO");
    NewCharacter("HERO", IDC_TYPE_SKINNED, folder);
    ASSERT_TRUE(BuildCharacter());
    const std::string package = ReadText(folder + "/HERO.chr");
    const std::string anb = ReadText(folder + "/HERO.anb");
    std::vector<uint8_t> damaged = project_sources::ZdbBody(30, {5, 15});
    damaged[0] = 200; // 200 tracks in a file of two
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* message;
    } cases[] = {
        {"missing", [&] { fs::remove(folder + "/WALK.zdb"); }, "Cannot open zdb file WALK.zdb"},
        {"counts past the end",
         [&] { std::ofstream(folder + "/WALK.zdb", std::ios::binary)
                   .write((const char*)damaged.data(), (std::streamsize)damaged.size()); },
         "The zdb file WALK.zdb is damaged: its counts run past its end"},
        {"cut short",
         [&] { fs::resize_file(folder + "/WALK.zdb", 10); },
         "The zdb file WALK.zdb is damaged: its counts run past its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project_sources::WriteSkinnedSources(folder, "HERO");
        c.spoil();
        HeadlessAnswerNextBox(IDOK);
        EXPECT_FALSE(BuildCharacter());
        ASSERT_FALSE(HeadlessBoxes().empty());
        EXPECT_EQ(HeadlessBoxes().back().text,
                  std::string(c.message) + "\nThe character was not built.");
        EXPECT_EQ(ReadText(folder + "/HERO.chr"), package);
        EXPECT_EQ(ReadText(folder + "/HERO.anb"), anb);
    }
    EXPECT_EQ(sceneView.quitRequested, 0);
}

// A motion file named with more characters than the motion data's name field holds still gives
// a character that loads, with that motion found in its data under the cut name.
TEST_F(CharacterEditor, AMotionWithALongFileNameBuildsAndPlays) {
    project_sources::WriteSegmentedSources(folder, "HERO");
    const std::string longName = "WALKING_ALONG_THE_RIVER_BANK"; // 28 characters
    fs::rename(folder + "/WALK.3ds", folder + "/" + longName + ".3ds");
    NewCharacter("HERO", IDC_TYPE_SEGMENTED, folder);
    ASSERT_EQ(project.layers[0].motionCount, 2);
    ASSERT_TRUE(BuildCharacter());
    EXPECT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes().back().text;
    const std::string script = ReadText(folder + "/HERO.mot");
    EXPECT_NE(script.find("MOTION_NAME " + longName.substr(0, 24) + "\n"), std::string::npos)
        << script;
    const CHR_CHARACTER* character = sceneView.instances[0].character;
    ASSERT_NE(character, nullptr) << "the built character loads";
    const CHR_LAYER& layer = character->type->layers[0];
    ASSERT_NE(layer.motions, nullptr);
    ASSERT_EQ(layer.motions->count, 2);
    for (int m = 0; m < 2; ++m)
        EXPECT_GE(layer.motions->motions[m].dataIndex, 0)
            << layer.motions->motions[m].name << " has its key frames";
}

// A segmented project whose motion has no 3DS file, or one that is not a 3DS scene, stops before
// anything is built with a message that says which; it goes on once the file is back.
TEST_F(CharacterEditor, AMissingOrDamaged3dsMotionStopsTheBuild) {
    NewSegmentedHero();
    const struct {
        const char* what;
        std::function<void()> spoil;
        const char* message;
    } cases[] = {
        {"missing", [&] { fs::remove(folder + "/RUN.3ds"); },
         "Cannot open file RUN.3ds\nThe character was not built."},
        {"cut short", [&] { fs::resize_file(folder + "/RUN.3ds", 20); },
         "The 3DS file RUN.3ds cannot be read: it is damaged or not a 3DS scene\nThe character "
         "was not built."},
        {"another format",
         [&] { std::ofstream(folder + "/RUN.3ds", std::ios::binary) << "BM not a scene at all"; },
         "The 3DS file RUN.3ds cannot be read: it is damaged or not a 3DS scene\nThe character "
         "was not built."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project_sources::WriteSegmentedSources(folder, "HERO");
        c.spoil();
        HeadlessAnswerNextBox(IDOK);
        EXPECT_FALSE(BuildCharacter());
        ASSERT_FALSE(HeadlessBoxes().empty());
        EXPECT_EQ(HeadlessBoxes().back().text, c.message);
        EXPECT_FALSE(fs::exists(folder + "/HERO.chr"));
        EXPECT_FALSE(fs::exists(folder + "/HERO.anm"));
        EXPECT_EQ(sceneView.quitRequested, 0);
    }
    project_sources::WriteSegmentedSources(folder, "HERO");
    EXPECT_TRUE(BuildCharacter());
}

// Step while paused moves the built character on by one tick and shows its frame; the frame the
// loop shows then starts again from 0.
TEST_F(CharacterEditor, StepMovesAPausedCharacterOnByOneTick) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    CHR_CHARACTER* character = sceneView.instances[0].character;
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(sceneView.paused, 1);
    const int before = character->frame;
    Command(IDM_STEP);
    EXPECT_EQ(character->frame, before + 1);
    Command(IDM_STEP);
    EXPECT_EQ(character->frame, before + 2);
    EXPECT_EQ(sceneView.paused, 1);
    EXPECT_EQ(sceneView.frame, 0.0f);
    RunFrames(3);
    EXPECT_EQ(character->frame, before + 2) << "paused, the loop does not advance it";
}

// A package whose character cannot load leaves the preview empty with a message, and the
// character system running for the next build.
TEST_F(CharacterEditor, AFailedLoadLeavesTheSystemRunningWithAnEmptySlot) {
    NewSegmentedHero();
    std::ofstream(folder + "/HERO.zdo", std::ios::binary) << "not an object";
    HeadlessAnswerNextBox(IDOK);
    EXPECT_TRUE(BuildCharacter());
    ASSERT_FALSE(HeadlessBoxes().empty());
    EXPECT_EQ(HeadlessBoxes().back().caption, "Character Load Error");
    EXPECT_EQ(sceneView.instances[0].character, nullptr);
    EXPECT_NE(chrTypes.types, nullptr) << "the character system runs";
    project_sources::WriteSegmentedSources(folder, "HERO");
    ASSERT_TRUE(BuildCharacter());
    EXPECT_NE(sceneView.instances[0].character, nullptr);
}

// Opening a project file that cannot be read says so and changes nothing.
TEST_F(CharacterEditor, ADamagedProjectFileIsRefusedOnOpen) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    std::ofstream(folder + "/BAD.cpj") << "BAD\n";
    HeadlessAnswerNextChooser(folder + "/BAD.cpj");
    HeadlessAnswerNextBox(IDOK);
    Command(IDM_OPEN);
    EXPECT_EQ(HeadlessBoxes().back().caption, "File Open Error");
    EXPECT_STREQ(project.name, "HERO");
    EXPECT_NE(sceneView.instances[0].character, nullptr) << "the preview stays";
}

// Opening a project whose package was never built (or was removed) names the missing package,
// and leaves neither the character shown before nor its motions in the "Motion:" box.
TEST_F(CharacterEditor, OpeningAProjectWithoutItsPackageSaysSoAndClearsThePreview) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    ASSERT_EQ(SendMessage(sceneView.motionCombo, CB_GETCOUNT, 0, 0), 2);
    const std::string other = folder + "/unbuilt";
    fs::create_directories(other);
    std::ofstream(other + "/ORC.cpj") << "ORC\n" << other << "\n0\n";
    HeadlessAnswerNextChooser(other + "/ORC.cpj");
    HeadlessAnswerNextBox(IDOK);
    Command(IDM_OPEN);
    ASSERT_FALSE(HeadlessBoxes().empty());
    EXPECT_EQ(HeadlessBoxes().back().caption, "Character Load Error");
    EXPECT_NE(HeadlessBoxes().back().text.find("its package ORC.CHR is not in the folder"),
              std::string::npos)
        << HeadlessBoxes().back().text;
    EXPECT_EQ(sceneView.instances[0].character, nullptr);
    EXPECT_EQ(SendMessage(sceneView.motionCombo, CB_GETCOUNT, 0, 0), 0)
        << "the motions of the character no longer shown";
}

// Opening a project whose package was cut short names the file the load stopped at and says
// that the package is damaged; the editor goes on with an empty view.
TEST_F(CharacterEditor, OpeningACutPackageSaysItIsDamaged) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    fs::resize_file(folder + "/HERO.chr", fs::file_size(folder + "/HERO.chr") / 2);
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    HeadlessAnswerNextBox(IDOK);
    Command(IDM_OPEN);
    ASSERT_FALSE(HeadlessBoxes().empty());
    EXPECT_EQ(HeadlessBoxes().back().caption, "Character Load Error");
    EXPECT_NE(HeadlessBoxes().back().text.find("The package HERO.CHR is damaged or incomplete"),
              std::string::npos)
        << HeadlessBoxes().back().text;
    EXPECT_EQ(sceneView.instances[0].character, nullptr);
    EXPECT_EQ(sceneView.quitRequested, 0);
}

// The background image chosen in Background Properties stays through Open and New, which start
// the preview afresh; a new project's view shows nothing of the project before it, and the sounds
// of its own folder are loaded.
TEST_F(CharacterEditor, OpenAndNewKeepTheBackgroundAndShowOnlyTheirOwnProject) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    TgaBuilder tga(2, 2, 24);
    for (int k = 0; k < 4; ++k) tga.Pixel({200, 40, 40, 255});
    const std::string image = folder + "/sky.tga";
    WriteBytes(image, tga.bytes);
    Command(IDM_BACKGROUND_PROPERTIES);
    HWND dialog = sceneView.backgroundDialog;
    ASSERT_NE(dialog, nullptr);
    HeadlessAnswerNextChooser(image);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    ASSERT_GE(sceneView.backgroundTexture, 0);

    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    ASSERT_NE(sceneView.instances[0].character, nullptr);
    EXPECT_GE(sceneView.backgroundTexture, 0) << "Open keeps the background image";

    const std::string other = folder + "/other";
    fs::create_directories(other);
    project_sources::WriteSkinnedSources(other, "ORC");
    project_sources::WriteSound(other);
    fs::remove(folder + "/step.wav");
    NewCharacter("ORC", IDC_TYPE_SKINNED, other);
    ASSERT_STREQ(project.name, "ORC");
    EXPECT_EQ(sceneView.instances[0].character, nullptr) << "HERO is no longer shown";
    EXPECT_EQ(SendMessage(sceneView.motionCombo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_GE(sceneView.backgroundTexture, 0) << "New keeps the background image";
    char sound[] = "step.wav";
    EXPECT_NE(SND_FindSample(sound), -1) << "the new folder's sound is loaded";
}

// New, wizard, Build, another New, Open of the first project, Build again, and shutdown with every
// allocation given back.
TEST_F(CharacterEditor, AWholeSessionEndsWithoutALeak) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    RunFrames(3);
    const std::string other = folder + "/other";
    fs::create_directories(other);
    project_sources::WriteSkinnedSources(other, "ORC");
    NewCharacter("ORC", IDC_TYPE_SKINNED, other);
    EXPECT_STREQ(project.name, "ORC");
    EXPECT_EQ(project.boxesComputed, 0) << "a new project measures its own boxes";
    // Open reads the project file of the folder it lies in, whatever its folder line says.
    std::ofstream(folder + "/HERO.cpj") << "HERO\n/somewhere/else\n1\n";
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    EXPECT_STREQ(project.name, "HERO");
    EXPECT_EQ(fs::path(project.folder), fs::path(folder));
    EXPECT_EQ(project.layerCount, 1);
    ASSERT_EQ(project.layers[0].motionCount, 2);
    EXPECT_STREQ(project.layers[0].motions[1].name, "WALK");
    EXPECT_EQ(project.boxesComputed, 0);
    ASSERT_NE(sceneView.instances[0].character, nullptr);
    EXPECT_EQ(chrTypes.count, 1) << "Open starts from an empty preview";
    ASSERT_TRUE(BuildCharacter());
    RunFrames(3);
    ShutDownWithoutALeak();
}

// Edit Layer, Edit Motions and the Motion List opened on one project follow New, Open and Build:
// each shows the project as it then is, or is closed.
TEST_F(CharacterEditor, TheProjectViewsFollowNewOpenAndBuild) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    Command(IDM_EDIT_LAYER);
    Command(IDM_EDIT_MOTIONS);
    Command(IDM_MOTION_LIST);
    HWND motions = characterEditor.editMotionsDialog;
    HWND tree = characterEditor.motionListWindow;
    ASSERT_TRUE(characterEditor.editLayerDialog && motions && tree);
    ASSERT_TRUE(HeadlessDo(motions, HeadlessStep::SelectIndex(IDC_MOTION_LIST, 1)));

    const std::string other = folder + "/other";
    fs::create_directories(other);
    project_sources::WriteSkinnedSources(other, "ORC");
    NewCharacter("ORC", IDC_TYPE_SKINNED, other);
    ASSERT_STREQ(project.name, "ORC");
    if (HWND layer = characterEditor.editLayerDialog) {
        EXPECT_EQ(HeadlessReadControl(layer, IDC_LAYER_MESH_FILE).text, "ORC.zdo");
    }
    EXPECT_EQ(HeadlessReadControl(motions, IDC_MOTION_LIST).items,
              (std::vector<std::string>{"0 - RUN", "1 - WALK"}));
    EXPECT_EQ(HeadlessTreeLines(tree),
              (std::vector<std::string>{"Layer 0", "  Motion 0: RUN", "  Motion 1: WALK"}));

    // The build resets the preview (Edit Layer closes) and reads the project back: Edit Motions
    // shows the project's values again, and the tree holds new items.
    ASSERT_TRUE(HeadlessDo(motions, HeadlessStep::SetTextOf(IDC_MOTION_NAME, "UNSTORED")));
    Command(IDM_EDIT_LAYER);
    const HTREEITEM before = project.layers[0].treeItem;
    Command(IDM_BUILD_CHARACTER);
    ASSERT_TRUE(fs::exists(other + "/ORC.chr"));
    EXPECT_EQ(characterEditor.editLayerDialog, nullptr);
    EXPECT_EQ(characterEditor.editMotionsDialog, motions);
    EXPECT_EQ(HeadlessReadControl(motions, IDC_MOTION_NAME).text, "WALK");
    EXPECT_NE(project.layers[0].treeItem, before);
    EXPECT_EQ(HeadlessTreeLines(tree).size(), 3u);

    // Open of the first project: its motions, the shown one held inside them.
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    ASSERT_STREQ(project.name, "HERO");
    EXPECT_EQ(HeadlessReadControl(motions, IDC_MOTION_LIST).items,
              (std::vector<std::string>{"0 - RUN", "1 - WALK"}));
    EXPECT_EQ(editMotions.shownMotion, 1);
    EXPECT_EQ(HeadlessReadControl(motions, IDC_MOTION_NAME).text, "WALK");
    EXPECT_EQ(HeadlessTreeLines(tree).size(), 3u);
}

} // namespace
