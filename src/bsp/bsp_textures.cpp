// Lightmaps, level textures and shader frames of BSP models.
#include "bsp/bsp_textures.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/files/library_handlers.h"
#include "engine/images/jpeg_files.h"
#include "engine/images/tga_reader.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/files.h"

namespace {

constexpr int kLightmapBytes = BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE * 4;
// A prefix match leaves out this many characters at the end of the name.
constexpr size_t kPrefixDrop = 3;

void SetLoadOptions(int stage, int format) {
    ZD_SetTextureStage(stage);
    ZD_SetTextureFormat(format);
    ZD_SetTextureMultiFlag(1);
    zdSettings.mipmapLevels = -1;
}

// Makes the level-texture folder current; false when it cannot be entered.
bool EnterLevelTextures() {
    ZD_SwitchToStartPath();
    return _chdir(BSP_LEVEL_TEXTURE_FOLDER) == 0;
}

// The name without folder and extension.
std::string StemOf(const std::string& file) {
    const size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// The first listed file of the pattern whose stem passes the test.
template <typename Test> std::string FirstListed(const char* pattern, Test test) {
    for (const std::string& file : ListMatchingNames(pattern))
        if (test(StemOf(file)) && ZD_FileExists(file.c_str())) return file;
    return "";
}

} // namespace

BSP_TEXTURE_OPTIONS SaveBspTextureOptions() {
    return {zdTextures.textureFormatOption, zdTextures.textureStageOption,
            zdTextures.textureMultiOption, zdSettings.mipmapLevels};
}

void RestoreBspTextureOptions(const BSP_TEXTURE_OPTIONS& o) {
    ZD_SetTextureFormat(o.format);
    ZD_SetTextureStage(o.stage);
    ZD_SetTextureMultiFlag(o.multi);
    zdSettings.mipmapLevels = o.mipmapLevels;
}

const char* BspBaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

void SwapRedBlue(uint8_t* pixels, int width, int height) {
    const int64_t count = (int64_t)width * height;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
}

void LoadBspLightmaps(BSP_MODEL* m) {
    SetLoadOptions(1, zdTextureFormats.formatRGBA8888 >= 0 ? ZD_TEXFMT_ARGB_8888 : 0);
    for (int32_t i = 0; i < m->lightmapCount; ++i) {
        ZD_CountWorkSteps(1);
        m->lightmapTextures[i] = -1;
        char name[32];
        snprintf(name, sizeof name, "%slm%d.tga", m->prefix, (int)i);
        // A lightmap the package does not hold is not worth opening the package for.
        if (ZD_LibraryEntrySize(name) <= 0) continue;
        ZD_MEMFILE* file = ZD_MemFileOpen(name);
        if (!file) continue;
        int width = 0, height = 0;
        uint8_t* pixels = ZD_DecodeTGA(file, &width, &height);
        if (pixels) ZD_FREE(pixels);
        // The dynamic lights write whole 128 x 128 images; another size keeps its texture only.
        if (pixels && width == BSP_LIGHTMAP_SIZE && height == BSP_LIGHTMAP_SIZE)
            m->lightmaps[i].file = file;
        else
            ZD_MemFileClose(file);
        if (pixels) m->lightmapTextures[i] = ZDGFX_LoadTexture(name);
    }
}

bool DecodeBspLightmap(BSP_LIGHTMAP* lm) {
    if (lm->pixels && lm->working) return true;
    if (!lm->file) return false;
    ZD_MemFileSeek(lm->file, 0, 0);
    int width = 0, height = 0;
    uint8_t* pixels = ZD_DecodeTGA(lm->file, &width, &height);
    uint8_t* working = pixels ? (uint8_t*)ZD_MALLOC(kLightmapBytes) : nullptr;
    if (!working || width != BSP_LIGHTMAP_SIZE || height != BSP_LIGHTMAP_SIZE) {
        if (pixels) ZD_FREE(pixels);
        if (working) ZD_FREE(working);
        return false;
    }
    SwapRedBlue(pixels, width, height);
    memcpy(working, pixels, kLightmapBytes);
    lm->pixels = pixels;
    lm->working = working;
    return true;
}

void ReleaseBspLightmapCopies(BSP_LIGHTMAP* lm) {
    if (lm->pixels) ZD_FREE(lm->pixels);
    if (lm->working) ZD_FREE(lm->working);
    lm->pixels = lm->working = nullptr;
}

int FindLevelTexture(const char* name, char* fileName, size_t size) {
    if (size > 0) fileName[0] = 0;
    const std::string base = BspBaseName(name);
    std::string found;
    if (!base.empty() && ZD_FileExists(base.c_str())) found = base;
    for (const char* pattern : {"*.tga", "*.jpg"}) {
        if (!found.empty() || base.empty()) break;
        found = FirstListed(pattern, [&](const std::string& stem) { return stem == base; });
    }
    // A name of 3 characters would leave an empty prefix that takes any file: it is matched
    // whole, as the shorter names are.
    const size_t prefix = base.size() > kPrefixDrop ? base.size() - kPrefixDrop : base.size();
    for (const char* pattern : {"*.tga", "*.jpg"}) {
        if (!found.empty() || prefix == 0) break;
        found = FirstListed(pattern, [&](const std::string& stem) {
            return stem.compare(0, prefix, base, 0, prefix) == 0 && stem.size() >= prefix;
        });
    }
    if (found.empty() || found.size() >= size) return 0;
    memcpy(fileName, found.c_str(), found.size() + 1);
    return 1;
}

void LoadShaderFrames(int entry) {
    if (entry < 0 || entry >= BSP_MAX_SHADERS || !bspEngine.shaders.entries[entry].shader) return;
    BSP_COMPILED_SHADER* shader = bspEngine.shaders.entries[entry].shader;
    char saved[_MAX_PATH];
    const bool hadFolder = _getcwd(saved, sizeof saved) != nullptr;
    for (uint32_t s = 0; s < shader->stageCount && s < SHADER_MAX_STAGES; ++s) {
        SHADER_STAGE& stage = shader->stages[s];
        for (int32_t f = 0; f < stage.frameCount && f < SHADER_MAX_FRAMES; ++f) {
            SetLoadOptions(0, ZD_TEXFMT_ARGB_4444);
            char file[_MAX_PATH];
            int texture = 0;
            if (EnterLevelTextures() && FindLevelTexture(stage.frameNames[f], file, sizeof file)) {
                texture = ZDGFX_LoadTexture(file);
                if (texture < 0) texture = 0;
            }
            stage.frameTextures[f] = texture;
        }
    }
    if (hadFolder) _chdir(saved);
}

int FindBspShader(const char* name) {
    const int32_t i = FindBspShaderEntry(name);
    if (i < 0) return -1;
    BSP_SHADER& e = bspEngine.shaders.entries[i];
    if (!e.loaded) {
        LoadShaderFrames(i);
        e.loaded = 1;
    }
    return i;
}

void LoadBspTextures(BSP_MODEL* m) {
    std::vector<int32_t> failed;
    char saved[_MAX_PATH];
    const bool hadFolder = _getcwd(saved, sizeof saved) != nullptr;
    for (int32_t i = 0; i < m->shaderCount; ++i) {
        SetLoadOptions(0, 0);
        m->shaderEntries[i] = BSP_PLAIN_TEXTURE;
        m->shaderTextures[i] = 0;
        const char* name = m->shaders[i].name;
        const int entry = FindBspShader(name);
        if (entry >= 0) {
            m->shaderEntries[i] = entry;
            const BSP_COMPILED_SHADER* shader = bspEngine.shaders.entries[entry].shader;
            m->shaderTextures[i] = shader ? shader->stages[0].frameTextures[0] : 0;
            continue;
        }
        char file[_MAX_PATH];
        if (!EnterLevelTextures() || !FindLevelTexture(name, file, sizeof file)) continue;
        m->shaderTextures[i] = ZDGFX_LoadTexture(file);
        if (m->shaderTextures[i] < 0) failed.push_back(i);
        char bump[_MAX_PATH];
        snprintf(bump, sizeof bump, "%s_b.pcx", BspBaseName(name));
        if (zdTextureFormats.formatU8V8 >= 0 && ZD_FileExists(bump)) {
            SetLoadOptions(1, ZD_TEXFMT_BUMPMAP_U8V8);
            ZDGFX_LoadTexture(bump);
            SetLoadOptions(0, 0);
        }
    }
    if (hadFolder) _chdir(saved);
    // The log belongs in the folder the load started in, not in the texture folder.
    if (zdSettings.verbose)
        for (int32_t i : failed) ZD_Log("Texture not found: %s", m->shaders[i].name);
}
