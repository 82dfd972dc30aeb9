// Loading and freeing the level.
#include "level/level_loading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bsp/bsp_engine.h"
#include "chars/character_types.h"
#include "audio/level_music.h"
#include "chars/particles.h"
#include "audio/sound_3d.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/files/memfile.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"
#include "level/environment/environment.h"
#include "level/environment/lens_flare.h"
#include "level/environment/shadows.h"
#include "level/environment/terrain_pages.h"
#include "level/files/level_file.h"
#include "level/level_state.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "level/runtime_startup.h"
#include "level/terrain/terrain.h"
#include "level/world/entity_classes.h"
#include "platform/win32/files.h"
#include "render/fog.h"

// The name is a reference into levelRuntimeState, so the loader and ResetLevelState work on one
// buffer, and a reset also empties the last refusal's text.
char (&levelLoadMessage)[512] = levelRuntimeState.levelLoadMessage;

namespace {

// The table sizes the runtime was started with (the editor's 1024 when none was given).
int MaterialTableSize() {
    return terrainEngineConfig.materialTableSize > 0 ? terrainEngineConfig.materialTableSize : 1024;
}
int TextureTableSize() {
    return terrainEngineConfig.textureTableSize > 0 ? terrainEngineConfig.textureTableSize : 1024;
}

// Refusal path for LoadLevelFromData: it puts the text into levelLoadMessage, logs it, frees
// whatever part of the level was already made and returns 0, so a caller can write return
// Refused(...). The copy is skipped when the text already is levelLoadMessage, because snprintf
// must not read and write the same buffer.
int Refused(const char* text) {
    if (text != levelLoadMessage) snprintf(levelLoadMessage, sizeof levelLoadMessage, "%s", text);
    ZD_ErrorLog(levelLoadMessage, nullptr);
    FreeLevel();
    return 0;
}

// Makes a folder of the start folder current.
void EnterStartFolder(const char* folder) {
    // The start folder is entered first, so the folder is always taken relative to it and not to
    // whatever folder was current; a null or empty name leaves the start folder itself current.
    ZD_SwitchToStartPath();
    if (folder && folder[0]) SetCurrentDirectory(folder);
}

// The level file's first pass, from the folder's terrain.lvl or from the bytes given, with the
// reason for a refusal in levelLoadMessage for the caller to show (the reader itself would tell
// the user in a box of its own).
bool ReadLevelFileSettings(const uint8_t* given, size_t givenSize) {
    ZD_MEMFILE* file = nullptr;
    if (!given) {
        // errno is cleared so that a failed open that sets no error code gives the message without
        // a reason after the colon.
        errno = 0;
        file = ZD_MemFileOpen("terrain.lvl");
        if (!file) {
            const int why = errno;
            snprintf(levelLoadMessage, sizeof levelLoadMessage, "Cannot open terrain.lvl%s%s",
                     why ? ": " : "", why ? strerror(why) : "");
            return false;
        }
    }
    // The same parse serves both sources: the opened file's bytes, or the caller's bytes when
    // given is not null.
    const uint8_t* data = file ? (const uint8_t*)file->data : given;
    const size_t size = file ? (size_t)file->size : givenSize;
    char error[256] = "";
    // The reader writes its reason into the local error buffer, which is copied into
    // levelLoadMessage only when the read failed.
    const int read = ReadLevelSettingsData(data, size, error, sizeof error);
    ZD_MemFileClose(file);
    // Named as it lies in the level folder, which may hold it in another case.
    if (!read)
        snprintf(levelLoadMessage, sizeof levelLoadMessage,
                 "The level file %s is damaged and was not loaded: %s.",
                 given ? "terrain.lvl" : ResolvePath("terrain.lvl").c_str(), error);
    return read != 0;
}

// Each music type starts its own playback backend before playing. Segment and file music are
// looked up in the start folder's music folder, which is left current, so LoadLevelFromData enters
// the level folder again afterwards. A CD track needs no folder, and any other type plays nothing.
void StartLevelMusic() {
    LEVEL_SETTINGS& s = levelSettings;
    switch (s.musicType) {
    case LEVEL_MUSIC_SEGMENT:
        MUS_InitDirectMusic();
        EnterStartFolder("music");
        MUS_LoadSegment(s.musicFile);
        MUS_PlaySegment();
        break;
    case LEVEL_MUSIC_FILE:
        MUS_InitDirectShow();
        EnterStartFolder("music");
        MUS_PlayFile(s.musicFile, 1);
        MUS_SetFileVolume(32);
        break;
    case LEVEL_MUSIC_CD:
        MUS_InitCD();
        MUS_PlayCDTrack(s.cdTrack);
        MUS_SetCDVolume(0.5f);
        break;
    default:
        break;
    }
}

// The segment is released because of the level's music type, but the file player and the CD are
// stopped because musState says they are running, so whatever was started is stopped even if the
// settings changed.
void StopLevelMusic() {
    if (levelSettings.musicType == LEVEL_MUSIC_SEGMENT) {
        MUS_UnloadSegment();
        MUS_ShutdownDirectMusic();
    }
    if (musState.fileInitialised) MUS_ShutdownDirectShow();
    if (musState.cdPlaying) {
        MUS_StopCD();
        MUS_CloseCD();
    }
}

// The sounds, particles and character types the level's packages brought: their tables stay,
// empty.
void FreeLevelCharactersAndSounds() {
    // Playing sounds are stopped before their samples are freed. Each pool or table is rebuilt
    // only when it exists, with the size or capacity it had, so the tables are emptied but keep
    // their size.
    SND_StopAllInstances();
    SND_FreeAllSamples();
    if (chrParticlePool.slots) CHR_InitParticlePool(chrParticlePool.size);
    if (chrEmitterPool.slots) CHR_InitEmitterPool(chrEmitterPool.size);
    if (chrTypes.types) {
        // The capacity is read before CHR_FreeAllCharacterTypes, because the table it is read from
        // is freed there.
        const int capacity = chrTypes.capacity;
        CHR_FreeAllCharacterTypes();
        CHR_InitCharacterTypes(capacity);
    }
}

} // namespace

int CreateLevelTerrain(char* message, size_t messageSize, const LEVEL_MAPS* maps) {
    const LEVEL_SETTINGS& s = levelSettings;
    // Texture stage 1 and the multitexture flag are set before the detail texture loads. Stage 0
    // is selected again only on the detail path.
    ZD_SetTextureStage(1);
    ZD_SetTextureMultiFlag(1);
    terrainPages.detailTexture = -1;
    if (s.detailTexturing) {
        // The detail texture is loaded with its own mipmap setting and format, and the setting
        // goes back to 1 for the textures that follow. When the load fails, detailTexture stays
        // -1.
        zdSettings.mipmapLevels = -1;
        ZD_SetTextureFormat(0);
        const int detail = zdDriver.ZDGFX_LoadTexture("detail.pcx");
        terrainPages.detailTexture = detail >= 0 ? detail : -1;
        zdSettings.mipmapLevels = 1;
        terrainState.vertexFormat = 2;
        terrainState.detailScale = s.detailScale;
        ZD_SetTextureStage(0);
    } else {
        zdSettings.mipmapLevels = 1;
        terrainState.vertexFormat = 1;
    }
    // A terrain from an earlier call is freed first, so the function can be called again for a new
    // level without leaking the old one.
    if (levelTerrain) FreeTerrain(levelTerrain);
    levelTerrain = CreateTerrain(s.visibilityRadius, 1, s.tileScale, s.heightScale, 0);
    if (!levelTerrain) {
        if (message && messageSize > 0)
            snprintf(message, messageSize,
                     "The terrain cannot be made: a visibility radius of %i cells (0 to %i) and "
                     "a tile scale of %i (1 or more) are needed.",
                     s.visibilityRadius, TERRAIN_MAX_VIEW_RANGE, s.tileScale);
        return 0;
    }
    // Maps held in memory are set before LoadTerrainMaps, which then gets null names for what they
    // supply. For example, maps with tiles == nullptr take the heights from memory and still read
    // map1.jmm. shade1.pcx is always read from the folder.
    if (maps && !SetTerrainMaps(levelTerrain, maps->heights, maps->tiles, maps->rows, maps->columns,
                                message, messageSize))
        return 0;
    if (!LoadTerrainMaps(levelTerrain, 1, maps ? nullptr : "height.tga",
                         maps && maps->tiles ? nullptr : "map1.jmm", "shade1.pcx", 32, message,
                         messageSize))
        return 0;
    // A failure here or above returns 0 and leaves the terrain made so far in levelTerrain, for
    // FreeLevel to free.
    if (!CreateTerrainPages(message, messageSize)) return 0;
    InitializeShadows();
    // The fog colour is always stored in the settings. It is handed to the driver only when the
    // driver has fog functions, and only bit 0 of fogEnable switches fog on.
    levelSettings.fogColor = (uint32_t)zdDriver.ZDGFX_MakeColor(s.fogRed, s.fogGreen, s.fogBlue);
    if (zdDriver.ZD_SetFogColor) {
        zdDriver.ZD_SetFogColor(levelSettings.fogColor);
        zdDriver.ZD_SetFogRange(s.fogNear, s.fogFar);
        zdDriver.ZD_EnableFog(s.fogEnable & 1);
    }
    return 1;
}

void CreateInstanceEntities() {
    // In the editor, types shown only by an icon also get an entity for each of their instances.
    const bool editor = terrainEngineConfig.editorMode == TERRAIN_EDITOR_MODE;
    for (OBJECT_INSTANCE* instance = instanceList; instance; instance = instance->next) {
        OBJECT_TYPE* type = FindTypeByName(instance->typeName, objectTypeList);
        // An instance whose type name matches no loaded type is not given a type, so later passes
        // skip it.
        if (!type) continue;
        const bool character = (type->flags & OBJECT_CHARACTER) != 0;
        if (character || (type->flags & OBJECT_BSP) || type->lodMeshes[0]) {
            instance->type = type;
            CreateRecordEntities(instance, type);
            // A character type whose character cannot be made leaves the instance without it.
            if (character && !instance->character) instance->type = nullptr;
        } else if (type->iconEntity) {
            instance->type = type;
            // The stored collision flag stays as the file has it.
            const uint16_t collision = instance->flags & OBJECT_NO_COLLISION;
            if (editor) CreateRecordEntities(instance, type);
            instance->flags &=
                (uint16_t) ~(OBJECT_SHADOW_DYNAMIC | OBJECT_SHADOW_STATIC | OBJECT_NO_COLLISION);
            instance->flags |= OBJECT_SHADOW_NONE | collision;
        }
    }
}

int LoadLevel() {
    // With no bytes given, LoadLevelFromData reads terrain.lvl, height.tga and map1.jmm from the
    // current folder.
    return LoadLevelFromData(nullptr, 0);
}

// The order matters. The settings come first, because the terrain, packages and music read them.
// Packages come before entities, because types must exist to be found. Instance numbers and the
// parameter pass need the entities. Shadows are baked once entities exist, and init callbacks run
// last. Only the settings read and the terrain can refuse the load.
int LoadLevelFromData(const uint8_t* levelFile, size_t size, const LEVEL_MAPS* maps) {
    levelLoadMessage[0] = 0;
    LEVEL_SETTINGS& s = levelSettings;
    if (!ReadLevelFileSettings(levelFile, size)) return Refused(levelLoadMessage);
    if (!s.bspOnly && !CreateLevelTerrain(levelLoadMessage, sizeof levelLoadMessage, maps))
        return Refused(levelLoadMessage);
    CreateEnvironment();
    // The packages are named one by one in their folder, which the level's files may name in
    // another case: it and the start folder are read once for them all.
    ZD_SwitchToStartPath();
    ZdFolderListing* startFolder = ZdHoldFolderListing(".");
    EnterStartFolder(terrainEngineConfig.packagesFolder);
    ZdFolderListing* packagesFolder = ZdHoldFolderListing(".");
    // At most LEVEL_MAX_PACKAGES packages are loaded, whatever packageCount says.
    for (int32_t i = 0; i < s.packageCount && i < LEVEL_MAX_PACKAGES; ++i) {
        // The packages folder is entered again for each package, so every package is loaded from
        // there even if the previous one left another folder current.
        EnterStartFolder(terrainEngineConfig.packagesFolder);
        LoadObjectPackage(s.packages[i]);
    }
    ZdReleaseFolderListing(packagesFolder);
    ZdReleaseFolderListing(startFolder);
    CreateInstanceEntities();
    SetNextInstanceNumbers();
    EnterStartFolder(s.levelFolder);
    // The second pass reads instance parameters from the same source as the first pass: the given
    // bytes or the folder's terrain.lvl.
    if (levelFile)
        ReadInstanceParametersData(levelFile, size);
    else
        ReadInstanceParameters("terrain.lvl");
    // The editor's current type goes back to the head of the freshly loaded type list.
    CurrentObjectType = objectTypeList;
    CurrentObjectTypeIndex = 0;
    if (!s.bspOnly) BakeStaticShadows();
    ApplyEntityClasses();
    for (OBJECT_INSTANCE* instance = instanceList; instance; instance = instance->next) {
        const OBJECT_TYPE* type = instance->type;
        // The init callback runs only for instances that have a type, and only when the type both
        // sets CALLBACK_INIT and provides the function.
        if (type && (type->callbacks.mask & CALLBACK_INIT) && type->callbacks.OnInstanceInit)
            type->callbacks.OnInstanceInit(instance);
    }
    StartLevelMusic();
    // Music may have left the music folder current, so loading always ends in the level folder.
    EnterStartFolder(s.levelFolder);
    return 1;
}

void FreeLevel() {
    // What LoadLevel built around the terrain goes with it (freeing twice changes nothing).
    FreeEnvironment();
    // The instances are removed before the types, because instances point at their type's meshes
    // and models; the types are removed before the BSP shaders are emptied.
    FreeLensFlare(&levelSettings.lensFlare);
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
    // No model is left to use the shared BSP shaders, whose frame textures go below.
    EmptyBspShaders();
    // RemoveTypeAt already clears CurrentObjectType when it removes that type; the index is reset
    // here as well.
    CurrentObjectType = nullptr;
    CurrentObjectTypeIndex = 0;
    if (levelTerrain) FreeTerrain(levelTerrain);
    levelTerrain = nullptr;
    FreeTerrainPages();
    StopLevelMusic();
    FreeLevelCharactersAndSounds();
    // All textures are freed only when the driver provides the call, but fresh material and
    // texture tables of the configured sizes are always made, so a following load starts from
    // empty tables.
    if (zdDriver.ZDGFX_FreeAllTextures) zdDriver.ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    ZD_InitMaterials(MaterialTableSize());
    zdDriver.ZDGFX_InitTextures(TextureTableSize());
}

int ReloadLevel() {
    FreeLevel();
    // LoadLevel reads terrain.lvl from the current folder, so the level folder is entered before
    // it.
    EnterStartFolder(levelSettings.levelFolder);
    return LoadLevel();
}
