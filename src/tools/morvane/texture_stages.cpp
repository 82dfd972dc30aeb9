/*
 * Gives the editor's texture and geometry changes their follow-up work. A segment's geometry can
 * be replaced by a sprite's, and an object's hardware data can be rebuilt or dropped. A texture's
 * file can be copied beside the model, and a texture can be given another image. After any change
 * to an object's faces, the entities' index sets must be freed before the object's hardware data
 * is rebuilt, because those sets name that data; RemakeHardwareData does both in that order.
 */
#include "tools/morvane/texture_stages.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/scene/render_links.h"
#include "engine/scene/tnl_data.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/material_editor.h"

int ReplaceSegmentWithSprite(ZD_OBJECT* object, int32_t segment, int32_t material, float scale) {
    if (!object || segment < 0 || segment >= object->segmentCount) return 0;
    ZD_OBJECT* sprite = ZD_CreateSpriteObject(material);
    if (!sprite) return 0;
    ZD_SEGMENT* from = &sprite->segments[0];
    // Scaling starts at the second vertex, so the sprite's first vertex keeps the position the
    // sprite maker gave it.
    for (int32_t v = 1; v < from->vertexCount; v++) {
        from->vertices[v].x *= scale;
        from->vertices[v].y *= scale;
    }
    ZD_SEGMENT* to = &object->segments[segment];
    const uint32_t parent = to->flags & ZD_SEGMENT_HAS_PARENT;
    // The swaps move the sprite's geometry into the segment and the old geometry into the sprite,
    // so ZD_FreeObject below releases the old faces, vertices and work data with the sprite.
    std::swap(to->faceCount, from->faceCount);
    std::swap(to->vertexCount, from->vertexCount);
    std::swap(to->faces, from->faces);
    std::swap(to->vertices, from->vertices);
    std::swap(to->work, from->work);
    std::swap(to->flags, from->flags);
    // Only the hierarchy bit of the old flags survives; every other flag now comes from the
    // sprite.
    to->flags = (to->flags & ~(uint32_t)ZD_SEGMENT_HAS_PARENT) | parent;
    // What belonged to the old faces and vertices leaves with them.
    for (int k = 0; k < 7; k++) std::swap(to->extraUV[k], from->extraUV[k]);
    std::swap(to->extraUVCount, from->extraUVCount);
    std::swap(to->collapseMap, from->collapseMap);
    std::swap(to->collapseOrder, from->collapseOrder);
    // The collapse data came from the sprite, so any earlier ordering no longer applies.
    to->collapseOrdered = 0;
    // The object is culled, framed and saved by its boxes: they must hold the sprite's corners.
    ZD_ComputeObjectBox(object);
    ZD_FreeObject(sprite);
    RemakeObjectTnl(object);
    return 1;
}

void RemakeObjectTnl(ZD_OBJECT* object) {
    ZD_FreeObjectTnl(object);
    // Without a transform mode or a linked builder, the hardware flag is cleared on each segment
    // so the segments draw through the software path.
    if (zdRenderState.transformMode && zdRenderLinks.buildObjectTnl) {
        zdRenderLinks.buildObjectTnl(object);
    } else {
        for (int32_t s = 0; s < object->segmentCount; s++)
            object->segments[s].flags &= ~(uint32_t)ZD_SEGMENT_HARDWARE;
    }
}

void FreeInstanceIndexSets(const ZD_OBJECT* object) {
    // Without a linked freeing routine there is nothing to release.
    if (!zdRenderLinks.freeEntityTnl) return;
    for (const INSTANCE_SLOT& instance : sceneView.instances) {
        ZD_ENTITY* entity = instance.used ? instance.entity : nullptr;
        // Only used slots whose entity shows this object and holds at least one of its two index
        // sets are freed.
        if (entity && entity->object == object && (entity->indexSets[0] || entity->indexSets[1]))
            zdRenderLinks.freeEntityTnl(entity);
    }
}

void RemakeHardwareData(ZD_OBJECT* object) {
    if (!object) return;
    FreeInstanceIndexSets(object);
    RemakeObjectTnl(object);
}

namespace {

bool ReadWhole(const std::string& path, std::vector<char>* bytes) {
    FILE* file = ZdFileOpen(path.c_str(), "rb");
    // The bytes are left untouched when the file cannot be opened; they are cleared only once it
    // is open.
    if (!file) return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

bool Rename(ZD_TEXTURE* record, const std::string& name) {
    // The new name is allocated before the old one is freed, so a failed allocation leaves the
    // record with its old name.
    char* copy = (char*)ZD_MALLOC(name.size() + 1);
    if (!copy) return false;
    memcpy(copy, name.c_str(), name.size() + 1);
    ZD_FREE(record->name);
    record->name = copy;
    return true;
}

} // namespace

int CopyTextureToLocal(int texture, const char* folder) {
    if (texture < 0 || texture >= zdTextures.textureCapacity) return 0;
    ZD_TEXTURE* record = &zdTextures.textureTable[texture];
    if (!record->name) return 0;
    char drive[_MAX_DRIVE], dir[_MAX_DIR], file[_MAX_FNAME], extension[_MAX_EXT];
    // Drive and folder are dropped: "textures/wall.bmp" with an empty folder gives local
    // "wall.bmp" and target "./wall.bmp".
    _splitpath(record->name, drive, dir, file, extension);
    const std::string local = std::string(file) + extension;
    std::string target = folder && folder[0] ? folder : ".";
    if (target.back() != '/' && target.back() != '\\') target += '/';
    target += local;
    // An existing file of that name is not overwritten; the texture is only renamed to it, and 0
    // is returned.
    if (PathExists(target.c_str())) {
        Rename(record, local);
        return 0;
    }
    // the file as the texture names it: from the start folder the table loads from
    std::vector<char> bytes, written;
    const std::string source =
        std::string(zdTextures.textureFolder ? zdTextures.textureFolder : "") + record->name;
    if (!ReadWhole(source, &bytes)) return 0;
    ZdReplacement replacement;
    if (!ZdReplacementOpen(&replacement, target.c_str())) return 0;
    if (!ZdReplacementWrite(&replacement, bytes.data(), bytes.size())) {
        ZdReplacementAbandon(&replacement);
        return 0;
    }
    if (!ZdReplacementCommit(&replacement)) return 0;
    // A copy that does not read back byte for byte is removed, so no partial or wrong file is left
    // under the texture's new name.
    if (!ReadWhole(target, &written) || written != bytes) {
        remove(ResolvePath(target.c_str()).c_str());
        return 0;
    }
    return Rename(record, local) ? 1 : 0;
}

int ReplaceTextureImage(int index, const char* file) {
    const bool had = LoadedTexture(index);
    const ZD_TEXTURE old = had ? zdTextures.textureTable[index] : ZD_TEXTURE{};
    // The stage and format are set before loading so that the loader files the new image with the
    // old texture's settings.
    ZD_SetTextureStage(old.stage);
    ZD_SetTextureFormat(old.format);
    int loaded;
    // The names are compared without case, because on Windows a name differing only in case is the
    // same file.
    if (had && _stricmp(old.name, file) == 0) {
        loaded = ReloadTextureWithStage(index, old.stage, old.format);
    } else {
        loaded = ZDGFX_LoadTexture(file);
        // The old record is let go only when the load succeeded into another index; the materials
        // are then pointed at the new one.
        if (loaded >= 0 && had && loaded != index) {
            ZDGFX_FreeTexture(index);
            ZD_DeleteTextureIndex(index);
            RemapTexture(index, loaded);
        }
    }
    // old is a copy taken before the record was freed, so its flag can still be read here.
    if (loaded >= 0) zdTextures.textureTable[loaded].multiTexture = old.multiTexture;
    return loaded;
}
