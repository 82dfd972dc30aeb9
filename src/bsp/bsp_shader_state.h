// Drawing one stage of a compiled shader script: the rendering method of shading type 199, the
// colour waves and the frame a stage shows at a time.
#pragma once

#include <cstdint>

struct SHADER_STAGE;

// Shading type 199: sets the device states of the stage bspEngine names (current shader and
// stage) for the current material, whose stage-0 texture holds the stage's frame.
void BspShaderRenderState();
// Stage 0's colour from the stage's colour generator at a time in seconds.
void SetShaderStageColour(const SHADER_STAGE* stage, float time);
// A wave (3 sine, 4 triangle, 5 sawtooth, 6 inverse sawtooth, 7 square; others 0) of
// base, amplitude, phase and frequency at a time, as a colour value 0 to 255.
int ShaderWaveValue(int type, const float wave[4], float time);
// The texture a stage shows at the clock (ticks): its animated frame, its only frame, or for a
// lightmap stage (no frames) `lightmapTexture`.
int32_t ShaderStageTexture(const SHADER_STAGE* stage, int32_t clock, int32_t lightmapTexture);
// The clock in seconds.
float BspClockSeconds();
