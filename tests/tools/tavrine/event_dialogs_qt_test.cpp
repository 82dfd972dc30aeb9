// The six event dialogs as Qt shows them (offscreen), each on an event of its type with values
// of its own: photographed, written as a PNG beside the test output, and checked to show the
// event's frame, its fields in their formats and its combo entry.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <ostream>

#include "audio/sound_3d.h"
#include "engine/core/memory.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/event_dialogs.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/dialog_photograph.h"
#include "zdtest/sound_support.h"
#include "zdtest/test_folder.h"

namespace {

// This is one case per event type. fill writes that type's fields, edits lists texts that some
// edit must show in any order, and checkedBoxes is the number of check boxes expected checked.
struct EventDialogCase {
    const char* name;
    int templateId;
    DLGPROC procedure;
    const char* caption;
    std::function<void(PROJECT_EVENT&)> fill;
    std::vector<const char*> edits; // texts some edit shows
    const char* comboText;          // the combo's shown entry; null for none
    int checkedBoxes;
};

// The sound's distances show with six decimals, other reals with two, and integers as they are. So
// 150 shows as "150.000000", 12.5f as "12.50" and 255 as "255".
const EventDialogCase kCases[] = {
    {"Sound",
     IDD_SOUND_EVENT,
     SoundEventDlgProc,
     "Edit Sound Effect",
     [](PROJECT_EVENT& e) {
         e.type = PROJECT_EVENT_SOUND;
         snprintf(e.soundName, sizeof e.soundName, "HIT.WAV");
         e.soundMinDistance = 150;
         e.soundMaxDistance = 9000;
     },
     {"150.000000", "9000.000000"},
     nullptr,
     0},
    {"Emitter",
     IDD_EMITTER_EVENT,
     EmitterEventDlgProc,
     "Edit Emitter",
     [](PROJECT_EVENT& e) {
         e.type = PROJECT_EVENT_EMITTER;
         e.emitter.emitterType = 1;
         // opposite set to 1 is the emitter's one checked box. Emitter type 1 leads through
         // particle 1 to material "smoke", which gives "1 - smoke".
         e.emitter.opposite = 1;
         e.emitter.location[0] = 12.5f;
         e.emitter.velocity[2] = -3.25f;
     },
     {"12.50", "-3.25"},
     "1 - smoke",
     1},
    {"TrailColor",
     IDD_TRAIL_COLOR_EVENT,
     TrailColorEventDlgProc,
     "Edit Trail Color",
     [](PROJECT_EVENT& e) {
         e.type = PROJECT_EVENT_TRAIL_COLOR;
         e.trailColor = {255, 128, 64};
     },
     {"255", "128", "64"},
     nullptr,
     0},
    {"TrailState",
     IDD_TRAIL_STATE_EVENT,
     TrailStateEventDlgProc,
     "Edit Trail State",
     [](PROJECT_EVENT& e) {
         e.type = PROJECT_EVENT_TRAIL;
         // The first of the five trail values is the active flag, which shows as the one checked
         // box. The other four values appear in edits.
         e.trail = {1, 2, 3, 4, 5};
     },
     {"2", "3", "4", "5"},
     nullptr,
     1},
    {"Collision",
     IDD_COLLISION_EVENT,
     CollisionEventDlgProc,
     "Edit Collision",
     [](PROJECT_EVENT& e) {
         e.type = PROJECT_EVENT_COLLISION;
         // Height 1 is the second combo entry, "MED".
         e.collision.height = 1;
         e.collision.damage = 25;
         e.collision.hitDistance = 120.5f;
     },
     {"25", "120.50"},
     "MED",
     0},
    {"Speed",
     IDD_SPEED_EVENT,
     SpeedEventDlgProc,
     "Edit Speed",
     [](PROJECT_EVENT& e) {
         e.type = PROJECT_EVENT_SPEED;
         e.speed.speed[0] = 1.5f;
         e.speed.speed[1] = -20;
         e.speed.speed[2] = 300;
     },
     {"1.50", "-20.00", "300.00"},
     nullptr,
     0},
};

// gtest uses PrintTo to show a case by its name instead of as raw bytes.
void PrintTo(const EventDialogCase& c, std::ostream* out) {
    *out << c.name;
}

class EventDialogsOnQt : public testing::TestWithParam<EventDialogCase> {};

TEST_P(EventDialogsOnQt, ShowsTheEvent) {
    const EventDialogCase& c = GetParam();
    InstallQtBackend();
    InitCharacterEditorState();
    // Every case of the suite reuses one module name. The resources are registered only when no
    // module of that name is found yet.
    HINSTANCE module = GetModuleHandle("tavrine-event-dialogs-qt");
    if (!module) module = ZdRegisterModule("tavrine-event-dialogs-qt", TavrineResources());
    // Layer 0: motion WALK with the event as its event 2, and two emitter types.
    characterEditor.project.layerCount = 1;
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.motionCount = 1;
    layer.particleMaterialCount = 2;
    snprintf(layer.particleMaterials[0].name, 48, "spark");
    snprintf(layer.particleMaterials[1].name, 48, "smoke");
    layer.particleCount = 2;
    // Particle 1 is drawn with material 1 and emitter 1 uses particle 1. That chain gives emitter
    // type 1 its name "smoke".
    layer.particles[1].material = 1;
    layer.emitterCount = 2;
    layer.emitters[1].particleType = 1;
    PROJECT_MOTION& motion = layer.motions[0];
    // The event under test is the third of three, so its number "2" must appear in a label.
    motion.eventCount = 3;
    PROJECT_EVENT& event = motion.events[2];
    // The record is reset before fill, so no field written by an earlier case leaks in. The frame
    // is set after fill, so every case shows "48".
    event = PROJECT_EVENT{};
    c.fill(event);
    event.frame = 48;
    characterEditor.project.currentMotion = 0;
    characterEditor.project.currentEvent = 2;
    // Two sounds loaded (no sound device is needed to list them).
    ZD_MemInit();
    SND_CreateSampleTable(4);
    // SND_LoadWav gets bare file names, so the current directory is moved to the folder the WAVs
    // are written to.
    SetCurrentDirectory(TestFolder().c_str());
    for (const char* name : {"step.wav", "hit.wav"}) {
        WavSpec wav;
        wav.data = SampleBytes(SineSamples(220, 0.5f));
        WriteBytes(TestFolder() + "/" + name, BuildWav(wav));
        // Each name is copied into a writable buffer before it is handed to SND_LoadWav.
        char file[16];
        snprintf(file, sizeof file, "%s", name);
        ASSERT_GE(SND_LoadWav(file), 0) << name;
    }

    HWND dialog = CreateDialog(module, MAKEINTRESOURCE(c.templateId), nullptr, c.procedure);
    ASSERT_NE(dialog, nullptr);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(shot.image.width(), 200);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    QWidget* widget = QtWidgetOf(dialog);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->windowTitle().toStdString(), c.caption);
    std::vector<std::string> edits;
    for (QLineEdit* edit : widget->findChildren<QLineEdit*>())
        edits.push_back(edit->text().toStdString());
    for (const char* text : c.edits)
        EXPECT_NE(std::find(edits.begin(), edits.end(), text), edits.end()) << text;
    EXPECT_NE(std::find(edits.begin(), edits.end(), "48"), edits.end()) << "the frame";
    bool numberShown = false;
    for (QLabel* label : widget->findChildren<QLabel*>()) numberShown |= label->text() == "2";
    EXPECT_TRUE(numberShown) << "the event number";
    if (c.comboText) {
        const QList<QComboBox*> combos = widget->findChildren<QComboBox*>();
        // Cases that name a combo entry expect the dialog to hold exactly one combo.
        ASSERT_EQ(combos.size(), 1);
        EXPECT_EQ(combos[0]->currentText().toStdString(), c.comboText);
    }
    int checked = 0;
    for (QCheckBox* box : widget->findChildren<QCheckBox*>()) checked += box->isChecked();
    EXPECT_EQ(checked, c.checkedBoxes);
    DestroyWindow(dialog);
    Settle();
    ClearCharacterProject();
    SND_FreeAllSamples();
    SND_FreeSampleTable();
    ZD_MemShutdown();
}

// The generator names each instance after its case, for example
// EachType/EventDialogsOnQt.ShowsTheEvent/Sound.
INSTANTIATE_TEST_SUITE_P(EachType, EventDialogsOnQt, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EventDialogCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
