// Clip codes of transformed vertices.
#include "engine/scene/segment_transform.h"

#include <cmath>

#include "engine/math/screen_vertex.h"

// The x and y tests each pick 2 for the positive side or 1 for the negative, and the shifts move
// them into place: camX 5 at z 3 gives 2, then 8, then 16, RIGHT.
void ZD_ComputeOutcode(ZD_SCREEN_VERTEX* v, const float* far) {
    int code = 0;
    if (v->z < fabsf(v->camX)) code = v->camX >= 0 ? 2 : 1;
    code *= 4;
    if (v->z < fabsf(v->camY)) code += v->camY >= 0 ? 2 : 1;
    code *= 2;
    if (*far < v->z) code += 1;
    v->outcode = (uint16_t)code;
    v->invZ = 1.0f / v->z;
}
