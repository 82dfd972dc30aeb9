// Checks shared by the importers' fuzz harnesses.
#include "import_fuzz.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/camera.h"
#include "engine/zdo_reader.h"
#include "fuzz_support.h"
#include "import/import_state.h"
#include "import/zdo_writer.h"

namespace {

// A null link counts as inside. Any other link must point into this object's own segment array.
bool Inside(const ZD_OBJECT* obj, const ZD_SEGMENT* link) {
    return !link || (link >= obj->segments && link < obj->segments + obj->segmentCount);
}

// The extra coordinate sets the writer stores: those before the first without an array.
int32_t StoredSets(const ZD_SEGMENT& seg) {
    // A segment without faces stores no extra sets, whatever its counts say.
    if (seg.faceCount <= 0 || !seg.faces) return 0;
    int32_t sets = 0;
    while (sets < seg.extraUVCount && sets < 7 && seg.extraUV[sets]) sets++;
    return sets;
}

int32_t IndexOf(const ZD_OBJECT* obj, const ZD_SEGMENT* link) {
    // Links are compared by index because the two objects have separate segment arrays. Null gives
    // -1.
    return link ? (int32_t)(link - obj->segments) : -1;
}

// A count as the writer stores it: none without its array.
int32_t Stored(int32_t count, const void* array) {
    return array && count > 0 ? count : 0;
}

} // namespace

void CheckImportedObject(const ZD_OBJECT* obj) {
    // A nonzero count must come with an array.
    FUZZ_CHECK(obj->segmentCount >= 0 && (obj->segmentCount == 0 || obj->segments));
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        const ZD_SEGMENT& seg = obj->segments[s];
        // Each segment's index field must equal its place in the array.
        FUZZ_CHECK(seg.index == s);
        FUZZ_CHECK(Inside(obj, seg.child) && Inside(obj, seg.sibling) && Inside(obj, seg.parent));
        // Walking up the parents ends.
        int32_t steps = 0;
        for (const ZD_SEGMENT* at = seg.parent; at; at = at->parent)
            FUZZ_CHECK(++steps <= obj->segmentCount);
        for (int32_t i = 0; i < seg.faceCount; i++) {
            const ZD_FACE& f = seg.faces[i];
            for (int k = 0; k < 3; k++) {
                FUZZ_CHECK(f.cornerIndex[k] >= 0 && f.cornerIndex[k] < seg.vertexCount);
                // The corner pointer must agree with the stored index. This catches a pointer that
                // names another vertex.
                FUZZ_CHECK(f.corner[k] == &seg.vertices[f.cornerIndex[k]]);
                FUZZ_CHECK(std::isfinite(f.u[k]) && std::isfinite(f.v[k]));
            }
        }
        for (int32_t v = 0; v < seg.vertexCount; v++) {
            const ZD_VERTEX& vertex = seg.vertices[v];
            // Each vertex must point to the work record at its own index.
            FUZZ_CHECK(vertex.work == &seg.work[v]);
            FUZZ_CHECK(std::isfinite(vertex.x) && std::isfinite(vertex.y) &&
                       std::isfinite(vertex.z));
        }
        FUZZ_CHECK(seg.positionKeyCount == 0 || seg.positionKeys);
        FUZZ_CHECK(seg.rotationKeyCount == 0 || seg.rotationKeys);
        FUZZ_CHECK(seg.scaleKeyCount == 0 || seg.scaleKeys);
    }
}

void CheckObjectFileRoundTrip(ZD_OBJECT* obj) {
    // The tail before the load, so that afterwards only the cameras appended after it are deleted.
    ZD_CAMERA* last = ZD_GetCameraList();
    while (last && last->next) last = last->next;
    // In memory, as the writer builds the file and the reader reads one: thousands of inputs
    // make as many files.
    std::vector<uint8_t> bytes;
    // The save error is printed before the check, so the reason appears in the log.
    if (!ZD_BuildZDOFile(obj, 0, &bytes)) fprintf(stderr, "%s\n", ZD_ZDOSaveError());
    FUZZ_CHECK(ZD_ZDOSaveError()[0] == 0 && !bytes.empty());
    // A memory file over the writer's bytes. The vector lives until the function returns, past the
    // load.
    ZD_MEMFILE file = {(char*)bytes.data(), (char*)bytes.data(), (int32_t)bytes.size(), 0};
    ZD_OBJECT* back = ZD_LoadZDOMemFile(&file, 0);
    if (!back) fprintf(stderr, "%s\n", ZD_ZDOLoadError());
    FUZZ_CHECK(back != nullptr);
    // Compared with what the writer stores, not with the raw counts: a count without its array
    // reads back as 0. When this check passes, obj has at least as many segments as back, so the
    // loop below indexes both in range.
    FUZZ_CHECK(back->segmentCount == Stored(obj->segmentCount, obj->segments));
    for (int32_t s = 0; s < back->segmentCount; s++) {
        const ZD_SEGMENT& a = obj->segments[s];
        const ZD_SEGMENT& b = back->segments[s];
        FUZZ_CHECK(b.vertexCount == Stored(a.vertexCount, a.vertices));
        FUZZ_CHECK(b.faceCount == Stored(a.faceCount, a.faces));
        FUZZ_CHECK(b.extraUVCount == StoredSets(a));
        FUZZ_CHECK(b.rotationKeyCount == Stored(a.rotationKeyCount, a.rotationKeys));
        FUZZ_CHECK(b.positionKeyCount == Stored(a.positionKeyCount, a.positionKeys));
        FUZZ_CHECK(b.scaleKeyCount == Stored(a.scaleKeyCount, a.scaleKeys));
        FUZZ_CHECK(IndexOf(back, b.child) == IndexOf(obj, a.child));
        FUZZ_CHECK(IndexOf(back, b.sibling) == IndexOf(obj, a.sibling));
        FUZZ_CHECK(IndexOf(back, b.parent) == IndexOf(obj, a.parent));
    }
    // Only the copy read back is freed. The caller still owns obj.
    ZD_FreeObject(back);
    // The load appended the file's camera: the list ends where it ended before.
    if (last) {
        while (last->next) ZD_DeleteCamera(last->next);
    } else {
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    }
}

void CheckImportAtHostileScales(size_t size, ZD_OBJECT* (*import)(float scale)) {
    // Inputs over 64 KB get only the harness's own import.
    if (size > kFuzzScaledInputLimit) return;
    // With scales of 1e30 and NaN, the finiteness checks in CheckImportedObject pass only if the
    // importer refuses the input or keeps such values out of its result.
    for (float scale : {1e30f, std::nanf("")}) {
        ZD_OBJECT* obj = import(scale);
        // A refused import must leave a reason.
        FUZZ_CHECK(obj != nullptr || ZD_ImportError()[0] != 0);
        if (!obj) continue;
        CheckImportedObject(obj);
        CheckObjectFileRoundTrip(obj);
        ZD_FreeObject(obj);
    }
}
