// The character editor's dialogs and its Motion List as Qt shows them (offscreen), modal ones made
// modeless for their picture: photographed, written as a PNG beside the test output, and checked
// to show their controls as they open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/program_entry.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/particle_dialogs.h"
#include "tools/tavrine/tavrine_program.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/dialog_photograph.h"

namespace {

// The New Character wizard opens with exactly one of its five radio buttons checked, and that one
// is the Character Studio skinned mesh. Four of the five are enabled, and its single edit starts
// empty.
TEST(TavrineDialogsOnQt, NewCharacterProject) {
    InstallQtBackend();
    InitCharacterEditorState();
    // The registered module carries TavrineResources, so CreateDialog can find IDD_NEW_CHARACTER
    // in it. A modeless CreateDialog lets the test photograph and inspect the wizard while it
    // stays open.
    HINSTANCE module = ZdRegisterModule("tavrine-dialogs-qt", TavrineResources());
    HWND wizard =
        CreateDialog(module, MAKEINTRESOURCE(IDD_NEW_CHARACTER), nullptr, NewCharacterDlgProc);
    ASSERT_NE(wizard, nullptr);
    // The picture must be wider than 250 pixels and show more than 8 colours from Colours. The PNG
    // path is streamed into the failure message so that a failing run names the image to look at.
    const DialogShot shot = Photograph(wizard);
    EXPECT_GT(shot.image.width(), 250);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    // QtWidgetOf gives the Qt widget behind the dialog handle. findChildren searches every
    // descendant, so radio buttons inside group boxes are counted too.
    QWidget* widget = QtWidgetOf(wizard);
    ASSERT_NE(widget, nullptr);
    // isChecked and isEnabled return bools, which add as 0 or 1. That makes each counter the
    // number of buttons in that state.
    int radios = 0, checked = 0, enabled = 0;
    for (QRadioButton* radio : widget->findChildren<QRadioButton*>()) {
        ++radios;
        checked += radio->isChecked();
        enabled += radio->isEnabled();
        // Only a checked button has its text compared. If two were checked, both would need this
        // text, but the count check below fails in that case anyway.
        if (radio->isChecked()) {
            EXPECT_EQ(radio->text().toStdString(), "Skinned mesh using Character Studio");
        }
    }
    EXPECT_EQ(radios, 5);
    EXPECT_EQ(checked, 1);
    // One of the five options is shown but disabled. The failure message names that option.
    EXPECT_EQ(enabled, 4) << "Morphing ZDM is not offered";
    const QList<QLineEdit*> edits = widget->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits[0]->text().isEmpty());
    // Every test here destroys its window and then calls Settle before it returns.
    DestroyWindow(wizard);
    Settle();
}

// The control bar of the main window: the "Frame:" band, which holds no control of its own,
// shows its title in white between the tool bar and the "Motion:" box.
TEST(TavrineControlBarOnQt, TheFrameBandShowsItsNumber) {
    InstallQtBackend();
    InitCharacterEditorState();
    // OpenProgramWindow opens the whole main window. The module it returns is handed back to
    // CloseProgramWindow at the end.
    HINSTANCE module = OpenProgramWindow(tavrineProgram);
    ASSERT_NE(module, nullptr);
    HWND rebar = shellState.rebar;
    ASSERT_NE(rebar, nullptr);
    RECT tools = {}, frame = {}, motion = {};
    // RB_GETRECT fills the rectangle of the band at the given index and returns nonzero on
    // success. Here band 0 is the tool bar, band 1 is "Frame:" and band 2 is "Motion:".
    ASSERT_TRUE(SendMessage(rebar, RB_GETRECT, 0, (LPARAM)&tools));
    ASSERT_TRUE(SendMessage(rebar, RB_GETRECT, 1, (LPARAM)&frame)) << "the band has a place";
    ASSERT_TRUE(SendMessage(rebar, RB_GETRECT, 2, (LPARAM)&motion));
    // The Frame band may start up to 2 pixels inside the tool bar's right edge, and it must end
    // before the Motion band begins.
    EXPECT_GE(frame.left, tools.right - 2);
    EXPECT_LE(frame.right, motion.left);
    EXPECT_GT(frame.right - frame.left, 60) << "room for \"Frame: 0000\"";
    const DialogShot shot = Photograph(rebar);
    // Pixels whose red, green and blue each exceed 200 count as white. The loops stop at the
    // image's height and width, so a band reaching past the picture is read only where the picture
    // has pixels.
    int white = 0;
    for (int y = frame.top; y < frame.bottom && y < shot.image.height(); ++y)
        for (int x = frame.left; x < frame.right && x < shot.image.width(); ++x) {
            const QRgb p = shot.image.pixel(x, y);
            white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
        }
    // More than 40 white pixels in the band's rectangle show that its title was drawn.
    EXPECT_GT(white, 40) << "the band's title is drawn: " << shot.png;
    CloseProgramWindow(module);
    Settle();
}

// A project of two layers: HERO with motions WALK (a sound and a trail event) and RUN, and CAPE
// with FLAP.
HINSTANCE StartWithProject() {
    InstallQtBackend();
    InitCharacterEditorState();
    // There are two layers. HERO is the active one, so CAPE's "Visible" box is expected unchecked
    // in EditLayer.
    characterEditor.project.layerCount = 2;
    characterEditor.project.maxHealth = 120;
    characterEditor.project.scale[0] = characterEditor.project.scale[1] =
        characterEditor.project.scale[2] = 1.5f;
    characterEditor.project.rotation[1] = 90.0f;
    const char* names[2] = {"HERO", "CAPE"};
    for (int l = 0; l < 2; ++l) {
        PROJECT_LAYER& layer = characterEditor.project.layers[l];
        layer.active = l == 0;
        // Each file name is the layer name plus an extension, for example "CAPE.zdo", "CAPE.mot"
        // and "CAPE.anm". These are the first three edits that EditLayer expects.
        snprintf(layer.layerName, sizeof layer.layerName, "%s", names[l]);
        snprintf(layer.meshFile, sizeof layer.meshFile, "%s.zdo", names[l]);
        snprintf(layer.motionFile, sizeof layer.motionFile, "%s.mot", names[l]);
        snprintf(layer.animationFile, sizeof layer.animationFile, "%s.anm", names[l]);
        // Only CAPE gets an attach bone. HERO's is the empty string.
        snprintf(layer.attachBone, sizeof layer.attachBone, "%s", l ? "neck" : "");
    }
    PROJECT_LAYER& hero = characterEditor.project.layers[0];
    // WALK's start frame is left as InitCharacterEditorState leaves it. EditMotions expects it to
    // show "0".
    hero.motionCount = 2;
    snprintf(hero.motions[0].name, sizeof hero.motions[0].name, "WALK");
    hero.motions[0].endFrame = 29;
    hero.motions[0].eventCount = 2;
    // The sound at frame 5 and the active trail at frame 12 are the two event lines that
    // MotionList expects under WALK.
    hero.motions[0].events[0].type = PROJECT_EVENT_SOUND;
    hero.motions[0].events[0].frame = 5;
    snprintf(hero.motions[0].events[0].soundName, sizeof hero.motions[0].events[0].soundName,
             "step.wav");
    hero.motions[0].events[1].type = PROJECT_EVENT_TRAIL;
    hero.motions[0].events[1].frame = 12;
    hero.motions[0].events[1].trail.active = 1;
    snprintf(hero.motions[1].name, sizeof hero.motions[1].name, "RUN");
    hero.motions[1].startFrame = 30;
    hero.motions[1].endFrame = 49;
    characterEditor.project.layers[1].motionCount = 1;
    snprintf(characterEditor.project.layers[1].motions[0].name,
             sizeof characterEditor.project.layers[1].motions[0].name, "FLAP");
    // The project is filled before the module is returned, because the dialogs created afterwards
    // show what characterEditor holds when they open.
    return ZdRegisterModule("tavrine-dialogs-qt", TavrineResources());
}

// The texts come in the order findChildren returns the edits. The whole-vector comparisons in the
// tests below depend on that order.
std::vector<std::string> EditTexts(HWND dialog) {
    std::vector<std::string> texts;
    for (QLineEdit* edit : QtWidgetOf(dialog)->findChildren<QLineEdit*>())
        texts.push_back(edit->text().toStdString());
    return texts;
}

TEST(TavrineDialogsOnQt, EditLayer) {
    HINSTANCE module = StartWithProject();
    // With currentLayer at 1, the dialog opens on CAPE. Its labels read "Layer Number: 1" and
    // "Layer name: CAPE".
    characterEditor.project.currentLayer = 1;
    HWND dialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_LAYER), nullptr, EditLayerDlgProc);
    ASSERT_NE(dialog, nullptr);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    std::vector<std::string> labels;
    for (QLabel* label : QtWidgetOf(dialog)->findChildren<QLabel*>())
        labels.push_back(label->text().toStdString());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Layer Number: 1"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Layer name: CAPE"), labels.end());
    // Three file edits are followed by three edits StartWithProject never fills, which show empty,
    // and then the attach bone.
    const std::vector<std::string> files = {"CAPE.zdo", "CAPE.mot", "CAPE.anm", "", "", "",
                                            "neck"};
    EXPECT_EQ(EditTexts(dialog), files);
    const QList<QCheckBox*> boxes = QtWidgetOf(dialog)->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text().toStdString(), "Visible");
    EXPECT_FALSE(boxes[0]->isChecked());
    DestroyWindow(dialog);
    Settle();
}

TEST(TavrineDialogsOnQt, EditMotions) {
    HINSTANCE module = StartWithProject();
    // The combo lists the current layer's motions as "index - name", and WALK is shown first. The
    // three edits hold WALK's name, its start frame 0 and its end frame 29.
    HWND dialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_MOTIONS), nullptr, EditMotionsDlgProc);
    ASSERT_NE(dialog, nullptr);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    const QList<QComboBox*> combos = QtWidgetOf(dialog)->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 1);
    ASSERT_EQ(combos[0]->count(), 2);
    EXPECT_EQ(combos[0]->currentText().toStdString(), "0 - WALK");
    EXPECT_EQ(combos[0]->itemText(1).toStdString(), "1 - RUN");
    EXPECT_EQ(EditTexts(dialog), (std::vector<std::string>{"WALK", "0", "29"}));
    DestroyWindow(dialog);
    Settle();
}

TEST(TavrineDialogsOnQt, CharacterSettings) {
    HINSTANCE module = StartWithProject();
    HWND dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_CHARACTER_SETTINGS), nullptr,
                               CharacterSettingsDlgProc);
    ASSERT_NE(dialog, nullptr);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    // Max health 120 shows as a whole number. The three scales show as 1.50 and the rotation as
    // 0.00, 90.00 and 0.00, each with two decimals.
    EXPECT_EQ(EditTexts(dialog), (std::vector<std::string>{"120", "1.50", "1.50", "1.50", "0.00",
                                                           "90.00", "0.00"}));
    DestroyWindow(dialog);
    Settle();
}

// The Motion List over a main window of 420 x 300 pixels: its rows are drawn, and the items hold
// the project's texts under their layers and motions.
TEST(TavrineDialogsOnQt, MotionList) {
    HINSTANCE module = StartWithProject();
    // A plain STATIC window of 420 x 300 serves as the main window that the Motion List is created
    // over.
    HWND main = CreateWindowEx(0, "STATIC", "Tavrine", WS_OVERLAPPEDWINDOW, 0, 0, 420, 300, nullptr,
                               nullptr, module, nullptr);
    // CreateMotionListWindow leaves its window in characterEditor.motionListWindow, which is where
    // the test reads it.
    CreateMotionListWindow(main);
    HWND window = characterEditor.motionListWindow;
    ASSERT_NE(window, nullptr);
    const DialogShot shot = Photograph(window);
    EXPECT_GT(Colours(shot.image), 2) << shot.png;
    // Dark text on the light ground in the rows' band: the items are drawn.
    int dark = 0;
    // Only the top 120 rows are scanned. A pixel counts as dark when its grey value is under 96,
    // and more than 50 dark pixels stand for drawn item text.
    for (int y = 0; y < shot.image.height() && y < 120; ++y)
        for (int x = 0; x < shot.image.width(); ++x) dark += qGray(shot.image.pixel(x, y)) < 96;
    EXPECT_GT(dark, 50) << shot.png;
    // The window's widget may be the tree itself or may hold it as a child, so both are tried.
    QTreeWidget* tree = qobject_cast<QTreeWidget*>(QtWidgetOf(window));
    if (!tree) tree = QtWidgetOf(window)->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* hero = tree->topLevelItem(0);
    // Layers are labelled by index, motions as "Motion i: NAME", and events as "Event i, Frame: f,
    // TYPE: detail". The layer and motion rows are expanded.
    EXPECT_EQ(hero->text(0).toStdString(), "Layer 0");
    EXPECT_TRUE(hero->isExpanded());
    ASSERT_EQ(hero->childCount(), 2);
    QTreeWidgetItem* walk = hero->child(0);
    EXPECT_EQ(walk->text(0).toStdString(), "Motion 0: WALK");
    EXPECT_TRUE(walk->isExpanded());
    ASSERT_EQ(walk->childCount(), 2);
    EXPECT_EQ(walk->child(0)->text(0).toStdString(), "Event 0, Frame: 5, SOUND: step.wav");
    EXPECT_EQ(walk->child(1)->text(0).toStdString(), "Event 1, Frame: 12, TRAIL: ON");
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0).toStdString(), "Motion 0: FLAP");
    // The handle is cleared by hand once the window is gone, so later code does not find a stale
    // one in characterEditor.
    DestroyWindow(window);
    characterEditor.motionListWindow = nullptr;
    DestroyWindow(main);
    Settle();
}

// A layer with two materials, a particle type drawn with the second and an emitter of it.
void MakeParticleLayer() {
    // ClearCharacterProject runs first, so every case of ParticleDialogs opens on the same single
    // layer.
    ClearCharacterProject();
    characterEditor.project.layerCount = 1;
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.particleMaterialCount = 2;
    snprintf(layer.particleMaterials[0].name, sizeof layer.particleMaterials[0].name, "SPARK");
    snprintf(layer.particleMaterials[1].name, sizeof layer.particleMaterials[1].name, "SMOKE");
    layer.particleMaterials[1].method = 38;
    snprintf(layer.particleMaterials[1].textureFile, sizeof layer.particleMaterials[1].textureFile,
             "smoke.tga");
    // Material 1 is current, so the material dialog's top combo shows "1 - SMOKE".
    characterEditor.project.currentParticleMaterial = 1;
    layer.particleCount = 1;
    // Particle 0 is drawn with material 1. The particle dialog therefore shows it as "0 - SMOKE",
    // and emitter 0, whose particle type stays 0, shows as "0 - SMOKE" too.
    layer.particles[0].material = 1;
    // Two flags set means two checked boxes in the particle dialog. The emitter's single spray
    // flag gives one checked box, and spray[3] shows as "45.00".
    layer.particles[0].flags = PARTICLE_FLAG_MOVEMENT | PARTICLE_FLAG_GRAVITY;
    layer.particles[0].gravity = 0.25f;
    layer.emitterCount = 1;
    layer.emitters[0].numberOfParticles = 30;
    layer.emitters[0].flags = EMITTER_FLAG_SPRAY;
    layer.emitters[0].spray[3] = 45.0f;
}

// Each particle dialog opened on the layer: its picture, the element chosen in its top list, an
// edit showing a value of the element and the check boxes of its flags.
TEST(TavrineDialogsOnQt, ParticleDialogs) {
    // Each case gives the dialog's template and procedure, the text its top list must show, a text
    // one edit must show, and how many of its check boxes are checked.
    InstallQtBackend();
    InitCharacterEditorState();
    HINSTANCE module = ZdRegisterModule("tavrine-particle-dialogs-qt", TavrineResources());
    const struct {
        int id;
        DLGPROC procedure;
        const char* tag;
        const char* topLine;
        const char* edit;
        int checked;
    } cases[] = {
        {IDD_PARTICLE_MATERIAL, ParticleMaterialDlgProc, "material", "1 - SMOKE", "smoke.tga", 0},
        {IDD_PARTICLE, ParticleDlgProc, "particle", "0 - SMOKE", "0.25", 2},
        {IDD_EMITTER, EmitterDlgProc, "emitter", "0 - SMOKE", "45.00", 1},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failure in the loop with the template id of the case.
        SCOPED_TRACE(c.id);
        MakeParticleLayer();
        HWND dialog = CreateDialog(module, MAKEINTRESOURCE(c.id), nullptr, c.procedure);
        ASSERT_NE(dialog, nullptr);
        const DialogShot shot = Photograph(dialog, c.tag);
        EXPECT_GT(shot.image.width(), 300);
        EXPECT_GT(Colours(shot.image), 8) << shot.png;
        QWidget* widget = QtWidgetOf(dialog);
        ASSERT_NE(widget, nullptr);
        const QList<QComboBox*> combos = widget->findChildren<QComboBox*>();
        // The dialogs hold at least two combos. Only one of them needs to show the element's line,
        // so the test does not depend on which combo comes first.
        ASSERT_GE(combos.size(), 2);
        EXPECT_TRUE(std::any_of(combos.begin(), combos.end(), [&](QComboBox* combo) {
            return combo->currentText().toStdString() == c.topLine;
        }));
        const QList<QLineEdit*> edits = widget->findChildren<QLineEdit*>();
        EXPECT_TRUE(std::any_of(edits.begin(), edits.end(), [&](QLineEdit* edit) {
            return edit->text().toStdString() == c.edit;
        }));
        int checked = 0;
        for (QCheckBox* box : widget->findChildren<QCheckBox*>()) checked += box->isChecked();
        EXPECT_EQ(checked, c.checked);
        DestroyWindow(dialog);
        Settle();
    }
    // The particle layer is cleared after the last case, so later tests do not start from it.
    ClearCharacterProject();
}

} // namespace
