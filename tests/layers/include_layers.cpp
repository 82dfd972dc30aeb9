// The include-layer check over a source tree.
#include "include_layers.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// The whole text of a file, or nothing when it cannot be read.
std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with every # comment of a CMake file removed.
std::string StripCMakeComments(const std::string& text) {
    std::string out;
    bool comment = false;
    for (char c : text) {
        if (c == '#') comment = true;
        if (c == '\n') comment = false;
        if (!comment) out += c;
    }
    return out;
}

// The folders of the add_subdirectory lines, in their order.
std::vector<std::string> TreeOrder(const std::string& cmake) {
    std::vector<std::string> folders;
    static const std::regex kLine(R"(add_subdirectory\s*\(\s*([^\s)]+))");
    std::string text = StripCMakeComments(cmake);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLine);
         it != std::sregex_iterator(); ++it)
        folders.push_back((*it)[1]);
    return folders;
}

// The words of set(ZD_ENGINE_LAYERS ...), which may span lines.
std::vector<std::string> EngineOrder(const std::string& cmake) {
    std::vector<std::string> layers;
    static const std::regex kSet(R"(set\s*\(\s*ZD_ENGINE_LAYERS\s+([^)]*)\))");
    std::string text = StripCMakeComments(cmake);
    std::smatch match;
    if (!std::regex_search(text, match, kSet)) return layers;
    std::istringstream words(match[1].str());
    for (std::string word; words >> word;) layers.push_back(word);
    return layers;
}

// Where a file sits in the two orders: its tree folder's index (-1 outside every folder) and,
// inside the engine, its layer's index (the layer count for the engine's own files, -1 for an
// unlisted engine folder).
struct Place {
    int folder = -1;
    int layer = -1;
    std::string folderName;
    std::string layerName;
};

struct Orders {
    std::vector<std::string> folders;
    std::vector<std::string> layers;
};

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

Place PlaceOf(const Orders& orders, const std::string& path) {
    Place place;
    size_t longest = 0;
    for (size_t i = 0; i < orders.folders.size(); ++i) {
        const std::string& folder = orders.folders[i];
        if (folder.size() > longest && StartsWithFolder(path, folder)) {
            longest = folder.size();
            place.folder = (int)i;
            place.folderName = folder;
        }
    }
    if (place.folderName == "engine") {
        std::string rest = path.substr(strlen("engine/"));
        size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            place.layer = (int)orders.layers.size();
            place.layerName = "engine";
        } else {
            place.layerName = "engine/" + rest.substr(0, slash);
            auto it = std::find(orders.layers.begin(), orders.layers.end(), rest.substr(0, slash));
            if (it != orders.layers.end()) place.layer = (int)(it - orders.layers.begin());
        }
    }
    return place;
}

// The include's target relative to src, or nothing when it names no file of the tree (a system
// header, a generated one, a test helper).
std::optional<std::string> Resolve(const fs::path& src, const fs::path& includer,
                                   const std::string& name) {
    for (const fs::path& base : {src, includer.parent_path()}) {
        fs::path candidate = (base / name).lexically_normal();
        std::error_code error;
        if (!fs::is_regular_file(candidate, error)) continue;
        fs::path relative = candidate.lexically_relative(src);
        if (relative.empty() || *relative.begin() == "..") return std::nullopt;
        return relative.generic_string();
    }
    return std::nullopt;
}

// The quoted and bracketed includes of a file with their lines.
std::vector<std::pair<int, std::string>> FileIncludes(const fs::path& file) {
    std::vector<std::pair<int, std::string>> includes;
    std::ifstream in(file);
    static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, kInclude)) includes.push_back({line, match[1]});
    }
    return includes;
}

// The faults of one source file.
void CheckFile(const fs::path& src, const Orders& orders, const fs::path& file,
               std::vector<IncludeFault>& faults) {
    const std::string path = file.lexically_relative(src).generic_string();
    const Place from = PlaceOf(orders, path);
    if (from.folder < 0) {
        faults.push_back({path, 0, "", "its folder is not listed in src/CMakeLists.txt"});
        return;
    }
    if (from.folderName == "engine" && from.layer < 0) {
        faults.push_back({path, 0, "", from.layerName + " is not listed in ZD_ENGINE_LAYERS"});
        return;
    }
    for (const auto& [line, name] : FileIncludes(file)) {
        std::optional<std::string> target = Resolve(src, file, name);
        if (!target) continue;
        const Place to = PlaceOf(orders, *target);
        if (to.folder < 0) {
            faults.push_back(
                {path, line, name, "it names a folder not listed in src/CMakeLists.txt"});
        } else if (to.folder > from.folder) {
            faults.push_back(
                {path, line, name,
                 to.folderName + " comes after " + from.folderName + " in src/CMakeLists.txt"});
        } else if (to.folder == from.folder && from.folderName == "engine" &&
                   to.layer != from.layer) {
            if (to.layer < 0)
                faults.push_back(
                    {path, line, name, to.layerName + " is not listed in ZD_ENGINE_LAYERS"});
            else if (to.layer > from.layer)
                faults.push_back(
                    {path, line, name,
                     to.layerName + " comes after " + from.layerName + " in ZD_ENGINE_LAYERS"});
        }
    }
}

// One zd_library of a folder: its name, its sources (relative to src) and the libraries it
// declares.
struct Library {
    std::string name;
    std::string folder;
    std::vector<std::string> sources;
    std::vector<std::string> deps;
};

// The zd_library calls of a folder's CMakeLists.txt, in their order.
std::vector<Library> FolderLibraries(const fs::path& src, const std::string& folder) {
    std::vector<Library> libraries;
    std::optional<std::string> text = ReadText(src / folder / "CMakeLists.txt");
    if (!text) return libraries;
    const std::string cmake = StripCMakeComments(*text);
    static const std::regex kCall(R"(zd_library\s*\(([^)]*)\))");
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), kCall);
         it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[1].str());
        Library library;
        library.folder = folder;
        words >> library.name;
        std::vector<std::string>* list = nullptr;
        for (std::string word; words >> word;) {
            if (word == "SOURCES")
                list = &library.sources;
            else if (word == "DEPS")
                list = &library.deps;
            else if (list == &library.sources)
                list->push_back(folder + "/" + word);
            else if (list)
                list->push_back(word);
        }
        libraries.push_back(library);
    }
    return libraries;
}

} // namespace

std::vector<IncludeFault> CheckIncludeLayers(const fs::path& src) {
    std::vector<IncludeFault> faults;
    std::optional<std::string> tree = ReadText(src / "CMakeLists.txt");
    std::optional<std::string> engine = ReadText(src / "engine" / "CMakeLists.txt");
    if (!tree) faults.push_back({"CMakeLists.txt", 0, "", "cannot be read"});
    if (!engine) faults.push_back({"engine/CMakeLists.txt", 0, "", "cannot be read"});
    if (!tree || !engine) return faults;
    Orders orders{TreeOrder(*tree), EngineOrder(*engine)};
    if (orders.folders.empty()) faults.push_back({"CMakeLists.txt", 0, "", "lists no folder"});
    if (orders.layers.empty())
        faults.push_back({"engine/CMakeLists.txt", 0, "", "sets no ZD_ENGINE_LAYERS"});
    if (!faults.empty()) return faults;

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension == ".h" || extension == ".cpp" || extension == ".c")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) CheckFile(src, orders, file, faults);
    return faults;
}

std::vector<IncludeFault> CheckDeclaredLibraries(const fs::path& src) {
    std::vector<IncludeFault> faults;
    std::optional<std::string> tree = ReadText(src / "CMakeLists.txt");
    if (!tree) return {{"CMakeLists.txt", 0, "", "cannot be read"}};
    Orders orders{TreeOrder(*tree), {}};
    std::vector<Library> libraries;
    std::map<std::string, std::string> folderLibrary; // a folder's first library
    for (const std::string& folder : orders.folders) {
        for (const Library& library : FolderLibraries(src, folder)) {
            folderLibrary.emplace(folder, library.name);
            libraries.push_back(library);
        }
    }
    for (const Library& library : libraries) {
        // The library's sources and the headers of its folder they reach.
        std::vector<std::string> todo = library.sources;
        std::set<std::string> seen;
        while (!todo.empty()) {
            const std::string path = todo.back();
            todo.pop_back();
            if (!seen.insert(path).second) continue;
            const fs::path file = src / path;
            for (const auto& [line, name] : FileIncludes(file)) {
                std::optional<std::string> target = Resolve(src, file, name);
                if (!target) continue;
                const Place to = PlaceOf(orders, *target);
                if (to.folder < 0) continue;
                if (to.folderName == library.folder) {
                    todo.push_back(*target);
                    continue;
                }
                auto owner = folderLibrary.find(to.folderName);
                if (owner == folderLibrary.end()) continue;
                if (std::find(library.deps.begin(), library.deps.end(), owner->second) ==
                    library.deps.end())
                    faults.push_back(
                        {path, line, name,
                         library.name + " does not list " + owner->second + " in its DEPS"});
            }
        }
    }
    std::sort(faults.begin(), faults.end(), [](const IncludeFault& a, const IncludeFault& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    faults.erase(std::unique(faults.begin(), faults.end(),
                             [](const IncludeFault& a, const IncludeFault& b) {
                                 return a.file == b.file && a.line == b.line &&
                                        a.reason == b.reason;
                             }),
                 faults.end());
    return faults;
}

std::string DescribeFault(const IncludeFault& fault) {
    std::string text = fault.file;
    if (fault.line > 0) text += ":" + std::to_string(fault.line);
    text += ": ";
    if (!fault.include.empty()) text += "includes \"" + fault.include + "\": ";
    return text + fault.reason;
}
