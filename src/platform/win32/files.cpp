// Files and paths: the one resolver between Windows-style names and the Linux file system.
#include "platform/win32/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/win32/replacement_file.h"

namespace {

// Both slash kinds count as separators, because Windows-style names may use either; _splitpath and
// _makepath rely on this.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone,
// and ResolvePath then keeps that exact name instead of searching by case.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a folder counts as a folder; a path that cannot be stat'ed is
// not a folder.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Case-insensitive order with the exact byte order breaking ties, so listings are stable.
bool NameLess(const std::string& a, const std::string& b) {
    // For example, "Readme" and "README" are equal ignoring case, so byte order decides and
    // "README" comes first because 'E' sorts before 'e'.
    int c = strcasecmp(a.c_str(), b.c_str());
    if (c != 0) return c < 0;
    return a < b;
}

// The names of an open folder, sorted; the folder is closed.
std::vector<std::string> ReadOpenFolder(DIR* dir) {
    std::vector<std::string> names;
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

// The name with its ASCII letters in lower case, as strcasecmp compares it.
std::string FoldedName(const std::string& name) {
    // Folds each byte with tolower, the folding strcasecmp applies, so a map key built here finds
    // the same name the linear strcasecmp scan would.
    std::string folded(name);
    for (char& c : folded) c = (char)std::tolower((unsigned char)c);
    return folded;
}

} // namespace

// Identifies a folder by device and inode rather than by path, so the same folder reached through
// another spelling or a relative path still finds its held listing.
struct ZdFolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> names;
    // The place in `names` of the first name of each spelling without regard to case.
    std::unordered_map<std::string, size_t> firstOfFolded;
};

namespace {

// Every listing made by ZdHoldFolderListing and not yet released; HeldListing scans it linearly.
// The listings belong to their holders, not to this vector.
std::vector<ZdFolderListing*> heldListings;

// The held listing of a folder ("" is the current one), or null.
const ZdFolderListing* HeldListing(const std::string& folder) {
    // Checked first, so the usual case with no hold costs no stat call.
    if (heldListings.empty()) return nullptr;
    struct stat st;
    // The folder is stat'ed on each lookup, so any path naming the held folder matches it by
    // device and inode.
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return nullptr;
    for (const ZdFolderListing* listing : heldListings)
        if (listing->device == st.st_dev && listing->inode == st.st_ino) return listing;
    return nullptr;
}

std::vector<std::string> ReadFolder(const std::string& folder) {
    // Returns a copy of the held names, already sorted as a fresh read would be.
    if (const ZdFolderListing* held = HeldListing(folder)) return held->names;
    return ReadOpenFolder(opendir(folder.empty() ? "." : folder.c_str()));
}

// The first name of the folder that equals `part` without regard to case, or "".
std::string FirstNameIgnoringCase(const std::string& folder, const std::string& part) {
    // With a hold, one map lookup answers. The map kept the first index per folded key and the
    // names are sorted by NameLess, so the answer equals the linear scan's. For example, "readme"
    // with both "README" and "Readme" present gives "README".
    if (const ZdFolderListing* held = HeldListing(folder)) {
        const auto found = held->firstOfFolded.find(FoldedName(part));
        return found == held->firstOfFolded.end() ? std::string() : held->names[found->second];
    }
    // Without a hold, the folder is read and sorted on every call, so the first match is the one
    // that sorts first under NameLess.
    for (const std::string& name : ReadFolder(folder))
        if (strcasecmp(name.c_str(), part.c_str()) == 0) return name;
    return std::string();
}

// An empty folder means the current one, so the name stands alone; a folder ending in '/' (such as
// the root) gets no second slash. ("/", "x") gives "/x" and ("a", "x") gives "a/x".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Behind a find handle: the resolved folder used to stat each name, the matched names, and the
// index of the name FindNextFile hands out next.
struct FindState {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

// The record is zeroed first, so the fields not set below (the reserved words and the alternate
// name) stay zero.
void FillFindData(const FindState& state, const std::string& name, LPWIN32_FIND_DATA data) {
    memset(data, 0, sizeof(*data));
    std::string full = JoinPath(state.folder, name);
    struct stat st;
    // When stat fails, for instance because the entry vanished after the listing, only the name
    // and FILE_ATTRIBUTE_NORMAL are reported.
    if (stat(full.c_str(), &st) == 0) {
        data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                                     : FILE_ATTRIBUTE_ARCHIVE;
        // A folder is read-only when the process cannot write it; a file is judged by
        // ZdFileIsReadOnly, as in GetFileAttributes.
        if (S_ISDIR(st.st_mode) ? access(full.c_str(), W_OK) != 0 : ZdFileIsReadOnly(full.c_str()))
            data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
        // Splits the 64-bit size: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
        unsigned long long size = (unsigned long long)st.st_size;
        data->nFileSizeLow = (DWORD)(size & 0xffffffffu);
        data->nFileSizeHigh = (DWORD)(size >> 32);
        // FILETIME counts 100 ns steps since 1601.
        unsigned long long t = ((unsigned long long)st.st_mtime + 11644473600ull) * 10000000ull;
        data->ftLastWriteTime.dwLowDateTime = (DWORD)(t & 0xffffffffu);
        data->ftLastWriteTime.dwHighDateTime = (DWORD)(t >> 32);
        data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime;
    } else {
        data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    // snprintf cuts a name longer than cFileName and always terminates it.
    snprintf(data->cFileName, sizeof(data->cFileName), "%s", name.c_str());
}

} // namespace

// Walks the path one part at a time, building out. While every earlier part has been found
// (matching), a missing part is replaced by the first name in its folder that is equal ignoring
// case. Once a part matches nothing, the remaining parts are appended as written, since nothing
// below a missing folder can be found. For example, "C:\data\MAPS\a.txt", where /data holds
// "Maps", gives "/data/Maps/a.txt".
std::string ResolvePath(const char* path) {
    // A null path gives "", which every caller below treats as failure.
    if (!path) return std::string();
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    // A drive letter means nothing here: "C:\x" is "/x", "C:x" is "x".
    if (p.size() >= 2 && std::isalpha((unsigned char)p[0]) && p[1] == ':') p.erase(0, 2);
    // A path that was only a drive, such as "C:", is empty by now and is returned as it is.
    if (p.empty()) return p;

    // The leading and trailing slashes are remembered so the rebuilt path keeps them; runs of
    // slashes collapse because empty parts are skipped.
    bool absolute = p[0] == '/';
    // A lone "/" does not count as trailing, because out already starts as "/".
    bool trailing = p.size() > 1 && p.back() == '/';
    std::string out = absolute ? "/" : "";
    bool matching = true;
    size_t i = 0;
    while (i < p.size()) {
        while (i < p.size() && p[i] == '/') ++i;
        if (i >= p.size()) break;
        size_t end = p.find('/', i);
        if (end == std::string::npos) end = p.size();
        std::string part = p.substr(i, end - i);
        i = end;
        std::string exact = JoinPath(out, part);
        // "." and ".." are kept as written and never looked up by case. Exists uses lstat, so an
        // exact name that exists always wins over a case variant.
        if (!matching || part == "." || part == ".." || Exists(exact)) {
            out = exact;
            continue;
        }
        // The exact name is missing: take the first name in the folder that differs only in case.
        const std::string found = FirstNameIgnoringCase(out, part);
        // Nothing matched: matching stays false from here on, and every later part is appended
        // unchanged.
        if (found.empty()) {
            matching = false;
            out = exact;
        } else {
            out = JoinPath(out, found);
        }
    }
    // Restores a trailing slash the caller wrote: "a\b\" gives "a/b/".
    if (trailing && !out.empty() && out.back() != '/') out += '/';
    return out;
}

// The folder is resolved and opened once. That single descriptor gives both its identity (fstat)
// and its names (fdopendir), so both come from the same folder even if the path changes meanwhile.
// A null or empty folder means the current one. The caller owns the result and must hand it to
// ZdReleaseFolderListing.
ZdFolderListing* ZdHoldFolderListing(const char* folder) {
    const std::string resolved = ResolvePath(folder ? folder : "");
    const int fd =
        open(resolved.empty() ? "." : resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        // fdopendir was not reached, so the descriptor is still to be closed here.
        if (fd >= 0) close(fd);
        return nullptr;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // On success fdopendir takes over fd and closedir in ReadOpenFolder closes it; here it
        // failed, so fd is closed directly.
        close(fd);
        return nullptr;
    }
    auto* listing = new ZdFolderListing;
    listing->device = st.st_dev;
    listing->inode = st.st_ino;
    listing->names = ReadOpenFolder(dir);
    listing->firstOfFolded.reserve(listing->names.size());
    // emplace keeps the first index for each folded key, and the names are already sorted, so
    // "README" and "Readme" both fold to "readme" and map to the index of "README".
    for (size_t i = 0; i < listing->names.size(); ++i)
        listing->firstOfFolded.emplace(FoldedName(listing->names[i]), i);
    // From here on, HeldListing finds this listing for any path naming the folder.
    heldListings.push_back(listing);
    return listing;
}

void ZdReleaseFolderListing(ZdFolderListing* listing) {
    if (!listing) return;
    // Removes every occurrence of the pointer before freeing it; a listing that is not in the list
    // is still deleted.
    heldListings.erase(std::remove(heldListings.begin(), heldListings.end(), listing),
                       heldListings.end());
    delete listing;
}

// Splits the resolved path into folder and last name: "/a/B" gives "/a" and "B", "/x" gives "/"
// and "x", and "x" gives "" and "x". An empty name (a trailing slash), ".", "..", or a name that
// does not exist comes back only resolved.
std::string StoredPath(const char* path) {
    const std::string resolved = ResolvePath(path);
    const size_t slash = resolved.find_last_of('/');
    const std::string folder = slash == std::string::npos ? ""
                               : slash == 0               ? "/"
                                                          : resolved.substr(0, slash);
    const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    struct stat self;
    if (name.empty() || name == "." || name == ".." || lstat(resolved.c_str(), &self) != 0)
        return resolved;
    // A folder that tells case apart has no entry for the name in the other case: the name
    // found as it is written is then the one stored, and the folder need not be read.
    std::string flipped = name;
    // Swaps the case of each ASCII letter and leaves other bytes alone: "Map.DAT" becomes
    // "mAP.dat".
    for (char& c : flipped)
        c = std::isupper((unsigned char)c)   ? (char)std::tolower((unsigned char)c)
            : std::islower((unsigned char)c) ? (char)std::toupper((unsigned char)c)
                                             : c;
    // A name without letters gives flipped == name.
    if (flipped == name || !Exists(JoinPath(folder, flipped))) return resolved;
    const std::vector<std::string> names = ReadFolder(folder);
    // Both spellings exist. When the listing holds the name exactly as written, that is the stored
    // name.
    if (std::find(names.begin(), names.end(), name) != names.end()) return resolved;
    // A drive of FUSE gives each name its own inode unless it keeps the disk's numbers: the one
    // entry of the name in another case is the file then.
    std::string only;
    // Scans the entries that are equal ignoring case; one with the same device and inode as the
    // resolved path is the file itself, and its spelling wins at once.
    int matches = 0;
    for (const std::string& entry : names) {
        if (strcasecmp(entry.c_str(), name.c_str()) != 0) continue;
        struct stat st;
        if (lstat(JoinPath(folder, entry).c_str(), &st) == 0 && st.st_dev == self.st_dev &&
            st.st_ino == self.st_ino)
            return JoinPath(folder, entry);
        only = entry;
        ++matches;
    }
    // Without an inode match, a single case variant is taken as the stored name; zero or several
    // leave the resolved path.
    return matches == 1 ? JoinPath(folder, only) : resolved;
}

// An empty resolution, from null or a bare drive, counts as missing.
bool PathExists(const char* path) {
    std::string resolved = ResolvePath(path);
    return !resolved.empty() && Exists(resolved);
}

// Returns null without touching the disk when path or mode is null. ResolvePath never creates
// anything, so a missing folder in the path makes fopen fail as usual.
FILE* ZdFileOpen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    std::string resolved = ResolvePath(path);
    if (resolved.empty()) return nullptr;
    return fopen(resolved.c_str(), mode);
}

// For example, "/opt/app/bin/tool" gives "/opt/app/bin" and "/tool" gives "/"; when readlink
// fails, "." is returned.
std::string ZdExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink does not terminate its output, so one byte is kept back for the terminator.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return ".";
    buffer[n] = 0;
    std::string exe(buffer);
    size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

std::string CurrentFolderPath() {
    char buffer[PATH_MAX];
    // getcwd fails, for instance, when the current folder was removed or its path does not fit the
    // buffer.
    if (getcwd(buffer, sizeof(buffer))) return buffer;
    // A folder removed while current still has the path it had, which the kernel marks.
    ssize_t n = readlink("/proc/self/cwd", buffer, sizeof(buffer) - 1);
    if (n <= 0) return std::string();
    buffer[n] = 0;
    std::string path(buffer);
    // The kernel's mark is stripped: "/home/u/old (deleted)" gives "/home/u/old".
    const std::string removed = " (deleted)";
    if (path.size() > removed.size() &&
        path.compare(path.size() - removed.size(), removed.size(), removed) == 0)
        path.erase(path.size() - removed.size());
    // Only an absolute path is accepted; anything else gives "".
    return path[0] == '/' ? path : std::string();
}

namespace {

bool IsFolderPath(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's home folder, or the root when there is none.
std::string HomeFolder() {
    // HOME counts only when it is absolute and names an existing folder; otherwise the password
    // entry's folder is tried, then "/".
    const char* home = getenv("HOME");
    if (home && home[0] == '/' && IsFolderPath(home)) return home;
    const passwd* user = getpwuid(getuid());
    if (user && user->pw_dir && IsFolderPath(user->pw_dir)) return user->pw_dir;
    return "/";
}

} // namespace

// Relative or empty input is made absolute from the current folder; with no current folder, home
// is returned at once. Trailing slashes are stripped (the root keeps its own), then the path
// climbs one part at a time until a folder exists. "/a/b/c" with only "/a" present gives "/a"; if
// "/a" is gone too, the climb reaches "/" and home is returned.
std::string NearestExistingFolder(const char* folder) {
    std::string path = ResolvePath(folder ? folder : "");
    if (path.empty() || path[0] != '/') {
        const std::string current = CurrentFolderPath();
        if (current.empty()) return HomeFolder();
        path = path.empty() ? current : current + "/" + path;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    bool gone = false;
    while (!IsFolderPath(path)) {
        gone = true;
        const size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        // The root ends the climb even when it did not stat as a folder.
        if (path == "/") break;
    }
    // Only the root is left of a folder that is gone: the user's home is nearer to the user.
    return gone && path == "/" ? HomeFolder() : path;
}

// The folder as given is tried first, so an existing folder is entered without climbing.
// SetCurrentDirectory resolves the case itself.
bool EnterNearestFolder(const char* folder) {
    return SetCurrentDirectory(folder) ||
           SetCurrentDirectory(NearestExistingFolder(folder).c_str());
}

// Every output starts empty, so a part the path lacks stays "", and any output may be null and is
// skipped. Both separators count, dir keeps its trailing separator, and ext keeps its dot:
// "C:\maps\a.b.txt" gives "C:", "\maps\", "a.b" and ".txt". dir, fname and ext are cut to one byte
// less than _MAX_DIR, _MAX_FNAME and _MAX_EXT.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    if (drive) drive[0] = 0;
    if (dir) dir[0] = 0;
    if (fname) fname[0] = 0;
    if (ext) ext[0] = 0;
    if (!path) return;
    const char* p = path;
    if (std::isalpha((unsigned char)p[0]) && p[1] == ':') {
        if (drive) {
            drive[0] = p[0];
            drive[1] = ':';
            drive[2] = 0;
        }
        p += 2;
    }
    const char* lastSep = nullptr;
    for (const char* q = p; *q; ++q)
        if (IsSeparator(*q)) lastSep = q;
    const char* base = lastSep ? lastSep + 1 : p;
    if (dir && lastSep) {
        size_t n = std::min<size_t>((size_t)(base - p), _MAX_DIR - 1);
        memcpy(dir, p, n);
        dir[n] = 0;
    }
    // strrchr looks only at the base, so a dot in a folder name is never taken as the extension;
    // ".cfg" gives an empty fname and ext ".cfg".
    const char* dot = strrchr(base, '.');
    size_t nameLen = dot ? (size_t)(dot - base) : strlen(base);
    if (fname) {
        size_t n = std::min<size_t>(nameLen, _MAX_FNAME - 1);
        memcpy(fname, base, n);
        fname[n] = 0;
    }
    if (ext && dot) snprintf(ext, _MAX_EXT, "%s", dot);
}

// Only the drive's first character is used. A dir without a closing separator gets '/' when dir
// contains any '/', else '\', and a missing dot is added before ext: ("C", "maps", "a", "txt")
// gives "C:maps\a.txt". The result is cut to _MAX_PATH - 1 bytes.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
    if (!path) return;
    std::string out;
    if (drive && drive[0]) {
        out += drive[0];
        out += ':';
    }
    if (dir && dir[0]) {
        out += dir;
        if (!IsSeparator(out.back())) out += strchr(dir, '/') ? '/' : '\\';
    }
    if (fname) out += fname;
    if (ext && ext[0]) {
        if (ext[0] != '.') out += '.';
        out += ext;
    }
    size_t n = std::min<size_t>(out.size(), _MAX_PATH - 1);
    memcpy(path, out.data(), n);
    path[n] = 0;
}

// With a null buffer, a new one is malloc'ed that is at least maxlen bytes and fits the path; the
// caller frees it. A caller's buffer too short for the path and its terminator sets errno to
// ERANGE and gives null.
char* _getcwd(char* buffer, int maxlen) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) return nullptr;
    size_t len = strlen(cwd);
    if (!buffer) {
        size_t size = std::max<size_t>(len + 1, maxlen > 0 ? (size_t)maxlen : 0);
        buffer = (char*)malloc(size);
        if (!buffer) return nullptr;
    } else if (maxlen <= 0 || len + 1 > (size_t)maxlen) {
        errno = ERANGE;
        return nullptr;
    }
    memcpy(buffer, cwd, len + 1);
    return buffer;
}

// Resolving first lets a Windows-style or wrong-case folder name be entered. Null input or a
// failed chdir gives -1; when chdir fails, errno is set by it.
int _chdir(const char* dirname) {
    std::string resolved = ResolvePath(dirname);
    if (resolved.empty()) return -1;
    return chdir(resolved.c_str()) == 0 ? 0 : -1;
}

// There is one file system here; it answers as drive C.
int _getdrive() { return 3; }

// Any drive from 1 to 26 is accepted and nothing changes, since there is one file system.
int _chdrive(int drive) { return drive >= 1 && drive <= 26 ? 0 : -1; }

// Drive 0 is accepted as well; every accepted drive reports the same current folder.
char* _getdcwd(int drive, char* buffer, int maxlen) {
    if (drive < 0 || drive > 26) return nullptr;
    return _getcwd(buffer, maxlen);
}

// Compares the bytes after tolower, stopping at the first difference or where both strings end
// together (ca == cb == 0): ("abc", "ABD") gives 'c' - 'd' = -1.
int _stricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = std::tolower((unsigned char)*a), cb = std::tolower((unsigned char)*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Looks at no more than count bytes and stops early at a shared terminator; count 0 gives 0.
int _strnicmp(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int ca = std::tolower((unsigned char)a[i]), cb = std::tolower((unsigned char)b[i]);
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

// The string is changed in place; a null s is returned as it came.
char* _strupr(char* s) {
    for (char* p = s; p && *p; ++p) *p = (char)std::toupper((unsigned char)*p);
    return s;
}

char* _strlwr(char* s) {
    for (char* p = s; p && *p; ++p) *p = (char)std::tolower((unsigned char)*p);
    return s;
}

// A '*' records itself and the current name position. On a mismatch the pattern restarts just
// after the star and the name one byte further on, so the star absorbs one more character each
// time. "a*c" against "abbc" fails at "bbc" and "bc" and matches at "c".
bool WildcardMatch(const char* pattern, const char* name) {
    // Iterative match with one back-track point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   std::tolower((unsigned char)*pattern) == std::tolower((unsigned char)*name)) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // "*.*" also matches names without a dot, as on Windows.
    if (pattern[0] == '.' && pattern[1] == '*' && pattern[2] == 0) return true;
    // The name is used up, so a match needs the pattern used up as well: "a?" fails against "a".
    return *pattern == 0;
}

// Only the folder part is resolved; the last part is a pattern tested against every name in that
// folder, so wildcards work only in the last part. A pattern with no slash lists the current
// folder, and the results keep the folder's sorted order.
std::vector<std::string> ListMatchingNames(const char* pattern) {
    std::vector<std::string> out;
    if (!pattern) return out;
    std::string p(pattern);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && std::isalpha((unsigned char)p[0]) && p[1] == ':') p.erase(0, 2);
    size_t slash = p.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string resolvedFolder = folder.empty() ? "" : ResolvePath(folder.c_str());
    for (const std::string& name : ReadFolder(resolvedFolder))
        if (WildcardMatch(namePattern.c_str(), name.c_str())) out.push_back(name);
    return out;
}

// The handle is a heap FindState cast to HANDLE, to be given back through FindClose. With no match
// the state is freed and INVALID_HANDLE_VALUE is returned; otherwise the first entry is filled at
// once and next points at the second.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data) {
    if (!pattern || !data) return INVALID_HANDLE_VALUE;
    auto* state = new FindState;
    std::string p(pattern);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && std::isalpha((unsigned char)p[0]) && p[1] == ':') p.erase(0, 2);
    size_t slash = p.find_last_of('/');
    // The folder is resolved as ListMatchingNames resolves it, so FillFindData can stat each
    // listed name.
    state->folder = slash == std::string::npos ? "" : ResolvePath(p.substr(0, slash + 1).c_str());
    state->names = ListMatchingNames(pattern);
    if (state->names.empty()) {
        delete state;
        return INVALID_HANDLE_VALUE;
    }
    FillFindData(*state, state->names[0], data);
    state->next = 1;
    return (HANDLE)state;
}

BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data) {
    if (!find || find == INVALID_HANDLE_VALUE || !data) return FALSE;
    auto* state = (FindState*)find;
    // Past the last name it gives FALSE and leaves data untouched.
    if (state->next >= state->names.size()) return FALSE;
    FillFindData(*state, state->names[state->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!find || find == INVALID_HANDLE_VALUE) return FALSE;
    // The handle must not be used after this.
    delete (FindState*)find;
    return TRUE;
}

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    std::string resolved = ResolvePath(path);
    if (resolved.empty()) return FALSE;
    // The 0777 mode is reduced by the process umask. Only the last part is created, so a missing
    // parent makes it fail.
    return mkdir(resolved.c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL RemoveDirectory(LPCSTR path) {
    std::string resolved = ResolvePath(path);
    if (resolved.empty()) return FALSE;
    return rmdir(resolved.c_str()) == 0 ? TRUE : FALSE;
}

// Folders are refused. The copy runs through the ZdReplacement calls in order: open for dst, copy
// from the source, and commit only when every earlier step succeeded.
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    std::string src = ResolvePath(from), dst = ResolvePath(to);
    if (src.empty() || dst.empty() || IsDirectory(src)) return FALSE;
    if (failIfExists && Exists(dst)) return FALSE;
    FILE* in = fopen(src.c_str(), "rb");
    if (!in) return FALSE;
    ZdReplacement copy;
    bool ok = ZdReplacementOpen(&copy, dst.c_str());
    // The copy has the source's permissions, as the Windows call gives it the source's attributes.
    struct stat st;
    // Masking with 07777 keeps the permission bits and drops the file type.
    if (ok && fstat(fileno(in), &st) == 0) fchmod(fileno(copy.file), st.st_mode & 07777);
    ok = ok && ZdReplacementCopy(&copy, in);
    fclose(in);
    if (ok) ok = ZdReplacementCommit(&copy);
    // Runs whether the commit happened or not.
    ZdReplacementAbandon(&copy);
    return ok ? TRUE : FALSE;
}

BOOL DeleteFile(LPCSTR path) {
    std::string resolved = ResolvePath(path);
    // Folders are refused, so only files are unlinked; a folder needs RemoveDirectory.
    if (resolved.empty() || IsDirectory(resolved)) return FALSE;
    return unlink(resolved.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to) {
    return ZdMoveToFreeName(from, to) ? TRUE : FALSE;
}

// Only the directory, archive and read-only bits are ever set. A path that resolves to nothing or
// fails stat gives INVALID_FILE_ATTRIBUTES; stat follows links, so a link reports its target.
DWORD GetFileAttributes(LPCSTR path) {
    std::string resolved = ResolvePath(path);
    struct stat st;
    if (resolved.empty() || stat(resolved.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // A file is read-only as the replacement judges it; a folder by its own mark.
    if (S_ISDIR(st.st_mode) ? !(st.st_mode & S_IWUSR) : ZdFileIsReadOnly(resolved.c_str()))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Read-only clears all three write bits; clearing it adds back only the owner's. With the mark,
// 0644 gives 0444; without it, 0444 gives 0644.
BOOL SetFileAttributes(LPCSTR path, DWORD attributes) {
    std::string resolved = ResolvePath(path);
    struct stat st;
    if (resolved.empty() || stat(resolved.c_str(), &st) != 0) return FALSE;
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= (mode_t) ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    return chmod(resolved.c_str(), mode) == 0 ? TRUE : FALSE;
}

// Gives the length without the terminator when the path fits. When the buffer is null or too small
// it gives the size needed with the terminator: "/home/u" into 4 bytes gives 8. A failed getcwd
// gives 0.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) return 0;
    DWORD len = (DWORD)strlen(cwd);
    if (!buffer || size < len + 1) return len + 1;
    memcpy(buffer, cwd, len + 1);
    return len;
}

BOOL SetCurrentDirectory(LPCSTR path) { return _chdir(path) == 0 ? TRUE : FALSE; }

// The module is ignored; the path is always the running executable's. The path is cut to size - 1
// bytes, and the count returned leaves out the terminator.
DWORD GetModuleFileName(HMODULE, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
        buffer[0] = 0;
        return 0;
    }
    exe[n] = 0;
    snprintf(buffer, size, "%s", exe);
    return (DWORD)std::min<size_t>((size_t)n, size - 1);
}
