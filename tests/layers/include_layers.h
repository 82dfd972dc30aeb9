// The include-layer check: a source file under src/ includes only headers of its own folder and
// of folders below it. The tree's order is the order of the add_subdirectory lines of
// src/CMakeLists.txt; inside the engine it is the list ZD_ENGINE_LAYERS of
// src/engine/CMakeLists.txt, with the files directly in src/engine above every engine folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One include against the layers, or a source file in a folder that neither order lists.
struct IncludeFault {
    std::string file; // relative to the src folder
    int line;         // 0 for a folder fault
    std::string include;
    std::string reason;
};

// Every fault of the tree whose src folder is `src`, in file and line order. A missing or
// unreadable CMakeLists.txt is a fault of its own.
std::vector<IncludeFault> CheckIncludeLayers(const std::filesystem::path& src);
// Every include from the sources of a zd_library (and the headers of its folder they reach) of
// a header in another folder whose library the call does not list after DEPS.
std::vector<IncludeFault> CheckDeclaredLibraries(const std::filesystem::path& src);
// "file:line: includes "x": reason", for test output.
std::string DescribeFault(const IncludeFault& fault);
