// Object packages: every description of a package read as a type, the files its types share
// loaded once, and the package's BSP model or character type.
#include "level/objects/object_packages.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_loader.h"
#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/files/library_handlers.h"
#include "engine/images/jpeg_files.h"
#include "level/objects/object_description.h"
#include "level/objects/object_types.h"
#include "level/objects/objects_state.h"
#include "platform/win32/process.h"

namespace {

std::unordered_map<std::string, ZD_OBJECT*>*& packageMeshes = levelObjectsState.packageMeshes;
std::unordered_map<std::string, TYPE_ICON>*& packageIcons = levelObjectsState.packageIcons;

// The package's base name (without folder and extension) into a buffer of 32 bytes.
void PackageBaseName(const char* packageName, char* base) {
    const char* start = packageName;
    for (const char* p = packageName; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    snprintf(base, 32, "%s", start);
    char* dot = strrchr(base, '.');
    if (dot) *dot = 0;
}

// A BSP package's model goes to the type the package read last. A package the BSP engine
// refuses is reported with its reason, and the level goes on without the model.
void AttachBspModel(const char* packageName, OBJECT_TYPE* type) {
    if (!type) return;
    FreeBspModel(type->bspModel);
    type->bspModel = LoadBspModel(packageName);
    if (type->bspModel) return;
    char text[400];
    snprintf(text, sizeof(text), "The BSP package %s is damaged and was not loaded: %s.",
             packageName, bspEngine.loadError.message);
    if (zdSettings.verbose) ZD_Log("%s\n", text);
    MessageBox(zdEngine.windowHandle, text, "BSP File Error", MB_OK);
}

} // namespace

void LoadObjectPackage(const char* packageName) {
    if (!packageName || !ZD_FileExists(packageName)) return;
    // The type appended last before the package, to tell the package's own types.
    OBJECT_TYPE* before = LastListedType();
    std::unordered_map<std::string, ZD_OBJECT*> meshes;
    std::unordered_map<std::string, TYPE_ICON> icons;
    packageMeshes = &meshes;
    packageIcons = &icons;
    ZD_OpenLibrary(packageName);
    bool bspPackage = false;
    int32_t count = ZD_LibraryEntryCount();
    for (int32_t i = 0; i < count; ++i) {
        char entry[16];
        ZD_LibraryEntryName(i, entry);
        for (char* p = entry; *p; ++p) *p = (char)toupper((unsigned char)*p);
        if (strcmp(entry, "BSP.DAT") == 0) bspPackage = true;
        const char* dot = strrchr(entry, '.');
        if (dot && strcmp(dot, ".FM") == 0) ReadObjectDefinitionAt(i, packageName);
    }
    ZD_CloseLibrary();
    packageMeshes = nullptr;
    packageIcons = nullptr;
    for (const auto& [file, mesh] : meshes) ReleaseTypeMesh(mesh);
    for (const auto& [file, icon] : icons) ReleaseTypeIcon(icon.sprite, icon.entity);
    OBJECT_TYPE* last = LastListedType();
    // A package listed again reads no type of its own and gets no second model.
    if (bspPackage && last != before) AttachBspModel(packageName, last);
    if (IsCharacterFile(packageName)) {
        char base[32];
        PackageBaseName(packageName, base);
        CHR_LoadCharacterType(base);
    }
}
