/*
 * Keeps a shader's constants in a working vector while the constants dialog runs:
 * BeginConstantsEdit copies the record's array, ShowConstant turns one entry into control texts
 * and remembers them, StoreConstant writes back only the texts that differ from those remembered,
 * and FinishConstantsEdit replaces the record's tracked array. The apply functions copy the code
 * dialog's texts into tracked blocks before touching the record, so a failed allocation leaves the
 * shader as it was; only then do they delete the device shader and build it again. TextForEdit and
 * TextFromEdit convert line endings for the edit control. The delete functions remove a record and
 * clear its name from the materials once no record of that name remains.
 */
#include "tools/morvane/shader_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/shaders/shader_declaration.h"

namespace {

// Eleven characters at most ("-2147483648") plus the terminator, so 16 always holds the text.
std::string IntText(int value) {
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    return text;
}

// "%f" prints six decimals and every digit of the integer part; even the largest float (39 digits)
// with sign and point fits in 64, but a value below 0.0000005 shows as "0.000000".
std::string FloatText(float value) {
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    return text;
}

// These texts become shownFields, the reference StoreConstant compares against to tell an
// untouched control from an edited one.
SHADER_CONSTANT_FIELDS FieldsOf(const ZD_SHADER_CONSTANT& c) {
    SHADER_CONSTANT_FIELDS fields;
    fields.type = c.type;
    fields.registerText = IntText(c.registerIndex);
    for (int i = 0; i < 4; i++) fields.valueText[i] = FloatText(c.value[i]);
    return fields;
}

// A new tracked copy of a text with its terminator, or null when memory ran out.
char* TrackedText(const char* text, int32_t* size) {
    // A null text counts as empty: the block then holds only the terminator and the size is 1.
    const size_t length = text ? strlen(text) : 0;
    char* copy = (char*)ZD_MALLOC(length + 1);
    if (!copy) return nullptr;
    if (length) memcpy(copy, text, length);
    copy[length] = 0;
    *size = (int32_t)(length + 1);
    return copy;
}

// Takes ownership of `copy`; the old block is freed first.
void ReplaceText(char** text, int32_t* size, char* copy, int32_t copySize) {
    if (*text) ZD_FREE(*text);
    *text = copy;
    *size = copySize;
}

// Always clears all 32 bytes and copies at most 31, so the name stays terminated: a 40-character
// name keeps its first 31.
void CopyName(char* name, const char* text) {
    memset(name, 0, 32);
    if (text) memcpy(name, text, strnlen(text, 31));
}

} // namespace

// A null array or a count of 0 or less gives an empty working copy. shown is -1 until ShowConstant
// runs, so StoreConstant does nothing before then.
void BeginConstantsEdit(SHADER_CONSTANTS_EDIT* edit, const ZD_SHADER_CONSTANT* constants,
                        int32_t count, int limit, int typeCount) {
    // With no constants both ends are null, which makes an empty range.
    edit->working.assign(constants && count > 0 ? constants : nullptr,
                         constants && count > 0 ? constants + count : nullptr);
    edit->limit = limit;
    edit->typeCount = typeCount;
    edit->shown = -1;
    edit->shownFields = {};
}

std::string ConstantLine(const SHADER_CONSTANTS_EDIT& edit, int n) {
    // An index outside the list gives an empty line.
    if (n < 0 || n >= (int)edit.working.size()) return "";
    char text[64];
    snprintf(text, sizeof text, "Constant %i: Register %i", n, edit.working[n].registerIndex);
    return text;
}

SHADER_CONSTANT_FIELDS ShowConstant(SHADER_CONSTANTS_EDIT* edit, int n) {
    // With nothing to show, shown returns to -1, so later stores are ignored.
    if (edit->working.empty()) {
        edit->shown = -1;
        edit->shownFields = {};
        return edit->shownFields;
    }
    // A list with no selection (-1) falls back to the first constant.
    if (n < 0 || n >= (int)edit->working.size()) n = 0;
    edit->shown = n;
    edit->shownFields = FieldsOf(edit->working[n]);
    return edit->shownFields;
}

void StoreConstant(SHADER_CONSTANTS_EDIT* edit, const SHADER_CONSTANT_FIELDS& fields) {
    if (edit->shown < 0 || edit->shown >= (int)edit->working.size()) return;
    ZD_SHADER_CONSTANT& c = edit->working[edit->shown];
    // An index outside the list, such as -1 for a combo box with no selection, keeps the old type.
    if (fields.type >= 0 && fields.type < edit->typeCount) c.type = fields.type;
    // Only a text that differs from the one shown is parsed: a value of 1e-7 shown as "0.000000"
    // and left alone stays 1e-7 instead of becoming 0. atoi and atof give 0 for text that is not a
    // number.
    if (fields.registerText != edit->shownFields.registerText)
        c.registerIndex = atoi(fields.registerText.c_str());
    for (int i = 0; i < 4; i++)
        if (fields.valueText[i] != edit->shownFields.valueText[i])
            c.value[i] = (float)atof(fields.valueText[i].c_str());
    // Refreshing shownFields from the stored constant makes a second store of the same fields
    // change nothing.
    edit->shownFields = FieldsOf(c);
}

int NewConstant(SHADER_CONSTANTS_EDIT* edit) {
    // The limit applies only to adding: a file with 100 vertex constants keeps all 100 and refuses
    // New.
    if ((int)edit->working.size() >= edit->limit) return 0;
    // Value-initialized, so its type, register and values are all 0.
    edit->working.push_back(ZD_SHADER_CONSTANT{});
    ShowConstant(edit, (int)edit->working.size() - 1);
    return 1;
}

int DeleteConstant(SHADER_CONSTANTS_EDIT* edit, int n) {
    if (n < 0 || n >= (int)edit->working.size()) return 0;
    edit->working.erase(edit->working.begin() + n);
    // With the last constant gone, ShowConstant sets shown back to -1.
    ShowConstant(edit, 0);
    return 1;
}

int FinishConstantsEdit(SHADER_CONSTANTS_EDIT* edit, ZD_SHADER_CONSTANT** constants,
                        int32_t* count) {
    // An empty working copy leaves a null array and a count of 0.
    ZD_SHADER_CONSTANT* copy = nullptr;
    if (!edit->working.empty()) {
        copy = (ZD_SHADER_CONSTANT*)ZD_MALLOC(sizeof(ZD_SHADER_CONSTANT) * edit->working.size());
        // The failure comes before anything is freed, so the record is untouched.
        if (!copy) return 0;
        memcpy(copy, edit->working.data(), sizeof(ZD_SHADER_CONSTANT) * edit->working.size());
    }
    // The old array is freed only once the new one is ready.
    if (*constants) ZD_FREE(*constants);
    *constants = copy;
    *count = (int32_t)edit->working.size();
    return 1;
}

int ApplyPixelShaderCode(ZD_PIXEL_SHADER* shader, const char* name, const char* source) {
    if (!shader) return 0;
    int32_t size = 0;
    char* text = TrackedText(source, &size);
    // The source is copied before the name changes, so running out of memory changes nothing.
    if (!text) return 0;
    CopyName(shader->name, name);
    ReplaceText(&shader->source, &shader->sourceSize, text, size);
    // The device shader is deleted only when the engine has a device; the handle is cleared either
    // way before the shader is built from the new source.
    if (shader->handle && zdEngine.device) zdEngine.device->DeletePixelShader(shader->handle);
    shader->handle = 0;
    ZD_CreatePixelShader(shader);
    return 1;
}

int ApplyVertexShaderCode(ZD_VERTEX_SHADER* shader, const char* name, const char* textureSets,
                          const char* source, const char* vertexFormat, const char* declaration,
                          int hardwareOnly) {
    if (!shader) return 0;
    int32_t sizes[3] = {};
    char* texts[3] = {TrackedText(source, &sizes[0]), TrackedText(vertexFormat, &sizes[1]),
                      TrackedText(declaration, &sizes[2])};
    // All three texts are allocated first; if any failed, the others are freed and the record is
    // untouched.
    if (!texts[0] || !texts[1] || !texts[2]) {
        for (char* t : texts)
            if (t) ZD_FREE(t);
        return 0;
    }
    CopyName(shader->name, name);
    // strtol reads the leading number: "3 sets" gives 3, "abc" gives 0, and "12" is clamped to 8.
    long sets = textureSets ? strtol(textureSets, nullptr, 10) : 0;
    if (sets < 0) sets = 0;
    if (sets > SHADER_MAX_TEXTURE_SETS) sets = SHADER_MAX_TEXTURE_SETS;
    // The flags are rebuilt from scratch: the count in the low bits (8 at most, below 0x20) and
    // 0x20 for hardware-only, dropping any other bits the record had.
    shader->flags = (uint32_t)sets | (hardwareOnly ? 0x20u : 0u);
    ReplaceText(&shader->source, &shader->sourceSize, texts[0], sizes[0]);
    ReplaceText(&shader->vertexFormatText, &shader->vertexFormatSize, texts[1], sizes[1]);
    ReplaceText(&shader->declarationText, &shader->declarationSize, texts[2], sizes[2]);
    if (shader->handle && zdEngine.device) zdEngine.device->DeleteVertexShader(shader->handle);
    shader->handle = 0;
    // declarationText cannot be null here, since TrackedText always stores at least the
    // terminator; an empty text takes the default declaration for the flags.
    if (shader->declarationText[0]) {
        DWORD tokens[ZD_MAX_DECLARATION_TOKENS];
        ZD_ParseShaderDeclaration(shader->declarationText, tokens);
        ZD_CreateVertexShader(shader, tokens);
    } else {
        ZD_CreateVertexShader(shader, ZD_DefaultShaderDeclaration(shader->flags));
    }
    return 1;
}

std::string TextForEdit(const char* text) {
    std::string shown;
    // A line feed not already after a carriage return gets one: "a\nb\r\nc" becomes "a\r\nb\r\nc".
    // A null text gives "".
    for (const char* c = text; c && *c; c++) {
        if (*c == '\n' && (c == text || c[-1] != '\r')) shown += '\r';
        shown += *c;
    }
    return shown;
}

std::string TextFromEdit(const std::string& shown, const char* original) {
    // An original holding any CR LF gets the edit's text unchanged. Otherwise each CR LF pair
    // becomes LF ("a\r\nb" becomes "a\nb") and a lone CR stays.
    if (original && strstr(original, "\r\n")) return shown;
    std::string text;
    for (size_t i = 0; i < shown.size(); i++)
        if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')) text += shown[i];
    return text;
}

namespace {

void ClearMaterialShaderName(bool vertex, const char* name) {
    for (int32_t m = 0; m < zdMaterials.materialCount; m++) {
        ZD_MATERIAL* material = &zdMaterials.materials[m];
        char* field = vertex ? material->vertexShaderName : material->pixelShaderName;
        // The comparison ignores case; writing a terminator into the first byte clears the name.
        if (field[0] && strcasecmp(field, name) == 0) field[0] = 0;
    }
}

// Finds the record, deletes it and, unless another record of the name remains, clears the name
// from the materials.
template <typename Shader>
int DeleteShaderNamed(const char* name, Shader* (*find)(const char*), void (*remove)(Shader*),
                      bool vertex) {
    Shader* shader = find(name);
    if (!shader) return 0;
    // the name is copied: it may be the record's own, freed with it
    char copy[32];
    CopyName(copy, shader->name);
    remove(shader);
    // A record still carrying the name keeps the materials naming it.
    if (!find(copy)) ClearMaterialShaderName(vertex, copy);
    return 1;
}

} // namespace

int DeletePixelShaderNamed(const char* name) {
    return DeleteShaderNamed(name, ZD_FindPixelShader, ZD_DeletePixelShader, false);
}

int DeleteVertexShaderNamed(const char* name) {
    return DeleteShaderNamed(name, ZD_FindVertexShader, ZD_DeleteVertexShader, true);
}

// The loops end only because each delete unlinks the record it is given from the head of its list;
// vertex shaders go first.
void FreeAllShaders() {
    while (zdShaders.vertexShaders) ZD_DeleteVertexShader(zdShaders.vertexShaders);
    while (zdShaders.pixelShaders) ZD_DeletePixelShader(zdShaders.pixelShaders);
}
