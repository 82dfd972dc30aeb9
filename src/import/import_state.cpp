// The importers' shared state, typed reads, name helpers and palette materials.
#include "import/import_state.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/materials/material.h"
#include "import/zdo_writer.h"

ZD_IMPORT_STATE zdImport;

void ZD_BeginImport(ZD_MEMFILE* file, float scale, int32_t options) {
    zdImport.file = file;
    zdImport.scale = scale;
    zdImport.options = options;
    zdImport.object = nullptr;
    zdImport.currentSegment = nullptr;
    zdImport.nameBuffer[0] = 0;
    zdImport.objectName[0] = 0;
    zdImport.importMaterialCount = 0;
    // The per-material arrays are reset to -1 so that ZD_MakePaletteMaterial finds no map or slot
    // left from the previous import.
    for (int i = 0; i < ZD_IMPORT_MATERIALS; i++) {
        zdImport.textureMap[i] = -1;
        zdImport.reflectionMap[i] = -1;
        zdImport.materialSlot[i] = -1;
        zdImport.tagMaterial[i] = -1;
    }
    zdImport.tagCount = 0;
    zdImport.clipCount = 0;
    zdImport.currentCamera = nullptr;
    zdImport.maxKeyFrame = -1;
    // Strings may run to the file's end until an importer narrows readLimit to the current chunk's
    // end.
    zdImport.readLimit = file ? file->size : 0;
    zdImport.error[0] = 0;
}

void ZD_SetImportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(zdImport.error, sizeof(zdImport.error), format, args);
    va_end(args);
}

void ZD_SetFirstImportError(bool* failed, const char* format, va_list args) {
    // The va_list is consumed only while no reason is recorded. Later calls during the same load
    // just keep *failed true.
    if (!*failed) vsnprintf(zdImport.error, sizeof(zdImport.error), format, args);
    *failed = true;
}

bool ZD_ImportScaleUsable(float scale) {
    if (std::isfinite(scale)) return true;
    ZD_SetImportError("The scale %g is not a finite number: the model would have no size.", scale);
    return false;
}

bool ZD_ImportedObjectFits(ZD_OBJECT* obj, ZD_CAMERA* const* cameras, size_t cameraCount) {
    bool fits = ZD_CheckZDOObject(obj, nullptr);
    // The cameras are checked only while everything before them fits, so the message names the
    // first value that does not. The reason text comes from ZD_ZDOSaveError.
    for (size_t i = 0; fits && i < cameraCount; i++) fits = ZD_CheckZDOCamera(cameras[i]);
    if (!fits)
        ZD_SetImportError("The model cannot be kept at the scale %g: %s", zdImport.scale,
                          ZD_ZDOSaveError());
    return fits;
}

const char* ZD_ImportError() {
    return zdImport.error;
}

ZD_OBJECT* ZD_ImportFile(const char* name, float scale, int32_t options,
                         ZD_MEMFILE_IMPORTER importer) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) {
        // The state is reset with no file before the error is written. This leaves no file pointer
        // from an earlier import, and the new reason replaces any old one.
        ZD_BeginImport(nullptr, scale, options);
        ZD_SetImportError("Cannot open the file %s.", name ? name : "");
        return nullptr;
    }
    ZD_OBJECT* obj = importer(file, scale, options);
    // The file is closed whatever the importer returns. The object, or null with the importer's
    // reason, goes to the caller.
    ZD_MemFileClose(file);
    return obj;
}

uint16_t ZD_ImportReadWord() {
    // The value starts at 0, so a read that gets no bytes returns 0.
    uint16_t value = 0;
    ZD_MemFileRead(&value, 2, 1, zdImport.file);
    return value;
}

uint32_t ZD_ImportReadDword() {
    uint32_t value = 0;
    ZD_MemFileRead(&value, 4, 1, zdImport.file);
    return value;
}

float ZD_ImportReadFloat() {
    float value = 0;
    ZD_MemFileRead(&value, 4, 1, zdImport.file);
    return value;
}

char* ZD_ImportReadString() {
    ZD_MEMFILE* file = zdImport.file;
    // The end is the smaller of the read limit and the file size, so a limit taken from a damaged
    // chunk length cannot carry the read past the data.
    const int32_t end = zdImport.readLimit < file->size ? zdImport.readLimit : file->size;
    // A limit behind the position leaves nothing to read.
    ZD_BYTE_CURSOR bytes = {(const uint8_t*)file->data, end > file->position ? end : file->position,
                            file->position};
    ZD_ImportTakeString(&bytes);
    // The cursor's new offset is written back to both the position and the current pointer, so the
    // typed reads that follow continue from the string's end.
    file->position = (int32_t)bytes.at;
    file->current = file->data + file->position;
    return zdImport.nameBuffer;
}

char* ZD_ImportTakeString(ZD_BYTE_CURSOR* bytes) {
    zdImport.nameBuffer[0] = 0;
    const int64_t left = bytes->Left();
    if (left <= 0) return zdImport.nameBuffer;
    const uint8_t* start = bytes->Peek(left);
    const uint8_t* nul = (const uint8_t*)memchr(start, 0, (size_t)left);
    // Bytes "ab\0cd" give length 2 and consume 3. With no NUL before the end, all remaining bytes
    // are consumed and kept as the string, cut to 79 characters.
    int64_t length = nul ? nul - start : left;
    bytes->Take(nul ? length + 1 : length); // the terminator too
    if (length > ZD_IMPORT_NAME_SIZE - 1) length = ZD_IMPORT_NAME_SIZE - 1;
    memcpy(zdImport.nameBuffer, start, (size_t)length);
    zdImport.nameBuffer[length] = 0;
    return zdImport.nameBuffer;
}

void ZD_CleanImportName(char* name) {
    size_t skip = 0;
    while (name[skip] == ' ' || name[skip] == '"') skip++;
    size_t length = strlen(name + skip);
    // A name of ` "3d tex" ` loses its leading blank and quote, then its trailing blank and quote,
    // giving "3d tex". The leading digit then gives "N3d tex", and the blank becomes '_', giving
    // "N3d_tex".
    memmove(name, name + skip, length + 1);
    while (length > 0) {
        unsigned char c = (unsigned char)name[length - 1];
        if (isprint(c) && !isspace(c) && c != '"') break;
        name[--length] = 0;
    }
    if (isdigit((unsigned char)name[0])) {
        memmove(name + 1, name, length + 1);
        name[0] = 'N';
        length++;
    }
    for (size_t i = 0; i < length; i++)
        if (!isalnum((unsigned char)name[i])) name[i] = '_';
}

void ZD_ReplaceImportExtension(char* name) {
    char* dot = strchr(name, '.');
    // Without an extension to put in, the file's own stays: "NAME." would never load.
    if (!dot || !zdImport.textureExtension[0]) return;
    // room counts the bytes from after the dot up to the buffer's last byte, which is kept for the
    // terminator. "TEX.BMP" has its dot at offset 3 and so 75 bytes of room.
    size_t room = (size_t)(name + ZD_IMPORT_NAME_SIZE - 1 - (dot + 1));
    size_t length = strnlen(zdImport.textureExtension, 3);
    if (length > room) length = room;
    memcpy(dot + 1, zdImport.textureExtension, length);
    dot[1 + length] = 0;
}

int32_t ZD_MakePaletteMaterial(int32_t index, int32_t ramp, uint8_t r, uint8_t g, uint8_t b) {
    // An index outside the import's tables returns 1 without touching the table, as do a negative
    // slot and an occupied base slot below.
    if (index < 0 || index >= ZD_IMPORT_MATERIALS) return 1;
    int32_t slot = zdImport.materialSlot[index];
    const bool ownSlot = slot >= 0;
    if (!ownSlot) slot = zdImport.materialBase + index;
    if (slot < 0) return 1;
    while (slot >= zdMaterials.materialCount)
        if (!ZD_GrowMaterialTable()) return 0;
    ZD_MATERIAL* m = &zdMaterials.materials[slot];
    // A slot the import did not fill is used only while free: it may hold another object's
    // material.
    if (!ownSlot && m->name[0]) return 1;

    m->envMap[0] = 0;
    m->envMapAxis[0] = 0;
    if (zdImport.reflectionMap[index] >= 0) {
        m->shadingType = 8; // T_TEXTURED
        m->envMap[0] = 1;
        m->envMapAxis[0] = 2;
        m->textures[0] = zdImport.reflectionMap[index];
    } else if (zdImport.textureMap[index] >= 0) {
        m->shadingType = 45; // T_PWTEXTURED
        m->textures[0] = zdImport.textureMap[index];
    } else {
        m->shadingType = 5; // T_GOURAUD
        m->textures[0] = 0;
    }
    // With palette start 16, ramp 79 and index 1, toolByte is 95 and toolValue is 77.
    m->toolValue = ramp - 2;
    m->toolByte = (uint8_t)(zdImport.paletteStart + index * ramp);
    // The palette colours are 6-bit, so multiplying by 4 maps 63 to 252.
    m->colour[0] = (float)r * 4.0f;
    m->colour[1] = (float)g * 4.0f;
    m->colour[2] = (float)b * 4.0f;
    m->colour[3] = 255.0f;
    m->bumpMatrix[0] = 1.0f;
    m->bumpMatrix[1] = 0.0f;
    m->bumpMatrix[2] = 0.0f;
    m->bumpMatrix[3] = 1.0f;
    m->bumpScale = 1.0f;
    return 1;
}

void ZD_MakePaletteMaterials() {
    const int32_t start = zdImport.paletteStart;
    // A start outside 0-255 would index past the palette, so no materials are made.
    if (start < 0 || start > 255) return;
    int32_t n = zdImport.importMaterialCount;
    if (n > ZD_IMPORT_MATERIALS) n = ZD_IMPORT_MATERIALS;
    if (n <= 0) {
        // Without imported materials, one white entry (63, 63, 63) is put at the start. The count
        // is set to 1 and that value stays in the state.
        zdImport.palette[start][0] = zdImport.palette[start][1] = zdImport.palette[start][2] = 63;
        n = zdImport.importMaterialCount = 1;
    }
    // Entries past the palette's end have no colour: only materials that own one are shaded.
    if (n > 256 - start) n = 256 - start;
    // Start 16 with 3 materials gives ramp 239 / 3 = 79. Material 0 then spans entries 16-94,
    // material 1 95-173 and material 2 174-252.
    const int32_t ramp = (255 - start) / n;

    // The colours are taken before the ramps overwrite the entries they sit in.
    uint8_t colours[ZD_IMPORT_MATERIALS][3];
    // The n colours sit in consecutive entries from start, and the clamp above keeps them inside
    // the palette.
    memcpy(colours, zdImport.palette[start], (size_t)n * 3);
    for (int32_t i = 0; i < n; i++) {
        const uint8_t* c = colours[i];
        ZD_MakePaletteMaterial(i, ramp, c[0], c[1], c[2]);
        for (int32_t j = 0; j < ramp; j++) {
            // Each ramp runs from black at its first entry up to (ramp - 1) / ramp of the colour
            // at its last.
            const float shade = (float)j / (float)ramp;
            uint8_t* entry = zdImport.palette[start + i * ramp + j];
            for (int k = 0; k < 3; k++) entry[k] = (uint8_t)((float)c[k] * shade);
        }
    }
}
