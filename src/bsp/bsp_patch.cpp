// Patch tessellation.
#include "bsp/bsp_patch.h"

#include <cstring>
#include <vector>

#include "bsp/bsp_file.h"
#include "bsp/bsp_model.h"
#include "engine/core/memory.h"
#include "render/tnl_buffers.h"

namespace {

// Floats of one work-grid vertex and where its parts start.
constexpr int kWorkFloats = 10;
// Offsets within one work vertex: three position floats, three normal, two texture, two lightmap,
// filling all ten. The subdivision passes rely on position and normal lying side by side (six
// floats from kPosition) and on texture and lightmap doing the same (four floats from kTexture).
constexpr int kPosition = 0, kNormal = 3, kTexture = 6, kLightmap = 8;
// A curve whose midpoint lies closer than this to its control point (squared: 20 units) is flat.
constexpr float kFlatDistanceSquared = 400.0f;
// Caps the halvings at three, so a direction's step between control points is at most 8 and a
// three-point side grows to at most 17 points.
constexpr int kMaxLevel = 3;

// Exact float comparison; it is used to recognise a triple whose start and end are the same point.
bool SamePoint(const float a[3], const float b[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The level of the first curve along one direction of the control grid: lines are the rows
// (along the row) or the columns; the first triple whose ends differ decides. -1 when every
// triple is closed.
int FirstCurveLevel(const BSP_VERTEX* points, int w, int h, bool alongRows) {
    const int lines = alongRows ? h : w;
    const int length = alongRows ? w : h;
    for (int line = 0; line < lines; ++line)
        for (int k = 0; k + 2 < length; k += 2) {
            // Along a row the i-th point of line `line` is at line * w + i; down a column it is at
            // i * w + line.
            auto at = [&](int i) -> const float* {
                return alongRows ? points[line * w + i].position : points[i * w + line].position;
            };
            // A triple whose ends coincide gives no level; the next triple, or the next line,
            // decides instead.
            if (SamePoint(at(k), at(k + 2))) continue;
            // Only this first deciding triple is measured; later triples and lines never change
            // the level.
            return PatchSubdivisionLevel(at(k), at(k + 1), at(k + 2));
        }
    return -1;
}

// Grid size along one direction of `size` control points subdivided `level` times, kept within
// 17 so that the control points still fall on equal power-of-two steps.
int GridSide(int size, int level) {
    // -1 from FirstCurveLevel leaves the control count as it is, so that direction gets a step of
    // 1.
    if (level < 0) return size;
    // Example: 5 control points at level 3 start with k = 8, giving 33 > 17; k drops to 4, giving
    // 1 + 4 * 4 = 17. The k > 1 guard stops at one step per control point.
    int k = 1 << level;
    while (k > 1 && 1 + k * (size - 1) > BSP_MAX_PATCH_GRID) k /= 2;
    return 1 + k * (size - 1);
}

float* WorkVertex(std::vector<float>& grid, int width, int x, int y) {
    // Row-major layout, width vertices per row, ten floats each; the offset is computed in size_t.
    return &grid[((size_t)y * width + x) * kWorkFloats];
}

} // namespace

void WriteBspVertex(uint8_t* out, const float position[3], const float normal[3],
                    const float texture[2], const float lightmap[2]) {
    // The file is z-up: y and z change places.
    const float p[3] = {position[0], position[2], position[1]};
    const float n[3] = {normal[0], normal[2], normal[1]};
    const uint32_t white = 0xFFFFFFFFu;
    // Engine vertex offsets: position 0, normal 12, diffuse 24, texture 28, lightmap 36.
    memcpy(out, p, 12);
    memcpy(out + 12, n, 12);
    memcpy(out + 24, &white, 4);
    memcpy(out + 28, texture, 8);
    memcpy(out + 36, lightmap, 8);
}

int PatchSubdivisionLevel(const float start[3], const float control[3], const float end[3]) {
    float s[3], c[3], e[3];
    memcpy(s, start, sizeof s);
    memcpy(c, control, sizeof c);
    memcpy(e, end, sizeof e);
    // Each pass splits the curve at its midpoint; mid is the curve's point there, and its distance
    // to the control point equals a quarter of start - 2 * control + end.
    for (int pass = 0; pass < kMaxLevel; ++pass) {
        float a[3], b[3], mid[3];
        float distance = 0;
        for (int i = 0; i < 3; ++i) {
            a[i] = (s[i] + c[i]) * 0.5f;
            b[i] = (c[i] + e[i]) * 0.5f;
            mid[i] = (a[i] + b[i]) * 0.5f;
            const float d = mid[i] - c[i];
            distance += d * d;
        }
        // Example: start (0,0,0), control (0,0,100), end (100,0,0) gives a squared distance of
        // 3125 on pass 0. The next pass gives 3125 / 16 = 195.3 < 400, so the level is 1.
        if (distance < kFlatDistanceSquared) return pass;
        // The first half of the curve: start, the first midpoint, the curve's midpoint.
        memcpy(c, a, sizeof c);
        memcpy(e, mid, sizeof e);
    }
    // Still not flat after kMaxLevel halvings; the deepest level is used.
    return kMaxLevel;
}

// The rows decide the width and the columns the height, each by its own first deciding triple.
void PatchGridSize(const BSP_MODEL* model, const BSP_FACE* face, int* width, int* height) {
    const BSP_VERTEX* points = model->vertices + face->firstVertex;
    const int w = face->patchSize[0], h = face->patchSize[1];
    *width = GridSide(w, FirstCurveLevel(points, w, h, true));
    *height = GridSide(h, FirstCurveLevel(points, w, h, false));
}

// Works on `floats` consecutive floats from offset `from` of the vertices first + i * stride for i
// below count. The control points sit every `spacing`-th position. Each pass replaces the middle
// of a triple with the curve's midpoint and stores the two new half-curve control points at the
// quarter positions; the next pass halves e and repeats. Example, spacing 4: the point at 4
// becomes the midpoint, 2 and 6 get a and b, then (0,2,4) and (4,6,8) are split in turn. At
// spacing 1 the one pass still moves each middle control point onto the curve.
void SubdividePatchLine(float* grid, int first, int stride, int count, int spacing, int from,
                        int floats) {
    auto at = [&](int i) { return grid + (size_t)(first + i * stride) * kWorkFloats + from; };
    for (int e = spacing; e > 0; e /= 2)
        for (int p = 0; p + 2 * e < count; p += 2 * e) {
            float* q = at(p + e);
            const float* a0 = at(p);
            const float* r = at(p + 2 * e);
            for (int i = 0; i < floats; ++i) {
                const float a = (a0[i] + q[i]) * 0.5f;
                const float b = (q[i] + r[i]) * 0.5f;
                q[i] = (a + b) * 0.5f;
                // Quarter positions exist only while e is at least 2; the last pass only places
                // midpoints.
                if (e / 2 > 0) {
                    at(p + e / 2)[i] = a;
                    at(p + 3 * e / 2)[i] = b;
                }
            }
        }
}

// The column pass must come first: it fills every row's control columns, which the row pass then
// reads. Normals are interpolated with the same quadratic weights and are not renormalised here.
void SubdividePatchPositions(float* grid, int width, int height, int stepX, int stepY) {
    // Down each control column first, then along every row; normals go with the positions.
    for (int x = 0; x < width; x += stepX)
        SubdividePatchLine(grid, x, width, height, stepY, kPosition, 6);
    // Every row, including the rows the column pass created between control rows.
    for (int y = 0; y < height; ++y)
        SubdividePatchLine(grid, y * width, 1, width, stepX, kPosition, 6);
}

// The same two passes over the texture and lightmap coordinates, in the same order.
void SubdividePatchCoords(float* grid, int width, int height, int stepX, int stepY) {
    for (int x = 0; x < width; x += stepX)
        SubdividePatchLine(grid, x, width, height, stepY, kTexture, 4);
    for (int y = 0; y < height; ++y)
        SubdividePatchLine(grid, y * width, 1, width, stepX, kTexture, 4);
}

BSP_CURVE* TessellateBspPatch(const BSP_MODEL* model, const BSP_FACE* face) {
    int width, height;
    PatchGridSize(model, face, &width, &height);
    const int w = face->patchSize[0], h = face->patchSize[1];
    // Exact division, since GridSide returns 1 + k * (size - 1): 3 control points and a width of
    // 17 give stepX = 8.
    const int stepX = (width - 1) / (w - 1), stepY = (height - 1) / (h - 1);
    std::vector<float> grid((size_t)width * height * kWorkFloats, 0.0f);
    // Control points are scattered to every step-th column and row; the subdivision fills the
    // slots between them.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const BSP_VERTEX& v = model->vertices[face->firstVertex + j * w + i];
            float* out = WorkVertex(grid, width, i * stepX, j * stepY);
            memcpy(out + kPosition, v.position, 12);
            memcpy(out + kNormal, v.normal, 12);
            memcpy(out + kTexture, v.texture, 8);
            memcpy(out + kLightmap, v.lightmap, 8);
        }
    SubdividePatchPositions(grid.data(), width, height, stepX, stepY);
    SubdividePatchCoords(grid.data(), width, height, stepX, stepY);

    BSP_CURVE* curve = (BSP_CURVE*)ZD_MALLOC(sizeof(BSP_CURVE));
    if (!curve) {
        ReportBspLoadError("BSP.DAT", "Cannot allocate curve mesh");
        return nullptr;
    }
    curve->vertexCount = width * height;
    // Two triangles, six indices, per grid cell. Example: a 17 x 17 grid gives 289 vertices and 16
    // * 16 * 6 = 1536 indices, within reach of the 16-bit indices.
    curve->indexCount = (width - 1) * (height - 1) * 6;
    curve->vertexFormat = BSP_VERTEX_FORMAT;
    curve->stride = BSP_VERTEX_STRIDE;
    curve->vertexBuffer =
        MakeVertexBuffer(BSP_VERTEX_FORMAT, BSP_VERTEX_STRIDE, curve->vertexCount, 0);
    curve->indexBuffer = MakeIndexBuffer(curve->indexCount, 0);
    uint8_t* vertices =
        curve->vertexBuffer ? (uint8_t*)ZD_LockVertexBuffer(curve->vertexBuffer) : nullptr;
    // The lock size is in bytes, two per 16-bit index.
    uint16_t* indices = curve->indexBuffer ? (uint16_t*)ZD_LockIndexBuffer(curve->indexBuffer,
                                                                           curve->indexCount * 2)
                                           : nullptr;
    // Only the buffers that did lock are unlocked; FreeBspCurve then releases whichever buffers
    // were made and frees the curve.
    if (!vertices || !indices) {
        if (vertices) ZD_UnlockBuffer(curve->vertexBuffer);
        if (indices) ZD_UnlockBuffer(curve->indexBuffer);
        FreeBspCurve(curve);
        ReportBspLoadError("BSP.DAT", "Cannot allocate vertex BSPBuffer");
        return nullptr;
    }
    // The buffer takes the grid's row-major order, so vertex i is column i % width of row i /
    // width, which the index loop below relies on.
    for (int i = 0; i < curve->vertexCount; ++i) {
        const float* v = &grid[(size_t)i * kWorkFloats];
        WriteBspVertex(vertices + (size_t)i * BSP_VERTEX_STRIDE, v + kPosition, v + kNormal,
                       v + kTexture, v + kLightmap);
    }
    int n = 0;
    for (int r = 0; r + 1 < height; ++r)
        for (int c = 0; c + 1 < width; ++c) {
            // here is the cell's top-left vertex and below the one a row down. Example, width 17,
            // cell (0,0): triangles (0,17,1) and (1,17,18).
            const uint16_t here = (uint16_t)(r * width + c), below = (uint16_t)(here + width);
            const uint16_t cell[6] = {here,
                                      below,
                                      (uint16_t)(here + 1),
                                      (uint16_t)(here + 1),
                                      below,
                                      (uint16_t)(below + 1)};
            memcpy(indices + n, cell, sizeof cell);
            n += 6;
        }
    ZD_UnlockBuffer(curve->vertexBuffer);
    ZD_UnlockBuffer(curve->indexBuffer);
    return curve;
}

void FreeBspCurve(BSP_CURVE* curve) {
    // Null buffers are skipped, so a curve whose buffer creation failed can still be freed here.
    if (!curve) return;
    if (curve->vertexBuffer) ZD_ReleaseBuffer(curve->vertexBuffer);
    if (curve->indexBuffer) ZD_ReleaseBuffer(curve->indexBuffer);
    ZD_FREE(curve);
}
