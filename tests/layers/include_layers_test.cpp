// The include-layer check and the check of declared libraries: deliberately wrong includes in
// small trees made here, and the real tree, which must pass both.
#include "include_layers.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A tree of five folders with two engine layers; every header the cases include exists.
fs::path MakeTree(const std::string& name) {
    fs::path src = fs::current_path() / "layer_trees" / name / "src";
    fs::remove_all(src);
    WriteFile(src / "CMakeLists.txt", "# Libraries in dependency order.\n"
                                      "add_subdirectory(platform/win32)\n"
                                      "add_subdirectory(platform/d3d8)\n"
                                      "add_subdirectory(engine)\n"
                                      "add_subdirectory(render)\n"
                                      "add_subdirectory(tools/editor)\n");
    WriteFile(src / "engine" / "CMakeLists.txt",
              "# set(ZD_ENGINE_LAYERS device math) in a comment does not count\n"
              "set(ZD_ENGINE_LAYERS\n  math\n  core device)\nzd_library(zd_engine)\n");
    for (const char* header :
         {"platform/win32/window.h", "platform/d3d8/d3d8.h", "engine/math/types.h",
          "engine/core/state.h", "engine/device/setup.h", "engine/startup.h", "render/renderer.h",
          "tools/editor/editor.h", "unlisted/thing.h"})
        WriteFile(src / header, "#pragma once\n");
    return src;
}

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
     "engine/core/state.cpp:2: includes \"render/renderer.h\": render comes after engine in "
     "src/CMakeLists.txt"},
    {"PlatformAgainstTree", "platform/win32/window.cpp", "  #  include <platform/d3d8/d3d8.h>\n",
     "platform/win32/window.cpp:1: includes \"platform/d3d8/d3d8.h\": platform/d3d8 comes "
     "after platform/win32 in src/CMakeLists.txt"},
    {"ToolsReachDown", "tools/editor/editor.cpp",
     "#include \"render/renderer.h\"\n#include \"engine/startup.h\"\n#include "
     "\"platform/win32/window.h\"\n",
     ""},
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
};

class IncludeLayersTest : public testing::TestWithParam<LayerCase> {};

TEST_P(IncludeLayersTest, FindsTheIncludeAgainstTheLayers) {
    const LayerCase& c = GetParam();
    fs::path src = MakeTree(c.name);
    // "unlisted" holds a header that one case includes; as a source folder it is a fault too.
    WriteFile(src / c.file, c.text);
    std::vector<IncludeFault> faults = CheckIncludeLayers(src);
    std::vector<std::string> described;
    for (const IncludeFault& fault : faults) described.push_back(DescribeFault(fault));
    std::vector<std::string> expected = {
        "unlisted/thing.h: its folder is not listed in src/CMakeLists.txt"};
    if (c.expected[0]) expected.push_back(c.expected);
    std::sort(expected.begin(), expected.end());
    std::sort(described.begin(), described.end());
    EXPECT_EQ(described, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IncludeLayersTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LayerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(IncludeLayers, MissingOrdersAreFaults) {
    fs::path src = MakeTree("MissingOrders");
    WriteFile(src / "engine" / "CMakeLists.txt", "zd_library(zd_engine)\n");
    std::vector<IncludeFault> faults = CheckIncludeLayers(src);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(DescribeFault(faults[0]), "engine/CMakeLists.txt: sets no ZD_ENGINE_LAYERS");
    fs::remove(src / "CMakeLists.txt");
    faults = CheckIncludeLayers(src);
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(DescribeFault(faults[0]), "CMakeLists.txt: cannot be read");
}

// The libraries of a small tree: zd_render lists only zd_engine, zd_editor_extra only zd_editor.
fs::path MakeLibraryTree(const std::string& name) {
    fs::path src = MakeTree(name);
    WriteFile(src / "platform/win32/CMakeLists.txt", "zd_library(zd_win32 SOURCES window.cpp)\n");
    WriteFile(src / "engine/CMakeLists.txt",
              "set(ZD_ENGINE_LAYERS math core device)\n"
              "zd_library(zd_engine\n  SOURCES core/state.cpp\n  DEPS zd_win32)\n");
    WriteFile(src / "render/CMakeLists.txt",
              "zd_library(zd_render SOURCES renderer.cpp # DEPS zd_win32 in a comment\n"
              "  DEPS zd_engine)\n");
    WriteFile(src / "tools/editor/CMakeLists.txt",
              "zd_library(zd_editor SOURCES editor.cpp DEPS zd_render zd_engine)\n"
              "zd_library(zd_editor_extra SOURCES extra.cpp DEPS zd_editor)\n");
    for (const char* source :
         {"platform/win32/window.cpp", "engine/core/state.cpp", "render/renderer.cpp",
          "tools/editor/editor.cpp", "tools/editor/extra.cpp"})
        WriteFile(src / source, "");
    return src;
}

struct LibraryCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // written over the tree's own
    std::vector<std::string> expected;
};

const LibraryCase kLibraryCases[] = {
    {"DeclaredIncludes",
     {{"render/renderer.cpp", "#include \"engine/core/state.h\"\n#include \"render/renderer.h\"\n"},
      {"engine/core/state.cpp", "#include \"platform/win32/window.h\"\n"},
      {"tools/editor/extra.cpp", "#include \"tools/editor/editor.h\"\n"}},
     {}},
    {"UndeclaredInclude",
     {{"render/renderer.cpp",
       "#include \"engine/core/state.h\"\n#include \"platform/win32/window.h\"\n"}},
     {"render/renderer.cpp:2: includes \"platform/win32/window.h\": zd_render does not list "
      "zd_win32 in its DEPS"}},
    {"UndeclaredThroughOwnHeader",
     {{"render/renderer.cpp", "#include \"render/renderer.h\"\n"},
      {"render/renderer.h", "#pragma once\n#include \"platform/win32/window.h\"\n"}},
     {"render/renderer.h:2: includes \"platform/win32/window.h\": zd_render does not list "
      "zd_win32 in its DEPS"}},
    {"SecondLibraryOfAFolder",
     {{"tools/editor/extra.cpp", "#include \"render/renderer.h\"\n"}},
     {"tools/editor/extra.cpp:1: includes \"render/renderer.h\": zd_editor_extra does not list "
      "zd_render in its DEPS"}},
    {"HeaderNoSourceReaches", {{"render/unused.h", "#include \"platform/win32/window.h\"\n"}}, {}},
};

class DeclaredLibrariesTest : public testing::TestWithParam<LibraryCase> {};

TEST_P(DeclaredLibrariesTest, FindsTheLibraryAnIncludeNeeds) {
    const LibraryCase& c = GetParam();
    fs::path src = MakeLibraryTree(std::string("libraries_") + c.name);
    for (const auto& [file, text] : c.files) WriteFile(src / file, text);
    std::vector<std::string> described;
    for (const IncludeFault& fault : CheckDeclaredLibraries(src))
        described.push_back(DescribeFault(fault));
    EXPECT_EQ(described, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeclaredLibrariesTest, testing::ValuesIn(kLibraryCases),
                         [](const testing::TestParamInfo<LibraryCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(IncludeLayers, TheTreesLibrariesDeclareWhatTheyInclude) {
    std::vector<IncludeFault> faults = CheckDeclaredLibraries(fs::path(ZD_SOURCE_DIR) / "src");
    for (const IncludeFault& fault : faults) ADD_FAILURE() << DescribeFault(fault);
    EXPECT_TRUE(faults.empty());
}

TEST(IncludeLayers, TheTreeKeepsItsLayers) {
    std::vector<IncludeFault> faults = CheckIncludeLayers(fs::path(ZD_SOURCE_DIR) / "src");
    for (const IncludeFault& fault : faults) ADD_FAILURE() << DescribeFault(fault);
    EXPECT_TRUE(faults.empty());
}

} // namespace
