// Models other programs wrote, from the Debian package assimp-testmodels, for the suites that
// import or save them; each such suite skips when the package is not installed.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Where the package puts its models.
inline constexpr char kOtherProgramsModels[] = "/usr/share/assimp/models";

// A file's extension in lower case (".3ds"): the package names its files in either case.
inline std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension;
}

// The files under the models' folder (or under its sub-folder `folder`) whose extension is one
// of `extensions`, sorted; none when the package is not installed.
inline std::vector<std::filesystem::path>
OtherProgramsModels(std::initializer_list<std::string> extensions, const std::string& folder = "") {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    const fs::path top =
        folder.empty() ? fs::path(kOtherProgramsModels) : fs::path(kOtherProgramsModels) / folder;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string extension = LowerExtension(it->path());
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end() &&
            it->is_regular_file())
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
