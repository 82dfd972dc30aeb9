// The project record's files: the project file read and refused, character names, the folder
// scans that make the motion lists, the particle files read back from a package, and packages
// refused for numbers the editor's dialogs refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/project_limits.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"

namespace {

using CharacterProject = CharacterEditorTest;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct ProjectFileCase {
    const char* name;
    std::string text;
    bool read;
    const char* characterName; // after a read
    int type;
};

// A sound file is read with its three words; a damaged or short one is refused and the record
// keeps what it held.
TEST_F(CharacterProject, ProjectFilesAreReadOnlyWhenWhole) {
    const std::string longFolder(400, 'f');
    const ProjectFileCase cases[] = {
        {"plain", "HERO\n/data/hero\n0\n", true, "HERO", 0},
        {"windows line ends", "FX\r\nC:\\FX\r\n4\r\n", true, "FX", 4},
        {"folder too long to keep", "HERO\n" + longFolder + "\n1\n", true, "HERO", 1},
        {"no type line", "HERO\n/data/hero\n", false, nullptr, 0},
        {"two lines only", "HERO\n0\n", false, nullptr, 0},
        {"empty", "", false, nullptr, 0},
        {"type out of range", "HERO\n/data\n9\n", false, nullptr, 0},
        {"type not a number", "HERO\n/data\nskinned\n", false, nullptr, 0},
        {"negative type", "HERO\n/data\n-1\n", false, nullptr, 0},
        {"name leaving the folder", "../HERO\n/data\n0\n", false, nullptr, 0},
        {"name too long for the record", std::string(40, 'N') + "\n/data\n0\n", false, nullptr, 0},
        {"blank name line", "   \n/data\n0\n", false, nullptr, 0},
        // A NUL byte would cut the name (to nothing here) that the next save writes.
        {"name behind a NUL byte", std::string("\0HERO\n/data\n0\n", 14), false, nullptr, 0},
        {"NUL byte inside the name", std::string("HE\0RO\n/data\n0\n", 14), false, nullptr, 0},
        {"NUL byte after the type", std::string("HERO\n/data\n0\0x\n", 15), false, nullptr, 0},
    };
    for (const ProjectFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCharacterProject();
        strcpy(characterEditor.project.name, "KEEP");
        strcpy(characterEditor.project.folder, "/kept");
        characterEditor.project.type = characterEditor.project.projectFileType = 2;
        const std::string path = folder + "/case.cpj";
        WriteText(path, c.text);
        EXPECT_EQ(ReadProjectFile(path.c_str()), c.read);
        if (c.read) {
            EXPECT_STREQ(characterEditor.project.name, c.characterName);
            EXPECT_EQ(characterEditor.project.type, c.type);
            EXPECT_EQ(characterEditor.project.projectFileType, c.type);
        } else {
            EXPECT_STREQ(characterEditor.project.name, "KEEP");
            EXPECT_STREQ(characterEditor.project.folder, "/kept");
            EXPECT_EQ(characterEditor.project.type, 2);
        }
    }
    EXPECT_STREQ(characterEditor.project.folder, "/kept");
    WriteText(folder + "/long.cpj", "HERO\n" + longFolder + "\n1\n");
    ASSERT_TRUE(ReadProjectFile((folder + "/long.cpj").c_str()));
    EXPECT_STREQ(characterEditor.project.folder, "")
        << "a folder too long is left out, not cut into another";
}

// What the project file holds after writing is what reading gives back.
// A type outside those New Character Project gives is refused naming the line, the value and the
// range.
TEST_F(CharacterProject, AProjectFileOfATypeTheWizardDoesNotGiveIsRefusedNamingIt) {
    const char* values[] = {"5", "-1", "2147483648"};
    const std::vector<std::string> files = OutOfLimitProjectFiles();
    ASSERT_EQ(files.size(), std::size(values));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        WriteText(folder + "/case.cpj", files[i]);
        PROJECT_FILE read;
        std::string why;
        EXPECT_FALSE(ReadProjectFile((folder + "/case.cpj").c_str(), &read, &why));
        EXPECT_EQ(why, std::string("line 3 holds ") + values[i] +
                           " as the type of character in New Character Project, where a whole "
                           "number from 0 to 4 belongs");
    }
}

TEST_F(CharacterProject, AWrittenProjectFileReadsBack) {
    strcpy(characterEditor.project.name, "HERO");
    strcpy(characterEditor.project.folder, "/data/hero");
    characterEditor.project.projectFileType = 1;
    const std::string path = folder + "/HERO.cpj";
    ASSERT_TRUE(WriteProjectFile(path.c_str()));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "HERO\n/data/hero\n1\n");
    ClearCharacterProject();
    ASSERT_TRUE(ReadProjectFile(path.c_str()));
    EXPECT_STREQ(characterEditor.project.name, "HERO");
    EXPECT_EQ(characterEditor.project.type, 1);
}

TEST_F(CharacterProject, NamesFitThePackagesEightThreeNames) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"HERO", true},       {"a", true},      {"ORC_2-B", true},   {"EIGHTCHR", true},
                 {"NINECHARS", false}, {"", false},      {"TWO WORD", false}, {"A.B", false},
                 {"..", false},        {"DIR/X", false}, {"DIR\\X", false},   {"C:X", false}};
    for (const auto& c : cases) EXPECT_EQ(ValidCharacterName(c.name), c.valid) << c.name;
}

// Each matching file of the folder becomes a motion of every layer in use, named by its upper-cased
// stem in listing order; a folder of that pattern is no motion.
TEST_F(CharacterProject, TheFolderScansListTheMotions) {
    SetCurrentDirectory(folder.c_str());
    WriteText(folder + "/walk.zdb", "");
    WriteText(folder + "/RUN.ZDB", "");
    WriteText(folder + "/jump.3ds", "");
    std::filesystem::create_directory(folder + "/SIT.ZDB");
    characterEditor.project.layerCount = 2;
    characterEditor.project.layers[0].motionCount = 7;
    ScanBoneMotions();
    for (int l = 0; l < 2; ++l) {
        ASSERT_EQ(characterEditor.project.layers[l].motionCount, 2) << l;
        EXPECT_STREQ(characterEditor.project.layers[l].motions[0].name, "RUN");
        EXPECT_STREQ(characterEditor.project.layers[l].motions[1].name, "WALK");
    }
    Scan3dsMotions();
    ASSERT_EQ(characterEditor.project.layers[0].motionCount, 1);
    EXPECT_STREQ(characterEditor.project.layers[0].motions[0].name, "JUMP");
}

TEST_F(CharacterProject, AScanStopsAtTheMotionsALayerHolds) {
    SetCurrentDirectory(folder.c_str());
    for (int i = 0; i < PROJECT_MAX_MOTIONS + 5; ++i)
        WriteText(folder + "/M" + std::to_string(1000 + i) + ".ZDB", "");
    characterEditor.project.layerCount = 1;
    ScanBoneMotions();
    EXPECT_EQ(characterEditor.project.layers[0].motionCount, PROJECT_MAX_MOTIONS);
    EXPECT_STREQ(characterEditor.project.layers[0].motions[PROJECT_MAX_MOTIONS - 1].name, "M1127");
}

// The particle file of a layer read back from the package: material, particle and emitter lines
// set their element's fields and flags; indices beyond the record are ignored; the last line of
// the entry is not interpreted.
TEST_F(CharacterProject, ParticleFilesAreReadBackFromThePackage) {
    SetCurrentDirectory(folder.c_str());
    const std::string zdt = "MAX_PARTICLE_TYPES 2\n"
                            "MAX_EMITTER_TYPES 40\n"
                            "PARTICLE_MATERIAL_ENTITY 5\n"
                            "PARTICLE_MATERIAL_TYPE MESH\n"
                            "PARTICLE_MATERIAL_MESH FLAME.ZDO FIRE\n"
                            "PARTICLE_MATERIAL_ENTITY 900\n"
                            "PARTICLE_MATERIAL_NAME LOST\n"
                            "PARTICLE_NUMBER 1\n"
                            "PARTICLE_ALPHA 200 -3\n"
                            "PARTICLE_ANIMATION 0 3 2 1\n"
                            "PARTICLE_MOVEMENT 1\n"
                            "PARTICLE_NUMBER -4\n"
                            "PARTICLE_GRAVITY 9\n"
                            "EMITTER_NUMBER 0\n"
                            "EMITTER_SPRAY 1 2 3 4 5\n"
                            "EMITTER_RANDOM_VELOCITY 7\n"
                            "EMITTER_COLLISION_PROC 3\n";
    JmxBuilder package;
    package.Entry("FX.ZDT", zdt);
    package.Save(folder + "/FX.chr");
    strcpy(characterEditor.project.name, "FX");
    characterEditor.project.layerCount = 1;
    strcpy(characterEditor.project.layers[0].particleFile, "FX.ZDT");
    ReadProjectParticleFile();
    const PROJECT_LAYER& layer = characterEditor.project.layers[0];
    EXPECT_EQ(layer.particleCount, 2);
    EXPECT_EQ(layer.emitterCount, PROJECT_MAX_EMITTERS)
        << "a count beyond the record stops at its size";
    EXPECT_EQ(layer.particleMaterialCount, 6);
    EXPECT_EQ(layer.particleMaterials[5].isMesh, 1);
    EXPECT_STREQ(layer.particleMaterials[5].meshFile, "FLAME.ZDO");
    EXPECT_STREQ(layer.particleMaterials[5].name, "FIRE");
    const PROJECT_PARTICLE& p = layer.particles[1];
    EXPECT_EQ(p.initialAlpha, 200);
    EXPECT_EQ(p.alphaChange, -3);
    EXPECT_EQ(p.lastAnimationMaterial, 3);
    EXPECT_EQ(p.animationDelay, 2);
    EXPECT_EQ(p.flags, PARTICLE_FLAG_ALPHA | PARTICLE_FLAG_ANIMATION | PARTICLE_FLAG_LOOPING |
                           PARTICLE_FLAG_MOVEMENT);
    const PROJECT_EMITTER& e = layer.emitters[0];
    EXPECT_EQ(e.spray[4], 5.0f);
    EXPECT_EQ(e.randomVelocity, 7);
    EXPECT_EQ(e.flags, EMITTER_FLAG_SPRAY | EMITTER_FLAG_RANDOM_VELOCITY)
        << "the last line (EMITTER_COLLISION_PROC) is not interpreted";
}

// The package as HERO.chr in `at`, beside the project file of the morphing project HERO; the
// project file's path.
std::string WriteHeroProject(const std::string& at, const HostilePackage& package) {
    std::filesystem::create_directories(at);
    JmxBuilder jmx;
    for (const auto& [name, data] : package) jmx.Entry(name, data);
    jmx.Save(at + "/HERO.chr");
    WriteText(at + "/HERO.cpj", "HERO\n" + at + "\n2\n");
    return at + "/HERO.cpj";
}

// A package whose script, motion script or particle file gives a number outside the range its
// dialog takes (a case for every limited number), or a count its lines do not back, is refused as
// damaged, naming the file, the line, the value, the number with its dialog and the range; the
// project open before stays as it was, its edits and its preview included.
TEST_F(CharacterProject, APackageGivingANumberItsDialogRefusesIsRefusedAndTheOpenProjectStays) {
    const std::string good = WriteHeroProject(folder + "/good", InRangeCharacterPackage());
    ASSERT_TRUE(OpenCharacterProjectFile(good.c_str()));
    ASSERT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes()[0].text;
    EXPECT_EQ(ProjectOutsideLimits(characterEditor.project), "");
    characterEditor.project.maxHealth = 321; // an edit not built yet
    const auto kept = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
    for (const CharacterLimitCase& c : OutOfLimitCharacterCases()) {
        SCOPED_TRACE(c.what);
        int line = 0;
        const HostilePackage damaged = WithCharacterCase(InRangeCharacterPackage(), c, &line);
        ASSERT_FALSE(damaged.empty());
        const std::string project = WriteHeroProject(folder + "/damaged", damaged);
        const size_t boxes = HeadlessBoxes().size();
        EXPECT_FALSE(OpenCharacterProjectFile(project.c_str()));
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().caption, "File Open Error");
        // The script is the entry the character's name gives.
        const std::string file = c.file == std::string("HERO.SCR") ? "HERO.scr" : c.file;
        EXPECT_EQ(HeadlessBoxes().back().text,
                  "The character HERO could not be opened: its package HERO.chr is damaged: " +
                      file + " line " + std::to_string(line) + ": " + c.says +
                      ".\nThe project open before stays open.");
        EXPECT_EQ(memcmp(kept.get(), &characterEditor.project, sizeof characterEditor.project), 0)
            << "the record is as it was";
        EXPECT_NE(sceneView.instances[0].character, nullptr);
        EXPECT_EQ(std::string(sceneView.openFolder), folder + "/good")
            << "the open project's preview is back";
    }
}

// A motion script without its count of motions (an empty one, one holding only its heading, one
// whose motions lack the count) would give the layer no motions, and the next build would write
// that: Open refuses it as damaged, naming the file and the count it lacks, and the project open
// before stays. One that announces no motions is taken.
TEST_F(CharacterProject, AMotionScriptWithoutItsCountOfMotionsIsRefused) {
    const std::string good = WriteHeroProject(folder + "/good", InRangeCharacterPackage());
    ASSERT_TRUE(OpenCharacterProjectFile(good.c_str()));
    const auto kept = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
    std::string motions;
    for (const auto& [name, text] : InRangeCharacterPackage())
        if (name == "BODY.MOT") motions = text;
    const size_t count = motions.find("NUM_MOTIONS 1\n");
    ASSERT_NE(count, std::string::npos);
    const struct {
        const char* what;
        std::string text;
        bool taken;
    } cases[] = {
        {"an empty motion script", "", false},
        {"its heading alone", "# Motion Definition File\n\n", false},
        {"motions without their count", std::string(motions).erase(count, 14), false},
        {"no motions announced", "# Motion Definition File\nNUM_MOTIONS 0\n" DASH_LINE "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostilePackage package = InRangeCharacterPackage();
        for (auto& [name, text] : package)
            if (name == "BODY.MOT") text = c.text;
        const std::string project = WriteHeroProject(folder + "/motions", package);
        const size_t boxes = HeadlessBoxes().size();
        EXPECT_EQ(OpenCharacterProjectFile(project.c_str()), c.taken);
        if (c.taken) {
            EXPECT_EQ(HeadlessBoxes().size(), boxes);
            EXPECT_EQ(characterEditor.project.layers[0].motionCount, 0);
            ASSERT_TRUE(OpenCharacterProjectFile(good.c_str()));
            continue;
        }
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text,
                  "The character HERO could not be opened: its package HERO.chr is damaged: "
                  "BODY.MOT holds no NUM_MOTIONS line, which gives the number of motions of a "
                  "layer (a whole number from 0 to 128) before the motions.\nThe project open "
                  "before stays open.");
        EXPECT_EQ(memcmp(kept.get(), &characterEditor.project, sizeof characterEditor.project), 0)
            << "the record is as it was";
    }
}

// The numbers of a line after its keyword.
std::vector<double> LineNumbers(const std::string& line) {
    std::vector<double> numbers;
    std::istringstream words(line.substr(line.find(' ') + 1));
    std::string word;
    while (words >> word) numbers.push_back(strtod(word.c_str(), nullptr));
    return numbers;
}

// Whether a keyword's line gives a limited number.
bool LimitedKeyword(const std::string& keyword) {
    for (const PROJECT_LIMIT& limit : projectLimits)
        if (limit.keyword && keyword == limit.keyword) return true;
    return false;
}

// Numbers at the bounds of their ranges are taken, and the files the editor writes of the project
// hold them as the package gave them (as the f32 or i32 kept); a package of those files is taken
// again and gives the same files.
TEST_F(CharacterProject, NumbersAtTheBoundsOfTheirRangesAreTakenAndWrittenBackTheSame) {
    for (const CharacterLimitCase& c : AtLimitCharacterCases()) {
        SCOPED_TRACE(c.what);
        const HostilePackage package = WithCharacterCase(InRangeCharacterPackage(), c);
        ASSERT_FALSE(package.empty());
        const size_t boxes = HeadlessBoxes().size();
        ASSERT_TRUE(OpenCharacterProjectFile(WriteHeroProject(folder + "/first", package).c_str()))
            << HeadlessBoxes().back().text;
        EXPECT_EQ(HeadlessBoxes().size(), boxes);
        EXPECT_EQ(ProjectOutsideLimits(characterEditor.project), "");
        const std::map<std::string, std::string> written = {{"HERO.SCR", CharacterScriptText()},
                                                            {"BODY.MOT", MotionScriptText(0)},
                                                            {"BODY.ZDT", ParticleFileText(0)}};
        // Each line of the case that gives limited numbers is written with the same numbers.
        std::istringstream lines(c.lines);
        for (std::string line; std::getline(lines, line);) {
            const std::string keyword = line.substr(0, line.find(' '));
            if (!LimitedKeyword(keyword)) continue;
            bool found = false;
            std::istringstream text(written.at(c.file));
            for (std::string out; !found && std::getline(text, out);) {
                if (out.compare(0, keyword.size() + 1, keyword + " ") != 0) continue;
                const std::vector<double> a = LineNumbers(line), b = LineNumbers(out);
                found = a.size() == b.size();
                for (size_t k = 0; found && k < a.size(); ++k) found = (float)a[k] == (float)b[k];
            }
            EXPECT_TRUE(found) << line << " is not in\n" << written.at(c.file);
        }
        HostilePackage again = package;
        for (auto& [name, data] : again)
            if (written.count(name)) data = written.at(name);
        ASSERT_TRUE(OpenCharacterProjectFile(WriteHeroProject(folder + "/again", again).c_str()))
            << HeadlessBoxes().back().text;
        EXPECT_EQ(CharacterScriptText(), written.at("HERO.SCR"));
        EXPECT_EQ(MotionScriptText(0), written.at("BODY.MOT"));
        EXPECT_EQ(ParticleFileText(0), written.at("BODY.ZDT"));
    }
}

} // namespace
