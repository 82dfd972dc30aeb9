// Object types: the type list, the loading of a type's files into its slots, and the loading of
// object packages.
#include "level/object_types.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "bsp/bsp_file.h"
#include "bsp/bsp_loader.h"
#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/files/library_handlers.h"
#include "engine/images/jpeg_files.h"
#include "engine/materials/material.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "level/instance_drawing.h"
#include "level/object_description.h"
#include "platform/win32/process.h"
#include "render/fog.h"
#include "render/shading_types.h"

namespace {

// 1 when the name's extension, upper-cased, equals extension (with its dot).
int HasExtension(const char* fileName, const char* extension) {
    // The extension is taken from the last dot, and a dot followed by a slash or backslash belongs
    // to a folder, so "data.v2\\tree" has none. Null or empty names give 0.
    if (!fileName || !fileName[0]) return 0;
    const char* dot = strrchr(fileName, '.');
    if (!dot || strchr(dot, '\\') || strchr(dot, '/')) return 0;
    return strcasecmp(dot, extension) == 0 ? 1 : 0;
}

// Loads a mesh file of the type with the hardware transform path on, as the level draws it.
ZD_OBJECT* LoadTypeMesh(const char* fileName) {
    // The caller's transform mode is saved and restored, so loading a mesh never changes it.
    int mode = zdRenderState.transformMode;
    ZD_SetTransformMode(1);
    ZD_OBJECT* mesh = LoadZDO(fileName, 0);
    ZD_SetTransformMode(mode);
    if (!mesh && zdSettings.verbose) ZD_Log("Object mesh %s did not load\n", fileName);
    return mesh;
}

// The package's base name (without folder and extension) into a buffer of 32 bytes.
void PackageBaseName(const char* packageName, char* base) {
    // Same cutting as the instance base name: 31 characters at most, then the last dot ends the
    // name.
    const char* start = packageName;
    for (const char* p = packageName; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    snprintf(base, 32, "%s", start);
    char* dot = strrchr(base, '.');
    if (dot) *dot = 0;
}

// A BSP package's model goes to the type read last. A package the BSP engine refuses is
// reported with its reason, and the level goes on without the model.
void AttachBspModel(const char* packageName, OBJECT_TYPE* type) {
    if (!type) return;
    // A model the type already had is freed first, so a second BSP package for the same type
    // replaces it. On failure the type is left with no model.
    FreeBspModel(type->bspModel);
    type->bspModel = LoadBspModel(packageName);
    if (type->bspModel) return;
    char text[400];
    snprintf(text, sizeof(text), "The BSP package %s is damaged and was not loaded: %s.",
             packageName, bspLoadError.message);
    if (zdSettings.verbose) ZD_Log("%s\n", text);
    MessageBox(zdEngine.windowHandle, text, "BSP File Error", MB_OK);
}

} // namespace

int IsCharacterFile(const char* fileName) {
    return HasExtension(fileName, ".CHR");
}

int IsBspFile(const char* fileName) {
    return HasExtension(fileName, ".ZBS");
}

void LoadTypeLodMesh(OBJECT_TYPE* type, int index) {
    // The kind of a type is decided by its first LOD file, whichever index is loaded. Character
    // and BSP types only get their flag here: their LOD slots load no mesh.
    if (!type || index < 0 || index >= TYPE_LOD_MESHES || !type->fileNames[index][0]) return;
    const char* first = type->fileNames[TYPE_FILE_LOD1];
    if (IsCharacterFile(first)) {
        type->flags |= OBJECT_CHARACTER;
    } else if (IsBspFile(first)) {
        type->flags |= OBJECT_BSP;
    } else {
        type->flags &= ~(OBJECT_CHARACTER | OBJECT_BSP);
        ZD_OBJECT* mesh = LoadTypeMesh(type->fileNames[index]);
        // The entity of LOD mesh 1 draws the other LOD meshes in its place: only a mesh of the
        // same segment layout can stand in.
        if (mesh && index > 0 && !LodMeshFits(type->lodMeshes[0], mesh)) {
            ZD_ErrorLog(type->fileNames[index], "LOD mesh not used: its segments differ from LOD "
                                                "mesh 1's");
            ZD_FreeObject(mesh);
            mesh = nullptr;
        }
        type->lodMeshes[index] = mesh;
    }
}

// The icon is loaded with transform mode 1 and texture format 1. The transform mode is restored at
// the end, but the texture format is set to 0. The material is textured, white and fully opaque,
// and a texture with zero width counts as not loaded. A new sprite replaces the icon entity, which
// is freed first.
void LoadTypeIcon(OBJECT_TYPE* type) {
    if (!type || !type->fileNames[TYPE_FILE_ICON][0]) return;
    const char* icon = type->fileNames[TYPE_FILE_ICON];
    int mode = zdRenderState.transformMode;
    ZD_SetTransformMode(1);
    ZD_SetTextureFormat(1);
    ZD_MATERIAL material = {};
    ZD_SetMaterialName(&material, icon);
    ZD_SetMaterialType(&material, T_XTEXTURED);
    ZD_SetMaterialColor(&material, 255, 255, 255);
    ZD_SetMaterialAlpha(&material, 255);
    int texture = ZDGFX_LoadTexture(icon);
    if (texture >= 0 && zdTextures.textureTable[texture].width > 0) {
        ZD_SetMaterialTexture(&material, texture);
        int32_t index = ZD_AddMaterial(&material);
        ZD_OBJECT* sprite = index >= 0 ? ZD_CreateSpriteObject(index) : nullptr;
        if (sprite) {
            ZD_FreeEntity(type->iconEntity);
            type->iconSprite = sprite;
            type->iconEntity = ZD_CreateEntity(sprite, "overlay");
        } else if (zdSettings.verbose) {
            ZD_Log("No sprite for the icon %s of %s\n", icon, type->name);
        }
    } else if (zdSettings.verbose) {
        ZD_Log("Icon %s of %s did not load\n", icon, type->name);
    }
    ZD_SetTransformMode(mode);
    ZD_SetTextureFormat(0);
}

void LoadTypeShadowMesh(OBJECT_TYPE* type) {
    // Loaded only when a file is named, and without the segment check applied to LOD meshes.
    if (type && type->fileNames[TYPE_FILE_SHADOW][0])
        type->shadowMesh = LoadTypeMesh(type->fileNames[TYPE_FILE_SHADOW]);
}

void LoadTypeCollisionMesh(OBJECT_TYPE* type) {
    if (type && type->fileNames[TYPE_FILE_COLLISION][0])
        type->collisionMesh = LoadTypeMesh(type->fileNames[TYPE_FILE_COLLISION]);
}

// Names are compared exactly and case-sensitively, and the first type in list order wins.
OBJECT_TYPE* FindTypeByName(const char* name, OBJECT_TYPE* head) {
    if (!name) return nullptr;
    for (OBJECT_TYPE* type = head; type; type = type->next)
        if (strcmp(type->name, name) == 0) return type;
    return nullptr;
}

OBJECT_TYPE* GetTypeByIndex(int n, OBJECT_TYPE* head) {
    if (n < 0) return nullptr;
    OBJECT_TYPE* type = head;
    for (int i = 0; i < n && type; ++i) type = type->next;
    return type;
}

OBJECT_TYPE* GetLastType(OBJECT_TYPE* head) {
    OBJECT_TYPE* type = head;
    while (type && type->next) type = type->next;
    return type;
}

OBJECT_TYPE* AppendType(OBJECT_TYPE** head) {
    OBJECT_TYPE* type = (OBJECT_TYPE*)ZD_MALLOC(sizeof(OBJECT_TYPE));
    if (!type) return nullptr;
    // New types default to unit scale and normal animation speed; because they are appended at the
    // end, GetLastType returns the newest type.
    type->scale[0] = type->scale[1] = type->scale[2] = 1.0f;
    type->animationSpeed = 1.0f;
    OBJECT_TYPE** tail = head;
    while (*tail) tail = &(*tail)->next;
    *tail = type;
    return type;
}

// Removes the type at index n; an out-of-range index does nothing. Instances that point at the
// type are not touched, which is why FreeLevel removes instances first.
void RemoveTypeAt(int n, OBJECT_TYPE** head) {
    if (n < 0) return;
    OBJECT_TYPE** link = head;
    for (int i = 0; i < n && *link; ++i) link = &(*link)->next;
    OBJECT_TYPE* type = *link;
    if (!type) return;
    *link = type->next;
    if (CurrentObjectType == type) CurrentObjectType = nullptr;
    // The entity before the object it shows.
    ZD_FreeEntity(type->iconEntity);
    ZD_FreeObject(type->iconSprite);
    for (ZD_OBJECT* mesh : type->lodMeshes) ZD_FreeObject(mesh);
    ZD_FreeObject(type->shadowMesh);
    ZD_FreeObject(type->collisionMesh);
    FreeBspModel(type->bspModel);
    ZD_FREE(type->parameterTokens);
    ZD_FREE(type);
}

// A missing package is skipped silently. Entry names are upper-cased, so "bsp.dat" and ".fm"
// entries match in any case. Each .FM entry is read as an object definition, which adds types to
// the list.
void LoadObjectPackage(const char* packageName) {
    if (!packageName || !ZD_FileExists(packageName)) return;
    ZD_OpenLibrary(packageName);
    bool bspPackage = false;
    int32_t count = ZD_LibraryEntryCount();
    for (int32_t i = 0; i < count; ++i) {
        char entry[16];
        ZD_LibraryEntryName(i, entry);
        for (char* p = entry; *p; ++p) *p = (char)toupper((unsigned char)*p);
        if (strcmp(entry, "BSP.DAT") == 0) bspPackage = true;
        const char* dot = strrchr(entry, '.');
        if (dot && strcmp(dot, ".FM") == 0) ReadObjectDefinition(entry, packageName);
    }
    ZD_CloseLibrary();
    // The model is attached after the library is closed, to the type that is last in the list at
    // that point.
    if (bspPackage) AttachBspModel(packageName, GetLastType(objectTypeList));
    // A .CHR package also loads its character type under its base name, the name
    // CreateInstanceCharacter later asks for.
    if (IsCharacterFile(packageName)) {
        char base[32];
        PackageBaseName(packageName, base);
        CHR_LoadCharacterType(base);
    }
}
