// The character editor's saves on a real FAT drive (an image mounted through fusefat), which has
// no second link for a file: Build Character and New Character over a built character whose
// project folder is the drive. With room they write what they write on an ordinary disk and
// leave nothing else; on a full drive they fail with their message and every file stays as it
// was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "chars/character.h"
#include "chars/character_types.h"
#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/fat_drive.h"

namespace {

class CharacterOnAFatDrive : public CharacterEditorTest {
  protected:
    // The segmented character HERO set up by the wizard in the project folder and built: a
    // character such as a user has on the drive.
    void BuiltHero() {
        project_sources::WriteSegmentedSources(folder, "HERO");
        project_sources::WriteSound(folder);
        HeadlessAnswerNextFolder(folder);
        HeadlessScriptDialog(IDD_NEW_CHARACTER,
                             {HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                              HeadlessStep::ClickOn(IDC_TYPE_SEGMENTED),
                              HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER),
                              HeadlessStep::PressOk()});
        Command(IDM_NEW_CHARACTER);
        ASSERT_TRUE(BuildCharacter());
        ASSERT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes().back().text;
    }
    // Opens HERO from the project folder.
    void OpenHero() {
        HeadlessReset();
        HeadlessAnswerNextChooser(folder + "/HERO.cpj");
        Command(IDM_OPEN);
        ASSERT_EQ(ShownCharacter(), "HERO");
    }
    // The name of the character type the preview shows, empty for none.
    static std::string ShownCharacter() {
        const CHR_CHARACTER* character = sceneView.instances[0].character;
        return character && character->type ? character->type->name : "";
    }
    // Checks the one message of a command that failed on the full drive: which file, in the
    // project folder, the reason of a full drive and what was not done.
    void ExpectFullDriveMessage(const HeadlessBox& box, const std::string& after) {
        const std::string& text = box.text;
        EXPECT_EQ(box.caption, "File Creation Error");
        EXPECT_EQ(text.rfind("Could not write HERO.", 0), 0u) << text;
        bool reason = false;
        for (const int error : kFullFatDrive)
            reason = reason ||
                     text.find(" in " + folder + ": " + strerror(error) + ".") != std::string::npos;
        EXPECT_TRUE(reason) << text;
        EXPECT_TRUE(text.size() > after.size() &&
                    text.compare(text.size() - after.size(), after.size(), after) == 0)
            << text;
    }
};

// Build Character over the built character after its health was changed: its script, its
// motion files and its package.
TEST_F(CharacterOnAFatDrive, BuildOverABuiltCharacter) {
    BuiltHero();
    bool built = false;
    ExpectCommandOnFatDrive({
        .at = folder,
        .open =
            [&] {
                OpenHero();
                characterEditor.project.maxHealth = 150;
            },
        .command = [&](bool) { built = BuildCharacter(); },
        .check =
            [&](bool full) {
                EXPECT_EQ(built, !full);
                EXPECT_EQ(characterEditor.project.maxHealth, 150);
                EXPECT_EQ(ShownCharacter(), "HERO") << "the package on the drive is shown";
                if (!full) {
                    EXPECT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes().back().text;
                    return;
                }
                ASSERT_EQ(HeadlessBoxes().size(), 1u);
                ExpectFullDriveMessage(HeadlessBoxes()[0],
                                       ". The character was not built; nothing was changed.");
            },
        .changes = {"hero.scr", "hero.chr"},
        // The build folder is made before any file is written: the full drive has room for it.
        .clustersLeft = 1,
    });
}

// New Character of a particle effect named as the built character, answered Yes: its project
// file and the files of a particle effect take the places of the character's.
TEST_F(CharacterOnAFatDrive, NewCharacterOverABuiltCharacter) {
    BuiltHero();
    size_t boxes = 0;
    ExpectCommandOnFatDrive({
        .at = folder,
        .open = [&] { OpenHero(); },
        .command =
            [&](bool full) {
                boxes = HeadlessBoxes().size();
                HeadlessAnswerNextFolder(folder);
                HeadlessAnswerNextBox(IDYES);
                std::vector<HeadlessStep> steps = {
                    HeadlessStep::SetTextOf(IDC_CHARACTER_NAME, "HERO"),
                    HeadlessStep::ClickOn(IDC_TYPE_PARTICLE),
                    HeadlessStep::ClickOn(IDC_PICK_DATA_FOLDER), HeadlessStep::PressOk()};
                // A set-up that failed leaves the wizard open, for another folder or Cancel.
                if (full) steps.push_back(HeadlessStep::PressCancel());
                HeadlessScriptDialog(IDD_NEW_CHARACTER, steps);
                Command(IDM_NEW_CHARACTER);
            },
        .check =
            [&](bool full) {
                const auto& all = HeadlessBoxes();
                const std::vector<HeadlessBox> shown(
                    all.begin() + (ptrdiff_t)std::min(boxes, all.size()), all.end());
                ASSERT_GE(shown.size(), 1u);
                EXPECT_EQ(shown[0].caption, "New Character Project") << "the question first";
                EXPECT_EQ(characterEditor.project.type,
                          full ? PROJECT_TYPE_SEGMENTED : PROJECT_TYPE_PARTICLE);
                if (!full) {
                    EXPECT_EQ(shown.size(), 1u) << shown.back().text;
                    return;
                }
                EXPECT_EQ(ShownCharacter(), "HERO") << "the open character stays shown";
                ASSERT_EQ(shown.size(), 2u) << shown.back().text;
                ExpectFullDriveMessage(shown[1], ". Nothing was changed.");
            },
        .changes = {"hero.cpj"},
    });
}

} // namespace
