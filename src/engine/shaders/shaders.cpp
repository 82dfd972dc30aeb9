// Shader records, their creation on the device and their constants.
#include "engine/shaders/shaders.h"

#include <cctype>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/shaders/shader_declaration.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/process.h"

ZD_SHADER_STATE zdShaders;

const char* const zdVertexConstantNames[ZD_VS_CONSTANT_TYPES] = {
    "Nothing",          "Light 1 Normal",    "Light 2 Normal",         "Light 3 Normal",
    "Light 4 Normal",   "Light 5 Normal",    "Light 6 Normal",         "Light 7 Normal",
    "Light 8 Normal",   "Light 1 Color",     "Light 2 Color",          "Light 3 Color",
    "Light 4 Color",    "Light 5 Color",     "Light 6 Color",          "Light 7 Color",
    "Light 8 Color",    "Light 1 Position",  "Light 2 Position",       "Light 3 Position",
    "Light 4 Position", "Light 5 Position",  "Light 6 Position",       "Light 7 Position",
    "Light 8 Position", "Custom Values",     "Transformation Matrix",  "World Matrix",
    "View Matrix",      "Projection Matrix", "Inverse World Matrix",   "World*View Matrix",
    "Camera Location",  "Segment Location",  "Normalized Half Vector", "Eye Vector",
    "Material Color",
};

const char* const zdPixelConstantNames[2] = {"Nothing", "Custom Values"};

namespace {

// Whether a record's name field equals `name` in any case, reading the field only up to its
// size.
bool NameEquals(const char (&field)[32], const char* name) {
    for (size_t i = 0; i < sizeof(field); i++) {
        int a = toupper((unsigned char)field[i]);
        int b = toupper((unsigned char)name[i]);
        if (a != b) return false;
        if (a == 0) return true;
    }
    return name[sizeof(field)] == 0;
}

// The first record of a list with that name, or null.
template <typename Shader> Shader* FindShader(Shader* list, const char* name) {
    if (!name || !name[0]) return nullptr;
    for (Shader* s = list; s; s = s->next)
        if (NameEquals(s->name, name)) return s;
    return nullptr;
}

// A zeroed record appended at the tail of a list.
template <typename Shader> Shader* AppendShader(Shader** head) {
    auto* shader = (Shader*)ZD_MALLOC(sizeof(Shader));
    if (!shader) return nullptr;
    memset(shader, 0, sizeof(Shader));
    Shader** tail = head;
    while (*tail) tail = &(*tail)->next;
    *tail = shader;
    return shader;
}

// A system-modal box over the main window; the program goes on after it.
// Takes a record out of its list; false when the list does not hold it.
template <typename Shader> bool Unlink(Shader** head, Shader* shader) {
    for (Shader** link = head; *link; link = &(*link)->next)
        if (*link == shader) {
            *link = shader->next;
            return true;
        }
    return false;
}

template <typename T> void FreeOwned(T*& pointer) {
    if (pointer) ZD_FREE(pointer);
    pointer = nullptr;
}

// Frees what both kinds of record own, then the record.
template <typename Shader> void FreeRecord(Shader* shader) {
    FreeOwned(shader->source);
    FreeOwned(shader->constants);
    ZD_FREE(shader);
}

void ShowShaderBox(const char* text, const char* caption) {
    MessageBox(zdEngine.windowHandle, text, caption, MB_OK | MB_SYSTEMMODAL | MB_SETFOREGROUND);
}

// Assembles a record's text; null after the compiler box when it does not assemble. An empty
// text is an error of its own: the assembler is never handed a missing text.
ID3DXBuffer* Assemble(const char* source, int32_t sourceSize, const char* caption) {
    const size_t length = source && sourceSize > 1 ? strnlen(source, (size_t)sourceSize - 1) : 0;
    if (length == 0) {
        ShowShaderBox("The shader has no text.", caption);
        return nullptr;
    }
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(source, (UINT)length, 0, nullptr, &code, &errors);
    if (FAILED(hr) || !code) {
        const char* text = errors ? (const char*)errors->GetBufferPointer() : "";
        ShowShaderBox(text, caption);
        if (errors) errors->Release();
        if (code) code->Release();
        return nullptr;
    }
    if (errors) errors->Release();
    return code;
}

// Stores the device's new shader in a record, or shows that the device refused the code; the
// assembled code is released either way.
void KeepShader(HRESULT hr, DWORD handle, uint32_t* recordHandle, ID3DXBuffer* code) {
    if (FAILED(hr)) {
        ShowShaderBox("Invalid Shader!", ZD_D3DErrorString(hr));
    } else {
        *recordHandle = handle;
    }
    code->Release();
}

// out = a x b with row vectors.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float sum = 0;
            for (int k = 0; k < 4; k++) sum += a.m[i][k] * b.m[k][j];
            out.m[i][j] = sum;
        }
    return out;
}

// Writes a matrix into four staging registers, transposed or as it is.
void StageMatrix(float (*registers)[4], const D3DMATRIX& m, bool transpose) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) registers[i][j] = transpose ? m.m[j][i] : m.m[i][j];
}

D3DMATRIX DeviceTransform(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE which) {
    D3DMATRIX m = {};
    device->GetTransform(which, &m);
    return m;
}

// Registers a vertex constant type sends.
int RegisterCount(int32_t type) {
    if (type >= ZD_VS_CONSTANT_LIGHT_NORMAL && type <= ZD_VS_CONSTANT_CUSTOM) return 1;
    if (type >= ZD_VS_CONSTANT_TRANSFORMATION && type <= ZD_VS_CONSTANT_WORLD_VIEW) return 4;
    if (type == ZD_VS_CONSTANT_CAMERA_LOCATION || type == ZD_VS_CONSTANT_SEGMENT_LOCATION ||
        type == ZD_VS_CONSTANT_MATERIAL_COLOR)
        return 1;
    return 0;
}

// Stages x, y, z of a light value; a light the active table does not hold sends zeros.
void StageLightValue(float* reg, int32_t type) {
    const int kind = (type - 1) / 8; // 0 normal, 1 colour, 2 position
    const int light = (type - 1) % 8;
    const ZD_LIGHT_SET& active = zdLightState.activeLights;
    if (!active.lights || light >= active.count) {
        reg[0] = reg[1] = reg[2] = 0;
        return;
    }
    const ZD_LIGHT& l = active.lights[light];
    for (int i = 0; i < 3; i++) {
        // The direction is kept in the engine's normal scale, 1024 = 1.0.
        reg[i] = kind == 0   ? (float)l.direction[i] / 1024.0f
                 : kind == 1 ? l.colour[i]
                             : l.position[i];
    }
}

} // namespace

void ZD_ResetShaderState() {
    zdShaders = ZD_SHADER_STATE{};
}

ZD_VERTEX_SHADER* ZD_NewVertexShader() {
    return AppendShader(&zdShaders.vertexShaders);
}

ZD_PIXEL_SHADER* ZD_NewPixelShader() {
    return AppendShader(&zdShaders.pixelShaders);
}

ZD_VERTEX_SHADER* ZD_FindVertexShader(const char* name) {
    return FindShader(zdShaders.vertexShaders, name);
}

ZD_PIXEL_SHADER* ZD_FindPixelShader(const char* name) {
    return FindShader(zdShaders.pixelShaders, name);
}

ZD_VERTEX_SHADER* ZD_MaterialVertexShader(const ZD_MATERIAL* material) {
    return material ? ZD_FindVertexShader(material->vertexShaderName) : nullptr;
}

ZD_PIXEL_SHADER* ZD_MaterialPixelShader(const ZD_MATERIAL* material) {
    return material ? ZD_FindPixelShader(material->pixelShaderName) : nullptr;
}

void ZD_DeleteVertexShader(ZD_VERTEX_SHADER* shader) {
    if (!shader || !Unlink(&zdShaders.vertexShaders, shader)) return;
    if (shader->handle && zdEngine.device) zdEngine.device->DeleteVertexShader(shader->handle);
    FreeOwned(shader->vertexFormatText);
    FreeOwned(shader->declarationText);
    FreeRecord(shader);
}

void ZD_DeletePixelShader(ZD_PIXEL_SHADER* shader) {
    if (!shader || !Unlink(&zdShaders.pixelShaders, shader)) return;
    if (shader->handle && zdEngine.device) zdEngine.device->DeletePixelShader(shader->handle);
    FreeRecord(shader);
}

void ZD_CreateVertexShader(ZD_VERTEX_SHADER* shader, const DWORD* declaration) {
    if (!shader || !declaration) return;
    shader->handle = 0;
    shader->streams = ZD_DeclarationStreams(declaration);
    ID3DXBuffer* code =
        Assemble(shader->source, shader->sourceSize, "Vertex Shader Compiler Error");
    if (!code) return;
    IDirect3DDevice8* device = zdEngine.device;
    // Without vertex shaders on the card the device runs them in software.
    const DWORD usage = (DWORD)zdEngine.vertexShaderVersion >= D3DVS_VERSION(1, 0)
                            ? 0
                            : (DWORD)D3DUSAGE_SOFTWAREPROCESSING;
    DWORD handle = 0;
    HRESULT hr = device ? device->CreateVertexShader(
                              declaration, (const DWORD*)code->GetBufferPointer(), &handle, usage)
                        : D3DERR_INVALIDCALL;
    KeepShader(hr, handle, &shader->handle, code);
}

void ZD_CreatePixelShader(ZD_PIXEL_SHADER* shader) {
    if (!shader) return;
    shader->handle = 0;
    ID3DXBuffer* code = Assemble(shader->source, shader->sourceSize, "Pixel Shader Compiler Error");
    if (!code) return;
    IDirect3DDevice8* device = zdEngine.device;
    DWORD handle = 0;
    HRESULT hr = device ? device->CreatePixelShader((const DWORD*)code->GetBufferPointer(), &handle)
                        : D3DERR_INVALIDCALL;
    KeepShader(hr, handle, &shader->handle, code);
}

void ZD_ApplyVertexShaderConstant(ZD_VERTEX_SHADER* shader, int32_t n) {
    if (!shader || n < 0 || n >= shader->constantCount || !shader->constants) return;
    const ZD_SHADER_CONSTANT& constant = shader->constants[n];
    const int32_t type = constant.type;
    const int count = RegisterCount(type);
    const int32_t first = constant.registerIndex;
    if (count == 0 || first < 0 || first > ZD_VS_CONSTANT_REGISTERS - count) return;
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    float(*reg)[4] = &zdShaders.vertexConstants[first];
    if (type <= ZD_VS_CONSTANT_LIGHT_POSITION + 7) {
        StageLightValue(reg[0], type);
    } else if (type == ZD_VS_CONSTANT_CUSTOM) {
        memcpy(reg[0], constant.value, sizeof(constant.value));
    } else if (type == ZD_VS_CONSTANT_CAMERA_LOCATION) {
        const ZD_CAMERA* camera = zdCameraState.currentCamera;
        for (int i = 0; i < 3; i++) reg[0][i] = camera ? camera->position[i] : 0.0f;
        reg[0][3] = 0;
    } else if (type == ZD_VS_CONSTANT_SEGMENT_LOCATION) {
        memcpy(reg[0], zdShaders.segmentLocation, sizeof(zdShaders.segmentLocation));
        reg[0][3] = 0;
    } else if (type == ZD_VS_CONSTANT_MATERIAL_COLOR) {
        const ZD_MATERIAL* material = zdRenderState.material;
        for (int i = 0; i < 3; i++) reg[0][i] = material ? material->colour[i] / 255.0f : 0.0f;
        reg[0][3] = 0;
    } else {
        const D3DMATRIX world = DeviceTransform(device, D3DTS_WORLD);
        const D3DMATRIX view = DeviceTransform(device, D3DTS_VIEW);
        const D3DMATRIX projection = DeviceTransform(device, D3DTS_PROJECTION);
        // Every matrix but the world matrix goes to the shader transposed. "Inverse World
        // Matrix" is the world matrix transposed, not inverted: the shaders that use it (the
        // character morph shader) turn normals with it, which needs exactly that for rotations.
        D3DMATRIX m = world;
        if (type == ZD_VS_CONSTANT_TRANSFORMATION) m = Multiply(Multiply(world, view), projection);
        if (type == ZD_VS_CONSTANT_VIEW) m = view;
        if (type == ZD_VS_CONSTANT_PROJECTION) m = projection;
        if (type == ZD_VS_CONSTANT_WORLD_VIEW) m = Multiply(world, view);
        StageMatrix(reg, m, type != ZD_VS_CONSTANT_WORLD);
    }
    device->SetVertexShaderConstant((DWORD)first, reg[0], (DWORD)count);
}

void ZD_ApplyPixelShaderConstant(ZD_PIXEL_SHADER* shader, int32_t n) {
    if (!shader || n < 0 || n >= shader->constantCount || !shader->constants) return;
    const ZD_SHADER_CONSTANT& constant = shader->constants[n];
    const int32_t first = constant.registerIndex;
    if (constant.type != ZD_PS_CONSTANT_CUSTOM || first < 0 || first >= ZD_PS_CONSTANT_REGISTERS)
        return;
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    memcpy(zdShaders.pixelConstants[first], constant.value, sizeof(constant.value));
    device->SetPixelShaderConstant((DWORD)first, zdShaders.pixelConstants[first], 1);
}

void ZD_SetVertexShaderConstant(int32_t first, const void* data, int32_t count) {
    if (zdEngine.device && data && first >= 0 && count > 0)
        zdEngine.device->SetVertexShaderConstant((DWORD)first, data, (DWORD)count);
}
