// The D3DX8-style utility library: the vertex- and pixel-shader assembler with its buffer
// objects, and two matrix helpers.
//
// The assembler reads vs.1.0, vs.1.1 and ps.1.0 to ps.1.4 assembly text and writes the token
// stream described in platform/d3d8/shader_code.h, which our device's CreateVertexShader and
// CreatePixelShader take. Text rules:
//   - the first statement is the version: vs.1.0, vs.1.1, ps.1.0 ... ps.1.4 (vs_1_1 and the
//     like are accepted too);
//   - one instruction per line; mnemonics, register names, masks and modifiers in any case;
//     lines may end in CR LF; comments run from ';' or "//" to the end of the line;
//   - operands are separated by commas; spaces inside an operand are ignored;
//   - vertex shaders: r0-r11, v0-v15, c0-c95 (also c[n], c[a0.x], c[a0.x + n]), a0.x, oPos,
//     oFog, oPts, oD0-oD1, oT0-oT7; write masks are ordered subsets of xyzw; swizzles of one
//     to four components (a short swizzle repeats its last component); '-' negates a source;
//   - pixel shaders: r, t, v and c registers of the version; write masks and swizzles as the
//     version allows (rgba letters or xyzw); source modifiers '-', '1-', _bias, _bx2, _x2
//     (ps.1.4), _dz/_db and _dw/_da (ps.1.4 texld and texcrd); instruction modifiers _x2, _x4,
//     _d2, _sat and, in ps.1.4, _x8, _d4, _d8; '+' before an instruction co-issues it with
//     the previous one; `phase` splits a ps.1.4 shader;
//   - `def c<n>, a, b, c, d` sets a constant register when the shader is set.
// Errors are reported one per line as "line <n>: <message>" in the error buffer.
#pragma once

#include "platform/d3d8/d3d8.h"

#define _FACDD 0x876
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define D3DXERR_INVALIDDATA MAKE_DDHRESULT(2905)

// Flags of D3DXAssembleShader.
#define D3DXASM_DEBUG 0x00000001
#define D3DXASM_SKIPVALIDATION 0x00000002

extern const IID IID_ID3DXBuffer;

// A block of bytes handed out by the library (code, error text, constants).
class ID3DXBuffer : public IUnknown {
  public:
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// Makes a zero-filled buffer of `NumBytes` bytes with one reference.
HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);

// Assembles `SrcDataLen` bytes of shader text (a zero byte ends it early). On success the code
// buffer holds the token stream and, when asked for, the constants buffer holds the vertex
// shader's `def` values as declaration tokens (D3DVSD_CONST). On failure the result is
// D3DXERR_INVALIDDATA, the code is null and the error buffer holds the messages as a
// zero-terminated text. D3DXASM_SKIPVALIDATION skips the version's rules on instruction counts,
// order and pairing; the syntax and the registers are always checked.
HRESULT D3DXAssembleShader(LPCVOID pSrcData, UINT SrcDataLen, DWORD Flags,
                           LPD3DXBUFFER* ppConstants, LPD3DXBUFFER* ppCompiledShader,
                           LPD3DXBUFFER* ppCompilationErrors);

typedef D3DMATRIX D3DXMATRIX;

// pOut = pM1 x pM2 (row vectors: pM1 applies first); pOut may be either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
// pOut = the transpose of pM; pOut may be pM.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM);
