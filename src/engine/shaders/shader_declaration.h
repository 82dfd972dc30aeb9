// Vertex layouts of shaders: the default declarations, the declaration text of a vertex shader
// into Direct3D declaration tokens, and the vertex-format text into a flexible-vertex-format code.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Room the engine's callers give a parsed declaration, the end token included.
#define ZD_MAX_DECLARATION_TOKENS 512

// The declaration for n = flags & 15 texture-coordinate sets (1 to 8): stream 0, position,
// normal, packed colour and n two-float sets in registers 3 on; null for any other n.
const DWORD* ZD_DefaultShaderDeclaration(uint32_t flags);
// Parses a declaration text, one statement a line (STREAM, SKIP, TESSUV, TESSNORMAL, STREAMTESS,
// REG r TYPE, END), into `tokens`, which holds ZD_MAX_DECLARATION_TOKENS. The tokens always end
// with the end token: at the text's first END, after its last line, or after 511 statement
// tokens. Returns the number of tokens, the end token included.
int ZD_ParseShaderDeclaration(const char* text, DWORD* tokens);
// The streams a declaration's tokens read vertex data from, bit n for stream n; the walk stops
// at the end token or after ZD_MAX_DECLARATION_TOKENS tokens.
uint32_t ZD_DeclarationStreams(const DWORD* tokens);
// The flexible-vertex-format code of a vertex-format text (one D3DFVF_ word a line) and its
// vertex size in bytes; a null or empty text gives XYZ | NORMAL | DIFFUSE of 28 bytes.
DWORD ZD_ParseFVF(const char* text, int* size);
