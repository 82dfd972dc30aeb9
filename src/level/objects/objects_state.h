// The mutable state of the level runtime's objects layer in one record: the settings, the
// runtime's configuration, the type and instance lists, the records the editor works on and the
// working indexes of the readers and walks. The modules reach its fields under their own names,
// each defining those it declares; this header includes only the types the record holds, so that
// no module it is made of leads back to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "level/objects/display_modes.h"
#include "level/objects/level_settings.h"
#include "level/objects/parameter_tokens.h"

struct OBJECT_INSTANCE;
struct OBJECT_TYPE;
struct ZD_ENTITY;
struct ZD_OBJECT;

// Instances by a short text of theirs (display name or event tag): a table of open addressing
// over the texts, each text leading to its instances in list order.
struct INSTANCE_TEXT_INDEX {
    std::vector<int32_t> slots; // entry + 1 of a text's first instance; 0 is free
    std::vector<std::array<char, 32>> texts;
    std::vector<uint32_t> hashes;
    std::vector<OBJECT_INSTANCE*> instances;
    std::vector<int32_t> next; // the next entry of the same text, -1 at the end
    std::vector<int32_t> last; // at a text's first entry: its last entry
};

// The open walks over the level's list and their index of tags, built at its first use.
struct INSTANCE_WALK {
    int32_t depth = 0;
    int32_t count = -1; // instances of the list, -1 until counted
    bool tagsBuilt = false;
    INSTANCE_TEXT_INDEX tags;
};

// A hash of texts that looks up views of them as well as strings.
struct INSTANCE_NAME_HASH {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The level's instances by display name (the first of each name in list order), kept from one
// use to the next: built over the list at its first use, brought up to date at each use with the
// instances appended since, and emptied by a removal (or a list that is not the one indexed).
struct INSTANCE_NAME_INDEX {
    bool valid = false;
    OBJECT_INSTANCE* head = nullptr; // the list indexed
    OBJECT_INSTANCE* last = nullptr; // the last instance indexed, null when none
    std::unordered_map<std::string, OBJECT_INSTANCE*, INSTANCE_NAME_HASH, std::equal_to<>> byName;
};

// The type list's index: the types by name (the first of a name) and the last type indexed. It
// covers the list from `first` up to `last` and catches up with types appended since at the next
// use.
struct TYPE_LIST_INDEX {
    OBJECT_TYPE* first;
    OBJECT_TYPE* last;
    std::unordered_map<std::string, OBJECT_TYPE*> byName;
};

// The tokens of the description being read and the running size of its parameter block.
struct TOKEN_COLLECTION {
    PARAMETER_TOKEN tokens[MAX_PARAMETER_TOKENS];
    int32_t count;
    int32_t blockSize;
};

// An icon of a type: its sprite object and the entity that shows it.
struct TYPE_ICON {
    ZD_OBJECT* sprite;
    ZD_ENTITY* entity;
};

struct LEVEL_OBJECTS_STATE {
    LEVEL_SETTINGS levelSettings;
    TERRAIN_ENGINE_CONFIG terrainEngineConfig;
    OBJECT_TYPE* objectTypeList;
    OBJECT_TYPE* CurrentObjectType;
    int32_t CurrentObjectTypeIndex;
    OBJECT_INSTANCE* instanceList;
    OBJECT_INSTANCE* CurrentInstance;
    int32_t objectDisplayMode = DISPLAY_MESHES;
    TYPE_LIST_INDEX typeIndex;
    INSTANCE_WALK walk;
    INSTANCE_NAME_INDEX names;
    uint64_t instanceRemovals; // instances unlinked and freed so far, of any list
    TOKEN_COLLECTION collection;
    // The LOD meshes and the icons of the package being read, by upper-cased file name (null for
    // a file that did not load), while LoadObjectPackage runs.
    std::unordered_map<std::string, ZD_OBJECT*>* packageMeshes;
    std::unordered_map<std::string, TYPE_ICON>* packageIcons;
    // The number of users of each shared LOD mesh and icon sprite; one of a single user is not
    // listed.
    std::unordered_map<const ZD_OBJECT*, int32_t> sharedObjectUsers;
};

extern LEVEL_OBJECTS_STATE levelObjectsState;
