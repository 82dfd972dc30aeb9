// The object-description reader: one keyword table over the .FM line format. Words that do not
// fit their field are refused with a log line instead of being cut, and a description whose
// name does not fit is skipped.
#include "level/objects/object_description.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "audio/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/files/keyword_file.h"
#include "engine/files/library_handlers.h"
#include "engine/files/memfile.h"
#include "level/objects/object_types.h"
#include "level/objects/objects_state.h"

namespace {

TOKEN_COLLECTION& collection = levelObjectsState.collection;

struct DescriptionState {
    OBJECT_TYPE* type; // the type this entry made, null before its NAME: line
    bool named;        // a NAME: line was taken (a later one is ignored)
};

// What a taken name does to the walk: the rest of the entry is not read.
const char* const kNameTaken = "type already loaded";
const char* const kNameTooLong = "Object Name is too long! (15 chars max)";

void LogRefusal(const char* what, const char* line) {
    if (zdSettings.verbose) ZD_Log("Object description: %s: %s\n", what, line);
}

// Stores the word after the keyword into a field, refusing (logged) a word that does not fit.
void StoreWord(const char* line, char* field, size_t size) {
    if (ZD_ScriptWord(line, field, size) < 0) LogRefusal("word too long for its field", line);
}

// Reads up to count floats after the keyword; the ones missing keep their values.
void StoreFloats(const char* line, float* values, int count) {
    float v[3] = {values[0], count > 1 ? values[1] : 0, count > 2 ? values[2] : 0};
    sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
    for (int k = 0; k < count; ++k) values[k] = v[k];
}

const char* Name(DescriptionState& s, const char* line) {
    if (s.named) return nullptr;
    // Zeros after the name: the type's name is copied whole, into the saved level too.
    char name[16] = {};
    int stored = ZD_ScriptWord(line, name, sizeof(name));
    if (stored < 0) {
        LogRefusal(kNameTooLong, line);
        return kNameTooLong;
    }
    if (stored == 0) return nullptr;
    s.named = true;
    if (FindTypeByName(name, objectTypeList)) return kNameTaken;
    OBJECT_TYPE* type = AppendType(&objectTypeList);
    if (!type) return "out of memory";
    memcpy(type->name, name, sizeof(name));
    type->visibilityClass = VISIBLE_BOTH;
    s.type = CurrentObjectType = type;
    return nullptr;
}

// Rows for the keywords that store one file name.
template <int Slot> const char* FileName(DescriptionState& s, const char* line) {
    if (s.type) StoreWord(line, s.type->fileNames[Slot], sizeof(s.type->fileNames[Slot]));
    return nullptr;
}

// Rows for the keywords that store floats of the type.
template <float OBJECT_TYPE::*Field> const char* Float(DescriptionState& s, const char* line) {
    if (s.type) StoreFloats(line, &(s.type->*Field), 1);
    return nullptr;
}

template <float (OBJECT_TYPE::*Field)[3]>
const char* Vector(DescriptionState& s, const char* line) {
    if (s.type) StoreFloats(line, s.type->*Field, 3);
    return nullptr;
}

// The flag words found anywhere in a FLAGS: line (upper-cased), with their bits.
const struct {
    const char* word;
    uint16_t flag;
} kFlagWords[] = {
    {"HIDDEN", OBJECT_HIDDEN},
    {"HARDWARETNL", OBJECT_HARDWARE_TNL},
    {"ANIMATE", OBJECT_ANIMATE},
    {"SHADOW_NONE", OBJECT_SHADOW_NONE},
    {"SHADOW_DYNAMIC", OBJECT_SHADOW_DYNAMIC},
    {"SHADOW_STATIC", OBJECT_SHADOW_STATIC},
    {"NO_COLLISION", OBJECT_NO_COLLISION},
    {"COLLISION_SOLID", OBJECT_COLLISION_SOLID},
};

const char* Flags(DescriptionState& s, const char* line) {
    if (!s.type) return nullptr;
    char upper[ZD_SCRIPT_LINE_SIZE];
    snprintf(upper, sizeof(upper), "%s", line);
    for (char* p = upper; *p; ++p) *p = (char)toupper((unsigned char)*p);
    for (const auto& row : kFlagWords)
        if (strstr(upper, row.word)) s.type->flags |= row.flag;
    // Outdoors wins when a line names both.
    if (strstr(upper, "VISIBLE_INDOORS")) s.type->visibilityClass = VISIBLE_INDOORS;
    if (strstr(upper, "VISIBLE_OUTDOORS")) s.type->visibilityClass = VISIBLE_OUTDOORS;
    return nullptr;
}

// A word of a table of named values, upper-cased; -1 when the line's word is not in it.
struct NamedValue {
    const char* word;
    int value;
};

template <size_t N> int LookUpWord(const char* line, const NamedValue (&table)[N]) {
    char word[ZD_SCRIPT_LINE_SIZE];
    if (ZD_ScriptWord(line, word, sizeof(word)) <= 0) return -1;
    for (char* p = word; *p; ++p) *p = (char)toupper((unsigned char)*p);
    for (const NamedValue& row : table)
        if (strcmp(word, row.word) == 0) return row.value;
    return -1;
}

const NamedValue kLodModes[] = {
    {"LOD_NONE", LOD_NONE}, {"LOD_DYNAMIC", LOD_DYNAMIC}, {"LOD_FIXED", LOD_FIXED}};
const NamedValue kPhysicsModes[] = {
    {"PHYSICS_NONE", PHYSICS_NONE},
    {"PHYSICS_GROUND", PHYSICS_GROUND},
    {"PHYSICS_MATCH_SLOPE", PHYSICS_MATCH_SLOPE},
    {"PHYSICS_FLOAT", PHYSICS_FLOAT},
    {"PHYSICS_FLOAT_WAVE", PHYSICS_FLOAT_WAVE},
    {"PHYSICS_BOUNCE", PHYSICS_BOUNCE},
};

const char* LodMode(DescriptionState& s, const char* line) {
    int mode = LookUpWord(line, kLodModes);
    if (s.type && mode >= 0) s.type->lodMode = (uint8_t)mode;
    return nullptr;
}

const char* Physics(DescriptionState& s, const char* line) {
    int mode = LookUpWord(line, kPhysicsModes);
    if (s.type && mode >= 0) s.type->physicsMode = mode;
    return nullptr;
}

// The sample is loaded for the level; the type does not keep its index.
const char* Sound(DescriptionState& s, const char* line) {
    char file[ZD_SCRIPT_LINE_SIZE];
    if (s.type && ZD_ScriptWord(line, file, sizeof(file)) > 0) SND_LoadWav(file);
    return nullptr;
}

template <int Kind> const char* Parameter(DescriptionState& s, const char* line) {
    if (!s.type) return nullptr;
    char name[ZD_SCRIPT_LINE_SIZE];
    if (ZD_ScriptWord(line, name, sizeof(name)) > 0) AddParameterToken(name, Kind);
    return nullptr;
}

const ZD_KEYWORD<DescriptionState> kDescriptionKeywords[] = {
    {"NAME:", Name},
    {"LODMESH1:", FileName<TYPE_FILE_LOD1>},
    {"LODMESH2:", FileName<TYPE_FILE_LOD1 + 1>},
    {"LODMESH3:", FileName<TYPE_FILE_LOD1 + 2>},
    {"LODMESH4:", FileName<TYPE_FILE_LOD1 + 3>},
    {"LODMESH5:", FileName<TYPE_FILE_LOD1 + 4>},
    {"ICON:", FileName<TYPE_FILE_ICON>},
    {"SHADOW:", FileName<TYPE_FILE_SHADOW>},
    {"COLLISION:", FileName<TYPE_FILE_COLLISION>},
    {"COLLISION_RADIUS:", Float<&OBJECT_TYPE::collisionRadius>},
    {"COLLISION_TOPHEIGHT:", Float<&OBJECT_TYPE::collisionTop>},
    {"COLLISION_BOTTOMHEIGHT:", Float<&OBJECT_TYPE::collisionBottom>},
    {"FLAGS:", Flags},
    {"ANIMATESPEED:", Float<&OBJECT_TYPE::animationSpeed>},
    {"ROTATION:", Vector<&OBJECT_TYPE::rotation>},
    {"SCALE:", Vector<&OBJECT_TYPE::scale>},
    {"DELTAROTATION:", Vector<&OBJECT_TYPE::spin>},
    {"LODMODE:", LodMode},
    {"LODBIAS:", Float<&OBJECT_TYPE::lodBias>},
    {"PHYSICS:", Physics},
    {"HOVERHEIGHT:", Float<&OBJECT_TYPE::hoverHeight>},
    {"SOUND:", Sound},
    {"INTEGER:", Parameter<PARAMETER_INTEGER>},
    {"FLOAT:", Parameter<PARAMETER_FLOAT>},
    {"STRING:", Parameter<PARAMETER_STRING>},
    {"NODE:", Parameter<PARAMETER_NODE>},
};

// Reads the lines of a description up to size bytes; the new type, or null. A description's
// bytes are read once each: a step of work for every 16 of them.
OBJECT_TYPE* ReadDescription(ZD_MEMFILE* file, int32_t size, const char* packageName) {
    ZD_CountWorkSteps(1 + (uint64_t)(size > 0 ? size : 0) / 16);
    collection.count = 0;
    collection.blockSize = 0;
    DescriptionState state = {};
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, size);
    ZD_ReadKeywordFile(&reader, kDescriptionKeywords, state);
    OBJECT_TYPE* type = state.type;
    if (!type) return nullptr;
    type->parameterTokenCount = collection.count;
    type->parameterBlockSize = collection.blockSize;
    if (collection.count > 0) {
        size_t bytes = sizeof(PARAMETER_TOKEN) * (size_t)collection.count;
        type->parameterTokens = (PARAMETER_TOKEN*)ZD_MALLOC(bytes);
        if (type->parameterTokens)
            memcpy(type->parameterTokens, collection.tokens, bytes);
        else
            type->parameterTokenCount = type->parameterBlockSize = 0;
    }
    snprintf(type->package, sizeof(type->package), "%s", packageName ? packageName : "");
    return type;
}

// Reads a description entry of the package opened as file (closed here) into a new type and
// loads the type's LOD meshes and icon.
void ReadPackageDescription(ZD_MEMFILE* file, int32_t size, const char* packageName) {
    if (!file) return;
    OBJECT_TYPE* type = ReadDescription(file, size, packageName);
    ZD_MemFileClose(file);
    if (!type) return;
    for (int i = 0; i < TYPE_LOD_MESHES; ++i) LoadTypeLodMesh(type, i);
    LoadTypeIcon(type);
    type->loaded = 1;
}

} // namespace

bool AddParameterToken(const char* name, int kind) {
    int32_t size = kind == PARAMETER_STRING ? PARAMETER_STRING_SIZE
                   : kind == PARAMETER_NODE ? PARAMETER_NODE_SIZE
                                            : 4;
    if (strlen(name) > 31) {
        LogRefusal("Token name is too long!", name);
        return false;
    }
    if (collection.count >= MAX_PARAMETER_TOKENS) {
        LogRefusal("more parameters than a type holds", name);
        return false;
    }
    PARAMETER_TOKEN& token = collection.tokens[collection.count++];
    token = {};
    token.kind = (uint8_t)kind;
    token.offset = collection.blockSize;
    snprintf(token.name, sizeof(token.name), "%s", name);
    collection.blockSize += size;
    return true;
}

OBJECT_TYPE* ReadObjectDescriptionText(const char* text, int32_t size, const char* packageName) {
    if (!text || size < 0) return nullptr;
    ZD_MEMFILE file = {(char*)text, (char*)text, size, 0};
    return ReadDescription(&file, size, packageName);
}

void ReadObjectDefinition(const char* entryName, const char* packageName) {
    ReadPackageDescription(ZD_MemFileOpen(entryName), ZD_LibraryEntrySize(entryName), packageName);
}

void ReadObjectDefinitionAt(int32_t index, const char* packageName) {
    ReadPackageDescription(ZD_MemFileOpenEntry(index), ZD_LibraryEntrySizeAt(index), packageName);
}
