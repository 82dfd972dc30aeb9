// Level file reader (two passes) and writer, both driven by the chunk table. The first pass
// reads into a copy of the settings and a list of its own and takes both over only when the
// whole file was read, so a damaged file changes nothing.
#include "level/files/level_file.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/files/byte_cursor.h"
#include "engine/files/library_handlers.h"
#include "engine/files/memfile.h"
#include "level/files/files_state.h"
#include "level/files/instance_values.h"
#include "level/files/level_chunks.h"
#include "level/files/setting_limits.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/replacement_file.h"

int& levelFileEndMissing = levelFilesState.levelFileEndMissing;

namespace {

constexpr uint32_t maxPayload = LEVEL_CHUNK_PAYLOAD_MAX;

// The file's fixed-size names are the records' own arrays.
static_assert(sizeof(LEVEL_SETTINGS::levelName) == LEVEL_FILE_NAME_SIZE);
static_assert(sizeof(PARAMETER_TOKEN::name) == PARAMETER_CHUNK_NAME_SIZE);

enum ChunkStep { STEP_CHUNK, STEP_END, STEP_EOF, STEP_DAMAGED };

// Reads the next chunk header from the walk over the file's chunks; the payload lies wholly
// inside the file when STEP_CHUNK is returned. STEP_EOF: the file ended cleanly between two
// chunks without an end chunk.
ChunkStep NextChunk(ZD_BYTE_CURSOR& walk, uint16_t* id, uint32_t* length, const uint8_t** payload,
                    char* error, size_t errorSize) {
    const int64_t at = walk.at;
    if (walk.Left() == 0) return STEP_EOF;
    const uint8_t* header = walk.Take(LEVEL_CHUNK_HEADER_SIZE);
    if (!header) {
        snprintf(error, errorSize, "the file ends inside a chunk header at offset %zu", (size_t)at);
        return STEP_DAMAGED;
    }
    *id = (uint16_t)ZD_GetU16LE(header);
    *length = ZD_GetU32LE(header + 2);
    if (*id == CHUNK_END) return STEP_END;
    *payload = walk.Take(*length);
    if (!*payload) {
        snprintf(error, errorSize,
                 "chunk 0x%04X at offset %zu holds %" PRIu32 " bytes but the file has %zu left",
                 *id, (size_t)at, *length, (size_t)walk.Left());
        return STEP_DAMAGED;
    }
    return STEP_CHUNK;
}

// The package list: the count is kept within the record and within the chunk.
void ReadPackages(const uint8_t* payload, uint32_t length, LEVEL_SETTINGS* settings) {
    if (length < 4) return;
    uint32_t count = ZD_GetU32LE(payload);
    uint32_t fit = (length - 4) / PACKAGE_NAME_SIZE;
    if (count > fit) count = fit;
    if (count > LEVEL_MAX_PACKAGES) count = LEVEL_MAX_PACKAGES;
    for (uint32_t i = 0; i < count; ++i) {
        memcpy(settings->packages[i], payload + 4 + i * PACKAGE_NAME_SIZE, PACKAGE_NAME_SIZE);
        settings->packages[i][PACKAGE_NAME_SIZE - 1] = 0;
    }
    settings->packageCount = (int32_t)count;
}

// What the reader derives from a settings chunk it has just read.
void AfterSettingsChunk(uint16_t id, LEVEL_SETTINGS* settings) {
    if (id == CHUNK_VISIBILITY && settings->visibilityRadius < 0) settings->visibilityRadius = 20;
    if (id == CHUNK_WATER) {
        settings->scrolledWaterU = settings->waterOffsetU;
        settings->scrolledWaterV = settings->waterOffsetV;
    }
    // The clouds start from 0 whatever the file says; the file's offsets stay for the save.
    if (id == CHUNK_SKY) settings->scrolledCloudU = settings->scrolledCloudV = 0;
    if (id == CHUNK_LENS_FLARE) {
        settings->lensFlare.count = 0;
        for (int i = 0; i < LEVEL_MAX_FLARES; ++i)
            if (settings->lensFlare.textureNames[i][0]) settings->lensFlare.count = i + 1;
    }
}

// True, with the reason in error, when a settings chunk just read gave a setting a value outside
// its limit (after the format's own fix-ups): the reason names the chunk, the value, the setting
// and its range.
bool ChunkSettingsDamaged(const LEVEL_CHUNK_LAYOUT& layout, uint32_t length,
                          const LEVEL_SETTINGS& settings, char* error, size_t errorSize) {
    for (int32_t i = 0; i < layout.fieldCount; ++i) {
        const LEVEL_CHUNK_FIELD& field = layout.fields[i];
        for (int r = 0; r < field.repeat; ++r) {
            if ((uint32_t)field.payloadOffset + (uint32_t)r * field.payloadStride + field.size >
                length)
                continue;
            const size_t from = field.member + (size_t)r * field.memberStride;
            int element = 0;
            const LEVEL_SETTING_LIMIT* limit =
                LevelSettingOutsideLimit(settings, from, from + field.size, &element);
            if (!limit) continue;
            const LEVEL_LIMIT_WORDS w = LevelLimitWords(settings, *limit, element);
            snprintf(error, errorSize, "chunk 0x%04X holds %s as the level's %s, where %s belongs",
                     layout.id, w.value, w.name, w.range);
            return true;
        }
    }
    return false;
}

// True, with the reason in error, when an instance of the list holds a real that no placed object
// may hold.
bool InstanceValuesDamaged(const OBJECT_INSTANCE* head, char* error, size_t errorSize) {
    int ordinal = 1;
    for (const OBJECT_INSTANCE* instance = head; instance; instance = instance->next, ++ordinal)
        if (InstanceValueProblem(*instance, ordinal, error, errorSize)) return true;
    return false;
}

// Frees a list of instances that never reached the level.
void FreeInstanceList(OBJECT_INSTANCE* head) {
    while (head) {
        OBJECT_INSTANCE* next = head->next;
        FreeInstance(head);
        head = next;
    }
}

// Stores one parameter chunk's value into the current instance's block when the type declares
// a token of that name and kind.
void StoreParameter(OBJECT_INSTANCE* instance, const PARAMETER_CHUNK_LAYOUT& layout,
                    const uint8_t* stored, uint32_t length) {
    const OBJECT_TYPE* type = instance->type;
    if (!type || !instance->parameterBlock) return;
    uint8_t payload[INSTANCE_CHUNK_MAX_PAYLOAD] = {};
    memcpy(payload, stored, length < layout.size ? length : layout.size);
    if (length < PARAMETER_CHUNK_NAME_SIZE) return;
    char name[PARAMETER_CHUNK_NAME_SIZE];
    memcpy(name, payload, PARAMETER_CHUNK_NAME_SIZE);
    name[PARAMETER_CHUNK_NAME_SIZE - 1] = 0;
    int index = FindParameterToken(name, type);
    if (index < 0) return;
    const PARAMETER_TOKEN& token = type->parameterTokens[index];
    // A level saved before its type's description changed the kind keeps the old value out.
    if (token.kind != layout.kind) return;
    if (token.offset < 0 || (int64_t)token.offset + layout.slotSize > type->parameterBlockSize)
        return;
    uint8_t* slot = instance->parameterBlock + token.offset;
    const uint8_t* value = payload + PARAMETER_CHUNK_NAME_SIZE;
    if (layout.kind == PARAMETER_INTEGER || layout.kind == PARAMETER_FLOAT) {
        if (length >= (uint32_t)PARAMETER_CHUNK_NAME_SIZE + layout.valueSize)
            memcpy(slot, value, layout.valueSize);
        return;
    }
    size_t copy = strnlen((const char*)value, layout.valueSize);
    if (copy > (size_t)layout.slotSize - 1) copy = layout.slotSize - 1;
    memset(slot, 0, layout.slotSize);
    memcpy(slot, value, copy);
}

// Keeps a parameter chunk of an instance whose type is not loaded, header and all, after those
// kept before.
void KeepParameterChunk(OBJECT_INSTANCE* instance, const uint8_t* chunk, uint32_t length) {
    // No type holds more parameters than this, so no more chunks are worth keeping.
    constexpr int64_t most =
        MAX_PARAMETER_TOKENS * (LEVEL_CHUNK_HEADER_SIZE + INSTANCE_CHUNK_MAX_PAYLOAD);
    int64_t size = (int64_t)instance->storedParametersSize + LEVEL_CHUNK_HEADER_SIZE + length;
    if (size > most) return;
    uint8_t* kept = (uint8_t*)ZD_MALLOC(size);
    if (!kept) return;
    if (instance->storedParameters)
        memcpy(kept, instance->storedParameters, (size_t)instance->storedParametersSize);
    memcpy(kept + instance->storedParametersSize, chunk, LEVEL_CHUNK_HEADER_SIZE + (size_t)length);
    ZD_FREE(instance->storedParameters);
    instance->storedParameters = kept;
    instance->storedParametersSize = (int32_t)size;
}

} // namespace

int FindParameterToken(const char* name, const OBJECT_TYPE* type) {
    if (!name || !type || !type->parameterTokens) return -1;
    for (int32_t i = 0; i < type->parameterTokenCount; ++i)
        if (strncmp(type->parameterTokens[i].name, name, sizeof(type->parameterTokens[i].name)) ==
            0)
            return i;
    return -1;
}

int ReadLevelSettingsData(const uint8_t* data, size_t size, char* error, size_t errorSize) {
    levelFileEndMissing = 0;
    ZD_BYTE_CURSOR walk = {data, (int64_t)size, 0};
    if (!walk.Take(LEVEL_FILE_HEADER_SIZE)) {
        snprintf(error, errorSize, "the file is %zu bytes long, too short for a level file", size);
        return 0;
    }
    LEVEL_SETTINGS& work = levelFilesState.settingsRead;
    work = levelSettings;
    work.waveAmplitudeX = work.waveAmplitudeZ = 5.0f;
    work.wavePeriodX = work.wavePeriodZ = 0.001f;
    work.waveSpeedX = work.waveSpeedZ = 0.01f;
    work.waveOffsetX = work.waveOffsetZ = 0;

    OBJECT_INSTANCE* head = nullptr;
    OBJECT_INSTANCE** tail = &head; // appending at the tail keeps a long list linear to read
    OBJECT_INSTANCE* current = nullptr;
    ChunkStep finish = STEP_END;
    for (;;) {
        uint16_t id;
        uint32_t length;
        const uint8_t* payload;
        ChunkStep step = NextChunk(walk, &id, &length, &payload, error, errorSize);
        if (step == STEP_DAMAGED) {
            FreeInstanceList(head);
            return 0;
        }
        if (step == STEP_EOF) {
            finish = STEP_EOF;
            if (zdSettings.verbose) ZD_Log("Level file without end chunk: read to its end\n");
        }
        if (step != STEP_CHUNK) break;
        if (id == CHUNK_INSTANCE) {
            current = AppendInstance(tail);
            if (current) tail = &current->next;
            if (!current) {
                snprintf(error, errorSize, "out of memory for its objects");
                FreeInstanceList(head);
                return 0;
            }
            current->visibilityClass = 3;
            continue;
        }
        if (id == CHUNK_PACKAGES) {
            ReadPackages(payload, length, &work);
            continue;
        }
        const LEVEL_CHUNK_LAYOUT* layout = FindChunkLayout(id);
        if (!layout) continue;
        if (layout->record == CHUNK_OF_SETTINGS) {
            UnpackChunk(*layout, payload, length, &work);
            AfterSettingsChunk(id, &work);
            // A value the editor's dialogs refuse is damage, wherever the file came from.
            if (ChunkSettingsDamaged(*layout, length, work, error, errorSize)) {
                FreeInstanceList(head);
                return 0;
            }
        } else if (current) {
            UnpackChunk(*layout, payload, length, current);
            // A stored removal mark would drop the object at the first frame and from the next
            // save; files of older editors hold their selection.
            if (id == CHUNK_INSTANCE_FLAGS) current->flags = StoredInstanceFlags(current->flags);
        }
    }
    // A value the editor's object sheets refuse is damage, wherever the file came from.
    if (InstanceValuesDamaged(head, error, errorSize)) {
        FreeInstanceList(head);
        return 0;
    }
    levelSettings = work;
    OBJECT_INSTANCE** end = &instanceList;
    while (*end) end = &(*end)->next;
    *end = head;
    levelFileEndMissing = finish == STEP_EOF;
    return 1;
}

void ReadInstanceParametersData(const uint8_t* data, size_t size) {
    ZD_BYTE_CURSOR walk = {data, (int64_t)size, 0};
    if (!walk.Take(LEVEL_FILE_HEADER_SIZE)) return;
    OBJECT_INSTANCE* current = nullptr;
    char error[160];
    for (;;) {
        uint16_t id;
        uint32_t length;
        const uint8_t* payload;
        if (NextChunk(walk, &id, &length, &payload, error, sizeof(error)) != STEP_CHUNK) return;
        if (id == CHUNK_INSTANCE) {
            // More groups than instances: the last instance stays current.
            current = !current ? instanceList : current->next ? current->next : current;
            if (current) {
                ZD_FREE(current->storedParameters);
                current->storedParameters = nullptr;
                current->storedParametersSize = 0;
            }
            if (current && current->type && current->type->parameterBlockSize > 0) {
                ZD_FREE(current->parameterBlock);
                current->parameterBlock = (uint8_t*)ZD_MALLOC(current->type->parameterBlockSize);
            }
            continue;
        }
        const PARAMETER_CHUNK_LAYOUT* layout = FindParameterChunk(id);
        if (!layout || !current) continue;
        if (current->type)
            StoreParameter(current, *layout, payload, length);
        else
            KeepParameterChunk(current, payload - LEVEL_CHUNK_HEADER_SIZE, length);
    }
}

int ReadLevelSettings(const char* fileName) {
    ZD_MEMFILE* file = ZD_MemFileOpen(fileName);
    if (!file) {
        if (zdLibrary.libraryOpen) {
            if (zdSettings.verbose) ZD_Log("%s is not in the open library\n", fileName);
            return 0;
        }
        char text[400];
        snprintf(text, sizeof(text), "Cannot open %s", fileName);
        MessageBox(zdEngine.windowHandle, text, "Level File Error", MB_OK);
        return 0;
    }
    char error[256];
    int read =
        ReadLevelSettingsData((const uint8_t*)file->data, (size_t)file->size, error, sizeof(error));
    ZD_MemFileClose(file);
    if (!read) {
        char text[500];
        snprintf(text, sizeof(text), "The level file %s is damaged and was not loaded: %s.",
                 ResolvePath(fileName).c_str(), error);
        if (zdSettings.verbose) ZD_Log("%s\n", text);
        MessageBox(zdEngine.windowHandle, text, "Level File Error", MB_OK);
    }
    return read;
}

int ReadInstanceParameters(const char* fileName) {
    ZD_MEMFILE* file = ZD_MemFileOpen(fileName);
    if (!file) return 0;
    ReadInstanceParametersData((const uint8_t*)file->data, (size_t)file->size);
    ZD_MemFileClose(file);
    return 1;
}

uint16_t StoredInstanceFlags(uint16_t flags) {
    return (uint16_t)(flags & ~(OBJECT_SELECTED | OBJECT_RUNNING_FLAGS));
}

bool WriteLevelChunk(FILE* file, uint16_t id, uint32_t length, const void* payload) {
    uint8_t chunk[LEVEL_CHUNK_HEADER_SIZE + maxPayload];
    if (length > maxPayload) return false;
    memcpy(chunk, &id, 2);
    memcpy(chunk + 2, &length, 4);
    if (length) memcpy(chunk + LEVEL_CHUNK_HEADER_SIZE, payload, length);
    size_t total = LEVEL_CHUNK_HEADER_SIZE + (size_t)length;
    return fwrite(chunk, 1, total, file) == total;
}

bool WriteInstanceChunks(OBJECT_INSTANCE* head, FILE* file, uint16_t groupId) {
    uint8_t payload[INSTANCE_CHUNK_MAX_PAYLOAD];
    for (OBJECT_INSTANCE* instance = head; instance; instance = instance->next) {
        for (int32_t c = 0; c < instanceChunkCount; ++c) {
            const LEVEL_CHUNK_LAYOUT& layout = instanceChunks[c];
            PackChunk(layout, instance, payload);
            // Whether the object was selected, on screen or near the camera when the file was
            // saved belongs to that session: the file keeps none of it, so a level saved twice
            // without a change is the same file whatever was selected or in view.
            if (layout.id == CHUNK_INSTANCE_FLAGS) {
                uint16_t flags;
                memcpy(&flags, payload, 2);
                flags = StoredInstanceFlags(flags);
                memcpy(payload, &flags, 2);
            }
            uint16_t id = layout.id == CHUNK_INSTANCE ? groupId : layout.id;
            if (!WriteLevelChunk(file, id, layout.size, payload)) return false;
        }
        const OBJECT_TYPE* type = instance->type;
        if (!type && instance->storedParameters &&
            fwrite(instance->storedParameters, 1, (size_t)instance->storedParametersSize, file) !=
                (size_t)instance->storedParametersSize)
            return false;
        if (!type || !instance->parameterBlock || !type->parameterTokens) continue;
        for (int32_t t = 0; t < type->parameterTokenCount; ++t) {
            const PARAMETER_TOKEN& token = type->parameterTokens[t];
            const PARAMETER_CHUNK_LAYOUT* layout = FindParameterKind(token.kind);
            if (!layout || token.offset < 0 ||
                (int64_t)token.offset + layout->valueSize > type->parameterBlockSize)
                continue;
            memset(payload, 0, sizeof(payload));
            memcpy(payload, token.name, strnlen(token.name, PARAMETER_CHUNK_NAME_SIZE - 1));
            memcpy(payload + PARAMETER_CHUNK_NAME_SIZE, instance->parameterBlock + token.offset,
                   layout->valueSize);
            if (!WriteLevelChunk(file, layout->id, layout->size, payload)) return false;
        }
    }
    return true;
}

namespace {

// Copies a text into a field of `size` bytes up to its terminator, zeros after it: what lies past
// the terminator in memory stays out of the file.
void CopyText(void* field, const char* text, size_t size) {
    const size_t length = strnlen(text, size);
    memcpy(field, text, length);
    memset((char*)field + length, 0, size - length);
}

// The whole level file (header, level chunks, instances, end chunk) to an open file; false when
// a write failed.
bool WriteLevelTo(FILE* file) {
    uint32_t version = LEVEL_FILE_VERSION;
    char name[LEVEL_FILE_NAME_SIZE] = {};
    CopyText(name, levelSettings.levelName, sizeof name);
    bool written = fwrite(LEVEL_FILE_SIGNATURE, 1, LEVEL_FILE_SIGNATURE_SIZE, file) ==
                       LEVEL_FILE_SIGNATURE_SIZE &&
                   fwrite(&version, 1, 4, file) == 4 &&
                   fwrite(name, 1, LEVEL_FILE_NAME_SIZE, file) == LEVEL_FILE_NAME_SIZE;
    uint8_t* payload = levelFilesState.chunkPayload;
    for (int32_t c = 0; written && c < levelChunkCount; ++c) {
        const LEVEL_CHUNK_LAYOUT& layout = levelChunks[c];
        uint32_t length = layout.size;
        if (layout.id == CHUNK_PACKAGES) {
            uint32_t count =
                levelSettings.packageCount < 0 ? 0 : (uint32_t)levelSettings.packageCount;
            if (count > LEVEL_MAX_PACKAGES) count = LEVEL_MAX_PACKAGES;
            memcpy(payload, &count, 4);
            for (uint32_t k = 0; k < count; ++k)
                CopyText(payload + 4 + k * PACKAGE_NAME_SIZE, levelSettings.packages[k],
                         PACKAGE_NAME_SIZE);
            length = 4 + count * PACKAGE_NAME_SIZE;
        } else {
            PackChunk(layout, &levelSettings, payload);
        }
        written = WriteLevelChunk(file, layout.id, length, payload);
    }
    return written && WriteInstanceChunks(instanceList, file, CHUNK_INSTANCE) &&
           WriteLevelChunk(file, CHUNK_END, 0, nullptr);
}

} // namespace

int WriteLevelFile(const char* fileName) {
    ZdReplacement out;
    if (!ZdReplacementOpen(&out, fileName)) return 0;
    if (!WriteLevelTo(out.file)) {
        ZdReplacementAbandon(&out);
        return 0;
    }
    return ZdReplacementCommit(&out) ? 1 : 0;
}

bool WriteLevelFileData(std::vector<uint8_t>* bytes) {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    if (!file) return false;
    const bool written = WriteLevelTo(file);
    // The buffer and its size are final only once the stream is closed.
    const bool closed = fclose(file) == 0;
    if (written && closed && data) bytes->assign(data, data + size);
    free(data);
    return written && closed;
}
