// Builds a level's folder in code with the project's own writers: height.tga (the TGA builder),
// map1.jmm (the tile-map writer), terrain.jpg (the engine's JPEG writer), terrain.lvl (the
// level-file writer) and the object packages it names (the package writer). Every part has a
// sensible default, so a test names only what it is about:
//
//     LevelFolder level;
//     level.height = [](int r, int c) { return r == 3 ? 200 : 0; };
//     level.packages = {CubePackage("cubes.dat", "Cube")};
//     level.objects = {{.type = "Cube", .position = {500, 0, 500}}};
//     ASSERT_TRUE(WriteLevelFolder("valley", level));
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BspBuilder;
struct LEVEL_SETTINGS;
struct ShaderRecordSpec;
struct ZD_LIGHT_SET;

// A value per height-map cell (row, column), or per texel of the terrain texture (x, y).
using CellFunction = std::function<int(int row, int column)>;
using TexelFunction = std::function<uint32_t(int x, int y)>; // 0xRRGGBB

// One placed object of the level file.
struct LevelObject {
    std::string type{};
    int32_t number = 1;
    float position[3] = {};
    float rotation[3] = {};
    float scale[3] = {1, 1, 1};
    uint16_t flags = 0;
    uint8_t visibilityClass = 3;
    int32_t physicsMode = 0;
    float hoverHeight = 0;
    uint8_t lodMode = 1;
    std::string eventName{};
    std::string eventTag{};
};

// One entry of a package: its name (at most 12 characters) and bytes.
struct PackageEntry {
    std::string name;
    std::string bytes;
};
struct LevelPackage {
    std::string name; // file name in the packages folder, listed in terrain.lvl
    std::vector<PackageEntry> entries;
};

struct LevelFolder {
    int side = 256;           // height-map cells per side
    CellFunction height;      // height bytes; default: gentle hills
    CellFunction tile;        // tile values; default: the texture generator's page numbers
    TexelFunction texel;      // terrain texture; default: every page a colour of its own
    int jpegQuality = 90;     // of terrain.jpg
    bool terrainFiles = true; // false: no height map, tile map or texture (a BSP-only level)
    // terrain.lvl: the settings of a new level (tile scale 1024, height scale 24, visibility
    // radius 32, fog off), changed by `settings`, the package names and the objects.
    std::function<void(LEVEL_SETTINGS&)> settings;
    std::vector<LevelObject> objects;
    std::vector<LevelPackage> packages;
    // Where the packages are written; empty: the folder "packages" beside the level's folder.
    std::string packagesFolder;
};

// The defaults, for tests that compare against them.
int DefaultLevelHeight(int row, int column);
int DefaultLevelTile(int row, int column, int side);
uint32_t DefaultLevelTexel(int x, int y);

// Writes the level's files into `folder` (created when missing), and its packages; false when
// one cannot be written. The level runtime's own settings, instances and current folder are left
// as they were.
bool WriteLevelFolder(const std::string& folder, const LevelFolder& level);
// The settings a new level starts with, as the terrain editor sets them.
void NewLevelSettings(LEVEL_SETTINGS* settings);

// A package of one object type `type` whose mesh is the test ZDO builder's cube (of shading
// type `shading`, side 2 x `size`) with its texture, and an icon image.
LevelPackage CubePackage(const std::string& name, const std::string& type, int shading = 4,
                         float size = 50, const std::string& extraDescription = "");
// A package of one BSP object type `type`: the description (its LOD mesh naming the package,
// which must end in ".zbs"), BSP.DAT of the builder, SHADERS.DAT of the records (none when
// empty), grey lightmaps and an icon image. The level textures the model names are the
// caller's to write into the start folder's leveltex folder (WriteBspLevelTextures).
LevelPackage BspObjectPackage(const std::string& name, const std::string& type,
                              const BspBuilder& bsp, const std::vector<ShaderRecordSpec>& shaders,
                              const std::string& extraDescription = "");
// The text of an object description (.FM) from its lines; the empty line every writer ends it
// with is added.
std::string DescriptionText(const std::vector<std::string>& lines);

// The single files, for tests that damage or replace one of them.
// A 24-bit TGA of side x side cells whose red component is the height (green and blue differ,
// so that a reader of the wrong component is caught).
bool WriteHeightTga(const std::string& path, int side, const CellFunction& height);
// The tile map as the texture generator writes it (one empty record).
bool WriteTileMapFile(const std::string& path, int side, const CellFunction& tile);
// terrain.jpg of 2048 x 2048 texels.
bool WriteTerrainJpg(const std::string& path, const TexelFunction& texel, int quality = 90);
// The scene's light as the terrain editor sets it up: the active-light table of 8 and one white
// directional sun in `sun`, made the level's scene lights.
void InitLevelSun(ZD_LIGHT_SET* sun);

// A package of the given entries, through the package writer.
bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries);
