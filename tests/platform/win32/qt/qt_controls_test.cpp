// Every control class in a dialog from a template, driven through its Qt widget with mouse and
// keyboard: the dialog's procedure sees the same notifications as when the headless user acts,
// and every change the program makes shows in the widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "zdtest/control_dialog.h"
#include "zdtest/message_log.h"
#include "zdtest/qt_test_support.h"

namespace {

// What the dialog's procedure saw, one readable line per message (focus notices left out).
std::vector<std::string> g_events;

// Every message goes to LogControlReport, which appends its readable line to g_events and supplies
// the procedure's result.
INT_PTR CALLBACK ControlsProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    return LogControlReport(message, wParam, lParam, g_events);
}

QTreeWidgetItem* TreeItem(QTreeWidget* tree, const QString& text) {
    QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // The match is exact and searches the whole tree; the first match is returned, or null when
    // none is found.
    return found.isEmpty() ? nullptr : found.front();
}

// Picks entry `index` from a combo box's drop-down list with the mouse.
void PickFromList(QComboBox* combo, int index) {
    // The pop-up is shown first, so the view is laid out and visualRect gives the row's real place
    // for the click.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QRect row = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
}

// Drags a slider's thumb to its right end with the mouse.
void DragToEnd(QSlider* slider) {
    // The option is filled as the slider paints itself, so subControlRect gives the handle where
    // it is now drawn. The drag then ends at the last pixel on the same row, which moves the value
    // to the maximum.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                   QStyle::SC_SliderHandle, slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    QPoint end(slider->width() - 1, handle.center().y());
    QTest::mouseMove(slider, end);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
}

class QtControls : public testing::Test {
  protected:
    void SetUp() override {
        // The Qt backend is installed before any window is made, so every window and control gets
        // a widget.
        InstallQtBackend();
        g_events.clear();
        main_ = CreateLoggingWindow("Main", 600, 500);
        dialog_ = CreateDialog(ControlDialogModule(), MAKEINTRESOURCE(400), main_, ControlsProc);
        ASSERT_NE(dialog_, nullptr);
        FillControlDialog(dialog_, &root_, &leaf_);
        // The range 0 to 99 at position 0 makes one click on the up arrow show "1" in the buddy.
        SendMessage(Item(kSpin), UDM_SETRANGE32, 0, 99);
        SendMessage(Item(kSpin), UDM_SETPOS32, 0, 0);
        Settle();
        // Settle lets setup work finish first, so clearing afterwards keeps the setup messages out
        // of each test's events.
        g_events.clear();
    }
    void TearDown() override {
        // The dialog goes before its owner, and only windows still alive are destroyed.
        for (HWND window : {dialog_, main_})
            if (IsWindow(window)) DestroyWindow(window);
        Settle();
    }
    HWND Item(int id) { return GetDlgItem(dialog_, id); }
    // The combo box inside the extended combo box.
    HWND InnerCombo() { return (HWND)SendMessage(Item(kComboEx), CBEM_GETCOMBOCONTROL, 0, 0); }

    HWND main_ = nullptr;
    HWND dialog_ = nullptr;
    HTREEITEM root_ = nullptr;
    HTREEITEM leaf_ = nullptr;
};

TEST_F(QtControls, EveryClassHasItsWidget) {
    EXPECT_NE(WidgetOf<QPushButton>(Item(kPush)), nullptr);
    EXPECT_NE(WidgetOf<QCheckBox>(Item(kCheck)), nullptr);
    EXPECT_NE(WidgetOf<QRadioButton>(Item(kRadioA)), nullptr);
    EXPECT_NE(WidgetOf<QGroupBox>(Item(kGroup)), nullptr);
    EXPECT_NE(WidgetOf<QLabel>(Item(kText)), nullptr);
    EXPECT_NE(WidgetOf<QLineEdit>(Item(kEdit)), nullptr);
    EXPECT_NE(WidgetOf<QPlainTextEdit>(Item(kMemo)), nullptr);
    EXPECT_NE(WidgetOf<QComboBox>(Item(kCombo)), nullptr);
    EXPECT_NE(WidgetOf<QListWidget>(Item(kList)), nullptr);
    EXPECT_NE(WidgetOf<QComboBox>(InnerCombo()), nullptr);
    EXPECT_NE(WidgetOf<QSlider>(Item(kSlider)), nullptr);
    // The up-down control is found through its up button, a child named "up" of its client widget.
    EXPECT_NE(QtClientWidgetOf(Item(kSpin))->findChild<QToolButton*>("up"), nullptr);
    EXPECT_NE(WidgetOf<QProgressBar>(Item(kProgress)), nullptr);
    EXPECT_NE(WidgetOf<QTreeWidget>(Item(kTree)), nullptr);

    EXPECT_TRUE(QtWidgetOf(dialog_)->isVisible());
    // The dialog's widget is parented to the main window's widget.
    EXPECT_EQ(QtWidgetOf(dialog_)->parentWidget(), QtWidgetOf(main_))
        << "a modeless dialog stays on top of its owner";
    EXPECT_TRUE(QtWidgetOf(dialog_)->windowFlags().testFlag(Qt::Dialog));
    EXPECT_EQ(QtWidgetOf(dialog_)->windowTitle(), "Controls");
    EXPECT_EQ(WidgetOf<QPushButton>(Item(kPush))->text(), "&Push") << "a mnemonic, as on buttons";
    EXPECT_EQ(WidgetOf<QLabel>(Item(kText))->text(), "Label & more");
    QPixmap picture = WidgetOf<QLabel>(Item(kPicture))->pixmap();
    ASSERT_EQ(picture.width(), 2);
    EXPECT_EQ(picture.toImage().pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(WidgetOf<QComboBox>(InnerCombo())->count(), 3);
    QTreeWidget* tree = WidgetOf<QTreeWidget>(Item(kTree));
    ASSERT_NE(TreeItem(tree, "leaf"), nullptr);
    EXPECT_TRUE(TreeItem(tree, "root")->isExpanded());
    // Each widget sits where the template puts the control.
    RECT place;
    GetWindowRect(Item(kList), &place);
    POINT corner{place.left, place.top};
    ScreenToClient(dialog_, &corner);
    // The control's screen rectangle, turned into dialog client coordinates, must equal the
    // widget's geometry in its parent.
    EXPECT_EQ(WidgetOf<QListWidget>(Item(kList))->geometry(),
              QRect((int)corner.x, (int)corner.y, (int)(place.right - place.left),
                    (int)(place.bottom - place.top)));
}

TEST_F(QtControls, QtInputCausesTheNotificationsOfTheUsersActs) {
    // Each case names an act, the Qt input that performs it, and the exact report lines the
    // dialog's procedure must see afterwards.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"click on a push button",
         [&] { QTest::mouseClick(WidgetOf<QPushButton>(Item(kPush)), Qt::LeftButton); },
         {Cmd(kPush, BN_CLICKED)}},
        {"click on a check box",
         [&] {
             QCheckBox* box = WidgetOf<QCheckBox>(Item(kCheck));
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
         },
         {Cmd(kCheck, BN_CLICKED)}},
        {"click on a radio button",
         [&] {
             QRadioButton* radio = WidgetOf<QRadioButton>(Item(kRadioB));
             QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
         },
         {Cmd(kRadioB, BN_CLICKED)}},
        {"typing into an edit",
         [&] { QTest::keyClicks(WidgetOf<QLineEdit>(Item(kEdit)), "ab"); },
         {Cmd(kEdit, EN_UPDATE), Cmd(kEdit, EN_CHANGE), Cmd(kEdit, EN_UPDATE),
          Cmd(kEdit, EN_CHANGE)}},
        {"picking a combo box entry",
         [&] { PickFromList(WidgetOf<QComboBox>(Item(kCombo)), 2); },
         {Cmd(kCombo, CBN_DROPDOWN), Cmd(kCombo, CBN_SELENDOK), Cmd(kCombo, CBN_CLOSEUP),
          Cmd(kCombo, CBN_SELCHANGE)}},
        {"picking an extended combo box entry",
         [&] { PickFromList(WidgetOf<QComboBox>(InnerCombo()), 0); },
         {Cmd(kComboEx, CBN_DROPDOWN), Cmd(kComboEx, CBN_SELENDOK), Cmd(kComboEx, CBN_CLOSEUP),
          Cmd(kComboEx, CBN_SELCHANGE)}},
        {"typing into a drop-down combo box",
         [&] { QTest::keyClicks(WidgetOf<QComboBox>(Item(kDropDown))->lineEdit(), "x"); },
         {Cmd(kDropDown, CBN_EDITUPDATE), Cmd(kDropDown, CBN_EDITCHANGE)}},
        {"click on a list box entry",
         [&] {
             QListWidget* list = WidgetOf<QListWidget>(Item(kList));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               list->visualItemRect(list->item(0)).center());
         },
         {Cmd(kList, LBN_SELCHANGE)}},
        {"dragging the trackbar's thumb",
         [&] { DragToEnd(WidgetOf<QSlider>(Item(kSlider))); },
         {HScroll(kSlider, TB_THUMBTRACK), HScroll(kSlider, TB_THUMBPOSITION),
          HScroll(kSlider, TB_ENDTRACK)}},
        {"the End key on the trackbar",
         [&] { QTest::keyClick(WidgetOf<QSlider>(Item(kSlider)), Qt::Key_End); },
         {HScroll(kSlider, TB_BOTTOM), HScroll(kSlider, TB_ENDTRACK)}},
        {"click on the up arrow",
         [&] {
             QTest::mouseClick(QtClientWidgetOf(Item(kSpin))->findChild<QToolButton*>("up"),
                               Qt::LeftButton);
         },
         {Note(kSpin, UDN_DELTAPOS), Cmd(kBuddy, EN_UPDATE), Cmd(kBuddy, EN_CHANGE),
          VScroll(kSpin, SB_THUMBPOSITION), VScroll(kSpin, SB_ENDSCROLL)}},
        {"click on a tree item",
         [&] {
             QTreeWidget* tree = WidgetOf<QTreeWidget>(Item(kTree));
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                               tree->visualItemRect(TreeItem(tree, "leaf")).center());
         },
         {Note(kTree, TVN_SELCHANGING), Note(kTree, TVN_SELCHANGED), Note(kTree, NM_CLICK)}},
        {"right click on a tree item",
         [&] {
             QTreeWidget* tree = WidgetOf<QTreeWidget>(Item(kTree));
             QTest::mouseClick(tree->viewport(), Qt::RightButton, {},
                               tree->visualItemRect(TreeItem(tree, "root")).center());
         },
         {Note(kTree, NM_RCLICK)}},
        {"click on a tree item's minus button",
         [&] {
             QTreeWidget* tree = WidgetOf<QTreeWidget>(Item(kTree));
             QRect row = tree->visualItemRect(TreeItem(tree, "root"));
             // Half an indentation left of the row is where the root's branch button sits; the
             // click collapses the root.
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                               QPoint(row.left() - tree->indentation() / 2, row.center().y()));
         },
         {Note(kTree, TVN_ITEMEXPANDING), Note(kTree, TVN_ITEMEXPANDED)}},
    };
    // Each case starts with an empty log and is settled before the comparison. The cases run in
    // order and their effects stay, and the checks after the loop read those effects.
    for (const Case& c : cases) {
        g_events.clear();
        c.act();
        Settle();
        EXPECT_EQ(g_events, c.events) << c.name;
    }
    // The widgets show where the acts left the controls.
    EXPECT_TRUE(WidgetOf<QCheckBox>(Item(kCheck))->isChecked());
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kCheck), (UINT)BST_CHECKED);
    EXPECT_TRUE(WidgetOf<QRadioButton>(Item(kRadioB))->isChecked());
    char text[32];
    GetDlgItemText(dialog_, kEdit, text, (int)sizeof(text));
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(SendMessage(Item(kCombo), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(WidgetOf<QComboBox>(Item(kCombo))->currentText(), "blue");
    EXPECT_EQ(SendMessage(Item(kList), LB_GETCURSEL, 0, 0), 0);
    // 100 is the slider's maximum here, reached both by the drag and by End.
    EXPECT_EQ(SendMessage(Item(kSlider), TBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(WidgetOf<QSlider>(Item(kSlider))->value(), 100);
    GetDlgItemText(dialog_, kBuddy, text, (int)sizeof(text));
    // One up click from 0 leaves the position, and the buddy's text, at 1.
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(WidgetOf<QLineEdit>(Item(kBuddy))->text(), "1");
    QTreeWidget* tree = WidgetOf<QTreeWidget>(Item(kTree));
    // The click on leaf selected it; the right click on root did not change the selection, and the
    // minus click left root collapsed.
    EXPECT_EQ(SendMessage(Item(kTree), TVM_GETNEXTITEM, TVGN_CARET, 0), (LRESULT)leaf_);
    EXPECT_FALSE(TreeItem(tree, "root")->isExpanded());
}

TEST_F(QtControls, AControlDecidesWhatItsWidgetShows) {
    HWND edit = Item(kEdit);
    SendMessage(edit, EM_LIMITTEXT, 3, 0);
    QLineEdit* line = WidgetOf<QLineEdit>(edit);
    QTest::keyClicks(line, "abcdef");
    Settle();
    EXPECT_EQ(line->text(), "abc") << "the edit's limit holds for typing in the widget";
    // With a limit of 3, the three keys past "abc" are each refused with one EN_MAXTEXT.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), Cmd(kEdit, EN_MAXTEXT)), 3);

    // A plain check box does not check itself when clicked; only its program does.
    SetWindowLong(Item(kCheck), GWL_STYLE,
                  (GetWindowLong(Item(kCheck), GWL_STYLE) & ~BS_TYPEMASK) | BS_CHECKBOX);
    // Settling lets the widget follow the new BS_CHECKBOX style before the click.
    Settle();
    QCheckBox* box = WidgetOf<QCheckBox>(Item(kCheck));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    Settle();
    // The widget stays unchecked because the control, which the program alone checks, stays
    // unchecked.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kCheck), (UINT)BST_UNCHECKED);

    // A multi-line edit takes line breaks; the control holds them as CR LF.
    QPlainTextEdit* memo = WidgetOf<QPlainTextEdit>(Item(kMemo));
    // The memo needs the focus so the key clicks and the Return go into it.
    memo->setFocus();
    QTest::keyClicks(memo, "one");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "two");
    Settle();
    char text[32];
    GetDlgItemText(dialog_, kMemo, text, (int)sizeof(text));
    EXPECT_STREQ(text, "one\r\ntwo");
}

TEST_F(QtControls, ProgramChangesShowInTheWidgets) {
    // The program makes all these changes, and one Settle afterwards brings the widgets up to
    // date.
    SendMessage(Item(kCombo), CB_SETCURSEL, 1, 0);
    SendMessage(Item(kList), LB_SETCURSEL, 2, 0);
    SendMessage(Item(kSlider), TBM_SETRANGE, TRUE, MAKELONG(10, 50));
    SendMessage(Item(kSlider), TBM_SETPOS, TRUE, 40);
    CheckDlgButton(dialog_, kCheck, BST_CHECKED);
    CheckRadioButton(dialog_, kRadioA, kRadioB, kRadioA);
    SetDlgItemText(dialog_, kEdit, "set");
    SetDlgItemText(dialog_, kMemo, "a\r\nb");
    SetDlgItemText(dialog_, kText, "Changed");
    SendMessage(Item(kProgress), PBM_SETPOS, 30, 0);
    SendMessage(Item(kSpin), UDM_SETPOS32, 0, 12);
    AddItem(Item(kTree), TVI_ROOT, "second");
    SendMessage(Item(kTree), TVM_SELECTITEM, TVGN_CARET, (LPARAM)root_);
    EnableWindow(Item(kPush), FALSE);
    ShowWindow(Item(kGroup), SW_HIDE);
    SetFocus(Item(kEdit));
    Settle();

    EXPECT_EQ(WidgetOf<QComboBox>(Item(kCombo))->currentIndex(), 1);
    EXPECT_EQ(WidgetOf<QListWidget>(Item(kList))->currentRow(), 2);
    EXPECT_TRUE(WidgetOf<QListWidget>(Item(kList))->item(2)->isSelected());
    QSlider* slider = WidgetOf<QSlider>(Item(kSlider));
    EXPECT_EQ(slider->minimum(), 10);
    EXPECT_EQ(slider->maximum(), 50);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_TRUE(WidgetOf<QCheckBox>(Item(kCheck))->isChecked());
    EXPECT_TRUE(WidgetOf<QRadioButton>(Item(kRadioA))->isChecked());
    EXPECT_EQ(WidgetOf<QLineEdit>(Item(kEdit))->text(), "set");
    // The control holds CR LF, while the widget shows a plain line break.
    EXPECT_EQ(WidgetOf<QPlainTextEdit>(Item(kMemo))->toPlainText(), "a\nb");
    EXPECT_EQ(WidgetOf<QLabel>(Item(kText))->text(), "Changed");
    EXPECT_EQ(WidgetOf<QProgressBar>(Item(kProgress))->value(), 30);
    EXPECT_EQ(WidgetOf<QLineEdit>(Item(kBuddy))->text(), "12");
    QTreeWidget* tree = WidgetOf<QTreeWidget>(Item(kTree));
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->currentItem(), TreeItem(tree, "root"));
    EXPECT_FALSE(WidgetOf<QPushButton>(Item(kPush))->isEnabled());
    EXPECT_TRUE(WidgetOf<QGroupBox>(Item(kGroup))->isHidden());
    EXPECT_TRUE(WidgetOf<QLineEdit>(Item(kEdit))->hasFocus());
    // None of it reached the dialog's procedure as the user's doing.
    std::vector<std::string> expected = {Cmd(kEdit, EN_UPDATE),        Cmd(kEdit, EN_CHANGE),
                                         Cmd(kBuddy, EN_UPDATE),       Cmd(kBuddy, EN_CHANGE),
                                         Note(kTree, TVN_SELCHANGING), Note(kTree, TVN_SELCHANGED)};
    // Only three changes notify the procedure: setting the edit's text, moving the up-down (which
    // rewrites its buddy's text) and selecting a tree item. The other changes send nothing.
    EXPECT_EQ(g_events, expected);
}

// A press moves the focus to the button, which the program answers (the button becomes the
// default one) before the mouse comes up: the release still clicks it.
TEST_F(QtControls, AButtonPressedWhileTheProgramCatchesUpStillClicks) {
    // The edit is given the focus first, so the press on the button is what moves the focus.
    QTest::mouseClick(WidgetOf<QLineEdit>(Item(kEdit)), Qt::LeftButton);
    Settle();
    g_events.clear();
    QPushButton* push = WidgetOf<QPushButton>(Item(kPush));
    QTest::mousePress(push, Qt::LeftButton);
    // Settling between press and release lets the program answer the focus change before the mouse
    // comes up.
    Settle();
    EXPECT_EQ(GetFocus(), Item(kPush));
    QTest::mouseRelease(push, Qt::LeftButton);
    Settle();
    EXPECT_EQ(g_events, std::vector<std::string>{Cmd(kPush, BN_CLICKED)});
    // The program's own pushed state still shows.
    SendMessage(Item(kPush), BM_SETSTATE, TRUE, 0);
    Settle();
    EXPECT_TRUE(push->isDown());
    SendMessage(Item(kPush), BM_SETSTATE, FALSE, 0);
    Settle();
    EXPECT_FALSE(push->isDown());
}

TEST_F(QtControls, DialogKeysGoToTheDialogManager) {
    QLineEdit* edit = WidgetOf<QLineEdit>(Item(kEdit));
    QTest::mouseClick(edit, Qt::LeftButton);
    Settle();
    EXPECT_EQ(GetFocus(), Item(kEdit)) << "a click gives the control the focus";
    g_events.clear();
    // Return in the edit goes to the dialog manager, which clicks the default button, IDOK; Escape
    // clicks IDCANCEL.
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(g_events, std::vector<std::string>{Cmd(IDOK, BN_CLICKED)}) << "the default button";
    g_events.clear();
    QTest::keyClick(edit, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(g_events, std::vector<std::string>{Cmd(IDCANCEL, BN_CLICKED)});
    // Tab moves to the next tab stop after the edit, which is the memo.
    QTest::keyClick(edit, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(GetFocus(), Item(kMemo)) << "Tab goes to the next tab stop";
    EXPECT_TRUE(WidgetOf<QPlainTextEdit>(Item(kMemo))->hasFocus());
    EXPECT_TRUE(edit->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        << "the focus the keys moved is drawn";
    // Shift+Tab is sent to whichever widget now has the focus, which is the memo's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(GetFocus(), Item(kEdit)) << "Shift+Tab goes back";
}

} // namespace
