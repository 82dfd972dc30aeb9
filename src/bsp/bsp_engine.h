// The BSP engine's shared state (the visible-face list, the entity being drawn, the view and
// clock the shader stages read) and placed BSP models: creating, turning, scaling and freeing
// them, and moving points between the world and a model's space.
#pragma once

#include <cstdint>

#include "bsp/bsp_file.h"
#include "bsp/bsp_model.h"
#include "engine/core/name_index.h"
#include "engine/math/math_types.h"

struct BSP_ENTITY;

// What the draws of one render keep between faces, so that a run of faces of one material binds
// its textures and buffers once.
struct BSP_DRAW_RUN {
    int32_t material; // -1: none bound yet
    IDirect3DIndexBuffer8* indices;
    IDirect3DVertexBuffer8* vertices;
};
// A run before its first face.
constexpr BSP_DRAW_RUN BSP_DRAW_RUN_START = {-1, nullptr, nullptr};

// The trace under way; only the hit normal outlives it.
struct BSP_TRACE_STATE {
    BSP_MODEL* model;
    float scale;
    float radius;
    float low[3], high[3];
    int32_t lowInt[3], highInt[3];
    int32_t brushCount;
    float hitNormal[3]; // of the last trace that hit a plane
};

// Everything the BSP engine keeps between calls, in one record.
struct BSP_ENGINE_STATE {
    int32_t* visibleFaces; // face numbers listed this frame
    int32_t visibleCapacity;
    int32_t visibleCount;
    int32_t indexCapacity; // face-index work capacity for building models
    BSP_ENTITY* currentEntity;
    ZD_MATRIX viewMatrix;  // the entity's world matrix followed by the camera's view
    int32_t currentShader; // BSP_SHADER index and stage being drawn
    int32_t currentStage;
    int32_t clock; // ticks of 1/60 second; animates shader frames and waves

    BSP_SHADER_TABLE shaders;  // the compiled shader scripts, shared by every model
    ZD_NAME_INDEX shaderIndex; // the shader table's entries by name
    BSP_LIGHT_TABLE lights;    // the application's dynamic lights
    // The 16-bit pixel of each 8-bit red, green and blue value in the lightmap textures' format.
    uint16_t lightmapRed[256], lightmapGreen[256], lightmapBlue[256];
    // Numbers the passes of lights over faces, so that a face listed by several leaves a light
    // reaches is lit once per light.
    int32_t lightPass;
    BSP_DRAW_RUN drawRun;
    BSP_TRACE_STATE trace;
    BSP_LOAD_ERROR loadError; // why the last model was refused
};
extern BSP_ENGINE_STATE bspEngine;

// Frees the visible-face list and the compiled shaders and puts every part of the state back to
// its start values: no lights, no shaders, no load error, the clock at 0.
void ResetBspEngineState();

// Starts the state afresh (ResetBspEngineState), then allocates the visible-face list and keeps
// the work capacity. The terrain editor passes 20000 and 180000.
void InitBspEngine(int32_t visibleCapacity, int32_t indexCapacity);
// Frees the visible-face list and every compiled shader of the shared table, leaving the state at
// its start values (ResetBspEngineState).
void ShutdownBspEngine();
// Empties the shared shader table, freeing its compiled shaders. The level runtime calls it when
// a level is freed: the frame textures the entries name go with the level's textures, and the
// next level's packages bring their own shaders.
void EmptyBspShaders();
// The shader table by name: the first entry in use below the count whose name equals the name
// (case kept), or -1; the first entry without a name, or -1 when every one is named; and the
// filing of an entry by its name once it was written.
int32_t FindBspShaderEntry(const char* name);
int32_t FirstFreeBspShaderEntry();
void IndexBspShaderEntry(int32_t entry);
// Advances the clock that animates shader frames and waves; the level runtime calls it once per
// frame with the elapsed ticks. Until then they stand at time 0.
void AdvanceBspClock(int32_t ticks);

// A placed model: zero position and angles, scale 1; null for no model or no memory.
BSP_ENTITY* CreateBspEntity(BSP_MODEL* model);
// Adds to the entity's angles (degrees).
void RotateBspEntity(BSP_ENTITY* entity, float dx, float dy, float dz);
void SetBspEntityScale(BSP_ENTITY* entity, float scale);
void FreeBspEntity(BSP_ENTITY* entity);

// A world point in the entity's space (position taken off, the rotation undone; not scaled).
void WorldToBspModel(const BSP_ENTITY* entity, const float world[3], float out[3]);
// The reverse: rotated, then moved by the position.
void BspModelToWorld(const BSP_ENTITY* entity, const float model[3], float out[3]);
// p through the upper 3 x 3 of a rotation matrix as a row vector, or through its transpose (the
// inverse rotation).
void RotateByMatrix(const ZD_MATRIX* rotation, const float p[3], float out[3], bool inverse);
// A direction of the entity's space turned into the world.
void BspDirectionToWorld(const BSP_ENTITY* entity, const float model[3], float out[3]);
