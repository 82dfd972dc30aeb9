// Materials: named records saying how a face is drawn (shading type, a texture per stage, colour,
// environment mapping, bump and specular values, two-sidedness, shader names), kept in one
// growing table addressed by index.
#pragma once

#include <cstdint>

#include "engine/core/name_index.h"

// Texture stages a material names a texture for.
#define ZD_MATERIAL_STAGES 8
// Longest material name in characters (the field holds its terminator too).
#define ZD_MATERIAL_NAME_LENGTH 19
// Longest shader name in characters.
#define ZD_SHADER_NAME_LENGTH 31
// Records the table grows by when it is full (inside a block that doubles when the table
// outgrows it, so that a large table is not copied at every growth).
#define ZD_MATERIAL_TABLE_GROWTH 100

// Engine codes of the material lookups.
#define ZD_MATERIAL_NOT_FOUND -14
#define ZD_MATERIAL_DELETED -16

// One material; an empty name marks a free slot of the table. A material names its shaders and
// never holds a pointer to their records: the shader module finds them by name when they are
// used, so a shader deleted meanwhile is simply not found.
struct ZD_MATERIAL {
    char name[ZD_MATERIAL_NAME_LENGTH + 1];
    int32_t shadingType;                  // index into the renderer's per-type tables; 0 none
    int32_t textures[ZD_MATERIAL_STAGES]; // texture-table index per stage, stage 0 first
    // Kept for the tools (the shade ramp's first palette entry and its length - 2); the engine
    // stores and copies them without reading them.
    uint8_t toolByte;
    int32_t toolValue;
    uint8_t envMap[ZD_MATERIAL_STAGES];     // non-zero: coordinates from the camera-space normal
    uint8_t envMapAxis[ZD_MATERIAL_STAGES]; // 0, 1 or 2: the normal-to-texture projection
    float colour[4];                        // red, green, blue, alpha, 0 to 255
    uint8_t stageCount;
    float bumpMatrix[4]; // elements 00, 01, 10, 11 of the bump-environment matrix
    float bumpScale;     // bump luminance scale
    float specular[4];   // red, green, blue, alpha, 0 to 255
    float specularPower; // 0: no highlight
    uint8_t twoSided;    // non-zero: drawn without back-face culling
    char vertexShaderName[ZD_SHADER_NAME_LENGTH + 1]; // empty: none
    char pixelShaderName[ZD_SHADER_NAME_LENGTH + 1];  // empty: none
};

// The material table: records in use and free ones.
struct ZD_MATERIAL_STATE {
    ZD_MATERIAL* materials;
    int32_t materialCount;
    ZD_NAME_INDEX nameIndex; // the records by name, for lookups and the first free record
    // The block the table lies at the start of, and how many records it holds: the block doubles
    // when the table outgrows it, while the table grows by its fixed step within it.
    const ZD_MATERIAL* heldTable;
    int32_t heldRecords;
};

extern ZD_MATERIAL_STATE zdMaterials;

// Forgets the table without freeing it (engine start-up, after the tracker was reset).
void ZD_ResetMaterialState();

// A table of `count` free records with white colour (alpha 0). The current table is replaced,
// not freed: callers free it first. When memory runs out there is no table and the count is 0.
void ZD_InitMaterials(int32_t count);
// Frees the table; pointer and count 0.
void ZD_FreeMaterials();
// Grows the table by 100 free records (ZD_MATERIAL_TABLE_GROWTH), each old record in its slot;
// the block under the table doubles when the table outgrows it, and then the records move to
// the new block: pointers into the table do not last past a growth. 0 when memory runs out, the
// table then unchanged, else 1.
int32_t ZD_GrowMaterialTable();
// Copies the record into the first free slot, growing the table when none is free, and returns
// its index; -1 when memory runs out. The record may be one of the table's own.
int32_t ZD_AddMaterial(const ZD_MATERIAL* material);
// The index of the first used record of that name in any case; -14 for none (an empty or null
// name, an empty table).
int32_t ZD_FindMaterial(const char* name);
// Frees the first used record of that name (its name becomes empty; nothing else changes) and
// returns -16; -14 when there is none.
int32_t ZD_DeleteMaterial(const char* name);
// Tells the table that records were written in place other than through these routines (a
// restore, a discard): lookups and additions read every name afresh.
void ZD_MaterialRecordsChanged();
// The number of records whose name the table's index does not know them by (a name written or
// cleared in place with the table not told); the first is reported to the index check when one
// is set (engine/core/name_index.h).
int32_t ZD_CheckMaterialNames();

// Setters of one record's fields. A name set on a record of the table is filed under it at once.
// A name or shader name may be taken from the record's own field (part of it, say).
void ZD_SetMaterialName(ZD_MATERIAL* material, const char* name);
void ZD_SetMaterialType(ZD_MATERIAL* material, int32_t type);
void ZD_SetMaterialTexture(ZD_MATERIAL* material, int32_t texture); // stage 0
void ZD_SetMaterialColor(ZD_MATERIAL* material, float red, float green, float blue);
void ZD_SetMaterialAlpha(ZD_MATERIAL* material, uint8_t alpha);
void ZD_SetMaterialSpecular(ZD_MATERIAL* material, float red, float green, float blue, float power);
void ZD_SetMaterialEnvMap(ZD_MATERIAL* material, uint8_t flag); // stage 0
void ZD_SetMaterialTwoSided(ZD_MATERIAL* material, uint8_t flag);
// Copies a shader name into the material (at most 31 characters); null or empty names none.
void ZD_SetMaterialVertexShader(ZD_MATERIAL* material, const char* name);
void ZD_SetMaterialPixelShader(ZD_MATERIAL* material, const char* name);
