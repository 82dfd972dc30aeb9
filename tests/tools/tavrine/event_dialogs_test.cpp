// The events of a motion on the headless screen: each add command's dialog filled in by the user,
// what the dialogs show of a stored event, what OK keeps of fields nobody touched, Escape,
// Delete Event and Delete All Events, and the commands' refusals; and the editor's Background
// Properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "audio/sound_3d.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/event_dialogs.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/preview_slots.h"
#include "tools/scene_view/background_fog.h"
#include "zdtest/image_builders.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/sound_support.h"

namespace {

using Step = HeadlessStep;

// Layer 0 with the motions RUN and WALK (WALK current), two emitter types over two particle
// types and their materials, and the loaded samples "step.wav" and "hit.wav".
class EventDialogs : public CharacterEditorTest {
  protected:
    // The two emitters use different particle types, and those particles use crossed materials.
    // Emitter 0 leads to particle 0 and "smoke", and emitter 1 leads to particle 1 and "spark",
    // which is the order the emitter combo shows.
    void SetUp() override {
        CharacterEditorTest::SetUp();
        characterEditor.project.layerCount = 1;
        PROJECT_LAYER& layer = characterEditor.project.layers[0];
        layer.motionCount = 2;
        snprintf(layer.motions[0].name, sizeof layer.motions[0].name, "RUN");
        snprintf(layer.motions[1].name, sizeof layer.motions[1].name, "WALK");
        layer.particleMaterialCount = 2;
        snprintf(layer.particleMaterials[0].name, 48, "spark");
        snprintf(layer.particleMaterials[1].name, 48, "smoke");
        layer.particleCount = 2;
        layer.particles[0].material = 1;
        layer.particles[1].material = 0;
        layer.emitterCount = 2;
        layer.emitters[0].particleType = 0;
        layer.emitters[1].particleType = 1;
        characterEditor.project.currentMotion = 1;
        // Both WAVs are written into the fixture's folder, which becomes the current directory
        // because SND_LoadWav gets bare names. They load in the order step.wav then hit.wav, and
        // the sound combo lists them in that order.
        WavSpec wav;
        wav.data = SampleBytes(SineSamples(2205, 0.5f));
        WriteBytes(folder + "/step.wav", BuildWav(wav));
        WriteBytes(folder + "/hit.wav", BuildWav(wav));
        SetCurrentDirectory(folder.c_str());
        for (const char* name : {"step.wav", "hit.wav"}) {
            char file[16];
            snprintf(file, sizeof file, "%s", name);
            ASSERT_GE(SND_LoadWav(file), 0) << name;
        }
    }
    // This is WALK, motion 1 of layer 0 in the global project.
    static PROJECT_MOTION& Walk() { return characterEditor.project.layers[0].motions[1]; }
    // An event of `type` stored in WALK as event `index` by `fill`, made current.
    static PROJECT_EVENT& Store(int index, int type,
                                const std::function<void(PROJECT_EVENT&)>& fill = nullptr) {
        // memset zeroes the whole record, including any part a later memcmp covers. The count only
        // grows: Store(3) on an empty motion makes it 4, and a following Store(1) leaves it at 4.
        PROJECT_EVENT& event = Walk().events[index];
        memset(&event, 0, sizeof event);
        event.type = type;
        if (fill) fill(event);
        Walk().eventCount = std::max(Walk().eventCount, index + 1);
        characterEditor.project.currentEvent = index;
        return event;
    }
    // Text returns what the headless screen holds as the control's text.
    static std::string Text(HWND dialog, int id) { return HeadlessReadControl(dialog, id).text; }
    // The boxes shown since `before`, as "caption: text".
    static std::vector<std::string> BoxesSince(size_t before) {
        std::vector<std::string> shown;
        for (size_t i = before; i < HeadlessBoxes().size(); ++i)
            shown.push_back(HeadlessBoxes()[i].caption + ": " + HeadlessBoxes()[i].text);
        return shown;
    }
};

// Each add command opens its dialog on a new event of its type with the next number; what the
// user types and chooses is stored on OK, and the event stays current.
TEST_F(EventDialogs, EachAddCommandStoresWhatTheUserEntered) {
    // Each case names the add command, the dialog it opens, the event type it stores, the user's
    // steps, and the checks on the stored record.
    const struct {
        const char* name;
        int command, templateId, type;
        std::vector<Step> steps;
        std::function<void(const PROJECT_EVENT&)> check;
    } cases[] = {
        {"sound",
         IDM_ADD_SOUND,
         IDD_SOUND_EVENT,
         PROJECT_EVENT_SOUND,
         {Step::SelectEntry(IDC_SOUND_NAME, "hit.wav"),
          Step::SetTextOf(IDC_SOUND_MIN_DISTANCE, "50"),
          Step::SetTextOf(IDC_SOUND_MAX_DISTANCE, "900.5")},
         [](const PROJECT_EVENT& e) {
             EXPECT_STREQ(e.soundName, "hit.wav");
             EXPECT_EQ(e.soundMinDistance, 50.0f);
             EXPECT_EQ(e.soundMaxDistance, 900.5f);
         }},
        {"emitter",
         IDM_ADD_EMITTER,
         IDD_EMITTER_EVENT,
         PROJECT_EVENT_EMITTER,
         {Step::SelectEntry(IDC_EMITTER_NAME, "1 - spark"),
          Step::SetTextOf(IDC_EMITTER_LOCATION_X, "1.5"),
          Step::SetTextOf(IDC_EMITTER_LOCATION_Z, "-2"),
          Step::SetTextOf(IDC_EMITTER_VELOCITY_Y, "10.25"), Step::ClickOn(IDC_EMITTER_OPPOSITE)},
         [](const PROJECT_EVENT& e) {
             EXPECT_EQ(e.emitter.emitterType, 1);
             EXPECT_EQ(e.emitter.opposite, 1);
             EXPECT_EQ(e.emitter.location[0], 1.5f);
             EXPECT_EQ(e.emitter.location[1], 0.0f);
             EXPECT_EQ(e.emitter.location[2], -2.0f);
             EXPECT_EQ(e.emitter.velocity[1], 10.25f);
         }},
        {"collision",
         IDM_ADD_COLLISION,
         IDD_COLLISION_EVENT,
         PROJECT_EVENT_COLLISION,
         {Step::SelectEntry(IDC_COLLISION_HEIGHT, "MED"),
          Step::SetTextOf(IDC_COLLISION_DAMAGE, "25"),
          Step::SetTextOf(IDC_COLLISION_HIT_DISTANCE, "120.5")},
         [](const PROJECT_EVENT& e) {
             EXPECT_EQ(e.collision.height, 1);
             EXPECT_EQ(e.collision.damage, 25);
             EXPECT_EQ(e.collision.hitDistance, 120.5f);
         }},
        {"speed",
         IDM_CHANGE_SPEED,
         IDD_SPEED_EVENT,
         PROJECT_EVENT_SPEED,
         {Step::SetTextOf(IDC_SPEED_X, "1.25"), Step::SetTextOf(IDC_SPEED_Y, "-3"),
          Step::SetTextOf(IDC_SPEED_Z, "400")},
         [](const PROJECT_EVENT& e) {
             EXPECT_EQ(e.speed.speed[0], 1.25f);
             EXPECT_EQ(e.speed.speed[1], -3.0f);
             EXPECT_EQ(e.speed.speed[2], 400.0f);
         }},
        {"trail colour",
         IDM_CHANGE_TRAIL_COLOR,
         IDD_TRAIL_COLOR_EVENT,
         PROJECT_EVENT_TRAIL_COLOR,
         {Step::SetTextOf(IDC_TRAIL_RED, "255"), Step::SetTextOf(IDC_TRAIL_GREEN, "7.9"),
          Step::SetTextOf(IDC_TRAIL_BLUE, "abc")},
         [](const PROJECT_EVENT& e) {
             EXPECT_EQ(e.trailColor.red, 255);
             // "7.9" is read as a real and the fraction is dropped, so green becomes 7. "abc"
             // holds no number and gives 0.
             EXPECT_EQ(e.trailColor.green, 7) << "read as a real and cut";
             EXPECT_EQ(e.trailColor.blue, 0) << "no number reads as 0";
         }},
        {"trail state",
         IDM_CHANGE_TRAIL_STATE,
         IDD_TRAIL_STATE_EVENT,
         PROJECT_EVENT_TRAIL,
         {Step::ClickOn(IDC_TRAIL_ACTIVE), Step::SetTextOf(IDC_TRAIL_SEGMENT1, "2"),
          Step::SetTextOf(IDC_TRAIL_VERTEX1, "3"), Step::SetTextOf(IDC_TRAIL_SEGMENT2, "4"),
          Step::SetTextOf(IDC_TRAIL_VERTEX2, "5")},
         [](const PROJECT_EVENT& e) {
             EXPECT_EQ(e.trail.active, 1);
             EXPECT_EQ(e.trail.segment1, 2);
             EXPECT_EQ(e.trail.vertex1, 3);
             EXPECT_EQ(e.trail.segment2, 4);
             EXPECT_EQ(e.trail.vertex2, 5);
         }},
    };
    // count is the number of events added so far. Each new event must open as number count with
    // frame "0", and it is then stored at frame 10 + count.
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int number = count;
        // The first step checks the dialog as it opens. After it come the frame, the case's own
        // steps and then OK.
        std::vector<Step> steps = {Step::Call([number](HWND dialog) {
            EXPECT_EQ(Text(dialog, IDC_EVENT_NUMBER), std::to_string(number));
            EXPECT_EQ(Text(dialog, IDC_EVENT_FRAME), "0");
        })};
        steps.push_back(Step::SetTextOf(IDC_EVENT_FRAME, std::to_string(10 + number)));
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        steps.push_back(Step::PressOk());
        // The script is handed over before Command opens the dialog it runs in.
        HeadlessScriptDialog(c.templateId, steps);
        Command(c.command);
        // The ASSERT stops the loop when an add fails, because every later number and frame would
        // then be off by one.
        ASSERT_EQ(Walk().eventCount, ++count);
        EXPECT_EQ(characterEditor.project.currentEvent, count - 1);
        const PROJECT_EVENT& event = Walk().events[count - 1];
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.frame, 10 + number);
        c.check(event);
    }
    EXPECT_EQ(characterEditor.project.layers[0].motions[0].eventCount, 0) << "RUN is not current";
    EXPECT_TRUE(HeadlessBoxes().empty());
    // The height chosen by name is the one the motion script writes.
    ASSERT_TRUE(WriteMotionScript("events.mot", 0));
    std::ifstream in(folder + "/events.mot");
    const std::string script((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(script.find("EVENT_HEIGHT MED"), std::string::npos) << script;
}

// Opening shows the stored event: integers as "%i", the sound's distances as "%f", the other
// reals as "%4.2f", the combo entry and the boxes of the stored values.
TEST_F(EventDialogs, EditEventShowsTheStoredEvent) {
    // For each case, texts pairs a control with the text it must show. selections pairs a combo
    // with its entry, or a check box with its BST_* state.
    const struct {
        const char* name;
        int templateId;
        std::function<void(PROJECT_EVENT&)> fill;
        std::vector<std::pair<int, std::string>> texts;
        std::vector<std::pair<int, int>> selections; // combo: entry; check box: BST_*
    } cases[] = {
        {"sound",
         IDD_SOUND_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_SOUND;
             // The stored name is upper case, yet entry 1, "hit.wav", is selected. So the match
             // ignores case.
             snprintf(e.soundName, sizeof e.soundName, "HIT.WAV");
             e.soundMinDistance = 100;
             e.soundMaxDistance = 2.5f;
         },
         {{IDC_SOUND_MIN_DISTANCE, "100.000000"}, {IDC_SOUND_MAX_DISTANCE, "2.500000"}},
         {{IDC_SOUND_NAME, 1}}},
        {"emitter",
         IDD_EMITTER_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_EMITTER;
             e.emitter.emitterType = 1;
             e.emitter.opposite = 1;
             // 2.345f shows as "2.35" under two decimals.
             e.emitter.location[1] = 2.345f;
             e.emitter.velocity[2] = -1000;
         },
         {{IDC_EMITTER_LOCATION_X, "0.00"},
          {IDC_EMITTER_LOCATION_Y, "2.35"},
          {IDC_EMITTER_VELOCITY_Z, "-1000.00"}},
         {{IDC_EMITTER_NAME, 1}, {IDC_EMITTER_OPPOSITE, BST_CHECKED}}},
        {"collision",
         IDD_COLLISION_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_COLLISION;
             e.collision.height = 2;
             e.collision.damage = -40;
             e.collision.hitDistance = 0.5f;
         },
         {{IDC_COLLISION_DAMAGE, "-40"}, {IDC_COLLISION_HIT_DISTANCE, "0.50"}},
         {{IDC_COLLISION_HEIGHT, 2}}},
        {"speed",
         IDD_SPEED_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_SPEED;
             e.speed.speed[0] = 1;
             // -0.125f shows as "-0.12" under two decimals.
             e.speed.speed[2] = -0.125f;
         },
         {{IDC_SPEED_X, "1.00"}, {IDC_SPEED_Y, "0.00"}, {IDC_SPEED_Z, "-0.12"}},
         {}},
        {"trail colour",
         IDD_TRAIL_COLOR_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_TRAIL_COLOR;
             e.trailColor = {255, 128, 0};
         },
         {{IDC_TRAIL_RED, "255"}, {IDC_TRAIL_GREEN, "128"}, {IDC_TRAIL_BLUE, "0"}},
         {}},
        {"trail state",
         IDD_TRAIL_STATE_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_TRAIL;
             e.trail = {1, 2, 3, 4, 5};
         },
         {{IDC_TRAIL_SEGMENT1, "2"}, {IDC_TRAIL_VERTEX2, "5"}},
         {{IDC_TRAIL_ACTIVE, BST_CHECKED}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Event 3 is filled and given frame 77. Storing event 1 then makes event 1 current, so the
        // current event is set back to 3 before the dialog opens.
        PROJECT_EVENT& event = Store(3, 0, c.fill);
        event.frame = 77;
        Store(1, PROJECT_EVENT_SPEED); // an event before it
        characterEditor.project.currentEvent = 3;
        // The lambda captures these copies by reference. That holds because it runs inside Command
        // in the same loop turn.
        const auto texts = c.texts;
        const auto selections = c.selections;
        HeadlessScriptDialog(c.templateId, {Step::Call([&](HWND dialog) {
                                                EXPECT_EQ(Text(dialog, IDC_EVENT_NUMBER), "3");
                                                EXPECT_EQ(Text(dialog, IDC_EVENT_FRAME), "77");
                                                for (const auto& [id, text] : texts)
                                                    EXPECT_EQ(Text(dialog, id), text) << id;
                                                for (const auto& [id, state] : selections) {
                                                    const HeadlessControl control =
                                                        HeadlessReadControl(dialog, id);
                                                    // A control with no items is read as a check box.
                                                    // Any other is read as a combo and its selected
                                                    // index is compared.
                                                    if (control.items.empty())
                                                        EXPECT_EQ(control.checked, state) << id;
                                                    else
                                                        EXPECT_EQ(control.selection, state) << id;
                                                }
                                            }),
                                            Step::PressCancel()});
        Command(IDM_EDIT_EVENT);
    }
}

// The combos list what the layer and the sample table hold, in their order.
TEST_F(EventDialogs, TheCombosListTheSamplesEmitterTypesAndHeights) {
    // A freshly stored sound has an empty name, so the first sample is selected.
    Store(0, PROJECT_EVENT_SOUND);
    HeadlessScriptDialog(
        IDD_SOUND_EVENT,
        {Step::Call([](HWND dialog) {
             const HeadlessControl combo = HeadlessReadControl(dialog, IDC_SOUND_NAME);
             EXPECT_EQ(combo.items, (std::vector<std::string>{"step.wav", "hit.wav"}));
             EXPECT_EQ(combo.selection, 0) << "a new sound";
         }),
         Step::PressCancel()});
    Command(IDM_EDIT_EVENT);
    Store(0, PROJECT_EVENT_EMITTER);
    HeadlessScriptDialog(IDD_EMITTER_EVENT,
                         {Step::Call([](HWND dialog) {
                              // Each emitter is listed by its index and the material of its
                              // particle type, in emitter order.
                              EXPECT_EQ(HeadlessReadControl(dialog, IDC_EMITTER_NAME).items,
                                        (std::vector<std::string>{"0 - smoke", "1 - spark"}));
                          }),
                          Step::PressCancel()});
    Command(IDM_EDIT_EVENT);
    Store(0, PROJECT_EVENT_COLLISION);
    HeadlessScriptDialog(IDD_COLLISION_EVENT,
                         {Step::Call([](HWND dialog) {
                              EXPECT_EQ(HeadlessReadControl(dialog, IDC_COLLISION_HEIGHT).items,
                                        (std::vector<std::string>{"LOW", "MED", "HIGH"}));
                          }),
                          Step::PressCancel()});
    Command(IDM_EDIT_EVENT);
}

// OK with nothing touched writes every field back as it was, bit for bit: reals the formats
// round, values the combos and boxes cannot show, a sound that is not loaded.
TEST_F(EventDialogs, UntouchedFieldsAreWrittenBackBitForBit) {
    // Every value here is one the dialog cannot show exactly or must not accept from text.
    // Examples are 1e-7f, which shows as "0.000000", a NaN, an emitter type 9 when the layer has
    // two, a height past HIGH, and colour channels outside 0 to 255.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        int templateId;
        std::function<void(PROJECT_EVENT&)> fill;
    } cases[] = {
        {"sound not loaded", IDD_SOUND_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_SOUND;
             snprintf(e.soundName, sizeof e.soundName, "GONE.WAV");
             e.soundMinDistance = 1e-7f;
             e.soundMaxDistance = 123456.789f;
         }},
        {"emitter type the layer lacks", IDD_EMITTER_EVENT,
         [nan](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_EMITTER;
             e.emitter.emitterType = 9;
             e.emitter.opposite = 5;
             e.emitter.location[0] = 1.23456f;
             e.emitter.location[1] = nan;
             e.emitter.velocity[2] = 3e38f;
         }},
        {"height beyond HIGH", IDD_COLLISION_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_COLLISION;
             e.collision.height = 7;
             e.collision.damage = std::numeric_limits<int32_t>::min();
             e.collision.hitDistance = 0.004f;
         }},
        {"speed", IDD_SPEED_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_SPEED;
             e.speed.speed[0] = 0.333333f;
             // -0.0f and 1e-30f both show like 0.00, so writing the text back would lose the sign
             // or the value.
             e.speed.speed[1] = -0.0f;
             e.speed.speed[2] = 1e-30f;
         }},
        {"trail colour", IDD_TRAIL_COLOR_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_TRAIL_COLOR;
             e.trailColor = {-5, 1000000, 255};
         }},
        {"trail state", IDD_TRAIL_STATE_EVENT,
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_TRAIL;
             e.trail = {3, -1, 1234567, 0, 9};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PROJECT_EVENT& event = Store(0, 0, c.fill);
        event.frame = -12;
        // The rest of the record as an imported script left it.
        for (int k = 20; k < 32; ++k) event.data[k] = 0x5A5A0000 + k;
        const PROJECT_EVENT before = event;
        HeadlessScriptDialog(c.templateId, {Step::PressOk()});
        Command(IDM_EDIT_EVENT);
        // memcmp is used rather than field comparisons because NaN never equals itself under ==,
        // and -0.0f equals 0.0f under ==. Comparing bytes catches both.
        EXPECT_EQ(memcmp(&before, &event, sizeof before), 0);
        EXPECT_EQ(Walk().eventCount, 1);
    }
    // No refusal is shown although several values lie outside the fields' ranges, because
    // untouched fields are not checked.
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// A field the user changes is read from its text; the others stay. A sound that is not loaded is
// replaced only when the user picks another entry.
TEST_F(EventDialogs, OnlyTheChangedFieldsAreRead) {
    PROJECT_EVENT& event = Store(0, PROJECT_EVENT_SPEED, [](PROJECT_EVENT& e) {
        e.speed.speed[0] = 0.333333f;
        e.speed.speed[1] = 2.71828f;
    });
    HeadlessScriptDialog(IDD_SPEED_EVENT, {Step::SetTextOf(IDC_SPEED_Y, "2.5"), Step::PressOk()});
    Command(IDM_EDIT_EVENT);
    // speed[0] is not read back from its two-decimal text, so 0.333333f stays as it was.
    EXPECT_EQ(event.speed.speed[0], 0.333333f);
    EXPECT_EQ(event.speed.speed[1], 2.5f);

    // Store clears events[0] again, so the reference taken above now sees a sound event.
    Store(0, PROJECT_EVENT_SOUND,
          [](PROJECT_EVENT& e) { snprintf(e.soundName, sizeof e.soundName, "GONE.WAV"); });
    HeadlessScriptDialog(IDD_SOUND_EVENT,
                         {Step::Call([](HWND dialog) {
                              // GONE.WAV is not in the list, so entry 0 is shown. Picking 1 and
                              // then 0 ends on the entry the dialog began with, and the name is
                              // kept. Only a final selection that differs from the starting one
                              // replaces the name.
                              EXPECT_EQ(HeadlessReadControl(dialog, IDC_SOUND_NAME).selection, 0)
                                  << "the first sample stands in";
                          }),
                          Step::SelectIndex(IDC_SOUND_NAME, 1),
                          Step::SelectIndex(IDC_SOUND_NAME, 0), Step::PressOk()});
    Command(IDM_EDIT_EVENT);
    EXPECT_STREQ(event.soundName, "GONE.WAV") << "the selection ended where it began";
    HeadlessScriptDialog(IDD_SOUND_EVENT, {Step::SelectIndex(IDC_SOUND_NAME, 1), Step::PressOk()});
    Command(IDM_EDIT_EVENT);
    // The stored name is the list entry as loaded, in lower case.
    EXPECT_STREQ(event.soundName, "hit.wav");
}

// What is typed is held to each edit's length, and read as C reads numbers, within the field's
// range.
TEST_F(EventDialogs, TypedTextIsLimitedAndReadAsNumbers) {
    // Each case gives the text typed, the text the edit keeps after its length limit, and the
    // check on the stored value.
    const struct {
        int type, templateId, control;
        const char* typed;
        const char* kept; // what the edit holds
        std::function<void(const PROJECT_EVENT&)> check;
    } cases[] = {
        {PROJECT_EVENT_TRAIL_COLOR, IDD_TRAIL_COLOR_EVENT, IDC_TRAIL_RED, "12345", "123",
         [](const PROJECT_EVENT& e) { EXPECT_EQ(e.trailColor.red, 123); }},
        {PROJECT_EVENT_SPEED, IDD_SPEED_EVENT, IDC_EVENT_FRAME, "1234567", "123456",
         [](const PROJECT_EVENT& e) { EXPECT_EQ(e.frame, 123456); }},
        {PROJECT_EVENT_SPEED, IDD_SPEED_EVENT, IDC_EVENT_FRAME, "12abc", "12abc",
         [](const PROJECT_EVENT& e) { EXPECT_EQ(e.frame, 12); }},
        {PROJECT_EVENT_SPEED, IDD_SPEED_EVENT, IDC_SPEED_X, "-", "-",
         [](const PROJECT_EVENT& e) { EXPECT_EQ(e.speed.speed[0], 0.0f); }},
        // The engine keeps the damage as a real: every whole number up to its range is one.
        {PROJECT_EVENT_COLLISION, IDD_COLLISION_EVENT, IDC_COLLISION_DAMAGE, "16777216", "16777216",
         [](const PROJECT_EVENT& e) { EXPECT_EQ(e.collision.damage, 16777216); }},
        {PROJECT_EVENT_COLLISION, IDD_COLLISION_EVENT, IDC_COLLISION_DAMAGE, "-16777216",
         "-16777216", [](const PROJECT_EVENT& e) { EXPECT_EQ(e.collision.damage, -16777216); }},
        {PROJECT_EVENT_SOUND, IDD_SOUND_EVENT, IDC_SOUND_MAX_DISTANCE, "1234567", "123456",
         [](const PROJECT_EVENT& e) { EXPECT_EQ(e.soundMaxDistance, 123456.0f); }},
        {PROJECT_EVENT_EMITTER, IDD_EMITTER_EVENT, IDC_EMITTER_LOCATION_Y, "-1000000", "-1000000",
         [](const PROJECT_EVENT& e) { EXPECT_EQ(e.emitter.location[1], -1000000.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const PROJECT_EVENT& event = Store(0, c.type);
        // These locals are captured by value, because the lambda runs later, during Command.
        const std::string kept = c.kept;
        const int control = c.control;
        HeadlessScriptDialog(c.templateId, {Step::SetTextOf(c.control, c.typed),
                                            Step::Call([kept, control](HWND dialog) {
                                                EXPECT_EQ(Text(dialog, control), kept);
                                            }),
                                            Step::PressOk()});
        Command(IDM_EDIT_EVENT);
        // event refers to events[0] and is read after the dialog has closed.
        c.check(event);
    }
}

// A number a field cannot hold is refused with a message naming the field, the dialog stays
// open and the event keeps what it had: a colour channel outside 0 to 255, a damage beyond what
// the engine's real holds exactly, and a real that is no
// number or lies beyond what a line of the motion file holds with six decimals.
TEST_F(EventDialogs, NumbersTheFieldsCannotHoldAreRefused) {
    // Each case gives the text that should be refused and the message expected. The message is
    // compared without its caption.
    const struct {
        int type, templateId, control;
        const char* typed;
        const char* message;
    } cases[] = {
        {PROJECT_EVENT_TRAIL_COLOR, IDD_TRAIL_COLOR_EVENT, IDC_TRAIL_RED, "256",
         "R (red) must be a whole number from 0 to 255."},
        {PROJECT_EVENT_TRAIL_COLOR, IDD_TRAIL_COLOR_EVENT, IDC_TRAIL_GREEN, "-1",
         "G (green) must be a whole number from 0 to 255."},
        {PROJECT_EVENT_COLLISION, IDD_COLLISION_EVENT, IDC_COLLISION_HIT_DISTANCE, "-1e39",
         "Hit Distance must be a number from -1000000 to 1000000."},
        {PROJECT_EVENT_EMITTER, IDD_EMITTER_EVENT, IDC_EMITTER_VELOCITY_Z, "1000000.5",
         "Emitter Velocity z must be a number from -1000000 to 1000000."},
        {PROJECT_EVENT_SPEED, IDD_SPEED_EVENT, IDC_SPEED_Y, "inf",
         "Speed Y must be a number from -1000000 to 1000000."},
        {PROJECT_EVENT_SOUND, IDD_SOUND_EVENT, IDC_SOUND_MIN_DISTANCE, "nan",
         "Min Distance must be a number from -1000000 to 1000000."},
        // The engine keeps the damage as a real: beyond this range not every whole number is one.
        {PROJECT_EVENT_COLLISION, IDD_COLLISION_EVENT, IDC_COLLISION_DAMAGE, "99999999999",
         "Damage must be a whole number from -16777216 to 16777216."},
        {PROJECT_EVENT_COLLISION, IDD_COLLISION_EVENT, IDC_COLLISION_DAMAGE, "-16777217",
         "Damage must be a whole number from -16777216 to 16777216."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // kept is a copy of the record, taken with frame 5. The frame is typed as 9 before the
        // refused field, and the record still matches kept afterwards, so a refused OK stores no
        // field at all.
        const PROJECT_EVENT kept = Store(0, c.type, [](PROJECT_EVENT& e) { e.frame = 5; });
        const int control = c.control;
        // After the refused OK, the dialog must still be open with focus on the offending edit.
        // Cancel then closes it.
        HeadlessScriptDialog(c.templateId, {Step::SetTextOf(IDC_EVENT_FRAME, "9"),
                                            Step::SetTextOf(c.control, c.typed), Step::PressOk(),
                                            Step::Call([control](HWND dialog) {
                                                EXPECT_TRUE(IsWindow(dialog));
                                                EXPECT_EQ(GetFocus(), GetDlgItem(dialog, control));
                                            }),
                                            Step::PressCancel()});
        const size_t before = HeadlessBoxes().size();
        Command(IDM_EDIT_EVENT);
        // Exactly one message box is shown for each refusal.
        ASSERT_EQ(HeadlessBoxes().size(), before + 1);
        EXPECT_EQ(HeadlessBoxes().back().text, c.message);
        EXPECT_EQ(memcmp(&kept, &Walk().events[0], sizeof kept), 0);
    }
}

// The add commands and their dialogs.
constexpr std::pair<int, int> kAddCommands[] = {
    {IDM_ADD_SOUND, IDD_SOUND_EVENT},
    {IDM_ADD_EMITTER, IDD_EMITTER_EVENT},
    {IDM_ADD_COLLISION, IDD_COLLISION_EVENT},
    {IDM_CHANGE_SPEED, IDD_SPEED_EVENT},
    {IDM_CHANGE_TRAIL_COLOR, IDD_TRAIL_COLOR_EVENT},
    {IDM_CHANGE_TRAIL_STATE, IDD_TRAIL_STATE_EVENT},
};

// Escape after Add removes the new event again and the current event is the one before; Escape
// after Edit keeps the event as it was, whatever was typed.
TEST_F(EventDialogs, EscapeLeavesTheMotionAsItWas) {
    const PROJECT_EVENT& first =
        Store(0, PROJECT_EVENT_COLLISION, [](PROJECT_EVENT& e) { e.collision.damage = 5; });
    // before is a copy, so it keeps the record's state from before any dialog opens.
    const PROJECT_EVENT before = first;
    for (const auto& [command, templateId] : kAddCommands) {
        SCOPED_TRACE(command);
        // While the dialog is open, the new event already exists as number 1 and is current. After
        // Escape the motion is back to one event, with event 0 current.
        HeadlessScriptDialog(templateId,
                             {Step::SetTextOf(IDC_EVENT_FRAME, "40"), Step::Call([](HWND) {
                                  EXPECT_EQ(Walk().eventCount, 2);
                                  EXPECT_EQ(characterEditor.project.currentEvent, 1);
                              }),
                              Step::PressCancel()});
        Command(command);
        EXPECT_EQ(Walk().eventCount, 1);
        EXPECT_EQ(characterEditor.project.currentEvent, 0);
    }
    // Cancel after Edit discards both the typed damage and the changed height.
    HeadlessScriptDialog(IDD_COLLISION_EVENT,
                         {Step::SetTextOf(IDC_COLLISION_DAMAGE, "99"),
                          Step::SelectIndex(IDC_COLLISION_HEIGHT, 2), Step::PressCancel()});
    Command(IDM_EDIT_EVENT);
    EXPECT_EQ(memcmp(&before, &first, sizeof before), 0);
    EXPECT_EQ(Walk().eventCount, 1);
}

// Delete Event on event 2 of 5 leaves 4, the former events 3 and 4 now at 2 and 3; deleting the
// last event makes the one before current; Delete All Events empties the current motion only.
TEST_F(EventDialogs, DeleteMovesTheLaterEventsDown) {
    // Five events get frames 100 to 104, so each one's frame shows where it ended up after a
    // delete.
    for (int k = 0; k < 5; ++k)
        Store(k, PROJECT_EVENT_SPEED, [k](PROJECT_EVENT& e) { e.frame = 100 + k; });
    // RUN is given three events by count alone, so the test can show that Delete All Events leaves
    // RUN's count alone.
    characterEditor.project.layers[0].motions[0].eventCount = 3;
    characterEditor.project.currentEvent = 2;
    Command(IDM_DELETE_EVENT);
    ASSERT_EQ(Walk().eventCount, 4);
    const int frames[] = {100, 101, 103, 104};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Walk().events[k].frame, frames[k]) << k;
    EXPECT_EQ(characterEditor.project.currentEvent, 2);
    // Deleting event 3, the last of four, leaves 3 events with event 2 current, and that event
    // holds frame 103.
    characterEditor.project.currentEvent = 3;
    Command(IDM_DELETE_EVENT);
    EXPECT_EQ(Walk().eventCount, 3);
    EXPECT_EQ(characterEditor.project.currentEvent, 2);
    EXPECT_EQ(Walk().events[2].frame, 103);
    Command(IDM_DELETE_ALL_EVENTS);
    EXPECT_EQ(Walk().eventCount, 0);
    EXPECT_EQ(characterEditor.project.currentEvent, 0);
    EXPECT_EQ(characterEditor.project.layers[0].motions[0].eventCount, 3) << "RUN keeps its events";
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// The commands check the current indices: an event that is not there is neither edited nor
// deleted, a motion holds at most 64 events, and with no motion nothing is added. Each refusal
// says why and changes nothing.
TEST_F(EventDialogs, CommandsRefuseWhatIsNotThere) {
    Store(0, PROJECT_EVENT_SPEED);
    Store(1, PROJECT_EVENT_SPEED);
    // The cases run in order and build on one another's state. The unknown type set on event 1 is
    // restored by the next case, and the full count is brought back to 2 by the case after that.
    const struct {
        const char* name;
        std::function<void()> setUp;
        int command;
        const char* box;
    } cases[] = {
        {"edit past the count", [] { characterEditor.project.currentEvent = 2; }, IDM_EDIT_EVENT,
         "Edit Event: There is no event to edit: choose one in the motion list."},
        {"edit before the first", [] { characterEditor.project.currentEvent = -1; }, IDM_EDIT_EVENT,
         "Edit Event: There is no event to edit: choose one in the motion list."},
        {"delete past the count", [] { characterEditor.project.currentEvent = 7; },
         IDM_DELETE_EVENT,
         "Delete Event: There is no event to delete: choose one in the motion list."},
        {"edit an event of an unknown type",
         [] {
             characterEditor.project.currentEvent = 1;
             Walk().events[1].type = 9;
         },
         IDM_EDIT_EVENT, "Edit Event: Events of type 9 have no dialog."},
        {"add to a full motion",
         [] {
             Walk().events[1].type = PROJECT_EVENT_SPEED;
             // PROJECT_MAX_EVENTS is the limit the message gives as 64.
             Walk().eventCount = PROJECT_MAX_EVENTS;
         },
         IDM_ADD_SOUND,
         "Add Event: A motion holds at most 64 events: delete one before adding another."},
        {"add with no motion",
         [] {
             Walk().eventCount = 2;
             characterEditor.project.layers[0].motionCount = 0;
         },
         IDM_CHANGE_SPEED,
         "Add Event: There is no motion to add an event to: open or create a character first."},
        {"delete all with no layer", [] { characterEditor.project.layerCount = 0; },
         IDM_DELETE_ALL_EVENTS, "Delete All Events: There is no motion to delete the events of."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // The whole project is copied onto the heap because of its size. memcmp then shows that
        // the refused command changed no byte of it.
        const auto before =
            std::make_unique<CHARACTER_PROJECT>(characterEditor.project); // megabytes
        const size_t boxes = HeadlessBoxes().size();
        // The refusal's message box is answered with OK.
        HeadlessAnswerNextBox(IDOK);
        Command(c.command);
        EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{c.box});
        EXPECT_EQ(memcmp(before.get(), &characterEditor.project, sizeof characterEditor.project),
                  0);
        // The refusal comes before any dialog, so no modal is recorded.
        EXPECT_TRUE(HeadlessModals().empty()) << "no dialog opened";
    }
}

// Current layer and motion beyond the project's counts are held inside them: the event goes to
// the last motion of the last layer.
TEST_F(EventDialogs, CurrentIndicesAreHeldInsideTheProject) {
    // There is one layer with two motions. A layer index of 9 is held at 0 and a motion index of
    // 500 at 1, and both clamped values are written back to the project.
    characterEditor.project.currentLayer = 9;
    characterEditor.project.currentMotion = 500;
    HeadlessScriptDialog(IDD_SPEED_EVENT, {Step::PressOk()});
    Command(IDM_CHANGE_SPEED);
    EXPECT_EQ(characterEditor.project.currentLayer, 0);
    EXPECT_EQ(characterEditor.project.currentMotion, 1);
    EXPECT_EQ(Walk().eventCount, 1);
    // A negative motion index is held at 0, so this event goes to RUN.
    characterEditor.project.currentMotion = -3;
    HeadlessScriptDialog(IDD_SPEED_EVENT, {Step::PressOk()});
    Command(IDM_CHANGE_SPEED);
    EXPECT_EQ(characterEditor.project.layers[0].motions[0].eventCount, 1);
}

// A new event needs a choice where its dialog offers none: with no emitter type in the layer or
// no sound loaded, OK says so and the dialog stays; nothing stores -1.
TEST_F(EventDialogs, EmptyChoicesRefuseOkForANewEvent) {
    // With no emitter types and no samples loaded, both combos open empty.
    characterEditor.project.layers[0].emitterCount = 0;
    SND_FreeAllSamples();
    const struct {
        int command, templateId, control;
        const char* box;
    } cases[] = {
        {IDM_ADD_EMITTER, IDD_EMITTER_EVENT, IDC_EMITTER_NAME,
         "Edit Emitter: This layer has no emitter types: define one with Edit Emitter "
         "Definitions on the layer menu first."},
        {IDM_ADD_SOUND, IDD_SOUND_EVENT, IDC_SOUND_NAME,
         "Edit Sound Effect: No sound is loaded: put the WAV files in the character's folder "
         "first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextBox(IDOK);
        const int control = c.control;
        HeadlessScriptDialog(c.templateId,
                             {Step::Call([control](HWND dialog) {
                                  EXPECT_TRUE(HeadlessReadControl(dialog, control).items.empty());
                                  // An empty combo has no selection, which reads as -1.
                                  EXPECT_EQ(HeadlessReadControl(dialog, control).selection, -1);
                              }),
                              Step::PressOk(),
                              Step::Call([](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); }),
                              Step::PressCancel()});
        // OK is refused with a message and the dialog stays open. The later Cancel then removes
        // the new event, so the count stays 0.
        Command(c.command);
        EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{c.box});
        EXPECT_EQ(Walk().eventCount, 0);
    }
    // An existing event keeps its number and name.
    const PROJECT_EVENT& event =
        Store(0, PROJECT_EVENT_EMITTER, [](PROJECT_EVENT& e) { e.emitter.emitterType = 3; });
    // Emitter type 3 is not among the layer's emitters, which now number none, yet it is kept.
    // Only the changed velocity is read.
    HeadlessScriptDialog(IDD_EMITTER_EVENT,
                         {Step::SetTextOf(IDC_EMITTER_VELOCITY_X, "2"), Step::PressOk()});
    Command(IDM_EDIT_EVENT);
    EXPECT_EQ(event.emitter.emitterType, 3);
    EXPECT_EQ(event.emitter.velocity[0], 2.0f);
}

// "Play" plays the selected sample once, not looping, from 100 to 30000 units; it changes
// nothing of the event.
TEST_F(EventDialogs, PlayPlaysTheSelectedSampleOnce) {
    // The test is skipped when no sound device has started.
    if (!sndState.started) GTEST_SKIP() << "no sound device";
    Store(0, PROJECT_EVENT_SOUND);
    // playing collects every sound instance in use, in the order the table holds them.
    auto playing = [] {
        std::vector<const SND_INSTANCE*> found;
        for (int k = 0; k < sndState.instanceCount; ++k)
            if (sndState.instances[k].used) found.push_back(&sndState.instances[k]);
        return found;
    };
    const size_t before = playing().size();
    HeadlessScriptDialog(IDD_SOUND_EVENT, {Step::SelectIndex(IDC_SOUND_NAME, 1),
                                           Step::ClickOn(IDC_PLAY_SOUND), Step::Call([&](HWND) {
                                               const auto now = playing();
                                               ASSERT_EQ(now.size(), before + 1);
                                               // The new instance plays sample 1, "hit.wav",
                                               // because entry 1 was selected. It does not loop.
                                               EXPECT_EQ(now.back()->sample, 1);
                                               EXPECT_EQ(now.back()->looping, 0);
                                               EXPECT_EQ(now.back()->playing, 1);
                                           }),
                                           Step::PressCancel()});
    Command(IDM_EDIT_EVENT);
    // Cancel follows Play, so the name stays as Store left it, which is empty.
    EXPECT_STREQ(Walk().events[0].soundName, "");
}

// The whole path through the Motion List: a right click on a motion adds an event, one on the
// event edits or deletes it, and the tree follows each change.
TEST_F(EventDialogs, TheMotionListFollowsTheEventCommands) {
    Command(IDM_MOTION_LIST);
    HWND tree = characterEditor.motionListWindow;
    ASSERT_TRUE(tree && IsWindow(tree));
    // rightClick finds the item's text rectangle and takes its middle in client coordinates for
    // the mouse messages. It moves the cursor to the same point in screen coordinates, names the
    // popup menu command to answer, posts the press and release, and pumps until they are handled.
    auto rightClick = [&](HTREEITEM item, UINT command) {
        RECT rect;
        memcpy(&rect, &item, sizeof item); // the message reads the item from the rectangle
        ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect));
        POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        const LPARAM point = MAKELPARAM(at.x, at.y);
        ClientToScreen(tree, &at);
        SetCursorPos(at.x, at.y);
        HeadlessAnswerNextPopupMenu(command);
        PostMessage(tree, WM_RBUTTONDOWN, MK_RBUTTON, point);
        PostMessage(tree, WM_RBUTTONUP, 0, point);
        HeadlessPump();
    };
    // Only lines of the tree that contain "Event " are kept. The four leading spaces of an event
    // line mark its depth under the layer and motion.
    auto eventLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : HeadlessTreeLines(tree))
            if (line.find("Event ") != std::string::npos) lines.push_back(line);
        return lines;
    };
    // Motion 0 is made current first, so the check below shows that the right click made the
    // clicked motion, WALK, current.
    characterEditor.project.currentMotion = 0;
    HeadlessScriptDialog(IDD_COLLISION_EVENT,
                         {Step::SetTextOf(IDC_EVENT_FRAME, "5"),
                          Step::SetTextOf(IDC_COLLISION_DAMAGE, "25"), Step::PressOk()});
    rightClick(Walk().treeItem, IDM_ADD_COLLISION);
    EXPECT_EQ(characterEditor.project.currentMotion, 1) << "the motion clicked";
    ASSERT_EQ(Walk().eventCount, 1);
    EXPECT_EQ(eventLines(),
              std::vector<std::string>{"    Event 0, Frame: 5, COLLISION: Damage: 25"});

    // Only the damage is changed, so the frame stays 5 in the tree line.
    HeadlessScriptDialog(IDD_COLLISION_EVENT,
                         {Step::SetTextOf(IDC_COLLISION_DAMAGE, "40"), Step::PressOk()});
    rightClick(Walk().events[0].treeItem, IDM_EDIT_EVENT);
    EXPECT_EQ(eventLines(),
              std::vector<std::string>{"    Event 0, Frame: 5, COLLISION: Damage: 40"});

    // Delete Event from the popup menu opens no dialog, so no script is queued for it.
    rightClick(Walk().events[0].treeItem, IDM_DELETE_EVENT);
    EXPECT_EQ(Walk().eventCount, 0);
    EXPECT_TRUE(eventLines().empty());
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// Background Properties is made once by its command; Choose Image fills only this dialog again
// (the editor has no material or texture dialog to refill); OK closes it, and so does a reset of
// the preview scene.
using BackgroundProperties = CharacterEditorTest;

TEST_F(BackgroundProperties, LivesUntilOkOrAReset) {
    EXPECT_EQ(sceneView.backgroundChanged, nullptr);
    Command(IDM_BACKGROUND_PROPERTIES);
    HWND dialog = sceneView.backgroundDialog;
    ASSERT_TRUE(dialog && IsWindow(dialog));
    // A second Background Properties command finds the open dialog and makes no new one.
    Command(IDM_BACKGROUND_PROPERTIES);
    EXPECT_EQ(sceneView.backgroundDialog, dialog) << "one dialog";
    // The image is a 2 x 2 TGA of 24 bits, so Pixel is called four times, once per pixel.
    TgaBuilder tga(2, 2, 24);
    for (int k = 0; k < 4; ++k) tga.Pixel({200, 40, 40, 255});
    const std::string image = folder + "/sky.tga";
    WriteBytes(image, tga.bytes);
    // The chooser is answered with the image's full path. That same path must then show in the
    // image name control.
    HeadlessAnswerNextChooser(image);
    ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(IDC_CHOOSE_IMAGE)));
    // A texture index of 0 or more means the image was loaded as a texture.
    EXPECT_GE(sceneView.backgroundTexture, 0);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_IMAGE_NAME).text, image);
    EXPECT_TRUE(HeadlessBoxes().empty());
    ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(IDOK)));
    // OK destroys the dialog and clears sceneView.backgroundDialog, so the next command makes a
    // new one.
    EXPECT_EQ(sceneView.backgroundDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));

    Command(IDM_BACKGROUND_PROPERTIES);
    dialog = sceneView.backgroundDialog;
    ASSERT_TRUE(dialog && IsWindow(dialog));
    // Resetting the preview scene closes an open Background Properties dialog as well.
    ResetCharacterScene();
    EXPECT_EQ(sceneView.backgroundDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
}

} // namespace
