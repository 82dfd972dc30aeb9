// Vertex and pixel shaders: named records in two lists holding each shader's assembly text, its
// constants and (vertex shaders) its vertex-format and declaration texts; assembly and creation
// on the device, lookup by name, and the constants sent to the device by their type.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

struct ZD_MATERIAL;

// One constant a shader is fed before it draws.
struct ZD_SHADER_CONSTANT {
    int32_t registerIndex; // first constant register
    int32_t type;          // what is sent (ZD_VS_CONSTANT_..., ZD_PS_CONSTANT_...)
    float value[4];        // the custom values
};

struct ZD_VERTEX_SHADER {
    char name[32];
    char* source;       // assembly text, owned
    int32_t sourceSize; // bytes including the terminating zero
    uint32_t flags;     // bits 0-3: texture-coordinate sets of the default declaration
    char* vertexFormatText;
    int32_t vertexFormatSize;
    char* declarationText;
    int32_t declarationSize;
    int32_t constantCount;
    ZD_SHADER_CONSTANT* constants;
    ZD_VERTEX_SHADER* next;
    uint32_t handle; // device shader; 0 when not created
    uint32_t streams; // bit n: the declaration it was created with reads stream n
};

struct ZD_PIXEL_SHADER {
    char name[32];
    char* source;
    int32_t sourceSize;
    uint32_t flags; // kept from the object file
    int32_t constantCount;
    ZD_SHADER_CONSTANT* constants;
    ZD_PIXEL_SHADER* next;
    uint32_t handle;
};

// Constant registers the engine stages values in before sending them.
#define ZD_VS_CONSTANT_REGISTERS 96
#define ZD_PS_CONSTANT_REGISTERS 8

// Vertex-shader constant types.
#define ZD_VS_CONSTANT_NOTHING 0
#define ZD_VS_CONSTANT_LIGHT_NORMAL 1    // 1..8: lights 1..8
#define ZD_VS_CONSTANT_LIGHT_COLOR 9     // 9..16
#define ZD_VS_CONSTANT_LIGHT_POSITION 17 // 17..24
#define ZD_VS_CONSTANT_CUSTOM 25
#define ZD_VS_CONSTANT_TRANSFORMATION 26
#define ZD_VS_CONSTANT_WORLD 27
#define ZD_VS_CONSTANT_VIEW 28
#define ZD_VS_CONSTANT_PROJECTION 29
#define ZD_VS_CONSTANT_INVERSE_WORLD 30
#define ZD_VS_CONSTANT_WORLD_VIEW 31
#define ZD_VS_CONSTANT_CAMERA_LOCATION 32
#define ZD_VS_CONSTANT_SEGMENT_LOCATION 33
#define ZD_VS_CONSTANT_HALF_VECTOR 34
#define ZD_VS_CONSTANT_EYE_VECTOR 35
#define ZD_VS_CONSTANT_MATERIAL_COLOR 36
#define ZD_VS_CONSTANT_TYPES 37
// Pixel-shader constant types.
#define ZD_PS_CONSTANT_NOTHING 0
#define ZD_PS_CONSTANT_CUSTOM 1

// The names the object editor shows for the constant types, indexed by type.
extern const char* const zdVertexConstantNames[ZD_VS_CONSTANT_TYPES];
extern const char* const zdPixelConstantNames[2];

// The shader lists and the staging copies of the constant registers.
struct ZD_SHADER_STATE {
    ZD_VERTEX_SHADER* vertexShaders;
    ZD_PIXEL_SHADER* pixelShaders;
    float vertexConstants[ZD_VS_CONSTANT_REGISTERS][4];
    float pixelConstants[ZD_PS_CONSTANT_REGISTERS][4];
    float segmentLocation[3]; // sent by "Segment Location"; nothing fills it
};

extern ZD_SHADER_STATE zdShaders;

// Forgets the lists and clears the staging registers (engine start-up, after the tracker was
// reset; the records are not freed).
void ZD_ResetShaderState();

// A zeroed record appended to the end of its list; null when memory runs out.
ZD_VERTEX_SHADER* ZD_NewVertexShader();
ZD_PIXEL_SHADER* ZD_NewPixelShader();
// The first record of that name in any case, or null (also for a null or empty name).
ZD_VERTEX_SHADER* ZD_FindVertexShader(const char* name);
ZD_PIXEL_SHADER* ZD_FindPixelShader(const char* name);

// The shader records a material names, looked up now: null when it names none or no record of
// that name exists. Materials hold names only, so a deleted shader cannot be left behind.
ZD_VERTEX_SHADER* ZD_MaterialVertexShader(const ZD_MATERIAL* material);
ZD_PIXEL_SHADER* ZD_MaterialPixelShader(const ZD_MATERIAL* material);

// Takes the record out of its list, deletes its device shader and frees its texts, constants
// and the record itself; a null record, or one that is not in the list, is left alone.
void ZD_DeleteVertexShader(ZD_VERTEX_SHADER* shader);
void ZD_DeletePixelShader(ZD_PIXEL_SHADER* shader);

// Assembles the record's text and creates the device shader into its handle. Errors are shown
// in a message box over the main window and leave the handle 0. Nothing happens without a
// record or (vertex shaders) a declaration.
void ZD_CreateVertexShader(ZD_VERTEX_SHADER* shader, const DWORD* declaration);
void ZD_CreatePixelShader(ZD_PIXEL_SHADER* shader);

// Sends constant n of the record to the device by its type; n outside the record's constants,
// and a constant whose registers leave the staging registers, send nothing.
void ZD_ApplyVertexShaderConstant(ZD_VERTEX_SHADER* shader, int32_t n);
void ZD_ApplyPixelShaderConstant(ZD_PIXEL_SHADER* shader, int32_t n);
// Sends `count` four-float constants from `data` straight to the device.
void ZD_SetVertexShaderConstant(int32_t first, const void* data, int32_t count);
