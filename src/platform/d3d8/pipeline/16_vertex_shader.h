// Vertex shaders on the device: the declaration that maps stream data to input registers, the
// shader object, and the fetch of a block of vertices into the interpreter's input registers.
#pragma once

#include <array>
#include <vector>

#include "platform/d3d8/pipeline/15_shader_vm.h"

// One register fed from a stream: its data type (D3DVSDT_xxx) at a byte offset in the vertex.
struct ZdVertexElement {
    BYTE stream;
    BYTE type;
    BYTE reg;
    WORD offset;
};

// A parsed vertex-shader declaration.
struct ZdVertexDeclaration {
    std::vector<ZdVertexElement> elements;
    UINT streamBytes[16] = {}; // bytes of a vertex each stream is read over (0: unused)
    WORD streamMask = 0;       // streams the declaration reads
    std::vector<std::pair<WORD, std::array<float, 4>>> constants; // D3DVSD_CONST values
    std::vector<DWORD> tokens;                                    // as given, with the end token
};

// Parses Direct3D 8 declaration tokens: stream, register, skip, constant, extension and end
// tokens. False for tessellator tokens, unknown tokens, registers or streams out of range, a
// register fed twice, or no end token within 4096 tokens.
bool ZdParseVertexDeclaration(const DWORD* tokens, ZdVertexDeclaration* out);

// Bytes a declaration data type takes.
UINT ZdVertexTypeSize(BYTE type);

// Rows of the device's vertex register file where the shaders' registers live: inputs,
// clip-space position, the processed vertex's components (diffuse, specular with the fog factor
// in its alpha, coordinate sets), then scratch.
constexpr ZdVsRowMap ZdVertexShaderRows() {
    return {0, 64, 68, 72, 75, 76, 116};
}

// A vertex shader as the device keeps it.
struct ZdVertexShader {
    ZdVertexDeclaration declaration;
    ZdDecodedShader code;
    ZdVsProgram program;
};

// Vertex data of one stream as a draw reads it.
struct ZdStreamData {
    const BYTE* data; // vertex 0 of the draw
    UINT stride;
};

// Fills the input rows (vn at inputRow + 4n) of lanes 0 .. count - 1 with vertices first ..
// first + count - 1 of the streams; components a data type lacks are (0, 0, 0, 1). The caller
// has checked that the streams hold the vertices.
void ZdFetchVsInputs(const ZdVertexDeclaration& declaration, const ZdStreamData* streams,
                     UINT first, int count, float (*reg)[kVsBlock], int inputRow);
