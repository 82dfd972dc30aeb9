// Fog (linear distance fog in one colour, kept by the engine for the software path and handed to
// devices that can fog) and the switch between the software and the hardware pipeline.
#pragma once

#include <cstdint>

// The fog colour 0xRRGGBB in the top 24 bits; the lowest byte is ignored.
void ZD_SetFogColor(uint32_t colour);
// Fog on (non-zero) or off.
void ZD_EnableFog(int on);
// Camera-space distances where fog begins and where it is complete.
void ZD_SetFogRange(float start, float end);
// How far camera depth z lies in the fog range: 0 up to the start, rising to 1 at the end, 1
// beyond it (also when the end lies before the start). `inFog` tells whether z is past the start
// or the end at all, which a depth exactly at the start is not.
float ZD_FogFactor(float z, bool* inFog = nullptr);
// 1 selects the D3D pipeline (the device transforms and lights), 0 the ZD pipeline; each change
// forgets the render-state cache and sets the pipeline's device defaults.
void ZD_SetTransformMode(int on);
// The device defaults of a pipeline and the forgotten cache, without touching the mode (the
// deferred flush switches for its drawing and back this way).
void ZD_ApplyTransformMode(int on);
