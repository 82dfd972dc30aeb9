// The character editor's New Character Project wizard as Qt shows it (offscreen), made modeless
// for its picture: photographed, written as a PNG beside the test output, and checked to show
// its controls as the wizard opens them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "shell/program_entry.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/dialog_photograph.h"

namespace {

TEST(TavrineDialogsOnQt, NewCharacterProject) {
    InstallQtBackend();
    InitCharacterEditorState();
    HINSTANCE module = ZdRegisterModule("tavrine-dialogs-qt", TavrineResources());
    HWND wizard =
        CreateDialog(module, MAKEINTRESOURCE(IDD_NEW_CHARACTER), nullptr, NewCharacterDlgProc);
    ASSERT_NE(wizard, nullptr);
    const DialogShot shot = Photograph(wizard);
    EXPECT_GT(shot.image.width(), 250);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    QWidget* widget = QtWidgetOf(wizard);
    ASSERT_NE(widget, nullptr);
    int radios = 0, checked = 0, enabled = 0;
    for (QRadioButton* radio : widget->findChildren<QRadioButton*>()) {
        ++radios;
        checked += radio->isChecked();
        enabled += radio->isEnabled();
        if (radio->isChecked()) {
            EXPECT_EQ(radio->text().toStdString(), "Skinned mesh using Character Studio");
        }
    }
    EXPECT_EQ(radios, 5);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(enabled, 4) << "Morphing ZDM is not offered";
    const QList<QLineEdit*> edits = widget->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits[0]->text().isEmpty());
    DestroyWindow(wizard);
    Settle();
}

} // namespace
