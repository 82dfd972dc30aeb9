// The layer's particle material, particle and emitter dialogs in the running editor, driven by
// the scripted user: what each shows, what each action stores, the limits of New, Delete with
// the indexes that follow it, and fields the user left alone written back bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tools/tavrine/character_project.h"
#include "tools/tavrine/particle_dialogs.h"
#include "tools/tavrine/tavrine_resources.h"
#include "tools/tavrine/new_character_wizard.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/png_writer.h"

namespace {

// A short alias keeps the long step lists readable.
typedef HeadlessStep S;

// One action of the user and what it must leave in the record and the dialog.
struct ACTION {
    // Named in the SCOPED_TRACE of the action's check, so a failure shows which action it came
    // from.
    const char* what;
    // These are sent to the dialog in order, before the check runs.
    std::vector<HeadlessStep> steps;
    // Runs inside the open dialog once the action's steps are done. It reads both the project
    // record and the controls.
    std::function<void(HWND dialog)> check;
};

// Each test starts from the layer built by MakeLayer and drives a dialog through its menu command.
class ParticleDialogs : public CharacterEditorTest {
  protected:
    // The editor's start-up and shutdown reset its record, the project with it.
    void SetUp() override {
        CharacterEditorTest::SetUp();
        // Must come after the base SetUp, whose editor start-up resets the record and would wipe
        // the layer.
        MakeLayer();
    }

    // Layer 0: materials SPARK (TRANSLUCENT_TEXTURED), SMOKE (stored as 4, drawn as GOURAUD),
    // FLAME (68, in neither table), ASH (a mesh) and GLOW; particles drawn with GLOW, SMOKE and
    // SPARK; emitters of particles 2 and 0; the motion RUN starts emitter 1 at frame 12.
    static void MakeLayer() {
        characterEditor.project.layerCount = 1;
        PROJECT_LAYER& l = characterEditor.project.layers[0];
        const char* names[] = {"SPARK", "SMOKE", "FLAME", "ASH", "GLOW"};
        // Methods pair with the names by position, so SMOKE gets 4 and FLAME gets 68, as the
        // comment above gives.
        const int32_t methods[] = {38, 4, 68, 112, 0};
        l.particleMaterialCount = 5;
        for (int i = 0; i < 5; ++i) {
            PROJECT_PARTICLE_MATERIAL& m = l.particleMaterials[i];
            snprintf(m.name, sizeof m.name, "%s", names[i]);
            m.method = methods[i];
            // Texture names follow the index: 'a' + 1 gives SMOKE's "b.tga", which the material
            // dialog shows when it opens.
            snprintf(m.textureFile, sizeof m.textureFile, "%c.tga", 'a' + i);
        }
        l.particleMaterials[3].isMesh = 1;
        snprintf(l.particleMaterials[3].meshFile, sizeof l.particleMaterials[3].meshFile,
                 "rock.zdo");
        l.particleCount = 3;
        // The fields run in the order the particle dialog's opening check reads them: material 4,
        // flags, time limit 60, gravity, drag, alpha 0x7F00FF80 (low byte 128), alpha change -3,
        // initial scale, scale change, first and last material 1 and 3, delay 2.
        l.particles[0] = {4,     PARTICLE_FLAG_MOVEMENT | PARTICLE_FLAG_GRAVITY,
                          60,    0.123456f,
                          0.5f,  0x7F00FF80,
                          -3,    1.25f,
                          0.01f, 1,
                          3,     2};
        l.particles[1].material = 1;
        // Particle 1 is drawn with SMOKE and particle 2 with SPARK, which gives the list texts "1
        // - SMOKE" and "2 - SPARK".
        l.particles[2].material = 0;
        l.emitterCount = 2;
        l.emitters[0].particleType = 2;
        // Emitter 0 sends particle 2 (SPARK) and emitter 1 sends particle 0 (GLOW). The emitter
        // list names them by that material.
        l.emitters[1].particleType = 0;
        l.emitters[1].numberOfParticles = 40;
        // spray[4] is the value shown in Velocity, as "2.50".
        l.emitters[1].spray[4] = 2.5f;
        l.motionCount = 1;
        snprintf(l.motions[0].name, sizeof l.motions[0].name, "RUN");
        l.motions[0].eventCount = 1;
        l.motions[0].events[0].type = PROJECT_EVENT_EMITTER;
        l.motions[0].events[0].frame = 12;
        // This event refers to emitter 1, which stops that emitter from being deleted and is
        // renumbered when emitter 0 is deleted.
        l.motions[0].events[0].emitter.emitterType = 1;
    }

    // Opens the dialog through its command and runs the actions in order, each followed by its
    // checks, then the closing step.
    void Run(int dialogId, int command, const std::vector<ACTION>& actions, HeadlessStep close) {
        // All actions go into one script, because the dialog runs it in a single modal loop opened
        // by the command.
        std::vector<HeadlessStep> script;
        for (const ACTION& a : actions) {
            for (const HeadlessStep& s : a.steps) script.push_back(s);
            const char* what = a.what;
            // Captured by value, so each check step carries its own copy of the name and the
            // check.
            std::function<void(HWND)> check = a.check;
            // Each check runs as a step right after its action's steps, while the dialog is still
            // open.
            script.push_back(S::Call([what, check](HWND dialog) {
                SCOPED_TRACE(what);
                check(dialog);
            }));
        }
        // The closing step comes last. OK stores the shown element; Cancel does not.
        script.push_back(close);
        HeadlessScriptDialog(dialogId, script);
        Command(command);
        // Only this dialog's modal may have run. A missing or extra modal means the script and
        // command did not match.
        ASSERT_EQ(HeadlessModals().size(), 1u);
    }
};

PROJECT_LAYER& Layer() {
    return characterEditor.project.layers[0];
}
std::string Text(HWND dialog, int id) {
    return HeadlessReadControl(dialog, id).text;
}
int Selection(HWND dialog, int id) {
    return HeadlessReadControl(dialog, id).selection;
}
bool Checked(HWND dialog, int id) {
    return HeadlessReadControl(dialog, id).checked == BST_CHECKED;
}
// The layer's bytes, padding included.
std::vector<uint8_t> LayerSnapshot() {
    // The raw bytes are compared, padding included, so any change anywhere in the layer is caught,
    // not only in named fields.
    std::vector<uint8_t> bytes(sizeof(PROJECT_LAYER));
    memcpy(bytes.data(), &Layer(), bytes.size());
    return bytes;
}
// Floats are compared by their bits, which tells -0.0 from 0.0 and makes a NaN equal to itself; ==
// would do neither.
uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}
// A step that queues the answer of the next message box.
HeadlessStep Answer(int answer) {
    // The answer is queued as a script step, at the point just before the click whose box it
    // answers.
    return S::Call([answer](HWND) { HeadlessAnswerNextBox(answer); });
}

// The method list's positions: listed types at their own place, the types it leaves out at the
// type that draws like them, and types of neither at none.
TEST(MethodListIndex, ListedStandInAndUnknownTypes) {
    // Traced from the table: type 4 and type 5 both land at position 3, 38 at position 10, and 68,
    // 131, -1 and 256 at no position (-1).
    const struct {
        int32_t type;
        int position;
    } cases[] = {{0, 0},   {1, 1},    {3, 2},    {5, 3},   {8, 4},    {38, 10}, {69, 12},
                 {93, 36}, {130, 73}, {2, 1},    {4, 3},   {42, 3},   {43, 3},  {45, 4},
                 {47, 5},  {22, 6},   {55, 7},   {61, 8},  {63, 9},   {65, 10}, {67, 11},
                 {68, -1}, {131, -1}, {132, -1}, {-1, -1}, {255, -1}, {256, -1}};
    for (const auto& c : cases) EXPECT_EQ(MethodListIndex(c.type), c.position) << c.type;
}

// Edit Particle Material: what opening shows, then each action of the user and what it leaves.
TEST_F(ParticleDialogs, MaterialDialogActions) {
    // The dialog opens on the current material, here 1 (SMOKE).
    characterEditor.project.currentParticleMaterial = 1;
    Run(IDD_PARTICLE_MATERIAL, IDM_PARTICLE_MATERIALS,
        {
            {"opening shows the current material",
             {},
             [](HWND d) {
                 const HeadlessControl number = HeadlessReadControl(d, IDC_MATERIAL_NUMBER);
                 EXPECT_EQ(number.items,
                           (std::vector<std::string>{"0 - SPARK", "1 - SMOKE", "2 - FLAME",
                                                     "3 - ASH", "4 - GLOW"}));
                 EXPECT_EQ(number.selection, 1);
                 EXPECT_EQ(Text(d, IDC_MATERIAL_NAME), "SMOKE");
                 EXPECT_EQ(Text(d, IDC_MATERIAL_TEXTURE), "b.tga");
                 EXPECT_TRUE(Checked(d, IDC_MATERIAL_SPRITE));
                 EXPECT_FALSE(Checked(d, IDC_MATERIAL_MESH));
                 const HeadlessControl methods = HeadlessReadControl(d, IDC_MATERIAL_METHOD_LIST);
                 // The method list has one entry per position, written as "(n) NAME".
                 ASSERT_EQ(methods.items.size(), (size_t)PARTICLE_METHOD_COUNT);
                 EXPECT_EQ(methods.items[0], "(0) NULL_TYPE");
                 EXPECT_EQ(methods.items[73], "(73) TEX_BUMP_MOD");
                 // Stored type 4 has no entry of its own and shows at position 3, as
                 // MethodListIndex gives.
                 EXPECT_EQ(methods.selection, 3) << "type 4 is shown as GOURAUD";
             }},
            {"choosing another material stores the shown one first",
             {S::SetTextOf(IDC_MATERIAL_NAME, "SOOT"), S::SelectIndex(IDC_MATERIAL_NUMBER, 3)},
             [](HWND d) {
                 EXPECT_STREQ(Layer().particleMaterials[1].name, "SOOT");
                 // The shown material was stored from its edits, but its method stays 4 and is not
                 // rewritten as the type listed at position 3, because the list was not touched.
                 EXPECT_EQ(Layer().particleMaterials[1].method, 4) << "the list was not touched";
                 EXPECT_EQ(characterEditor.project.currentParticleMaterial, 3);
                 EXPECT_EQ(Text(d, IDC_MATERIAL_NAME), "ASH");
                 EXPECT_TRUE(Checked(d, IDC_MATERIAL_MESH));
                 EXPECT_EQ(Text(d, IDC_MATERIAL_MESH_FILE), "rock.zdo");
                 // ASH's stored method, 112, shows at list position 55.
                 EXPECT_EQ(Selection(d, IDC_MATERIAL_METHOD_LIST), 55);
                 // The number list's entry follows the stored name.
                 EXPECT_EQ(HeadlessReadControl(d, IDC_MATERIAL_NUMBER).items[1], "1 - SOOT");
             }},
            {"New stores the shown material and adds an empty one",
             {S::ClickOn(IDC_MATERIAL_SPRITE), S::SelectIndex(IDC_MATERIAL_METHOD_LIST, 8),
              S::ClickOn(IDC_MATERIAL_NEW)},
             [](HWND d) {
                 EXPECT_EQ(Layer().particleMaterials[3].isMesh, 0);
                 // Choosing position 8 stores 32, and clicking Sprite clears isMesh. Both are
                 // stored before New moves on.
                 EXPECT_EQ(Layer().particleMaterials[3].method, 32);
                 EXPECT_EQ(Layer().particleMaterialCount, 6);
                 // New appends at index 5 and makes it current. Its fields are empty and its
                 // method is at position 0.
                 EXPECT_EQ(characterEditor.project.currentParticleMaterial, 5);
                 EXPECT_EQ(Selection(d, IDC_MATERIAL_NUMBER), 5);
                 EXPECT_EQ(Text(d, IDC_MATERIAL_NAME), "");
                 EXPECT_EQ(Selection(d, IDC_MATERIAL_METHOD_LIST), 0);
             }},
            {"Delete answered No keeps the material",
             {S::SetTextOf(IDC_MATERIAL_NAME, "NEW"), Answer(IDNO),
              S::ClickOn(IDC_MATERIAL_DELETE)},
             [](HWND) {
                 const HeadlessBox& box = HeadlessBoxes().back();
                 EXPECT_EQ(box.text, "Are you sure you want to delete this material?");
                 // The low four bits hold the button set, which must be Yes and No.
                 EXPECT_EQ(box.flags & 0xF, (UINT)MB_YESNO) << "Yes and No";
                 EXPECT_EQ(box.caption, "") << "no caption";
                 EXPECT_EQ(Layer().particleMaterialCount, 6);
             }},
            {"Delete answered Yes removes the last material and shows the one before",
             {Answer(IDYES), S::ClickOn(IDC_MATERIAL_DELETE)},
             [](HWND d) {
                 // Yes removes the shown material (the last, index 5), and the one before it, GLOW
                 // at 4, becomes current.
                 EXPECT_EQ(Layer().particleMaterialCount, 5);
                 EXPECT_EQ(characterEditor.project.currentParticleMaterial, 4);
                 EXPECT_EQ(Text(d, IDC_MATERIAL_NAME), "GLOW");
                 // The freed slot is cleared, not left with the deleted material's name.
                 EXPECT_STREQ(Layer().particleMaterials[5].name, "") << "the freed place is empty";
             }},
            {"deleting material 2 moves the particles' indexes above it down",
             {S::SelectIndex(IDC_MATERIAL_NUMBER, 2), Answer(IDYES),
              S::ClickOn(IDC_MATERIAL_DELETE)},
             [](HWND d) {
                 EXPECT_EQ(Layer().particleMaterialCount, 4);
                 EXPECT_STREQ(Layer().particleMaterials[2].name, "ASH");
                 // Removing index 2 (FLAME) shifts ASH from 3 to 2 and GLOW from 4 to 3. Particle
                 // 0's material follows, going 4 to 3, while indexes 1 and 0 below the deleted one
                 // stay.
                 EXPECT_EQ(Layer().particles[0].material, 3) << "GLOW moved from 4 to 3";
                 EXPECT_EQ(Layer().particles[1].material, 1);
                 EXPECT_EQ(Layer().particles[2].material, 0);
                 EXPECT_EQ(Text(d, IDC_MATERIAL_NAME), "ASH");
             }},
            {"a material a particle is drawn with is not deleted",
             {S::SelectIndex(IDC_MATERIAL_NUMBER, 1), S::ClickOn(IDC_MATERIAL_DELETE)},
             [](HWND) {
                 const HeadlessBox& box = HeadlessBoxes().back();
                 // SOOT, at index 1, is drawn by particle 1. The refusal names that particle and
                 // nothing is removed.
                 EXPECT_EQ(box.text, "Particle 1 is drawn with this material. Give it another "
                                     "material before deleting this one.");
                 EXPECT_EQ(Layer().particleMaterialCount, 4);
                 EXPECT_STREQ(Layer().particleMaterials[1].name, "SOOT");
             }},
        },
        S::PressOk());
    // The dialog left SOOT shown at OK, so current stays 1.
    EXPECT_EQ(characterEditor.project.currentParticleMaterial, 1);
}

// Edit Particle: the lists name the materials, the edits show "%i" and "%4.2f", the boxes the
// flags; typed values, flags and the material reach the particle when another one is chosen.
TEST_F(ParticleDialogs, ParticleDialogActions) {
    // Flag 0x8 has no check box, so it must survive every store unchanged (checked below).
    Layer().particles[0].flags |= 0x8; // a flag no box shows
    Run(IDD_PARTICLE, IDM_PARTICLE_DEFINITIONS,
        {
            {"opening shows particle 0",
             {},
             [](HWND d) {
                 // Each particle is listed by its material's name: particle 0 uses material 4,
                 // which is GLOW.
                 EXPECT_EQ(HeadlessReadControl(d, IDC_PARTICLE_NUMBER).items,
                           (std::vector<std::string>{"0 - GLOW", "1 - SMOKE", "2 - SPARK"}));
                 EXPECT_EQ(Selection(d, IDC_PARTICLE_NUMBER), 0);
                 EXPECT_EQ(HeadlessReadControl(d, IDC_PARTICLE_MATERIAL).items.size(), 5u);
                 EXPECT_EQ(Selection(d, IDC_PARTICLE_MATERIAL), 4);
                 const std::pair<int, const char*> edits[] = {
                     {IDC_PARTICLE_TIME_LIMIT, "60"},     {IDC_PARTICLE_GRAVITY, "0.12"},
                     {IDC_PARTICLE_DRAG, "0.50"},         {IDC_PARTICLE_INITIAL_ALPHA, "128"},
                     {IDC_PARTICLE_ALPHA_CHANGE, "-3"},   {IDC_PARTICLE_INITIAL_SCALE, "1.25"},
                     {IDC_PARTICLE_SCALE_CHANGE, "0.01"}, {IDC_PARTICLE_FIRST_MATERIAL, "1"},
                     {IDC_PARTICLE_LAST_MATERIAL, "3"},   {IDC_PARTICLE_DELAY, "2"}};
                 // Reals are shown with two decimals, so gravity 0.123456 reads "0.12". Alpha
                 // shows only its low byte, so 0x7F00FF80 reads "128".
                 for (const auto& [id, text] : edits) EXPECT_EQ(Text(d, id), text) << id;
                 EXPECT_TRUE(Checked(d, IDC_PARTICLE_USE_MOVEMENT));
                 EXPECT_TRUE(Checked(d, IDC_PARTICLE_USE_GRAVITY));
                 EXPECT_FALSE(Checked(d, IDC_PARTICLE_USE_DRAG));
             }},
            {"a real beyond what its line holds is refused: the dialog stays on particle 0",
             {S::SetTextOf(IDC_PARTICLE_GRAVITY, "9.5"),
              S::SetTextOf(IDC_PARTICLE_SCALE_CHANGE, "1e40"),
              S::SelectIndex(IDC_PARTICLE_NUMBER, 1)},
             [](HWND d) {
                 ASSERT_FALSE(HeadlessBoxes().empty());
                 EXPECT_EQ(HeadlessBoxes().back().text,
                           "Scale Change must be a number from -1000000 to 1000000.");
                 EXPECT_EQ(Selection(d, IDC_PARTICLE_NUMBER), 0);
                 EXPECT_EQ(Text(d, IDC_PARTICLE_SCALE_CHANGE), "1e40") << "as typed, to mend";
                 // Gravity had a valid 9.5 typed as well, but nothing is stored when any field is
                 // refused.
                 EXPECT_EQ(Layer().particles[0].gravity, 0.123456f) << "nothing was stored";
                 EXPECT_EQ(characterEditor.project.currentParticle, 0);
             }},
            {"an opacity beyond a byte is refused the same way",
             {S::SetTextOf(IDC_PARTICLE_SCALE_CHANGE, "0.01"),
              S::SetTextOf(IDC_PARTICLE_INITIAL_ALPHA, "300"),
              S::SelectIndex(IDC_PARTICLE_NUMBER, 1)},
             [](HWND d) {
                 ASSERT_FALSE(HeadlessBoxes().empty());
                 EXPECT_EQ(HeadlessBoxes().back().text,
                           "Initial Alpha must be a whole number from 0 to 255.");
                 EXPECT_EQ(Selection(d, IDC_PARTICLE_NUMBER), 0);
                 // Only the low byte is compared, since that is all the dialog writes.
                 EXPECT_EQ(Layer().particles[0].initialAlpha & 0xFF, 128) << "nothing was stored";
             }},
            {"typed values, boxes and the material are stored on choosing particle 1",
             {S::SetTextOf(IDC_PARTICLE_GRAVITY, "9.5"),
              S::SetTextOf(IDC_PARTICLE_TIME_LIMIT, "abc"),
              S::SetTextOf(IDC_PARTICLE_INITIAL_ALPHA, "255"),
              S::SetTextOf(IDC_PARTICLE_SCALE_CHANGE, "-1000000"),
              S::SetTextOf(IDC_PARTICLE_DELAY, "7 frames"),
              S::CheckBox(IDC_PARTICLE_USE_DRAG, true),
              S::CheckBox(IDC_PARTICLE_USE_GRAVITY, false),
              S::SelectIndex(IDC_PARTICLE_MATERIAL, 2), S::SelectIndex(IDC_PARTICLE_NUMBER, 1)},
             [](HWND d) {
                 const PROJECT_PARTICLE& p = Layer().particles[0];
                 EXPECT_EQ(p.gravity, 9.5f);
                 // Text that starts with no number gives 0. "7 frames" gives 7, as the check on
                 // animationDelay shows.
                 EXPECT_EQ(p.timeLimit, 0) << "text that is not a number reads as 0";
                 // Only the low byte is replaced: 0x7F00FF80 with 255 typed becomes 0x7F00FFFF.
                 EXPECT_EQ((uint32_t)p.initialAlpha, 0x7F00FFFFu) << "low byte only";
                 EXPECT_EQ(p.scaleChange, -1000000.0f);
                 EXPECT_EQ(p.animationDelay, 7);
                 // Gravity was unchecked and drag checked. The flag 0x8 that no box shows is kept.
                 EXPECT_EQ(p.flags, PARTICLE_FLAG_MOVEMENT | PARTICLE_FLAG_DRAG | 0x8);
                 EXPECT_EQ(p.material, 2);
                 // Drag and scale were shown rounded but not edited, so their exact bits survive.
                 EXPECT_EQ(Bits(p.drag), Bits(0.5f));
                 EXPECT_EQ(Bits(p.initialScale), Bits(1.25f));
                 EXPECT_EQ(characterEditor.project.currentParticle, 1);
                 EXPECT_EQ(Selection(d, IDC_PARTICLE_MATERIAL), 1);
                 // Particle 0 now uses material 2, FLAME, and the list entry follows it.
                 EXPECT_EQ(HeadlessReadControl(d, IDC_PARTICLE_NUMBER).items[0], "0 - FLAME");
             }},
            {"deleting particle 1 moves the emitters' particle types above it down",
             {Answer(IDYES), S::ClickOn(IDC_PARTICLE_DELETE)},
             [](HWND d) {
                 EXPECT_EQ(HeadlessBoxes().back().text,
                           "Are you sure you want to delete this particle?");
                 EXPECT_EQ(Layer().particleCount, 2);
                 // Particle 2 becomes particle 1, so emitter 0's type goes from 2 to 1. Emitter
                 // 1's type 0 lies below the deleted index and stays.
                 EXPECT_EQ(Layer().emitters[0].particleType, 1);
                 EXPECT_EQ(Layer().emitters[1].particleType, 0);
                 // The selection stays at index 1, which now holds the former particle 2.
                 EXPECT_EQ(Selection(d, IDC_PARTICLE_NUMBER), 1);
                 EXPECT_EQ(Layer().particles[1].material, 0) << "the former particle 2";
             }},
            {"a particle an emitter emits is not deleted",
             {S::SelectIndex(IDC_PARTICLE_NUMBER, 0), S::ClickOn(IDC_PARTICLE_DELETE)},
             [](HWND) {
                 // Particle 0 is emitted by emitter 1, so the delete is refused and names that
                 // emitter.
                 EXPECT_EQ(HeadlessBoxes().back().text,
                           "Emitter 1 emits this particle. Give it another particle type "
                           "before deleting this one.");
                 EXPECT_EQ(Layer().particleCount, 2);
             }},
            {"Cancel leaves the shown particle's edits out",
             {S::SetTextOf(IDC_PARTICLE_DELAY, "99")},
             [](HWND) {}},
        },
        S::PressCancel());
    // The delay of 7 was stored when particle 1 was chosen. The 99 typed before Cancel never
    // reached the record.
    EXPECT_EQ(Layer().particles[0].animationDelay, 7);
}

// Edit Emitter: the lists name the material at the end of each particle type; typed values are
// stored on OK, and deleting an emitter renumbers the emitter events above it.
TEST_F(ParticleDialogs, EmitterDialogActions) {
    characterEditor.project.currentEmitter = 1;
    Run(IDD_EMITTER, IDM_EMITTER_DEFINITIONS,
        {
            {"opening shows emitter 1",
             {},
             [](HWND d) {
                 EXPECT_EQ(HeadlessReadControl(d, IDC_EMITTER_NUMBER).items,
                           (std::vector<std::string>{"0 - SPARK", "1 - GLOW"}));
                 EXPECT_EQ(Selection(d, IDC_EMITTER_NUMBER), 1);
                 EXPECT_EQ(HeadlessReadControl(d, IDC_EMITTER_PARTICLE_TYPE).items,
                           (std::vector<std::string>{"0 - GLOW", "1 - SMOKE", "2 - SPARK"}));
                 EXPECT_EQ(Selection(d, IDC_EMITTER_PARTICLE_TYPE), 0);
                 EXPECT_EQ(Text(d, IDC_EMITTER_PARTICLES), "40");
                 EXPECT_EQ(Text(d, IDC_EMITTER_VELOCITY), "2.50");
                 // Origin Z reads rotationDistance[2], which is zero here.
                 EXPECT_EQ(Text(d, IDC_EMITTER_ORIGIN_Z), "0.00");
             }},
            {"an emitter an event starts is not deleted",
             {S::ClickOn(IDC_EMITTER_DELETE)},
             [](HWND) {
                 EXPECT_EQ(HeadlessBoxes().back().text,
                           "The motion RUN starts this emitter at frame 12. Delete that event "
                           "or give it another emitter before deleting this one.");
                 // The RUN event found at frame 12 starts emitter 1, so it stays.
                 EXPECT_EQ(Layer().emitterCount, 2);
             }},
            {"a spray value beyond the room of its line is refused: New adds nothing",
             {S::SetTextOf(IDC_EMITTER_VELOCITY, "10000"), S::ClickOn(IDC_EMITTER_NEW)},
             [](HWND d) {
                 ASSERT_FALSE(HeadlessBoxes().empty());
                 EXPECT_EQ(HeadlessBoxes().back().text,
                           "Velocity must be a number from -9999 to 9999.");
                 EXPECT_EQ(Layer().emitterCount, 2);
                 EXPECT_EQ(Selection(d, IDC_EMITTER_NUMBER), 1);
                 // The refused 10000 lies outside -9999..9999. The stored velocity keeps 2.5 and
                 // New adds nothing.
                 EXPECT_EQ(Layer().emitters[1].spray[4], 2.5f);
             }},
            {"typed values reach emitter 1 on choosing emitter 0",
             {S::SetTextOf(IDC_EMITTER_VELOCITY, "2.5"), S::SetTextOf(IDC_EMITTER_ORIGIN_Z, "-1.5"),
              S::SetTextOf(IDC_EMITTER_SPREAD, "3"), S::SetTextOf(IDC_EMITTER_PARTICLES, "25"),
              S::CheckBox(IDC_EMITTER_USE_SPRAY, true), S::CheckBox(IDC_EMITTER_USE_ROTATION, true),
              S::SelectIndex(IDC_EMITTER_PARTICLE_TYPE, 1), S::SelectIndex(IDC_EMITTER_NUMBER, 0)},
             [](HWND d) {
                 const PROJECT_EMITTER& e = Layer().emitters[1];
                 // Origin Z is stored in rotationDistance[2] and Spread in spray[3].
                 EXPECT_EQ(e.rotationDistance[2], -1.5f);
                 EXPECT_EQ(e.spray[3], 3.0f);
                 EXPECT_EQ(e.spray[4], 2.5f);
                 EXPECT_EQ(e.numberOfParticles, 25);
                 // Emitter 1 had no flags, so the two checked boxes make the whole value.
                 EXPECT_EQ(e.flags, EMITTER_FLAG_SPRAY | EMITTER_FLAG_ROTATION);
                 EXPECT_EQ(e.particleType, 1);
                 // The dialog now shows emitter 0, which sends particle 2.
                 EXPECT_EQ(Selection(d, IDC_EMITTER_PARTICLE_TYPE), 2);
                 // Emitter 1 now sends particle 1, so its entry is named by SMOKE.
                 EXPECT_EQ(HeadlessReadControl(d, IDC_EMITTER_NUMBER).items[1], "1 - SMOKE");
             }},
            {"deleting emitter 0 moves the event's emitter down with it",
             {Answer(IDYES), S::ClickOn(IDC_EMITTER_DELETE)},
             [](HWND d) {
                 EXPECT_EQ(HeadlessBoxes().back().text,
                           "Are you sure you want to delete this emitter?");
                 EXPECT_EQ(Layer().emitterCount, 1);
                 // Emitter 1, holding the 25 typed above, moves down to index 0.
                 EXPECT_EQ(Layer().emitters[0].numberOfParticles, 25);
                 // The RUN event's emitter goes from 1 to 0 with it.
                 EXPECT_EQ(Layer().motions[0].events[0].emitter.emitterType, 0);
                 EXPECT_EQ(Text(d, IDC_EMITTER_PARTICLES), "25");
             }},
            {"typed values of the shown emitter are stored on OK",
             {S::SetTextOf(IDC_EMITTER_DELAY, "5"), S::SetTextOf(IDC_EMITTER_BASE_Y, "90")},
             [](HWND) {}},
        },
        S::PressOk());
    // The values typed while emitter 0 was shown are stored by OK: Delay and Base Y
    // (baseRotation[1]).
    EXPECT_EQ(Layer().emitters[0].delay, 5);
    EXPECT_EQ(Layer().emitters[0].baseRotation[1], 90.0f);
}

// The three dialogs as one table: their command, limit and count.
struct DIALOG_CASE {
    // Names the case in the trace.
    const char* name;
    int dialog;
    int command;
    int numberList;
    // The Delete button is reached as newButton + 1, so each dialog's Delete id must follow its
    // New id.
    int newButton;
    // The count that New stops at.
    int limit;
    // Member pointers let one loop read and set each dialog's own count and current index.
    int32_t PROJECT_LAYER::*count;
    int32_t CHARACTER_PROJECT::*current;
};
const DIALOG_CASE kDialogs[] = {
    {"materials", IDD_PARTICLE_MATERIAL, IDM_PARTICLE_MATERIALS, IDC_MATERIAL_NUMBER,
     IDC_MATERIAL_NEW, 63, &PROJECT_LAYER::particleMaterialCount,
     &CHARACTER_PROJECT::currentParticleMaterial},
    {"particles", IDD_PARTICLE, IDM_PARTICLE_DEFINITIONS, IDC_PARTICLE_NUMBER, IDC_PARTICLE_NEW, 15,
     &PROJECT_LAYER::particleCount, &CHARACTER_PROJECT::currentParticle},
    {"emitters", IDD_EMITTER, IDM_EMITTER_DEFINITIONS, IDC_EMITTER_NUMBER, IDC_EMITTER_NEW, 15,
     &PROJECT_LAYER::emitterCount, &CHARACTER_PROJECT::currentEmitter},
};

// At its limit New adds nothing and only shows the last element; from none it adds the first.
TEST_F(ParticleDialogs, NewStopsAtTheLimit) {
    for (const DIALOG_CASE& c : kDialogs) {
        SCOPED_TRACE(c.name);
        // Each dialog is tried at its limit, from empty, and one below the limit. For particles,
        // starting at 15 ends at 15, 0 ends at 1, and 14 ends at 15.
        for (int start : {c.limit, 0, c.limit - 1}) {
            Layer().*c.count = start;
            characterEditor.project.*c.current = 0;
            // Below the limit New adds one element; at the limit the count stays the same.
            const int after = start < c.limit ? start + 1 : c.limit;
            HeadlessScriptDialog(c.dialog, {S::ClickOn(c.newButton), S::Call([&c, after](HWND d) {
                                                const HeadlessControl list =
                                                    HeadlessReadControl(d, c.numberList);
                                                EXPECT_EQ(list.items.size(), (size_t)after);
                                                // The last element is shown either way, whether
                                                // added or already there.
                                                EXPECT_EQ(list.selection, after - 1);
                                            }),
                                            S::PressOk()});
            Command(c.command);
            EXPECT_EQ(Layer().*c.count, after) << start;
            // The current index follows the element shown at OK.
            EXPECT_EQ(characterEditor.project.*c.current, after - 1) << start;
        }
    }
}

// Every field the user left alone is written back as it was, bit for bit: reals that "%4.2f"
// rounds (and one that is not a number), a name longer than its edit takes, a shading type the
// list shows as another or not at all, high bytes of the alpha, indexes that name nothing.
TEST_F(ParticleDialogs, UntouchedFieldsAreWrittenBackBitForBit) {
    PROJECT_LAYER& l = Layer();
    // This name is longer than its edit takes. It must still come back whole, not cut to the
    // edit's length.
    snprintf(l.particleMaterials[0].name, sizeof l.particleMaterials[0].name, "%s",
             "A_NAME_LONGER_THAN_EIGHTEEN_LETTERS_41");
    // isMesh of 7 is neither 0 nor 1, and must survive a dialog that shows it as a check box.
    l.particleMaterials[4].isMesh = 7;
    l.particles[1].gravity = std::numeric_limits<float>::quiet_NaN();
    // One third shows as "0.33", but its bits must not be replaced by the value parsed from that
    // text.
    l.particles[1].drag = 1.0f / 3.0f;
    // Index 40 names no material, so the list shows nothing for particle 1.
    l.particles[1].material = 40; // names no material
    l.particles[2].material = -1;
    // Particle type 9 lies past the three particles, so the list shows nothing for emitter 0.
    l.emitters[0].particleType = 9; // names no particle type
    l.emitters[0].spray[1] = 123.456789f;
    // -0.0 compares equal to 0.0 but differs in bytes, which the snapshot compares.
    l.emitters[1].gravity = -0.0f;
    const std::vector<uint8_t> before = LayerSnapshot();
    for (const DIALOG_CASE& c : kDialogs) {
        SCOPED_TRACE(c.name);
        const int count = Layer().*c.count;
        std::vector<HeadlessStep> script;
        // Every element shown once and left by choosing the next, the last by OK.
        for (int i = 1; i < count; ++i) script.push_back(S::SelectIndex(c.numberList, i));
        // Going back to 0 makes the last element be stored too. OK then stores element 0 a second
        // time.
        script.push_back(S::SelectIndex(c.numberList, 0));
        script.push_back(S::PressOk());
        // The dialog opens on element 0, so element 0 is shown first.
        characterEditor.project.*c.current = 0;
        HeadlessScriptDialog(c.dialog, script);
        Command(c.command);
        // The whole layer must match its bytes from before any dialog ran.
        EXPECT_TRUE(LayerSnapshot() == before);
    }
    EXPECT_EQ(l.particleMaterials[2].method, 68) << "a type in neither table is kept";
    EXPECT_EQ(l.particleMaterials[1].method, 4) << "a stand-in type is kept too";
    EXPECT_EQ(l.particles[1].material, 40) << "a list showing nothing never stores -1";
}

// The dialogs open on the current layer and element held inside the lists, whatever the
// indexes held before.
TEST_F(ParticleDialogs, CurrentIndexesAreHeldInsideTheListsOnOpening) {
    characterEditor.project.layerCount = 2;
    characterEditor.project.layers[1].particleCount = 2;
    characterEditor.project.layers[1].particles[1].timeLimit = 77;
    // Out-of-range indexes are brought into range: layer 9 and particle 40 become layer 1,
    // particle 1, and -3 and -5 become 0 and 0. Each case gives the time limit the dialog must
    // then show.
    const struct {
        int layer, particle;
        int shownLayer, shownParticle;
        const char* timeLimit;
    } cases[] = {{9, 40, 1, 1, "77"}, {-3, -5, 0, 0, "60"}, {1, 0, 1, 0, "0"}, {0, 2, 0, 2, "0"}};
    for (const auto& c : cases) {
        characterEditor.project.currentLayer = c.layer;
        characterEditor.project.currentParticle = c.particle;
        const std::string timeLimit = c.timeLimit;
        const int shown = c.shownParticle;
        HeadlessScriptDialog(IDD_PARTICLE, {S::Call([shown, timeLimit](HWND d) {
                                                EXPECT_EQ(Selection(d, IDC_PARTICLE_NUMBER), shown);
                                                EXPECT_EQ(Text(d, IDC_PARTICLE_TIME_LIMIT),
                                                          timeLimit);
                                            }),
                                            S::PressCancel()});
        Command(IDM_PARTICLE_DEFINITIONS);
        // The brought-in indexes are written back to the project, not only shown.
        EXPECT_EQ(characterEditor.project.currentLayer, c.shownLayer) << c.layer;
        EXPECT_EQ(characterEditor.project.currentParticle, c.shownParticle) << c.particle;
    }
}

// A layer without elements shows none: the fields are empty and greyed, only New can be used,
// and OK changes nothing.
TEST_F(ParticleDialogs, AnEmptyListShowsNothingAndStoresNothing) {
    for (const DIALOG_CASE& c : kDialogs) {
        SCOPED_TRACE(c.name);
        Layer().*c.count = 0;
        // A current index of 7 with no elements must end up as 0.
        characterEditor.project.*c.current = 7;
        const std::vector<uint8_t> before = LayerSnapshot();
        HeadlessScriptDialog(c.dialog,
                             {S::Call([&c](HWND d) {
                                  const HeadlessControl list = HeadlessReadControl(d, c.numberList);
                                  EXPECT_TRUE(list.items.empty());
                                  // An empty list has no selection, and Delete is disabled.
                                  EXPECT_EQ(list.selection, -1);
                                  EXPECT_TRUE(HeadlessReadControl(d, c.newButton).enabled);
                                  EXPECT_FALSE(HeadlessReadControl(d, c.newButton + 1).enabled)
                                      << "Delete";
                              }),
                              S::PressOk()});
        Command(c.command);
        // OK on an empty list stores nothing at all in the layer.
        EXPECT_TRUE(LayerSnapshot() == before);
        EXPECT_EQ(characterEditor.project.*c.current, 0);
    }
    // The loop left the particle count at 0, so this dialog opens with no particle.
    HeadlessScriptDialog(IDD_PARTICLE,
                         {S::Call([](HWND d) {
                              EXPECT_EQ(Text(d, IDC_PARTICLE_GRAVITY), "");
                              EXPECT_FALSE(HeadlessReadControl(d, IDC_PARTICLE_GRAVITY).enabled);
                              EXPECT_FALSE(HeadlessReadControl(d, IDC_PARTICLE_MATERIAL).enabled);
                          }),
                          S::PressCancel()});
    Command(IDM_PARTICLE_DEFINITIONS);
}

// Pick Texture and Pick Mesh: the chooser of each, and the chosen file's name without its folder
// in the edit and the material at once; a cancel or a name longer than a package holds changes
// nothing. A file from outside the character's folder is taken and the user is told to copy it
// there.
TEST_F(ParticleDialogs, PickedFilesGoIntoTheMaterialByName) {
    // The character's folder is the test folder. The texture lies in a subfolder of it, so it does
    // not count as in the folder.
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
             folder.c_str());
    const std::string texture = folder + "/Textures/fire_01.tga";
    const std::string mesh = folder + "/boulder1.zdo";
    // 40 x's plus ".zdo" make 44 characters, against the 12 a package holds.
    const std::string longMesh = folder + "/meshes/" + std::string(40, 'x') + ".zdo";
    for (const std::string& file : {texture, mesh, longMesh}) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << "x";
    }
    // Each chooser answer is queued inside a script step, just before the click it serves.
    HeadlessScriptDialog(
        IDD_PARTICLE_MATERIAL,
        {S::Call([texture](HWND) { HeadlessAnswerNextChooser(texture); }),
         S::ClickOn(IDC_PICK_TEXTURE), S::Call([mesh](HWND d) {
             EXPECT_EQ(Text(d, IDC_MATERIAL_TEXTURE), "fire_01.tga");
             EXPECT_STREQ(Layer().particleMaterials[0].textureFile, "fire_01.tga");
             const HeadlessChooserRecord& chooser = HeadlessChoosers().back();
             EXPECT_EQ(chooser.title, "Load Texture");
             // Only what Build Character packs is offered.
             EXPECT_EQ(chooser.filters, (std::vector<std::pair<std::string, std::string>>{
                                            {"JPG Files (*.jpg)", "*.jpg"},
                                            {"PCX Files (*.pcx)", "*.pcx"},
                                            {"TGA Files (*.tga)", "*.tga"}}));
             // The texture is stored even though a box tells the user to copy it into the folder.
             ASSERT_EQ(HeadlessBoxes().size(), 1u) << "the texture lies in a folder of its own";
             EXPECT_NE(
                 HeadlessBoxes().back().text.find("fire_01.tga is not in the character's folder"),
                 std::string::npos)
                 << HeadlessBoxes().back().text;
             HeadlessAnswerNextChooser(mesh);
         }),
         S::ClickOn(IDC_PICK_MESH), S::Call([longMesh](HWND d) {
             EXPECT_EQ(Text(d, IDC_MATERIAL_MESH_FILE), "boulder1.zdo");
             EXPECT_STREQ(Layer().particleMaterials[0].meshFile, "boulder1.zdo");
             // The mesh lies directly in the folder, so no new box appears.
             EXPECT_EQ(HeadlessBoxes().size(), 1u) << "the mesh is in the character's folder";
             const HeadlessChooserRecord& chooser = HeadlessChoosers().back();
             EXPECT_EQ(chooser.title, "Load Mesh");
             EXPECT_EQ(chooser.initialName, "*.ZDO");
             ASSERT_EQ(chooser.filters.size(), 1u);
             EXPECT_EQ(chooser.filters[0].second, "*.zdo");
             HeadlessAnswerNextChooser(longMesh);
         }),
         S::ClickOn(IDC_PICK_MESH), S::Call([](HWND d) {
             EXPECT_EQ(HeadlessBoxes().back().text,
                       "Mesh holds at most 12 characters: " + std::string(40, 'x') +
                           ".zdo has 44. Give it a shorter name.");
             // The overlong name is refused and the edit keeps the previous mesh.
             EXPECT_EQ(Text(d, IDC_MATERIAL_MESH_FILE), "boulder1.zdo");
             // The cancelled texture pick that follows leaves "fire_01.tga" in place.
             HeadlessCancelNextChooser();
         }),
         S::ClickOn(IDC_PICK_TEXTURE), S::PressOk()});
    Command(IDM_PARTICLE_MATERIALS);
    // Picks were stored in the material at once, and OK keeps them.
    EXPECT_STREQ(Layer().particleMaterials[0].textureFile, "fire_01.tga");
    EXPECT_STREQ(Layer().particleMaterials[0].meshFile, "boulder1.zdo");
}

// A texture picked from another folder while the character's folder holds a different file of
// that name: the user is told that Build packs the folder's file, not the one picked. A picked
// file whose twin in the folder holds the same bytes, or the folder's own file, says nothing.
TEST_F(ParticleDialogs, PickingAFileBuildWillNotPackIsSaid) {
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
             folder.c_str());
    const std::string elsewhere = folder + "/downloads";
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere + "/fire.tga") << "the picked fire";
    std::ofstream(elsewhere + "/ash.tga") << "the same ash";
    // The folder's FIRE.TGA differs in case and in bytes. It is still taken as the file named
    // fire.tga, so Build would pack it instead of the picked one.
    std::ofstream(folder + "/FIRE.TGA") << "an older fire";
    // Same name and same bytes as the picked ash.tga, so picking that file says nothing.
    std::ofstream(folder + "/ash.tga") << "the same ash";
    const struct {
        std::string picked;
        std::string message; // empty: no message
    } cases[] = {
        {elsewhere + "/fire.tga",
         "The character's folder " + folder +
             " holds another file named fire.tga, and Build Character packs that one, not the "
             "file you picked (" +
             elsewhere +
             "/fire.tga). Copy the picked file over it if it is the one the character should "
             "use."},
        {elsewhere + "/ash.tga", ""},
        {folder + "/ash.tga", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        // Boxes are counted before this case, so only its own box is compared.
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(c.picked);
        HeadlessScriptDialog(IDD_PARTICLE_MATERIAL, {S::ClickOn(IDC_PICK_TEXTURE), S::PressOk()});
        Command(IDM_PARTICLE_MATERIALS);
        if (c.message.empty()) {
            EXPECT_EQ(HeadlessBoxes().size(), boxes);
        } else {
            ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
            EXPECT_EQ(HeadlessBoxes().back().text, c.message);
        }
    }
}

// A material's mesh or texture is a source Build packs: a name of a file Build writes (the
// layer's motion script or particle definitions, the character's own files), typed or picked, is
// refused in the dialog with the reason, and the material keeps its file.
TEST_F(ParticleDialogs, AMaterialTakesNoFileBuildWrites) {
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
             folder.c_str());
    // The name and type set the character's own files, such as the script and the package, that
    // the refusals name.
    strcpy(characterEditor.project.name, "HERO");
    characterEditor.project.type = PROJECT_TYPE_MD2;
    strcpy(Layer().motionFile, "HERO.mot");
    strcpy(Layer().particleFile, "HERO.zdt");
    for (const char* file : {"HERO.mot", "HERO.zdt", "boulder.zdo"})
        std::ofstream(folder + "/" + file) << "x";
    const struct {
        const char* what;
        int control;
        const char* name;
        bool picked;
        const char* refusal; // part of the message, null when the name is taken
    } cases[] = {
        {"typed motion script", IDC_MATERIAL_MESH_FILE, "hero.mot", false,
         "is also the Motion File of layer 0 (Edit Layer), which Build writes"},
        {"picked particle file", IDC_MATERIAL_MESH_FILE, "HERO.zdt", true,
         "is also the Particle File of layer 0 (Edit Layer), which Build writes"},
        {"typed script", IDC_MATERIAL_MESH_FILE, "HERO.scr", false,
         "is also the character's script, which Build writes"},
        {"typed texture that is the package", IDC_MATERIAL_TEXTURE, "hero.chr", false,
         "is also the character's package, which Build writes"},
        {"picked mesh of its own", IDC_MATERIAL_MESH_FILE, "boulder.zdo", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits material 3, ASH.
        characterEditor.project.currentParticleMaterial = 3;
        const std::vector<uint8_t> before = LayerSnapshot();
        const size_t boxes = HeadlessBoxes().size();
        std::vector<HeadlessStep> steps;
        // Picked names go through Pick Mesh, HERO.zdt included, and are refused when picked.
        if (c.picked) {
            HeadlessAnswerNextChooser(folder + "/" + c.name);
            steps.push_back(S::ClickOn(IDC_PICK_MESH));
        } else {
            steps.push_back(S::SetTextOf(c.control, c.name));
        }
        steps.push_back(S::PressOk());
        // A typed refusal comes at OK and keeps the dialog open, so Cancel closes it. A picked
        // refusal comes at the pick, so the OK after it closes the dialog.
        if (c.refusal && !c.picked) steps.push_back(S::PressCancel());
        HeadlessScriptDialog(IDD_PARTICLE_MATERIAL, steps);
        Command(IDM_PARTICLE_MATERIALS);
        const PROJECT_PARTICLE_MATERIAL& ash = Layer().particleMaterials[3];
        // The file to check depends on which edit the name was typed in: mesh or texture.
        const char* stored = c.control == IDC_MATERIAL_MESH_FILE ? ash.meshFile : ash.textureFile;
        if (c.refusal) {
            ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
            EXPECT_EQ(HeadlessBoxes().back().caption, "Edit Particle Material");
            EXPECT_NE(HeadlessBoxes().back().text.find(c.refusal), std::string::npos)
                << HeadlessBoxes().back().text;
            // Nothing in the layer changed, the other materials included.
            EXPECT_TRUE(LayerSnapshot() == before) << "the material keeps its files";
        } else {
            EXPECT_EQ(HeadlessBoxes().size(), boxes);
            // A name that clashes with nothing Build writes is stored as given.
            EXPECT_STREQ(stored, c.name);
        }
    }
}

// Numbers the engine keeps in 16 bits, and animation materials beyond the layer's, are refused
// in the particle and emitter dialogs with the field and its range named; the limit itself is
// taken.
TEST_F(ParticleDialogs, NumbersTheEngineCannotHoldAreRefusedWithTheirRange) {
    const struct {
        const char* what;
        int dialog, command, control;
        const char* typed;
        const char* message;
        const char* limit;
        std::function<int32_t()> stored;
    } cases[] = {
        {"65556 particles", IDD_EMITTER, IDM_EMITTER_DEFINITIONS, IDC_EMITTER_PARTICLES, "65556",
         "Number of Particles must be a whole number from 0 to 32767.", "32767",
         [] { return Layer().emitters[0].numberOfParticles; }},
        {"an emitter delay of 40000", IDD_EMITTER, IDM_EMITTER_DEFINITIONS, IDC_EMITTER_DELAY,
         "40000", "Delay must be a whole number from 0 to 32767.", "32767",
         [] { return Layer().emitters[0].delay; }},
        {"an emitter time limit below 0", IDD_EMITTER, IDM_EMITTER_DEFINITIONS,
         IDC_EMITTER_TIME_LIMIT, "-1", "Time Limit must be a whole number from 0 to 32767.", "0",
         [] { return Layer().emitters[0].timeLimit; }},
        {"a particle time limit of 32768", IDD_PARTICLE, IDM_PARTICLE_DEFINITIONS,
         IDC_PARTICLE_TIME_LIMIT, "32768", "Time Limit must be a whole number from 0 to 32767.",
         "32767", [] { return Layer().particles[0].timeLimit; }},
        {"an alpha change of -32769", IDD_PARTICLE, IDM_PARTICLE_DEFINITIONS,
         IDC_PARTICLE_ALPHA_CHANGE, "-32769",
         "Alpha Change must be a whole number from -32768 to 32767.", "-32768",
         [] { return Layer().particles[0].alphaChange; }},
        {"a last material beyond the layer's", IDD_PARTICLE, IDM_PARTICLE_DEFINITIONS,
         IDC_PARTICLE_LAST_MATERIAL, "64", "Last Material must be a whole number from 0 to 63.",
         "63", [] { return Layer().particles[0].lastAnimationMaterial; }},
        {"an animation delay of 100000", IDD_PARTICLE, IDM_PARTICLE_DEFINITIONS, IDC_PARTICLE_DELAY,
         "100000", "Delay must be a whole number from 0 to 32767.", "32767",
         [] { return Layer().particles[0].animationDelay; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both current indexes are set to 0, so the element each dialog shows is the one stored()
        // reads.
        characterEditor.project.currentParticle = characterEditor.project.currentEmitter = 0;
        const int32_t before = c.stored();
        const int control = c.control;
        const std::function<int32_t()> stored = c.stored;
        // The first OK must be refused. The Call step checks that the dialog stays open, focus is
        // on the field, and nothing is stored.
        HeadlessScriptDialog(c.dialog, {S::SetTextOf(c.control, c.typed), S::PressOk(),
                                        S::Call([control, stored, before](HWND d) {
                                            EXPECT_TRUE(IsWindow(d)) << "the dialog stays open";
                                            EXPECT_EQ(GetFocus(), GetDlgItem(d, control));
                                            EXPECT_EQ(stored(), before) << "nothing stored";
                                        }),
                                        S::SetTextOf(c.control, c.limit), S::PressOk()});
        // Boxes are counted before the command, so the single new box is this case's refusal.
        const size_t boxes = HeadlessBoxes().size();
        Command(c.command);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text, c.message);
        // The end value typed second, such as "32767", is stored as its number.
        EXPECT_EQ(c.stored(), atoi(c.limit));
    }
}

// A particle effect FX made through the wizard and the three dialogs alone: an orange sprite
// "spark.tga" that rises and fades, sent out twenty at a time by a spraying emitter.
void MakeEffectThroughTheDialogs(const std::string& folder) {
    // A 2 by 2 image of orange pixels, stored as the texture that the material below names.
    TgaBuilder spark(2, 2, 32);
    for (int i = 0; i < 4; ++i) spark.Pixel({255, 150, 30, 255});
    WriteFileBytes(folder + "/spark.tga", AsText(spark.bytes));
    HeadlessAnswerNextFolder(folder);
    HeadlessScriptDialog(IDD_NEW_CHARACTER,
                         {S::SetTextOf(IDC_CHARACTER_NAME, "FX"), S::ClickOn(IDC_TYPE_PARTICLE),
                          S::ClickOn(IDC_PICK_DATA_FOLDER), S::PressOk()});
    // Sent straight to the main window because this free function has no fixture to call Command
    // on.
    SendMessage(shellState.mainWindow, WM_COMMAND, IDM_NEW_CHARACTER, 0);
    ASSERT_STREQ(characterEditor.project.name, "FX");
    // Method list position 10 stores 38, which the test below checks on the material.
    HeadlessScriptDialog(IDD_PARTICLE_MATERIAL,
                         {S::ClickOn(IDC_MATERIAL_NEW), S::SetTextOf(IDC_MATERIAL_NAME, "SPARKLE"),
                          S::SetTextOf(IDC_MATERIAL_TEXTURE, "spark.tga"),
                          S::SelectIndex(IDC_MATERIAL_METHOD_LIST, 10), S::PressOk()});
    SendMessage(shellState.mainWindow, WM_COMMAND, IDM_PARTICLE_MATERIALS, 0);
    HeadlessScriptDialog(
        IDD_PARTICLE,
        {S::ClickOn(IDC_PARTICLE_NEW), S::CheckBox(IDC_PARTICLE_USE_MOVEMENT, true),
         S::CheckBox(IDC_PARTICLE_USE_GRAVITY, true), S::SetTextOf(IDC_PARTICLE_GRAVITY, "0.5"),
         S::CheckBox(IDC_PARTICLE_USE_TIME_LIMIT, true),
         S::SetTextOf(IDC_PARTICLE_TIME_LIMIT, "90"), S::CheckBox(IDC_PARTICLE_USE_ALPHA, true),
         S::SetTextOf(IDC_PARTICLE_INITIAL_ALPHA, "200"),
         S::SetTextOf(IDC_PARTICLE_ALPHA_CHANGE, "-2"), S::CheckBox(IDC_PARTICLE_USE_SCALE, true),
         S::SetTextOf(IDC_PARTICLE_INITIAL_SCALE, "1.5"),
         S::SetTextOf(IDC_PARTICLE_SCALE_CHANGE, "0.25"), S::PressOk()});
    SendMessage(shellState.mainWindow, WM_COMMAND, IDM_PARTICLE_DEFINITIONS, 0);
    HeadlessScriptDialog(
        IDD_EMITTER,
        {S::ClickOn(IDC_EMITTER_NEW), S::CheckBox(IDC_EMITTER_USE_MOVEMENT, true),
         S::SetTextOf(IDC_EMITTER_PARTICLES, "20"), S::SetTextOf(IDC_EMITTER_DELAY, "3"),
         S::CheckBox(IDC_EMITTER_USE_SPRAY, true), S::SetTextOf(IDC_EMITTER_SPRAY_Y, "90"),
         S::SetTextOf(IDC_EMITTER_SPREAD, "30"), S::SetTextOf(IDC_EMITTER_VELOCITY, "2"),
         S::CheckBox(IDC_EMITTER_USE_ROTATION, true), S::SetTextOf(IDC_EMITTER_BASE_X, "45"),
         S::SetTextOf(IDC_EMITTER_CHANGE_Z, "-1.5"), S::PressOk()});
    // Each dialog starts from an empty list, so New makes element 0 of each.
    SendMessage(shellState.mainWindow, WM_COMMAND, IDM_EMITTER_DEFINITIONS, 0);
}

// A particle effect made through the three dialogs alone goes into the package with Build
// Character and comes back whole with Open: what the dialogs store is what the particle file
// writer and reader carry.
TEST_F(CharacterEditorTest, ParticlesMadeInTheDialogsSurviveBuildAndOpen) {
    MakeEffectThroughTheDialogs(folder);
    ASSERT_STREQ(characterEditor.project.name, "FX");
    // Particle and emitter records hold 4-byte fields only: no padding to compare.
    const PROJECT_PARTICLE madeParticle = Layer().particles[0];
    const PROJECT_EMITTER madeEmitter = Layer().emitters[0];
    EXPECT_EQ(Layer().particleMaterials[0].method, 38);
    EXPECT_EQ(madeParticle.flags, PARTICLE_FLAG_MOVEMENT | PARTICLE_FLAG_GRAVITY |
                                      PARTICLE_FLAG_TIME_LIMIT | PARTICLE_FLAG_ALPHA |
                                      PARTICLE_FLAG_SCALE);
    EXPECT_EQ(madeEmitter.flags,
              EMITTER_FLAG_MOVEMENT | EMITTER_FLAG_SPRAY | EMITTER_FLAG_ROTATION);

    // Any box during Build counts as a failure, with its caption and text.
    Command(IDM_BUILD_CHARACTER);
    for (const HeadlessBox& box : HeadlessBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    // The record is cleared, so everything compared after Open comes from the written files.
    ClearCharacterProject();
    HeadlessAnswerNextChooser(folder + "/FX.cpj");
    Command(IDM_OPEN);

    const PROJECT_LAYER& back = Layer();
    EXPECT_EQ(back.particleMaterialCount, 1);
    EXPECT_EQ(back.particleCount, 1);
    EXPECT_EQ(back.emitterCount, 1);
    const PROJECT_PARTICLE_MATERIAL& material = back.particleMaterials[0];
    EXPECT_STREQ(material.name, "SPARKLE");
    EXPECT_STREQ(material.textureFile, "spark.tga");
    EXPECT_EQ(material.method, 38);
    EXPECT_EQ(material.isMesh, 0);
    // Whole records are compared byte for byte. The comment above gives why padding cannot differ.
    EXPECT_EQ(memcmp(&back.particles[0], &madeParticle, sizeof(PROJECT_PARTICLE)), 0);
    EXPECT_EQ(memcmp(&back.emitters[0], &madeEmitter, sizeof(PROJECT_EMITTER)), 0);
    // The dialog shows the reopened particle as it was typed.
    HeadlessScriptDialog(IDD_PARTICLE, {S::Call([](HWND d) {
                                            // The stored 0.5 shows with two decimals.
                                            EXPECT_EQ(Text(d, IDC_PARTICLE_GRAVITY), "0.50");
                                            EXPECT_EQ(Text(d, IDC_PARTICLE_INITIAL_ALPHA), "200");
                                            EXPECT_TRUE(Checked(d, IDC_PARTICLE_USE_SCALE));
                                        }),
                                        S::PressCancel()});
    Command(IDM_PARTICLE_DEFINITIONS);
}

// Sprites orange enough to be the spark's: red well above blue.
int SparkPixels(const std::vector<DWORD>& pixels) {
    int n = 0;
    for (DWORD p : pixels) {
        // Pixels are read as 0x00RRGGBB. The spark colour (255, 150, 30) passes: r is above 90,
        // above b + 60, and g is above b.
        const int r = (int)(p >> 16 & 0xFF), g = (int)(p >> 8 & 0xFF), b = (int)(p & 0xFF);
        n += r > 90 && r > b + 60 && g > b;
    }
    return n;
}

// The effect the dialogs made plays in the preview once a motion event starts its emitter:
// orange sprites fill more and more of the view while the motion runs.
TEST_F(CharacterEditorTest, TheDialogsEffectPlaysInThePreview) {
    MakeEffectThroughTheDialogs(folder);
    ASSERT_STREQ(characterEditor.project.name, "FX");
    PROJECT_MOTION& motion = Layer().motions[0];
    motion.eventCount = 1;
    motion.events[0] = PROJECT_EVENT{};
    motion.events[0].type = PROJECT_EVENT_EMITTER;
    // Type 0 in this event names emitter 0, the one the dialogs made, started at frame 1.
    motion.events[0].frame = 1;
    Command(IDM_BUILD_CHARACTER);
    for (const HeadlessBox& box : HeadlessBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    // Two frames before Play give the still picture to compare against.
    const HeadlessFrame* first = RunFrames(2);
    ASSERT_NE(first, nullptr);
    const std::vector<DWORD> before = first->pixels;
    WriteTestPng(TestPngName("paused"), before, first->width, first->height);
    Command(IDM_PLAY);
    const HeadlessFrame* later = RunFrames(40);
    WriteTestPng(TestPngName("playing"), later->pixels, later->width, later->height);
    // After 40 frames of play, at least 2000 more pixels must be orange than before.
    EXPECT_GT(SparkPixels(later->pixels), SparkPixels(before) + 2000)
        << "sparks " << SparkPixels(before) << " -> " << SparkPixels(later->pixels);
}

} // namespace
