/*
 * Works out, for a failed save, which file the message names and why. The replacement layer's own
 * failing file and error come first; otherwise it uses the file the named path leads to, made
 * absolute. The link the user named is added to the shown text when it differs from that file, and
 * SaveFailureReason turns the kept error into text.
 */
#include "tools/morvane/save_failure.h"

#include <sys/stat.h>

#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "tools/morvane/object_files.h"

namespace {

// The path made absolute from the current folder, or as it is when that does not fit.
std::string Absolute(const std::string& path) {
    char absolute[4096];
    return AbsolutePath(path.c_str(), absolute, sizeof absolute) ? absolute : path;
}

// Whether `path` names a symbolic link.
bool IsLink(const char* path) {
    struct stat st;
    const std::string resolved = ResolvePath(path);
    // lstat, not stat, so the link itself is examined rather than what it points at; an empty
    // resolved path counts as no link.
    return !resolved.empty() && lstat(resolved.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

SAVE_FAILURE DescribeSaveFailure(const char* named, int error) {
    SAVE_FAILURE failure;
    const std::string name = Absolute(named ? named : "");
    int setError = 0;
    failure.file = ZdReplacementSetFailure(&setError);
    if (!failure.file.empty()) {
        failure.error = setError ? setError : error;
    } else {
        const std::string target = named && named[0] ? ZdReplacementTarget(named) : "";
        failure.file = target.empty() ? name : Absolute(target);
        failure.error = error;
    }
    failure.shown = failure.file;
    if (named && named[0] && IsLink(named) && failure.file != name)
        failure.shown += " (where the link " + name + " leads)";
    return failure;
}

std::string SaveFailureReason(const SAVE_FAILURE& failure, const char* otherwise) {
    return failure.error ? ZdReplacementFailure(failure.file.c_str(), failure.error) : otherwise;
}
