// The records passed between the stages of the software pipeline:
// vertex processing -> ZdVertex -> setup -> ZdRasterPrimitive -> raster -> spans -> pixel program.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8types.h"
#include "platform/d3d8/formats.h"

// Placed before a loop whose iterations the compiler may run side by side without checking that
// its arrays overlap (each compiler has its own spelling, and warns of the other's).
#if defined(__clang__)
#define ZD_INDEPENDENT_ITERATIONS _Pragma("clang loop vectorize(assume_safety)")
#else
#define ZD_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#endif

// Tiles of the render target that the raster stage shades independently (one thread per tile
// at a time; every tile sees the primitives in submission order).
constexpr int kTileWidth = 64;
constexpr int kTileHeight = 32;
// The longest span the pixel program shades at once.
constexpr int kSpanMax = kTileWidth;

// Components of a processed vertex that a varying can take: the diffuse colour (r, g, b, a),
// the specular colour (r, g, b, and the fog factor in a), then four per coordinate set.
enum : int {
    ZD_VERTEX_DIFFUSE = 0,
    ZD_VERTEX_SPECULAR = 4,
    ZD_VERTEX_TEX = 8,
    ZD_VERTEX_COMPONENTS = 8 + 32,
};

// A processed vertex: screen position, reciprocal w, and its components (colours 0..1).
struct ZdVertex {
    float x, y, z, rhw;
    float attr[ZD_VERTEX_COMPONENTS];
};

// The screen position of a processed vertex as set-up reads it first: x and y, and both snapped
// to the set-up's sub-pixel grid (ZdSnapPoint), or kNoSnappedPoint in X when the vertex is not
// finite or lies beyond the set-up's guard band.
struct ZdScreenPoint {
    float x, y;
    int32_t X, Y;
};
constexpr int32_t kNoSnappedPoint = INT32_MIN;

// A value over the screen: a + dx * x + dy * y at the pixel centre (x, y).
struct ZdPlane {
    float a, dx, dy;
};

struct ZdDrawState;

enum ZdPrimitiveKind : BYTE { ZD_PRIM_TRIANGLE, ZD_PRIM_LINE, ZD_PRIM_POINT, ZD_PRIM_CLEAR };

// A primitive ready for rasterization: its coverage, its bounds and its attribute planes
// (z, rhw, then one per varying of the draw state). Raster threads other than the one that set
// it up read it whole, so it is kept to two cache lines: the planes follow it in one allocation.
struct ZdRasterPrimitive {
    ZdPrimitiveKind kind;
    // Triangles with small bounds: their covered pixels, bit (y - minY) * width + x - minX
    // (width = maxX - minX + 1); 0 when set-up left them to the edges.
    uint8_t covered;
    bool xMajor;
    bool lastPixel; // lines: their last pixel is drawn
    int planeCount;
    const ZdDrawState* state;
    int minX, minY, maxX, maxY; // inclusive pixel bounds, inside the scissor rectangle
    struct Edge {
        int64_t a, b, c;
    };
    union {
        // Triangles: pixel (x, y) is covered when edge[i].a * x + edge[i].b * y + edge[i].c >= 0
        // for all three edges (the fill rule is folded into c).
        Edge edge[3];
        // Lines: end points in pixels, drawn from 0 to 1.
        struct {
            double x0, y0, x1, y1;
        };
    };
    ZdPlane* planes;

    const ZdPlane* Varyings() const { return planes + 2; }
};
static_assert(sizeof(ZdRasterPrimitive) <= 128, "a primitive fits two cache lines");

// A queued clear of a rectangle of the colour and/or depth buffer.
struct ZdClearCommand {
    ZdPrimitiveKind kind; // ZD_PRIM_CLEAR
    RECT rect;
    BYTE* colourBits;
    int colourPitch;
    int colourBytes;
    DWORD colourValue;
    BYTE* depthBits;
    int depthPitch;
    int depthBytes;
    DWORD depthValue; // already in the buffer's layout
    DWORD depthKeep;  // bits of the old value kept (stencil when only depth is cleared)
};

// Registers of the pixel program: arrays of kSpanMax floats (or ints).
constexpr int kRegisterCount = 128;

// Covered pixels x0 .. x1 (inclusive) of row y of a primitive.
struct ZdSpanRun {
    const ZdRasterPrimitive* prim;
    int y, x0, x1;
};

// Runs of at most this many pixels are gathered from several primitives of a draw state into
// one pass of the pixel program; longer ones are shaded on their own.
constexpr int kBatchedRun = 16;

// The per-thread working set of the pixel program for one pass: one run, or several runs of
// one draw state that share no pixel (so that shading them together equals shading them in
// turn).
struct alignas(64) ZdSpan {
    float reg[kRegisterCount][kSpanMax];
    int x[kSpanMax];    // live pixels of the span
    int row[kSpanMax];  // their rows
    BYTE run[kSpanMax]; // their runs
    int n;              // number of live pixels
    // The first run; the only one when runCount is 1.
    int y;
    int x0, x1;
    const ZdRasterPrimitive* prim;
    int runCount;
    ZdSpanRun runs[kSpanMax];
    int queuedPixels;               // pixels of the runs gathered so far
    uint64_t taken[kTileHeight];    // pixels of the gathered runs, by row and column in a tile
    const ZdDrawState* constantsOf; // draw state whose constants the registers hold
};

struct ZdPixelStep;
typedef void (*ZdPixelOp)(ZdSpan& s, const ZdPixelStep& step);

// One step of a pixel program: a routine specialised for the state, with its operands.
struct ZdPixelStep {
    ZdPixelOp op;
    BYTE r[8];        // register operands
    const void* data; // step-specific constants
    float k[4];
    DWORD bits;
};

// How a varying is interpolated into its register.
struct ZdVarying {
    BYTE component; // index into ZdVertex from `diffuse` (ZD_VERTEX_...)
    BYTE reg;
    bool perspective; // divided by rhw; otherwise linear in screen space
    bool flat;        // taken from the primitive's first vertex
};

constexpr int kMaxVaryings = 40;
constexpr int kMaxSteps = 128;
constexpr int kMaxConstants = 32;

// Everything a draw needs once its state is resolved: the target, the scissor, the varyings
// and the pixel program. Built once per state change, shared by the primitives of the draw.
struct ZdDrawState {
    // Target and depth buffer.
    BYTE* colourBits;
    int colourPitch;
    const ZdFormatInfo* colourFormat;
    BYTE* depthBits;
    int depthPitch;
    const ZdFormatInfo* depthFormat;
    RECT scissor; // inclusive-exclusive: left, top, right, bottom
    // Primitive set-up.
    D3DCULL cull;
    D3DFILLMODE fill;
    bool flat;
    bool lastPixel;
    int varyingCount;
    ZdVarying varyings[kMaxVaryings];
    // Registers that hold constants, filled when a thread first shades with this state.
    int constantCount;
    struct Constant {
        BYTE reg;
        float value;
    } constants[kMaxConstants];
    // The pixel program.
    int stepCount;
    ZdPixelStep steps[kMaxSteps];
};
