// The character editor as an artist uses it on the headless screen: commands of the tool bar and
// menus, the New Character Project wizard, Build Character on small projects made in code, the
// preview of what was built, and a whole session ending without a leak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <tuple>

#include "audio/sound_3d.h"
#include "chars/character.h"
#include "chars/character_types.h"
#include "engine/core/driver_table.h"
#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "engine/zdo_reader.h"
#include "import/zdo_writer.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "zdtest/box_texts.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/png_writer.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/event_dialogs.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/particle_templates.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/all_or_none.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/character_frame_scene.h"
#include "zdtest/image_builders.h"
#include "zdtest/tds_builder.h"
#include "zdtest/sound_support.h"
#include "zdtest/other_user.h"
#include "zdtest/second_disk.h"
#include "tools/scene_view/background_fog.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/png_writer.h"

namespace {

namespace fs = std::filesystem;

class CharacterEditor : public CharacterEditorTest {
  protected:
    // Runs the wizard: name, type button and folder, then OK. Boxes it shows are answered.
    void NewCharacter(const std::string& name, int typeButton, const std::string& dataFolder) {
        HeadlessAnswerNextFolder(dataFolder);
        HeadlessScriptDialog(IDD_NEW_CHARACTER, {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, name),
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
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
        return n;
    }
    // Pixels of the view that are not the background's black.
    static int LitPixels(const std::vector<DWORD>& pixels) {
        int n = 0;
        for (DWORD p : pixels) n += (p & 0xFFFFFF) != 0;
        return n;
    }
    // Every file of a folder (not its subfolders) with its bytes.
    static std::map<std::string, std::string> FolderFiles(const std::string& path) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(path))
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = ReadText(entry.path().string());
        return files;
    }
    // The text of the "Frame:" band.
    static std::string FrameBandText() {
        char text[32] = "";
        REBARBANDINFO band = {};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_TEXT;
        band.lpText = text;
        band.cch = sizeof text;
        SendMessage(sceneView.rebar, RB_GETBANDINFO, (WPARAM)characterEditor.frameBand,
                    (LPARAM)&band);
        return text;
    }
    // The name of the character type the preview shows, empty for none.
    static std::string ShownCharacter() {
        const CHR_CHARACTER* character = sceneView.instances[0].character;
        return character && character->type ? character->type->name : "";
    }
    // The BBOX lines of the character script.
    std::string BoxLines(const std::string& script) {
        const std::string text = ReadText(script);
        const size_t at = text.find("\nBBOXLAYER");
        return at == std::string::npos ? "" : text.substr(at);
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
        EXPECT_STREQ(characterEditor.project.name, "");
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing was written";
}

// A skinned project: the motions from the folder's ZDB files, the project file, the motion and
// character scripts; layer 0 names the character's files.
TEST_F(CharacterEditor, TheWizardSetsUpASkinnedProject) {
    project_sources::WriteSkinnedSources(folder, "HERO");
    NewCharacter("HERO", IDC_TYPE_SKINNED, folder);
    EXPECT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(characterEditor.project.type, PROJECT_TYPE_SKINNED);
    EXPECT_EQ(characterEditor.project.layerCount, 1);
    EXPECT_EQ(characterEditor.project.maxHealth, 100);
    const PROJECT_LAYER& layer = characterEditor.project.layers[0];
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
    const PROJECT_LAYER& layer = characterEditor.project.layers[0];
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
    ASSERT_EQ(CHR_LoadANM(&motion, (std::string(TAVRINE_PROGRAM_DIR) + "/particle.anm").c_str()),
              1);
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
    EXPECT_EQ(characterEditor.project.boxesComputed, 1);
    const std::string script = ReadText(folder + "/HERO.scr");
    EXPECT_NE(script.find("BBOXLAYER 0\nBBOXSEG 0\nBBOXMIN "), std::string::npos) << script;
    const CHR_BBOX& box = characterEditor.project.layers[0].boxes[0];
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

// A motion whose source is missing or damaged, or that has no name to find its source by, stops
// the build with a message before anything is written; the editor goes on and the old package
// stays as it was.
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
         [&] {
             std::ofstream(folder + "/WALK.zdb", std::ios::binary)
                 .write((const char*)damaged.data(), (std::streamsize)damaged.size());
         },
         "The zdb file WALK.zdb is damaged: its counts run past its end"},
        {"cut short", [&] { fs::resize_file(folder + "/WALK.zdb", 10); },
         "The zdb file WALK.zdb is damaged: its counts run past its end"},
        {"a motion without a name",
         [] { characterEditor.project.layers[0].motions[1].name[0] = 0; },
         "Motion 1 of layer 0 has no name (Edit Motions), so it names no source file: its key "
         "frames are read from the zdb file named after it. Give it the name of its file."},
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
        EXPECT_TRUE(ReadText(folder + "/HERO.chr") == package) << "the package is as it was";
        EXPECT_EQ(ReadText(folder + "/HERO.anb"), anb);
    }
    EXPECT_EQ(sceneView.quitRequested, 0);
}

// A motion file named with more characters than the motion data's name holds cannot name a
// motion: the wizard names it with the limit and writes nothing. A name of the limit's length
// builds, comes back whole from Open, and builds again from the opened project.
TEST_F(CharacterEditor, MotionNamesComeBackWholeFromTheFilesTheyAreWrittenTo) {
    project_sources::WriteSegmentedSources(folder, "HERO");
    const std::string tooLong = "averylongmotionname_walkcycle"; // 29 characters
    fs::rename(folder + "/WALK.3ds", folder + "/" + tooLong + ".3ds");
    HeadlessAnswerNextFolder(folder);
    HeadlessAnswerNextBox(IDOK);
    HeadlessScriptDialog(IDD_NEW_CHARACTER,
                         {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                          HeadlessStep::ClickOn(IDC_TYPE_SEGMENTED),
                          HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk(),
                          HeadlessStep::Call([](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); }),
                          HeadlessStep::PressCancel()});
    Command(IDM_NEW_CHARACTER);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes().back().caption, "Creation Error");
    EXPECT_EQ(HeadlessBoxes().back().text,
              "These motion files cannot name a motion of the character, whose motions are named "
              "after their files:\n" +
                  tooLong + ".3ds: The name of a motion holds at most 24 characters: " + tooLong +
                  " has 29. Give it a shorter name.\nRename them; nothing was written.");
    EXPECT_STREQ(characterEditor.project.name, "");
    EXPECT_FALSE(fs::exists(folder + "/HERO.cpj"));
    EXPECT_FALSE(fs::exists(folder + "/HERO.mot"));

    const std::string longest = "WALKING_ALONG_THE_RIVERS"; // 24 characters
    fs::rename(folder + "/" + tooLong + ".3ds", folder + "/" + longest + ".3ds");
    NewCharacter("HERO", IDC_TYPE_SEGMENTED, folder);
    ASSERT_EQ(characterEditor.project.layers[0].motionCount, 2);
    ASSERT_TRUE(BuildCharacter());
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    ASSERT_EQ(characterEditor.project.layers[0].motionCount, 2);
    EXPECT_EQ(std::string(characterEditor.project.layers[0].motions[1].name), longest);
    ASSERT_TRUE(BuildCharacter()) << "the opened project finds its motion's file";
    EXPECT_EQ(HeadlessBoxes().size(), 1u) << HeadlessBoxes().back().text;
    const CHR_LAYER& layer = sceneView.instances[0].character->type->layers[0];
    for (int m = 0; m < 2; ++m)
        EXPECT_GE(layer.motions->motions[m].dataIndex, 0)
            << layer.motions->motions[m].name << " has its key frames";
}

// A segmented project whose motion has no 3DS file, or one that is not a 3DS scene, or that has
// no name to find its 3DS file by, stops before anything is built with a message that says which;
// it goes on once the file (or the name) is back.
TEST_F(CharacterEditor, AMissingOrDamaged3dsMotionStopsTheBuild) {
    NewSegmentedHero();
    const PROJECT_MOTION walk = characterEditor.project.layers[0].motions[1];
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
        {"a motion without a name",
         [] { characterEditor.project.layers[0].motions[1].name[0] = 0; },
         "Motion 1 of layer 0 has no name (Edit Motions), so it names no source file: its key "
         "frames are read from the 3DS file named after it. Give it the name of its file.\nThe "
         "character was not built."},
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
    characterEditor.project.layers[0].motions[1] = walk;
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

// A first build whose character cannot load leaves the preview empty with a message and no
// package, and the character system running for the next build.
TEST_F(CharacterEditor, AFailedLoadLeavesTheSystemRunningWithAnEmptySlot) {
    NewSegmentedHero();
    std::ofstream(folder + "/HERO.zdo", std::ios::binary) << "not an object";
    EXPECT_FALSE(BuildCharacter());
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes().back().caption, "Build Error");
    EXPECT_EQ(HeadlessBoxes().back().text,
              "The built character does not load: Cannot load zdo file (HERO.zdo).\nNo package "
              "was written.");
    EXPECT_FALSE(fs::exists(folder + "/HERO.chr"));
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
    EXPECT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_NE(sceneView.instances[0].character, nullptr) << "the preview stays";
}

// Opening a project whose package was never built (or was removed) names the missing package,
// and the project open before stays, its character and motions shown.
TEST_F(CharacterEditor, OpeningAProjectWithoutItsPackageSaysSoAndKeepsTheOpenProject) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    ASSERT_EQ(SendMessage(sceneView.motionCombo, CB_GETCOUNT, 0, 0), 2);
    const std::string other = folder + "/unbuilt";
    fs::create_directories(other);
    std::ofstream(other + "/ORC.cpj") << "ORC\n" << other << "\n0\n";
    HeadlessAnswerNextChooser(other + "/ORC.cpj");
    Command(IDM_OPEN);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes().back().caption, "File Open Error");
    EXPECT_NE(HeadlessBoxes().back().text.find("its package ORC.chr is not in the folder"),
              std::string::npos)
        << HeadlessBoxes().back().text;
    EXPECT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(ShownCharacter(), "HERO");
    EXPECT_EQ(SendMessage(sceneView.motionCombo, CB_GETCOUNT, 0, 0), 2);
}

// Opening a project whose package was cut short names the file the load stopped at; the view,
// which showed that package, stays empty rather than failing again.
TEST_F(CharacterEditor, OpeningACutPackageSaysWhyItDoesNotLoad) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    fs::resize_file(folder + "/HERO.chr", fs::file_size(folder + "/HERO.chr") / 2);
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes().back().caption, "File Open Error");
    EXPECT_NE(HeadlessBoxes().back().text.find("The character HERO could not be opened: "),
              std::string::npos)
        << HeadlessBoxes().back().text;
    EXPECT_EQ(sceneView.instances[0].character, nullptr);
    EXPECT_STREQ(characterEditor.project.name, "HERO");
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
    ASSERT_STREQ(characterEditor.project.name, "ORC");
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
    EXPECT_STREQ(characterEditor.project.name, "ORC");
    EXPECT_EQ(characterEditor.project.boxesComputed, 0) << "a new project measures its own boxes";
    // Open reads the project file of the folder it lies in, whatever its folder line says.
    std::ofstream(folder + "/HERO.cpj") << "HERO\n/somewhere/else\n1\n";
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    EXPECT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(fs::path(characterEditor.project.folder), fs::path(folder));
    EXPECT_EQ(characterEditor.project.layerCount, 1);
    ASSERT_EQ(characterEditor.project.layers[0].motionCount, 2);
    EXPECT_STREQ(characterEditor.project.layers[0].motions[1].name, "WALK");
    EXPECT_EQ(characterEditor.project.boxesComputed, 0);
    ASSERT_NE(sceneView.instances[0].character, nullptr);
    EXPECT_EQ(chrTypes.count, 1) << "Open starts from an empty preview";
    ASSERT_TRUE(BuildCharacter());
    RunFrames(3);
    ShutDownWithoutALeak();
}

// Shutdown puts the editor's record back through its one reset: the project, what the dialogs
// kept and the "Frame:" band go with the run.
TEST_F(CharacterEditor, ShutdownPutsTheRecordBackToItsStartValues) {
    snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "%s", "HERO");
    snprintf(characterEditor.pickedFolder, sizeof characterEditor.pickedFolder, "%s", "/data");
    characterEditor.addingEvent = true;
    ASSERT_GE(characterEditor.frameBand, 0);
    ShutDownWithoutALeak();
    EXPECT_STREQ(characterEditor.project.name, "");
    EXPECT_STREQ(characterEditor.pickedFolder, "");
    EXPECT_FALSE(characterEditor.addingEvent);
    EXPECT_EQ(characterEditor.frameBand, -1);
    EXPECT_FALSE(characterEditor.characterSystemRunning);
}

// Once the editor has shut down and its window is gone, the scene view it shares is back at its
// start values too: no handle of a destroyed control, no procedure it had, no slot of the last
// run; and the next start finds its slot tables empty.
TEST_F(CharacterEditor, TheSceneViewEndsAtItsStartValuesWithTheWindow) {
    ASSERT_NE(sceneView.rebar, nullptr);
    ASSERT_NE(sceneView.motionComboProc, nullptr);
    sceneView.instances[3].used = 1;
    sceneView.objectFiles[2].kind = OBJECT_FILE_CHARACTER;
    snprintf(sceneView.currentFilePath, sizeof sceneView.currentFilePath, "%s", "HERO.chr");
    sceneView.backgroundTexture = 4;
    ShutDownWithoutALeak();
    StopHeadlessCharacterEditor(module, false);
    module = nullptr;
    EXPECT_EQ(sceneView.rebar, nullptr);
    EXPECT_EQ(sceneView.toolbar, nullptr);
    EXPECT_EQ(sceneView.motionCombo, nullptr);
    EXPECT_EQ(sceneView.motionComboProc, nullptr);
    EXPECT_EQ(sceneView.userCamera, nullptr);
    EXPECT_EQ(sceneView.instances[3].used, 0);
    EXPECT_EQ(sceneView.objectFiles[2].kind, OBJECT_FILE_EMPTY);
    EXPECT_STREQ(sceneView.currentFilePath, "");
    EXPECT_EQ(sceneView.backgroundTexture, -1);
    EXPECT_EQ(characterEditor.frameBand, -1);

    sceneView.instances[5].used = 1;
    sceneView.objectFiles[7].kind = OBJECT_FILE_OBJECT;
    module = StartHeadlessCharacterEditor(TAVRINE_PROGRAM_DIR);
    ASSERT_NE(module, nullptr);
    running = true;
    EXPECT_EQ(sceneView.instances[5].used, 0);
    EXPECT_EQ(sceneView.objectFiles[7].kind, OBJECT_FILE_EMPTY);
    EXPECT_NE(sceneView.rebar, nullptr);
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
    ASSERT_STREQ(characterEditor.project.name, "ORC");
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
    const HTREEITEM before = characterEditor.project.layers[0].treeItem;
    Command(IDM_BUILD_CHARACTER);
    ASSERT_TRUE(fs::exists(other + "/ORC.chr"));
    EXPECT_EQ(characterEditor.editLayerDialog, nullptr);
    EXPECT_EQ(characterEditor.editMotionsDialog, motions);
    EXPECT_EQ(HeadlessReadControl(motions, IDC_MOTION_NAME).text, "WALK");
    EXPECT_NE(characterEditor.project.layers[0].treeItem, before);
    EXPECT_EQ(HeadlessTreeLines(tree).size(), 3u);

    // Open of the first project: its motions, the shown one held inside them.
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    ASSERT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(HeadlessReadControl(motions, IDC_MOTION_LIST).items,
              (std::vector<std::string>{"0 - RUN", "1 - WALK"}));
    EXPECT_EQ(characterEditor.editMotions.shownMotion, 1);
    EXPECT_EQ(HeadlessReadControl(motions, IDC_MOTION_NAME).text, "WALK");
    EXPECT_EQ(HeadlessTreeLines(tree).size(), 3u);
}

// Open of a project whose package does not load (missing, cut short, or holding no layers)
// changes nothing: the open project, its record and its preview stay, and the next Build writes
// that project only, leaving every file of the other project's folder as it was, byte for byte.
TEST_F(CharacterEditor, AFailedOpenChangesNothingAndTheNextBuildWritesOnlyTheOpenProject) {
    const std::string orc = folder + "/orc", hero = folder + "/hero";
    fs::create_directories(orc);
    fs::create_directories(hero);
    project_sources::WriteSegmentedSources(orc, "ORC");
    NewCharacter("ORC", IDC_TYPE_SEGMENTED, orc);
    ASSERT_TRUE(BuildCharacter());
    project_sources::WriteSegmentedSources(hero, "HERO");
    NewCharacter("HERO", IDC_TYPE_SEGMENTED, hero);
    ASSERT_TRUE(BuildCharacter());
    const auto kept = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
    JmxBuilder empty;
    empty.Entry("ORC.SCR", "# Character Script File\nNUM_LAYERS 0\n\n");
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {"package missing", [&] { fs::remove(orc + "/ORC.chr"); },
         "its package ORC.chr is not in the folder"},
        {"package cut short",
         [&] {
             project_sources::WriteSegmentedSources(orc, "ORC");
             fs::copy_file(hero + "/HERO.chr", orc + "/ORC.chr");
             fs::resize_file(orc + "/ORC.chr", 40);
         },
         "could not be opened: "},
        {"package without layers", [&] { empty.Save(orc + "/ORC.chr"); },
         "its package holds no layers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        const std::map<std::string, std::string> orcFiles = FolderFiles(orc);
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(orc + "/ORC.cpj");
        Command(IDM_OPEN);
        ASSERT_GT(HeadlessBoxes().size(), boxes);
        EXPECT_EQ(HeadlessBoxes()[boxes].caption, "File Open Error");
        EXPECT_NE(HeadlessBoxes()[boxes].text.find("The character ORC could not be opened"),
                  std::string::npos)
            << HeadlessBoxes()[boxes].text;
        EXPECT_NE(HeadlessBoxes()[boxes].text.find(c.reason), std::string::npos)
            << HeadlessBoxes()[boxes].text;
        EXPECT_EQ(memcmp(kept.get(), &characterEditor.project, sizeof characterEditor.project), 0)
            << "the record is as it was";
        EXPECT_EQ(ShownCharacter(), "HERO") << "the open project's preview is back";
        ASSERT_TRUE(BuildCharacter());
        EXPECT_EQ(FolderFiles(orc), orcFiles) << "no file of the project not open changed";
        EXPECT_EQ(Entries(hero + "/HERO.chr").back(), "HERO.SCR");
    }
}

// A project without layers (what a failed Open used to leave) is not built: nothing is written.
TEST_F(CharacterEditor, AProjectWithoutLayersIsNotBuilt) {
    ClearCharacterProject();
    strcpy(characterEditor.project.name, "EMPTY");
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
             folder.c_str());
    EXPECT_FALSE(BuildCharacter());
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes().back().caption, "Build Error");
    EXPECT_NE(HeadlessBoxes().back().text.find("has no layers"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(folder));
}

// Build writes no file it does not own: a project whose fields name sources (as one opened from
// a package may) is refused with the field and the reason before anything is written, and every
// file of the folder, sources and package, stays byte for byte.
TEST_F(CharacterEditor, BuildWritesNoFileItDoesNotOwn) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    CHARACTER_PROJECT& p = characterEditor.project;
    const std::string notBuilt = "\nThe character was not built.";
    const struct {
        const char* name;
        std::function<void()> nameFiles;
        std::string message;
    } cases[] = {
        {"the Motion File names a motion's source",
         [&] { strcpy(p.layers[0].motionFile, "RUN.3ds"); },
         "The Motion File of layer 0 (Edit Layer), RUN.3ds, is not a .mot file: Build writes the "
         "layer's motion script into it, so it takes only a name ending in .mot that no other "
         "file of the character has."},
        {"the Particle File names the mesh", [&] { strcpy(p.layers[0].particleFile, "HERO.zdo"); },
         "The Particle File of layer 0 (Edit Layer), HERO.zdo, is not a .zdt file: Build writes "
         "the layer's particle definitions into it, so it takes only a name ending in .zdt that "
         "no other file of the character has. HERO.zdo is the Mesh File of layer 0 (Edit "
         "Layer)."},
        {"a particle material's mesh is the layer's motion script",
         [&] {
             PROJECT_PARTICLE_MATERIAL& fire = p.layers[0].particleMaterials[0];
             p.layers[0].particleMaterialCount = 1;
             strcpy(fire.name, "FIRE");
             strcpy(fire.meshFile, "hero.mot");
             fire.isMesh = 1;
         },
         "The Motion File of layer 0 (Edit Layer), HERO.mot, is also the Mesh of particle "
         "material 0 (FIRE) of layer 0: Build writes the layer's motion script into it and would "
         "write over that file. Give it a name of its own."},
        {"two layers with other motions share a motion script",
         [&] {
             p.layerCount = 2;
             p.layers[1] = p.layers[0];
             p.layers[1].motionCount = 1;
             strcpy(p.layers[1].particleFile, "HERO1.zdt");
             strcpy(p.layers[1].animationFile, "");
         },
         "The Motion File of layer 0 (Edit Layer), HERO.mot, is also the Motion File of layer 1 "
         "(Edit Layer): Build would write the one over the other. Give each a name of its own."},
    };
    const auto kept = std::make_unique<CHARACTER_PROJECT>(p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.nameFiles();
        const std::map<std::string, std::string> files = FolderFiles(folder);
        const size_t boxes = HeadlessBoxes().size();
        EXPECT_FALSE(BuildCharacter());
        EXPECT_TRUE(FolderFiles(folder) == files) << "every file is as it was, byte for byte";
        EXPECT_FALSE(fs::exists(folder + "/HERO.ch$"));
        p = *kept;
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().caption, "Build Error");
        EXPECT_EQ(HeadlessBoxes().back().text, c.message + notBuilt);
    }
    ASSERT_TRUE(BuildCharacter()) << "the project as it was builds";
}

// A build whose character would not load, or does not, leaves the package that worked, byte for
// byte, shown in the preview, and says once which file or value stopped it; nothing of the build
// is left behind, and the next build once the fault is mended replaces the package.
TEST_F(CharacterEditor, ABuildThatDoesNotLoadKeepsThePackageThatWorked) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    TdsFile twoBoxes;
    for (const char* name : {"box", "lid"}) {
        TdsObject object;
        object.name = name;
        object.meshes.push_back(TdsGridMesh(1, 1));
        twoBoxes.objects.push_back(object);
    }
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    PROJECT_MOTION& walk = layer.motions[1];
    const struct {
        const char* name;
        std::function<void()> spoil, mend;
        std::vector<std::string> messages;
    } cases[] = {
        {"a mesh that does not open",
         [&] { strcpy(layer.meshFile, "missing.zdo"); },
         [&] { strcpy(layer.meshFile, "HERO.zdo"); },
         {"The Mesh File of layer 0 (Edit Layer), missing.zdo, is not in the character's "
          "folder " +
          folder + ".\nThe character was not built."}},
        {"a motion with more segments than its mesh",
         [&] { TdsSave(folder + "/RUN.3ds", twoBoxes.Build()); },
         [&] { project_sources::WriteSegmentedSources(folder, "HERO"); },
         {"The motion file RUN.3ds has 2 objects, but HERO.zdo has only 1 segment: each object "
          "of a motion moves one segment, so the character would not load\nThe character was "
          "not built."}},
        {"a trail that names segment 2 of a mesh of one",
         [&] {
             walk.eventCount = 1;
             walk.events[0] = PROJECT_EVENT{};
             walk.events[0].type = PROJECT_EVENT_TRAIL;
             walk.events[0].trail = {1, 2, 0, 0, 0};
         },
         [&] { walk.eventCount = 0; },
         {"The built character does not load: Event 0 of motion WALK names no segment "
          "(HERO.mot).\nHERO.chr was kept as it was."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string package = ReadText(folder + "/HERO.chr");
        c.spoil();
        const size_t before = HeadlessBoxes().size();
        EXPECT_FALSE(BuildCharacter());
        std::vector<std::string> shown;
        for (size_t i = before; i < HeadlessBoxes().size(); ++i)
            shown.push_back(HeadlessBoxes()[i].text);
        EXPECT_EQ(shown, c.messages);
        EXPECT_TRUE(ReadText(folder + "/HERO.chr") == package) << "the package is as it was";
        EXPECT_EQ(ShownCharacter(), "HERO") << "the package that works is shown";
        EXPECT_FALSE(fs::exists(folder + "/HERO.ch$"));
        c.mend();
        ASSERT_TRUE(BuildCharacter());
        EXPECT_EQ(ShownCharacter(), "HERO");
    }
}

// Boxes are measured from the transformed vertices without drawing anything, and they are the
// boxes that drawing every sampled frame gives, bit for bit: an MD2 character over all the
// frames of its motion, with an emitter of twenty sparks starting on its first frame.
TEST_F(CharacterEditor, BoxesAreMeasuredWithoutDrawingAndAreTheDrawnOnes) {
    project_sources::WriteMd2Sources(folder, "FAERIE", 6);
    character_frame::WriteSpark(folder + "/spark.tga");
    HeadlessAnswerNextFolder(folder);
    HeadlessScriptDialog(IDD_NEW_CHARACTER,
                         {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "FAERIE"),
                          HeadlessStep::ClickOn(IDC_TYPE_MD2),
                          HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk()});
    Command(IDM_NEW_CHARACTER);
    ASSERT_EQ(characterEditor.project.type, PROJECT_TYPE_MD2);
    character_frame::AddEmitter(20);
    ASSERT_TRUE(BuildCharacter());
    CHR_CHARACTER* character = sceneView.instances[0].character;
    ASSERT_NE(character, nullptr);
    static int draws;
    draws = 0;
    void (*draw)(ZD_ENTITY*) = zdRenderLinks.drawEntity;
    zdRenderLinks.drawEntity = [](ZD_ENTITY*) { ++draws; };
    ComputeCharacterBoxes();
    zdRenderLinks.drawEntity = draw;
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(characterEditor.project.boxSegments[0], 1);
    const CHR_BBOX measured = characterEditor.project.layers[0].boxes[0];
    EXPECT_GT(measured.maxX - measured.minX, 500.0f) << "the band is 600 units wide";

    // The same frames drawn one by one, as the preview would draw them, with the sparks.
    ZD_SetTransformMode(0);
    ZD_OBJECT* mesh = character->type->layers[0].mesh;
    mesh->segments[0].flags |= ZD_SEGMENT_NEVER_CULL;
    const ZD_MATRIX view = zdCameraState.viewMatrix;
    ZD_MatrixIdentity(&zdCameraState.viewMatrix);
    CHR_SetMotion(character, 0);
    auto drawFrame = [&] {
        ZD_BeginFrame();
        CHR_AnimateCharacter(character, 1);
        CHR_DrawCharacter(character);
        CHR_UpdateEmitters(1);
        CHR_UpdateParticles(1);
        zdDriver.ZD_EndScene();
    };
    drawFrame();
    CHR_BBOX drawn = {};
    SegmentBox(&drawn, &mesh->segments[0]);
    const int frames = characterEditor.project.layers[0].motions[0].endFrame -
                       characterEditor.project.layers[0].motions[0].startFrame;
    ASSERT_EQ(frames, 59);
    for (int f = 0; f < frames; ++f) {
        drawFrame();
        CHR_BBOX box = drawn;
        SegmentBox(&box, &mesh->segments[0]);
        drawn.minX = std::min(drawn.minX, box.minX), drawn.maxX = std::max(drawn.maxX, box.maxX);
        drawn.minY = std::min(drawn.minY, box.minY), drawn.maxY = std::max(drawn.maxY, box.maxY);
        drawn.minZ = std::min(drawn.minZ, box.minZ), drawn.maxZ = std::max(drawn.maxZ, box.maxZ);
    }
    zdCameraState.viewMatrix = view;
    EXPECT_GT(chrParticlePool.liveCount, 0) << "the sparks flew while the frames were drawn";
    const float measuredSides[6] = {measured.minX, measured.maxX, measured.minY,
                                    measured.maxY, measured.minZ, measured.maxZ};
    const float drawnSides[6] = {drawn.minX, drawn.maxX, drawn.minY,
                                 drawn.maxY, drawn.minZ, drawn.maxZ};
    EXPECT_EQ(memcmp(measuredSides, drawnSides, sizeof measuredSides), 0);
}

// Boxes once measured stay in the script through a build that did not load, and are measured
// again once the mesh changed.
TEST_F(CharacterEditor, MeasuredBoxesStayInTheScriptUntilTheMeshChanges) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const std::string script = folder + "/HERO.scr";
    const std::string measured = BoxLines(script);
    ASSERT_NE(measured.find("BBOXSEG 0\nBBOXMIN "), std::string::npos) << measured;
    PROJECT_MOTION& walk = characterEditor.project.layers[0].motions[1];
    walk.eventCount = 1;
    walk.events[0] = PROJECT_EVENT{};
    walk.events[0].type = PROJECT_EVENT_TRAIL;
    walk.events[0].trail = {1, 2, 0, 0, 0};
    EXPECT_FALSE(BuildCharacter());
    walk.eventCount = 0;
    ASSERT_TRUE(BuildCharacter());
    EXPECT_EQ(BoxLines(script), measured);
    ASSERT_TRUE(BuildCharacter());
    EXPECT_EQ(BoxLines(script), measured);
    // The box twice as large: the boxes follow it.
    ZD_OBJECT* mesh = LoadZDO((folder + "/HERO.zdo").c_str(), 0);
    ASSERT_NE(mesh, nullptr);
    for (int v = 0; v < mesh->segments[0].vertexCount; ++v) {
        mesh->segments[0].vertices[v].x *= 2;
        mesh->segments[0].vertices[v].y *= 2;
    }
    ASSERT_TRUE(SaveZDO((folder + "/HERO.zdo").c_str(), mesh, ZD_SAVE_SOFTWARE));
    ZD_FreeObject(mesh);
    const float width = characterEditor.project.layers[0].boxes[0].maxX -
                        characterEditor.project.layers[0].boxes[0].minX;
    ASSERT_TRUE(BuildCharacter());
    EXPECT_NE(BoxLines(script), measured);
    EXPECT_NEAR(characterEditor.project.layers[0].boxes[0].maxX -
                    characterEditor.project.layers[0].boxes[0].minX,
                2 * width, 1.0f);
}

// What the event dialogs store comes back from Build and Open as it was stored: a colour channel
// beyond 0 to 255 is refused naming its field, and so is a damage beyond what the engine's real
// holds exactly; the largest damage it holds is kept whole.
TEST_F(CharacterEditor, EventValuesComeBackFromBuildAndOpenAsStored) {
    NewSegmentedHero();
    characterEditor.project.currentMotion = 1;
    HeadlessScriptDialog(IDD_TRAIL_COLOR_EVENT,
                         {HeadlessStep::SetTextOf(IDC_TRAIL_RED, "300"),
                          HeadlessStep::SetTextOf(IDC_TRAIL_BLUE, "-1"), HeadlessStep::PressOk(),
                          HeadlessStep::Call([](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); }),
                          HeadlessStep::SetTextOf(IDC_TRAIL_RED, "200"), HeadlessStep::PressOk(),
                          HeadlessStep::SetTextOf(IDC_TRAIL_BLUE, "1"), HeadlessStep::PressOk()});
    Command(IDM_CHANGE_TRAIL_COLOR);
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "R (red) must be a whole number from 0 to 255.");
    EXPECT_EQ(HeadlessBoxes()[1].text, "B (blue) must be a whole number from 0 to 255.");
    HeadlessScriptDialog(
        IDD_COLLISION_EVENT,
        {HeadlessStep::SetTextOf(IDC_COLLISION_DAMAGE, "99999999999999"), HeadlessStep::PressOk(),
         HeadlessStep::SetTextOf(IDC_COLLISION_DAMAGE, "16777216"), HeadlessStep::PressOk()});
    Command(IDM_ADD_COLLISION);
    ASSERT_EQ(HeadlessBoxes().size(), 3u);
    EXPECT_EQ(HeadlessBoxes()[2].text, "Damage must be a whole number from -16777216 to 16777216.");
    const PROJECT_MOTION& walk = characterEditor.project.layers[0].motions[1];
    ASSERT_EQ(walk.eventCount, 2);
    EXPECT_EQ(walk.events[0].trailColor.red, 200);
    EXPECT_EQ(walk.events[0].trailColor.blue, 1);
    EXPECT_EQ(walk.events[1].collision.damage, PROJECT_EXACT_REAL_LIMIT);
    ASSERT_TRUE(BuildCharacter());
    const std::string motions = ReadText(folder + "/HERO.mot");
    EXPECT_NE(motions.find("EVENT_COLOR 200 0 1\n"), std::string::npos) << motions;
    EXPECT_NE(motions.find("EVENT_DAMAGE 16777216\n"), std::string::npos) << motions;
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    const PROJECT_MOTION& opened = characterEditor.project.layers[0].motions[1];
    ASSERT_EQ(opened.eventCount, 2);
    EXPECT_EQ(opened.events[0].trailColor.red, 200);
    EXPECT_EQ(opened.events[0].trailColor.green, 0);
    EXPECT_EQ(opened.events[0].trailColor.blue, 1);
    EXPECT_EQ(opened.events[1].collision.damage, PROJECT_EXACT_REAL_LIMIT);
    ASSERT_TRUE(BuildCharacter());
    EXPECT_EQ(ReadText(folder + "/HERO.mot"), motions) << "the next build writes the same";
}

// Settings that would make a broken character are refused in their dialog with a message
// naming the field, and the dialog stays open: a rotation or scale that is no number or beyond
// what its line holds, a scale the script would write as 0 or below, a health the engine's real
// would not hold exactly,
// an active trail whose segment or vertex the built mesh lacks, and an event frame the motion
// never plays.
TEST_F(CharacterEditor, SettingsThatMakeABrokenCharacterAreRefusedInTheirDialog) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    characterEditor.project.currentMotion = 0; // RUN, frames 0 to 20
    const int vertices =
        sceneView.instances[0].character->type->layers[0].mesh->segments[0].vertexCount;
    const std::string lastVertex = std::to_string(vertices - 1);
    const struct {
        const char* name;
        int command, templateId, control;
        std::string typed, message;
    } cases[] = {
        {"rotation beyond a real", IDM_CHARACTER_SETTINGS, IDD_CHARACTER_SETTINGS, IDC_ROTATION_Z,
         "1e40", "Rotation z must be a number from -1000000 to 1000000."},
        {"rotation no number at all", IDM_CHARACTER_SETTINGS, IDD_CHARACTER_SETTINGS,
         IDC_ROTATION_X, "inf", "Rotation x must be a number from -1000000 to 1000000."},
        {"health beyond what the engine's real holds exactly", IDM_CHARACTER_SETTINGS,
         IDD_CHARACTER_SETTINGS, IDC_MAX_HEALTH, "99999999999",
         "Max Health must be a whole number from -16777216 to 16777216."},
        {"scale 0", IDM_CHARACTER_SETTINGS, IDD_CHARACTER_SETTINGS, IDC_SCALE_X, "0",
         "Scale x must be a number from 0.000001 to 1000000."},
        {"scale -1", IDM_CHARACTER_SETTINGS, IDD_CHARACTER_SETTINGS, IDC_SCALE_Y, "-1",
         "Scale y must be a number from 0.000001 to 1000000."},
        // The script's six decimals would write it as 0.
        {"scale too small for the script", IDM_CHARACTER_SETTINGS, IDD_CHARACTER_SETTINGS,
         IDC_SCALE_Z, "0.0000004", "Scale z must be a number from 0.000001 to 1000000."},
        {"trail segment 2 of one", IDM_CHANGE_TRAIL_STATE, IDD_TRAIL_STATE_EVENT,
         IDC_TRAIL_SEGMENT2, "2",
         "Segment 2 names no segment of the layer's mesh HERO.zdo: its segments are 0 to 0."},
        {"trail vertex beyond the segment", IDM_CHANGE_TRAIL_STATE, IDD_TRAIL_STATE_EVENT,
         IDC_TRAIL_VERTEX1, std::to_string(vertices),
         "Vertex 1 names no vertex of segment 0 of the layer's mesh: its vertices are 0 to " +
             lastVertex + "."},
        {"frame after the motion", IDM_CHANGE_SPEED, IDD_SPEED_EVENT, IDC_EVENT_FRAME, "21",
         "Frame Number must be a frame of the motion RUN, from 0 to 20: at another frame the "
         "event would never happen."},
        {"emitter location no number", IDM_ADD_EMITTER, IDD_EMITTER_EVENT, IDC_EMITTER_LOCATION_X,
         "nan", "Emitter Location x must be a number from -1000000 to 1000000."},
    };
    const CHARACTER_PROJECT& p = characterEditor.project;
    const std::vector<float> settings = {p.scale[0],    p.scale[1],    p.scale[2],
                                         p.rotation[0], p.rotation[1], p.rotation[2]};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeadlessStep> steps;
        if (c.templateId == IDD_TRAIL_STATE_EVENT)
            steps.push_back(HeadlessStep::ClickOn(IDC_TRAIL_ACTIVE));
        const int control = c.control;
        steps.insert(steps.end(),
                     {HeadlessStep::SetTextOf(c.control, c.typed), HeadlessStep::PressOk(),
                      HeadlessStep::Call([control](HWND dialog) {
                          EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
                          EXPECT_EQ(GetFocus(), GetDlgItem(dialog, control));
                      }),
                      HeadlessStep::PressCancel()});
        HeadlessScriptDialog(c.templateId, steps);
        const size_t before = HeadlessBoxes().size();
        Command(c.command);
        ASSERT_EQ(HeadlessBoxes().size(), before + 1);
        EXPECT_EQ(HeadlessBoxes().back().text, c.message);
        EXPECT_EQ((std::vector<float>{p.scale[0], p.scale[1], p.scale[2], p.rotation[0],
                                      p.rotation[1], p.rotation[2]}),
                  settings)
            << "nothing was stored";
        EXPECT_EQ(p.maxHealth, 100);
        EXPECT_EQ(p.layers[0].motions[0].eventCount, 0) << "nothing was added";
    }
    // Within range, and text that is no number (which reads as 0), is taken.
    HeadlessScriptDialog(IDD_CHARACTER_SETTINGS,
                         {HeadlessStep::SetTextOf(IDC_ROTATION_Z, "45"),
                          HeadlessStep::SetTextOf(IDC_ROTATION_X, "abc"),
                          HeadlessStep::SetTextOf(IDC_SCALE_X, "2.5"), HeadlessStep::PressOk()});
    Command(IDM_CHARACTER_SETTINGS);
    EXPECT_EQ(characterEditor.project.rotation[2], 45.0f);
    EXPECT_EQ(characterEditor.project.rotation[0], 0.0f);
    EXPECT_EQ(characterEditor.project.scale[0], 2.5f);
    HeadlessScriptDialog(IDD_TRAIL_STATE_EVENT,
                         {HeadlessStep::ClickOn(IDC_TRAIL_ACTIVE),
                          HeadlessStep::SetTextOf(IDC_TRAIL_VERTEX2, lastVertex),
                          HeadlessStep::SetTextOf(IDC_EVENT_FRAME, "20"), HeadlessStep::PressOk()});
    Command(IDM_CHANGE_TRAIL_STATE);
    ASSERT_EQ(characterEditor.project.layers[0].motions[0].eventCount, 1);
    EXPECT_EQ(characterEditor.project.layers[0].motions[0].events[0].trail.vertex2, vertices - 1);
    ASSERT_TRUE(BuildCharacter()) << "the trail's ends are on the mesh";
}

// Particle textures that the package would lack or that do not load, and a material without its
// texture or mesh, stop the build before anything is written, naming the material, the file and
// what is wrong with it.
TEST_F(CharacterEditor, ParticleTexturesTheBuildCannotPackOrLoadStopIt) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const std::string package = ReadText(folder + "/HERO.chr");
    BmpBuilder bmp(2, 2, 24);
    bmp.rows = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
    WriteBytes(folder + "/spark.bmp", bmp.Build());
    TgaBuilder grey(2, 2, 8, 3);
    grey.bytes.insert(grey.bytes.end(), {9, 9, 9, 9});
    WriteBytes(folder + "/grey.tga", grey.bytes);
    TgaBuilder cut(8, 8, 24);
    WriteBytes(folder + "/cut.tga", cut.bytes); // the header alone
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.particleMaterialCount = 1;
    strcpy(layer.particleMaterials[0].name, "spark");
    const struct {
        const char* texture;
        const char* what;
    } cases[] = {
        {"spark.bmp", "names the texture spark.bmp: Build Character packs only JPG, PCX and TGA "
                      "images, so the built character would lack it."},
        {"grey.tga", "names the texture grey.tga, which does not load: it is a grey TGA, an image "
                     "type the reader does not take."},
        {"cut.tga", "names the texture cut.tga, which does not load: it is damaged: its pixels end "
                    "before the image does."},
        {"gone.tga", "names the texture gone.tga, which is not in the character's folder."},
        {"", "has no texture: choose one with Pick Texture."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        strcpy(layer.particleMaterials[0].textureFile, c.texture);
        EXPECT_FALSE(BuildCharacter());
        ASSERT_FALSE(HeadlessBoxes().empty());
        EXPECT_EQ(HeadlessBoxes().back().text,
                  std::string("Particle material 0 (spark) of layer 0 ") + c.what +
                      "\nThe character was not built.");
        EXPECT_TRUE(ReadText(folder + "/HERO.chr") == package) << "the package is as it was";
    }
    // A mesh material without its mesh: the particle file would give the material's name in
    // the mesh's place.
    layer.particleMaterials[0].isMesh = 1;
    layer.particleMaterials[0].meshFile[0] = 0;
    EXPECT_FALSE(BuildCharacter());
    ASSERT_FALSE(HeadlessBoxes().empty());
    EXPECT_EQ(HeadlessBoxes().back().text, "Particle material 0 (spark) of layer 0 has no mesh: "
                                           "choose one with Pick Mesh.\nThe character was not "
                                           "built.");
    EXPECT_TRUE(ReadText(folder + "/HERO.chr") == package) << "the package is as it was";
}

// A WAV of the folder that does not load is named to the user when the wizard loads the
// folder's sounds, instead of being left out without a word.
TEST_F(CharacterEditor, ASoundThatDoesNotLoadIsNamed) {
    project_sources::WriteSegmentedSources(folder, "HERO");
    project_sources::WriteSound(folder);
    std::ofstream(folder + "/broken.wav", std::ios::binary) << "RIFF....WAVEnot a sound";
    NewCharacter("HERO", IDC_TYPE_SEGMENTED, folder);
    ASSERT_STREQ(characterEditor.project.name, "HERO");
    ASSERT_EQ(HeadlessBoxes().size(), 1u) << "named once";
    EXPECT_EQ(HeadlessBoxes().back().caption, "Sound Load Error");
    EXPECT_NE(HeadlessBoxes().back().text.find("broken.wav: it is damaged or not a PCM WAV file"),
              std::string::npos)
        << HeadlessBoxes().back().text;
    char sound[] = "step.wav";
    EXPECT_NE(SND_FindSample(sound), -1) << "the sound that loads is there";
}

// The "Frame:" band shows frame 0 after Stop, and after the wizard made a new project.
TEST_F(CharacterEditor, TheFrameBandShowsFrameZeroAfterStopAndANewCharacter) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    Command(IDM_PLAY);
    RunFrames(12);
    ASSERT_NE(FrameBandText(), "Frame: 0000");
    Command(IDM_STOP);
    EXPECT_EQ(FrameBandText(), "Frame: 0000");
    Command(IDM_PLAY);
    RunFrames(12);
    ASSERT_NE(FrameBandText(), "Frame: 0000");
    const std::string other = folder + "/other";
    fs::create_directories(other);
    project_sources::WriteSkinnedSources(other, "ORC");
    NewCharacter("ORC", IDC_TYPE_SKINNED, other);
    ASSERT_STREQ(characterEditor.project.name, "ORC");
    EXPECT_EQ(FrameBandText(), "Frame: 0000");
}

// Stop puts the character back at the first frame of its motion, posed there: Step then goes on
// from frame 0 to frame 1 and shows the pose the build left it in (frame 1), not a later one.
TEST_F(CharacterEditor, StopPutsTheCharacterBackAtFrameZero) {
    HeadlessInstallFrames();
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    CHR_CHARACTER* character = sceneView.instances[0].character;
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->frame, 1);
    const std::vector<DWORD> built = RunFrames(2)->pixels;
    Command(IDM_PLAY);
    const std::vector<DWORD> played = RunFrames(40)->pixels;
    ASSERT_GT(character->frame, 2);
    ASSERT_GT(Differing(built, played), 500) << "the box climbed";
    Command(IDM_STOP);
    EXPECT_EQ(character->frame, 0);
    EXPECT_EQ(FrameBandText(), "Frame: 0000");
    Command(IDM_STEP);
    EXPECT_EQ(character->frame, 1);
    EXPECT_EQ(FrameBandText(), "Frame: 0001");
    const HeadlessFrame* stepped = RunFrames(2);
    WriteTestPng(TestPngName("stepped"), stepped->pixels, stepped->width, stepped->height);
    EXPECT_EQ(Differing(built, stepped->pixels), 0) << "the pose of frame 1";
}

// The wizard starts every field of the new project from its default: nothing of the project open
// before (its motions' frames and events, its other layers, its particles, its boxes) carries
// over into the new one.
TEST_F(CharacterEditor, ANewProjectStartsEveryFieldFromItsDefault) {
    CHARACTER_PROJECT& p = characterEditor.project;
    p.layerCount = 3;
    p.maxHealth = 7;
    p.boxesComputed = 1;
    p.currentParticle = 5;
    for (int l = 0; l < 3; ++l) {
        PROJECT_LAYER& layer = p.layers[l];
        layer.motionCount = 3;
        for (int m = 0; m < 3; ++m) {
            layer.motions[m].startFrame = 10;
            layer.motions[m].endFrame = 1979;
            layer.motions[m].eventCount = 2;
            layer.motions[m].events[0].frame = 33;
        }
        strcpy(layer.attachBone, "hand");
        layer.particleMaterialCount = 4;
        layer.particleCount = 2;
        layer.emitters[0].numberOfParticles = 20;
        layer.boxes[0].maxX = 50;
    }
    NewSegmentedHero();
    ASSERT_STREQ(p.name, "HERO");
    EXPECT_EQ(p.layerCount, 1);
    EXPECT_EQ(p.maxHealth, 100);
    EXPECT_EQ(p.boxesComputed, 0);
    EXPECT_EQ(p.currentParticle, 0);
    const PROJECT_LAYER& layer = p.layers[0];
    ASSERT_EQ(layer.motionCount, 2);
    for (int m = 0; m < PROJECT_MAX_MOTIONS; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(layer.motions[m].startFrame, 0);
        EXPECT_EQ(layer.motions[m].endFrame, 0);
        EXPECT_EQ(layer.motions[m].eventCount, 0);
        EXPECT_EQ(layer.motions[m].events[0].frame, 0);
    }
    EXPECT_STREQ(layer.attachBone, "");
    EXPECT_EQ(layer.particleMaterialCount, 0);
    EXPECT_EQ(layer.emitters[0].numberOfParticles, 0);
    EXPECT_EQ(layer.boxes[0].maxX, 0.0f);
    const auto empty = std::make_unique<PROJECT_LAYER[]>(PROJECT_MAX_LAYERS - 1);
    memset(static_cast<void*>(empty.get()), 0, sizeof(PROJECT_LAYER) * (PROJECT_MAX_LAYERS - 1));
    EXPECT_EQ(memcmp(&p.layers[1], empty.get(), sizeof(PROJECT_LAYER) * (PROJECT_MAX_LAYERS - 1)),
              0)
        << "the layers beyond the new project's one are empty";
}

// New Character in a folder that holds a character of the same name asks before it writes over
// any of its files. Answered No, every file stays byte for byte and the project open before stays
// open; answered Yes, the new character's files take their place.
TEST_F(CharacterEditor, NewCharacterAsksBeforeReplacingTheFilesOfACharacter) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const std::string other = folder + "/other";
    fs::create_directories(other);
    project_sources::WriteSkinnedSources(other, "ORC");
    NewCharacter("ORC", IDC_TYPE_SKINNED, other);
    ASSERT_STREQ(characterEditor.project.name, "ORC");
    const auto files = FolderFiles(folder);
    ASSERT_TRUE(files.count("HERO.zdo") && files.count("HERO.chr"));
    const size_t boxes = HeadlessBoxes().size();
    HeadlessAnswerNextFolder(folder);
    HeadlessAnswerNextBox(IDNO);
    HeadlessScriptDialog(IDD_NEW_CHARACTER,
                         {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                          HeadlessStep::ClickOn(IDC_TYPE_PARTICLE),
                          HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk(),
                          HeadlessStep::Call([](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); }),
                          HeadlessStep::PressCancel()});
    Command(IDM_NEW_CHARACTER);
    ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
    EXPECT_EQ(HeadlessBoxes().back().caption, "New Character Project");
    EXPECT_EQ(HeadlessBoxes().back().text,
              "The folder " + folder +
                  " already holds files of a character named HERO: HERO.cpj, HERO.scr, HERO.mot, "
                  "HERO.fm, HERO.zdt, HERO.chr, HERO.anm, HERO.zdo.\nThe new character writes its "
                  "own files in their place, now or when it is built. Replace them?");
    EXPECT_TRUE(FolderFiles(folder) == files) << "every file as it was, byte for byte";
    EXPECT_STREQ(characterEditor.project.name, "ORC");
    EXPECT_EQ(fs::path(characterEditor.project.folder), fs::path(other));

    HeadlessAnswerNextBox(IDYES);
    NewCharacter("HERO", IDC_TYPE_PARTICLE, folder);
    EXPECT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(characterEditor.project.type, PROJECT_TYPE_PARTICLE);
    EXPECT_EQ(ReadText(folder + "/HERO.zdo"),
              ReadText(std::string(TAVRINE_PROGRAM_DIR) + "/particle.zdo"));
}

// Failures name the file they concern and the system's reason, once each: a project folder gone
// while open, a folder that cannot be written, a chosen folder whose path is too long, a package
// cut short or that is no package, and a project file that is none.
TEST_F(CharacterEditor, FailuresNameTheirFileAndTheSystemsReason) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const auto lastBox = [] {
        return HeadlessBoxes().empty() ? std::string() : HeadlessBoxes().back().text;
    };
    const size_t before = HeadlessBoxes().size();

    // The folder renamed away while the project is open.
    fs::rename(folder, folder + ".moved");
    EXPECT_FALSE(BuildCharacter());
    EXPECT_EQ(lastBox(), "The folder of the character HERO cannot be opened: No such file or "
                         "directory.\n" +
                             folder + "\nNothing was built.");
    fs::rename(folder + ".moved", folder);
    EXPECT_EQ(HeadlessBoxes().size(), before + 1);

    // Files that cannot be written, a folder standing where each goes: one message each, naming
    // the file and the system's reason, and the build or the wizard stops there.
    const std::string isFolder = strerror(EISDIR);
    fs::remove(folder + "/HERO.anm");
    fs::create_directories(folder + "/HERO.anm/in");
    size_t at = HeadlessBoxes().size();
    EXPECT_FALSE(BuildCharacter());
    ASSERT_EQ(HeadlessBoxes().size(), at + 1) << "one message";
    EXPECT_EQ(lastBox(), "Could not write HERO.anm in " + folder + ": " + isFolder +
                             ". The character was not built; nothing was changed.");
    fs::remove_all(folder + "/HERO.anm");
    fs::remove(folder + "/HERO.cpj");
    fs::create_directories(folder + "/HERO.cpj/in");
    at = HeadlessBoxes().size();
    HeadlessAnswerNextFolder(folder);
    HeadlessAnswerNextBox(IDYES);
    HeadlessScriptDialog(IDD_NEW_CHARACTER,
                         {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                          HeadlessStep::ClickOn(IDC_TYPE_SEGMENTED),
                          HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk(),
                          HeadlessStep::Call([](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); }),
                          HeadlessStep::PressCancel()});
    Command(IDM_NEW_CHARACTER);
    ASSERT_EQ(HeadlessBoxes().size(), at + 2) << "the question and one message";
    EXPECT_EQ(lastBox(), "Error saving project file.\nHERO.cpj in " + folder + ": " + isFolder +
                             ". Nothing was changed.");
    fs::remove_all(folder + "/HERO.cpj");
    std::ofstream(folder + "/HERO.cpj") << "HERO\n" << folder << "\n1\n";

    // A folder whose path is longer than a project keeps.
    std::string deep = folder;
    while (deep.size() < 300) deep += "/" + std::string(40, 'd');
    fs::create_directories(deep);
    HeadlessAnswerNextFolder(deep);
    HeadlessScriptDialog(IDD_NEW_CHARACTER, {HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER),
                                             HeadlessStep::PressCancel()});
    Command(IDM_NEW_CHARACTER);
    EXPECT_EQ(lastBox().rfind("This folder cannot hold a character: File name too long. A "
                              "character project keeps folder paths of at most 255 characters.",
                              0),
              0u)
        << lastBox();

    // A package cut short, and a file that is no package at all, in place of HERO.chr.
    const std::string package = ReadText(folder + "/HERO.chr");
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } packages[] = {
        {"cut short", package.substr(0, package.size() / 2),
         "the package HERO.chr does not hold HERO.scr whole: it is cut short or damaged"},
        {"no package", std::string(500, 'x'),
         "HERO.chr is not a character package, or is damaged from its start"},
    };
    for (const auto& c : packages) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder + "/HERO.chr", std::ios::binary) << c.bytes;
        HeadlessAnswerNextChooser(folder + "/HERO.cpj");
        Command(IDM_OPEN);
        EXPECT_NE(lastBox().find(c.reason), std::string::npos) << lastBox();
    }
    std::ofstream(folder + "/HERO.chr", std::ios::binary) << package;

    // A project file that is none.
    std::ofstream(folder + "/NOTE.cpj") << "just some notes\n";
    HeadlessAnswerNextChooser(folder + "/NOTE.cpj");
    Command(IDM_OPEN);
    EXPECT_EQ(lastBox(), "Error reading project file " + folder +
                             "/NOTE.cpj: it is not a character project file (three lines: the "
                             "character's name, its folder and its type).");
}

// Build with a read-only file among those it writes names that file, the user's, with the
// reason, once, and writes none: every file of the folder stays as it was and no build folder is
// left. A file reached through a symbolic link (relative, absolute, or a link to a link) is named
// as it exists, by the file the link leads to, which is the one that is read-only; New Character
// names it so too. A package that cannot grow (a disk full, here a limit on the size of files) is
// named as the user's package with the system's reason, once, not as the build's copy of it, in
// the words of every file a build could not write.
TEST_F(CharacterEditor, BuildNamesTheUsersFileAndTheReasonOnce) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const auto state = [&] {
        std::map<std::string, std::tuple<std::string, unsigned, ino_t>> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            struct stat st = {};
            stat(entry.path().c_str(), &st);
            files[entry.path().filename().string()] = {
                entry.is_regular_file() ? ReadText(entry.path().string()) : "(folder)",
                (unsigned)(st.st_mode & 07777), st.st_ino};
        }
        return files;
    };
    const struct {
        const char* file;
        const char* heading; // the writer's message before the file's name
    } cases[] = {
        {"HERO.chr", "Could not write "},
        {"HERO.scr", "Error saving script file.\n"},
        {"HERO.anm", "Could not write "},
        {"HERO.fm", "Error saving FM file.\n"},
        {"HERO.mot", "Error saving motion file.\n"},
        {"HERO.zdt", "Error saving particle file.\n"},
    };
    // How the project's name reaches the read-only file.
    enum Reach { kItself, kRelativeLink, kAbsoluteLink, kLinkToALink };
    const std::string elsewhere = folder + ".elsewhere";
    fs::create_directories(elsewhere);
    for (const auto& c : cases)
        for (Reach reach : {kItself, kRelativeLink, kAbsoluteLink, kLinkToALink}) {
            SCOPED_TRACE(std::string(c.file) + ", reached " + std::to_string(reach));
            const std::string path = folder + "/" + c.file;
            std::string readOnly = path, named = std::string(c.file) + " in " + folder;
            if (reach != kItself) {
                readOnly = named = elsewhere + "/" + c.file;
                fs::rename(path, readOnly);
                const std::string linked = reach == kLinkToALink ? readOnly + ".link" : readOnly;
                if (reach == kLinkToALink) fs::create_symlink(readOnly, linked);
                fs::create_symlink(reach == kRelativeLink
                                       ? "../" + fs::path(elsewhere).filename().string() + "/" +
                                             c.file
                                       : linked,
                                   path);
            }
            chmod(readOnly.c_str(), 0444);
            const auto before = state();
            const size_t boxes = HeadlessBoxes().size();
            EXPECT_FALSE(BuildCharacter());
            ASSERT_EQ(HeadlessBoxes().size(), boxes + 1) << "one message";
            EXPECT_EQ(HeadlessBoxes().back().text,
                      std::string(c.heading) + named +
                          ": the file is read-only. The character was not built; nothing was "
                          "changed.");
            EXPECT_TRUE(state() == before) << "every file as it was";
            chmod(readOnly.c_str(), 0644);
            if (reach != kItself) {
                fs::remove(path);
                fs::remove(readOnly + ".link");
                fs::rename(readOnly, path);
            }
        }

    // New Character over the character, its motion script a link to a read-only file.
    fs::rename(folder + "/HERO.mot", elsewhere + "/HERO.mot");
    fs::create_symlink(elsewhere + "/HERO.mot", folder + "/HERO.mot");
    chmod((elsewhere + "/HERO.mot").c_str(), 0444);
    const auto before = state();
    const size_t boxes = HeadlessBoxes().size();
    HeadlessAnswerNextFolder(folder);
    HeadlessAnswerNextBox(IDYES); // replace the character's files
    HeadlessScriptDialog(IDD_NEW_CHARACTER, {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                                             HeadlessStep::ClickOn(IDC_TYPE_SEGMENTED),
                                             HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER),
                                             HeadlessStep::PressOk(), HeadlessStep::PressCancel()});
    Command(IDM_NEW_CHARACTER);
    ASSERT_EQ(HeadlessBoxes().size(), boxes + 2) << "the question and one message";
    EXPECT_EQ(HeadlessBoxes().back().text, "Error saving motion file.\n" + elsewhere +
                                               "/HERO.mot: the file is read-only. Nothing was "
                                               "changed.");
    EXPECT_TRUE(state() == before) << "every file as it was";
    chmod((elsewhere + "/HERO.mot").c_str(), 0644);
    fs::remove(folder + "/HERO.mot");
    fs::rename(elsewhere + "/HERO.mot", folder + "/HERO.mot");
    fs::remove_all(elsewhere);

    // The package written anew, its size beyond the limit while every other file is within it.
    size_t largest = 0;
    for (const char* file : {"HERO.scr", "HERO.anm", "HERO.fm", "HERO.mot", "HERO.zdt"})
        largest = std::max(largest, (size_t)fs::file_size(folder + "/" + file));
    ASSERT_LT(largest + 1024, fs::file_size(folder + "/HERO.chr"));
    fs::remove(folder + "/HERO.chr");
    // In this process: its sound and raster threads make a forked child unsafe.
    std::string said;
    {
        const FileSizeLimit limit(largest + 1024);
        const size_t boxes = HeadlessBoxes().size();
        const bool built = BuildCharacter();
        said = built ? "built\n" : "";
        for (size_t b = boxes; b < HeadlessBoxes().size(); ++b)
            said += HeadlessBoxes()[b].text + "\n";
    }
    EXPECT_EQ(said, "Could not write HERO.chr in " + folder + ": " + strerror(EFBIG) +
                        ". The character was not built; nothing was changed.\n");
    EXPECT_FALSE(fs::exists(folder + "/HERO.chr"));
    EXPECT_FALSE(fs::exists(folder + "/HERO.ch$"));
}

// Of two sibling folders whose names differ only in case, each holding a character of the same
// name, Open reads the project of the folder chosen and Build writes there: the other folder's
// files are neither changed nor written again.
TEST_F(CharacterEditor, OpenAndBuildKeepToTheChosenOfTwoCaseTwinFolders) {
    const std::string upper = folder + "/Proj", lower = folder + "/proj";
    const struct {
        std::string folder;
        int maxHealth;
    } twins[] = {{upper, 100}, {lower, 77}};
    for (const auto& twin : twins) {
        fs::create_directories(twin.folder);
        project_sources::WriteSegmentedSources(twin.folder, "cube");
        NewCharacter("cube", IDC_TYPE_SEGMENTED, twin.folder);
        ASSERT_EQ(fs::path(characterEditor.project.folder), fs::path(twin.folder));
        characterEditor.project.maxHealth = twin.maxHealth;
        ASSERT_TRUE(BuildCharacter());
    }
    // Each file with its bytes and its inode: a file written again with the same bytes shows.
    const auto files = [](const std::string& path) {
        std::map<std::string, std::pair<std::string, ino_t>> found;
        for (const auto& entry : fs::directory_iterator(path)) {
            struct stat st = {};
            stat(entry.path().c_str(), &st);
            if (entry.is_regular_file())
                found[entry.path().filename().string()] = {ReadText(entry.path().string()),
                                                           st.st_ino};
        }
        return found;
    };
    for (const auto& chosen : twins) {
        const std::string& other = chosen.folder == upper ? lower : upper;
        SCOPED_TRACE(chosen.folder);
        const auto otherFiles = files(other);
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(chosen.folder + "/cube.cpj");
        Command(IDM_OPEN);
        EXPECT_EQ(HeadlessBoxes().size(), boxes) << HeadlessBoxes().back().text;
        EXPECT_EQ(fs::path(characterEditor.project.folder), fs::path(chosen.folder));
        EXPECT_EQ(characterEditor.project.maxHealth, chosen.maxHealth);
        ASSERT_TRUE(BuildCharacter());
        EXPECT_NE(ReadText(chosen.folder + "/cube.scr")
                      .find("MAX_HEALTH " + std::to_string(chosen.maxHealth) + "\n"),
                  std::string::npos);
        EXPECT_TRUE(files(other) == otherFiles) << "the other folder's files as they were";
    }
}

// Names that the character's files would not give back whole are refused in the dialog that
// takes them, the message giving the limit: a motion's name, a layer's file, a particle
// material's name, texture and mesh. Build refuses a file of the folder the package cannot hold.
TEST_F(CharacterEditor, NamesTheFilesCannotGiveBackWholeAreRefusedWhereTheyAreTyped) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const auto box = [] {
        return HeadlessBoxes().empty() ? std::string() : HeadlessBoxes().back().text;
    };
    const struct {
        const char* what;
        int command;
        int control;
        std::string typed, message;
        std::function<std::string()> stored;
    } modeless[] = {
        {"a motion name of 25 characters", IDM_EDIT_MOTIONS, IDC_MOTION_NAME,
         "WALKING_ALONG_THE_RIVER_B",
         "Motion Name holds at most 24 characters: WALKING_ALONG_THE_RIVER_B has 25. Give it a "
         "shorter name.",
         [] { return std::string(characterEditor.project.layers[0].motions[0].name); }},
        {"a motion name with a blank", IDM_EDIT_MOTIONS, IDC_MOTION_NAME, "SLOW WALK",
         "Motion Name cannot hold a blank: SLOW WALK would be read back only up to its first "
         "blank.",
         [] { return std::string(characterEditor.project.layers[0].motions[0].name); }},
        {"no motion name", IDM_EDIT_MOTIONS, IDC_MOTION_NAME, "",
         "Motion Name cannot be empty: the motion's source file is named after it, and the "
         "character finds the motion by its name.",
         [] { return std::string(characterEditor.project.layers[0].motions[0].name); }},
        {"a mesh file of 13 characters", IDM_EDIT_LAYER, IDC_LAYER_MESH_FILE, "HERO_BODY.zdo",
         "Mesh File holds at most 12 characters: HERO_BODY.zdo has 13. Give it a shorter name.",
         [] { return std::string(characterEditor.project.layers[0].meshFile); }},
    };
    for (const auto& c : modeless) {
        SCOPED_TRACE(c.what);
        const std::string kept = c.stored();
        Command(c.command);
        HWND dialog = c.command == IDM_EDIT_MOTIONS ? characterEditor.editMotionsDialog
                                                    : characterEditor.editLayerDialog;
        ASSERT_NE(dialog, nullptr);
        HeadlessAnswerNextBox(IDOK);
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(c.control, c.typed)));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
        EXPECT_EQ(box(), c.message);
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
        EXPECT_EQ(c.stored(), kept);
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressCancel()));
    }
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.particleMaterialCount = 1;
    strcpy(layer.particleMaterials[0].name, "spark");
    const struct {
        const char* what;
        int control;
        std::string typed, message;
    } material[] = {
        {"a material name of 20 characters", IDC_MATERIAL_NAME, "SPARK_OF_THE_FORGE_1",
         "Material Name holds at most 19 characters: SPARK_OF_THE_FORGE_1 has 20. Give it a "
         "shorter name."},
        {"a texture of 13 characters", IDC_MATERIAL_TEXTURE, "spark_big.tga",
         "Texture holds at most 12 characters: spark_big.tga has 13. Give it a shorter name."},
        {"a mesh with a blank", IDC_MATERIAL_MESH_FILE, "my rock.zdo",
         "Mesh cannot hold a blank: my rock.zdo would be read back only up to its first blank."},
    };
    for (const auto& c : material) {
        SCOPED_TRACE(c.what);
        HeadlessScriptDialog(IDD_PARTICLE_MATERIAL,
                             {HeadlessStep::SetTextOf(c.control, c.typed), HeadlessStep::PressOk(),
                              HeadlessStep::Call([](HWND d) { EXPECT_TRUE(IsWindow(d)); }),
                              HeadlessStep::PressCancel()});
        Command(IDM_PARTICLE_MATERIALS);
        EXPECT_EQ(box(), c.message);
        EXPECT_STREQ(layer.particleMaterials[0].name, "spark");
        EXPECT_STREQ(layer.particleMaterials[0].textureFile, "");
    }
    layer.particleMaterialCount = 0;
    const std::string package = ReadText(folder + "/HERO.chr");
    project_sources::WriteSound(folder);
    fs::rename(folder + "/step.wav", folder + "/footstep_left.wav");
    EXPECT_FALSE(BuildCharacter());
    EXPECT_EQ(box(), "The file of the character's folder footstep_left.wav cannot go into the "
                     "character's package: the package holds files named with at most 12 "
                     "characters (8.3 names). Rename it.\nThe character was not built.");
    EXPECT_TRUE(ReadText(folder + "/HERO.chr") == package);
}

// A file's name as a package stores it.
std::string UpperName(std::string name) {
    for (char& c : name) c = (char)toupper((unsigned char)c);
    return name;
}

// Puts a folder's files back as `saved` holds them: every other file goes.
void PutFolderBack(const std::string& folder, const std::string& saved) {
    fs::remove_all(folder);
    fs::copy(saved, folder, fs::copy_options::recursive);
}

// The boxes a command shows from `from` on.
std::vector<HeadlessBox> BoxesSince(size_t from) {
    const auto& boxes = HeadlessBoxes();
    return std::vector<HeadlessBox>(boxes.begin() + (ptrdiff_t)std::min(from, boxes.size()),
                                    boxes.end());
}

// The one message of a command whose file failed: which file, why, and that nothing changed.
void ExpectOneWriteFailure(const std::vector<HeadlessBox>& boxes, const std::string& folder,
                           const std::string& after) {
    ASSERT_EQ(boxes.size(), 1u) << (boxes.empty() ? "no message" : boxes.back().text);
    const std::string& text = boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "File Creation Error");
    EXPECT_EQ(text.rfind("Could not write HERO.", 0), 0u) << text;
    EXPECT_NE(text.find(" in " + folder + ": "), std::string::npos) << text;
    const bool reason = text.find(strerror(ENOSPC)) != std::string::npos ||
                        text.find(strerror(EFBIG)) != std::string::npos ||
                        text.find(strerror(EIO)) != std::string::npos;
    EXPECT_TRUE(reason) << text;
    EXPECT_EQ(text.size() > after.size() ? text.substr(text.size() - after.size()) : text, after);
}

// New Character of every kind over a built character of the same name, answered Yes, with each
// of its files failing in turn (a full disk, a file too large, an I/O error, while it is written
// and while the files are put in place): every file of the folder stays as it was, the project
// open before stays open and shown, and one message names the file and the reason and says that
// nothing was changed.
TEST_F(CharacterEditor, NewCharacterOverACharacterWritesAllOfItsFilesOrNone) {
    const struct {
        const char* kind;
        int button;
        std::function<void(const std::string&)> sources;
        int files; // the files the kind writes
    } kinds[] = {
        {"skinned", IDC_TYPE_SKINNED,
         [](const std::string& f) { project_sources::WriteSkinnedSources(f, "HERO"); }, 3},
        {"segmented", IDC_TYPE_SEGMENTED, [](const std::string&) {}, 3},
        {"MD2", IDC_TYPE_MD2,
         [](const std::string& f) { project_sources::WriteMd2Sources(f, "HERO", 3); }, 5},
        {"particle effect", IDC_TYPE_PARTICLE, [](const std::string&) {}, 5},
    };
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const std::string saved = folder + ".saved";
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        // The built segmented HERO is open and shown; the new kind's sources lie beside it.
        kind.sources(folder);
        fs::remove_all(saved);
        fs::copy(folder, saved, fs::copy_options::recursive);
        HeadlessAnswerNextChooser(folder + "/HERO.cpj");
        Command(IDM_OPEN);
        ASSERT_EQ(ShownCharacter(), "HERO");
        const auto open = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
        bool made = false;
        const auto reset = [&] {
            PutFolderBack(folder, saved);
            if (made) {
                // A run that did not fail made the new character: the built one is opened again.
                HeadlessAnswerNextChooser(folder + "/HERO.cpj");
                Command(IDM_OPEN);
                made = false;
            }
            *open = characterEditor.project;
        };
        const auto command = [&] {
            const bool failing = AllOrNoneRunFails();
            made = !failing;
            HeadlessAnswerNextFolder(folder);
            HeadlessAnswerNextBox(IDYES);
            std::vector<HeadlessStep> steps = {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                                               HeadlessStep::ClickOn(kind.button),
                                               HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER),
                                               HeadlessStep::PressOk()};
            // A set-up that failed leaves the wizard open, for another folder or Cancel.
            if (failing) steps.push_back(HeadlessStep::PressCancel());
            HeadlessScriptDialog(IDD_NEW_CHARACTER, steps);
            const size_t before = HeadlessBoxes().size();
            Command(IDM_NEW_CHARACTER);
            const auto shown = BoxesSince(before);
            ASSERT_GE(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, "New Character Project") << "the question first";
            if (failing)
                ExpectOneWriteFailure({shown.begin() + 1, shown.end()}, folder,
                                      ". Nothing was changed.");
            else
                EXPECT_EQ(shown.size(), 1u) << shown.back().text;
        };
        const auto kept = [&] {
            EXPECT_EQ(memcmp(&characterEditor.project, open.get(), sizeof(CHARACTER_PROJECT)), 0)
                << "the open project is as it was";
            EXPECT_EQ(characterEditor.project.type, PROJECT_TYPE_SEGMENTED);
            EXPECT_EQ(ShownCharacter(), "HERO") << "and still shown";
        };
        EXPECT_EQ(ExpectAllOrNone({folder}, reset, command, kept), kind.files);
        ExpectKeptOldFilesAreNamed(
            [&] {
                reset();
                HeadlessReset();
            },
            [&] {
                made = !AllOrNoneRunFails();
                HeadlessAnswerNextFolder(folder);
                HeadlessAnswerNextBox(IDYES);
                std::vector<HeadlessStep> steps = {
                    HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                    HeadlessStep::ClickOn(kind.button), HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER),
                    HeadlessStep::PressOk()};
                if (AllOrNoneRunFails()) steps.push_back(HeadlessStep::PressCancel());
                HeadlessScriptDialog(IDD_NEW_CHARACTER, steps);
                Command(IDM_NEW_CHARACTER);
            },
            HeadlessBoxTexts);
        PutFolderBack(folder, saved);
        HeadlessAnswerNextChooser(folder + "/HERO.cpj");
        Command(IDM_OPEN);
    }
    fs::remove_all(saved);
}

// Build Character over a built character, with each of its files failing in turn, while it is
// written and while the files are put in place: every file of the folder stays as it was, no
// build folder is left, the project in memory (the boxes it measured too) and the preview stay as
// they were, and one message in one wording, whichever file failed, names it and the reason and
// says that nothing was changed. A project whose boxes are measured anew builds all or none too.
TEST_F(CharacterEditor, BuildWritesAllOfItsFilesOrNone) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    // What the next build changes: the script, the motion script and the package.
    characterEditor.project.maxHealth = 150;
    PROJECT_MOTION& walk = characterEditor.project.layers[0].motions[1];
    walk.eventCount = 1;
    walk.events[0] = PROJECT_EVENT{};
    walk.events[0].type = PROJECT_EVENT_SPEED;
    walk.events[0].speed = {{1.0f, 2.0f, 3.0f}};
    const std::string saved = folder + ".saved";
    fs::copy(folder, saved, fs::copy_options::recursive);
    for (const bool measured : {true, false}) {
        SCOPED_TRACE(measured ? "boxes measured before" : "boxes measured by the build");
        if (!measured) characterEditor.project.boxesComputed = 0;
        const auto project = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
        const auto reset = [&] {
            PutFolderBack(folder, saved);
            characterEditor.project = *project;
        };
        const auto command = [&] {
            const bool failing = AllOrNoneRunFails();
            const size_t before = HeadlessBoxes().size();
            const bool built = BuildCharacter();
            EXPECT_EQ(built, !failing);
            if (failing)
                ExpectOneWriteFailure(BoxesSince(before), folder,
                                      ". The character was not built; nothing was changed.");
        };
        const auto kept = [&] {
            EXPECT_EQ(memcmp(&characterEditor.project, project.get(), sizeof(CHARACTER_PROJECT)), 0)
                << "the project is as it was";
            EXPECT_EQ(ShownCharacter(), "HERO") << "the package that was there is shown";
        };
        EXPECT_EQ(ExpectAllOrNone({folder}, reset, command, kept), 6)
            << "HERO.scr, .fm, .anm, .mot, .zdt and the package";
        ExpectKeptOldFilesAreNamed(
            [&] {
                reset();
                HeadlessReset();
            },
            [&] { BuildCharacter(); }, HeadlessBoxTexts);
    }
    fs::remove_all(saved);
}

// Pick Data Folder takes the folder the browser answers, a folder below the one the editor is
// in given by its full path, and New Character writes there and nowhere above it. The browser
// shown again opens at the folder picked: answered at once (Return held as the browser closed
// presses Pick Data Folder again), it gives that folder again, not the folder above.
TEST_F(CharacterEditor, PickDataFolderTakesTheFolderChosen) {
    const std::string below = folder + "/chars/hero";
    fs::create_directories(below);
    project_sources::WriteSegmentedSources(below, "HERO");
    SetCurrentDirectory(folder.c_str());
    const auto above = FolderFiles(folder);
    const size_t browsers = HeadlessFolderBrowsers().size();
    HeadlessAnswerNextFolder(below);
    HeadlessCancelNextFolder();
    HeadlessScriptDialog(IDD_NEW_CHARACTER,
                         {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                          HeadlessStep::ClickOn(IDC_TYPE_SEGMENTED),
                          HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER),
                          HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk()});
    Command(IDM_NEW_CHARACTER);
    ASSERT_EQ(HeadlessFolderBrowsers().size(), browsers + 2);
    EXPECT_EQ(HeadlessFolderBrowsers()[browsers + 1].initialSelection, below)
        << "shown again, the browser opens at the folder picked";
    EXPECT_STREQ(characterEditor.project.folder, below.c_str());
    EXPECT_TRUE(fs::exists(below + "/HERO.cpj"));
    EXPECT_TRUE(FolderFiles(folder) == above) << "nothing is written in the folder above";
}

// Whatever bears the build folder's name before a build is the user's: a file, a folder of the
// user's files, an empty folder, a folder holding only a package as a build that was cut short
// leaves one, or a symbolic link to a folder, to a file or to nothing. The build neither follows
// nor removes it and builds in a folder of the next free name (past a second name the user holds
// too), of which it leaves nothing behind; everything the user had, and everything a link leads
// to, stays as it was.
TEST_F(CharacterEditor, BuildLeavesWhatBearsItsFolderNameAsItIs) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const std::string elsewhere = folder + ".elsewhere";
    fs::create_directories(elsewhere);
    // What a build folder holds, and more.
    for (const char* file : {"HERO.chr", "HERO.scr", "HERO.chr.tmp", "notes.txt"})
        std::ofstream(elsewhere + "/" + file) << "the user's " << file;
    const std::string base = folder + "/HERO.ch$";
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a file", [](const std::string& at) { std::ofstream(at) << "the user's notes"; }},
        {"an empty file", [](const std::string& at) { std::ofstream{at}; }},
        {"a folder of the user's files", [&](const std::string& at) { fs::copy(elsewhere, at); }},
        {"an empty folder", [](const std::string& at) { fs::create_directory(at); }},
        {"a folder holding only a package, as a build cut short leaves it",
         [](const std::string& at) {
             fs::create_directory(at);
             std::ofstream(at + "/HERO.chr") << "left by a build that was cut short";
         }},
        {"a link to a folder", [&](const std::string& at) { fs::create_symlink(elsewhere, at); }},
        {"a link to a file",
         [&](const std::string& at) { fs::create_symlink(elsewhere + "/notes.txt", at); }},
        {"a link that leads nowhere",
         [&](const std::string& at) { fs::create_symlink(elsewhere + "/gone", at); }},
    };
    // The build folder's names under the project folder (links not followed), and what the links
    // lead to.
    const auto usersThings = [&] {
        std::map<std::string, std::string> things = FilesUnder(elsewhere);
        for (const auto& [path, state] : FilesUnder(folder))
            if (path.compare(0, base.size(), base) == 0) things[path] = state;
        return things;
    };
    for (const auto& c : cases)
        for (int taken : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", names taken: " + std::to_string(taken));
            c.make(base);
            if (taken == 2) c.make(base + "1");
            const auto before = usersThings();
            characterEditor.project.maxHealth += 1;
            ASSERT_TRUE(BuildCharacter());
            EXPECT_TRUE(usersThings() == before)
                << "changed: " << ChangedFiles(before, usersThings());
            EXPECT_NE(ReadText(folder + "/HERO.scr")
                          .find("MAX_HEALTH " + std::to_string(characterEditor.project.maxHealth)),
                      std::string::npos)
                << "the build went through";
            EXPECT_EQ(ShownCharacter(), "HERO") << "the package built is the one shown";
            fs::remove_all(base);
            fs::remove_all(base + "1");
        }
}

// A file of the package's name that is no whole package (a text file, an empty file, a package
// cut short or with bytes after its end, one a link leads to) is replaced only when the user says
// so: the question names the file (a link by the file it leads to) and says that No changes
// nothing. No leaves every file as it was and builds nothing; Yes builds the package afresh,
// carrying nothing of the file (neither its entries nor its header), shows the character, and the
// project opens from its package again. New Character over such a file leaves it to Build, which
// asks the same and builds.
TEST_F(CharacterEditor, BuildReplacesAFileOfThePackagesNameThatIsNoPackageOnlyWhenTheUserSaysSo) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const std::vector<std::string> entries = Entries(folder + "/HERO.chr");
    const std::string header = ReadText(folder + "/HERO.chr").substr(0, JMX_HEADER_SIZE);
    // A package of another seed with an entry no build adds: a build that carried anything of it
    // would show that entry or that header.
    JmxBuilder theUsers(JMX_PACKAGE_SEED + 7);
    theUsers.Entry("NOTES.TXT", "the user's notes").Entry("HERO.SCR", "# an old script\n\n");
    const std::string usersBytes(theUsers.bytes.begin(), theUsers.bytes.end());
    const std::string cut = usersBytes.substr(0, usersBytes.size() - 3);
    const std::string elsewhere = folder + ".elsewhere";
    fs::create_directories(elsewhere);
    const auto everyFile = [&] {
        std::map<std::string, std::string> files = FilesUnder(folder);
        files.merge(FilesUnder(elsewhere));
        return files;
    };
    const auto expectBuiltAndOpens = [&](const std::string& package) {
        EXPECT_EQ(Entries(folder + "/HERO.chr"), entries);
        EXPECT_EQ(ReadText(package).substr(0, JMX_HEADER_SIZE), header) << "a header of its own";
        EXPECT_EQ(ShownCharacter(), "HERO");
        const int health = characterEditor.project.maxHealth;
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(folder + "/HERO.cpj");
        Command(IDM_OPEN);
        EXPECT_EQ(HeadlessBoxes().size(), boxes) << HeadlessBoxes().back().text;
        EXPECT_EQ(characterEditor.project.maxHealth, health) << "the project read back";
        EXPECT_EQ(ShownCharacter(), "HERO");
    };
    const auto expectQuestion = [&](const HeadlessBox& box, const std::string& file) {
        const bool here = file.rfind(folder + "/", 0) == 0;
        const std::string shown = here ? file.substr(folder.size() + 1) : file;
        EXPECT_EQ(box.caption, "Build Character");
        EXPECT_EQ(box.flags & MB_YESNO, (UINT)MB_YESNO);
        EXPECT_EQ(box.text, "The file " + (here ? shown + " in " + folder : file) +
                                " is no package the editor can read: a damaged package, or "
                                "another file of the package's name.\n\nBuilding the character "
                                "replaces it, and what it holds is lost. Replace " +
                                shown + "? No builds nothing and changes nothing.");
    };
    const struct {
        const char* what;
        std::string bytes;
        bool linked; // HERO.chr is a link to the file in another folder
    } cases[] = {
        {"a text file", "notes on the hero, longer than a package's header\n", false},
        {"an empty file", "", false},
        {"shorter than a package's header", usersBytes.substr(0, 10), false},
        {"a package cut short", cut, false},
        {"a package with bytes after its end", usersBytes + "more", false},
        {"a package cut short that a link leads to", cut, true},
    };
    for (const auto& c : cases)
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.what) + (answer == IDYES ? ": yes" : ": no"));
            fs::remove(folder + "/HERO.chr");
            const std::string file = (c.linked ? elsewhere : folder) + "/HERO.chr";
            WriteFileBytes(file, c.bytes);
            if (c.linked) fs::create_symlink(file, folder + "/HERO.chr");
            characterEditor.project.maxHealth += 1;
            const auto before = everyFile();
            const size_t boxes = HeadlessBoxes().size();
            HeadlessAnswerNextBox(answer);
            const bool built = BuildCharacter();
            const auto shown = BoxesSince(boxes);
            ASSERT_EQ(shown.size(), 1u) << "the question alone: " << shown.back().text;
            expectQuestion(shown[0], file);
            if (answer == IDNO) {
                EXPECT_FALSE(built);
                EXPECT_EQ(ChangedFiles(before, everyFile()), "") << "every file as it was";
                continue;
            }
            ASSERT_TRUE(built);
            EXPECT_EQ(fs::is_symlink(folder + "/HERO.chr"), c.linked);
            expectBuiltAndOpens(file);
        }

    // New Character over a text file of the package's name: Build then asks, and builds.
    fs::remove(folder + "/HERO.chr");
    WriteFileBytes(folder + "/HERO.chr", "notes on the hero\n");
    HeadlessAnswerNextBox(IDYES); // the files of the character HERO are replaced
    NewCharacter("HERO", IDC_TYPE_SEGMENTED, folder);
    ASSERT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(ReadText(folder + "/HERO.chr"), "notes on the hero\n") << "left to Build";
    const size_t boxes = HeadlessBoxes().size();
    HeadlessAnswerNextBox(IDYES);
    ASSERT_TRUE(BuildCharacter());
    const auto shown = BoxesSince(boxes);
    ASSERT_EQ(shown.size(), 1u) << shown.back().text;
    expectQuestion(shown[0], folder + "/HERO.chr");
    expectBuiltAndOpens(folder + "/HERO.chr");

    // Yes, and a character that does not load: the file stays, and its failure is told once,
    // without a second message from a preview of the file, which holds no character.
    WriteFileBytes(folder + "/HERO.chr", "notes on the hero\n");
    PROJECT_MOTION& walk = characterEditor.project.layers[0].motions[1];
    walk.eventCount = 1;
    walk.events[0] = PROJECT_EVENT{};
    walk.events[0].type = PROJECT_EVENT_TRAIL;
    walk.events[0].trail = {1, 2, 0, 0, 0};
    const auto before = everyFile();
    const size_t atFailure = HeadlessBoxes().size();
    HeadlessAnswerNextBox(IDYES);
    EXPECT_FALSE(BuildCharacter());
    const auto told = BoxesSince(atFailure);
    ASSERT_EQ(told.size(), 2u) << told.back().text;
    expectQuestion(told[0], folder + "/HERO.chr");
    EXPECT_EQ(told[1].text, "The built character does not load: Event 0 of motion WALK names no "
                            "segment (HERO.mot).\nHERO.chr was kept as it was.");
    EXPECT_EQ(ChangedFiles(before, everyFile()), "") << "every file as it was";
    EXPECT_EQ(ShownCharacter(), "");
}

// On a disk mounted read-only, Build and New Character refuse before they write anything, with one
// message that names the file (a link by the file it leads to, on that disk) and says that the
// disk is read-only, not that the file is, whatever the file's own mark; a package there that is
// damaged is not asked about, since nothing can replace it. Every file stays as it was.
TEST_F(CharacterEditor, OnADiskMountedReadOnlyTheMessagesSayTheDiskIsReadOnly) {
    SecondDisk disk(folder + ".disk");
    if (!disk.why.empty()) GTEST_SKIP() << disk.why;
    const std::string there = disk.folder;
    // A built character on the disk, and one here whose package is a link to a damaged package
    // on the disk.
    project_sources::WriteSegmentedSources(there, "HERO");
    NewCharacter("HERO", IDC_TYPE_SEGMENTED, there);
    ASSERT_TRUE(BuildCharacter());
    WriteFileBytes(there + "/old.chr", "notes on the hero\n");
    chmod((there + "/HERO.scr").c_str(), 0444);
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    fs::remove(folder + "/HERO.chr");
    fs::create_symlink(there + "/old.chr", folder + "/HERO.chr");
    ASSERT_TRUE(disk.MakeReadOnly()) << strerror(errno);
    const auto everyFile = [&] {
        std::map<std::string, std::string> files = FilesUnder(folder);
        files.merge(FilesUnder(there));
        return files;
    };
    const auto before = everyFile();
    const std::string notBuilt = " The character was not built; nothing was changed.";

    size_t boxes = HeadlessBoxes().size();
    EXPECT_FALSE(BuildCharacter());
    auto shown = BoxesSince(boxes);
    ASSERT_EQ(shown.size(), 1u) << "one message, no question";
    EXPECT_EQ(shown[0].text,
              "Could not write " + there + "/old.chr: the disk is read-only." + notBuilt);

    HeadlessAnswerNextChooser(there + "/HERO.cpj");
    Command(IDM_OPEN);
    ASSERT_EQ(fs::path(characterEditor.project.folder), fs::path(there));
    boxes = HeadlessBoxes().size();
    EXPECT_FALSE(BuildCharacter());
    shown = BoxesSince(boxes);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error saving script file.\nHERO.scr in " + there +
                                 ": the disk is read-only." + notBuilt);

    // New Character of every kind over the character on the disk.
    const struct {
        int button;
        std::string message;
    } kinds[] = {
        {IDC_TYPE_SKINNED, "Error saving project file.\nHERO.cpj in " + there},
        {IDC_TYPE_SEGMENTED, "Error saving project file.\nHERO.cpj in " + there},
        {IDC_TYPE_MD2, "Error saving project file.\nHERO.cpj in " + there},
        {IDC_TYPE_PARTICLE, "Could not write HERO.anm in " + there},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.button);
        boxes = HeadlessBoxes().size();
        HeadlessAnswerNextFolder(there);
        HeadlessAnswerNextBox(IDYES); // replace the character's files
        HeadlessScriptDialog(IDD_NEW_CHARACTER,
                             {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                              HeadlessStep::ClickOn(kind.button),
                              HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk(),
                              HeadlessStep::PressCancel()});
        Command(IDM_NEW_CHARACTER);
        shown = BoxesSince(boxes);
        ASSERT_EQ(shown.size(), 2u) << "the question and one message";
        EXPECT_EQ(shown[1].text, kind.message + ": the disk is read-only. Nothing was changed.");
    }
    EXPECT_EQ(ChangedFiles(before, everyFile()), "") << "every file as it was";
}

// A package whose name is a link to a file on another disk is built into that file: the build
// copies the package beside it, where it takes the file's place as on any disk; the link stays,
// the character the package holds is shown, and nothing of the build is left in either folder.
void ExpectABuildThroughALinkToAnotherDisk(const std::string& folder, const std::string& other,
                                           const std::function<bool()>& build) {
    fs::create_directories(other);
    fs::copy_file(folder + "/HERO.chr", other + "/HERO.chr");
    fs::remove(folder + "/HERO.chr");
    fs::create_symlink(other + "/HERO.chr", folder + "/HERO.chr");
    const std::string old = ReadText(other + "/HERO.chr");
    const auto listing = [](const std::string& path) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto here = listing(folder);
    const size_t boxes = HeadlessBoxes().size();
    ASSERT_TRUE(build()) << (HeadlessBoxes().size() > boxes ? HeadlessBoxes().back().text : "");
    EXPECT_TRUE(fs::is_symlink(folder + "/HERO.chr"));
    EXPECT_EQ(fs::read_symlink(folder + "/HERO.chr"), other + "/HERO.chr");
    EXPECT_NE(ReadText(other + "/HERO.chr"), old) << "the new package is in the linked file";
    EXPECT_EQ(listing(folder), here);
    EXPECT_EQ(listing(other), std::vector<std::string>{"HERO.chr"});
}

TEST_F(CharacterEditor, BuildReachesAPackageLinkedOnAnotherDisk) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const std::string other = folder + ".other disk";
    ExpectABuildThroughALinkToAnotherDisk(folder, other, [&] {
        ZdTreatAsOtherFileSystem(other.c_str());
        characterEditor.project.maxHealth += 1;
        return BuildCharacter();
    });
    ZdTreatAsOtherFileSystem(nullptr);
    EXPECT_EQ(ShownCharacter(), "HERO");
}

TEST_F(CharacterEditor, BuildReachesAPackageLinkedOnARealSecondDisk) {
    const SecondDisk disk(folder + ".disk");
    if (!disk.why.empty()) GTEST_SKIP() << disk.why;
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    ExpectABuildThroughALinkToAnotherDisk(folder, disk.folder, [&] {
        characterEditor.project.maxHealth += 1;
        return BuildCharacter();
    });
    EXPECT_EQ(ShownCharacter(), "HERO");
}

// An MD2 model whose frame has a scale or translation that is no number is said to be damaged
// with that reason, not to be too large; one with positions beyond the morph file's range is.
TEST_F(CharacterEditor, AnMd2FrameValueThatIsNoNumberIsSaidToBeOne) {
    const struct {
        const char* what;
        int field; // float of the frame header: 0-2 scale, 3-5 translation
        float value;
        const char* said;
    } cases[] = {
        {"a scale that is NaN", 1, std::numeric_limits<float>::quiet_NaN(),
         "Frame 1 of the MD2 model has a scale that is not a number (NaN): the model is "
         "damaged."},
        {"an infinite scale", 0, std::numeric_limits<float>::infinity(),
         "Frame 1 of the MD2 model has a scale that is not a number (infinite): the model is "
         "damaged."},
        {"a translation that is NaN", 5, std::numeric_limits<float>::quiet_NaN(),
         "Frame 1 of the MD2 model has a translation that is not a number (NaN): the model is "
         "damaged."},
        {"a translation out of range", 4, 5000.0f,
         "The MD2 model's positions are too large for a morph file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project_sources::WriteMd2Sources(folder, "BLOB", 3);
        std::fstream model(folder + "/BLOB.md2", std::ios::in | std::ios::out | std::ios::binary);
        int32_t header[17];
        model.read((char*)header, sizeof header);
        // The frames' offset and size are the header's 15th and 5th words.
        model.seekp(header[14] + header[4] + 4 * c.field);
        model.write((const char*)&c.value, sizeof c.value);
        model.close();
        const size_t before = HeadlessBoxes().size();
        HeadlessScriptDialog(IDD_NEW_CHARACTER,
                             {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "BLOB"),
                              HeadlessStep::ClickOn(IDC_TYPE_MD2),
                              HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk(),
                              HeadlessStep::PressCancel()});
        HeadlessAnswerNextFolder(folder);
        Command(IDM_NEW_CHARACTER);
        const auto shown = BoxesSince(before);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text,
                  std::string(c.said) + "\nThe model is read from BLOB.md2 in the data folder.");
        EXPECT_FALSE(fs::exists(folder + "/BLOB.cpj")) << "nothing was written";
    }
}

// A layer the character declares but does not define, or defines without a mesh, is named with
// what it lacks: Build refuses a layer without a Mesh File before writing anything, and Open of a
// package whose script declares more layers than it defines says which layer lacks which file.
TEST_F(CharacterEditor, ALayerWithoutItsMeshIsNamed) {
    NewSegmentedHero();
    ASSERT_TRUE(BuildCharacter());
    const auto files = FolderFiles(folder);
    characterEditor.project.layerCount = 2;
    size_t before = HeadlessBoxes().size();
    EXPECT_FALSE(BuildCharacter());
    auto shown = BoxesSince(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The Mesh File of layer 1 (Edit Layer) is empty: every layer of the "
                             "character is drawn with a mesh. Name its ZDO file.\nThe character "
                             "was not built.");
    EXPECT_TRUE(FolderFiles(folder) == files) << "nothing was written";
    characterEditor.project.layerCount = 1;

    // The package of a script that declares two layers and defines one.
    std::string script = ReadText(folder + "/HERO.scr");
    const size_t at = script.find("NUM_LAYERS 1");
    ASSERT_NE(at, std::string::npos);
    script.replace(at, 12, "NUM_LAYERS 2");
    JmxBuilder package;
    for (const char* file : {"HERO.zdo", "HERO.mot", "HERO.anm", "HERO.zdt", "HERO.fm"})
        package.Entry(UpperName(file), ReadText(folder + "/" + file));
    package.Entry("HERO.SCR", script);
    package.Save(folder + "/HERO.chr");
    before = HeadlessBoxes().size();
    HeadlessAnswerNextChooser(folder + "/HERO.cpj");
    Command(IDM_OPEN);
    shown = BoxesSince(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(": Layer 1 of the 2 that NUM_LAYERS declares names no MESH_FILE "
                                 "(HERO.scr)"),
              std::string::npos)
        << shown[0].text;
    EXPECT_EQ(shown[0].text.find("()"), std::string::npos) << shown[0].text;
}

} // namespace
