// The vertex-program steps built for processors with AVX2 (this file alone is compiled for
// it); chosen at run time by 13_vertex_steps.cpp. Without fused multiply-add every operation
// rounds as in the base build, so both give the same bits.
#if defined(__x86_64__)
#define ZD_VERTEX_STEP_KERNELS zd_vertex_steps_avx2
#include "platform/d3d8/pipeline/13_vertex_step_kernels.h"
#endif
