// The filter steps of texture sampling built for processors with AVX2 (this file alone is
// compiled for it); chosen at run time by 60_texture_sampler.cpp. Without fused multiply-add
// every operation rounds as in the base build, so both give the same bits.
#if defined(__x86_64__)
#define ZD_SAMPLER_KERNELS zd_sampler_avx2
#include "platform/d3d8/pipeline/60_texture_sampler_kernels.h"
#endif
