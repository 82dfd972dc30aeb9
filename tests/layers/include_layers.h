// The include-layer check: a source file under src/ includes only headers of its own folder and
// of the folders its folder may use. Which folder may use which is the graph of the zd_folder
// lines of src/CMakeLists.txt: a folder uses the folders after its USES and all that those use,
// and a FILE of it named there uses more. Inside a layered folder (the engine, the level runtime)
// the order is a list of its subfolders, ZD_ENGINE_LAYERS of src/engine/CMakeLists.txt and
// ZD_LEVEL_LAYERS of src/level/CMakeLists.txt, with the files directly in the folder above every
// subfolder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One include against the layers, or a source file in a folder that neither the graph nor the
// layers list, or a fault of the graph itself.
struct IncludeFault {
    std::string file; // relative to the src folder
    int line;         // 0 for a folder or graph fault
    std::string include;
    std::string reason;
};

// Every fault of the tree whose src folder is `src`, in file and line order. A missing or
// unreadable CMakeLists.txt is a fault of its own.
std::vector<IncludeFault> CheckIncludeLayers(const std::filesystem::path& src);
// Every include from the sources of a zd_library (and the headers of its folder they reach) of
// a header in another folder whose library the call does not list after DEPS; every library a
// header reached that way includes but the call lists PRIVATE, and every one listed PUBLIC that
// no such header includes; and every listed library of a folder the graph does not let the
// library's folder use.
std::vector<IncludeFault> CheckDeclaredLibraries(const std::filesystem::path& src);
// "file:line: includes "x": reason", for test output.
std::string DescribeFault(const IncludeFault& fault);
// The module loops of a folder of src (relative to it, e.g. "level"). A module is a header and
// the source of the same name beside it; one module uses another when a file of it includes the
// other's header, so a loop runs through includes and from each header into its own source. Every
// loop (no file twice) through more than `maxFiles` files of the folder, each as its files
// relative to src, starting at the first in name order; in name order.
std::vector<std::vector<std::string>> ModuleLoops(const std::filesystem::path& src,
                                                  const std::string& folder, size_t maxFiles);
// "a -> b -> c -> a", for test output.
std::string DescribeLoop(const std::vector<std::string>& loop);
