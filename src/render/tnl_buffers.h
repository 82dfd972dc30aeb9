// What every user of the hardware transform-and-lighting path shares: vertex and index buffers
// made by the engine's rules, the stream-source record, the choice of software or hardware
// vertex processing per draw, the Direct3D material of an engine material, the fixed-function
// set-up of a material drawn with a pixel shader, and engine matrices on the device.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"
#include "platform/d3d8/d3d8.h"

struct ZD_MATERIAL;

// A vertex buffer of `count` vertices of `stride` bytes in the managed pool with the FVF code;
// null without any device call for more than 65535 vertices. Write-only with the engine's
// write-only option, software processing when the device has no hardware vertex processing or
// `software` is set. A device that refuses the buffer ends the program.
IDirect3DVertexBuffer8* MakeVertexBuffer(DWORD fvf, int32_t stride, int32_t count,
                                         int32_t software);
// An index buffer of `count` 16-bit indices in the managed pool, by the same usage rules.
IDirect3DIndexBuffer8* MakeIndexBuffer(int32_t count, int32_t software);

// The whole vertex buffer, locked; the first `bytes` bytes of an index buffer. Device results are
// not checked: a refused lock gives null.
void* ZD_LockVertexBuffer(IDirect3DVertexBuffer8* buffer);
void* ZD_LockIndexBuffer(IDirect3DIndexBuffer8* buffer, int32_t bytes);
// Unlocks a buffer; releases one (a vertex buffer is forgotten in the stream record first).
void ZD_UnlockBuffer(IDirect3DVertexBuffer8* buffer);
void ZD_UnlockBuffer(IDirect3DIndexBuffer8* buffer);
void ZD_ReleaseBuffer(IDirect3DVertexBuffer8* buffer);
void ZD_ReleaseBuffer(IDirect3DIndexBuffer8* buffer);

// Clears the stream-source record; the device's bindings are not touched.
void ZD_ResetStreamSources();
// Records a binding and sets it on the device.
void ZD_SetStreamSource(int32_t stream, IDirect3DVertexBuffer8* buffer, int32_t stride);

// Chooses software or hardware vertex processing for the next draws, sending the change only
// when the mode really changes (and binding the recorded streams again). Returns 0 when a vertex
// shader was wanted that the device cannot run in hardware and software was not forced: the
// caller must then draw without it.
int32_t ZD_SelectVertexProcessing(int32_t shaderWanted, int32_t forceSoftware);
// Whether a draw can run a vertex shader: the device runs shaders of version 1.0 or later, or
// the draw is forced to software processing.
bool ZD_VertexShaderRuns(int32_t forceSoftware);

// The device material from an engine material (colours / 255, ambient white, specular power)
// and SPECULARENABLE as the power asks.
void ZD_SetD3DMaterial(const ZD_MATERIAL* material);

// Makes a material of a hardware draw the render state's current one: its index and type, the
// type's pass count and bump slot, the first pass with states to set and no vertex data, the
// device material, and no bound material (so that the method binds its textures again).
void ZD_SetUpTnlMaterial(ZD_MATERIAL* material, uint16_t index);

// The fixed-function states of the current material drawn with a pixel shader: its textures,
// environment mapping of stages 0 to 3 when `fixedTextureGeneration` is set (no vertex shader),
// the cull mode, lighting, alpha blending and the bump matrices of stages 1, 0 and 2.
void ZD_SetupPixelShaderMaterial(int32_t fixedTextureGeneration);

// Copies an engine matrix into a device matrix (the layouts are the same).
void ZD_CopyMatrix(const ZD_MATRIX* engine, D3DMATRIX* device);
// Sets the device's WORLD transform.
void ZD_SetWorldMatrix(const D3DMATRIX* matrix);
