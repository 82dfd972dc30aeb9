// Operations on screen vertices shared by the clipper and the math table.
#include "engine/math/screen_vertex.h"

// The weights cross over: with w = {0.25, 0.75}, a.z = 10 and b.z = 20 give out.z = 7.5 + 5 =
// 12.5, so w[0] is b's share. Each field is read before it is written, so out may be a or b.
void ZD_LerpScreenVertex(const float w[2], const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                         ZD_SCREEN_VERTEX* out) {
    float wa = w[1], wb = w[0];
    out->camX = a->camX * wa + b->camX * wb;
    out->camY = a->camY * wa + b->camY * wb;
    out->z = a->z * wa + b->z * wb;
    out->r = a->r * wa + b->r * wb;
    out->g = a->g * wa + b->g * wb;
    out->b = a->b * wa + b->b * wb;
    out->alpha = a->alpha * wa + b->alpha * wb;
    out->u = a->u * wa + b->u * wb;
    out->v = a->v * wa + b->v * wb;
    out->q = a->q * wa + b->q * wb;
}
