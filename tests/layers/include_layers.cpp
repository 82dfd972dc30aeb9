// The include-layer check over a source tree.
#include "include_layers.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// The folders ordered inside by a list of their subfolders, bottom up, and the variable of the
// folder's CMakeLists.txt that holds the list.
struct LayeredFolder {
    const char* folder;
    const char* variable;
};
const LayeredFolder kLayeredFolders[] = {{"engine", "ZD_ENGINE_LAYERS"},
                                         {"level", "ZD_LEVEL_LAYERS"}};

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

// The words of every call of `command` in a CMake text, comments removed: one list a call, in
// their order. A call may span lines.
std::vector<std::vector<std::string>> CallWords(const std::string& cmake,
                                                const std::string& command) {
    std::vector<std::vector<std::string>> calls;
    const std::regex call("\\b" + command + R"(\s*\(([^)]*)\))");
    const std::string text = StripCMakeComments(cmake);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
         it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[1].str());
        std::vector<std::string>& list = calls.emplace_back();
        for (std::string word; words >> word;) list.push_back(word);
    }
    return calls;
}

// A folder of the graph, relative to src, and the indexes of the folders its files may include:
// itself, the folders it names and all those may include.
struct Folder {
    std::string name;
    std::set<int> reach;
};

// A file the graph lets include more than the rest of its folder.
struct FileUses {
    std::string path;
    std::set<int> reach;
};

// The subfolders of a layered folder, bottom up, and the variable that lists them.
struct Layers {
    std::string variable;
    std::vector<std::string> names;
};

struct Graph {
    std::vector<Folder> folders; // in the order of src/CMakeLists.txt
    std::vector<FileUses> files;
    std::map<int, Layers> layers; // by folder index
};

// One zd_folder line before its names are resolved.
struct Declaration {
    std::string name;
    std::vector<std::string> uses;
    std::vector<Declaration> files; // FILE entries, named relative to the folder
};

// The zd_folder lines: the folder, the folders after USES, and each FILE with its own USES.
std::vector<Declaration> FolderDeclarations(const std::string& cmake) {
    std::vector<Declaration> declarations;
    for (const std::vector<std::string>& words : CallWords(cmake, "zd_folder")) {
        if (words.empty()) continue;
        Declaration& folder = declarations.emplace_back();
        folder.name = words[0];
        Declaration* current = &folder;
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "USES") continue;
            if (words[i] == "FILE" && i + 1 < words.size()) {
                current = &folder.files.emplace_back();
                current->name = words[++i];
            } else {
                current->uses.push_back(words[i]);
            }
        }
    }
    return declarations;
}

// The graph of src/CMakeLists.txt with the layers of its layered folders; what is wrong with
// them goes to `faults`. A folder names only folders declared before it, so the graph has no
// cycle and every reach is complete once its line is read.
Graph ReadGraph(const fs::path& src, std::vector<IncludeFault>& faults) {
    Graph graph;
    std::optional<std::string> tree = ReadText(src / "CMakeLists.txt");
    if (!tree) {
        faults.push_back({"CMakeLists.txt", 0, "", "cannot be read"});
        return graph;
    }
    std::map<std::string, int> declared;
    // The union of the reaches of `uses`, each of which `user` names.
    auto reachOf = [&](const std::string& user, const std::vector<std::string>& uses,
                       std::set<int>& reach) {
        for (const std::string& used : uses) {
            auto it = declared.find(used);
            if (it == declared.end())
                faults.push_back({"CMakeLists.txt", 0, "",
                                  user + " uses " + used + ", which is not declared before it"});
            else
                reach.insert(graph.folders[it->second].reach.begin(),
                             graph.folders[it->second].reach.end());
        }
    };
    for (const Declaration& declaration : FolderDeclarations(*tree)) {
        const int index = (int)graph.folders.size();
        Folder folder{declaration.name, {index}};
        reachOf(declaration.name, declaration.uses, folder.reach);
        for (const Declaration& file : declaration.files) {
            FileUses uses{declaration.name + "/" + file.name, folder.reach};
            reachOf(uses.path, file.uses, uses.reach);
            std::error_code error;
            if (!fs::is_regular_file(src / uses.path, error))
                faults.push_back(
                    {"CMakeLists.txt", 0, "", uses.path + ", named after FILE, is not a file"});
            graph.files.push_back(uses);
        }
        graph.folders.push_back(folder);
        declared[declaration.name] = index;
    }
    if (graph.folders.empty()) faults.push_back({"CMakeLists.txt", 0, "", "lists no folder"});
    for (const LayeredFolder& layered : kLayeredFolders) {
        auto it = declared.find(layered.folder);
        if (it == declared.end()) continue;
        const std::string cmakeFile = std::string(layered.folder) + "/CMakeLists.txt";
        std::optional<std::string> text = ReadText(src / cmakeFile);
        if (!text) {
            faults.push_back({cmakeFile, 0, "", "cannot be read"});
            continue;
        }
        Layers layers{layered.variable, {}};
        for (const std::vector<std::string>& words : CallWords(*text, "set"))
            if (!words.empty() && words[0] == layered.variable)
                layers.names.assign(words.begin() + 1, words.end());
        if (layers.names.empty())
            faults.push_back({cmakeFile, 0, "", "sets no " + layers.variable});
        graph.layers[it->second] = layers;
    }
    return graph;
}

// Where a file sits: its folder's index in the graph (-1 outside every folder) and, inside a
// layered folder, its layer's index (the layer count for the folder's own files, -1 for an
// unlisted subfolder).
struct Place {
    int folder = -1;
    int layer = -1;
    std::string layerName;
};

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// A file belongs to the longest folder it lies in: a folder's subfolder may be a folder of the
// graph of its own.
Place PlaceOf(const Graph& graph, const std::string& path) {
    Place place;
    size_t longest = 0;
    for (size_t i = 0; i < graph.folders.size(); ++i) {
        const std::string& folder = graph.folders[i].name;
        if (folder.size() > longest && StartsWithFolder(path, folder)) {
            longest = folder.size();
            place.folder = (int)i;
        }
    }
    auto layered = graph.layers.find(place.folder);
    if (layered != graph.layers.end()) {
        const std::string& folder = graph.folders[place.folder].name;
        const std::vector<std::string>& names = layered->second.names;
        std::string rest = path.substr(folder.size() + 1);
        size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            place.layer = (int)names.size();
            place.layerName = folder;
        } else {
            place.layerName = folder + "/" + rest.substr(0, slash);
            auto it = std::find(names.begin(), names.end(), rest.substr(0, slash));
            if (it != names.end()) place.layer = (int)(it - names.begin());
        }
    }
    return place;
}

// The folders a file may include from: its own FILE entry's, or its folder's.
const std::set<int>& ReachOf(const Graph& graph, const std::string& path, int folder) {
    for (const FileUses& file : graph.files)
        if (file.path == path) return file.reach;
    return graph.folders[folder].reach;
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
void CheckFile(const fs::path& src, const Graph& graph, const fs::path& file,
               std::vector<IncludeFault>& faults) {
    const std::string path = file.lexically_relative(src).generic_string();
    const Place from = PlaceOf(graph, path);
    if (from.folder < 0) {
        faults.push_back({path, 0, "", "its folder is not listed in src/CMakeLists.txt"});
        return;
    }
    const std::string& fromName = graph.folders[from.folder].name;
    auto layers = graph.layers.find(from.folder);
    if (layers != graph.layers.end() && from.layer < 0) {
        faults.push_back(
            {path, 0, "", from.layerName + " is not listed in " + layers->second.variable});
        return;
    }
    const std::set<int>& reach = ReachOf(graph, path, from.folder);
    for (const auto& [line, name] : FileIncludes(file)) {
        std::optional<std::string> target = Resolve(src, file, name);
        if (!target) continue;
        const Place to = PlaceOf(graph, *target);
        if (to.folder < 0) {
            faults.push_back(
                {path, line, name, "it names a folder not listed in src/CMakeLists.txt"});
        } else if (!reach.count(to.folder)) {
            faults.push_back({path, line, name,
                              fromName + " may not use " + graph.folders[to.folder].name +
                                  " in src/CMakeLists.txt"});
        } else if (to.folder == from.folder && layers != graph.layers.end() &&
                   to.layer != from.layer) {
            const std::string& variable = layers->second.variable;
            if (to.layer < 0)
                faults.push_back(
                    {path, line, name, to.layerName + " is not listed in " + variable});
            else if (to.layer > from.layer)
                faults.push_back(
                    {path, line, name,
                     to.layerName + " comes after " + from.layerName + " in " + variable});
        }
    }
}

// A library a zd_library call lists after DEPS, and whether it is listed PUBLIC (those who use
// the library get it too) or PRIVATE.
struct Dependency {
    std::string name;
    bool isPublic;
};

// One zd_library of a folder: its name, its sources (relative to src) and the libraries it
// declares.
struct Library {
    std::string name;
    int folder;
    std::vector<std::string> sources;
    std::vector<Dependency> deps;
};

// The zd_library calls of a folder's CMakeLists.txt, in their order.
std::vector<Library> FolderLibraries(const fs::path& src, const Graph& graph, int folder) {
    std::vector<Library> libraries;
    const std::string& folderName = graph.folders[folder].name;
    std::optional<std::string> text = ReadText(src / folderName / "CMakeLists.txt");
    if (!text) return libraries;
    for (const std::vector<std::string>& words : CallWords(*text, "zd_library")) {
        if (words.empty()) continue;
        Library library{words[0], folder, {}, {}};
        enum { NONE, SOURCES, DEPS } list = NONE;
        bool isPublic = true;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "SOURCES")
                list = SOURCES;
            else if (word == "DEPS")
                list = DEPS;
            else if (list == SOURCES)
                library.sources.push_back(folderName + "/" + word);
            else if (list == DEPS && (word == "PUBLIC" || word == "PRIVATE"))
                isPublic = word == "PUBLIC";
            else if (list == DEPS)
                library.deps.push_back({word, isPublic});
        }
        libraries.push_back(library);
    }
    return libraries;
}

// The faults of one library: includes of libraries it does not list or lists PRIVATE from a
// header, libraries it lists PUBLIC that none of its headers includes, and libraries of folders
// its folder may not use.
void CheckLibrary(const fs::path& src, const Graph& graph, const Library& library,
                  const std::map<int, std::string>& folderLibrary,
                  const std::map<std::string, int>& libraryFolder,
                  std::vector<IncludeFault>& faults) {
    const Folder& folder = graph.folders[library.folder];
    const std::string cmakeFile = folder.name + "/CMakeLists.txt";
    for (const Dependency& dep : library.deps) {
        auto owner = libraryFolder.find(dep.name);
        if (owner != libraryFolder.end() && !folder.reach.count(owner->second))
            faults.push_back({cmakeFile, 0, "",
                              library.name + " lists " + dep.name + ", but " + folder.name +
                                  " may not use " + graph.folders[owner->second].name +
                                  " in src/CMakeLists.txt"});
    }
    // The library's sources and the headers of its folder they reach.
    std::set<std::string> includedByHeaders;
    std::vector<std::string> todo = library.sources;
    std::set<std::string> seen;
    while (!todo.empty()) {
        const std::string path = todo.back();
        todo.pop_back();
        if (!seen.insert(path).second) continue;
        const fs::path file = src / path;
        const bool isHeader = file.extension() == ".h";
        for (const auto& [line, name] : FileIncludes(file)) {
            std::optional<std::string> target = Resolve(src, file, name);
            if (!target) continue;
            const Place to = PlaceOf(graph, *target);
            if (to.folder < 0) continue;
            if (to.folder == library.folder) {
                todo.push_back(*target);
                continue;
            }
            auto owner = folderLibrary.find(to.folder);
            if (owner == folderLibrary.end()) continue;
            auto dep = std::find_if(library.deps.begin(), library.deps.end(),
                                    [&](const Dependency& d) { return d.name == owner->second; });
            if (dep == library.deps.end()) {
                faults.push_back(
                    {path, line, name,
                     library.name + " does not list " + owner->second + " in its DEPS"});
            } else if (isHeader) {
                includedByHeaders.insert(owner->second);
                if (!dep->isPublic)
                    faults.push_back({path, line, name,
                                      library.name + " lists " + owner->second +
                                          " PRIVATE though its headers include it"});
            }
        }
    }
    // A library of the same folder is reached through the folder's own headers, which tell
    // nothing of whose they are.
    for (const Dependency& dep : library.deps) {
        auto owner = libraryFolder.find(dep.name);
        if (dep.isPublic && owner != libraryFolder.end() && owner->second != library.folder &&
            !includedByHeaders.count(dep.name))
            faults.push_back({cmakeFile, 0, "",
                              library.name + " lists " + dep.name +
                                  " PUBLIC though none of its headers includes it"});
    }
}

} // namespace

std::vector<IncludeFault> CheckIncludeLayers(const fs::path& src) {
    std::vector<IncludeFault> faults;
    const Graph graph = ReadGraph(src, faults);
    if (!faults.empty()) return faults;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension == ".h" || extension == ".cpp" || extension == ".c")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) CheckFile(src, graph, file, faults);
    return faults;
}

std::vector<IncludeFault> CheckDeclaredLibraries(const fs::path& src) {
    std::vector<IncludeFault> faults;
    const Graph graph = ReadGraph(src, faults);
    if (!faults.empty()) return faults;
    std::vector<Library> libraries;
    std::map<int, std::string> folderLibrary; // a folder's first library
    std::map<std::string, int> libraryFolder;
    for (int folder = 0; folder < (int)graph.folders.size(); ++folder) {
        for (const Library& library : FolderLibraries(src, graph, folder)) {
            folderLibrary.emplace(folder, library.name);
            libraryFolder.emplace(library.name, folder);
            libraries.push_back(library);
        }
    }
    for (const Library& library : libraries)
        CheckLibrary(src, graph, library, folderLibrary, libraryFolder, faults);
    std::sort(faults.begin(), faults.end(), [](const IncludeFault& a, const IncludeFault& b) {
        return std::tie(a.file, a.line, a.reason) < std::tie(b.file, b.line, b.reason);
    });
    faults.erase(std::unique(faults.begin(), faults.end(),
                             [](const IncludeFault& a, const IncludeFault& b) {
                                 return a.file == b.file && a.line == b.line &&
                                        a.reason == b.reason;
                             }),
                 faults.end());
    return faults;
}

namespace {

// Walks every loop that starts and ends at `start` through files after it in name order, so that
// each loop is found once, from its first file.
void FindLoopsFrom(const std::vector<std::vector<int>>& next, int start, size_t maxFiles,
                   std::vector<int>& path, std::vector<bool>& onPath,
                   std::vector<std::vector<int>>& loops) {
    for (int to : next[path.back()]) {
        if (to == start) {
            if (path.size() > maxFiles) loops.push_back(path);
        } else if (to > start && !onPath[to]) {
            onPath[to] = true;
            path.push_back(to);
            FindLoopsFrom(next, start, maxFiles, path, onPath, loops);
            path.pop_back();
            onPath[to] = false;
        }
    }
}

} // namespace

std::vector<std::vector<std::string>> ModuleLoops(const fs::path& src, const std::string& folder,
                                                  size_t maxFiles) {
    std::vector<std::string> files; // relative to src, in name order
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(src / folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back(it->path().lexically_relative(src).generic_string());
    }
    std::sort(files.begin(), files.end());
    std::map<std::string, int> index;
    for (int i = 0; i < (int)files.size(); ++i) index[files[i]] = i;
    std::vector<std::vector<int>> next(files.size());
    for (int i = 0; i < (int)files.size(); ++i) {
        for (const auto& [line, name] : FileIncludes(src / files[i])) {
            const std::optional<std::string> target = Resolve(src, src / files[i], name);
            const auto found = target ? index.find(*target) : index.end();
            if (found != index.end() && found->second != i) next[i].push_back(found->second);
        }
        const std::string& path = files[i];
        if (path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0) {
            const auto source = index.find(path.substr(0, path.size() - 2) + ".cpp");
            if (source != index.end()) next[i].push_back(source->second);
        }
        std::sort(next[i].begin(), next[i].end());
        next[i].erase(std::unique(next[i].begin(), next[i].end()), next[i].end());
    }
    std::vector<std::vector<int>> loops;
    for (int start = 0; start < (int)files.size(); ++start) {
        std::vector<int> path = {start};
        std::vector<bool> onPath(files.size(), false);
        onPath[start] = true;
        FindLoopsFrom(next, start, maxFiles, path, onPath, loops);
    }
    std::sort(loops.begin(), loops.end());
    std::vector<std::vector<std::string>> named;
    for (const std::vector<int>& loop : loops) {
        std::vector<std::string>& names = named.emplace_back();
        for (int file : loop) names.push_back(files[file]);
    }
    return named;
}

std::string DescribeLoop(const std::vector<std::string>& loop) {
    std::string text;
    for (const std::string& file : loop) text += file + " -> ";
    return loop.empty() ? text : text + loop.front();
}

std::string DescribeFault(const IncludeFault& fault) {
    std::string text = fault.file;
    if (fault.line > 0) text += ":" + std::to_string(fault.line);
    text += ": ";
    if (!fault.include.empty()) text += "includes \"" + fault.include + "\": ";
    return text + fault.reason;
}
