// Build step: writes the terrain editor's start-folder content (pointer icon, default level,
// object package, the demo's character type, demo level) into the program's folder. The
// character is built by the character editor itself, started on the headless screen: its sources
// are set up as New Character sets up a skinned project and packaged by Build Character.
// Usage: make_start_folder FOLDER
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "platform/win32/files.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/replacement_file.h"
#include "shell/program_entry.h"
#include "tools/fellmor/start_folder_content.h"
#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/tavrine_program.h"

namespace {

// The engine as the content writers need it, around one writer.
bool WithEngine(const std::function<bool(const std::string&, std::string*)>& writer,
                const std::string& folder, std::string* why) {
    ZD_MemInit();
    ZD_InstallMathSet(false);
    ZD_InitMaterials(1);
    const bool written = writer(folder, why);
    ZD_FreeMaterials();
    ZD_MemShutdown();
    return written;
}

// The character editor, started headless, sets up the project of the sources as a skinned
// character and builds it; the package is then moved into the packages folder.
bool BuildDemoCharacter(const std::string& startFolder, std::string* why) {
    const std::string sources = CharacterSourceFolder(startFolder);
    HINSTANCE module = StartProgramWindow(tavrineProgram, startFolder, CharacterEditorStartup);
    if (!module) {
        *why = "cannot start the character editor";
        return false;
    }
    snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "%s",
             CONTENT_CHARACTER);
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
             sources.c_str());
    characterEditor.project.type = characterEditor.project.projectFileType = PROJECT_TYPE_SKINNED;
    const bool built = SetUpSkinnedProject() &&
                       characterEditor.project.layers[0].motionCount == 2 && BuildCharacter() &&
                       sceneView.instances[0].character != nullptr;
    CharacterEditorShutdown();
    HeadlessDestroyAllWindows();
    CloseProgramWindow(module);
    if (!built) {
        *why = "the character editor could not build the character in " + sources;
        return false;
    }
    const bool moved = ZdReplaceWithFile(
        (sources + "/" CONTENT_CHARACTER_PACKAGE).c_str(),
        (startFolder + "/" CONTENT_PACKAGES "/" CONTENT_CHARACTER_PACKAGE).c_str());
    if (!moved)
        *why = "cannot move the character package out of " + sources + ": " + strerror(errno);
    return moved;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_start_folder FOLDER\n");
        return 2;
    }
    // The writers' messages, should one fail, go nowhere but the exit code.
    HeadlessInstall();
    // A full path: the character editor started on the way changes the current folder.
    std::error_code ignored;
    std::filesystem::path path = std::filesystem::absolute(argv[1], ignored).lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    const std::string folder = path.string();
    std::string why;
    bool made = false;
    const auto sources = [&made](const std::string& start, std::string* reason) {
        return WriteCharacterSources(start, reason, &made);
    };
    const bool written = WithEngine(sources, folder, &why) && BuildDemoCharacter(folder, &why) &&
                         WithEngine(WriteStartFolderContent, folder, &why);
    // Only a sources folder this run made goes, with what the run wrote into it.
    if (made) std::filesystem::remove_all(CharacterSourceFolder(folder), ignored);
    if (!written) {
        fprintf(stderr, "make_start_folder: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
