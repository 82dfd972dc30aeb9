// The start-folder content the build makes: every file of the default level and the demo is read
// by its reader, the package's object types load with their meshes or icon, the demo opens with
// its heights, objects and package, and a writer that cannot write says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "chars/character.h"
#include "chars/character_types.h"
#include "chars/motion_data.h"
#include "engine/core/memory.h"
#include "engine/images/jpeg_files.h"
#include "engine/images/pcx_reader.h"
#include "engine/scene/object.h"
#include "engine/zdo_reader.h"
#include "engine/core/render_state.h"
#include "level/environment/environment.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "platform/d3d8/software_device.h"
#include "level/terrain/tile_map.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/texture_generator.h"
#include "zdtest/png_writer.h"

namespace {

namespace fs = std::filesystem;

class StartFolderTest : public TerrainEditorTest {
  protected:
    // Opens the demo and draws its start view: the frame's pixels, also written as the test's PNG.
    void DrawDemoStartView(std::vector<DWORD>* pixels) {
        ASSERT_TRUE(OpenDemo());
        TerrainEditorFrame();
        ASSERT_TRUE(ZdReadSurface(zdEngine.backBuffer, pixels));
        EXPECT_FALSE(
            WriteTestPng(TestPngName(), *pixels, zdEngine.screenWidth, zdEngine.screenHeight)
                .empty());
    }
};

// Reads one file with the reader its extension names; empty when it loads, else what failed.
std::string ReadWithItsReader(const fs::path& file) {
    const std::string name = file.string(), extension = file.extension().string();
    if (extension == ".jpg") {
        int width = 0, height = 0;
        uint8_t* pixels = ZD_LoadJPG(name.c_str(), &width, &height);
        if (!pixels || width < 16 || height < 16) return "not a JPEG image";
        ZD_FREE(pixels);
    } else if (extension == ".pcx") {
        uint8_t palette[768];
        IDirect3DSurface8* surface = ZD_LoadPCX(name.c_str(), palette);
        if (!surface) return "not a PCX image";
        surface->Release();
    } else if (extension == ".zdo") {
        ZD_OBJECT* object = LoadZDO(name.c_str(), 0);
        if (!object || object->segmentCount < 1) return "not a ZDO object";
        ZD_FreeObject(object);
    } else if (extension == ".jmm") {
        char message[256] = "";
        uint16_t* tiles = ReadTileMap(0, name.c_str(), message, sizeof message);
        if (!tiles) return message;
        ZD_FREE(tiles);
    } else if (extension != ".tga" && extension != ".fmx" && extension != ".lvl") {
        return "no reader for " + extension;
    }
    return "";
}

TEST_F(StartFolderTest, EveryFileOfTheDefaultLevelAndTheDemoIsReadByItsReader) {
    const fs::path program = FELLMOR_PROGRAM_DIR;
    int files = 0;
    for (const char* folder : {CONTENT_DEFAULT_LEVEL, CONTENT_DEMO_LEVEL})
        for (const fs::directory_entry& e : fs::directory_iterator(program / folder)) {
            EXPECT_EQ(ReadWithItsReader(e.path()), "") << e.path();
            ++files;
        }
    EXPECT_GE(files, 2 * 14);
    EXPECT_EQ(ReadWithItsReader(program / CONTENT_POINTER), "");
}

// Every level of the start folder, as stored, is one the texture generator takes: its ranges,
// multiplier and height field make the 2048 x 2048 picture, and its range textures load.
TEST_F(StartFolderTest, TheGeneratorTakesEveryLevelOfTheStartFolderAsStored) {
    std::set<std::string> levels;
    for (const fs::directory_entry& e : fs::directory_iterator(FELLMOR_PROGRAM_DIR)) {
        if (!e.is_directory() || !fs::exists(e.path() / "terrain.lvl")) continue;
        const std::string name = e.path().filename().string();
        levels.insert(name);
        const std::string copy = startFolder + "/Stored" + name;
        fs::copy(e.path(), copy, fs::copy_options::recursive);
        WriteFileBytes(copy + "/Stored.fmx", "Stored" + name + "\r\n");
        ASSERT_EQ(LoadProject((copy + "/Stored.fmx").c_str()), 1) << name;
        EXPECT_EQ(GeneratorRefusal(), "") << name;
        EXPECT_EQ(LoadRangeTextures(), 1) << name;
    }
    EXPECT_EQ(levels, (std::set<std::string>{CONTENT_DEFAULT_LEVEL, CONTENT_DEMO_LEVEL}));
}

// The sky texture is a gradient from overhead (its top row) to the horizon (its bottom row): the
// sky cube's corners take v from their height, so the gradient runs up the walls and not across
// them, and the roof and floor sample one row each.
TEST_F(StartFolderTest, TheSkyGradientRunsUpTheWallsOfTheSkyCube) {
    const fs::path sky = fs::path(FELLMOR_PROGRAM_DIR) / CONTENT_DEMO_LEVEL / "sky.zdo";
    ZD_OBJECT* object = LoadZDO(sky.string().c_str(), 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->segmentCount, 1);
    const ZD_SEGMENT& segment = object->segments[0];
    ASSERT_EQ(segment.faceCount, 12);
    float top = 0, bottom = 0;
    for (int f = 0; f < segment.faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            const ZD_FACE& face = segment.faces[f];
            (face.corner[k]->y > 0 ? top : bottom) = face.v[k];
        }
    ASSERT_LT(top, bottom) << "v grows downwards in the image";
    for (int f = 0; f < segment.faceCount; ++f) {
        const ZD_FACE& face = segment.faces[f];
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(face.v[k], face.corner[k]->y > 0 ? top : bottom)
                << "face " << f << " corner " << k;
    }
    ZD_FreeObject(object);
}

// Straight up from the demo's start the cloud plane lies over the roof of the sky cube: the clouds
// brighten the sky by the level's sky plane alpha, so where they are dark the sky's blue shows
// through; nowhere is the view black or grey.
TEST_F(StartFolderTest, TheCloudsOverheadLetTheSkyShowThrough) {
    ASSERT_TRUE(OpenDemo());
    ZD_CAMERA* camera = terrainEditor.camera;
    ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
    ZD_SetCameraPosition(camera, 0, 2000, 0);
    ZD_SetCameraTarget(camera, 0, 3000, 1);
    ZD_SetCamera(camera);
    TerrainEditorFrame();
    std::vector<DWORD> pixels;
    ASSERT_TRUE(ZdReadSurface(zdEngine.backBuffer, &pixels));
    const int width = zdEngine.screenWidth, height = zdEngine.screenHeight;
    EXPECT_FALSE(WriteTestPng(TestPngName(), pixels, width, height).empty());
    // The view's middle, clear of the frame-rate text in its corner.
    const ZD_VIEWPORT& view = zdEngine.currentViewport;
    const int x0 = (int)(view.centreX - view.halfWidth / 2),
              x1 = (int)(view.centreX + view.halfWidth / 2);
    const int y0 = (int)(view.centreY - view.halfHeight / 2),
              y1 = (int)(view.centreY + view.halfHeight / 2);
    int darkest = 255, atX = 0, atY = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const DWORD p = pixels[(size_t)y * width + x];
            const int blue = (int)(p & 255);
            ASSERT_GE(blue, (int)(p >> 16 & 255))
                << std::hex << p << " at " << std::dec << x << ", " << y;
            if (blue < darkest) darkest = blue, atX = x, atY = y;
        }
    // The sky's blue overhead is 198; the clouds only add to it.
    EXPECT_GE(darkest, 180) << "at " << atX << ", " << atY;
    // The clouds do add: the view is not the bare sky everywhere.
    int brighter = 0;
    for (DWORD p : pixels) brighter += (p >> 16 & 255) > 150;
    EXPECT_GT(brighter, width * height / 20);
}

// Looking along the ground from the demo's start, the far part of the cloud plane lies in the
// fog: it fades into the sky instead of adding the fog's colour to it, so the top of the view is
// the sky's blue (not a white band) and the frame rate printed there can be read.
TEST_F(StartFolderTest, TheFarCloudsFadeIntoTheSkyAlongTheHorizon) {
    std::vector<DWORD> pixels;
    ASSERT_NO_FATAL_FAILURE(DrawDemoStartView(&pixels));
    const int width = zdEngine.screenWidth;
    const ZD_VIEWPORT& view = zdEngine.currentViewport;
    int white = 0, notSky = 0;
    for (int y = view.top; y < (int)(view.centreY - view.halfHeight / 2); ++y)
        for (int x = view.left; x <= view.right; ++x) {
            const DWORD p = pixels[(size_t)y * width + x];
            const int red = (int)(p >> 16 & 255), blue = (int)(p & 255);
            if (x < view.left + 64 && y < view.top + 16) {
                white += (p & 0xFFFFFF) == 0xFFFFFF;
                continue;
            }
            notSky += red > 200 || blue < red + 60;
        }
    EXPECT_EQ(notSky, 0) << "the upper quarter of the view is the sky's blue";
    EXPECT_GT(white, 20) << "\"FPS: 0\" stands out in the corner";
}

// With the level's fog switched off the cloud plane's far edge would be a hard line of bright
// clouds along the horizon. The clouds thin out before it instead, and the editor's pipeline
// adds them at the level's sky plane alpha, not at their material's. Seen ahead and turned
// towards a corner of the plane, a little upwards.
TEST_F(StartFolderTest, WithoutFogTheCloudsThinOutBeforeTheFarEdgeOfTheirPlane) {
    ASSERT_TRUE(OpenDemo());
    ASSERT_EQ(zdRenderState.transformMode, 1);
    LEVEL_SETTINGS& s = levelSettings;
    s.fogEnable = 0;
    const float reach = environmentState.cloudPlaneReach;
    ASSERT_GT(reach, 0.0f);
    const int width = zdEngine.screenWidth, height = zdEngine.screenHeight;
    // The red the clouds add to the sky without them, drawn at an alpha; the fade before the
    // plane's edge is off when `edge`.
    const auto cloudRed = [&](float alpha, bool edge, const std::string& tag,
                              std::vector<int>* added) {
        std::vector<DWORD> bare, clouds;
        ZD_ENTITY* plane = s.skyPlaneEntity;
        s.skyPlaneEntity = nullptr;
        TerrainEditorFrame();
        s.skyPlaneEntity = plane;
        ASSERT_TRUE(ZdReadSurface(zdEngine.backBuffer, &bare));
        s.skyPlaneAlpha = alpha;
        environmentState.cloudPlaneReach = edge ? 0.0f : reach;
        TerrainEditorFrame();
        environmentState.cloudPlaneReach = reach;
        ASSERT_TRUE(ZdReadSurface(zdEngine.backBuffer, &clouds));
        if (!edge) {
            EXPECT_FALSE(WriteTestPng(TestPngName(tag), clouds, width, height).empty());
        }
        added->resize(clouds.size());
        for (size_t i = 0; i < clouds.size(); ++i)
            (*added)[i] = (int)(clouds[i] >> 16 & 255) - (int)(bare[i] >> 16 & 255);
    };
    const struct {
        const char* name;
        float yaw, rise;
        bool cloudsShow; // looking along the ground only far clouds are in view
    } views[] = {{"ahead", 0.0f, 0.0f, false}, {"corner", 0.785f, 0.15f, true}};
    ZD_CAMERA* camera = terrainEditor.camera;
    ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        const float* p = camera->position;
        ZD_SetCameraTarget(camera, p[0] + 1000 * std::sin(view.yaw), p[1] + 1000 * view.rise,
                           p[2] - 1000 * std::cos(view.yaw));
        ZD_SetCamera(camera);
        std::vector<int> edge, faded;
        ASSERT_NO_FATAL_FAILURE(cloudRed(60, true, view.name, &edge));
        ASSERT_NO_FATAL_FAILURE(cloudRed(60, false, view.name, &faded));
        // The clouds add at most the sky plane alpha (the sky's red leaves room for it).
        EXPECT_LE(*std::max_element(edge.begin(), edge.end()), 61);
        EXPECT_LE(*std::max_element(faded.begin(), faded.end()), 61);
        // Nearer clouds still show.
        if (view.cloudsShow) {
            EXPECT_GE(*std::max_element(faded.begin(), faded.end()), 30);
        }
        // Each column's lowest row the unfaded plane reaches is at its far edge (or above it,
        // where the edge is clear sky). There the unfaded clouds end in a bright line; the faded
        // ones are gone.
        int hardEdges = 0, worst = 0, atX = 0;
        for (int x = 0; x < width; ++x) {
            int rim = -1;
            for (int y = 0; y < height; ++y)
                if (edge[(size_t)y * width + x] > 0) rim = y;
            if (rim < 3) continue;
            int unfaded = 0, left = 0;
            for (int y = rim - 3; y <= rim; ++y) {
                unfaded = std::max(unfaded, edge[(size_t)y * width + x]);
                left = std::max(left, faded[(size_t)y * width + x]);
            }
            hardEdges += unfaded >= 20;
            if (left > worst) worst = left, atX = x;
        }
        EXPECT_GT(hardEdges, width / 8);
        EXPECT_LE(worst, 3) << "at column " << atX;
    }
}

// The demo starts on the line where the world wraps (world x = 0), looking along it: the ground
// on either side of the view's middle is the same ground, with no step in its colour there. Far
// off the texture is squeezed and only the average of a column can be compared; near the eye,
// in the view's bottom rows, the ground is the corner where four pages meet (the world's x and
// z both wrap just ahead), magnified so that each pixel must match its neighbour.
TEST_F(StartFolderTest, TheGroundRunsOnAcrossTheLineWhereTheWorldWraps) {
    std::vector<DWORD> pixels;
    ASSERT_NO_FATAL_FAILURE(DrawDemoStartView(&pixels));
    ASSERT_EQ(terrainEditor.camera->position[0], 0.0f);
    const int width = zdEngine.screenWidth;
    // The green of the ground below the horizon, averaged down one view column.
    const ZD_VIEWPORT& view = zdEngine.currentViewport;
    const int cx = (int)view.centreX, cy = (int)view.centreY;
    const auto green = [&](int x) {
        double sum = 0;
        for (int y = cy + 60; y < cy + 200; ++y) sum += pixels[(size_t)y * width + x] >> 8 & 255;
        return sum / 140;
    };
    for (int x = cx - 3; x < cx + 3; ++x)
        EXPECT_NEAR(green(x), green(x + 1), 1.0) << "between columns " << x << " and " << x + 1;
    // The largest difference of a channel between neighbouring pixels of one row.
    const auto step = [&](int x, int y) {
        const DWORD a = pixels[(size_t)y * width + x], b = pixels[(size_t)y * width + x + 1];
        int largest = 0;
        for (int shift : {0, 8, 16})
            largest =
                std::max(largest, std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255)));
        return largest;
    };
    int largest = 0, atX = 0, atY = 0;
    for (int y = cy + 200; y <= view.bottom; ++y)
        for (int x = cx - 3; x < cx + 3; ++x)
            if (step(x, y) > largest) largest = step(x, y), atX = x, atY = y;
    EXPECT_LE(largest, 2) << "between columns " << atX << " and " << atX + 1 << " of row " << atY;
}

// The demo opens as a level: a square map of its side with its heights, its package's four types
// each with a mesh or an icon, and objects of them placed on it.
TEST_F(StartFolderTest, TheDemoOpensWithItsHeightsPackageAndObjects) {
    ASSERT_TRUE(OpenDemo());
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_EQ(levelTerrain->width, DEMO_LEVEL_SIDE);
    EXPECT_EQ(levelTerrain->height, DEMO_LEVEL_SIDE);
    for (int row = 0; row < DEMO_LEVEL_SIDE; row += 17)
        for (int column = 0; column < DEMO_LEVEL_SIDE; column += 13)
            ASSERT_EQ(GetTerrainHeightByte(levelTerrain, row, column, levelTerrain->heightSurface),
                      DemoHeightAt(row, column))
                << row << " " << column;
    std::set<std::string> types;
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next) {
        types.insert(type->name);
        const bool mesh = type->lodMeshes[0] && type->lodMeshes[0]->segmentCount > 0;
        const bool character = (type->flags & OBJECT_CHARACTER) != 0;
        EXPECT_EQ(character, std::string(type->name) == CONTENT_CHARACTER) << type->name;
        EXPECT_TRUE(mesh || character || std::string(type->name) == "Path") << type->name;
    }
    EXPECT_EQ(types, (std::set<std::string>{"Boulder", "Hut", "Path", "Pine", CONTENT_CHARACTER}));
    std::set<std::string> placed;
    int count = 0;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next, ++count) {
        EXPECT_NE(i->type, nullptr) << i->typeName;
        if (std::string(i->typeName) == CONTENT_CHARACTER)
            EXPECT_NE(i->character, nullptr) << "the character stands in the demo";
        else
            EXPECT_NE(i->meshEntity, nullptr) << i->typeName << " has a mesh or an icon";
        placed.insert(i->typeName);
    }
    EXPECT_GE(count, 10);
    EXPECT_EQ(placed, types) << "every type is placed";
    TerrainEditorFrame();
    EXPECT_TRUE(ExitWithoutLeak());
}

// Path nodes and huts stand on the dry ground around the demo's lake, and every line of the path
// runs above the ground and the water from node to node: the editor draws those lines with the
// depth test, so a line that dips into a hill shows only as dashes where it grazes the surface.
TEST_F(StartFolderTest, TheDemoPathRunsAboveTheGroundAndTheWaterAroundTheLake) {
    ASSERT_TRUE(OpenDemo());
    ASSERT_NE(levelTerrain, nullptr);
    TERRAIN* t = levelTerrain;
    const float period = (float)t->spacing * (float)t->width;
    const float water = levelSettings.waterHeight;
    const auto ground = [&](float x, float z) {
        return GetTerrainHeight(t, x, z, t->heightSurface, t->tileMap);
    };
    int links = 0;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        const std::string type = i->typeName;
        if (type != "Path" && type != "Hut") continue;
        const float* a = i->position;
        EXPECT_GT(a[1], water) << type << " at " << a[0] << ", " << a[2] << " stands in the lake";
        if (type != "Path") continue;
        OBJECT_INSTANCE* next = FindInstanceByName((const char*)i->parameterBlock, instanceList);
        ASSERT_NE(next, nullptr) << "every node names the next";
        ++links;
        // The far end the short way round the world, where the editor draws it near the lake.
        float b[3] = {next->position[0], next->position[1], next->position[2]};
        for (int k : {0, 2}) b[k] -= period * std::round((b[k] - a[k]) / period);
        float lowest = 1e9f, atX = 0, atZ = 0;
        for (int step = 0; step <= 256; ++step) {
            const float f = (float)step / 256;
            const float x = a[0] + (b[0] - a[0]) * f, z = a[2] + (b[2] - a[2]) * f;
            const float clearance = a[1] + (b[1] - a[1]) * f - std::max(ground(x, z), water);
            if (clearance < lowest) lowest = clearance, atX = x, atZ = z;
        }
        // Clear by enough for the depth buffer to tell the line from the ground far away.
        EXPECT_GE(lowest, 32.0f) << "the line from " << a[0] << ", " << a[2] << " dips to "
                                 << lowest << " at " << atX << ", " << atZ;
    }
    EXPECT_GE(links, 3);
    EXPECT_TRUE(ExitWithoutLeak());
}

// Whether a pixel is the path's green (0, 255, 0) seen through the fog, but not so deep in it
// that the fog's own colour could pass for it.
bool PathGreen(DWORD p, const LEVEL_SETTINGS& s) {
    const int r = (int)(p >> 16 & 255), g = (int)(p >> 8 & 255), b = (int)(p & 255);
    const float f = 1.0f - (float)r / (float)s.fogRed;
    if (f < 0.2f) return false;
    return std::abs(g - (s.fogGreen + f * (255 - s.fogGreen))) <= 3.0f &&
           std::abs(b - s.fogBlue * (1 - f)) <= 3.0f;
}

// The demo's start view shows the path as lines across the lake: its green pixels join into a few
// long runs, with no short dashes where a line grazes the ground or the water.
TEST_F(StartFolderTest, TheDemoPathShowsAsWholeLinesAcrossTheStartView) {
    std::vector<DWORD> pixels;
    ASSERT_NO_FATAL_FAILURE(DrawDemoStartView(&pixels));
    const int width = zdEngine.screenWidth, height = zdEngine.screenHeight;
    // The path's pixels, joined into runs of touching pixels (diagonals too); each run's width.
    std::vector<int> run((size_t)width * height, -1);
    std::vector<std::pair<int, int>> spans; // leftmost and rightmost column of each run
    int green = 0;
    for (int start = 0; start < width * height; ++start) {
        if (run[start] >= 0 || !PathGreen(pixels[start], levelSettings)) continue;
        const int id = (int)spans.size();
        spans.push_back({width, -1});
        std::vector<int> open = {start};
        run[start] = id;
        while (!open.empty()) {
            const int at = open.back();
            open.pop_back();
            ++green;
            const int x = at % width, y = at / width;
            spans[id].first = std::min(spans[id].first, x);
            spans[id].second = std::max(spans[id].second, x);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const int n = ny * width + nx;
                    if (run[n] < 0 && PathGreen(pixels[n], levelSettings)) {
                        run[n] = id;
                        open.push_back(n);
                    }
                }
        }
    }
    EXPECT_GT(green, width / 2) << "the path crosses the view";
    for (const auto& [left, right] : spans)
        EXPECT_GE(right - left + 1, 24)
            << "a dash of the path from column " << left << " to " << right;
    EXPECT_TRUE(ExitWithoutLeak());
}

// The demo's character type, built by the character editor, loads from its package: a skinned
// figure of a few hundred triangles on its bone, with the motions IDLE and STEP; played, STEP
// carries the figure away from where it stood.
TEST_F(StartFolderTest, TheCharacterTypeLoadsWithItsMeshBonesAndMotions) {
    ASSERT_TRUE(OpenDemo());
    char name[] = CONTENT_CHARACTER;
    const int index = CHR_FindCharacterType(name);
    ASSERT_GE(index, 0) << "the demo loaded the character package: " << chrLoadError.message << " "
                        << chrLoadError.file;
    const CHR_TYPE& type = chrTypes.types[index];
    ASSERT_EQ(type.numLayers, 1);
    const CHR_LAYER& layer = type.layers[0];
    EXPECT_EQ(layer.animationType, CHR_ANIM_ANB);
    ASSERT_NE(layer.mesh, nullptr);
    int faces = 0;
    for (int s = 0; s < layer.mesh->segmentCount; ++s) faces += layer.mesh->segments[s].faceCount;
    EXPECT_GE(faces, 200);
    EXPECT_LE(faces, 600);
    const CHR_MOTION_DATA* motions = (const CHR_MOTION_DATA*)layer.motionData;
    ASSERT_NE(motions, nullptr);
    ASSERT_EQ(motions->motionCount, 2);
    EXPECT_STREQ(motions->motions[0].name, "IDLE");
    EXPECT_STREQ(motions->motions[1].name, "STEP");
    OBJECT_INSTANCE* walker = nullptr;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (std::string(i->typeName) == CONTENT_CHARACTER) walker = i;
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->character, nullptr);
    CHR_CHARACTER* character = walker->character;
    auto lowest = [&] {
        float x = 1e30f;
        const ZD_SEGMENT& skin = character->layerEntities[0]->object->segments[0];
        for (int v = 0; v < skin.vertexCount; ++v) x = std::min(x, skin.vertices[v].x);
        return x;
    };
    CHR_SetMotion(character, 1);
    CHR_AnimateCharacter(character, 1);
    const float start = lowest();
    CHR_AnimateCharacter(character, 20);
    EXPECT_GT(std::fabs(lowest() - start), 50.0f) << "the step moved the skin";
    TerrainEditorFrame();
    EXPECT_TRUE(ExitWithoutLeak());
}

// A start folder that cannot be made is refused with the reason, by every writer.
TEST(StartFolderWriters, AFolderThatCannotBeMadeIsReportedWithItsPath) {
    const fs::path blocker = fs::path(TestFolder()) / "a_file";
    WriteFileBytes(blocker.string(), "not a folder");
    const std::string inside = (blocker / "start").string();
    for (bool (*writer)(const std::string&, std::string*) :
         {WritePointerIcon, WriteDefaultLevel, WriteObjectPackage, WriteDemoLevel,
          WriteStartFolderContent}) {
        std::string why;
        EXPECT_FALSE(writer(inside, &why));
        EXPECT_NE(why.find(inside), std::string::npos) << why;
    }
}

// The package's work folder is emptied and removed once packed: one that is a link into another
// folder is refused, and that folder keeps every file, also those of the names packed.
TEST(StartFolderWriters, AWorkFolderThatIsALinkIsNotEmptied) {
    const fs::path start = fs::path(TestFolder()) / "linked_start";
    const fs::path users = fs::path(TestFolder()) / "users_models";
    fs::create_directories(start / "packages");
    fs::create_directories(users);
    for (const char* name : {"PINE.ZDO", "HUT.ZDO", "mine.txt"})
        WriteFileBytes((users / name).string(), std::string("the user's ") + name);
    fs::create_symlink(users, start / "packages" / "nature.parts");
    std::string why;
    EXPECT_FALSE(WriteObjectPackage(start.string(), &why));
    EXPECT_NE(why.find("nature.parts"), std::string::npos) << why;
    for (const char* name : {"PINE.ZDO", "HUT.ZDO", "mine.txt"}) {
        const std::vector<uint8_t> bytes = ReadFileBytes((users / name).string());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("the user's ") + name);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(users), fs::directory_iterator()), 3);
}

// The package's work folder is the writer's own: a folder of its name that is there already, the
// user's, is refused, and it keeps every file, also those of the names the writer packs.
TEST(StartFolderWriters, AWorkFolderThatIsThereAlreadyIsNotUsed) {
    const fs::path start = fs::path(TestFolder()) / "users_start";
    const fs::path parts = start / "packages" / "nature.parts";
    fs::remove_all(start);
    fs::create_directories(parts);
    for (const char* name : {"PINE.ZDO", "mine.txt"})
        WriteFileBytes((parts / name).string(), std::string("the user's ") + name);
    std::string why;
    EXPECT_FALSE(WriteObjectPackage(start.string(), &why));
    EXPECT_NE(why.find(parts.string() + " is there already"), std::string::npos) << why;
    for (const char* name : {"PINE.ZDO", "mine.txt"}) {
        const std::vector<uint8_t> bytes = ReadFileBytes((parts / name).string());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("the user's ") + name);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(parts), fs::directory_iterator()), 2);
    EXPECT_FALSE(fs::exists(start / "packages" / CONTENT_OBJECT_PACKAGE));
}

} // namespace
