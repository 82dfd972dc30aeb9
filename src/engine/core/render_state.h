// The renderer's current-triangle record. The face-list renderer, the clipper, the deferred flush,
// the software lighting and the rendering methods talk through it; engine code that changes
// device states behind the methods' backs (2D drawing, texture binding, device reset) resets its
// state cache, which is why it lives in the engine and not in the renderer above it.
#pragma once

#include <cstdint>

#include "engine/math/screen_vertex.h"

struct ZD_FACE;
struct ZD_MATERIAL;
struct ZD_VERTEX;

// Vertex formats of pre-transformed triangles with one coordinate pair (0x1C4) and with n pairs
// (0x1C4 + (n - 1) x 0x100).
#define ZD_FVF_TLVERTEX 0x1C4u
#define ZD_FVF_TLVERTEX_PAIRS(n) (0x1C4u + (uint32_t)((n)-1) * 0x100u)

struct ZD_RENDER_STATE {
    ZD_FACE* face;             // face being drawn; walks the face array while a list runs
    ZD_MATERIAL* material;     // material of the current face or deferred triangle
    uint16_t materialIndex;    // compared with the screen vertices' light stamps
    int32_t type;              // shading type of the material
    ZD_VERTEX* srcVertex[3];   // the face's vertices after the level-of-detail collapse
    ZD_SCREEN_VERTEX* sv[3];   // their work records
    float* faceUV;             // the face's u[3] then v[3] (then its three corner colours)
    int32_t layerSetCount;     // extra texture-coordinate sets of the segment (0 to 7)
    float** layerSets;         // the segment's extra sets
    float* layerUV[7];         // per extra set: the current face's u[3], v[3]
    int32_t layerCount;        // layers of the current triangle
    int32_t setStates;         // 1: the method sets device states and the triangle is drawn now
    int32_t computeVertexData; // 1: the method fills the screen vertices (first pass)
    ZD_LAYER_VERTEX layerVertex[3]; // scratch copies of multi-layer triangles
    float colour[3];                // lighting result, 1 to 255
    int32_t pass;                   // current pass, from 1
    int32_t passCount;              // passes of the current type
    int32_t bumpSlot;               // bump-slot flag of the current type
    int32_t fogColour[3];           // 0 to 255
    int32_t oneSided;               // 1 when the current face is not two-sided
    ZD_MATERIAL* boundMaterial;     // material whose textures are bound; null for none
    int32_t cachedState;            // state id of the method the device holds; -1 none
    int32_t fogBlend;               // blending last set by the fog methods: -1, 0, 1
    int32_t transformMode;          // 1: the device transforms (D3D pipeline); 0: the engine
    int32_t lodEnabled;             // level-of-detail collapse on
    float lodFactor;                // level-of-detail factor of the object being drawn
    int32_t lodLimit;               // vertex limit of the segment
    int32_t lodVertexCount;         // vertices of the segment (bounds a collapse walk)
    int32_t* collapseMap;           // per vertex: the vertex it collapses into; null none
    int32_t* collapseOrder;         // per vertex: its place in the collapse order
    uint8_t lodIndexOrdered;        // 1: vertices are stored in collapse order
    // The vertex format the device holds as far as the renderer knows; 0 when unknown. Single-
    // layer triangles set 0x1C4 only when it differs, so code that gives the device another
    // format or a vertex shader stores it here (or 0).
    uint32_t vertexFormat;
    // Vertex processing of the hardware path: -1 unknown, 0 hardware, 1 software.
    int32_t vertexProcessing;
    // Which of an entity's two index-set tables the hardware path draws (0 or 1).
    int32_t entityIndexSet;
};

extern ZD_RENDER_STATE zdRenderState;

// Start-up values: everything zero except no cached state, no known vertex format or
// processing, level of detail on with factor 1.
void ZD_ResetRenderState();
