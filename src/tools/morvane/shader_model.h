// The shader dialogs' model, shared by the vertex and pixel kinds: the constants being edited
// (one working copy for both kinds, the kind only setting the limit and the type names), the
// code dialog's apply step and deleting a shader with the materials that name it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/shaders/shaders.h"

// Constants the dialogs let the user have: pixel shaders 8, vertex shaders 96.
#define PIXEL_CONSTANT_LIMIT 8
#define VERTEX_CONSTANT_LIMIT 96
// Texture-coordinate sets a vertex shader's flags may name.
#define SHADER_MAX_TEXTURE_SETS 8

// The controls of one shown constant as text, as the dialog shows and reads them.
struct SHADER_CONSTANT_FIELDS {
    int type;
    std::string registerText;
    std::string valueText[4];
};

// The working copy of a shader's constants. Constants a file brought beyond the dialog's limit
// stay in it (only New Constant stops at the limit), and a field whose text is the one shown is
// stored as it was, so closing without changes writes every value back bit for bit.
struct SHADER_CONSTANTS_EDIT {
    std::vector<ZD_SHADER_CONSTANT> working;
    int limit = PIXEL_CONSTANT_LIMIT;
    int typeCount = 2;
    int shown = -1;
    SHADER_CONSTANT_FIELDS shownFields;
};

void BeginConstantsEdit(SHADER_CONSTANTS_EDIT* edit, const ZD_SHADER_CONSTANT* constants,
                        int32_t count, int limit, int typeCount);
// The list line of constant n: "Constant %i: Register %i".
std::string ConstantLine(const SHADER_CONSTANTS_EDIT& edit, int n);
// Shows constant n (below 0 or past the end: constant 0) and returns its fields; with no
// constants the fields are empty and nothing is shown.
SHADER_CONSTANT_FIELDS ShowConstant(SHADER_CONSTANTS_EDIT* edit, int n);
// Stores the fields into the shown constant: a text the user did not change keeps the stored
// value; a type outside the list keeps the old type.
void StoreConstant(SHADER_CONSTANTS_EDIT* edit, const SHADER_CONSTANT_FIELDS& fields);
// Appends a zeroed constant and shows it; 0 at the limit.
int NewConstant(SHADER_CONSTANTS_EDIT* edit);
// Removes constant n and shows constant 0; 0 without such a constant.
int DeleteConstant(SHADER_CONSTANTS_EDIT* edit, int n);
// Writes the working copy into the record's count and a new tracked array (the old one freed);
// 0 when memory ran out, the record then unchanged.
int FinishConstantsEdit(SHADER_CONSTANTS_EDIT* edit, ZD_SHADER_CONSTANT** constants,
                        int32_t* count);

// The code dialog's Close: name (31 characters), source in a new tracked block of its length,
// the device shader deleted and the text assembled again. 0 when memory ran out (the old text
// then kept).
int ApplyPixelShaderCode(ZD_PIXEL_SHADER* shader, const char* name, const char* source);
// The same for a vertex shader, with its texture-set count read from text and clamped to 0..8,
// the hardware-only flag, the vertex-format and declaration texts; an empty declaration makes
// the shader use the default one for its count.
int ApplyVertexShaderCode(ZD_VERTEX_SHADER* shader, const char* name, const char* textureSets,
                          const char* source, const char* vertexFormat, const char* declaration,
                          int hardwareOnly);

// A shader text as a multi-line edit shows it: every line ending in CR LF (none for null).
std::string TextForEdit(const char* text);
// The edit's text back as the shader keeps it: a text that had bare line feeds (or none, as a
// new one) gets bare line feeds again, so that opening and closing changes nothing.
std::string TextFromEdit(const std::string& shown, const char* original);

// Deletes the shader of that name and clears the name from every material that used it;
// 0 when no shader has the name (also a null or empty selection).
int DeletePixelShaderNamed(const char* name);
int DeleteVertexShaderNamed(const char* name);

// Deletes every shader record with its device shader and texts. The engine keeps the records
// for the whole run and never frees them; the editor does at its shutdown, so that the tracked
// allocator ends empty.
void FreeAllShaders();
