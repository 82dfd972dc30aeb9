// Checks shared by the importers' fuzz harnesses.
#include "import_fuzz.h"

#include <cmath>

#include "fuzz_support.h"

namespace {

bool Inside(const ZD_OBJECT* obj, const ZD_SEGMENT* link) {
    return !link || (link >= obj->segments && link < obj->segments + obj->segmentCount);
}

} // namespace

void CheckImportedObject(const ZD_OBJECT* obj) {
    FUZZ_CHECK(obj->segmentCount >= 0 && (obj->segmentCount == 0 || obj->segments));
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        const ZD_SEGMENT& seg = obj->segments[s];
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
                FUZZ_CHECK(f.corner[k] == &seg.vertices[f.cornerIndex[k]]);
                FUZZ_CHECK(std::isfinite(f.u[k]) && std::isfinite(f.v[k]));
            }
        }
        for (int32_t v = 0; v < seg.vertexCount; v++) {
            const ZD_VERTEX& vertex = seg.vertices[v];
            FUZZ_CHECK(vertex.work == &seg.work[v]);
            FUZZ_CHECK(std::isfinite(vertex.x) && std::isfinite(vertex.y) &&
                       std::isfinite(vertex.z));
        }
        FUZZ_CHECK(seg.positionKeyCount == 0 || seg.positionKeys);
        FUZZ_CHECK(seg.rotationKeyCount == 0 || seg.rotationKeys);
        FUZZ_CHECK(seg.scaleKeyCount == 0 || seg.scaleKeys);
    }
}
