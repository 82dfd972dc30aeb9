// The height-field terrain: its maps, height queries, block window, quadtree and drawing.
#include "level/terrain/terrain.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/files/memfile.h"
#include "engine/images/image_decoding.h"
#include "engine/images/image_surface.h"
#include "engine/images/tga_reader.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_table.h"
#include "level/terrain/terrain_geometry.h"
#include "level/terrain/tile_map.h"
#include "platform/win32/files.h"
#include "render/fog.h"
#include "render/segment_transform.h"
#include "render/shading_types.h"
#include "render/tnl_buffers.h"

namespace {

// One vertex of a block as the widest format lays it out; the narrower formats are its first
// bytes. The normal and the diffuse colour are never written.
struct TerrainVertex {
    float position[3];
    float normal[3];
    uint32_t diffuse;
    float page[2];   // u, v within the cell's texture page
    float detail[2]; // the page coordinates times the detail repeats
};

// The block vertex formats: position, normal and diffuse colour, then none, one or two
// coordinate sets.
constexpr uint32_t kPlainVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr uint32_t kPageVertexFormat = kPlainVertexFormat | D3DFVF_TEX1;
constexpr uint32_t kDetailVertexFormat = kPlainVertexFormat | D3DFVF_TEX2;
static_assert(kPlainVertexFormat == 0x52 && kPageVertexFormat == 0x152 &&
              kDetailVertexFormat == 0x252);
// The plain part is 12 bytes of position, 12 of normal and 4 of colour, 28 in all; each coordinate
// set adds 8, giving 36 and 44. The strides below are these offsets, so the struct and the format
// codes must stay in step.
static_assert(offsetof(TerrainVertex, page) == 28 && offsetof(TerrainVertex, detail) == 36 &&
              sizeof(TerrainVertex) == 44);

// Vertex format code and stride of the blocks by the loader's selector.
struct BlockFormat {
    uint32_t code;
    int32_t stride;
};
// Indexed by selector: 0 is the plain format with stride 28, 1 adds the page coordinates (36), 2
// adds the detail coordinates as well (44).
constexpr BlockFormat kBlockFormats[3] = {
    {kPlainVertexFormat, (int32_t)offsetof(TerrainVertex, page)},
    {kPageVertexFormat, (int32_t)offsetof(TerrainVertex, detail)},
    {kDetailVertexFormat, (int32_t)sizeof(TerrainVertex)},
};

BlockFormat FormatOf(int32_t selector) {
    // Any other selector, negative ones included, falls back to the plain format; e.g. 3 gives
    // stride 28.
    return selector == 1 || selector == 2 ? kBlockFormats[selector] : kBlockFormats[0];
}

// A cell index wrapped into 0 .. limit - 1.
inline int32_t WrapCell(int64_t value, int32_t limit) {
    // C++'s remainder keeps the dividend's sign, so -1 % 256 is -1 and the fix-up gives 255. The
    // limit must be positive.
    int64_t r = value % limit;
    return (int32_t)(r < 0 ? r + limit : r);
}

// A world coordinate wrapped into 0 .. period: by a floor division where that is exact enough
// (it is much quicker), by the remainder of the library further out.
inline double WrapWorld(double value, double period) {
    double r;
    if (std::fabs(value) < 1e12) {
        // E.g. value -5 and period 100: floor(-0.05) is -1, so r = -5 + 100 = 95. Rounding can
        // leave r equal to the period, which the next line takes back to 0.
        r = value - std::floor(value / period) * period;
        if (r >= period) r -= period;
    } else {
        r = std::fmod(value, period);
    }
    // fmod keeps the sign of its first argument, so a negative remainder is shifted up by one
    // period.
    return r < 0 ? r + period : r;
}

// A height byte in world units: 64-bit, so that no height scale a terrain holds (negative while
// the reflection is drawn) overflows.
int64_t ScaledHeight(int height, int32_t heightScale) {
    // E.g. a byte of 255 at a scale of 10 000 000 is 2 550 000 000, past the 32-bit range.
    return (int64_t)height * heightScale;
}

// The bytes of a height surface, locked for reading.
struct HeightBits {
    IDirect3DSurface8* surface = nullptr;
    const uint8_t* bits = nullptr;
    int32_t pitch = 0;

    // Locks only an existing surface and only when the lock succeeds; otherwise bits stays null,
    // and every caller tests it before At.
    explicit HeightBits(IDirect3DSurface8* s) {
        D3DLOCKED_RECT locked;
        if (s && SUCCEEDED(s->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            surface = s;
            bits = (const uint8_t*)locked.pBits;
            pitch = locked.Pitch;
        }
    }
    // Unlocks only what the constructor locked; copying is deleted so that the unlock happens
    // once.
    ~HeightBits() {
        if (surface) surface->UnlockRect();
    }
    HeightBits(const HeightBits&) = delete;
    HeightBits& operator=(const HeightBits&) = delete;
    // The byte of a cell already wrapped into the map.
    int At(int32_t row, int32_t column) const { return bits[(size_t)row * pitch + column]; }
};

// Whether a tile value names ground: a material of the table (0 is none).
inline bool TileHasGround(int32_t tile) {
    // E.g. with 10 materials the tiles 1 to 9 are ground; 0 and 10 or more are not.
    return tile > 0 && tile < zdMaterials.materialCount;
}

// An 8-bit surface of the height map's size with every byte 0.
IDirect3DSurface8* EmptySurface(int32_t width, int32_t height) {
    IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_P8);
    if (!surface) return nullptr;
    int pitch = 0;
    uint8_t* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
    // Only width bytes of each row are cleared; At never reads the padding up to the pitch.
    for (int32_t y = 0; y < height; ++y) memset(bits + (size_t)y * pitch, 0, (size_t)width);
    ZD_UnlockSurface(surface);
    return surface;
}

// A PCX, LBM/IFF or BMP image as an 8-bit surface (its palette is not kept); null for another
// image type or a file that does not load.
IDirect3DSurface8* Load8BitMap(const char* fileName) {
    uint8_t palette[768];
    // The loader needs room for a 256-entry RGB palette; it is filled and then dropped with this
    // buffer.
    return ZD_Load8BitImage(fileName, ZD_TextureFileType(fileName), palette);
}

// A TGA height map: the first component of every pixel into a new 8-bit surface. Null when the
// file does not load.
IDirect3DSurface8* LoadTgaHeightMap(const char* fileName) {
    ZD_ErrorLog(fileName, "Loading TGA");
    int width = 0, height = 0;
    uint8_t* rgba = ZD_LoadTGA(fileName, &width, &height);
    if (!rgba) return nullptr;
    IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_P8);
    if (surface) {
        int pitch = 0;
        uint8_t* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
        for (int y = 0; y < height; ++y) {
            // The TGA pixels come as tightly packed 4-byte groups, so row y starts at y * width *
            // 4 and pixel x at 4 * x; e.g. pixel 3 of a row is its byte 12.
            const uint8_t* source = rgba + (size_t)y * width * 4;
            uint8_t* row = bits + (size_t)y * pitch;
            for (int x = 0; x < width; ++x) row[x] = source[4 * x];
        }
        ZD_UnlockSurface(surface);
    }
    // The RGBA pixels are freed whether or not the surface was made; a failed creation returns
    // null to the caller.
    ZD_FREE(rgba);
    return surface;
}

// Why a TGA height map that opens does not read when it is too short: shorter than a header, or a
// 24- or 32-bit true-colour picture cut short. Empty for any other file.
std::string CutTgaReason(const ZD_MEMFILE* file) {
    const uint8_t* d = (const uint8_t*)file->data;
    const long long size = file->size;
    char text[300];
    if (size < ZD_TGA_HEADER_SIZE) {
        snprintf(text, sizeof text, ": it is %lld bytes long, shorter than a TGA's %d-byte header",
                 size, ZD_TGA_HEADER_SIZE);
        return text;
    }
    // Header fields as the TGA format lays them out: byte 0 the ID length, 1 the colour-map type,
    // 2 the image type, 12 and 14 the width and height, 16 the bits per pixel.
    const int type = d[2], depth = d[16];
    const long long w = ZD_GetU16LE(d + 12), h = ZD_GetU16LE(d + 14);
    // Anything but an uncompressed (2) or run-length (10) true-colour picture of 24 or 32 bits
    // without a colour map gives no reason here, and the caller falls back to its general text.
    if (d[1] != 0 || (type != 2 && type != 10) || (depth != 24 && depth != 32) || w == 0 || h == 0)
        return "";
    // E.g. 100 x 50 pixels of 24 bits with an ID of 0 bytes need the header plus 15 000 bytes.
    const long long need = ZD_TGA_HEADER_SIZE + d[0] + w * h * (depth / 8);
    if (type == 2 && size < need) {
        snprintf(text, sizeof text,
                 ": it is cut short: its %lld x %lld pixels of %d bits need %lld bytes, and the "
                 "file has %lld",
                 w, h, depth, need, size);
        return text;
    }
    // Run-length pixels cannot be sized from the header, so a run-length picture whose header
    // passed the checks above is reported as cut short.
    if (type == 10)
        return ": it is cut short: its run-length pixels end before the picture is full";
    return "";
}

} // namespace

std::string HeightMapFailure(const char* heightFile, int layer) {
    // Only layer 1 reads TGA height maps (see LoadTerrainMaps), so only there is a TGA checked for
    // being cut short.
    const bool tga = layer == 1 && ZD_TextureFileType(heightFile) == ZD_IMAGE_TGA;
    // Named as it lies in its folder: the level may name it in another case.
    std::string text = "Cannot open heightfield " + ResolvePath(heightFile);
    // A file that is there but will not read says why: cut short, or which images a height map
    // may be; one that cannot be opened gives the system's reason.
    errno = 0;
    // The file is opened only to tell why the image loader refused it, and is closed at once.
    if (ZD_MEMFILE* file = ZD_MemFileOpen(heightFile)) {
        const std::string cut = tga ? CutTgaReason(file) : std::string();
        ZD_MemFileClose(file);
        // A cut reason comes first; otherwise the text lists the images the layer can read, naming
        // TGA only for layer 1.
        text += !cut.empty() ? cut + "."
                : layer == 1
                    ? ": it is no height map the terrain can read: a true-colour TGA of 24 or 32 "
                      "bits (grey and colour-mapped TGAs are not read) or an 8-bit PCX, LBM or BMP "
                      "image."
                    : ": it is no height map the terrain can read: an 8-bit PCX, LBM or BMP image.";
    } else if (errno) {
        text += std::string(": ") + strerror(errno) + ".";
    }
    return text;
}

namespace {

// Returns 0 so that callers can end with return Refuse(...); the text is copied, truncated to the
// buffer, when a buffer is given, and logged in any case.
int Refuse(char* message, size_t messageSize, const char* text) {
    if (message && messageSize > 0) snprintf(message, messageSize, "%s", text);
    ZD_ErrorLog(text, nullptr);
    return 0;
}

// The strip of one block whose rows hold `rows` grid points of `w` each. Row pairs run
// alternately left to right and right to left; the vertex where the next pair starts is given
// twice more, so that every pair starts on an even strip position and all of them keep the
// winding of the first (a single repeat would turn every second pair's triangles round, and
// the culling would drop them).
int32_t StripIndices(uint16_t* indices, int32_t w, int32_t rows) {
    // E.g. w = 3, rows = 3: pair 0 gives 3,0,4,1,5,2, the joint 5 twice, then pair 1 gives
    // 5,8,4,7,3,6: 14 indices, i.e. (rows - 1) * 2w plus 2 per joint. The caller's work table must
    // hold that many, and every index must fit in 16 bits.
    int32_t n = 0;
    for (int32_t p = 0; p + 1 < rows; ++p) {
        const int32_t s = p * w;
        if (p % 2 == 0) {
            for (int32_t k = 0; k < w; ++k) {
                indices[n++] = (uint16_t)(w + s + k);
                indices[n++] = (uint16_t)(s + k);
            }
        } else {
            for (int32_t k = w - 1; k >= 0; --k) {
                indices[n++] = (uint16_t)(s + k);
                indices[n++] = (uint16_t)(s + w + k);
            }
        }
        if (p + 2 < rows) {
            // After a left-to-right pair the joint is the next pair's first vertex, s + 2w - 1;
            // after a right-to-left pair it is s + w.
            const uint16_t joint = (uint16_t)(p % 2 == 0 ? s + 2 * w - 1 : s + w);
            indices[n++] = joint;
            indices[n++] = joint;
        }
    }
    return n;
}

// BuildTerrainBlock with the height map already locked.
void BuildBlock(TERRAIN* t, const HeightBits& heights, int32_t index, float zStart, float xStart,
                int32_t firstColumn, int32_t firstRow, int32_t endColumn, int32_t endRow) {
    TERRAIN_STATE& ts = terrainState;
    // An index outside the window's table is ignored.
    if (index < 0 || index >= ts.blocksPerSide * ts.blocksPerSide) return;
    TERRAIN_BLOCK& block = ts.blocks[index];
    // A start past the map is moved back by whole map widths, and the end with it so the span
    // keeps its length; e.g. width 256, columns 300 to 316 become 44 to 60. Later reads wrap each
    // cell anyway.
    if (firstColumn >= t->width) {
        const int32_t k = firstColumn / t->width * t->width;
        firstColumn -= k;
        endColumn -= k;
    }
    if (firstRow >= t->height) {
        const int32_t k = firstRow / t->height * t->height;
        firstRow -= k;
        endRow -= k;
    }
    const int32_t columns = endColumn - firstColumn + 1, rows = endRow - firstRow + 1;
    // A span too large for the vertex buffer is refused without touching the block, whose built
    // flag RebuildTerrainWindow has already cleared.
    if (columns < 1 || rows < 1 || columns * rows > TERRAIN_BLOCK_VERTICES) return;
    block.built = 1;
    // The whole block is drawn with one material: the tile of its first cell.
    block.material = (int16_t)t->tileMap[(size_t)WrapCell(firstRow, t->height) * t->width +
                                         WrapCell(firstColumn, t->width)];
    uint8_t* vertices = (uint8_t*)ZD_LockVertexBuffer(block.vertexBuffer);
    // If the buffer will not lock, the block stays unbuilt and is not drawn.
    if (!vertices) {
        block.built = 0;
        return;
    }
    const float spacing = (float)t->spacing;
    block.vertexCount = 0;
    // Start values that the first vertex's height replaces.
    block.yMin = 999999.0f;
    block.yMax = -999999.0f;
    block.xMin = xStart;
    // The box runs two spacings past the last vertex; e.g. rows 0 to 16 at spacing 8 put the last
    // vertex at xStart + 128 and xMax at xStart + 144.
    block.xMax = xStart + (float)(endRow - firstRow + 2) * spacing;
    block.zMin = zStart;
    block.zMax = zStart + (float)(endColumn - firstColumn + 2) * spacing;
    // A page step of 0 is taken as 1, so the divisions below never divide by zero.
    const int32_t step = ts.pageStep > 0 ? ts.pageStep : 1;
    const float stepF = (float)step;
    const float detailScale = stepF * ts.detailScale;
    for (int32_t i = firstRow; i <= endRow; ++i) {
        const int32_t sourceRow = WrapCell(i, t->height);
        // The page coordinate is the cell's place within its page step; e.g. step 16, row 8 gives
        // v = 0.5. A block's last row on a page boundary gets 1 instead of 0, so the texture runs
        // to the page's far edge instead of jumping back.
        float v = (float)(i % step) / stepF;
        if (i == endRow && i % step == 0) v = 1.0f;
        for (int32_t j = firstColumn; j <= endColumn; ++j) {
            float u = (float)(j % step) / stepF;
            if (j == endColumn && j % step == 0) u = 1.0f;
            TerrainVertex vertex = {};
            vertex.position[0] = xStart + (float)(i - firstRow) * spacing;
            // Heights are read with the cell wrapped, so a window across the map's edge reads the
            // opposite side.
            vertex.position[1] =
                (float)ScaledHeight(heights.At(sourceRow, WrapCell(j, t->width)), t->heightScale);
            vertex.position[2] = zStart + (float)(j - firstColumn) * spacing;
            vertex.page[0] = u;
            vertex.page[1] = v;
            vertex.detail[0] = u * detailScale;
            vertex.detail[1] = v * detailScale;
            block.yMin = std::min(block.yMin, vertex.position[1]);
            block.yMax = std::max(block.yMax, vertex.position[1]);
            // Only stride bytes are copied, so the narrower formats take the leading part of the
            // vertex.
            memcpy(vertices + (size_t)block.vertexCount * block.stride, &vertex,
                   (size_t)block.stride);
            ++block.vertexCount;
        }
    }
    ZD_UnlockBuffer(block.vertexBuffer);

    // The strip is made once in the shared work table, then copied into the block's own buffer.
    block.indexCount = (int16_t)StripIndices(ts.indexWork, columns, rows);
    if (block.indexCount > 0) {
        // The lock size is in bytes: two per 16-bit index. If the lock fails the count is 0 and
        // DrawTerrainBlock skips the block.
        void* indices = ZD_LockIndexBuffer(block.indexBuffer, block.indexCount * 2);
        if (indices) {
            memcpy(indices, ts.indexWork, (size_t)block.indexCount * 2);
            ZD_UnlockBuffer(block.indexBuffer);
        } else {
            block.indexCount = 0;
        }
    }
}

// Releases every block's buffers and the tables of the window.
void FreeTerrainBlocks() {
    TERRAIN_STATE& ts = terrainState;
    if (ts.blocks) {
        for (int32_t i = 0; i < ts.blocksPerSide * ts.blocksPerSide; ++i) {
            ZD_ReleaseBuffer(ts.blocks[i].vertexBuffer);
            ZD_ReleaseBuffer(ts.blocks[i].indexBuffer);
        }
        ZD_FREE(ts.blocks);
    }
    ts.blocks = nullptr;
    ts.blocksPerSide = 0;
    // With owner cleared, FreeTerrain of any terrain no longer frees this window.
    ts.owner = nullptr;
    if (ts.indexWork) ZD_FREE(ts.indexWork);
    ts.indexWork = nullptr;
    // The tree goes too: its nodes index into the block table and were sized from blocksPerSide.
    FreeBlockTree();
}

// The eight corners of a box.
void BoxCorners(float corners[8][3], float x0, float x1, float y0, float y1, float z0, float z1) {
    // Bit 0 of k picks the x bound, bit 1 the y bound and bit 2 the z bound; e.g. k = 5 gives (x1,
    // y0, z1).
    for (int k = 0; k < 8; ++k) {
        corners[k][0] = (k & 1) ? x1 : x0;
        corners[k][1] = (k & 2) ? y1 : y0;
        corners[k][2] = (k & 4) ? z1 : z0;
    }
}

} // namespace

TERRAIN* CreateTerrain(int32_t viewRange, uint32_t flags, int32_t spacing, int32_t heightScale,
                       int32_t extraValue) {
    // The window is freed first, even when the arguments are refused below; the terrain that owned
    // it then owns it no more.
    FreeTerrainBlocks();
    // spacing is a divisor in the height and window code, hence at least 1.
    if (viewRange < 0 || viewRange > TERRAIN_MAX_VIEW_RANGE || spacing < 1) return nullptr;
    TERRAIN* t = (TERRAIN*)ZD_MALLOC(sizeof(TERRAIN));
    if (!t) return nullptr;
    t->viewRange = viewRange;
    t->flags = flags;
    t->spacing = spacing;
    t->heightScale = heightScale;
    t->extraValue = extraValue;
    // -1 matches no block, so the first UpdateTerrainWindow rebuilds the window.
    t->lastBlockColumn = -1;
    t->lastBlockRow = -1;
    // Blocks first: the tree is sized from blocksPerSide, which CreateTerrainBlocks sets.
    CreateTerrainBlocks(t);
    CreateBlockTree(t);
    return t;
}

int LoadTerrainMaps(TERRAIN* t, int layer, const char* heightFile, const char* tileFile,
                    const char* shadeFile, int32_t stepDivisor, char* message, size_t messageSize) {
    // Layers 1 to 3 select the map slots below by layer - 1.
    if (!t || layer < 1 || layer > 3) return Refuse(message, messageSize, "No terrain layer");
    char text[512];
    IDirect3DSurface8** heightSlot[3] = {&t->heightSurface, &t->heightSurface2, &t->heightSurface3};
    IDirect3DSurface8** shadeSlot[3] = {&t->shadeSurface, &t->shadeSurface2, &t->shadeSurface3};
    uint16_t** tileSlot[3] = {&t->tileMap, &t->tileMap2, &t->tileMap3};
    // A divisor of 0 gives 0 rather than a division by zero.
    terrainState.heightStepInverse = stepDivisor != 0 ? 1.0f / (float)stepDivisor : 0.0f;

    if (heightFile) {
        IDirect3DSurface8* surface = nullptr;
        // TGA height maps are read only for layer 1; every other image goes through the 8-bit
        // loader.
        if (layer == 1 && ZD_TextureFileType(heightFile) == ZD_IMAGE_TGA)
            surface = LoadTgaHeightMap(heightFile);
        else
            surface = Load8BitMap(heightFile);
        if (!surface)
            return Refuse(message, messageSize, HeightMapFailure(heightFile, layer).c_str());
        const int32_t width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface);
        // The size is checked before anything is replaced; a refused map is freed and the layer
        // keeps its old one.
        if (!CheckTerrainMapSize(ResolvePath(heightFile).c_str(), width, height, text,
                                 sizeof text)) {
            ZD_FreeSurface(surface);
            return Refuse(message, messageSize, text);
        }
        ZD_FreeSurface(*heightSlot[layer - 1]);
        *heightSlot[layer - 1] = surface;
        // Any layer's height map sets the terrain's size, against which the tile map below is
        // checked and from which the page step is derived.
        t->width = width;
        t->height = height;
        t->worldSizeX = (float)t->spacing * (float)width;
        t->worldSizeZ = (float)t->spacing * (float)height;
    }
    if (tileFile) {
        // The tile map is read into slot 0 of tileMapSizes whatever the layer, and must match the
        // height map loaded in this call or before it.
        uint16_t* tiles = ReadTileMap(0, tileFile, text, sizeof text);
        if (!tiles) return Refuse(message, messageSize, text);
        if (tileMapSizes[0].columns != t->width || tileMapSizes[0].rows != t->height) {
            ZD_FREE(tiles);
            snprintf(text, sizeof text, "%s is %i x %i cells; the height map is %i x %i.",
                     ResolvePath(tileFile).c_str(), tileMapSizes[0].columns, tileMapSizes[0].rows,
                     t->width, t->height);
            return Refuse(message, messageSize, text);
        }
        // The old tile map is freed only once the new one has passed.
        if (*tileSlot[layer - 1]) ZD_FREE(*tileSlot[layer - 1]);
        *tileSlot[layer - 1] = tiles;
    }
    // A missing shade map is no fault: nothing reads it.
    IDirect3DSurface8* shade = shadeFile ? Load8BitMap(shadeFile) : nullptr;
    // A shade file that fails to load replaces nothing; only when no file is named does
    // TERRAIN_EMPTY_SHADE supply an all-zero map, and only once the size is known.
    if (!shade && !shadeFile && (t->flags & TERRAIN_EMPTY_SHADE) && t->width > 0)
        shade = EmptySurface(t->width, t->height);
    if (shade) {
        ZD_FreeSurface(*shadeSlot[layer - 1]);
        *shadeSlot[layer - 1] = shade;
    }
    // The page step is derived anew from the width at each call, whether or not this call loaded a
    // height map.
    terrainState.pageStep = TerrainPageStep(t->width);
    terrainState.pageStepInverse =
        terrainState.pageStep > 0 ? 1.0f / (float)terrainState.pageStep : 0.0f;
    return 1;
}

int SetTerrainMaps(TERRAIN* t, const uint8_t* heights, const uint16_t* tiles, int32_t rows,
                   int32_t columns, char* message, size_t messageSize) {
    // Tiles are optional, heights are not; these maps go to the first layer only.
    if (!t || !heights) return Refuse(message, messageSize, "No terrain height map");
    char text[512];
    // The size is checked before anything is allocated.
    if (!CheckTerrainMapSize("The height field", columns, rows, text, sizeof text))
        return Refuse(message, messageSize, text);
    const size_t cells = (size_t)rows * (size_t)columns;
    IDirect3DSurface8* surface = ZD_CreateSurface(columns, rows, D3DFMT_P8);
    uint16_t* tileMap = tiles ? (uint16_t*)ZD_MALLOC(cells * sizeof(uint16_t)) : nullptr;
    int pitch = 0;
    uint8_t* bits = surface ? (uint8_t*)ZD_LockSurface(surface, &pitch) : nullptr;
    // Both allocations are made and checked before the terrain is touched, so a failure leaves its
    // maps as they were.
    if (!bits || (tiles && !tileMap)) {
        ZD_FreeSurface(surface);
        if (tileMap) ZD_FREE(tileMap);
        return Refuse(message, messageSize, "Out of memory for the terrain's maps");
    }
    // The source rows are columns bytes each; the surface's rows are pitch bytes apart.
    for (int32_t r = 0; r < rows; ++r)
        memcpy(bits + (size_t)r * pitch, heights + (size_t)r * columns, (size_t)columns);
    ZD_UnlockSurface(surface);
    ZD_FreeSurface(t->heightSurface);
    t->heightSurface = surface;
    if (tiles) {
        memcpy(tileMap, tiles, cells * sizeof(uint16_t));
        if (t->tileMap) ZD_FREE(t->tileMap);
        t->tileMap = tileMap;
        // The recorded tile-map sizes change only when tiles are given.
        tileMapSizes[0] = {(int16_t)columns, (int16_t)rows};
    }
    t->width = columns;
    t->height = rows;
    t->worldSizeX = (float)t->spacing * (float)columns;
    t->worldSizeZ = (float)t->spacing * (float)rows;
    return 1;
}

void UpdateTerrainWindow(TERRAIN* t) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!t || !camera || t->width <= 0 || t->height <= 0 || !t->tileMap || !t->heightSurface)
        return;
    const float px = camera->position[0], pz = camera->position[2];
    // A camera thrown to infinity (or NaN) keeps the window where it was.
    if (!std::isfinite(px) || !std::isfinite(pz)) return;
    // Columns run along z and rows along x, so the z period comes from the width and the x period
    // from the height.
    const int64_t periodZ = (int64_t)t->width * t->spacing;
    const int64_t periodX = (int64_t)t->height * t->spacing;
    // The camera is rounded to whole units and wrapped only when outside 0 .. period; e.g. a
    // period of 2048 and z = -10 give 2038.
    int64_t cz = std::llrint(pz), cx = std::llrint(px);
    if (cz < 0 || cz > periodZ) cz = WrapCell(cz, (int32_t)periodZ);
    if (cx < 0 || cx > periodX) cx = WrapCell(cx, (int32_t)periodX);
    const int64_t blockSize = (int64_t)TERRAIN_BLOCK_CELLS * t->spacing;
    // E.g. width 256, spacing 8 and a block of 128 world units: cz = 1000 gives 7 + 128 * 8 =
    // 1031, and 1031 % 256 = 7.
    int64_t column = cz / blockSize + (int64_t)(t->width / 2) * t->spacing;
    int64_t row = cx / blockSize + (int64_t)(t->height / 2) * t->spacing;
    // A negative index wraps from the top: -3 with width 256 gives 253.
    column = column > 0 ? column % t->width : t->width - (-column) % t->width;
    row = row > 0 ? row % t->height : t->height - (-row) % t->height;
    const double b = (double)blockSize;
    // The offset is minus the start of the camera's block; e.g. cz = 1000 with 128-unit blocks:
    // 1000 mod 128 = 104, and 104 - 1000 = -896. DrawTerrainBlocks translates by its negative.
    t->windowOffsetZ = (float)(std::fmod((double)cz, b) - (double)cz);
    t->windowOffsetX = (float)(std::fmod((double)cx, b) - (double)cx);
    t->blockColumn = (int32_t)column;
    t->blockRow = (int32_t)row;
    // The window is rebuilt only when the camera enters another block; InvalidateTerrainWindow
    // forces a rebuild by setting lastBlockColumn to -1.
    if (t->blockColumn == t->lastBlockColumn && t->blockRow == t->lastBlockRow) return;
    t->lastBlockColumn = t->blockColumn;
    t->lastBlockRow = t->blockRow;
    // Block indices become cell indices: the window's centre.
    RebuildTerrainWindow(t, t->blockColumn * TERRAIN_BLOCK_CELLS,
                         t->blockRow * TERRAIN_BLOCK_CELLS);
}

void InvalidateTerrainWindow(TERRAIN* t) {
    // A lastBlockColumn of -1 matches no block column, so the next UpdateTerrainWindow rebuilds.
    if (t) t->lastBlockColumn = -1;
}

int GetTerrainHeightByte(TERRAIN* t, int32_t row, int32_t column,
                         IDirect3DSurface8* heightSurface) {
    if (!t || t->width <= 0 || t->height <= 0) return 0;
    // Each call locks and unlocks the surface; BuildBlock reads a whole block under one lock
    // instead.
    HeightBits heights(heightSurface);
    if (!heights.bits) return 0;
    // Both indices wrap; e.g. row -1 reads the last row.
    return heights.At(WrapCell(row, t->height), WrapCell(column, t->width));
}

uint16_t GetTerrainTile(TERRAIN* t, int32_t row, int32_t column, const uint16_t* tileMap) {
    if (!t || !tileMap || t->width <= 0 || t->height <= 0) return 0;
    // Rows and columns wrap as in GetTerrainHeightByte; a missing map or terrain gives 0.
    return tileMap[(size_t)WrapCell(row, t->height) * t->width + WrapCell(column, t->width)];
}

float GetTerrainHeight(TERRAIN* t, float x, float z, IDirect3DSurface8* heightSurface,
                       const uint16_t* tileMap) {
    if (!t || !tileMap || t->width <= 0 || t->height <= 0) return 0.0f;
    if (!std::isfinite(x) || !std::isfinite(z)) return 0.0f;
    // Coordinates within the world need no wrapping, which is most of them.
    const double wx = x >= 0 && x < t->worldSizeX ? (double)x : WrapWorld(x, t->worldSizeX);
    const double wz = z >= 0 && z < t->worldSizeZ ? (double)z : WrapWorld(z, t->worldSizeZ);
    // Rounded to whole units, so dx and dz below are integer offsets within a cell, 0 to spacing -
    // 1.
    const int64_t xi = std::llrint(wx), zi = std::llrint(wz);
    const int64_t spacing = t->spacing;
    // x picks the row and z the column.
    const int64_t rowCell = xi / spacing, columnCell = zi / spacing;
    const int32_t dx = (int32_t)(xi - rowCell * spacing), dz = (int32_t)(zi - columnCell * spacing);
    // The world's far edge (and a rounding onto it) is the first cell again.
    const int32_t row = rowCell >= t->height ? 0 : (int32_t)rowCell;
    const int32_t column = columnCell >= t->width ? 0 : (int32_t)columnCell;
    // A cell without ground has height 0.
    if (!TileHasGround(tileMap[(size_t)row * t->width + column])) return 0.0f;
    HeightBits heights(heightSurface);
    if (!heights.bits) return 0.0f;
    // The neighbour past the last row or column is the first one.
    const int32_t nextRow = row + 1 == t->height ? 0 : row + 1;
    const int32_t nextColumn = column + 1 == t->width ? 0 : column + 1;
    const int32_t scale = t->heightScale;
    const int64_t h00 = ScaledHeight(heights.At(row, column), scale);
    const int64_t h11 = ScaledHeight(heights.At(nextRow, nextColumn), scale);
    const float s = (float)spacing;
    // The cell is split along its diagonal: with dx >= dz the point lies in the triangle h00, h10,
    // h11. E.g. spacing 8, dx 6, dz 2, h00 0, h10 80, h11 160: 0 + 80 * 6 / 8 + 80 * 2 / 8 = 80.
    if (dx >= dz) {
        const int64_t h10 = ScaledHeight(heights.At(nextRow, column), scale);
        return (float)h00 + (float)(h10 - h00) * (float)dx / s + (float)(h11 - h10) * (float)dz / s;
    }
    // Otherwise the triangle h00, h01, h11, with the roles of dx and dz swapped.
    const int64_t h01 = ScaledHeight(heights.At(row, nextColumn), scale);
    return (float)h00 + (float)(h01 - h00) * (float)dz / s + (float)(h11 - h01) * (float)dx / s;
}

void CreateTerrainBlocks(TERRAIN* t) {
    TERRAIN_STATE& ts = terrainState;
    ts.owner = t;
    // The window spans 2 * viewRange cells, and two more blocks take the partial ones at its
    // edges; e.g. a view range of 64 with 16-cell blocks gives 10 blocks a side, 100 in all.
    const int32_t n = 2 * t->viewRange / TERRAIN_BLOCK_CELLS + 2;
    // Every block takes the format chosen at creation; changing vertexFormat later does not change
    // the buffers made here.
    const BlockFormat format = FormatOf(ts.vertexFormat);
    ts.blocks = (TERRAIN_BLOCK*)ZD_MALLOC((size_t)n * n * sizeof(TERRAIN_BLOCK));
    ts.indexWork = (uint16_t*)ZD_MALLOC(TERRAIN_INDEX_WORK * sizeof(uint16_t));
    // On a failed allocation everything is freed and blocksPerSide stays 0, so the build and draw
    // calls find no blocks.
    if (!ts.blocks || !ts.indexWork) {
        FreeTerrainBlocks();
        return;
    }
    ts.blocksPerSide = n;
    for (int32_t i = 0; i < n * n; ++i) {
        TERRAIN_BLOCK& block = ts.blocks[i];
        block.material = 0;
        block.vertexBuffer =
            MakeVertexBuffer(format.code, format.stride, TERRAIN_BLOCK_VERTICES, 0);
        // Each block's index buffer has room for the whole work table.
        block.indexBuffer = MakeIndexBuffer(TERRAIN_INDEX_WORK, 0);
        block.vertexFormat = format.code;
        block.stride = format.stride;
    }
}

void BuildTerrainBlock(TERRAIN* t, int32_t index, float zStart, float xStart, int32_t firstColumn,
                       int32_t firstRow, int32_t endColumn, int32_t endRow) {
    // Locks the height map for this one block; RebuildTerrainWindow locks it once for all of them.
    if (!t || !terrainState.blocks || !t->tileMap || t->width <= 0 || t->height <= 0) return;
    HeightBits heights(t->heightSurface);
    if (!heights.bits) return;
    BuildBlock(t, heights, index, zStart, xStart, firstColumn, firstRow, endColumn, endRow);
}

void RebuildTerrainWindow(TERRAIN* t, int32_t columnCell, int32_t rowCell) {
    TERRAIN_STATE& ts = terrainState;
    if (!t || !ts.blocks || !t->tileMap || t->width <= 0 || t->height <= 0) return;
    const int32_t n = ts.blocksPerSide;
    // Every block is marked unbuilt first, so those the loop below does not reach are not drawn
    // with old geometry.
    for (int32_t i = 0; i < n * n; ++i) ts.blocks[i].built = 0;
    HeightBits heights(t->heightSurface);
    if (!heights.bits) return;
    // The window runs viewRange cells to either side of the centre; a negative start is wrapped
    // into the map while the end may lie past it, and BuildBlock wraps the reads. E.g. view range
    // 64, centre column 16, width 256: columns 208 to 336.
    int32_t c0 = columnCell - t->viewRange, r0 = rowCell - t->viewRange;
    if (c0 < 0) c0 = WrapCell(c0, t->width);
    if (r0 < 0) r0 = WrapCell(r0, t->height);
    const int32_t ce = c0 + 2 * t->viewRange, re = r0 + 2 * t->viewRange;
    const float spacing = (float)t->spacing;
    float xStart = ts.windowOrigin;
    // j and k stop at blocksPerSide, so the table is never overrun even if the cells would need
    // more blocks.
    for (int32_t j = 0, r = r0; r < re && j < n; ++j) {
        // Each block ends at the next multiple of TERRAIN_BLOCK_CELLS or at the window's end, so
        // blocks follow the map's block grid and the first and last may be partial. A block's end
        // is the next one's start, so neighbours share their edge vertices and leave no gap.
        const int32_t rowEnd = std::min((r / TERRAIN_BLOCK_CELLS + 1) * TERRAIN_BLOCK_CELLS, re);
        float zStart = ts.windowOrigin;
        for (int32_t k = 0, c = c0; c < ce && k < n; ++k) {
            const int32_t columnEnd =
                std::min((c / TERRAIN_BLOCK_CELLS + 1) * TERRAIN_BLOCK_CELLS, ce);
            BuildBlock(t, heights, j * n + k, zStart, xStart, c, r, columnEnd, rowEnd);
            // Positions advance from the window's origin by the cells each block covered.
            zStart += (float)(columnEnd - c) * spacing;
            c = columnEnd;
        }
        xStart += (float)(rowEnd - r) * spacing;
        r = rowEnd;
    }
}

void CreateBlockTree(TERRAIN* t) {
    TERRAIN_STATE& ts = terrainState;
    FreeBlockTree();
    // The origin lies viewRange cells before 0 on each axis, centring the window; it is set before
    // the tree because NewBlockNode places its boxes from it.
    ts.windowOrigin = -(float)t->spacing * (float)t->viewRange;
    if (ts.blocksPerSide <= 0) return;
    // The root covers every block of the window.
    ts.root = NewBlockNode(t, 0, 0, ts.blocksPerSide - 1, ts.blocksPerSide - 1);
}

TERRAIN_BLOCK_NODE* NewBlockNode(TERRAIN* t, int32_t firstColumn, int32_t firstRow,
                                 int32_t lastColumn, int32_t lastRow) {
    const int32_t columns = lastColumn - firstColumn + 1, rows = lastRow - firstRow + 1;
    // An empty range gives no node; splitting a node that is longer than wide leaves such null
    // children.
    if (columns <= 0 || rows <= 0) return nullptr;
    TERRAIN_BLOCK_NODE* node = (TERRAIN_BLOCK_NODE*)ZD_MALLOC(sizeof(TERRAIN_BLOCK_NODE));
    if (!node) return nullptr;
    node->firstColumn = firstColumn;
    node->firstRow = firstRow;
    node->lastColumn = lastColumn;
    node->lastRow = lastRow;
    node->size = std::max(columns, rows);
    // The block drawn when the node is a leaf, row-major in the window's table.
    node->firstBlock = firstRow * terrainState.blocksPerSide + firstColumn;
    const float side = (float)TERRAIN_BLOCK_CELLS * (float)t->spacing;
    const float origin = terrainState.windowOrigin;
    // A first box over the byte range of heights, 0 to 255; UpdateBlockNodeBounds replaces it
    // before every test.
    BoxCorners(node->corners, origin + (float)firstRow * side, origin + (float)(lastRow + 1) * side,
               0.0f, 255.0f, origin + (float)firstColumn * side,
               origin + (float)(lastColumn + 1) * side);
    // Nodes split until each leaf holds one block.
    if (node->size > 1) SplitBlockNode(t, node);
    return node;
}

void SplitBlockNode(TERRAIN* t, TERRAIN_BLOCK_NODE* node) {
    // Halves the larger side; e.g. a node of one column and two rows (size 2, d = 1) gets children
    // 0 and 2 for its two rows, while children 1 and 3 cover no column and are null.
    const int32_t d = node->size / 2;
    const int32_t c0 = node->firstColumn, r0 = node->firstRow;
    const int32_t c1 = node->lastColumn, r1 = node->lastRow;
    node->children[0] = NewBlockNode(t, c0, r0, c0 + d - 1, r0 + d - 1);
    node->children[1] = NewBlockNode(t, c0 + d, r0, c1, r0 + d - 1);
    node->children[2] = NewBlockNode(t, c0, r0 + d, c0 + d - 1, r1);
    node->children[3] = NewBlockNode(t, c0 + d, r0 + d, c1, r1);
}

void FreeBlockNode(TERRAIN_BLOCK_NODE* node) {
    if (!node) return;
    for (TERRAIN_BLOCK_NODE* child : node->children) FreeBlockNode(child);
    ZD_FREE(node);
}

void FreeBlockTree() {
    FreeBlockNode(terrainState.root);
    terrainState.root = nullptr;
}

void UpdateBlockNodeBounds(TERRAIN_BLOCK_NODE* node) {
    const TERRAIN_STATE& ts = terrainState;
    bool any = false;
    // The box is the union of the built blocks' boxes, taken anew at each draw because a rebuilt
    // window changes them.
    for (int32_t r = node->firstRow; r <= node->lastRow; ++r)
        for (int32_t c = node->firstColumn; c <= node->lastColumn; ++c) {
            const TERRAIN_BLOCK& b = ts.blocks[r * ts.blocksPerSide + c];
            if (!b.built) continue;
            if (!any) {
                node->xMin = b.xMin, node->xMax = b.xMax;
                node->yMin = b.yMin, node->yMax = b.yMax;
                node->zMin = b.zMin, node->zMax = b.zMax;
                any = true;
                continue;
            }
            node->xMin = std::min(node->xMin, b.xMin), node->xMax = std::max(node->xMax, b.xMax);
            node->yMin = std::min(node->yMin, b.yMin), node->yMax = std::max(node->yMax, b.yMax);
            node->zMin = std::min(node->zMin, b.zMin), node->zMax = std::max(node->zMax, b.zMax);
        }
    // A node without built blocks gets an empty box behind the camera's back: nothing to draw.
    if (!any) node->xMin = node->xMax = node->yMin = node->yMax = node->zMin = node->zMax = 0;
    // The corners are remade from the new box for the culling test.
    BoxCorners(node->corners, node->xMin, node->xMax, node->yMin, node->yMax, node->zMin,
               node->zMax);
}

void DrawTerrain(TERRAIN* t) {
    IDirect3DDevice8* device = zdEngine.device;
    if (!t || !device || !terrainState.blocks) return;
    // Clamping keeps the page texture from wrapping at page coordinates of exactly 0 and 1;
    // wrapping is restored for other draws afterwards.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // The blocks are vertex buffers for the device to transform: the software pipeline lends
    // them the device's transform for the draw, so the ground shows in both pipelines.
    const int32_t mode = zdRenderState.transformMode;
    // Switched only when it differs, and put back after the draw.
    if (mode != 1) ZD_SetTransformMode(1);
    DrawTerrainBlocks(t);
    if (mode != 1) ZD_SetTransformMode(mode);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}

void DrawTerrainBlocks(TERRAIN* t) {
    IDirect3DDevice8* device = zdEngine.device;
    TERRAIN_STATE& ts = terrainState;
    if (!device || !ts.root || !zdCameraState.currentCamera) return;
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    ZD_MATRIX world;
    ZD_MatrixIdentity(&world);
    // The y axis is mirrored when the height scale is negative.
    world.m[5] = t->heightScale < 0 ? -1.0f : 1.0f;
    // Translated by minus the window offset, the window's origin lands at the start of the
    // camera's block; y follows the engine's world transform.
    world.m[12] = -t->windowOffsetX;
    world.m[13] = zdEngine.worldTransform.m[13];
    world.m[14] = -t->windowOffsetZ;
    // The product applies its second matrix first: the world, then the view.
    zdMath.ZD_MatrixMultiply(&zdCameraState.viewMatrix, &world, &ts.cullingMatrix);
    D3DMATRIX deviceWorld;
    ZD_CopyMatrix(&world, &deviceWorld);
    ZD_SetWorldMatrix(&deviceWorld);
    ZD_SelectVertexProcessing(0, 0);
    // The walk tests node boxes with the culling matrix made above, so they are culled in the same
    // space the blocks are drawn in.
    DrawBlockNode(ts.root);
}

void DrawBlockNode(TERRAIN_BLOCK_NODE* node) {
    if (!node) return;
    // The box is refreshed from the current blocks before it is tested.
    UpdateBlockNodeBounds(node);
    uint32_t outcodes[8];
    ZD_TransformPoints(node->corners, node->transformedCorners, outcodes, 8,
                       &terrainState.cullingMatrix);
    // Each outcode has a bit per plane the corner lies outside; if one bit is set for all eight
    // corners the whole box is outside that plane and the node is skipped, otherwise it is drawn
    // or split further.
    uint32_t all = ~0u;
    for (uint32_t code : outcodes) all &= code;
    if (all != 0) return;
    // A leaf draws its one block.
    if (node->size == 1) {
        DrawTerrainBlock(node->firstBlock);
        return;
    }
    for (TERRAIN_BLOCK_NODE* child : node->children) DrawBlockNode(child);
}

void DrawTerrainBlock(int32_t index) {
    const TERRAIN_STATE& ts = terrainState;
    IDirect3DDevice8* device = zdEngine.device;
    if (!device || index < 0 || index >= ts.blocksPerSide * ts.blocksPerSide) return;
    const TERRAIN_BLOCK& block = ts.blocks[index];
    // A strip needs at least 3 indices for one triangle.
    if (!block.built || block.indexCount < 3) return;
    // A tile value outside the material table names no ground.
    if (!TileHasGround(block.material)) return;
    ZD_MATERIAL* material = &zdMaterials.materials[block.material];
    const int32_t type = material->shadingType;
    // Shading types of 0 or beyond the table are not drawn.
    if (type <= 0 || type >= ZD_SHADE_TYPE_COUNT) return;
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_SetUpTnlMaterial(material, (uint16_t)block.material);
    // One layer set fewer than the selector: 2 gives 1, 1 gives 0, 0 gives -1.
    rs.layerSetCount = ts.vertexFormat - 1;
    rs.layerSets = nullptr;
    if (zdRenderMethods[type]) zdRenderMethods[type]();
    device->SetVertexShader(block.vertexFormat);
    rs.vertexFormat = block.vertexFormat;
    ZD_SetStreamSource(0, block.vertexBuffer, block.stride);
    device->SetIndices(block.indexBuffer, 0);
    // A strip of n indices has n - 2 triangles, the zero-area ones at the joints included; e.g. 14
    // indices draw 12.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, (UINT)block.vertexCount, 0,
                                 (UINT)(block.indexCount - 2));
}

void FreeTerrain(TERRAIN* t) {
    if (!t) return;
    // The window belongs to the terrain made last; an older one has lost it already.
    if (terrainState.owner == t) FreeTerrainBlocks();
    // The maps of all three layers are freed.
    ZD_FreeSurface(t->heightSurface);
    ZD_FreeSurface(t->shadeSurface);
    if (t->tileMap) ZD_FREE(t->tileMap);
    ZD_FreeSurface(t->heightSurface2);
    ZD_FreeSurface(t->shadeSurface2);
    if (t->tileMap2) ZD_FREE(t->tileMap2);
    ZD_FreeSurface(t->heightSurface3);
    ZD_FreeSurface(t->shadeSurface3);
    if (t->tileMap3) ZD_FREE(t->tileMap3);
    ZD_FREE(t);
}

void WrapPointNearCamera(float point[3]) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    const TERRAIN* t = levelTerrain;
    // Non-finite points and a missing terrain or camera leave the point as it is.
    if (!t || !camera || !std::isfinite(point[0]) || !std::isfinite(point[2])) return;
    const double periodX = (double)t->spacing * t->width;
    const double periodZ = (double)t->spacing * t->height;
    const double halfX = (double)t->spacing * (t->width / 2);
    const double halfZ = (double)t->spacing * (t->height / 2);
    // Truncated distances from the camera: a point more than half the world away on an axis is
    // moved one period toward the camera. E.g. period 2048, camera x 100, point 2000: 1900 > 1024,
    // so the point becomes -48. Only one period is moved, so a point further than one and a half
    // periods stays far.
    const double dx = std::trunc((double)point[0] - camera->position[0]);
    const double dz = std::trunc((double)point[2] - camera->position[2]);
    if (dx > halfX) point[0] = (float)(point[0] - periodX);
    if (dx < -halfX) point[0] = (float)(point[0] + periodX);
    if (dz > halfZ) point[2] = (float)(point[2] - periodZ);
    if (dz < -halfZ) point[2] = (float)(point[2] + periodZ);
}
