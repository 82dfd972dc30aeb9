// The pixel-program steps built for processors with AVX2 (this file alone is compiled for it);
// chosen at run time by 52_pixel_stages.cpp. Without fused multiply-add every operation rounds
// as in the base build, so both give the same bits.
#if defined(__x86_64__)
#define ZD_PIXEL_KERNELS zd_pixel_steps_avx2
#include "platform/d3d8/pipeline/52_pixel_stage_kernels.h"
#endif
