// Vertex-program steps: transforms, lighting, texture-coordinate generation, fog and clip
// distances, each a loop over a batch, taken from the widest instruction set the processor has.
#include "platform/d3d8/pipeline/13_vertex_steps.h"

// The kernels header is compiled here into zd_vertex_steps_base with the default instruction set;
// the AVX2 file includes it again under its own namespace.
#define ZD_VERTEX_STEP_KERNELS zd_vertex_steps_base
#include "platform/d3d8/pipeline/13_vertex_step_kernels.h"
#undef ZD_VERTEX_STEP_KERNELS

#if defined(__x86_64__)
// The same steps built for AVX2 (vertex_steps_avx2.cpp); they give the same bits.
namespace zd_vertex_steps_avx2 {
// These are only declared here. Their definitions come from compiling the same kernels header in
// the AVX2 file, so both namespaces offer the same functions.
ZdVertexOp TransformPointOp(int count);
ZdVertexOp Transform4Op();
ZdVertexOp TransformVectorOp(bool normalize);
ZdVertexOp CopyRowsOp();
ZdVertexOp LightBeginOp();
ZdVertexOp LightOp(D3DLIGHTTYPE type, bool specular, bool localViewer);
ZdVertexOp ViewVectorOp();
ZdVertexOp LightEndOp();
ZdVertexOp ReflectionOp(bool localViewer);
ZdVertexOp VertexFogOp(D3DFOGMODE mode, bool range);
ZdVertexOp PlaneDistanceOp();
} // namespace zd_vertex_steps_avx2
#endif

namespace {

// Set by ZdUseBaseVertexSteps and read each time an op is chosen. It therefore changes only ops
// chosen after it is set, not those a program already holds.
bool baseOnly = false;

bool Wide() {
    return ZdProcessorHasAvx2() && !baseOnly;
}

} // namespace

bool ZdProcessorHasAvx2() {
#if defined(__x86_64__)
    // The processor is queried once, on the first call, and the static keeps the answer.
    static const bool kAvx2 = __builtin_cpu_supports("avx2");
    return kAvx2;
#else
    return false;
#endif
}

#if defined(__x86_64__)
// Each Zd...Op function picks the namespace anew on every call through Wide(), which also honours
// the test hook.
#define ZD_STEP(call) (Wide() ? zd_vertex_steps_avx2::call : zd_vertex_steps_base::call)
#else
#define ZD_STEP(call) zd_vertex_steps_base::call
#endif

void ZdUseBaseVertexSteps(bool on) {
    baseOnly = on;
}

ZdVertexOp ZdTransformPointOp(int count) {
    return ZD_STEP(TransformPointOp(count));
}

ZdVertexOp ZdTransform4Op() {
    return ZD_STEP(Transform4Op());
}

ZdVertexOp ZdTransformVectorOp(bool normalize) {
    return ZD_STEP(TransformVectorOp(normalize));
}

ZdVertexOp ZdCopyRowsOp() {
    return ZD_STEP(CopyRowsOp());
}

ZdVertexOp ZdLightBeginOp() {
    return ZD_STEP(LightBeginOp());
}

ZdVertexOp ZdLightOp(D3DLIGHTTYPE type, bool specular, bool localViewer) {
    return ZD_STEP(LightOp(type, specular, localViewer));
}

ZdVertexOp ZdViewVectorOp() {
    return ZD_STEP(ViewVectorOp());
}

ZdVertexOp ZdLightEndOp() {
    return ZD_STEP(LightEndOp());
}

ZdVertexOp ZdReflectionOp(bool localViewer) {
    return ZD_STEP(ReflectionOp(localViewer));
}

ZdVertexOp ZdVertexFogOp(D3DFOGMODE mode, bool range) {
    return ZD_STEP(VertexFogOp(mode, range));
}

ZdVertexOp ZdPlaneDistanceOp() {
    return ZD_STEP(PlaneDistanceOp());
}
