// The about box (only OK closes it; its web-page button leaves it open), the splash box and the
// open-file chooser.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win32/headless/headless.h"
#include "shell/about_box.h"
#include "shell/file_chooser.h"
#include "shell_fixture.h"
#include "zdtest/test_folder.h"

namespace {

using namespace shell_test;
using Step = HeadlessStep;
using AboutBoxTest = ShellFixture;

// A step that notes whether the box is still open.
Step NoteOpen(std::vector<bool>& open) {
    // The lambda holds the caller's vector by reference, so that vector must outlive the script.
    // Each step pushes one entry while the dialog is still running.
    return Step::Call([&open](HWND box) { open.push_back(IsWindowVisible(box) != FALSE); });
}

TEST_F(AboutBoxTest, OnlyOkClosesTheBoxAndTheWebPageLeavesItOpen) {
    HWND main = OpenMainWindow();
    program.webPageAddress = "https://zandrel.example/tools";
    std::vector<bool> open;
    // Escape and the caption's close box are each followed by a note, and so is the web-page
    // button. Three true notes mean none of them ended the dialog, and only the final PressOk
    // does.
    HeadlessScriptDialog(IDD_ABOUT, {Step::PressKey(VK_ESCAPE), NoteOpen(open), Step::CloseBox(),
                                     NoteOpen(open), Step::ClickOn(IDC_WEB_PAGE), NoteOpen(open),
                                     Step::PressOk()});
    // DialogBox returns the value the dialog ended with, and 1 is IDOK. The box therefore closed
    // through OK, not through Escape or the close box (either of which would give IDCANCEL).
    EXPECT_EQ(DialogBox(TestModule(), MAKEINTRESOURCE(IDD_ABOUT), main, AboutDlgProc), 1);
    EXPECT_EQ(open, (std::vector<bool>{true, true, true}));
    // Exactly one shell call is recorded, so only the web-page click opened anything. Escape, the
    // close box and OK add none.
    ASSERT_EQ(HeadlessShellCalls().size(), 1u);
    const HeadlessShellRecord& call = HeadlessShellCalls()[0];
    EXPECT_EQ(call.kind, "open");
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.file, "https://zandrel.example/tools");
}

// No web-page address is set here, so the button is expected to start disabled. It must then also
// never reach the shell.
TEST_F(AboutBoxTest, WithoutAWebPageTheButtonIsDisabled) {
    HWND main = OpenMainWindow();
    bool enabled = true;
    HeadlessScriptDialog(IDD_ABOUT, {Step::Call([&](HWND box) {
                                         // The control's state is read while the box is open, from
                                         // inside a script step, because after PressOk the control
                                         // no longer exists.
                                         enabled = HeadlessReadControl(box, IDC_WEB_PAGE).enabled;
                                     }),
                                     Step::PressOk()});
    ShowAboutBox(main);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(HeadlessShellCalls().empty());
    // ShowAboutBox runs the box modally under the same IDD_ABOUT script, and the headless layer
    // records that one modal run with its caption.
    ASSERT_EQ(HeadlessModals().size(), 1u);
    EXPECT_EQ(HeadlessModals()[0].caption, "About Test");
}

TEST_F(AboutBoxTest, TheSplashBoxShowsItsPictureCentredAndHandlesNothing) {
    HWND main = OpenMainWindow();
    // The splash box is modeless, so CreateDialog returns at once with a handle the test must
    // destroy itself.
    HWND splash = CreateDialog(TestModule(), MAKEINTRESOURCE(IDD_SPLASH), main, SplashDlgProc);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(IsWindowVisible(splash)) << "made visible by its template";
    EXPECT_EQ(GetWindowLong(splash, GWL_STYLE) & WS_CAPTION, 0) << "no caption";
    HWND picture = GetWindow(splash, GW_CHILD);
    ASSERT_NE(picture, nullptr);
    const DWORD style = (DWORD)GetWindowLong(picture, GWL_STYLE);
    // The low bits of a static control's style hold its type, so they are masked off to compare
    // against SS_BITMAP without the SS_CENTERIMAGE flag.
    EXPECT_EQ(style & 0x1F, (DWORD)SS_BITMAP);
    EXPECT_TRUE(style & SS_CENTERIMAGE);
    // Returning FALSE tells the dialog manager the message was not handled, so commands, closing
    // and painting all fall to the default handling.
    for (UINT message : {(UINT)WM_COMMAND, (UINT)WM_CLOSE, (UINT)WM_PAINT})
        EXPECT_FALSE(SplashDlgProc(splash, message, IDOK, 0)) << message;
    // TRUE from WM_INITDIALOG lets the system give the default control the focus.
    EXPECT_TRUE(SplashDlgProc(splash, WM_INITDIALOG, 0, 0));
    DestroyWindow(splash);
}

TEST_F(AboutBoxTest, TheChooserReturnsAnExistingFileOrNothing) {
    HWND main = OpenMainWindow();
    const std::string existing = TestFolder() + "/level.fmx";
    // Opening for writing and closing at once leaves an empty file, enough to satisfy
    // OFN_FILEMUSTEXIST.
    fclose(fopen(existing.c_str(), "w"));
    // The filter is pairs of description and pattern, each ending in a NUL, and the literal's own
    // terminator gives the closing double NUL. Two pairs give two recorded filters.
    const char filter[] = "Level projects (*.fmx)\0*.fmx\0All files\0*.*\0";

    char file[256] = "*.fmx";
    HeadlessAnswerNextChooser(existing);
    // On success ChooseFile returns the very buffer it was given, now holding the chosen path.
    EXPECT_EQ(ChooseFile(main, file, "Open Level", filter), file);
    EXPECT_EQ(std::string(file), existing);
    const HeadlessChooserRecord& asked = HeadlessChoosers().back();
    EXPECT_EQ(asked.owner, main);
    EXPECT_EQ(asked.title, "Open Level");
    // The buffer's text on entry becomes the chooser's initial name.
    EXPECT_EQ(asked.initialName, "*.fmx");
    EXPECT_EQ(asked.flags, (DWORD)OFN_FILEMUSTEXIST);
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].second, "*.fmx");

    // A typed name that does not exist keeps the chooser open; cancelling then gives nothing.
    char typed[256] = "*.fmx";
    // This answer names a file that does not exist, so under OFN_FILEMUSTEXIST it is not accepted,
    // and the queued cancel then ends the chooser.
    HeadlessAnswerNextChooser(TestFolder() + "/missing.fmx");
    HeadlessCancelNextChooser();
    EXPECT_EQ(ChooseFile(main, typed, "Open Level", filter), nullptr);
    // Three records after two calls means the second call showed the chooser more than once.
    EXPECT_EQ(HeadlessChoosers().size(), 3u);

    // A plain cancel with no answer queued before it also gives nullptr.
    HeadlessCancelNextChooser();
    EXPECT_EQ(ChooseFile(main, typed, "Open Level", filter), nullptr);
}

// A chosen path longer than the chooser's buffer is no silent cancel: either chooser says how
// long it is and how long a path may be, and gives nothing.
TEST_F(AboutBoxTest, AChosenPathTooLongForTheBufferIsReported) {
    HWND main = OpenMainWindow();
    const char filter[] = "Objects (*.zdo)\0*.zdo\0";
    // A 200-character folder plus a 60-character name puts the path well past the 256-byte buffer,
    // whatever the test folder's own length.
    const std::string folder = TestFolder() + "/" + std::string(200, 'f');
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + std::string(60, 'n') + ".zdo";
    fclose(fopen(path.c_str(), "w"));
    using Chooser = char* (*)(HWND, char*, const char*, const char*);
    const std::pair<const char*, Chooser> choosers[] = {{"open", ChooseFile},
                                                        {"save", ChooseSaveFile}};
    for (const auto& [name, choose] : choosers) {
        SCOPED_TRACE(name);
        // The box count is taken before each round so the check below sees only boxes this round
        // added.
        const size_t boxes = HeadlessBoxes().size();
        char file[256] = "object.zdo";
        HeadlessAnswerNextChooser(path);
        // The save chooser asks before replacing an existing file. Answering yes lets it go on to
        // the length check.
        if (choose == ChooseSaveFile) HeadlessAnswerNextBox(IDYES); // replace the file
        EXPECT_EQ(choose(main, file, "Objects", filter), nullptr);
        ASSERT_GT(HeadlessBoxes().size(), boxes);
        const HeadlessBox& box = HeadlessBoxes().back();
        // Finding the text at position 0 means the message begins with the path's real length,
        // path.size(), followed by the limit.
        EXPECT_EQ(box.text.find("The chosen path is " + std::to_string(path.size()) +
                                " characters long; paths of at most 254 characters"),
                  0u)
            << box.text;
        EXPECT_EQ(box.caption, "Objects");
        // The buffer is cleared to an empty string rather than left holding a truncated path.
        EXPECT_EQ(file[0], 0) << "no half path is left in the buffer";
    }
}

} // namespace
