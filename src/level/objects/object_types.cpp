// Object types: the type list and its index, and the loading of a type's files into its slots,
// shared by the types of a package while it is read.
#include "level/objects/object_types.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "bsp/bsp_file.h"
#include "bsp/bsp_loader.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/core/work_steps.h"
#include "engine/materials/material.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "level/objects/objects_state.h"
#include "render/fog.h"
#include "render/shading_types.h"

OBJECT_TYPE*& objectTypeList = levelObjectsState.objectTypeList;
OBJECT_TYPE*& CurrentObjectType = levelObjectsState.CurrentObjectType;
int32_t& CurrentObjectTypeIndex = levelObjectsState.CurrentObjectTypeIndex;

namespace {

TYPE_LIST_INDEX& typeIndex = levelObjectsState.typeIndex;

std::unordered_map<std::string, ZD_OBJECT*>*& packageMeshes = levelObjectsState.packageMeshes;
std::unordered_map<std::string, TYPE_ICON>*& packageIcons = levelObjectsState.packageIcons;
std::unordered_map<const ZD_OBJECT*, int32_t>& sharedObjectUsers =
    levelObjectsState.sharedObjectUsers;

// The key of a file of the package: its name upper-cased.
std::string PackageFileKey(const char* fileName) {
    std::string key(fileName);
    for (char& c : key) c = (char)toupper((unsigned char)c);
    return key;
}

// One more user of a shared object (of the package's list alone when it is not listed).
void AddSharedUser(const ZD_OBJECT* object) {
    int32_t& users = sharedObjectUsers[object];
    users = (users < 1 ? 1 : users) + 1;
}

// One user fewer of an object: true while others still use it, false when the caller's use was
// the last and it is to be freed.
bool DropSharedUser(const ZD_OBJECT* object) {
    const auto shared = sharedObjectUsers.find(object);
    if (shared == sharedObjectUsers.end()) return false;
    if (--shared->second < 2) sharedObjectUsers.erase(shared);
    return true;
}

// The type's name as the index keys it, ended within its field.
std::string TypeNameKey(const OBJECT_TYPE* type) {
    return std::string(type->name, strnlen(type->name, sizeof(type->name)));
}

// Forgets what the index holds.
void ResetTypeIndex() {
    typeIndex.first = typeIndex.last = nullptr;
    // An emptied map keeps its buckets, and clearing them again for each type of a list freed one
    // type at a time would cost the square of the list: the memory goes with the names.
    if (!typeIndex.byName.empty()) decltype(typeIndex.byName)().swap(typeIndex.byName);
}

// Brings the index up to the end of the list that starts at head; false when head is not the
// level's list (or it is empty), which has no index.
bool CatchUpTypeIndex(OBJECT_TYPE* head) {
    if (head != objectTypeList || !head) return false;
    if (typeIndex.first != head) {
        ResetTypeIndex();
        typeIndex.first = head;
    }
    OBJECT_TYPE* type = typeIndex.last ? typeIndex.last->next : head;
    for (; type; type = type->next) {
        ZD_CountWorkSteps(1);
        typeIndex.byName.emplace(TypeNameKey(type), type);
        typeIndex.last = type;
    }
    return true;
}

// 1 when the name's extension, upper-cased, equals extension (with its dot).
int HasExtension(const char* fileName, const char* extension) {
    if (!fileName || !fileName[0]) return 0;
    const char* dot = strrchr(fileName, '.');
    if (!dot || strchr(dot, '\\') || strchr(dot, '/')) return 0;
    return strcasecmp(dot, extension) == 0 ? 1 : 0;
}

// Loads a mesh file of the type with the hardware transform path on, as the level draws it.
ZD_OBJECT* LoadTypeMesh(const char* fileName) {
    int mode = zdRenderState.transformMode;
    ZD_SetTransformMode(1);
    ZD_OBJECT* mesh = LoadZDO(fileName, 0);
    ZD_SetTransformMode(mode);
    if (!mesh && zdSettings.verbose) ZD_Log("Object mesh %s did not load\n", fileName);
    return mesh;
}

// A LOD mesh file: while a package is read, each file of it is loaded once and every type that
// names it shares the mesh. The package's list of files is a user of each until the package has
// been read, so a mesh or an icon that no type kept goes then.
ZD_OBJECT* LoadLodMeshFile(const char* fileName) {
    if (!packageMeshes) return LoadTypeMesh(fileName);
    const std::string key = PackageFileKey(fileName);
    const auto found = packageMeshes->find(key);
    if (found == packageMeshes->end()) {
        ZD_OBJECT* mesh = LoadTypeMesh(fileName);
        packageMeshes->emplace(key, mesh);
        if (mesh) sharedObjectUsers[mesh] = 2;
        return mesh;
    }
    if (found->second) AddSharedUser(found->second);
    return found->second;
}

// Loads an icon image as a sprite and its entity; none when the image does not load.
TYPE_ICON LoadIconFile(const char* icon, const char* typeName) {
    TYPE_ICON loaded = {};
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
        loaded.sprite = index >= 0 ? ZD_CreateSpriteObject(index) : nullptr;
        if (loaded.sprite)
            loaded.entity = ZD_CreateEntity(loaded.sprite, "overlay");
        else if (zdSettings.verbose)
            ZD_Log("No sprite for the icon %s of %s\n", icon, typeName);
    } else if (zdSettings.verbose) {
        ZD_Log("Icon %s of %s did not load\n", icon, typeName);
    }
    ZD_SetTransformMode(mode);
    ZD_SetTextureFormat(0);
    return loaded;
}

} // namespace

int IsCharacterFile(const char* fileName) {
    return HasExtension(fileName, ".CHR");
}

int IsBspFile(const char* fileName) {
    return HasExtension(fileName, ".ZBS");
}

bool LodMeshFits(const ZD_OBJECT* base, const ZD_OBJECT* mesh) {
    if (!base || !mesh || base->segmentCount != mesh->segmentCount) return false;
    for (int32_t s = 0; s < base->segmentCount; ++s) {
        const ZD_SEGMENT* a = base->segments[s].parent;
        const ZD_SEGMENT* b = mesh->segments[s].parent;
        if ((a ? a->index : -1) != (b ? b->index : -1)) return false;
    }
    return true;
}

void LoadTypeLodMesh(OBJECT_TYPE* type, int index) {
    if (!type || index < 0 || index >= TYPE_LOD_MESHES || !type->fileNames[index][0]) return;
    const char* first = type->fileNames[TYPE_FILE_LOD1];
    if (IsCharacterFile(first)) {
        type->flags |= OBJECT_CHARACTER;
    } else if (IsBspFile(first)) {
        type->flags |= OBJECT_BSP;
    } else {
        type->flags &= ~(OBJECT_CHARACTER | OBJECT_BSP);
        ZD_OBJECT* mesh = LoadLodMeshFile(type->fileNames[index]);
        // The entity of LOD mesh 1 draws the other LOD meshes in its place: only a mesh of the
        // same segment layout can stand in.
        if (mesh && index > 0 && !LodMeshFits(type->lodMeshes[0], mesh)) {
            ZD_ErrorLog(type->fileNames[index], "LOD mesh not used: its segments differ from LOD "
                                                "mesh 1's");
            ReleaseTypeMesh(mesh);
            mesh = nullptr;
        }
        type->lodMeshes[index] = mesh;
    }
}

void LoadTypeIcon(OBJECT_TYPE* type) {
    if (!type || !type->fileNames[TYPE_FILE_ICON][0]) return;
    const char* icon = type->fileNames[TYPE_FILE_ICON];
    // While a package is read, each icon file of it is loaded once and shared like its meshes.
    TYPE_ICON loaded;
    if (!packageIcons) {
        loaded = LoadIconFile(icon, type->name);
    } else if (const auto found = packageIcons->find(PackageFileKey(icon));
               found != packageIcons->end()) {
        loaded = found->second;
        if (loaded.sprite) AddSharedUser(loaded.sprite);
    } else {
        loaded = LoadIconFile(icon, type->name);
        packageIcons->emplace(PackageFileKey(icon), loaded);
        if (loaded.sprite) sharedObjectUsers[loaded.sprite] = 2;
    }
    if (!loaded.sprite) return;
    ReleaseTypeIcon(type->iconSprite, type->iconEntity);
    type->iconSprite = loaded.sprite;
    type->iconEntity = loaded.entity;
}

void LoadTypeShadowMesh(OBJECT_TYPE* type) {
    if (type && type->fileNames[TYPE_FILE_SHADOW][0])
        type->shadowMesh = LoadTypeMesh(type->fileNames[TYPE_FILE_SHADOW]);
}

void LoadTypeCollisionMesh(OBJECT_TYPE* type) {
    if (type && type->fileNames[TYPE_FILE_COLLISION][0])
        type->collisionMesh = LoadTypeMesh(type->fileNames[TYPE_FILE_COLLISION]);
}

OBJECT_TYPE* FindTypeByName(const char* name, OBJECT_TYPE* head) {
    if (!name) return nullptr;
    // A type found under a name it no longer has was renamed in place: the index starts again.
    for (int attempt = 0; attempt < 2 && CatchUpTypeIndex(head); ++attempt) {
        ZD_CountWorkSteps(1);
        const auto found = typeIndex.byName.find(name);
        if (found == typeIndex.byName.end()) return nullptr;
        if (TypeNameKey(found->second) == name) return found->second;
        ResetTypeIndex();
    }
    for (OBJECT_TYPE* type = head; type; type = type->next) {
        ZD_CountWorkSteps(1);
        if (strcmp(type->name, name) == 0) return type;
    }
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
    type->scale[0] = type->scale[1] = type->scale[2] = 1.0f;
    type->animationSpeed = 1.0f;
    OBJECT_TYPE** tail = head;
    if (head == &objectTypeList && CatchUpTypeIndex(objectTypeList)) tail = &typeIndex.last->next;
    while (*tail) {
        ZD_CountWorkSteps(1);
        tail = &(*tail)->next;
    }
    *tail = type;
    return type;
}

void RemoveTypeAt(int n, OBJECT_TYPE** head) {
    if (n < 0) return;
    OBJECT_TYPE** link = head;
    for (int i = 0; i < n && *link; ++i) link = &(*link)->next;
    OBJECT_TYPE* type = *link;
    if (!type) return;
    *link = type->next;
    if (CurrentObjectType == type) CurrentObjectType = nullptr;
    ResetTypeIndex();
    ReleaseTypeIcon(type->iconSprite, type->iconEntity);
    for (ZD_OBJECT* mesh : type->lodMeshes) ReleaseTypeMesh(mesh);
    ZD_FreeObject(type->shadowMesh);
    ZD_FreeObject(type->collisionMesh);
    FreeBspModel(type->bspModel);
    ZD_FREE(type->parameterTokens);
    ZD_FREE(type);
}

void ReleaseTypeMesh(ZD_OBJECT* mesh) {
    if (mesh && !DropSharedUser(mesh)) ZD_FreeObject(mesh);
}

void ReleaseTypeIcon(ZD_OBJECT* sprite, ZD_ENTITY* entity) {
    if (sprite && DropSharedUser(sprite)) return;
    // The entity before the object it shows.
    ZD_FreeEntity(entity);
    ZD_FreeObject(sprite);
}

OBJECT_TYPE* LastListedType() {
    return CatchUpTypeIndex(objectTypeList) ? typeIndex.last : GetLastType(objectTypeList);
}
