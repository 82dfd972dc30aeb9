// A new character starts clean: what New Character and Build write (or refuse) for a project is
// byte for byte what they write in an editor that has just started, whatever project of the same
// name was made, built or opened before. The check is a property over pairs of projects, so that
// any piece of the last project a set-up or a build still reads is found, not only the skin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/test_folder.h"

namespace {

namespace fs = std::filesystem;

// What a project's steps left: every file of its folder with its bytes, and the boxes shown.
struct Outcome {
    std::map<std::string, std::string> files;
    std::vector<std::string> boxes;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (long)bytes.size());
}

// A skin of 16 x 16 pixels in two colours other than those of the sources' own skin.
std::vector<uint8_t> OtherSkin() {
    std::vector<uint8_t> pixels(256), palette(768, 0);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(1 + (i / 16) % 2);
    palette[3] = 20, palette[4] = 200, palette[5] = 40; // colour 1 green
    palette[6] = 30, palette[8] = 220;                  // colour 2 blue
    return PcxBuilder(16, 16, 16).Rows(pixels, 16, 16, 16).Palette(palette).bytes;
}

// The same skin stored with an encoding the reader does not know.
std::vector<uint8_t> DamagedSkin() {
    std::vector<uint8_t> skin = OtherSkin();
    skin[2] = 2;
    return skin;
}

class NewCharacterDocument : public CharacterEditorTest {
  public:
    // Ends the editor as Exit does and starts it again.
    void Restart() {
        HeadlessCheckScriptsUsed();
        StopHeadlessCharacterEditor(module, running);
        module = StartHeadlessCharacterEditor(TAVRINE_PROGRAM_DIR);
        ASSERT_NE(module, nullptr);
        window = shellState.mainWindow;
    }
    // A folder of its own under the test's, emptied.
    std::string Folder(const std::string& name) {
        const std::string path = folder + "/" + name;
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }
    // The New Character wizard for HERO of a type in a folder; when it is to refuse, its box is
    // answered and the wizard cancelled.
    void NewHero(int typeButton, const std::string& dataFolder, bool refused = false) {
        HeadlessAnswerNextFolder(dataFolder);
        std::vector<HeadlessStep> steps = {
            HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"), HeadlessStep::ClickOn(typeButton),
            HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk()};
        if (refused) {
            HeadlessAnswerNextBox(IDOK);
            steps.push_back(HeadlessStep::PressCancel());
        }
        HeadlessScriptDialog(IDD_NEW_CHARACTER, steps);
        Command(IDM_NEW_CHARACTER);
    }
    void Build() { Command(IDM_BUILD_CHARACTER); }
    void OpenProject(const std::string& path) {
        HeadlessAnswerNextChooser(path);
        Command(IDM_OPEN);
    }
    // The later project: HERO in its folder with a skin of its own, set up and built.
    Outcome Later(const std::vector<uint8_t>& skin, bool refused) {
        const std::string later = Folder("later");
        project_sources::WriteMd2Sources(later, "HERO", 3);
        WriteBytes(later + "/HERO.pcx", skin);
        const size_t boxes = HeadlessBoxes().size();
        NewHero(IDC_TYPE_MD2, later, refused);
        if (!refused) Build();
        Outcome outcome;
        for (size_t b = boxes; b < HeadlessBoxes().size(); ++b)
            outcome.boxes.push_back(HeadlessBoxes()[b].text);
        for (const auto& entry : fs::directory_iterator(later))
            outcome.files[entry.path().filename().string()] = ReadText(entry.path().string());
        return outcome;
    }
};

// An earlier project of the same name, and what the user did with it.
struct Earlier {
    const char* what;
    void (*run)(NewCharacterDocument& test, const std::string& folder);
};

const Earlier kEarlier[] = {
    {"an MD2 character built",
     [](NewCharacterDocument& t, const std::string& folder) {
         project_sources::WriteMd2Sources(folder, "HERO", 2);
         t.NewHero(IDC_TYPE_MD2, folder);
         t.Build();
     }},
    {"an MD2 character built and opened again",
     [](NewCharacterDocument& t, const std::string& folder) {
         project_sources::WriteMd2Sources(folder, "HERO", 2);
         t.NewHero(IDC_TYPE_MD2, folder);
         t.Build();
         t.OpenProject(folder + "/HERO.cpj");
     }},
    {"a segmented character with a sound, built",
     [](NewCharacterDocument& t, const std::string& folder) {
         project_sources::WriteSegmentedSources(folder, "HERO");
         project_sources::WriteSound(folder);
         t.NewHero(IDC_TYPE_SEGMENTED, folder);
         t.Build();
     }},
};

// HERO with its own skin (good or damaged) gives, after any earlier HERO, the files and the
// messages it gives after a fresh start: a damaged skin is refused with its reason every time.
TEST_F(NewCharacterDocument, AProjectWritesAfterAnotherWhatItWritesAfterAFreshStart) {
    const struct {
        const char* what;
        std::vector<uint8_t> skin;
        bool refused;
    } laterSkins[] = {{"its own skin", OtherSkin(), false},
                      {"a damaged skin", DamagedSkin(), true}};
    for (const auto& skin : laterSkins) {
        Restart();
        const Outcome fresh = Later(skin.skin, skin.refused);
        if (skin.refused) {
            ASSERT_EQ(fresh.boxes.size(), 1u);
            EXPECT_NE(fresh.boxes[0].find("The skin HERO.pcx cannot be read"), std::string::npos)
                << fresh.boxes[0];
        } else {
            EXPECT_TRUE(fresh.boxes.empty());
            EXPECT_TRUE(fresh.files.count("HERO.chr")) << "the character is built";
        }
        for (const Earlier& earlier : kEarlier) {
            SCOPED_TRACE(std::string("HERO with ") + skin.what + " after " + earlier.what);
            Restart();
            earlier.run(*this, Folder("earlier"));
            ASSERT_STREQ(characterEditor.project.name, "HERO");
            const Outcome after = Later(skin.skin, skin.refused);
            EXPECT_EQ(after.boxes, fresh.boxes);
            EXPECT_EQ(after.files.size(), fresh.files.size());
            for (const auto& [name, bytes] : fresh.files) {
                const auto found = after.files.find(name);
                ASSERT_NE(found, after.files.end()) << name;
                EXPECT_TRUE(found->second == bytes) << name << " differs";
            }
        }
    }
}

} // namespace
