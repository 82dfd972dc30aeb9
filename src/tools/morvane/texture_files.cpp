#include "tools/morvane/texture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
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
    if (!written)
        return target + " could not be written: " +
               ZdReplacementFailure(target.c_str(), errno ? errno : EIO);
    std::vector<char> back;
    if (!ReadWhole(target, &back) || back != bytes) {
        remove(ResolvePath(target.c_str()).c_str());
        return target + " did not read back as it was written: the disk may be failing";
    }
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
    const bool there = PathExists(target.c_str());
    if (!there) {
        // the file as the texture names it: from the start folder the table loads from
        std::vector<char> bytes;
        const std::string source =
            std::string(zdTextures.textureFolder ? zdTextures.textureFolder : "") + record->name;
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
