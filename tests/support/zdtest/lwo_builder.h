// Builds LightWave object files (IFF "FORM" of type "LWO2") in code: tags, layers with points,
// polygons and surface tags, image clips and surfaces with colours and image blocks, laid out as
// LightWave writes them. A big-endian chunk writer and raw chunks make files that are
// deliberately damaged or laid out differently.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Big-endian IFF writer. Begin opens a chunk (u32 size) or a sub-chunk (u16 size) whose size End
// fills in, with the pad byte of an odd size.
struct LwoWriter {
    std::vector<uint8_t> bytes;
    struct Open {
        size_t at;
        bool sub;
    };
    std::vector<Open> open;

    LwoWriter& Begin(const char tag[5]);
    LwoWriter& BeginSub(const char tag[5]);
    LwoWriter& End();
    LwoWriter& Id(const char tag[5]);
    LwoWriter& U8(uint8_t v);
    LwoWriter& U16(uint16_t v);
    LwoWriter& U32(uint32_t v);
    LwoWriter& F32(float v);
    LwoWriter& Floats(const float* v, int n);
    // A NUL-terminated string padded to an even length.
    LwoWriter& String(const std::string& text);
    // A variable-length index: 2 bytes below 0xFF00 (unless wide), else 0xFF and 3 bytes.
    LwoWriter& VX(uint32_t v, bool wide = false);
    LwoWriter& Raw(const std::vector<uint8_t>& data);
};

struct LwoPolygon {
    std::vector<uint32_t> points;
    uint16_t flags = 0; // the upper 6 bits of the count word
};

// One layer: a LAYR chunk, its points, one polygon chunk and its surface tags.
struct LwoLayer {
    bool hasLayr = true;
    std::vector<std::array<float, 3>> points;
    std::string polygonType = "FACE";
    std::vector<LwoPolygon> polygons;
    std::vector<std::pair<uint32_t, uint16_t>> surfaceTags; // PTAG SURF: polygon, tag
    std::string tagType = "SURF";
};

// One image block of a surface ("BLOK" with an "IMAP" header).
struct LwoBlock {
    std::string header = "IMAP";
    uint16_t projection = 0; // 0 planar, 1 cylindrical, 2 spherical
    uint16_t axis = 2;       // 0 x, 1 y, 2 z
    bool hasTmap = true;
    float centre[3] = {};
    float size[3] = {1, 1, 1};
    bool hasImage = true;
    uint32_t image = 1; // clip index
    bool imageBeforeTmap = false;
};

struct LwoSurface {
    std::string name;
    std::string source;
    bool hasColour = true;
    float colour[3] = {1, 1, 1};
    std::vector<LwoBlock> blocks;
    std::string oldImage; // "TIMG" when not empty
    // Raw sub-chunks written before the others.
    std::vector<std::vector<uint8_t>> extra;
};

struct LwoClip {
    uint32_t index = 1;
    std::string still; // "STIL" file name
};

struct LwoFile {
    std::string formType = "LWO2";
    std::vector<std::string> tags;
    std::vector<LwoLayer> layers;
    std::vector<LwoClip> clips;
    std::vector<LwoSurface> surfaces;
    bool wideIndices = false; // every index in its 4-byte form
    // Raw chunks written after the tags and after everything else.
    std::vector<std::vector<uint8_t>> afterTags, trailing;

    std::vector<uint8_t> Build() const;
};

// A raw chunk (u32 size) or sub-chunk (u16 size) with a payload as given.
std::vector<uint8_t> LwoChunk(const char tag[5], const std::vector<uint8_t>& payload);
std::vector<uint8_t> LwoSubChunk(const char tag[5], const std::vector<uint8_t>& payload);

// A layer of one polygon per corner list, over the given points.
LwoLayer LwoPolygonLayer(std::vector<std::array<float, 3>> points,
                         std::vector<std::vector<uint32_t>> polygons);

// A flat grid of quadsX x quadsY quads, each as two triangles, tagged with one surface "grass".
LwoFile LwoGridFile(int quadsX, int quadsY);
