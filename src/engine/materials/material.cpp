// The material table and the material setters.
#include "engine/materials/material.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/memory.h"

ZD_MATERIAL_STATE zdMaterials;

namespace {

// A zeroed array of n records, or null when it cannot be had.
ZD_MATERIAL* AllocateRecords(int64_t n) {
    int64_t bytes = n * (int64_t)sizeof(ZD_MATERIAL);
    if (n <= 0 || bytes > ZD_MEM_MAX_BLOCK) return nullptr;
    return (ZD_MATERIAL*)ZD_MALLOC(bytes);
}

const void* TableRecords(int32_t* slotCount) {
    *slotCount = zdMaterials.materialCount;
    return zdMaterials.materials;
}

const char* SlotName(int32_t slot) {
    const char* name = zdMaterials.materials[slot].name;
    return name[0] ? name : nullptr;
}

int FoldUpper(int c) {
    return toupper(c);
}

ZD_NAME_CHAINS materialChains;

// Names compare in any case; a record's name field is read only up to its size, so a name that
// fills it without a terminator still compares safely.
constexpr ZD_NAME_TABLE kMaterialNames = {
    "material", TableRecords, SlotName, sizeof(ZD_MATERIAL::name), FoldUpper, &materialChains};

// The first used record of that name, or -14. Free records never match, and so nothing matches
// the empty name.
int32_t FindRecord(const char* name) {
    ZD_MATERIAL_STATE& s = zdMaterials;
    if (!s.materials || !name || !name[0]) return ZD_MATERIAL_NOT_FOUND;
    const int32_t index = ZD_FindIndexedName(&s.nameIndex, kMaterialNames, name);
    return index >= 0 ? index : ZD_MATERIAL_NOT_FOUND;
}

// The first free record, or -1.
int32_t FirstFree() {
    if (!zdMaterials.materials) return -1;
    return ZD_FirstFreeIndexedSlot(&zdMaterials.nameIndex, kMaterialNames);
}

// Files a record of the table again after its name changed.
void Refile(int32_t index) {
    ZD_IndexNamedSlot(&zdMaterials.nameIndex, kMaterialNames, index);
}

// Copies at most `size` - 1 characters of a name into a field and terminates it. The name may
// lie in the field itself (a name shortened from its own start).
void CopyName(char* field, size_t size, const char* name) {
    size_t length = name ? strnlen(name, size - 1) : 0;
    memmove(field, name ? name : "", length);
    memset(field + length, 0, size - length);
}

} // namespace

void ZD_ResetMaterialState() {
    zdMaterials = ZD_MATERIAL_STATE{};
}

void ZD_InitMaterials(int32_t count) {
    ZD_MATERIAL* table = AllocateRecords(count);
    zdMaterials.materials = table;
    ZD_ReindexNames(&zdMaterials.nameIndex);
    // A table that could not be allocated holds nothing: a count beside a null table would send
    // every later lookup and addition past it.
    zdMaterials.materialCount = table ? count : 0;
    zdMaterials.heldTable = table;
    zdMaterials.heldRecords = zdMaterials.materialCount;
    for (int32_t i = 0; table && i < count; i++)
        table[i].colour[0] = table[i].colour[1] = table[i].colour[2] = 255.0f;
}

void ZD_FreeMaterials() {
    if (zdMaterials.materials) ZD_FREE(zdMaterials.materials);
    zdMaterials.materials = nullptr;
    zdMaterials.materialCount = 0;
    zdMaterials.heldTable = nullptr;
    zdMaterials.heldRecords = 0;
    ZD_FreeNameIndex(&zdMaterials.nameIndex, kMaterialNames);
}

int32_t ZD_AddMaterial(const ZD_MATERIAL* material) {
    if (!material) return -1;
    // The record may be one of the table's own, which a growth moves and frees: it is copied
    // before the table can grow.
    const ZD_MATERIAL record = *material;
    int32_t index = FirstFree();
    if (index < 0) {
        if (!ZD_GrowMaterialTable()) return -1;
        index = FirstFree();
    }
    zdMaterials.materials[index] = record;
    Refile(index);
    return index;
}

int32_t ZD_GrowMaterialTable() {
    ZD_MATERIAL_STATE& s = zdMaterials;
    const int64_t count = (int64_t)s.materialCount + ZD_MATERIAL_TABLE_GROWTH;
    if (count > INT32_MAX) return 0;
    // The block under the table doubles (at least by the step) when the table outgrows it, so
    // that the copies and the refiling of the index that growth costs add up to a constant time
    // per addition; when that much memory cannot be had, it is just large enough. A table put in
    // place by another hand has no room beyond its records.
    const int64_t held = s.materials && s.heldTable == s.materials ? s.heldRecords : 0;
    if (count > held) {
        int64_t records = std::min<int64_t>(std::max(count, held * 2), INT32_MAX);
        ZD_MATERIAL* table = AllocateRecords(records);
        if (!table && records > count) table = AllocateRecords(records = count);
        if (!table) return 0;
        if (s.materials) {
            memcpy(table, s.materials, sizeof(ZD_MATERIAL) * (size_t)s.materialCount);
            ZD_FREE(s.materials);
        }
        s.materials = table;
        s.heldTable = table;
        s.heldRecords = (int32_t)records;
    }
    s.materialCount = (int32_t)count;
    return 1;
}

int32_t ZD_FindMaterial(const char* name) {
    return FindRecord(name);
}

int32_t ZD_DeleteMaterial(const char* name) {
    int32_t index = FindRecord(name);
    if (index < 0) return index;
    zdMaterials.materials[index].name[0] = 0;
    Refile(index);
    return ZD_MATERIAL_DELETED;
}

int32_t ZD_CheckMaterialNames() {
    if (!zdMaterials.materials) return 0;
    return ZD_CheckNameIndex(&zdMaterials.nameIndex, kMaterialNames);
}

void ZD_MaterialRecordsChanged() {
    ZD_ReindexNames(&zdMaterials.nameIndex);
}

void ZD_SetMaterialName(ZD_MATERIAL* material, const char* name) {
    CopyName(material->name, sizeof(material->name), name);
    const ZD_MATERIAL_STATE& s = zdMaterials;
    // Compared as addresses, not by pointer arithmetic: most records named here are not yet in
    // the table.
    const uintptr_t at = (uintptr_t)material, first = (uintptr_t)s.materials;
    if (s.materials && at >= first && at < first + (uintptr_t)s.materialCount * sizeof(ZD_MATERIAL))
        Refile((int32_t)((at - first) / sizeof(ZD_MATERIAL)));
}

void ZD_SetMaterialType(ZD_MATERIAL* material, int32_t type) {
    material->shadingType = type;
}

void ZD_SetMaterialTexture(ZD_MATERIAL* material, int32_t texture) {
    material->textures[0] = texture;
}

void ZD_SetMaterialColor(ZD_MATERIAL* material, float red, float green, float blue) {
    material->colour[0] = red;
    material->colour[1] = green;
    material->colour[2] = blue;
}

void ZD_SetMaterialAlpha(ZD_MATERIAL* material, uint8_t alpha) {
    material->colour[3] = (float)alpha;
}

void ZD_SetMaterialSpecular(ZD_MATERIAL* material, float red, float green, float blue,
                            float power) {
    material->specular[0] = red;
    material->specular[1] = green;
    material->specular[2] = blue;
    material->specularPower = power;
}

void ZD_SetMaterialEnvMap(ZD_MATERIAL* material, uint8_t flag) {
    material->envMap[0] = flag;
}

void ZD_SetMaterialTwoSided(ZD_MATERIAL* material, uint8_t flag) {
    material->twoSided = flag;
}

void ZD_SetMaterialVertexShader(ZD_MATERIAL* material, const char* name) {
    CopyName(material->vertexShaderName, sizeof(material->vertexShaderName), name);
}

void ZD_SetMaterialPixelShader(ZD_MATERIAL* material, const char* name) {
    CopyName(material->pixelShaderName, sizeof(material->pixelShaderName), name);
}
