// The include-layer check and the check of declared libraries: deliberately wrong includes in
// small trees made here, and the real tree, which must pass both.
#include "include_layers.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so a case can add a file in a folder the tree lacks
// (audio/sound.cpp, engine/extra/thing.cpp); the default open mode truncates, so a case can write
// over a file of the tree; binary mode keeps "\n" line ends as written; the temporary stream
// closes at the end of the statement, so the file is complete before any check reads it.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A tree of a platform, an engine of three layers, two libraries side by side and three editors
// that share a view, like the real one; every header the cases include exists.
fs::path MakeTree(const std::string& name) {
    // Each tree lives under the working folder in a folder named after its case, so the
    // parameterized cases never share files; remove_all drops what an earlier run left, which
    // could otherwise add faults.
    fs::path src = fs::current_path() / "layer_trees" / name / "src";
    fs::remove_all(src);
    // The graph holds traps the checker must see through: a zd_folder inside a trailing comment,
    // which the cases show is ignored (tools/view may not use level), and a call over three lines
    // whose FILE make_content.cpp USES part adds tools/characters and platform/win32/headless for
    // that one file only.
    WriteFile(src / "CMakeLists.txt",
              "# Folders and their uses.\n"
              "zd_folder(platform/win32)\n"
              "zd_folder(platform/win32/headless USES platform/win32)\n"
              "zd_folder(platform/d3d8 USES platform/win32)\n"
              "zd_folder(engine USES platform/d3d8)\n"
              "zd_folder(render USES engine)\n"
              "zd_folder(level USES render) # zd_folder(tools/view USES level) in a comment\n"
              "zd_folder(tools/view USES render)\n"
              "zd_folder(tools/objects USES tools/view)\n"
              "zd_folder(tools/characters USES tools/view)\n"
              "zd_folder(tools/terrain\n"
              "  USES tools/view level\n"
              "  FILE make_content.cpp USES tools/characters platform/win32/headless)\n");
    // The order is math, core, device: a subfolder may include the ones listed before it (core may
    // include math, not device), and the files directly in engine sit above all three. The
    // commented set() with device before math must not count, or RelativeInclude and
    // MathReachesCore would flip.
    WriteFile(src / "engine" / "CMakeLists.txt",
              "# set(ZD_ENGINE_LAYERS device math) in a comment does not count\n"
              "set(ZD_ENGINE_LAYERS\n  math\n  core device)\nzd_library(zd_engine)\n");
    WriteFile(src / "level" / "CMakeLists.txt",
              "set(ZD_LEVEL_LAYERS objects drawing)\nzd_library(zd_level)\n");
    // Every header a case includes exists here. unlisted/thing.h sits in a folder the graph does
    // not list, so every tree from this maker carries that one fault.
    for (const char* header :
         {"platform/win32/window.h", "platform/win32/headless/headless.h", "platform/d3d8/d3d8.h",
          "engine/math/types.h", "engine/core/state.h", "engine/device/setup.h", "engine/startup.h",
          "render/renderer.h", "level/level.h", "level/objects/types.h", "level/drawing/frame.h",
          "tools/view/view.h", "tools/objects/objects.h", "tools/characters/characters.h",
          "tools/terrain/terrain.h", "unlisted/thing.h"})
        WriteFile(src / header, "#pragma once\n");
    // The graph names make_content.cpp after FILE, so the file must exist; NamedFileIsMissing
    // shows a FILE naming no file is a fault of the graph.
    WriteFile(src / "tools/terrain/make_content.cpp", "#include \"tools/terrain/terrain.h\"\n");
    return src;
}

// One file written into a fresh tree and the single fault it should add beyond the unlisted
// header's.
struct LayerCase {
    const char* name;
    const char* file;     // the file added to the tree
    const char* text;     // its content
    const char* expected; // the fault's description, or "" when the tree is clean
};

const LayerCase kCases[] = {
    {"DownwardIncludes", "engine/core/state.cpp",
     "#include \"engine/core/state.h\"\n#include \"engine/math/types.h\"\n"
     "#include \"platform/d3d8/d3d8.h\"\n#include <vector>\n#include \"gtest/gtest.h\"\n",
     ""},
    {"EngineAgainstTree", "engine/core/state.cpp",
     "#include \"engine/core/state.h\"\n#include \"render/renderer.h\"\n",
     "engine/core/state.cpp:2: includes \"render/renderer.h\": engine may not use render in "
     "src/CMakeLists.txt"},
    {"PlatformAgainstTree", "platform/win32/window.cpp", "  #  include <platform/d3d8/d3d8.h>\n",
     "platform/win32/window.cpp:1: includes \"platform/d3d8/d3d8.h\": platform/win32 may not use "
     "platform/d3d8 in src/CMakeLists.txt"},
    {"NestedFolderIsAFolderOfItsOwn", "platform/win32/window.cpp",
     "#include \"platform/win32/headless/headless.h\"\n",
     "platform/win32/window.cpp:1: includes \"platform/win32/headless/headless.h\": platform/win32 "
     "may not use platform/win32/headless in src/CMakeLists.txt"},
    {"EditorReachesDownThroughTheView", "tools/objects/objects.cpp",
     "#include \"tools/view/view.h\"\n#include \"render/renderer.h\"\n#include "
     "\"engine/startup.h\"\n#include \"platform/win32/window.h\"\n",
     ""},
    {"EditorIncludesAnotherEditor", "tools/characters/characters.cpp",
     "#include \"tools/characters/characters.h\"\n#include \"tools/objects/objects.h\"\n",
     "tools/characters/characters.cpp:2: includes \"tools/objects/objects.h\": tools/characters "
     "may not use tools/objects in src/CMakeLists.txt"},
    {"EditorHeaderIncludesAnotherEditor", "tools/objects/objects.h",
     "#pragma once\n#include \"../characters/characters.h\"\n",
     "tools/objects/objects.h:2: includes \"../characters/characters.h\": tools/objects may not "
     "use tools/characters in src/CMakeLists.txt"},
    {"ViewIncludesAnEditor", "tools/view/view.cpp", "#include \"tools/terrain/terrain.h\"\n",
     "tools/view/view.cpp:1: includes \"tools/terrain/terrain.h\": tools/view may not use "
     "tools/terrain in src/CMakeLists.txt"},
    {"EditorIncludesABranchItDoesNotUse", "tools/objects/objects.cpp",
     "#include \"level/level.h\"\n",
     "tools/objects/objects.cpp:1: includes \"level/level.h\": tools/objects may not use level in "
     "src/CMakeLists.txt"},
    {"EditorUsesTwoBranches", "tools/terrain/terrain.cpp",
     "#include \"level/level.h\"\n#include \"tools/view/view.h\"\n#include \"engine/startup.h\"\n",
     ""},
    {"DeclaredFileUsesMore", "tools/terrain/make_content.cpp",
     "#include \"tools/characters/characters.h\"\n#include "
     "\"platform/win32/headless/headless.h\"\n#include \"level/level.h\"\n",
     ""},
    {"OnlyTheDeclaredFileUsesMore", "tools/terrain/terrain.cpp",
     "#include \"tools/characters/characters.h\"\n",
     "tools/terrain/terrain.cpp:1: includes \"tools/characters/characters.h\": tools/terrain may "
     "not use tools/characters in src/CMakeLists.txt"},
    {"DeclaredFileUsesNoMoreThanDeclared", "tools/terrain/make_content.cpp",
     "#include \"tools/objects/objects.h\"\n",
     "tools/terrain/make_content.cpp:1: includes \"tools/objects/objects.h\": tools/terrain may "
     "not use tools/objects in src/CMakeLists.txt"},
    {"MathReachesCore", "engine/math/types.cpp", "#include \"engine/core/state.h\"\n",
     "engine/math/types.cpp:1: includes \"engine/core/state.h\": engine/core comes after "
     "engine/math in ZD_ENGINE_LAYERS"},
    {"FolderReachesStartup", "engine/device/setup.cpp", "#include \"engine/startup.h\"\n",
     "engine/device/setup.cpp:1: includes \"engine/startup.h\": engine comes after "
     "engine/device in ZD_ENGINE_LAYERS"},
    {"StartupReachesEveryFolder", "engine/startup.cpp",
     "#include \"engine/device/setup.h\"\n#include \"engine/math/types.h\"\n", ""},
    {"RelativeInclude", "engine/core/paths.cpp",
     "#include \"state.h\"\n#include \"../math/types.h\"\n", ""},
    {"RelativeIncludeUpward", "engine/core/paths.cpp", "#include \"../device/setup.h\"\n",
     "engine/core/paths.cpp:1: includes \"../device/setup.h\": engine/device comes after "
     "engine/core in ZD_ENGINE_LAYERS"},
    {"CommentedIncludeIgnored", "engine/math/types.cpp", "// #include \"render/renderer.h\"\n", ""},
    {"UnlistedTarget", "render/renderer.cpp", "#include \"unlisted/thing.h\"\n",
     "render/renderer.cpp:1: includes \"unlisted/thing.h\": it names a folder not listed in "
     "src/CMakeLists.txt"},
    {"UnlistedFolder", "audio/sound.cpp", "#include \"engine/core/state.h\"\n",
     "audio/sound.cpp: its folder is not listed in src/CMakeLists.txt"},
    {"UnlistedEngineFolder", "engine/extra/thing.cpp", "#include \"engine/core/state.h\"\n",
     "engine/extra/thing.cpp: engine/extra is not listed in ZD_ENGINE_LAYERS"},
    {"LevelObjectsReachDrawing", "level/objects/types.cpp",
     "#include \"level/objects/types.h\"\n#include \"level/drawing/frame.h\"\n",
     "level/objects/types.cpp:2: includes \"level/drawing/frame.h\": level/drawing comes after "
     "level/objects in ZD_LEVEL_LAYERS"},
    {"LevelDrawingReachesObjectsAndBelow", "level/drawing/frame.cpp",
     "#include \"level/drawing/frame.h\"\n#include \"level/objects/types.h\"\n"
     "#include \"render/renderer.h\"\n",
     ""},
    {"LevelFolderReachesLoading", "level/drawing/frame.cpp", "#include \"level/level.h\"\n",
     "level/drawing/frame.cpp:1: includes \"level/level.h\": level comes after level/drawing in "
     "ZD_LEVEL_LAYERS"},
    {"UnlistedLevelFolder", "level/extra/thing.cpp", "#include \"level/level.h\"\n",
     "level/extra/thing.cpp: level/extra is not listed in ZD_LEVEL_LAYERS"},
};

class IncludeLayersTest : public testing::TestWithParam<LayerCase> {};

// Each case gets its own tree named after it, so a failing case leaves its tree on disk to
// inspect.
TEST_P(IncludeLayersTest, FindsTheIncludeAgainstTheLayers) {
    const LayerCase& c = GetParam();
    fs::path src = MakeTree(c.name);
    // "unlisted" holds a header that one case includes; as a source folder it is a fault too.
    WriteFile(src / c.file, c.text);
    std::vector<IncludeFault> faults = CheckIncludeLayers(src);
    std::vector<std::string> described;
    for (const IncludeFault& fault : faults) described.push_back(DescribeFault(fault));
    // The fault every tree from MakeTree carries, because the unlisted folder holds a header.
    std::vector<std::string> expected = {
        "unlisted/thing.h: its folder is not listed in src/CMakeLists.txt"};
    // An empty expected string, tested through its first character, means the added file must add
    // no fault.
    if (c.expected[0]) expected.push_back(c.expected);
    // Both lists are sorted before comparing, so this test does not depend on the order of the
    // faults.
    std::sort(expected.begin(), expected.end());
    std::sort(described.begin(), described.end());
    EXPECT_EQ(described, expected);
}

// The case name becomes the test name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, IncludeLayersTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LayerCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a layer list the check returns exactly one fault: the unlisted header's fault and any
// fault of a file in engine do not appear beside it.
TEST(IncludeLayers, MissingOrdersAreFaults) {
    fs::path src = MakeTree("MissingOrders");
    WriteFile(src / "engine" / "CMakeLists.txt", "zd_library(zd_engine)\n");
    std::vector<IncludeFault> faults = CheckIncludeLayers(src);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(DescribeFault(faults[0]), "engine/CMakeLists.txt: sets no ZD_ENGINE_LAYERS");
    // With both lists missing, the engine's fault comes first and the level runtime's second.
    WriteFile(src / "level" / "CMakeLists.txt", "zd_library(zd_level)\n");
    faults = CheckIncludeLayers(src);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(DescribeFault(faults[1]), "level/CMakeLists.txt: sets no ZD_LEVEL_LAYERS");
    // Without the root CMakeLists.txt the graph cannot be read; the test only asserts that this
    // fault comes first, not how many follow.
    fs::remove(src / "CMakeLists.txt");
    faults = CheckIncludeLayers(src);
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(DescribeFault(faults[0]), "CMakeLists.txt: cannot be read");
}

// One root CMakeLists.txt that cannot be a graph. A folder or FILE may only use folders declared
// above it, which rules out cycles in the graph: UsesAFolderDeclaredAfterIt is refused even though
// its second line would be valid on its own.
struct GraphCase {
    const char* name;
    const char* tree; // src/CMakeLists.txt
    const char* expected;
};

// Graphs that cannot hold the tree: each is a fault of its own before any file is looked at.
const GraphCase kGraphCases[] = {
    {"UsesAnUndeclaredFolder", "zd_folder(platform/win32)\nzd_folder(engine USES platform/gone)\n",
     "CMakeLists.txt: engine uses platform/gone, which is not declared before it"},
    {"UsesAFolderDeclaredAfterIt", "zd_folder(engine USES render)\nzd_folder(render USES engine)\n",
     "CMakeLists.txt: engine uses render, which is not declared before it"},
    {"FileUsesAnUndeclaredFolder",
     "zd_folder(tools/terrain FILE make_content.cpp USES tools/later)\nzd_folder(tools/later)\n",
     "CMakeLists.txt: tools/terrain/make_content.cpp uses tools/later, which is not declared "
     "before it"},
    {"NamedFileIsMissing",
     "zd_folder(platform/win32)\nzd_folder(tools/terrain FILE gone.cpp "
     "USES platform/win32)\n",
     "CMakeLists.txt: tools/terrain/gone.cpp, named after FILE, is not a file"},
    {"NoFolder", "add_subdirectory(engine)\n# zd_folder(engine)\n",
     "CMakeLists.txt: lists no folder"},
};

class FolderGraphTest : public testing::TestWithParam<GraphCase> {};

// A refused graph is the only fault of either check: neither the wrong include written below nor
// the unlisted folder is reported with it.
TEST_P(FolderGraphTest, RefusesTheGraph) {
    const GraphCase& c = GetParam();
    fs::path src = MakeTree(std::string("graph_") + c.name);
    WriteFile(src / "CMakeLists.txt", c.tree);
    // The tree's wrong include would be a fault under any graph.
    WriteFile(src / "engine/core/state.cpp", "#include \"render/renderer.h\"\n");
    std::vector<std::string> described;
    for (const IncludeFault& fault : CheckIncludeLayers(src))
        described.push_back(DescribeFault(fault));
    EXPECT_EQ(described, std::vector<std::string>{c.expected});
    described.clear();
    // CheckDeclaredLibraries refuses the same graph with the same single fault, so a broken graph
    // stops both checks.
    for (const IncludeFault& fault : CheckDeclaredLibraries(src))
        described.push_back(DescribeFault(fault));
    EXPECT_EQ(described, std::vector<std::string>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderGraphTest, testing::ValuesIn(kGraphCases),
                         [](const testing::TestParamInfo<GraphCase>& info) {
                             return std::string(info.param.name);
                         });

// The libraries of the small tree: zd_engine keeps zd_win32 to itself, zd_render hands zd_engine
// on through its header, the view keeps both to itself, and the objects editor has a second
// library.
fs::path MakeLibraryTree(const std::string& name) {
    // Starts from MakeTree, so the graph, the headers and the unlisted folder are the same as in
    // the layer cases.
    fs::path src = MakeTree(name);
    // SOURCES names files relative to the folder of this CMakeLists.txt.
    WriteFile(src / "platform/win32/CMakeLists.txt", "zd_library(zd_win32 SOURCES window.cpp)\n");
    // Replaces MakeTree's layer file with a one-line set() and a call over several lines. Only
    // core/state.cpp is a source of zd_engine, and it includes window.h, so zd_win32 must appear
    // after DEPS; PRIVATE fits, since no header it reaches includes it.
    WriteFile(src / "engine/CMakeLists.txt",
              "set(ZD_ENGINE_LAYERS math core device)\n"
              "zd_library(zd_engine\n  SOURCES core/state.cpp\n  DEPS PRIVATE zd_win32)\n");
    // The DEPS inside the comment must not count; zd_engine is PUBLIC because renderer.h includes
    // engine/core/state.h.
    WriteFile(src / "render/CMakeLists.txt",
              "zd_library(zd_render SOURCES renderer.cpp # DEPS PUBLIC zd_win32 in a comment\n"
              "  DEPS PUBLIC zd_engine)\n");
    // view.cpp alone includes render and engine headers, and no header of the view includes them,
    // so both are PRIVATE.
    WriteFile(src / "tools/view/CMakeLists.txt",
              "zd_library(zd_view SOURCES view.cpp DEPS PRIVATE zd_render zd_engine)\n");
    // Two libraries in one folder: each source belongs to the library whose SOURCES names it,
    // which is why SecondLibraryOfAFolder blames zd_objects_extra and not zd_objects.
    WriteFile(src / "tools/objects/CMakeLists.txt",
              "zd_library(zd_objects SOURCES objects.cpp DEPS PUBLIC zd_view)\n"
              "zd_library(zd_objects_extra SOURCES extra.cpp DEPS PRIVATE zd_objects)\n");
    WriteFile(src / "tools/characters/CMakeLists.txt",
              "zd_library(zd_characters SOURCES characters.cpp DEPS PRIVATE zd_view)\n");
    // Sources and headers whose includes match every DEPS above, so DeclaredIncludes expects no
    // fault. Empty texts still create the files SOURCES names.
    const std::pair<const char*, const char*> files[] = {
        {"platform/win32/window.cpp", ""},
        {"engine/core/state.cpp", "#include \"platform/win32/window.h\"\n"},
        {"render/renderer.h", "#pragma once\n#include \"engine/core/state.h\"\n"},
        {"render/renderer.cpp", "#include \"render/renderer.h\"\n"},
        {"tools/view/view.cpp",
         "#include \"render/renderer.h\"\n#include \"engine/math/types.h\"\n"},
        {"tools/objects/objects.h", "#pragma once\n#include \"tools/view/view.h\"\n"},
        {"tools/objects/objects.cpp", "#include \"tools/objects/objects.h\"\n"},
        {"tools/objects/extra.cpp", ""},
        {"tools/characters/characters.cpp", "#include \"tools/view/view.h\"\n"},
    };
    for (const auto& [file, text] : files) WriteFile(src / file, text);
    return src;
}

// A case that overwrites some files of the library tree (CMakeLists.txt files among them) and the
// faults it expects, in order.
struct LibraryCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // written over the tree's own
    std::vector<std::string> expected;
};

// UndeclaredInclude shows that zd_engine's PRIVATE zd_win32 does not cover zd_render.
// HeaderNoSourceReaches shows that a header no source includes is not checked. A PUBLIC library no
// header includes is a fault of the CMakeLists.txt, with no line or include.
const LibraryCase kLibraryCases[] = {
    {"DeclaredIncludes", {}, {}},
    {"UndeclaredInclude",
     {{"render/renderer.cpp",
       "#include \"render/renderer.h\"\n#include \"platform/win32/window.h\"\n"}},
     {"render/renderer.cpp:2: includes \"platform/win32/window.h\": zd_render does not list "
      "zd_win32 in its DEPS"}},
    {"UndeclaredThroughOwnHeader",
     {{"render/renderer.h",
       "#pragma once\n#include \"engine/core/state.h\"\n#include \"platform/win32/window.h\"\n"}},
     {"render/renderer.h:3: includes \"platform/win32/window.h\": zd_render does not list "
      "zd_win32 in its DEPS"}},
    {"SecondLibraryOfAFolder",
     {{"tools/objects/extra.cpp", "#include \"render/renderer.h\"\n"}},
     {"tools/objects/extra.cpp:1: includes \"render/renderer.h\": zd_objects_extra does not list "
      "zd_render in its DEPS"}},
    {"HeaderNoSourceReaches", {{"render/unused.h", "#include \"platform/win32/window.h\"\n"}}, {}},
    {"PrivateLibraryInAHeader",
     {{"tools/view/view.h", "#pragma once\n#include \"render/renderer.h\"\n"},
      {"tools/view/view.cpp", "#include \"tools/view/view.h\"\n"}},
     {"tools/view/view.h:2: includes \"render/renderer.h\": zd_view lists zd_render PRIVATE "
      "though its headers include it"}},
    {"PublicLibraryNoHeaderIncludes",
     {{"render/renderer.h", "#pragma once\n"},
      {"render/renderer.cpp",
       "#include \"render/renderer.h\"\n#include \"engine/core/state.h\"\n"}},
     {"render/CMakeLists.txt: zd_render lists zd_engine PUBLIC though none of its headers "
      "includes it"}},
    {"LibraryOfAnotherEditor",
     {{"tools/characters/CMakeLists.txt",
       "zd_library(zd_characters SOURCES characters.cpp DEPS PRIVATE zd_view zd_objects)\n"}},
     {"tools/characters/CMakeLists.txt: zd_characters lists zd_objects, but tools/characters may "
      "not use tools/objects in src/CMakeLists.txt"}},
};

class DeclaredLibrariesTest : public testing::TestWithParam<LibraryCase> {};

TEST_P(DeclaredLibrariesTest, FindsTheLibraryAnIncludeNeeds) {
    const LibraryCase& c = GetParam();
    fs::path src = MakeLibraryTree(std::string("libraries_") + c.name);
    // The case's files are written after the tree, so they replace the tree's own.
    for (const auto& [file, text] : c.files) WriteFile(src / file, text);
    std::vector<std::string> described;
    for (const IncludeFault& fault : CheckDeclaredLibraries(src))
        described.push_back(DescribeFault(fault));
    // The comparison is not sorted, so it also pins the order in which CheckDeclaredLibraries
    // returns its faults.
    EXPECT_EQ(described, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeclaredLibrariesTest, testing::ValuesIn(kLibraryCases),
                         [](const testing::TestParamInfo<LibraryCase>& info) {
                             return std::string(info.param.name);
                         });

// The tree's own graph, with a file in each editor that includes every other editor and the
// shared view: only the includes between editors are faults, but for the start folder's build
// step, which may use the character editor and nothing more.
TEST(IncludeLayers, TheTreesEditorsAreSiblings) {
    // ZD_SOURCE_DIR is not defined in this file; it must name the folder that holds the real src.
    const fs::path real = fs::path(ZD_SOURCE_DIR) / "src";
    // Built by hand rather than by MakeTree: the tree holds only the real graph and layer lists
    // plus the probe files, so only those rules judge the probes.
    fs::path src = fs::current_path() / "layer_trees" / "TheTreesEditors" / "src";
    // copy_file fails when the target already exists, so a tree left by an earlier run must go
    // first.
    fs::remove_all(src);
    fs::create_directories(src / "engine");
    fs::create_directories(src / "level");
    for (const char* cmake : {"CMakeLists.txt", "engine/CMakeLists.txt", "level/CMakeLists.txt"})
        fs::copy_file(real / cmake, src / cmake);
    const std::string editors[] = {"morvane", "tavrine", "fellmor"};
    WriteFile(src / "tools/scene_view/probe.h", "#pragma once\n");
    for (const std::string& editor : editors)
        WriteFile(src / ("tools/" + editor + "/probe.h"), "#pragma once\n");
    std::string everyEditor = "#include \"tools/scene_view/probe.h\"\n";
    for (const std::string& editor : editors)
        everyEditor += "#include \"tools/" + editor + "/probe.h\"\n";
    // Each editor's probe also includes its own header, which is never a fault, so each probe.cpp
    // gives two faults.
    for (const std::string& editor : editors)
        WriteFile(src / ("tools/" + editor + "/probe.cpp"), everyEditor);
    // A named file in fellmor with the same includes: the expected faults refuse only morvane, so
    // the real graph lets make_start_folder.cpp use tavrine.
    WriteFile(src / "tools/fellmor/make_start_folder.cpp", everyEditor);
    // Lines 2, 3 and 4 include morvane, tavrine and fellmor.
    auto refused = [](const std::string& file, int line, const std::string& from,
                      const std::string& to) {
        return "tools/" + file + ":" + std::to_string(line) + ": includes \"tools/" + to +
               "/probe.h\": tools/" + from + " may not use tools/" + to + " in src/CMakeLists.txt";
    };
    // Listed in file and then line order, the order CheckIncludeLayers promises, because the
    // comparison below is not sorted.
    const std::vector<std::string> expected = {
        refused("fellmor/make_start_folder.cpp", 2, "fellmor", "morvane"),
        refused("fellmor/probe.cpp", 2, "fellmor", "morvane"),
        refused("fellmor/probe.cpp", 3, "fellmor", "tavrine"),
        refused("morvane/probe.cpp", 3, "morvane", "tavrine"),
        refused("morvane/probe.cpp", 4, "morvane", "fellmor"),
        refused("tavrine/probe.cpp", 2, "tavrine", "morvane"),
        refused("tavrine/probe.cpp", 4, "tavrine", "fellmor"),
    };
    std::vector<std::string> described;
    for (const IncludeFault& fault : CheckIncludeLayers(src))
        described.push_back(DescribeFault(fault));
    EXPECT_EQ(described, expected);
}

// A set of files written under src/level/objects and the loops longer than maxFiles files expected
// among them.
struct LoopCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // under src/level/objects
    size_t maxFiles;
    // In ARecordAndTheModuleWhoseTypeItHolds, state.h -> types.h -> types.cpp -> state.h has three
    // files, so it is not reported at maxFiles 3 but is at 2. A loop starts at its first file in
    // name order: "a.cpp" sorts before "a.h". c.cpp in ALoopBackThroughARecordsHeader has no
    // header of its own, so no include leads into it and it lies on no loop.
    std::vector<std::string> expected; // the loops described, relative to src/level/objects
};

// A record's header with the type of a module whose source uses the record is the one loop of
// three files; modules that use each other through their sources make four.
const LoopCase kLoopCases[] = {
    {"ARecordAndTheModuleWhoseTypeItHolds",
     {{"state.h", "#include \"level/objects/types.h\"\n"},
      {"state.cpp", "#include \"level/objects/state.h\"\n"},
      {"types.h", "#pragma once\n"},
      {"types.cpp", "#include \"level/objects/types.h\"\n#include \"level/objects/state.h\"\n"}},
     3,
     {}},
    {"TheSameLoopCountsItsThreeFiles",
     {{"state.h", "#include \"level/objects/types.h\"\n"},
      {"types.h", "#pragma once\n"},
      {"types.cpp", "#include \"level/objects/state.h\"\n"}},
     2,
     {"state.h -> types.h -> types.cpp -> state.h"}},
    {"TwoModulesThatUseEachOther",
     {{"a.h", "#pragma once\n"},
      {"a.cpp", "#include \"level/objects/a.h\"\n#include \"level/objects/b.h\"\n"},
      {"b.h", "#pragma once\n"},
      {"b.cpp", "#include \"b.h\"\n#include \"../objects/a.h\"\n"}},
     3,
     {"a.cpp -> b.h -> b.cpp -> a.h -> a.cpp"}},
    {"ALoopBackThroughARecordsHeader",
     {{"state.h", "#include \"level/objects/a.h\"\n"},
      {"a.h", "#pragma once\n"},
      {"a.cpp", "#include \"level/objects/b.h\"\n"},
      {"b.h", "#pragma once\n"},
      {"b.cpp", "#include \"level/objects/state.h\"\n"},
      {"c.cpp", "#include \"level/objects/state.h\"\n#include \"level/objects/b.h\"\n"}},
     3,
     {"a.cpp -> b.h -> b.cpp -> state.h -> a.h -> a.cpp"}},
    {"TwoLoopsThroughOneFile",
     {{"a.h", "#pragma once\n"},
      {"a.cpp", "#include \"level/objects/b.h\"\n#include \"level/objects/c.h\"\n"},
      {"b.h", "#pragma once\n"},
      {"b.cpp", "#include \"level/objects/a.h\"\n"},
      {"c.h", "#pragma once\n"},
      {"c.cpp", "// #include \"level/objects/b.h\"\n#include \"level/objects/a.h\"\n"}},
     3,
     {"a.cpp -> b.h -> b.cpp -> a.h -> a.cpp", "a.cpp -> c.h -> c.cpp -> a.h -> a.cpp"}},
    {"ModulesUsedOneWay",
     {{"a.h", "#pragma once\n#include \"level/objects/b.h\"\n"},
      {"a.cpp", "#include \"level/objects/a.h\"\n#include \"level/objects/c.h\"\n"},
      {"b.h", "#pragma once\n"},
      {"b.cpp", "#include \"level/objects/b.h\"\n#include \"level/objects/c.h\"\n"},
      {"c.h", "#pragma once\n#include <vector>\n#include \"engine/core/state.h\"\n"},
      {"c.cpp", "#include \"level/objects/c.h\"\n"}},
     3,
     {}},
};

class ModuleLoopsTest : public testing::TestWithParam<LoopCase> {};

TEST_P(ModuleLoopsTest, FindsTheLoopsOfMoreFiles) {
    const LoopCase& c = GetParam();
    // Loop trees are built by hand, with no CMakeLists.txt, so ModuleLoops needs only the source
    // files.
    const fs::path src =
        fs::current_path() / "layer_trees" / (std::string("Loops") + c.name) / "src";
    fs::remove_all(src);
    // A header outside the folder that includes a.h: in ModulesUsedOneWay c.h reaches a.h through
    // it, yet no loop is expected, so paths through other folders do not count.
    WriteFile(src / "engine/core/state.h", "#include \"level/objects/a.h\"\n");
    for (const auto& [name, text] : c.files) WriteFile(src / "level/objects" / name, text);
    std::vector<std::string> described;
    // ModuleLoops gives files relative to src; every file of these cases lies under level/objects,
    // so cutting that prefix leaves the names the cases expect.
    for (std::vector<std::string> loop : ModuleLoops(src, "level", c.maxFiles)) {
        for (std::string& file : loop) file = file.substr(std::string("level/objects/").size());
        described.push_back(DescribeLoop(loop));
    }
    EXPECT_EQ(described, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleLoopsTest, testing::ValuesIn(kLoopCases),
                         [](const testing::TestParamInfo<LoopCase>& info) {
                             return std::string(info.param.name);
                         });

// Each loop in the real level runtime becomes its own failure message, and the final check fails
// the test if there is any.
TEST(IncludeLayers, TheLevelRuntimeHasNoModuleLoopOfMoreThanThreeFiles) {
    const std::vector<std::vector<std::string>> loops =
        ModuleLoops(fs::path(ZD_SOURCE_DIR) / "src", "level", 3);
    for (const std::vector<std::string>& loop : loops) ADD_FAILURE() << DescribeLoop(loop);
    EXPECT_TRUE(loops.empty());
}

// Every library of the real tree must pass the library check; each fault is reported on its own.
TEST(IncludeLayers, TheTreesLibrariesDeclareWhatTheyInclude) {
    std::vector<IncludeFault> faults = CheckDeclaredLibraries(fs::path(ZD_SOURCE_DIR) / "src");
    for (const IncludeFault& fault : faults) ADD_FAILURE() << DescribeFault(fault);
    EXPECT_TRUE(faults.empty());
}

// The real tree must keep its layers; each fault is reported on its own, so one run lists them
// all.
TEST(IncludeLayers, TheTreeKeepsItsLayers) {
    std::vector<IncludeFault> faults = CheckIncludeLayers(fs::path(ZD_SOURCE_DIR) / "src");
    for (const IncludeFault& fault : faults) ADD_FAILURE() << DescribeFault(fault);
    EXPECT_TRUE(faults.empty());
}

} // namespace
