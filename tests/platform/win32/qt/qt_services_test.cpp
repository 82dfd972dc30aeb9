// The Qt backend's services: message boxes with the flags' buttons and icon, the open and save
// choosers and the folder browser, pop-up menus, the "open" verb, the help window, the program's wait
// for input, dialog units measured on the dialog font, the locale after Qt starts and the
// start-up without a display.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/win32/gdi.h"
#include "platform/win32/window_backend.h"
#include "zdtest/message_log.h"
#include "zdtest/png_writer.h"
#include "zdtest/qt_test_support.h"
#include "zdtest/test_folder.h"

namespace {

// Each test starts on the installed Qt backend with an empty message log and a shown logging
// window named "Main", 400 x 300, which owns the boxes, choosers and menus the test opens.
class QtServices : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        MessageLog().clear();
        main_ = CreateLoggingWindow("Main", 400, 300);
        Settle();
    }
    void TearDown() override {
        // The IsWindow check lets a test destroy the main window itself, as the message loop test
        // does, without calling DestroyWindow again on a handle that is gone.
        if (IsWindow(main_)) DestroyWindow(main_);
        Settle();
    }
    HWND main_ = nullptr;
};

// Gives Qt's active modal widget when it is of class W, else null. qobject_cast yields null both
// when nothing modal is up and when another kind of dialog is, so a wait on it ends only for the
// wanted kind.
template <class W> W* Active() {
    return qobject_cast<W*>(QApplication::activeModalWidget());
}

TEST_F(QtServices, MessageBoxesOfferTheFlagsButtonsAndAnswerWithThePressedOne) {
    // One request and what must come of it: the MB_ flags passed, the button the test presses, the
    // ID MessageBox must return, and the icon and number of buttons the shown box must have.
    struct Case {
        UINT type;
        QMessageBox::StandardButton press; // NoButton: Escape
        int answer;
        QMessageBox::Icon icon;
        int buttons;
    };
    // Escape answers with the box's cancelling button: IDOK when OK stands alone, IDNO for Yes/No,
    // and IDCANCEL once Cancel is among the buttons, as the Yes/No/Cancel row shows.
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::NoIcon, 1},
        {MB_OK | MB_ICONERROR, QMessageBox::NoButton, IDOK, QMessageBox::Critical, 1},
        {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL, QMessageBox::Warning, 2},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Question, 2},
        {MB_YESNO, QMessageBox::NoButton, IDNO, QMessageBox::NoIcon, 2},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::Yes, IDYES, QMessageBox::Information, 3},
        {MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL, QMessageBox::NoIcon, 3},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY, QMessageBox::NoIcon, 2},
        {MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE, QMessageBox::NoIcon, 3},
    };
    for (const Case& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        QString text, title;
        // The action is armed before MessageBox is called because the box exists only while that
        // call runs its own loop. It reads the box's state first, then ends it with the chosen
        // button or Escape so the call can return.
        WhenReady([] { return Active<QMessageBox>() != nullptr; },
                  [&] {
                      QMessageBox* box = Active<QMessageBox>();
                      icon = box->icon();
                      buttons = (int)box->buttons().size();
                      text = box->text();
                      title = box->windowTitle();
                      if (c.press == QMessageBox::NoButton)
                          QTest::keyClick(box, Qt::Key_Escape);
                      else
                          QTest::mouseClick(box->button(c.press), Qt::LeftButton);
                  });
        // The case's flags are streamed on failure so the failing row can be told apart.
        EXPECT_EQ(MessageBox(main_, "Really?", "Question", c.type), c.answer) << c.type;
        EXPECT_EQ(icon, c.icon) << c.type;
        EXPECT_EQ(buttons, c.buttons) << c.type;
        EXPECT_EQ(text, "Really?");
        EXPECT_EQ(title, "Question");
    }
    QAbstractButton* defaultButton = nullptr;
    // Return is sent to the box itself, not to a button, so the answer shows which button the box
    // took as its default. With MB_DEFBUTTON2 on Yes/No that is No, giving IDNO rather than IDYES.
    WhenReady([] { return Active<QMessageBox>() != nullptr; },
              [&] {
                  QMessageBox* box = Active<QMessageBox>();
                  defaultButton = box->defaultButton();
                  QTest::keyClick(box, Qt::Key_Return);
              });
    EXPECT_EQ(MessageBox(main_, "Save?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO)
        << "Enter presses the second button when it is the default";
    EXPECT_NE(defaultButton, nullptr);
}

// Writes an empty file into the test folder and gives its path.
std::string MakeFile(const std::string& name) {
    // fopen with "wb" truncates a file already there to empty. If it cannot be opened, the path is
    // still returned, and the checks that need the file fail later.
    std::string path = TestFolder() + "/" + name;
    if (FILE* f = fopen(path.c_str(), "wb")) fclose(f);
    return path;
}

TEST_F(QtServices, ChoosersReturnThePathInTheCallersBuffer) {
    std::string level = MakeFile("level.zdo");
    // Filled by the chooser; nMaxFile below gives it its full MAX_PATH size.
    char path[MAX_PATH] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = main_;
    // The Win32 layout: descriptions and patterns alternate as NUL-ended strings, patterns split
    // by semicolons, the list ended by an extra NUL. The last pattern is empty, which the chooser
    // shows as (*).
    ofn.lpstrFilter = "Object files (*.zdo)\0*.zdo\0Pictures\0*.tga;*.bmp\0Scans (old)\0*.pcx\0"
                      "Sounds (*.wav;*.ogg)\0*.wav;*.ogg\0All files\0\0";
    // Filter indexes count from 1, so 2 asks for Pictures to be selected when the chooser opens.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof(path);
    ofn.lpstrInitialDir = TestFolder().c_str();
    ofn.lpstrTitle = "Open Object";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    QStringList filters;
    QString title, selectedFilter, folder;
    WhenReady([] { return Active<QFileDialog>() != nullptr; },
              [&] {
                  QFileDialog* dialog = Active<QFileDialog>();
                  filters = dialog->nameFilters();
                  title = dialog->windowTitle();
                  selectedFilter = dialog->selectedNameFilter();
                  folder = dialog->directory().absolutePath();
                  // Switching to the first filter before accepting checks that the index written
                  // back follows the user's choice (1), not the request's (2).
                  dialog->selectNameFilter(filters[0]);
                  dialog->selectFile(QString::fromStdString(level));
                  static_cast<QDialog*>(dialog)->accept();
              });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(level));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    // nFileOffset indexes the name part within path, so path + nFileOffset is the bare file name.
    EXPECT_STREQ(path + ofn.nFileOffset, "level.zdo");
    EXPECT_EQ(title, "Open Object");
    // A description that shows its patterns already is not given them twice; other text in
    // parentheses is not taken for patterns.
    EXPECT_EQ(filters,
              (QStringList{"Object files (*.zdo)", "Pictures (*.tga *.bmp)", "Scans (old) (*.pcx)",
                           "Sounds (*.wav *.ogg)", "All files (*)"}));
    EXPECT_EQ(selectedFilter, filters[1]) << "the request's filter is chosen at first";
    EXPECT_EQ(std::filesystem::path(folder.toStdString()), std::filesystem::path(TestFolder()));

    // Cancelling makes GetOpenFileName return FALSE. The same structure is then reused for the
    // save below.
    WhenReady([] { return Active<QFileDialog>() != nullptr; },
              [] { Active<QFileDialog>()->reject(); });
    EXPECT_FALSE(GetOpenFileName(&ofn)) << "cancelled";

    // Saving over a file asks first, in a box of its own.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    // With the default extension the typed "level" becomes level.zdo, the file made above, so the
    // save would overwrite it and the prompt must show.
    ofn.lpstrDefExt = "zdo";
    bool asked = false;
    WhenReady([] { return Active<QFileDialog>() != nullptr; },
              [&] {
                  QFileDialog* dialog = Active<QFileDialog>();
                  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                  dialog->selectFile(QString::fromStdString(TestFolder() + "/level"));
                  // Armed inside the chooser's action and before accept, since the overwrite box
                  // appears only while accept runs. Pressing Yes lets the save go through.
                  WhenReady([] { return Active<QMessageBox>() != nullptr; },
                            [&] {
                                asked = true;
                                QTest::mouseClick(Active<QMessageBox>()->button(QMessageBox::Yes),
                                                  Qt::LeftButton);
                            });
                  static_cast<QDialog*>(dialog)->accept();
              });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(asked);
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(level)) << "the extension added";
}

TEST_F(QtServices, TheFolderBrowserReturnsAFolder) {
    // Both the start folder and its child exist, so the browser can open in one and choose the
    // other.
    std::filesystem::create_directories(TestFolder() + "/levels/city");
    char name[MAX_PATH] = "";
    BROWSEINFO info{};
    info.hwndOwner = main_;
    // Receives only the chosen folder's own name, "city", not its whole path.
    info.pszDisplayName = name;
    info.lpszTitle = "Choose the level folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    std::string start = TestFolder() + "/levels";
    // lParam carries the start path to the callback, which gets it back as its last argument.
    info.lParam = (LPARAM)start.c_str();
    // On BFFM_INITIALIZED the callback asks the browser to select the folder in data. TRUE there
    // says data is a path string rather than an item list.
    info.lpfn = [](HWND browser, UINT message, LPARAM, LPARAM data) {
        if (message == BFFM_INITIALIZED) SendMessage(browser, BFFM_SETSELECTION, TRUE, data);
        return 0;
    };
    QString shownFolder;
    WhenReady([] { return Active<QFileDialog>() != nullptr; },
              [&] {
                  QFileDialog* dialog = Active<QFileDialog>();
                  shownFolder = dialog->directory().absolutePath();
                  dialog->selectFile(QString::fromStdString(start + "/city"));
                  static_cast<QDialog*>(dialog)->accept();
              });
    // Blocks until the action accepts. The returned item list belongs to the caller, who frees it
    // with CoTaskMemFree once its path is read.
    LPITEMIDLIST list = SHBrowseForFolder(&info);
    ASSERT_NE(list, nullptr);
    char folder[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(list, folder));
    CoTaskMemFree(list);
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(start + "/city"));
    EXPECT_STREQ(name, "city");
    EXPECT_EQ(std::filesystem::path(shownFolder.toStdString()), std::filesystem::path(start))
        << "the callback's selection is where it opens";
}

// The folders a dialog's Browse button chose, in order, and where its browser opens.
std::vector<std::string> g_browsed;
std::string g_browseStart;

// A dialog whose focused button shows the folder browser, as a wizard's Pick Folder does.
INT_PTR CALLBACK BrowseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // The Browse button's control ID, the same 20 the template in the test below gives its button.
    constexpr int kBrowse = 20;
    if (message == WM_INITDIALOG) {
        // Focus goes to Browse, so a Return reaching the dialog would press it. WM_INITDIALOG then
        // returns FALSE because the procedure set the focus itself, and the default focus must not
        // replace it.
        SetFocus(GetDlgItem(dialog, kBrowse));
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == kBrowse) {
        BROWSEINFO info{};
        info.hwndOwner = dialog;
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        // The start folder is read from g_browseStart at each press, and the callback below
        // selects it when the browser opens.
        info.lParam = (LPARAM)g_browseStart.c_str();
        info.lpfn = [](HWND browser, UINT message, LPARAM, LPARAM data) {
            if (message == BFFM_INITIALIZED) SendMessage(browser, BFFM_SETSELECTION, TRUE, data);
            return 0;
        };
        // A cancelled browser returns null and leaves g_browsed as it was; each accepted one
        // appends exactly one path.
        if (LPITEMIDLIST list = SHBrowseForFolder(&info)) {
            char folder[MAX_PATH] = "";
            SHGetPathFromIDList(list, folder);
            CoTaskMemFree(list);
            g_browsed.push_back(folder);
        }
        return TRUE;
    }
    // Only OK and Cancel end the dialog, and their ID becomes DialogBox's result.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}

// The folder typed in full in the browser's name edit and chosen with Return is the folder
// chosen, once, also while Return is held: the key repeats, and its repeats reach the dialog the
// browser returned to. There they must neither press the button that showed the browser (showing
// it again) nor answer the browser shown again with the folder it opens in, the folder above the
// one typed.
TEST_F(QtServices, AHeldReturnChoosesTheFolderTypedOnce) {
    // Browse carries ID 20, as BrowseDialogProc expects, beside a default OK and a Cancel.
    static constexpr ZdDialogItem kItems[] = {
        DlgPushButton("Browse", 20, 7, 7, 60, 14),
        DlgDefPushButton("OK", IDOK, 7, 26, 50, 14),
        DlgPushButton("Cancel", IDCANCEL, 60, 26, 50, 14),
    };
    static constexpr ZdDialogTemplate kDialogs[] = {{702, DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0,
                                                     0, 0, 120, 50, "Pick", "MS Sans Serif", 8,
                                                     kItems}};
    static constexpr ZdResources kResources = {kDialogs, {}, {}, {}, {}};
    HINSTANCE module = ZdRegisterModule("qt-browse-test", &kResources);
    // Every case types a folder under this one. levels/city is made here so each typed path
    // exists.
    const std::string top = TestFolder() + "/typed";
    std::filesystem::create_directories(top + "/levels/city");
    // Each case gives the browser's start folder, the text typed into its name edit, and the one
    // folder g_browsed must end with. The trailing slash must be dropped from the result, and the
    // bare name "city" is resolved against the start folder.
    const struct {
        const char* what;
        std::string start;
        std::string typed;
        std::string chosen;
    } cases[] = {
        {"a folder below the one shown", top, top + "/levels", top + "/levels"},
        {"a folder two below", top, top + "/levels/city", top + "/levels/city"},
        {"with a slash at its end", top, top + "/levels/city/", top + "/levels/city"},
        {"a name in the folder shown", top + "/levels", "city", top + "/levels/city"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, since the globals outlive the loop's turns and BrowseDialogProc
        // reads g_browseStart when Browse is pressed.
        g_browsed.clear();
        g_browseStart = c.start;
        // browsers counts browsers typed into, repeats counts the repeats delivered, and turns
        // counts the timer's firings while repeating, which bounds the wait.
        int browsers = 0, repeats = 0, turns = 0;
        // Once the first press of Return chose, the key repeats as the system repeats a held key:
        // a release and a press marked as repeated, to the focused control of the window on top,
        // until six reached one (or a few thousand turns of the loop went by without one). Then any
        // browser shown again is closed, and the dialog is ended.
        QTimer held;
        // With an interval of 0 the timer fires on each pass of whichever event loop is running:
        // the modal loop of DialogBox, or that of a browser shown again.
        QObject::connect(&held, &QTimer::timeout, [&] {
            // If no window ever has focus, no repeat is counted, and the test gives up after the
            // 4999th firing; either way the closing branches below then run.
            if (repeats < 6 && ++turns < 5000) {
                // The keys go to the window on top: a browser shown again, else the dialog.
                QWidget* top = Active<QFileDialog>();
                if (!top && !ZdModalWindows().empty()) top = QtWidgetOf(ZdModalWindows().back());
                // A hidden window, or one with nothing focused, gets no repeat and the firing is
                // not counted, so all six repeats reach a shown window.
                QWidget* focus = top && top->isVisible() ? top->focusWidget() : nullptr;
                if (!focus) return;
                ++repeats;
                // The true last argument marks both events as auto-repeated, so code that ignores
                // repeats can tell them from a fresh press.
                QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", true);
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
                QApplication::sendEvent(focus, &up);
                QApplication::sendEvent(focus, &down);
                return;
            }
            // A browser the repeats showed again is rejected first, one per firing. Its
            // SHBrowseForFolder then returns null and adds nothing to g_browsed.
            if (QFileDialog* again = Active<QFileDialog>()) {
                again->reject();
                return;
            }
            held.stop();
            // Ending the innermost modal window with IDCANCEL lets DialogBox return, so the case
            // can check its counts.
            if (!ZdModalWindows().empty()) EndDialog(ZdModalWindows().back(), IDCANCEL);
        });
        // The user clicks Browse, types the folder in the browser and presses Return.
        const auto typeAndChoose = [&] {
            ++browsers;
            QFileDialog* dialog = Active<QFileDialog>();
            // fileNameEdit is the object name of the name field inside QFileDialog. Typing there
            // and pressing Return is the user's way of choosing.
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QTest::keyClicks(edit, QString::fromStdString(c.typed));
            QTest::keyPress(edit, Qt::Key_Return);
            // The repeats start only after the first Return, so every counted repeat follows the
            // choice.
            held.start(0);
        };
        // Armed before DialogBox. It waits until the dialog's widget is shown and clicks Browse,
        // then arms a second wait, because the browser exists only while the click's handler runs
        // SHBrowseForFolder.
        WhenReady(
            [] {
                return !ZdModalWindows().empty() && QtWidgetOf(ZdModalWindows().back()) &&
                       QtWidgetOf(ZdModalWindows().back())->isVisible();
            },
            [&] {
                HWND dialog = ZdModalWindows().back();
                QTest::mouseClick(WidgetOf<QPushButton>(GetDlgItem(dialog, 20)), Qt::LeftButton);
                WhenReady(
                    [] {
                        QFileDialog* browser = Active<QFileDialog>();
                        // Typing waits until the browser is the active window and its name edit
                        // has focus, so the key clicks cannot reach another widget.
                        return browser && QApplication::activeWindow() == browser &&
                               QApplication::focusWidget() ==
                                   browser->findChild<QLineEdit*>("fileNameEdit");
                    },
                    typeAndChoose);
            });
        DialogBox(module, MAKEINTRESOURCE(702), main_, BrowseDialogProc);
        EXPECT_EQ(repeats, 6) << "the key repeated in the dialog";
        EXPECT_EQ(browsers, 1);
        // Compared as filesystem paths rather than as raw strings.
        const std::vector<std::filesystem::path> chosen(g_browsed.begin(), g_browsed.end());
        EXPECT_EQ(chosen, std::vector<std::filesystem::path>{c.chosen})
            << "the browser was shown and answered once, with the folder typed";
    }
}

TEST_F(QtServices, PopupMenusAnswerWithTheChosenCommand) {
    // Commands 300 and 302, a separator with ID 0, and 301 grayed; 302 starts checked.
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 300, "&Delete");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_GRAYED, 301, "&Rename");
    AppendMenu(menu, MF_STRING | MF_CHECKED, 302, "&Visible");
    std::vector<QString> texts;
    std::vector<bool> enabled;
    // activePopupWidget is the shown menu while TrackPopupMenu runs its loop. The action records
    // every item's text and state before clicking Visible.
    WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
              [&] {
                  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  for (QAction* action : shown->actions()) {
                      texts.push_back(action->text());
                      enabled.push_back(action->isEnabled());
                  }
                  // Index 3 counts the separator, which is also a QAction, with empty text, as the
                  // expected texts show.
                  QAction* visible = shown->actions()[3];
                  EXPECT_TRUE(visible->isChecked());
                  QTest::mouseClick(shown, Qt::LeftButton, {},
                                    shown->actionGeometry(visible).center());
              });
    // With TPM_RETURNCMD the chosen ID is the return value. No WM_COMMAND is logged for it, as the
    // later check of the logged commands shows.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, main_, nullptr), 302);
    EXPECT_EQ(texts, (std::vector<QString>{"&Delete", "", "&Rename", "&Visible"}));
    EXPECT_EQ(enabled[2], false);

    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND; Escape chooses nothing.
    WhenReady([] { return QApplication::activePopupWidget() != nullptr; },
              [] {
                  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  QTest::mouseClick(shown, Qt::LeftButton, {},
                                    shown->actionGeometry(shown->actions()[0]).center());
              });
    // Without TPM_RETURNCMD the call returns nonzero and the choice is posted; Settle delivers it.
    // The logged pair {300, 0} is the item's ID with a notification code of 0.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 50, 50, 0, main_, nullptr));
    Settle();
    EXPECT_EQ(LoggedCommands(), (std::vector<std::pair<int, int>>{{300, 0}}));
    WhenReady([] { return QApplication::activePopupWidget() != nullptr; },
              [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); });
    // Escape closes the menu with no choice, which TPM_RETURNCMD reports as 0.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, main_, nullptr), 0);
    DestroyMenu(menu);
}

TEST_F(QtServices, OpenGoesToTheDesktopsHandler) {
    std::vector<QUrl> opened;
    // Records every URL that ShellExecute passes on to the desktop, and returning true reports it
    // as opened.
    QtSetOpenHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    std::string manual = MakeFile("Manual.html");
    // ShellExecute results above 32 mean success, and 32 or below failure. The lower-case name
    // must resolve to Manual.html, made above, in the given directory.
    EXPECT_GT(
        (INT_PTR)ShellExecute(main_, "open", "manual.html", nullptr, TestFolder().c_str(), SW_SHOW),
        32)
        << "found as the file layer finds names";
    EXPECT_GT((INT_PTR)ShellExecute(main_, nullptr, "https://example.org/zandrel", nullptr, nullptr,
                                    SW_SHOW),
              32);
    EXPECT_LE(
        (INT_PTR)ShellExecute(main_, "open", "missing.txt", nullptr, TestFolder().c_str(), SW_SHOW),
        32);
    EXPECT_LE((INT_PTR)ShellExecute(main_, "print", manual.c_str(), nullptr, nullptr, SW_SHOW), 32)
        << "only the open verb";
    // Only the two successful calls reached the handler: the local file as a file URL, and the web
    // address unchanged.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(std::filesystem::path(opened[0].toLocalFile().toStdString()),
              std::filesystem::path(manual));
    EXPECT_EQ(opened[1].toString(), "https://example.org/zandrel");
    // Cleared because the handler captures opened, a local of this test, by reference.
    QtSetOpenHandler(nullptr);
}

// The help window: found among the application's windows by its name.
QWidget* HelpWindow() {
    // Only visible windows count, so a help window that still exists but is closed reads as none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ZdHelpWindow" && w->isVisible()) return w;
    return nullptr;
}

// Help opens a window of the help file itself: the page formatted (its text, not its HTML
// source), the contents tree, links between pages and out to the desktop, a requested topic,
// one window per file, and the reasons when the file is missing or is no help file.
TEST_F(QtServices, HelpShowsTheFilesPagesAndContents) {
    std::vector<QUrl> opened;
    QtSetOpenHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // The owner near the screen's bottom right corner: the help window still opens wholly on
    // the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is placed so that it runs 200 pixels past the right edge and 150 past the bottom,
    // since it is 400 x 300 at (right - 200, bottom - 150).
    MoveWindow(main_, screen.right() - 200, screen.bottom() - 150, 400, 300, TRUE);
    Settle();
    // The part after '>' names a window type for the file, the HtmlHelp convention. The error
    // cases below cut it off with section('>') to find the file name in the message.
    const std::string file = std::string(ZD_TEST_HELP_FILE) + ">Mainwin";
    // HH_DISPLAY_TOPIC with 0 shows the file's default topic. nullptr is what every HtmlHelp call
    // in this test must return.
    EXPECT_EQ(HtmlHelp(main_, file.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    Settle();
    QWidget* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on "
        << screen.width() << "x" << screen.height();
    EXPECT_EQ(window->windowTitle(), "Test Help");
    auto* browser = window->findChild<QTextBrowser*>("ZdHelpBrowser");
    auto* tree = window->findChild<QTreeWidget*>("ZdHelpContents");
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(tree, nullptr);
    // The default topic, formatted: the text of the page, no tags.
    const QString text = browser->toPlainText();
    EXPECT_TRUE(text.startsWith("The first page")) << text.toStdString();
    EXPECT_TRUE(text.contains("Plain words with bold ones")) << text.toStdString();
    EXPECT_FALSE(text.contains("<")) << text.toStdString();
    EXPECT_FALSE(opened.size()) << "no desktop viewer is asked";
    // Converted to ARGB32 so each row is width QRgb values, copied row by row into one flat vector
    // for the PNG writer.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<DWORD> pixels;
    for (int y = 0; y < shot.height(); ++y) {
        const QRgb* row = (const QRgb*)shot.constScanLine(y);
        pixels.insert(pixels.end(), row, row + shot.width());
    }
    WriteTestPng(TestPngName(), pixels, shot.width(), shot.height());

    // The contents: a heading with its two pages under it.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* pages = tree->topLevelItem(0);
    EXPECT_EQ(pages->text(0), "Pages");
    ASSERT_EQ(pages->childCount(), 2);
    EXPECT_EQ(pages->child(1)->text(0), "The second page");
    // Selecting the second contents entry must load its page into the browser.
    tree->setCurrentItem(pages->child(1));
    EXPECT_TRUE(browser->toPlainText().startsWith("The second page"));

    // Links: another page of the file opens here; a web page goes to the desktop.
    emit browser->anchorClicked(QUrl("first.htm"));
    EXPECT_TRUE(browser->toPlainText().startsWith("The first page"));
    EXPECT_EQ(tree->currentItem(), pages->child(0)) << "the contents follow the page";
    // Links are followed by emitting anchorClicked directly, as a click would; a relative name
    // such as first.htm is a page of the same file.
    emit browser->anchorClicked(QUrl("https://example.org/zandrel"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://example.org/zandrel");

    // A requested topic, in the same window.
    EXPECT_EQ(HtmlHelp(main_, file.c_str(), HH_DISPLAY_TOPIC, (DWORD_PTR) "second.htm"), nullptr);
    Settle();
    // The requested topic, passed as the last argument, replaces the page in the window already
    // open instead of opening another.
    EXPECT_EQ(HelpWindow(), window);
    EXPECT_TRUE(browser->toPlainText().startsWith("The second page"));

    // A help file that is not there, or that is no help file, is reported.
    MakeFile("broken.chm");
    // The first name has a window-type suffix but no file behind it; the second is the empty file
    // made above. Each must raise a message box naming the file, answered with Return.
    for (const char* name : {"tavrine.chm>Mainwin", "broken.chm"}) {
        const std::string path = TestFolder() + "/" + name;
        QString said;
        WhenReady([] { return Active<QMessageBox>() != nullptr; },
                  [&] {
                      said = Active<QMessageBox>()->text();
                      QTest::keyClick(Active<QMessageBox>(), Qt::Key_Return);
                  });
        EXPECT_EQ(HtmlHelp(main_, path.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
        EXPECT_TRUE(said.contains(QString(name).section('>', 0, 0))) << said.toStdString();
    }
    // Neither error reached the desktop handler; the count is still the one web link.
    EXPECT_EQ(opened.size(), 1u);
    // HH_CLOSE_ALL needs neither owner nor file; Settle then lets the window go.
    HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
    Settle();
    EXPECT_EQ(HelpWindow(), nullptr);
    QtSetOpenHandler(nullptr);
}

TEST_F(QtServices, DialogUnitsAreMeasuredOnTheDialogFont) {
    // One text control with ID 10, shared by both templates, so the same item is measured under
    // two fonts.
    static constexpr ZdDialogItem kItems[] = {DlgLText("Measured", 10, 7, 7, 60, 8)};
    static constexpr ZdDialogTemplate kDialogs[] = {
        {700, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 40, "Units", "MS Sans Serif", 8, kItems},
        {701, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 40, "Large", "Tahoma", 12, kItems},
    };
    static constexpr ZdResources kResources = {kDialogs, {}, {}, {}, {}};
    HINSTANCE module = ZdRegisterModule("qt-units-test", &kResources);
    // 700 uses MS Sans Serif at 8 points and 701 Tahoma at 12. Each dialog is created modeless,
    // measured and destroyed in turn.
    for (int id : {700, 701}) {
        HWND dialog = CreateDialog(module, MAKEINTRESOURCE(id), main_,
                                   [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return TRUE; });
        ShowWindow(dialog, SW_SHOW);
        Settle();
        int points = id == 700 ? 8 : 12;
        int baseX = 0, baseY = 0;
        // baseY must equal the line height of the font the control really got.
        ZdGetWindowBackend()->dialogBaseUnits("MS Sans Serif", points, &baseX, &baseY);
        QFontMetrics metrics(QtClientWidgetOf(GetDlgItem(dialog, 10))->font());
        EXPECT_EQ(baseY, metrics.height()) << id;
        // baseX is the mean width of the 52 letters, allowed one pixel of rounding. For an advance
        // of 340, both 6 x 52 = 312 and 7 x 52 = 364 lie within 52.
        EXPECT_NEAR(
            baseX * 52.0,
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), 52.0)
            << id;
        RECT client;
        GetClientRect(dialog, &client);
        // Dialog units convert as x * baseX / 4 and y * baseY / 8, rounded to nearest by the added
        // half. With baseX 7 the width is (700 + 2) / 4 = 175.
        EXPECT_EQ(client.right, (100 * baseX + 2) / 4) << id;
        EXPECT_EQ(client.bottom, (40 * baseY + 4) / 8) << id;
        // The Qt client widget must match the Win32 client size exactly.
        EXPECT_EQ(QtClientWidgetOf(dialog)->size(), QSize((int)client.right, (int)client.bottom));
        DestroyWindow(dialog);
    }
}

// The wait cursor the program sets shows over every window at once, without waiting for the
// program to pump its messages; setting another cursor gives the widgets theirs back.
TEST_F(QtServices, TheWaitCursorShowsUntilTheProgramSetsAnother) {
    // Starts with no override, so the checks below see only what SetCursor does.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A second wait cursor must not stack another override, so the single restore below clears it.
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SetCursor(before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one restore ends the wait";
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Any other cursor ends the wait as well, not only the one SetCursor returned.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtServices, TheProgramsLoopStopsWaitingWhenNoWindowIsLeft) {
    DestroyWindow(main_);
    Settle();
    MSG msg;
    // GetMessage returns 0, as it does on WM_QUIT, so a program's message loop ends instead of
    // blocking.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0) << "no window, no input: no hang";
}

// argv[0] is the program name the expected error message must begin with.
int g_argc = 1;
char g_name[] = "zd_program";
char* g_argv[] = {g_name, nullptr};

TEST(QtBackendDeathTest, WithoutADisplayTheProgramSaysSoAndEnds) {
    // The threadsafe style runs the statement in a newly started copy of the test program. Qt
    // starts there from scratch, and the changes to the environment stay in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            QtBackendInstall(g_argc, g_argv);
        },
        testing::ExitedWithCode(1), "zd_program: .*no display.*QT_QPA_PLATFORM=offscreen");
    // An explicit xcb platform with no DISPLAY must fail the same way, with the same advice.
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            unsetenv("DISPLAY");
            QtBackendInstall(g_argc, g_argv);
        },
        testing::ExitedWithCode(1), "zd_program: .*no display.*QT_QPA_PLATFORM=offscreen");
}

TEST(QtBackendDeathTest, NumbersKeepTheirDecimalPointAfterQtStarts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code and its stderr line are both checked. LC_NUMERIC must stay C while
    // LC_CTYPE keeps the environment's UTF-8 locale, so "%.2f" writes a point.
    EXPECT_EXIT(
        {
            // Qt sets every locale category from the environment when it starts.
            setenv("LC_ALL", "C.UTF-8", 1);
            InstallQtBackend();
            std::string numeric = setlocale(LC_NUMERIC, nullptr);
            std::string characters = setlocale(LC_CTYPE, nullptr);
            char text[32];
            snprintf(text, sizeof(text), "%.2f", 1.5);
            fprintf(stderr, "numeric=%s ctype=%s text=%s\n", numeric.c_str(), characters.c_str(),
                    text);
            ExitProcess(numeric == "C" && std::string(text) == "1.50" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "numeric=C ctype=C.UTF-8 text=1.50");
}

} // namespace
