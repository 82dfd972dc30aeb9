// The terrain editor's help: every page is in the contents and reachable, every link inside the
// help leads to one of its pages, the compiled file beside the program holds every page, and
// Help > Contents opens it from the start folder at its main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/headless/headless.h"
#include "shell/program_help.h"
#include "shell/shell_resources.h"
#include "terrain_editor_fixture.h"
#include "zdtest/help_pages.h"

namespace {

namespace fs = std::filesystem;

TEST(FellmorHelp, EveryPageIsInTheContentsAndTheProject) {
    help_pages::ExpectEveryPageListed(FELLMOR_HELP_SOURCE, "fellmor", 40);
}

TEST(FellmorHelp, EveryLinkLeadsToAPage) {
    help_pages::ExpectEveryLinkLeadsToAPage(FELLMOR_HELP_SOURCE);
}

// Each command of the main menu and of the two pop-up menus has its page, named in the menu's page.
TEST(FellmorHelp, EveryMenuItemHasAPage) {
    struct MenuPage {
        const char* menu;
        std::vector<const char*> items;
    };
    const MenuPage menus[] = {
        {"menu_file.htm", {"cmd_new_level", "cmd_open", "cmd_save", "cmd_exit"}},
        {"menu_edit.htm",
         {"cmd_level_properties", "cmd_terrain_properties", "cmd_environment_properties",
          "cmd_lod_settings", "cmd_lens_flare", "cmd_object_library", "cmd_heightfield",
          "cmd_texture_generator"}},
        {"menu_view.htm",
         {"cmd_hide_objects", "cmd_objects_as_icons", "cmd_objects_as_meshes",
          "cmd_collision_wireframes", "cmd_allow_underground"}},
        {"menu_packages.htm", {"cmd_build_package", "cmd_package_manager"}},
        {"menu_help.htm", {"cmd_contents", "cmd_about"}},
        {"menu_object.htm",
         {"cmd_properties", "cmd_reset_properties", "cmd_select_similar", "cmd_select_all",
          "cmd_select_none", "cmd_duplicate", "cmd_delete"}},
        {"menu_add.htm", {"cmd_add_object_here", "cmd_select_all", "cmd_select_type"}},
        {"toolbar.htm", {"tb_drag_camera", "tb_drag_objects", "cmd_new_level", "cmd_contents"}},
    };
    const fs::path folder = FELLMOR_HELP_SOURCE;
    for (const MenuPage& m : menus) {
        const std::string text = help_pages::ReadText(folder / m.menu);
        for (const char* item : m.items) {
            const std::string page = std::string(item) + ".htm";
            EXPECT_NE(text.find("href=\"" + page + "\""), std::string::npos)
                << m.menu << " " << page;
            EXPECT_TRUE(fs::exists(folder / page)) << page;
        }
    }
}

TEST(FellmorHelp, TheCompiledHelpLiesBesideTheProgram) {
    const std::string helpFile = fellmorProgram.helpFile;
    const size_t mark = helpFile.find('>');
    ASSERT_NE(mark, std::string::npos);
    EXPECT_EQ(helpFile.substr(mark + 1), "Mainwin");
    const fs::path compiled = fs::path(FELLMOR_PROGRAM_DIR) / helpFile.substr(0, mark);
    help_pages::ExpectCompiledPages(compiled, FELLMOR_HELP_SOURCE, "fellmor");
}

// Help > Contents, from the menu and from the tool bar, asks the platform for fellmor.chm of the
// start folder at its main window and leaves the current folder where it was.
TEST_F(TerrainEditorTest, HelpContentsOpensTheHelpOfTheStartFolder) {
    const fs::path program = FELLMOR_PROGRAM_DIR;
    std::error_code ec;
    fs::create_symlink(program / "fellmor.chm", fs::path(startFolder) / "fellmor.chm", ec);
    SetCurrentDirectory(TestFolder().c_str());
    const fs::path before = fs::current_path();
    Command(IDM_HELP_CONTENTS);
    ZdUserPressToolbarButton(shellState.toolbar, IDM_HELP_CONTENTS);
    ASSERT_EQ(HeadlessShellCalls().size(), 2u);
    for (const HeadlessShellRecord& call : HeadlessShellCalls()) {
        EXPECT_EQ(call.kind, "help");
        EXPECT_EQ(call.file, "fellmor.chm");
        EXPECT_EQ(call.windowType, "Mainwin");
        EXPECT_EQ(call.command, (UINT)HH_DISPLAY_TOPIC);
        EXPECT_EQ(fs::current_path(), before);
        EXPECT_TRUE(fs::exists(fs::path(startFolder) / call.file));
    }
}

} // namespace
