// Lightmaps, level textures and shader frames of BSP models.
#include "bsp/bsp_textures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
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

constexpr size_t kGone = SIZE_MAX;

// The files of one wildcard pattern in a folder, as listed, with their base names in byte order
// (ties in listed order) and a tree of the first listed file over each run of them: the first
// listed file of a base name, or of a start of one, is found without a walk over the folder.
struct ListedFiles {
    std::vector<std::string> names;
    std::vector<std::string> stems;
    std::vector<size_t> places; // of each stem's file in `names`
    std::vector<size_t> first;  // 2 x stems: leaves from stems.size() on, kGone once passed over
};

// Of two stems (kGone: none), the one whose file is listed first.
size_t Earlier(const ListedFiles& files, size_t a, size_t b) {
    if (a == kGone) return b;
    if (b == kGone) return a;
    return files.places[a] < files.places[b] ? a : b;
}

// Lists the files of a wildcard pattern in the current folder.
void ListFiles(ListedFiles* files, const char* pattern) {
    files->names = ListMatchingNames(pattern);
    const size_t n = files->names.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::vector<std::string> stems(n);
    for (size_t i = 0; i < n; ++i) stems[i] = StemOf(files->names[i]);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return stems[a] < stems[b]; });
    files->stems.resize(n);
    files->places = order;
    for (size_t i = 0; i < n; ++i) files->stems[i] = std::move(stems[order[i]]);
    files->first.assign(2 * n, kGone);
    for (size_t i = 0; i < n; ++i) files->first[n + i] = i;
    for (size_t k = n; k-- > 1;)
        files->first[k] = Earlier(*files, files->first[2 * k], files->first[2 * k + 1]);
}

// Of the stems [lo, hi), the one whose file is listed first and can be opened, or kGone; those
// that cannot are passed over for the rest of the search.
size_t FirstFile(ListedFiles& files, size_t lo, size_t hi) {
    const size_t n = files.stems.size();
    for (;;) {
        size_t best = kGone;
        for (size_t l = lo + n, h = hi + n; l < h; l >>= 1, h >>= 1) {
            if (l & 1) best = Earlier(files, best, files.first[l++]);
            if (h & 1) best = Earlier(files, best, files.first[--h]);
        }
        if (best == kGone || ZD_FileExists(files.names[files.places[best]].c_str())) return best;
        files.first[n + best] = kGone;
        for (size_t k = (n + best) / 2; k >= 1; k /= 2)
            files.first[k] = Earlier(files, files.first[2 * k], files.first[2 * k + 1]);
    }
}

// The first listed file whose base name is `stem`, or "".
std::string FirstOfStem(ListedFiles& files, const std::string& stem) {
    const auto run = std::equal_range(files.stems.begin(), files.stems.end(), stem);
    const size_t found = FirstFile(files, (size_t)(run.first - files.stems.begin()),
                                   (size_t)(run.second - files.stems.begin()));
    return found == kGone ? std::string() : files.names[files.places[found]];
}

// The first listed file whose base name starts with `start`, or "".
std::string FirstOfStart(ListedFiles& files, const std::string& start) {
    const auto lo = std::lower_bound(files.stems.begin(), files.stems.end(), start);
    const auto hi = std::partition_point(lo, files.stems.end(), [&](const std::string& stem) {
        return stem.compare(0, start.size(), start) == 0;
    });
    const size_t found =
        FirstFile(files, (size_t)(lo - files.stems.begin()), (size_t)(hi - files.stems.begin()));
    return found == kGone ? std::string() : files.names[files.places[found]];
}

// The level-texture folder as one load sees it: its .tga and .jpg files, listed once.
struct LevelTextureSearch {
    dev_t device = 0;
    ino_t inode = 0;
    ListedFiles tga, jpg;
};

// Lists the current folder for a search; false when it cannot be looked at.
bool ListLevelTextures(LevelTextureSearch* search) {
    struct stat st;
    if (stat(".", &st) != 0) return false;
    search->device = st.st_dev;
    search->inode = st.st_ino;
    ListFiles(&search->tga, "*.tga");
    ListFiles(&search->jpg, "*.jpg");
    return true;
}

// The search of the load under way, while it lasts.
LevelTextureSearch* loadSearch;

// The load's search when the current folder is the one it listed, else null.
LevelTextureSearch* LoadSearchHere() {
    struct stat st;
    if (!loadSearch || stat(".", &st) != 0) return nullptr;
    return st.st_dev == loadSearch->device && st.st_ino == loadSearch->inode ? loadSearch : nullptr;
}

// The file a name resolves to in a search's folder (the current folder), or "".
std::string SearchLevelTexture(LevelTextureSearch& search, const std::string& base) {
    if (base.empty()) return "";
    if (ZD_FileExists(base.c_str())) return base;
    for (ListedFiles* files : {&search.tga, &search.jpg}) {
        std::string found = FirstOfStem(*files, base);
        if (!found.empty()) return found;
    }
    // A name of 3 characters would leave an empty prefix that takes any file: it is matched
    // whole, as the shorter names are.
    const size_t prefix = base.size() > kPrefixDrop ? base.size() - kPrefixDrop : base.size();
    for (ListedFiles* files : {&search.tga, &search.jpg}) {
        std::string found = FirstOfStart(*files, base.substr(0, prefix));
        if (!found.empty()) return found;
    }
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
    if (LevelTextureSearch* search = LoadSearchHere()) {
        found = SearchLevelTexture(*search, base);
    } else {
        // On its own, a search reads the folder once as well.
        ZdHeldFolder folder(".");
        LevelTextureSearch own;
        if (ListLevelTextures(&own)) found = SearchLevelTexture(own, base);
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
    // Every name is looked for again from the start folder: both folders are read once for the
    // whole load, and again by the next load, which may find other files.
    ZD_SwitchToStartPath();
    ZdFolderListing* startFolder = ZdHoldFolderListing(".");
    ZdFolderListing* textureFolder = nullptr;
    LevelTextureSearch search;
    if (EnterLevelTextures()) {
        textureFolder = ZdHoldFolderListing(".");
        if (ListLevelTextures(&search)) loadSearch = &search;
    }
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
    loadSearch = nullptr;
    ZdReleaseFolderListing(textureFolder);
    ZdReleaseFolderListing(startFolder);
    if (hadFolder) _chdir(saved);
    // The log belongs in the folder the load started in, not in the texture folder.
    if (zdSettings.verbose)
        for (int32_t i : failed) ZD_Log("Texture not found: %s", m->shaders[i].name);
}
