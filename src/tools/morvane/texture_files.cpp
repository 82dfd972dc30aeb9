#include "tools/morvane/texture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/textures/texture_table.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "tools/morvane/material_model.h"

namespace {

// The whole file; false with errno at the reason when it cannot be read.
bool ReadWhole(const std::string& path, std::vector<char>* bytes) {
    FILE* file = ZdFileOpen(path.c_str(), "rb");
    if (!file) return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    const bool failed = ferror(file) != 0;
    const int why = errno ? errno : EIO;
    fclose(file);
    if (failed) errno = why;
    return !failed;
}

// Writes the bytes as the file `target` (which is not there yet); the reason when that fails,
// else empty.
std::string WriteCopy(const std::string& target, const std::vector<char>& bytes) {
    errno = 0;
    ZdReplacement replacement;
    bool written = ZdReplacementOpen(&replacement, target.c_str());
    if (written && !ZdReplacementWrite(&replacement, bytes.data(), bytes.size())) {
        const int why = errno;
        ZdReplacementAbandon(&replacement);
        errno = why;
        written = false;
    }
    if (written) written = ZdReplacementCommit(&replacement);
    if (!written) {
        // Named as the file that could not be written: a link left where the copy goes is
        // written through, and the disk that refused is the one its file lies on.
        const int why = errno ? errno : EIO;
        std::string file = ZdReplacementTarget(target.c_str());
        if (file.empty()) file = target;
        return file + " could not be written: " + ZdReplacementFailure(file.c_str(), why);
    }
    std::vector<char> back;
    if (!ReadWhole(target, &back) || back != bytes) {
        remove(ResolvePath(target.c_str()).c_str());
        return target + " did not read back as it was written: the disk may be failing";
    }
    return "";
}

// Whether two paths name the very same file (the same one through a link, another case on a
// drive that ignores case, another folder path).
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(ResolvePath(a.c_str()).c_str(), &first) == 0 &&
           stat(ResolvePath(b.c_str()).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Whether the file already at `target` is the texture's own picture: the same file, or a copy
// of the same bytes. When it is not, or when that cannot be told, the reason naming both files.
std::string SamePicture(const std::string& source, const std::string& target) {
    if (SameFile(source, target)) return "";
    const std::string there = StoredPath(target.c_str());
    std::vector<char> ours, theirs;
    errno = 0;
    if (!ReadWhole(source, &ours))
        return source + " could not be read: " + strerror(errno ? errno : EIO) + ", so " + there +
               ", which is already there, cannot be told to be the same picture";
    struct stat link, file;
    if (lstat(there.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        stat(there.c_str(), &file) != 0)
        return there + " is already there, a link to " + ZdReplacementTarget(there.c_str()) +
               ", which is not there; it cannot be told to be the same picture as " + source;
    errno = 0;
    if (!ReadWhole(target, &theirs))
        return there + " is already there and could not be read: " + strerror(errno ? errno : EIO) +
               ", so it cannot be told to be the same picture as " + source;
    if (ours != theirs)
        return there + " is already there and is another picture than " + source +
               ", which the texture names; rename one of them to copy it";
    return "";
}

} // namespace

int CopyTextureToLocal(int texture, const char* folder, std::string* why) {
    std::string failure;
    if (!why) why = &failure;
    why->clear();
    if (!LoadedTexture(texture)) return 0;
    const ZD_TEXTURE* record = &zdTextures.textureTable[texture];
    char drive[_MAX_DRIVE], dir[_MAX_DIR], file[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(record->name, drive, dir, file, extension);
    const std::string local = std::string(file) + extension;
    std::string target = folder && folder[0] ? folder : ".";
    if (target.back() != '/' && target.back() != '\\') target += '/';
    target += local;
    // the file as the texture names it: from the start folder the table loads from
    const std::string source =
        std::string(zdTextures.textureFolder ? zdTextures.textureFolder : "") + record->name;
    const bool there = PathExists(target.c_str());
    if (there) {
        // The local name would name the file beside the model: only the texture's own picture
        // may take it, else the model would show another picture after its next open.
        *why = SamePicture(source, target);
        if (!why->empty()) return 0;
    } else {
        std::vector<char> bytes;
        errno = 0;
        if (!ReadWhole(source, &bytes)) {
            *why = source + " could not be read: " + strerror(errno ? errno : EIO);
            return 0;
        }
        *why = WriteCopy(target, bytes);
        if (!why->empty()) return 0;
    }
    // Through the table, which files the texture under its new name for every later lookup.
    if (!ZD_RenameTexture(texture, local.c_str())) {
        *why = "The texture could not be renamed " + local + ": out of memory";
        return 0;
    }
    return there ? 0 : 1;
}

int ReplaceTextureImage(int index, const char* file) {
    const bool had = LoadedTexture(index);
    const ZD_TEXTURE old = had ? zdTextures.textureTable[index] : ZD_TEXTURE{};
    ZD_SetTextureStage(old.stage);
    ZD_SetTextureFormat(old.format);
    int loaded;
    if (had && _stricmp(old.name, file) == 0) {
        loaded = ReloadTextureWithStage(index, old.stage, old.format);
    } else {
        loaded = ZDGFX_LoadTexture(file);
        if (loaded >= 0 && had && loaded != index) {
            ZDGFX_FreeTexture(index);
            ZD_DeleteTextureIndex(index);
            RemapTexture(index, loaded);
        }
    }
    if (loaded >= 0) zdTextures.textureTable[loaded].multiTexture = old.multiTexture;
    return loaded;
}
