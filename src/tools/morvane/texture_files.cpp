#include "tools/morvane/texture_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "tools/morvane/material_model.h"

namespace {

bool ReadWhole(const std::string& path, std::vector<char>* bytes) {
    FILE* file = ZdFileOpen(path.c_str(), "rb");
    if (!file) return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

bool Rename(ZD_TEXTURE* record, const std::string& name) {
    char* copy = (char*)ZD_MALLOC(name.size() + 1);
    if (!copy) return false;
    memcpy(copy, name.c_str(), name.size() + 1);
    ZD_FREE(record->name);
    record->name = copy;
    return true;
}

} // namespace

int CopyTextureToLocal(int texture, const char* folder) {
    if (texture < 0 || texture >= zdTextures.textureCapacity) return 0;
    ZD_TEXTURE* record = &zdTextures.textureTable[texture];
    if (!record->name) return 0;
    char drive[_MAX_DRIVE], dir[_MAX_DIR], file[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(record->name, drive, dir, file, extension);
    const std::string local = std::string(file) + extension;
    std::string target = folder && folder[0] ? folder : ".";
    if (target.back() != '/' && target.back() != '\\') target += '/';
    target += local;
    if (PathExists(target.c_str())) {
        Rename(record, local);
        return 0;
    }
    // the file as the texture names it: from the start folder the table loads from
    std::vector<char> bytes, written;
    const std::string source =
        std::string(zdTextures.textureFolder ? zdTextures.textureFolder : "") + record->name;
    if (!ReadWhole(source, &bytes)) return 0;
    ZdReplacement replacement;
    if (!ZdReplacementOpen(&replacement, target.c_str())) return 0;
    if (!ZdReplacementWrite(&replacement, bytes.data(), bytes.size())) {
        ZdReplacementAbandon(&replacement);
        return 0;
    }
    if (!ZdReplacementCommit(&replacement)) return 0;
    if (!ReadWhole(target, &written) || written != bytes) {
        remove(ResolvePath(target.c_str()).c_str());
        return 0;
    }
    return Rename(record, local) ? 1 : 0;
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
