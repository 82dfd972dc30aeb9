// Edit Layer, Edit Motions and Character Settings in the running editor: what they show, what
// each action of the user stores, and that values left alone come back bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/character_editor_fixture.h"

namespace {

using Step = HeadlessStep;

// The project record is megabytes: copies live on the heap.
std::unique_ptr<CHARACTER_PROJECT> Snapshot() {
    // Each copy goes on the heap. Tests compare the live project against it with SameAs, then
    // assign it back so the next case starts from the same record.
    return std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
}
// memcmp covers every byte of the record, including bytes after a string's terminator and every
// bit of each float. So an expected change to a name must zero the whole array before copying the
// new text in.
bool SameAs(const CHARACTER_PROJECT& expected) {
    return memcmp(&characterEditor.project, &expected, sizeof characterEditor.project) == 0;
}

// The base fixture starts the editor. This fixture fills the editor's own project record, which
// the dialogs then read from and write into directly.
class LayerMotionDialogs : public CharacterEditorTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first, and the two-layer project below is written into the editor's
        // record after it.
        CharacterEditorTest::SetUp();
        // Two layers; layer 0 holds four motions A..D, layer 1 two.
        characterEditor.project.layerCount = 2;
        // Layer 0 gets motions A0 (frames 0..9), B0 (10..19), C0 (20..29) and D0 (30..39). Layer 1
        // gets A1 (0..9) and B1 (10..19). The name comes from 'A' + m followed by the layer
        // number.
        for (int l = 0; l < 2; ++l) {
            PROJECT_LAYER& layer = characterEditor.project.layers[l];
            layer.active = 1;
            snprintf(layer.layerName, sizeof layer.layerName, "LAYER%i", l);
            // Mesh files differ per layer (body0.zdo, body1.zdo), while both layers start with the
            // same HERO motion, animation and particle files.
            snprintf(layer.meshFile, sizeof layer.meshFile, "body%i.zdo", l);
            snprintf(layer.motionFile, sizeof layer.motionFile, "HERO.mot");
            snprintf(layer.animationFile, sizeof layer.animationFile, "HERO.anm");
            snprintf(layer.particleFile, sizeof layer.particleFile, "HERO.zdt");
            snprintf(layer.attachBone, sizeof layer.attachBone, "hand");
            layer.motionCount = l == 0 ? 4 : 2;
            for (int m = 0; m < layer.motionCount; ++m) {
                snprintf(layer.motions[m].name, sizeof layer.motions[m].name, "%c%i", 'A' + m, l);
                layer.motions[m].startFrame = m * 10;
                layer.motions[m].endFrame = m * 10 + 9;
            }
        }
        characterEditor.project.maxHealth = 100;
        characterEditor.project.scale[0] = characterEditor.project.scale[1] =
            characterEditor.project.scale[2] = 1.0f;
    }
    // Issues the menu command and returns the handle the editor keeps for the dialog. This is null
    // when the command opened nothing, as in a project without layers.
    HWND OpenEditLayer() {
        Command(IDM_EDIT_LAYER);
        return characterEditor.editLayerDialog;
    }
    HWND OpenEditMotions() {
        Command(IDM_EDIT_MOTIONS);
        return characterEditor.editMotionsDialog;
    }
    // Only the text of the control is returned; the check state and list items are read through
    // HeadlessReadControl directly.
    static std::string Text(HWND dialog, int id) { return HeadlessReadControl(dialog, id).text; }
    // Values that no edit can show whole: they must survive an OK that did not touch them.
    static void MakeUnshowableValues(PROJECT_LAYER& layer) {
        // The array is zeroed first because the memcpy copies the 30 characters without a
        // terminator; the zeroed bytes after them end the string.
        memset(layer.meshFile, 0, sizeof layer.meshFile);
        memcpy(layer.meshFile, "a_mesh_name_longer_than_18.zdo", 30);
        // A flag of 5 cannot be shown by a check box, which is only checked or not. An OK that
        // rewrote the flag from the box would store something else.
        layer.active = 5;
        // Every byte but the last becomes 'N', and index 47 ends the string. The tests read this
        // back as a 47-character name, longer than the 24 the name edit accepts.
        memset(layer.motions[0].name, 'N', sizeof layer.motions[0].name - 1);
        layer.motions[0].name[47] = 0;
        // The end lies before the start. The refusal cases reject such a pair when typed; the
        // untouched-values test expects it kept when nobody edits it.
        layer.motions[0].startFrame = 123456;
        layer.motions[0].endFrame = -98765;
    }
};

TEST_F(LayerMotionDialogs, EditLayerShowsTheCurrentLayerClampedIntoTheProject) {
    // Opening the dialog clamps the index to the last layer, 1, and writes the clamped value back
    // into the project.
    characterEditor.project.currentLayer = 7; // beyond the two layers
    HWND dialog = OpenEditLayer();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(characterEditor.project.currentLayer, 1);
    // SetUp never fills the weights and bone files, so they show empty. The layer number and name
    // are shown with a label, the file fields bare.
    const struct {
        int id;
        const char* text;
    } shown[] = {
        {IDC_LAYER_NUMBER, "Layer Number: 1"},  {IDC_LAYER_NAME, "Layer name: LAYER1"},
        {IDC_LAYER_MESH_FILE, "body1.zdo"},     {IDC_LAYER_MOTION_FILE, "HERO.mot"},
        {IDC_LAYER_ANIMATION_FILE, "HERO.anm"}, {IDC_LAYER_PARTICLE_FILE, "HERO.zdt"},
        {IDC_LAYER_WEIGHTS_FILE, ""},           {IDC_LAYER_BONE_FILE, ""},
        {IDC_LAYER_ATTACH_BONE, "hand"},
    };
    // Streaming the id names the control whose text differs.
    for (const auto& s : shown) EXPECT_EQ(Text(dialog, s.id), s.text) << s.id;
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_LAYER_VISIBLE).checked, BST_CHECKED);
    // A second use of the command keeps the one dialog.
    EXPECT_EQ(OpenEditLayer(), dialog);
}

// Each action on Edit Layer and what the layer holds after it; the other fields stay as they
// were, bit for bit.
TEST_F(LayerMotionDialogs, EditLayerStoresWhatTheUserChangedOnOk) {
    // The steps run in order on the open dialog. expect edits a copy of the snapshot's layer 0
    // into what that layer must hold afterwards.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void(PROJECT_LAYER&)> expect;
    };
    // Thirty characters: 26 letters plus ".zdo".
    const std::string longName = "abcdefghijklmnopqrstuvwxyz.zdo";
    // In the refused case, the bone file typed alongside the too-long weights name is dropped too.
    // The refused OK stores nothing, and Cancel then closes the dialog.
    const Case cases[] = {
        {"OK alone", {Step::PressOk()}, [](PROJECT_LAYER&) {}},
        {"hidden",
         {Step::CheckBox(IDC_LAYER_VISIBLE, false), Step::PressOk()},
         [](PROJECT_LAYER& l) { l.active = 0; }},
        {"new bone file",
         {Step::SetTextOf(IDC_LAYER_BONE_FILE, "bones.zdo"), Step::PressOk()},
         [](PROJECT_LAYER& l) { snprintf(l.bonesFile, sizeof l.bonesFile, "bones.zdo"); }},
        {"a file name longer than a package holds is refused: nothing is stored",
         {Step::SetTextOf(IDC_LAYER_WEIGHTS_FILE, longName),
          Step::SetTextOf(IDC_LAYER_BONE_FILE, "bones.zdo"), Step::PressOk(), Step::PressCancel()},
         [](PROJECT_LAYER&) {}},
        {"attach bone emptied",
         {Step::SetTextOf(IDC_LAYER_ATTACH_BONE, ""), Step::PressOk()},
         [](PROJECT_LAYER& l) { memset(l.attachBone, 0, sizeof l.attachBone); }},
        {"Escape stores nothing",
         {Step::SetTextOf(IDC_LAYER_MESH_FILE, "other.zdo"), Step::PressCancel()},
         [](PROJECT_LAYER&) {}},
        {"nor does the close box",
         {Step::CheckBox(IDC_LAYER_VISIBLE, true), Step::CloseBox()},
         [](PROJECT_LAYER&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        characterEditor.project.currentLayer = 0;
        // The odd values are reset each case, so every action also proves that fields it did not
        // touch keep their bytes.
        MakeUnshowableValues(characterEditor.project.layers[0]);
        const auto before = Snapshot();
        HWND dialog = OpenEditLayer();
        ASSERT_NE(dialog, nullptr);
        // A step that cannot be performed, for instance on a dialog already gone, stops the case.
        for (const Step& step : c.steps) ASSERT_TRUE(HeadlessDo(dialog, step));
        // One frame passes before checking that the window is gone and the editor's handle is
        // cleared.
        RunFrames(1);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(characterEditor.editLayerDialog, nullptr);
        auto expected = std::make_unique<CHARACTER_PROJECT>(*before);
        c.expect(expected->layers[0]);
        EXPECT_TRUE(SameAs(*expected));
        // Restoring the whole record keeps one case's stores out of the next.
        characterEditor.project = *before;
    }
}

// A file field whose file Build writes (the motion script, the particle definitions, the motion
// data Build assembles) takes only a name of its own kind that no other field or source of the
// character names (another layer's file only when Build writes the same into it), and a source
// field takes no file Build writes. A refused name is told in the dialog, which stays open with
// the layer as it was.
TEST_F(LayerMotionDialogs, FileFieldsTakeOnlyNamesOfTheirOwnKind) {
    // The character name drives the derived names the messages cite: hero.scr as the script,
    // hero.chr as the package and HERO.anm as the only animation file. Case is ignored, so
    // hero.anm is taken.
    strcpy(characterEditor.project.name, "HERO");
    characterEditor.project.type = PROJECT_TYPE_SEGMENTED;
    PROJECT_LAYER& other = characterEditor.project.layers[1];
    // Giving layer 1 its own LAYER1 files lets layer 0's fields collide with another layer's
    // names.
    strcpy(other.motionFile, "LAYER1.mot");
    strcpy(other.particleFile, "LAYER1.zdt");
    strcpy(other.animationFile, "LAYER1.anm");
    // Worked cases: walk.mot and WALK.MOT are both taken, so the extension check ignores case.
    // LAYER1.mot is refused for the motion file, but LAYER1.zdt is taken for the particle file
    // because Build writes identical bytes there. The weights field still refuses LAYER1.zdt.
    const struct {
        int field;
        const char* name;
        const char* refusal; // part of the message, null when the name is taken
    } cases[] = {
        {IDC_LAYER_MOTION_FILE, "spin.3ds", "is not a .mot file"},
        {IDC_LAYER_MOTION_FILE, "body0.zdo", "body0.zdo is the Mesh File of layer 0"},
        {IDC_LAYER_MOTION_FILE, "HERO.zdt", "HERO.zdt is the Particle File of layer 0"},
        {IDC_LAYER_MOTION_FILE, "LAYER1.mot",
         "is also the Motion File of layer 1 (Edit Layer): Build would write the one over the "
         "other"},
        {IDC_LAYER_MOTION_FILE, "hero.scr", "hero.scr is the character's script"},
        {IDC_LAYER_MOTION_FILE, "..\\x.mot", "names a file in another folder"},
        {IDC_LAYER_MOTION_FILE, "walk.mot", nullptr},
        {IDC_LAYER_MOTION_FILE, "WALK.MOT", nullptr},
        {IDC_LAYER_PARTICLE_FILE, "body0.zdo", "is not a .zdt file"},
        // Both layers have no particle definitions: Build writes the same bytes for each.
        {IDC_LAYER_PARTICLE_FILE, "LAYER1.zdt", nullptr},
        {IDC_LAYER_PARTICLE_FILE, "fx.zdt", nullptr},
        {IDC_LAYER_ANIMATION_FILE, "RUN.3ds", "is not HERO.anm"},
        {IDC_LAYER_ANIMATION_FILE, "hero.anm", nullptr},
        {IDC_LAYER_MESH_FILE, "HERO.mot",
         "is also the Motion File of layer 0 (Edit Layer), which Build writes"},
        {IDC_LAYER_MESH_FILE, "hero.chr", "is also the character's package, which Build writes"},
        {IDC_LAYER_WEIGHTS_FILE, "LAYER1.zdt", "is also the Particle File of layer 1"},
        {IDC_LAYER_BONE_FILE, "body1.zdo", nullptr},
        {IDC_LAYER_MESH_FILE, "cube.zdo", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.name);
        characterEditor.project.currentLayer = 0;
        const auto before = Snapshot();
        // Counting message boxes beforehand shows whether this case added exactly one.
        const size_t boxes = HeadlessBoxes().size();
        HWND dialog = OpenEditLayer();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(HeadlessDo(dialog, Step::SetTextOf(c.field, c.name)));
        ASSERT_TRUE(HeadlessDo(dialog, Step::PressOk()));
        // A refusal leaves one new box captioned Edit Layer, the dialog open and the project
        // unchanged. Cancel then closes the dialog so the next case opens a fresh one.
        if (c.refusal) {
            ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
            EXPECT_EQ(HeadlessBoxes().back().caption, "Edit Layer");
            EXPECT_NE(HeadlessBoxes().back().text.find(c.refusal), std::string::npos)
                << HeadlessBoxes().back().text;
            EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
            EXPECT_TRUE(SameAs(*before)) << "nothing is stored";
            ASSERT_TRUE(HeadlessDo(dialog, Step::PressCancel()));
        } else {
            // An accepted name raises no box, closes the dialog and is stored exactly as typed;
            // WALK.MOT keeps its capitals.
            EXPECT_EQ(HeadlessBoxes().size(), boxes);
            EXPECT_FALSE(IsWindow(dialog));
            const PROJECT_LAYER& layer = characterEditor.project.layers[0];
            // This picks the field the case typed into. The final branch stands for the mesh file;
            // the weights field only appears in a refused case and never reaches here.
            const char* stored = c.field == IDC_LAYER_MOTION_FILE      ? layer.motionFile
                                 : c.field == IDC_LAYER_PARTICLE_FILE  ? layer.particleFile
                                 : c.field == IDC_LAYER_ANIMATION_FILE ? layer.animationFile
                                 : c.field == IDC_LAYER_BONE_FILE      ? layer.bonesFile
                                                                       : layer.meshFile;
            EXPECT_STREQ(stored, c.name);
        }
        RunFrames(1);
        // Accepted cases stored a name; restoring the snapshot undoes it for the next case.
        characterEditor.project = *before;
    }
}

TEST_F(LayerMotionDialogs, EditMotionsOpensOnMotionZeroOfTheCurrentLayer) {
    characterEditor.project.currentLayer = 1;
    HWND dialog = OpenEditMotions();
    ASSERT_NE(dialog, nullptr);
    const HeadlessControl list = HeadlessReadControl(dialog, IDC_MOTION_LIST);
    // List items read "index - name" for each motion of the current layer, here layer 1's two.
    EXPECT_EQ(list.items, (std::vector<std::string>{"0 - A1", "1 - B1"}));
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(Text(dialog, IDC_MOTION_NAME), "A1");
    EXPECT_EQ(Text(dialog, IDC_MOTION_START), "0");
    EXPECT_EQ(Text(dialog, IDC_MOTION_END), "9");
    // The dialog keeps its own layer and shown motion apart from the project's current layer; the
    // later layer test depends on this.
    EXPECT_EQ(characterEditor.editMotions.layer, 1);
    EXPECT_EQ(characterEditor.editMotions.shownMotion, 0);
    EXPECT_EQ(OpenEditMotions(), dialog) << "one dialog";
}

// The actions of Edit Motions on layer 0 (motions A0..D0), each from a freshly opened dialog:
// the motions afterwards, what the list shows and which motion the edits show.
TEST_F(LayerMotionDialogs, EditMotionsActionsStoreIntoTheMotionTheyShow) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void(PROJECT_LAYER&)> expect;
        // nameShown is what both the list item at that index and the name edit must read.
        int shown; // -1: the dialog is closed
        const char* nameShown;
    };
    // Worked case: "OK stores the edits" first selects motion 1 (B0, start 10). Typing "x" as its
    // start then stores 0, while its end of 19 stays.
    const Case cases[] = {
        {"switching from 0 to 2 stores the edited name of motion 0",
         {Step::SetTextOf(IDC_MOTION_NAME, "IDLE"), Step::SetTextOf(IDC_MOTION_END, "42"),
          Step::SelectIndex(IDC_MOTION_LIST, 2)},
         [](PROJECT_LAYER& l) {
             // The dialog leaves zeros after the stored name, so the expectation zeroes the array
             // before copying "IDLE".
             memset(l.motions[0].name, 0, sizeof l.motions[0].name);
             strcpy(l.motions[0].name, "IDLE");
             l.motions[0].endFrame = 42;
         },
         2,
         "C0"},
        {"Add Motion stores the edits, then adds NewMotion 4 and shows it",
         {Step::SetTextOf(IDC_MOTION_START, "7"), Step::ClickOn(IDC_ADD_MOTION)},
         [](PROJECT_LAYER& l) {
             l.motions[0].startFrame = 7;
             l.motionCount = 5;
             // A new motion is all zeros, frames 0 and 0, apart from its name.
             l.motions[4] = PROJECT_MOTION{};
             strcpy(l.motions[4].name, "NewMotion");
         },
         4,
         "NewMotion"},
        {"OK stores the edits and closes",
         {Step::SelectIndex(IDC_MOTION_LIST, 1), Step::SetTextOf(IDC_MOTION_NAME, "JUMP"),
          Step::SetTextOf(IDC_MOTION_START, "x"), Step::PressOk()},
         [](PROJECT_LAYER& l) {
             memset(l.motions[1].name, 0, sizeof l.motions[1].name);
             strcpy(l.motions[1].name, "JUMP");
             l.motions[1].startFrame = 0; // text that is no number reads as 0
         },
         -1,
         nullptr},
        {"a name longer than the motion data holds is refused: the dialog stays on the motion",
         {Step::SetTextOf(IDC_MOTION_NAME, std::string(25, 'W')),
          Step::SetTextOf(IDC_MOTION_END, "42"), Step::PressOk(),
          Step::SetTextOf(IDC_MOTION_NAME, "A0")},
         [](PROJECT_LAYER&) {},
         0,
         "A0"},
        {"a name of 24 characters is stored whole",
         {Step::SetTextOf(IDC_MOTION_NAME, std::string(24, 'W')), Step::PressOk()},
         [](PROJECT_LAYER& l) {
             memset(l.motions[0].name, 0, sizeof l.motions[0].name);
             // The 24 'W's fill the start of the array and the zeros after them end the string.
             memset(l.motions[0].name, 'W', 24);
         },
         -1,
         nullptr},
        {"OK refuses a start after the end and stays on the motion",
         {Step::SetTextOf(IDC_MOTION_START, "500"), Step::PressOk()},
         [](PROJECT_LAYER&) {},
         0,
         "A0"},
        {"switching refuses a start below 0",
         {Step::SetTextOf(IDC_MOTION_START, "-5"), Step::SelectIndex(IDC_MOTION_LIST, 2)},
         [](PROJECT_LAYER&) {},
         0,
         "A0"},
        {"Add Motion refuses an end before the start",
         {Step::SetTextOf(IDC_MOTION_START, "8"), Step::SetTextOf(IDC_MOTION_END, "3"),
          Step::ClickOn(IDC_ADD_MOTION)},
         [](PROJECT_LAYER&) {},
         0,
         "A0"},
        {"Delete Motion removes nothing",
         {Step::ClickOn(IDC_DELETE_MOTION)},
         [](PROJECT_LAYER&) {},
         0,
         "A0"},
        {"Escape stores nothing",
         {Step::SetTextOf(IDC_MOTION_NAME, "LOST"), Step::PressCancel()},
         [](PROJECT_LAYER&) {},
         -1,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        characterEditor.project.currentLayer = 0;
        const auto before = Snapshot();
        HWND dialog = OpenEditMotions();
        ASSERT_NE(dialog, nullptr);
        for (const Step& step : c.steps) ASSERT_TRUE(HeadlessDo(dialog, step));
        RunFrames(1);
        auto expected = std::make_unique<CHARACTER_PROJECT>(*before);
        c.expect(expected->layers[0]);
        EXPECT_TRUE(SameAs(*expected));
        // A closed dialog must also have cleared the editor's handle to it.
        if (c.shown < 0) {
            EXPECT_FALSE(IsWindow(dialog));
            EXPECT_EQ(characterEditor.editMotionsDialog, nullptr);
        } else {
            // For an open dialog, the shown index, the list selection, the item count (5 after Add
            // Motion) and the name edit must all agree.
            EXPECT_EQ(characterEditor.editMotions.shownMotion, c.shown);
            const HeadlessControl list = HeadlessReadControl(dialog, IDC_MOTION_LIST);
            EXPECT_EQ(list.selection, c.shown);
            EXPECT_EQ((int)list.items.size(), characterEditor.project.layers[0].motionCount);
            EXPECT_EQ(list.items[c.shown], std::to_string(c.shown) + " - " + c.nameShown);
            EXPECT_EQ(Text(dialog, IDC_MOTION_NAME), c.nameShown);
            // The test destroys the still-open dialog itself and clears the handle, so the next
            // OpenEditMotions creates a new dialog instead of returning this one.
            DestroyWindow(dialog);
            characterEditor.editMotionsDialog = nullptr;
        }
        characterEditor.project = *before;
    }
}

// Values longer than the edits take (a 47-character name, six-digit frames, a long file name,
// an active flag of 5) are shown whole and written back unchanged by an OK that did not touch
// them.
TEST_F(LayerMotionDialogs, UntouchedValuesComeBackBitForBit) {
    MakeUnshowableValues(characterEditor.project.layers[0]);
    characterEditor.project.currentLayer = 0;
    const auto before = Snapshot();
    HWND motions = OpenEditMotions();
    ASSERT_NE(motions, nullptr);
    // The edits show the long name and both frames whole, without truncating or clamping them.
    EXPECT_EQ(Text(motions, IDC_MOTION_NAME), std::string(47, 'N'));
    EXPECT_EQ(Text(motions, IDC_MOTION_START), "123456");
    EXPECT_EQ(Text(motions, IDC_MOTION_END), "-98765");
    // Switching away and back stores motion 0's edits, which still hold the values as shown, so
    // its bytes must not change.
    ASSERT_TRUE(HeadlessDo(motions, Step::SelectIndex(IDC_MOTION_LIST, 3)));
    ASSERT_TRUE(HeadlessDo(motions, Step::SelectIndex(IDC_MOTION_LIST, 0)));
    ASSERT_TRUE(HeadlessDo(motions, Step::PressOk()));
    HWND layer = OpenEditLayer();
    ASSERT_NE(layer, nullptr);
    // Edit Layer's OK writes back the 30-character mesh name and the active flag of 5 unchanged.
    ASSERT_TRUE(HeadlessDo(layer, Step::PressOk()));
    EXPECT_TRUE(SameAs(*before));
}

// A layer without motions: nothing is selected, OK stores nothing anywhere, and Add Motion makes
// motion 0. A full layer takes no more motions.
TEST_F(LayerMotionDialogs, EmptyAndFullLayers) {
    characterEditor.project.currentLayer = 1;
    // With no motions, no motion is selected and the edits are empty; the GHOST typed in must go
    // nowhere.
    characterEditor.project.layers[1].motionCount = 0;
    const auto before = Snapshot();
    HWND dialog = OpenEditMotions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MOTION_LIST).selection, -1);
    EXPECT_EQ(Text(dialog, IDC_MOTION_NAME), "");
    ASSERT_TRUE(HeadlessDo(dialog, Step::SetTextOf(IDC_MOTION_NAME, "GHOST")));
    ASSERT_TRUE(HeadlessDo(dialog, Step::PressOk()));
    EXPECT_TRUE(SameAs(*before));

    // The OK above closed the dialog, so it is opened again before Add Motion.
    dialog = OpenEditMotions();
    ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(IDC_ADD_MOTION)));
    EXPECT_EQ(characterEditor.project.layers[1].motionCount, 1);
    EXPECT_STREQ(characterEditor.project.layers[1].motions[0].name, "NewMotion");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MOTION_LIST).selection, 0);
    ASSERT_TRUE(HeadlessDo(dialog, Step::PressOk()));

    characterEditor.project.currentLayer = 0;
    // A full layer: Add Motion must refuse with a box and leave both the count and the list as
    // they were.
    characterEditor.project.layers[0].motionCount = PROJECT_MAX_MOTIONS;
    dialog = OpenEditMotions();
    // The answer is set before the click so the message box the click raises is dismissed with OK.
    HeadlessAnswerNextBox(IDOK);
    const size_t boxes = HeadlessBoxes().size();
    ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(IDC_ADD_MOTION)));
    ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
    EXPECT_EQ(HeadlessBoxes().back().text, "A layer holds at most 128 motions.");
    EXPECT_EQ(characterEditor.project.layers[0].motionCount, PROJECT_MAX_MOTIONS);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MOTION_LIST).items.size(),
              (size_t)PROJECT_MAX_MOTIONS);
}

// A right click in the tree may make another layer current while Edit Motions is open: its
// edits still go into the layer it shows.
TEST_F(LayerMotionDialogs, EditMotionsStoresIntoTheLayerItShows) {
    characterEditor.project.currentLayer = 0;
    HWND dialog = OpenEditMotions();
    ASSERT_NE(dialog, nullptr);
    // Only the project's current layer changes; the dialog still shows layer 0. Index 3 (D0)
    // exists there though layer 1 has only two motions.
    characterEditor.project.currentLayer = 1;
    ASSERT_TRUE(HeadlessDo(dialog, Step::SelectIndex(IDC_MOTION_LIST, 3)));
    ASSERT_TRUE(HeadlessDo(dialog, Step::SetTextOf(IDC_MOTION_NAME, "DIVE")));
    ASSERT_TRUE(HeadlessDo(dialog, Step::PressOk()));
    EXPECT_STREQ(characterEditor.project.layers[0].motions[3].name, "DIVE");
    // Layer 1's motions are untouched, showing the OK stored into the dialog's layer.
    EXPECT_STREQ(characterEditor.project.layers[1].motions[1].name, "B1");
    EXPECT_EQ(characterEditor.project.layers[1].motionCount, 2);
}

// A project without layers has nothing to edit: the commands say so and open nothing.
TEST_F(LayerMotionDialogs, WithoutLayersTheDialogsDoNotOpen) {
    characterEditor.project.layerCount = 0;
    for (int command : {IDM_EDIT_LAYER, IDM_EDIT_MOTIONS}) {
        // Each command's box is answered in advance, and the count shows each command raised
        // exactly one.
        HeadlessAnswerNextBox(IDOK);
        const size_t boxes = HeadlessBoxes().size();
        Command(command);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text,
                  "The project has no layers yet: create or open a character first.");
    }
    EXPECT_EQ(characterEditor.editLayerDialog, nullptr);
    EXPECT_EQ(characterEditor.editMotionsDialog, nullptr);
}

// Open, New and Build change the project under the open dialogs: they show it as it now is, with
// their indices held inside it, or close when it has no layers; the tree follows.
TEST_F(LayerMotionDialogs, TheDialogsFollowTheProjectOrClose) {
    // Both dialogs start on layer 1 with motion 1 (B1) selected, and the tree window is opened, so
    // a refresh must move every index.
    characterEditor.project.currentLayer = 1;
    HWND layerDialog = OpenEditLayer();
    HWND motionDialog = OpenEditMotions();
    ASSERT_TRUE(layerDialog && motionDialog);
    ASSERT_TRUE(HeadlessDo(motionDialog, Step::SelectIndex(IDC_MOTION_LIST, 1)));
    Command(IDM_MOTION_LIST);
    // Another project: one layer with one motion.
    characterEditor.project.layerCount = 1;
    characterEditor.project.layers[0].motionCount = 1;
    snprintf(characterEditor.project.layers[0].layerName,
             sizeof characterEditor.project.layers[0].layerName, "OTHER");
    RefreshProjectViews();
    // The refresh clamps the current layer from 1 to 0 and the dialog's motion from 1 to 0.
    EXPECT_EQ(characterEditor.project.currentLayer, 0);
    EXPECT_EQ(Text(layerDialog, IDC_LAYER_NAME), "Layer name: OTHER");
    EXPECT_EQ(HeadlessReadControl(motionDialog, IDC_MOTION_LIST).items,
              std::vector<std::string>{"0 - A0"});
    EXPECT_EQ(characterEditor.editMotions.layer, 0);
    EXPECT_EQ(characterEditor.editMotions.shownMotion, 0);
    EXPECT_EQ(HeadlessTreeLines(characterEditor.motionListWindow),
              (std::vector<std::string>{"Layer 0", "  Motion 0: A0"}));

    // A project emptied (File > Open of a folder whose chooser is cancelled refreshes too).
    characterEditor.project.layerCount = 0;
    HeadlessCancelNextChooser();
    Command(IDM_OPEN);
    EXPECT_FALSE(IsWindow(layerDialog));
    EXPECT_FALSE(IsWindow(motionDialog));
    EXPECT_EQ(characterEditor.editLayerDialog, nullptr);
    EXPECT_EQ(characterEditor.editMotionsDialog, nullptr);
    EXPECT_TRUE(HeadlessTreeLines(characterEditor.motionListWindow).empty());
}

// Character Settings, one modal showing per case: the texts it opens with, and what OK or Cancel
// leaves. Reals the user did not touch keep every bit, though "%4.2f" shows fewer.
TEST_F(LayerMotionDialogs, CharacterSettingsActions) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void(CHARACTER_PROJECT&)> expect;
    };
    const Case cases[] = {
        {"OK alone", {Step::PressOk()}, [](CHARACTER_PROJECT&) {}},
        {"health and a scale",
         {Step::SetTextOf(IDC_MAX_HEALTH, "250"), Step::SetTextOf(IDC_SCALE_Y, "2.5"),
          Step::PressOk()},
         [](CHARACTER_PROJECT& p) {
             p.maxHealth = 250;
             p.scale[1] = 2.5f;
         }},
        {"text that is no number reads as 0",
         {Step::SetTextOf(IDC_MAX_HEALTH, "lots"), Step::SetTextOf(IDC_ROTATION_Z, "-"),
          Step::PressOk()},
         [](CHARACTER_PROJECT& p) {
             p.maxHealth = 0;
             p.rotation[2] = 0;
         }},
        {"Cancel keeps everything",
         {Step::SetTextOf(IDC_MAX_HEALTH, "1"), Step::PressCancel()},
         [](CHARACTER_PROJECT&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        characterEditor.project.maxHealth = 100;
        // "%4.2f" shows 1.234567 as 1.23, 0.001 as 0.00 and -12.345 as -12.35. An OK that read
        // those texts back would change the bits, which "OK alone" would catch.
        const float scale[3] = {1.0f, 1.234567f, 0.001f}, rotation[3] = {90.0f, -12.345f, 3.0f};
        memcpy(characterEditor.project.scale, scale, sizeof scale);
        memcpy(characterEditor.project.rotation, rotation, sizeof rotation);
        const auto before = Snapshot();
        // The first step runs inside the opened dialog and checks the texts it opens with; the
        // case's own steps follow it.
        std::vector<Step> steps = {Step::Call([](HWND dialog) {
            const struct {
                int id;
                const char* text;
            } shown[] = {{IDC_MAX_HEALTH, "100"},   {IDC_SCALE_X, "1.00"},
                         {IDC_SCALE_Y, "1.23"},     {IDC_SCALE_Z, "0.00"},
                         {IDC_ROTATION_X, "90.00"}, {IDC_ROTATION_Y, "-12.35"},
                         {IDC_ROTATION_Z, "3.00"}};
            for (const auto& s : shown) EXPECT_EQ(Text(dialog, s.id), s.text) << s.id;
        })};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        // The dialog is modal, so the command does not return until it closes. Its steps are
        // registered for that dialog before the command runs.
        HeadlessScriptDialog(IDD_CHARACTER_SETTINGS, steps);
        Command(IDM_CHARACTER_SETTINGS);
        auto expected = std::make_unique<CHARACTER_PROJECT>(*before);
        c.expect(*expected);
        // The dialog is closed once the command returns, so the record now holds what OK or Cancel
        // left.
        EXPECT_TRUE(SameAs(*expected));
    }
}

} // namespace
