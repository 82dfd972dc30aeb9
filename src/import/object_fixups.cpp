// Face and vertex normals, face flags, winding and counts of imported objects.
#include "import/object_fixups.h"

#include <utility>
#include <vector>

#include "engine/core/render_state.h"
#include "engine/math/math_table.h"
#include "engine/scene/render_links.h"

namespace {

// Scales a vector by 1024 / its length, truncated toward zero and kept within +-1024; a vector of
// no length gives (0, 0, 0).
void FixedNormal(float x, float y, float z, int16_t out[3]) {
    const float s = x * x + y * y + z * z;
    // The negated test also sends a NaN sum here, because NaN > 0 is false.
    if (!(s > 0.0f)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // k is 1024 over the length: for (3, 4, 0), s = 25 and k = 204.8, which gives (614.4, 819.2,
    // 0) before the cast.
    const float k = (1.0f / zdMath.ZD_Sqrt(s)) * 1024.0f;
    const float v[3] = {x * k, y * k, z * k};
    for (int i = 0; i < 3; i++) {
        // Infinite coordinates give no number at all: that component is 0.
        float c = v[i] > 1024.0f ? 1024.0f : v[i] < -1024.0f ? -1024.0f : v[i] == v[i] ? v[i] : 0;
        // The cast truncates toward zero, so 614.4 becomes 614 and -0.9 becomes 0.
        out[i] = (int16_t)c;
    }
}

} // namespace

int32_t ZD_CountObjectFaces(const ZD_OBJECT* obj) {
    int32_t n = 0;
    // A null segment array also gives 0, because the guard is tested before every pass.
    for (int32_t s = 0; obj && obj->segments && s < obj->segmentCount; s++)
        n += obj->segments[s].faceCount;
    return n;
}

int32_t ZD_CountObjectVertices(const ZD_OBJECT* obj) {
    int32_t n = 0;
    for (int32_t s = 0; obj && obj->segments && s < obj->segmentCount; s++)
        n += obj->segments[s].vertexCount;
    return n;
}

void ZD_CalcFaceNormal(const ZD_VERTEX* p0, const ZD_VERTEX* p1, const ZD_VERTEX* p2,
                       int16_t out[3]) {
    const float ax = p1->x - p0->x, ay = p1->y - p0->y, az = p1->z - p0->z;
    // The second edge starts at p1: for p0 = (0,0,0), p1 = (1,0,0) and p2 = (1,1,0), the edges are
    // (1,0,0) and (0,1,0), and the normal is (0, 0, 1024).
    const float bx = p2->x - p1->x, by = p2->y - p1->y, bz = p2->z - p1->z;
    FixedNormal(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx, out);
}

void ZD_CalcFaceNormals(ZD_OBJECT* obj) {
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        ZD_SEGMENT* seg = &obj->segments[s];
        for (int32_t f = 0; f < seg->faceCount; f++) {
            ZD_FACE* face = &seg->faces[f];
            // Each face needs three valid corner pointers; corners past the third do not affect
            // the normal.
            ZD_CalcFaceNormal(face->corner[0], face->corner[1], face->corner[2], face->normal);
        }
    }
}

void ZD_CalcVertexNormals(ZD_OBJECT* obj) {
    // Per vertex the three sums and the count of faces: 32 bits, so that many faces sharing a
    // vertex never wrap the sums.
    std::vector<int32_t> sums;
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        ZD_SEGMENT* seg = &obj->segments[s];
        if (seg->vertexCount <= 0) continue;
        // The buffer is reused for every segment; assign zeroes four ints per vertex, so no sums
        // carry over from the last segment.
        sums.assign((size_t)seg->vertexCount * 4, 0);
        for (int32_t f = 0; f < seg->faceCount; f++) {
            const ZD_FACE* face = &seg->faces[f];
            for (int c = 0; c < 3; c++) {
                const ptrdiff_t v = face->corner[c] - seg->vertices;
                // A corner outside this segment's vertex array adds to no sum.
                if (v < 0 || v >= seg->vertexCount) continue;
                int32_t* sum = &sums[(size_t)v * 4];
                sum[0] += face->normal[0];
                sum[1] += face->normal[1];
                sum[2] += face->normal[2];
                // A face that names one vertex twice counts twice for it.
                sum[3]++;
            }
        }
        for (int32_t v = 0; v < seg->vertexCount; v++) {
            const int32_t* sum = &sums[(size_t)v * 4];
            ZD_VERTEX* vertex = &seg->vertices[v];
            if (sum[3] == 0) {
                vertex->normal[0] = vertex->normal[1] = vertex->normal[2] = 0;
                continue;
            }
            // FixedNormal normalises again, so this scale keeps the floats small and does not
            // change the direction. Faces (0,0,1024) and (1024,0,0) sum to (1024,0,1024) with a
            // count of 2, which becomes (0.5,0,0.5) and then (724,0,724).
            const float k = (1.0f / 1024.0f) / (float)sum[3];
            FixedNormal((float)sum[0] * k, (float)sum[1] * k, (float)sum[2] * k, vertex->normal);
        }
    }
}

void ZD_SetFaceFlags(ZD_OBJECT* obj, uint8_t bits, int32_t mode) {
    // Any mode outside the range returns before a face is touched.
    if (mode < ZD_FACE_FLAGS_SET || mode > ZD_FACE_FLAGS_ASSIGN) return;
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        ZD_SEGMENT* seg = &obj->segments[s];
        for (int32_t f = 0; f < seg->faceCount; f++) {
            uint8_t& flags = seg->faces[f].flags;
            if (mode == ZD_FACE_FLAGS_SET)
                flags |= bits;
            else if (mode == ZD_FACE_FLAGS_CLEAR)
                flags &= (uint8_t)~bits;
            else
                flags = bits;
        }
    }
}

void ZD_FlipObjectFaces(ZD_OBJECT* obj) {
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        ZD_SEGMENT* seg = &obj->segments[s];
        for (int32_t f = 0; f < seg->faceCount; f++) {
            ZD_FACE* face = &seg->faces[f];
            // Corner 1 stays where it is. The stored face normal is not changed;
            // ZD_CalcFaceNormals afterwards gives the reversed normal.
            std::swap(face->corner[0], face->corner[2]);
            // The indices follow the pointers, so that the object writer and every reader of the
            // indices see the same winding as the renderer.
            std::swap(face->cornerIndex[0], face->cornerIndex[2]);
            std::swap(face->u[0], face->u[2]);
            std::swap(face->v[0], face->v[2]);
            std::swap(face->colour[0], face->colour[2]);
        }
    }
}

void ZD_FinishImportedObject(ZD_OBJECT* obj) {
    ZD_SetFaceFlags(obj, 2, ZD_FACE_FLAGS_SET);
    // Face normals must come before vertex normals, which average them.
    ZD_CalcFaceNormals(obj);
    ZD_CalcVertexNormals(obj);
    ZD_ComputeObjectBox(obj);
    // The hardware-path data is built last, after the normals and the box. It is built only when
    // transformMode is set and the link exists.
    if (zdRenderState.transformMode && zdRenderLinks.buildObjectTnl)
        zdRenderLinks.buildObjectTnl(obj);
}
