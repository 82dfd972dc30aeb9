// The choosers, the folder browser, the shell's "open" verb, help, the COM calls and the message
// boxes as the headless user answers them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "zdtest/message_log.h"
#include "zdtest/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Messages the headless layer reported while Failures was running; global because the handler
// installed there is a lambda without captures and can only reach storage like this.
std::vector<std::string> g_failures;

// Runs code with the headless failure handler swapped for one that appends to g_failures instead
// of failing the test. The list is cleared first, so each call returns only its own messages. The
// saved handler is put back before returning, so a later failure in the same test is reported as
// usual.
template <class F> std::vector<std::string> Failures(F code) {
    g_failures.clear();
    HeadlessFailureHandler saved = HeadlessGetFailureHandler();
    HeadlessSetFailureHandler([](const std::string& message) { g_failures.push_back(message); });
    code();
    HeadlessSetFailureHandler(saved);
    return g_failures;
}

// Each test starts in TestFolder with levels/one/terrain.lvl and levels/scene.scn present.
// TearDown goes back there because an open chooser without OFN_NOCHANGEDIR moves the current
// folder, and it destroys any window a test left.
class Choosers : public testing::Test {
  protected:
    void SetUp() override {
        fs::current_path(TestFolder());
        fs::create_directories("levels/one");
        std::ofstream("levels/one/terrain.lvl") << "x";
        std::ofstream("levels/scene.scn") << "x";
    }
    void TearDown() override {
        fs::current_path(TestFolder());
        HeadlessDestroyAllWindows();
    }

    // The open chooser as the programs fill it (the layout without the newer fields).
    OPENFILENAME Request(char* buffer, DWORD size, const char* filter, const char* title,
                         DWORD flags) {
        // Value-initialised, so every field not set here is zero; nFilterIndex counts from 1, so 1
        // picks the first description and pattern pair.
        OPENFILENAME ofn{};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = size;
        ofn.lpstrTitle = title;
        ofn.Flags = flags;
        return ofn;
    }
};

TEST_F(Choosers, OpenSplitsTheFilterAndChangesToTheChosenFolder) {
    // Descriptions and patterns alternate, each ended by a NUL; the last description is followed
    // by an empty pattern, and the list ends at the literal's own closing NUL after the explicit
    // ones.
    const char filter[] =
        "ZDO Files (*.zdo)\0*.zdo\0 3DS Files (*.3ds)\0*.3ds\0LGT Files (*.lgt)\0\0";
    char file[256] = "*.zdo";
    std::string chosen = (fs::path(TestFolder()) / "levels/one/terrain.lvl").string();
    HeadlessAnswerNextChooser(chosen);
    OPENFILENAME ofn = Request(file, 255, filter, "Load Mesh File", OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, chosen.c_str());
    // Both offsets index into the same buffer: the name starts after the last separator and the
    // extension after the dot.
    EXPECT_STREQ(file + ofn.nFileOffset, "terrain.lvl");
    EXPECT_STREQ(file + ofn.nFileExtension, "lvl");
    // Without OFN_NOCHANGEDIR a successful open changes the current folder to the chosen file's
    // folder.
    EXPECT_EQ(fs::current_path(), fs::path(TestFolder()) / "levels/one");
    ASSERT_EQ(HeadlessChoosers().size(), 1u);
    const HeadlessChooserRecord& asked = HeadlessChoosers()[0];
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.title, "Load Mesh File");
    EXPECT_EQ(asked.initialName, "*.zdo");
    std::vector<std::pair<std::string, std::string>> filters = {
        {"ZDO Files (*.zdo)", "*.zdo"}, {" 3DS Files (*.3ds)", "*.3ds"}, {"LGT Files (*.lgt)", ""}};
    EXPECT_EQ(asked.filters, filters) << "a description with an empty pattern offers every file";
}

TEST_F(Choosers, AFileThatMustExistIsRefusedUntilTheUserCancels) {
    char file[256] = "";
    // Answers are used in queue order: the missing file is refused under OFN_FILEMUSTEXIST, the
    // chooser asks again, and the queued cancel ends it, which gives two records.
    HeadlessAnswerNextChooser("levels/missing.lvl");
    HeadlessCancelNextChooser();
    OPENFILENAME ofn = Request(file, 255, "All\0*.*\0", "Open", OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
    EXPECT_EQ(HeadlessChoosers().size(), 2u) << "the chooser stayed open for a second answer";
    EXPECT_EQ(fs::current_path(), fs::path(TestFolder()));
}

TEST_F(Choosers, BadRequestsAndSmallBuffersFail) {
    char small[8] = "";
    HeadlessAnswerNextChooser("levels/scene.scn");
    OPENFILENAME ofn = Request(small, sizeof(small), nullptr, "Open", 0);
    // The answer needs 17 bytes (16 characters and the NUL) but the buffer has 8, so the call
    // fails and writes the needed size into the buffer's first WORD.
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(*(WORD*)small, strlen("levels/scene.scn") + 1)
        << "the size that would have been needed";
    // A structure size matching no layout the chooser accepts is refused with CDERR_STRUCTSIZE.
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    // The size written as the platform's number for the layout without the newer fields works.
    char file[64] = "";
    HeadlessAnswerNextChooser("levels/scene.scn");
    // OFN_FILEMUSTEXIST holds because SetUp made levels/scene.scn; OFN_NOCHANGEDIR leaves the
    // current folder alone.
    ofn = Request(file, sizeof(file), nullptr, "Open", OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
    ofn.lStructSize = 76;
    EXPECT_TRUE(GetOpenFileName(&ofn));
}

TEST_F(Choosers, SaveAsksBeforeReplacingAndKeepsTheFolderWhenTold) {
    char file[256] = "scene.scn";
    // The first answer names an existing file, so the replace question comes up. IDNO sends the
    // user back to the chooser, and the second answer has no extension, so it gets lpstrDefExt
    // appended.
    HeadlessAnswerNextChooser("levels/scene.scn");
    HeadlessAnswerNextBox(IDNO);
    HeadlessAnswerNextChooser("levels/other");
    OPENFILENAME ofn = Request(file, 255, "SCN Files (*.scn)\0*.scn\0", "Save Scene",
                               OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
    ofn.lpstrDefExt = "scn";
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_STREQ(file, "levels/other.scn") << "the default extension is added";
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    // The question names only the file, not the folder typed before it.
    EXPECT_EQ(HeadlessBoxes()[0].text, "scene.scn already exists.\nDo you want to replace it?");
    EXPECT_EQ(fs::current_path(), fs::path(TestFolder()));
}

// A name typed in another case than the file it finds asks about the file as it is named on the
// disk, also when a folder on the way is typed in another case.
TEST_F(Choosers, TheReplaceQuestionNamesTheFileAsItIsOnTheDisk) {
    // The file exists in upper case; the first two typed names differ from it in case, the third
    // matches it exactly.
    fs::create_directories("Models");
    std::ofstream("Models/COPY.ZDO") << "old";
    const char* typed[] = {"models/copy.zdo", "MODELS/Copy.Zdo", "Models/COPY.ZDO"};
    for (const char* name : typed) {
        SCOPED_TRACE(name);
        char file[256] = "";
        HeadlessAnswerNextChooser(name);
        // IDYES accepts the first answer, so each pass needs only the one queued chooser answer.
        HeadlessAnswerNextBox(IDYES);
        OPENFILENAME ofn = Request(file, 255, "ZDO Files (*.zdo)\0*.zdo\0", "Save As ZDO file",
                                   OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
        ASSERT_TRUE(GetSaveFileName(&ofn));
        ASSERT_FALSE(HeadlessBoxes().empty());
        EXPECT_EQ(HeadlessBoxes().back().text,
                  "COPY.ZDO already exists.\nDo you want to replace it?");
    }
    fs::remove_all("Models");
}

// A chooser starts in the folder it is given (in its initial name, as its initial folder, or as
// the current folder); once that folder is gone, in the nearest folder left of it, or the user's
// home when only the root is, never the root. A bare name typed there lands in that folder.
TEST_F(Choosers, AChooserWhoseFolderIsGoneStartsInTheNearestFolderLeft) {
    // HOME is pointed at a folder under the test folder so the case with only the root left lands
    // there and not in the real home; it is restored at the end.
    const std::string top = (fs::path(TestFolder()) / "left").string();
    const std::string home = (fs::path(TestFolder()) / "home").string();
    fs::create_directories(home);
    const char* keptHome = getenv("HOME");
    const std::string savedHome = keptHome ? keptHome : "";
    setenv("HOME", home.c_str(), 1);
    // A folder directly under the root, named with the process id, which the test never creates.
    const std::string lost = "/zd-folder-never-made-" + std::to_string(getpid());
    struct Case {
        const char* name;
        std::string current;     // made current, then removed from `removed` down
        std::string removed;     // removed before the chooser opens
        std::string initialName; // the request's initial name
        std::string initialDir;  // the request's initial folder
        std::string folder;      // where the chooser opens
        std::string shownName;   // the initial name it shows
    };
    // For example, the second case makes top/doc/deep current, then removes top/doc with deep
    // inside it, so top is the nearest folder left. The third opens in top and shows only "*.tga"
    // of its initial name.
    const Case cases[] = {
        {"the current folder", top + "/doc", "", "*.zdo", "", top + "/doc", "*.zdo"},
        {"the current folder removed", top + "/doc/deep", top + "/doc", "*.zdo", "", top, "*.zdo"},
        {"the initial name's folder removed", top, top + "/doc", top + "/doc/deep/*.tga", "", top,
         "*.tga"},
        {"the initial folder removed", top, top + "/doc", "model.zdo", top + "/doc/deep", top,
         "model.zdo"},
        {"only the root left", top, "", lost + "/deep/model.zdo", "", home, "model.zdo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::current_path(TestFolder());
        // Each case starts from nothing under top, so one case's folders cannot satisfy the next.
        fs::remove_all(top);
        fs::create_directories(c.current);
        fs::current_path(c.current);
        // Removing a folder that contains the current one leaves the process in a folder that no
        // longer exists, which is the situation under test.
        if (!c.removed.empty()) fs::remove_all(c.removed);
        char file[256];
        // The chooser writes its result into the initial-name buffer, so the name is copied into
        // writable storage.
        snprintf(file, sizeof file, "%s", c.initialName.c_str());
        HeadlessAnswerNextChooser("typed");
        OPENFILENAME ofn = Request(file, 255, "ZDO Files (*.zdo)\0*.zdo\0", "Save As", 0);
        ofn.lpstrInitialDir = c.initialDir.empty() ? nullptr : c.initialDir.c_str();
        ofn.lpstrDefExt = "zdo";
        ASSERT_TRUE(GetSaveFileName(&ofn));
        const HeadlessChooserRecord& asked = HeadlessChoosers().back();
        EXPECT_EQ(asked.initialFolder, c.folder);
        EXPECT_EQ(asked.initialName, c.shownName);
        // "typed" gets lpstrDefExt appended; a relative result is resolved against the current
        // folder before it is compared.
        const fs::path chosen =
            fs::path(file).is_absolute() ? fs::path(file) : fs::current_path() / file;
        EXPECT_EQ(chosen, fs::path(c.folder) / "typed.zdo")
            << "a typed name is in the folder shown";
    }
    fs::current_path(TestFolder());
    // HOME is put back, or unset when it was unset before, so the tests after this one see their
    // starting environment.
    if (keptHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(Choosers, AnUnscriptedChooserFailsTheTestAndIsCancelled) {
    char file[256] = "";
    OPENFILENAME ofn = Request(file, 255, nullptr, "Load Texture", 0);
    BOOL chosen = TRUE;
    // With no queued answer the chooser reports one failure naming its title and returns as a
    // cancel; Failures keeps that failure from failing this test.
    std::vector<std::string> failures = Failures([&] { chosen = GetOpenFileName(&ofn); });
    EXPECT_FALSE(chosen);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Load Texture"), std::string::npos);
}

// Browse callback: when the browser is ready it asks it to select the current folder, with wParam
// TRUE telling the browser that lParam is a path string. It returns 0 for every message.
int CALLBACK SelectCurrentFolder(HWND browser, UINT message, LPARAM, LPARAM) {
    if (message == BFFM_INITIALIZED) {
        char folder[MAX_PATH];
        GetCurrentDirectory(MAX_PATH, folder);
        SendMessage(browser, BFFM_SETSELECTION, TRUE, (LPARAM)folder);
    }
    return 0;
}

TEST_F(Choosers, TheFolderBrowserOpensAtTheCallbacksSelection) {
    HWND main = CreateLoggingWindow("Main");
    char name[MAX_PATH] = "";
    BROWSEINFO info{};
    info.hwndOwner = main;
    info.pszDisplayName = name;
    info.lpszTitle = "Select folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectCurrentFolder;
    std::string wanted = (fs::path(TestFolder()) / "levels/one").string();
    // The first answer is a file and is refused; the second, a folder, is taken.
    HeadlessAnswerNextFolder("levels/scene.scn");
    HeadlessAnswerNextFolder(wanted);
    LPITEMIDLIST list = SHBrowseForFolder(&info);
    ASSERT_NE(list, nullptr);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(list, path));
    EXPECT_EQ(std::string(path), wanted);
    EXPECT_STREQ(name, "one");
    LPMALLOC malloc = nullptr;
    // The list returned is freed with the shell's allocator, and that allocator is released after.
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    malloc->Free(list);
    malloc->Release();
    ASSERT_EQ(HeadlessFolderBrowsers().size(), 2u)
        << "a file is no folder: the browser asked again";
    // The first record's initial selection is what the callback set: the current folder, which
    // SetUp made TestFolder.
    EXPECT_EQ(HeadlessFolderBrowsers()[0].initialSelection, TestFolder());
    EXPECT_EQ(HeadlessFolderBrowsers()[0].title, "Select folder");
    HeadlessCancelNextFolder();
    EXPECT_EQ(SHBrowseForFolder(&info), nullptr);
    // A cancel returns no list, and a null list yields no path.
    EXPECT_FALSE(SHGetPathFromIDList(nullptr, path));
}

TEST(Shell, OpenVerbAndHelpAreRecorded) {
    HINSTANCE result = ShellExecute(nullptr, "open", "http://example.invalid/zandrel", nullptr,
                                    nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32 and an error with 32 or less; an empty
    // file name counts as an error.
    EXPECT_GT((INT_PTR)result, 32);
    // The help file and window type are given as one string split at '>'.
    HtmlHelp(nullptr, "fellmor.chm>Mainwin", HH_DISPLAY_TOPIC, 0);
    ASSERT_EQ(HeadlessShellCalls().size(), 2u);
    EXPECT_EQ(HeadlessShellCalls()[0].kind, "open");
    EXPECT_EQ(HeadlessShellCalls()[0].verb, "open");
    EXPECT_EQ(HeadlessShellCalls()[0].file, "http://example.invalid/zandrel");
    EXPECT_EQ(HeadlessShellCalls()[1].kind, "help");
    EXPECT_EQ(HeadlessShellCalls()[1].file, "fellmor.chm");
    EXPECT_EQ(HeadlessShellCalls()[1].windowType, "Mainwin");
    EXPECT_LE((INT_PTR)ShellExecute(nullptr, "open", "", nullptr, nullptr, SW_SHOW), 32);
}

TEST(Com, InitialisationSucceedsAndObjectCreationFailsCleanly) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // The class identifier is arbitrary; object starts at 1, so the null checked below proves the
    // failed call cleared the out pointer.
    const GUID anyClass{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    void* object = (void*)1;
    EXPECT_EQ(CoCreateInstance(anyClass, nullptr, CLSCTX_INPROC_SERVER, anyClass, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    void* block = CoTaskMemAlloc(10);
    ASSERT_NE(block, nullptr);
    // The reallocated block is written over its full 100 bytes before it is freed.
    block = CoTaskMemRealloc(block, 100);
    memset(block, 0, 100);
    CoTaskMemFree(block);
    CoUninitialize();
}

TEST(MessageBoxChoices, AnUnscriptedChoiceFailsAndIsAnsweredAsClosed) {
    struct Case {
        UINT type;
        int answer;
    };
    // An unscripted box with a choice counts as closed: IDCANCEL where a Cancel button exists,
    // IDNO for yes/no and IDABORT for abort/retry/ignore, each with one failure.
    const Case cases[] = {{MB_YESNO, IDNO},
                          {MB_OKCANCEL, IDCANCEL},
                          {MB_YESNOCANCEL, IDCANCEL},
                          {MB_RETRYCANCEL, IDCANCEL},
                          {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case& c : cases) {
        int answer = 0;
        std::vector<std::string> failures =
            Failures([&] { answer = MessageBox(nullptr, "Save?", "Q", c.type); });
        EXPECT_EQ(answer, c.answer) << c.type;
        EXPECT_EQ(failures.size(), 1u) << c.type;
    }
    std::vector<std::string> failures =
        Failures([] { EXPECT_EQ(MessageBox(nullptr, "Done", "", MB_OK), IDOK); });
    EXPECT_TRUE(failures.empty()) << "a box with only OK needs no script";
}

} // namespace
