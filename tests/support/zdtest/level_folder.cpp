// The level-folder builder.
#include "zdtest/level_folder.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/files/package_writer.h"
#include "engine/images/jpeg_files.h"
#include "engine/scene/light.h"
#include "level/drawing/level_frame.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/terrain/terrain_geometry.h"
#include "level/terrain/tile_map.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

// Fills a fixed text field, always terminated.
void CopyText(char* field, size_t size, const std::string& text) {
    // snprintf writes at most size - 1 characters and then a NUL, so a longer text is cut:
    // "Boulders" into a 6-byte field keeps "Bould".
    snprintf(field, size, "%s", text.c_str());
}

// A 16 x 16 TGA of one colour.
std::string IconBytes() {
    TgaBuilder tga(16, 16, 24);
    // One call per pixel: 16 x 16 = 256 calls fill the image.
    for (int i = 0; i < 256; ++i) tga.Pixel({255, 200, 0, 255});
    return std::string(AsText(tga.bytes));
}

// Writes terrain.lvl of the current folder from the level's settings and objects through the
// level-file writer, with the runtime's own settings and instances put back afterwards.
bool WriteLevelFileOf(const LevelFolder& level) {
    // WriteLevelFile takes only a file name, so what it writes comes from the globals
    // levelSettings and instanceList. They are swapped for the test level's here and restored
    // below whatever the outcome.
    auto kept = std::make_unique<LEVEL_SETTINGS>(levelSettings);
    OBJECT_INSTANCE* keptInstances = instanceList;
    // Cleared, so AppendInstance starts a new list instead of adding to the runtime's instances,
    // which stay in keptInstances.
    instanceList = nullptr;
    NewLevelSettings(&levelSettings);
    // A level without terrain files is marked BSP-only (1), otherwise 0.
    levelSettings.bspOnly = level.terrainFiles ? 0 : 1;
    levelSettings.packageCount = (int32_t)level.packages.size();
    // At most LEVEL_MAX_PACKAGES names are copied into the settings' fixed array.
    for (size_t i = 0; i < level.packages.size() && i < LEVEL_MAX_PACKAGES; ++i)
        CopyText(levelSettings.packages[i], sizeof levelSettings.packages[i],
                 level.packages[i].name);
    // The caller's hook runs after the defaults and the package names, so it can override any of
    // them.
    if (level.settings) level.settings(levelSettings);
    bool made = true;
    for (const LevelObject& o : level.objects) {
        OBJECT_INSTANCE* instance = AppendInstance(&instanceList);
        if (!instance) {
            made = false;
            break;
        }
        CopyText(instance->typeName, sizeof instance->typeName, o.type);
        instance->number = o.number;
        instance->flags = o.flags;
        instance->visibilityClass = o.visibilityClass;
        // LevelObject has no animation speed, so every instance gets 1.
        instance->animationSpeed = 1;
        for (int k = 0; k < 3; ++k) {
            instance->position[k] = o.position[k];
            instance->rotation[k] = o.rotation[k];
            instance->scale[k] = o.scale[k];
        }
        instance->lodMode = o.lodMode;
        instance->physicsMode = o.physicsMode;
        instance->hoverHeight = o.hoverHeight;
        CopyText(instance->eventName, sizeof instance->eventName, o.eventName);
        CopyText(instance->eventTag, sizeof instance->eventTag, o.eventTag);
    }
    // The writer reports success as 1. An earlier failure skips the call through the
    // short-circuit.
    made = made && WriteLevelFile("terrain.lvl") == 1;
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    // The built list has been emptied one instance at a time before the kept list is put back.
    instanceList = keptInstances;
    levelSettings = *kept;
    return made;
}

} // namespace

void NewLevelSettings(LEVEL_SETTINGS* s) {
    *s = LEVEL_SETTINGS{};
    CopyText(s->levelName, sizeof s->levelName, "level");
    s->tileScale = 1024;
    s->heightScale = 24;
    s->visibilityRadius = 32;
    s->fogRed = 0, s->fogGreen = 48, s->fogBlue = 63;
    s->fogNear = 0;
    s->fogFar = 65535;
    s->fogExtra[1] = 65535;
    s->unused[1] = 1;
    s->waterHeight = 400;
    s->waterTextureScale = 150;
    s->skyCubeScale = 10;
    s->fractalMultiplier = 16;
    s->detailScale = 4;
}

std::string DescriptionText(const std::vector<std::string>& lines) {
    std::string text;
    // Each line ends in CRLF, and one more CRLF ends the text: {"A", "B"} gives "A\r\nB\r\n\r\n".
    for (const std::string& line : lines) text += line + "\r\n";
    return text + "\r\n";
}

LevelPackage CubePackage(const std::string& name, const std::string& type, int shading, float size,
                         const std::string& extraDescription) {
    ZdoObject cube = ZdoCubeObject(shading);
    for (ZdoSegment& segment : cube.segments)
        for (ZdoVertex& v : segment.vertices) v.x *= size, v.y *= size, v.z *= size;
    const std::vector<uint8_t> zdo = cube.Build();
    TgaBuilder texture(8, 8, 24);
    for (int i = 0; i < 64; ++i) texture.Pixel({255, 255, 255, 255});
    std::vector<std::string> lines = {"[DESCRIPTION]", "NAME: " + type, "LODMESH1: CUBE.ZDO",
                                      "ICON: ICON.TGA"};
    if (!extraDescription.empty()) lines.push_back(extraDescription);
    lines.push_back("COLLISION_BOTTOMHEIGHT: 0");
    LevelPackage package;
    package.name = name;
    package.entries = {{type.substr(0, 8) + ".FM", DescriptionText(lines)},
                       {"CUBE.ZDO", std::string(zdo.begin(), zdo.end())},
                       {"CUBE.TGA", std::string(AsText(texture.bytes))},
                       {"ICON.TGA", IconBytes()}};
    return package;
}

LevelPackage BspObjectPackage(const std::string& name, const std::string& type,
                              const BspBuilder& bsp, const std::vector<ShaderRecordSpec>& shaders,
                              const std::string& extraDescription) {
    // LODMESH1 names the package file itself, not an entry inside it.
    std::vector<std::string> lines = {"[DESCRIPTION]", "NAME: " + type, "LODMESH1: " + name,
                                      "ICON: ICON.TGA"};
    if (!extraDescription.empty()) lines.push_back(extraDescription);
    const std::vector<uint8_t> data = bsp.Build();
    LevelPackage package;
    package.name = name;
    package.entries = {{type.substr(0, 8) + ".FM", DescriptionText(lines)},
                       {"BSP.DAT", std::string(data.begin(), data.end())},
                       {"ICON.TGA", IconBytes()}};
    if (!shaders.empty()) {
        const std::vector<uint8_t> compiled = BuildShadersDat(shaders);
        package.entries.push_back({"SHADERS.DAT", std::string(compiled.begin(), compiled.end())});
    }
    const std::vector<uint8_t> grey = BspLightmapTga(128, 128, 128);
    // One grey lightmap per bsp.lightmapCount, named from the builder's prefix: prefix "a_" with 2
    // lightmaps gives a_lm0.tga and a_lm1.tga.
    for (uint32_t i = 0; i < bsp.lightmapCount; ++i)
        package.entries.push_back({bsp.prefix + "lm" + std::to_string(i) + ".tga",
                                   std::string(grey.begin(), grey.end())});
    return package;
}

bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::absolute(path, ec);
    const fs::path previous = fs::current_path(ec);
    // AddOrReplacePackageEntry takes only an entry name, so each entry is first written as a file
    // into this scratch folder beside the target, which is made current while entries are added.
    const fs::path scratch = target.parent_path() / (target.filename().string() + ".entries");
    fs::create_directories(scratch, ec);
    // Any old file at the target is deleted before the package is created again.
    remove(target.string().c_str());
    // The package writer works on the global packageFilePath, so the target is copied there before
    // it is created and before entries are added.
    snprintf(packageFilePath, sizeof packageFilePath, "%s", target.string().c_str());
    bool written = CreatePackageFile(packageFilePath) == 1;
    fs::current_path(scratch, ec);
    for (const PackageEntry& entry : entries) {
        WriteFileBytes(entry.name, entry.bytes);
        // Once written is false, later entries are still written as files but no longer added to
        // the package.
        written = written && AddOrReplacePackageEntry(entry.name.c_str()) == 1;
    }
    // The filesystem steps report through ec and never change the result. The caller's folder is
    // restored and the scratch folder removed on every path.
    fs::current_path(previous, ec);
    fs::remove_all(scratch, ec);
    return written;
}

int DefaultLevelHeight(int row, int column) {
    // a = 2π/64, so heights repeat every 64 rows and every 128 columns and stay within 36..156:
    // row 16, column 0 gives 96 + 60 = 156; row 0 gives 96.
    const double a = 6.283185307179586 / 64;
    return (int)std::lround(96 + 60 * std::sin(row * a) * std::cos(column * a * 0.5));
}

int DefaultLevelTile(int row, int column, int side) {
    return TerrainPageTile(row, column, side);
}

uint32_t DefaultLevelTexel(int x, int y) {
    const int pageX = x / TERRAIN_PAGE_SIZE, pageY = y / TERRAIN_PAGE_SIZE;
    // Red and green give the page's column and row, blue a texel pattern: (0, 0) gives 0x0A0A60.
    const uint32_t r = (uint32_t)(pageX * 15 + 10), g = (uint32_t)(pageY * 15 + 10);
    const uint32_t b = (uint32_t)(96 + ((x ^ y) & 63));
    return r << 16 | g << 8 | b;
}

bool WriteHeightTga(const std::string& path, int side, const CellFunction& height) {
    TgaBuilder tga(side, side, 24);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int h = height(r, c);
            // Red holds the height cut to a byte; green is its complement and blue is fixed.
            tga.Pixel({(uint8_t)h, (uint8_t)(255 - h), 7, 255});
        }
    WriteFileBytes(path, AsText(tga.bytes));
    // Success means the file read back has exactly the built size.
    return ReadFileBytes(path).size() == tga.bytes.size();
}

bool WriteTileMapFile(const std::string& path, int side, const CellFunction& tile) {
    std::vector<uint16_t> tiles((size_t)side * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) tiles[(size_t)r * side + c] = (uint16_t)tile(r, c);
    // WriteTileMap takes the map's size from tileMapSizes[0], so slot 0 holds side only for this
    // call. Tiles are stored row by row.
    const TILE_MAP_SIZE kept = tileMapSizes[0];
    tileMapSizes[0] = {(int16_t)side, (int16_t)side};
    const uint8_t record[TILE_MAP_RECORD_SIZE] = {};
    const int written = WriteTileMap(0, path.c_str(), tiles.data(), nullptr, record, 1);
    tileMapSizes[0] = kept;
    return written == 1;
}

bool WriteTerrainJpg(const std::string& path, const TexelFunction& texel, int quality) {
    const int side = TERRAIN_TEXTURE_SIZE;
    std::vector<uint8_t> rgba((size_t)side * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t c = texel(x, y);
            // Each texel takes 4 bytes: the 0xRRGGBB value split into R, G and B, with alpha 255.
            uint8_t* p = &rgba[4 * ((size_t)y * side + x)];
            p[0] = (uint8_t)(c >> 16);
            p[1] = (uint8_t)(c >> 8);
            p[2] = (uint8_t)c;
            p[3] = 255;
        }
    return ZD_SaveJPG(path.c_str(), quality, rgba.data(), side, side) == 1;
}

bool WriteLevelFolder(const std::string& folder, const LevelFolder& level) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path base = fs::absolute(folder, ec);
    // By default the packages go into "packages" beside the level's folder, not inside it.
    const fs::path packages = level.packagesFolder.empty() ? base.parent_path() / "packages"
                                                           : fs::absolute(level.packagesFolder);
    const int side = level.side;
    const CellFunction height = level.height ? level.height : DefaultLevelHeight;
    const CellFunction tile =
        level.tile ? level.tile : [side](int r, int c) { return DefaultLevelTile(r, c, side); };
    const TexelFunction texel = level.texel ? level.texel : DefaultLevelTexel;
    // With terrainFiles false none of the three is written. Otherwise the first failure stops the
    // rest.
    if (level.terrainFiles &&
        (!WriteHeightTga((base / "height.tga").string(), side, height) ||
         !WriteTileMapFile((base / "map1.jmm").string(), side, tile) ||
         !WriteTerrainJpg((base / "terrain.jpg").string(), texel, level.jpegQuality)))
        return false;
    if (!level.packages.empty()) fs::create_directories(packages, ec);
    for (const LevelPackage& package : level.packages)
        if (!WritePackage((packages / package.name).string(), package.entries)) return false;
    const fs::path previous = fs::current_path(ec);
    // terrain.lvl is written by a bare name, so the level's folder is made current for the write,
    // and the previous folder is restored whether or not it succeeds.
    fs::current_path(base, ec);
    const bool written = WriteLevelFileOf(level);
    fs::current_path(previous, ec);
    return written;
}

void InitLevelSun(ZD_LIGHT_SET* sun) {
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    ZD_InitLightSet(sun, 1);
    sun->count = 1;
    ZD_SetLightType(sun, 0, ZD_LIGHT_DIRECTIONAL);
    ZD_SetLightColor(sun, 0, 1, 1, 1);
    ZD_SetLightIntensity(sun, 0, 1.0f);
    ZD_EnableLight(sun, 0);
    // The scene keeps the caller's pointer, so sun must outlive its use. It has been made one
    // enabled white directional light of intensity 1.
    levelSceneLights = sun;
}
