// Hostile level files taken as the level runtime takes them.
#include "zdtest/hostile_level.h"

#include <cstring>
#include <string>

#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_description.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/runtime_startup.h"
#include "level/world/entity_classes.h"
#include "level/world/instance_editing.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"

// The texts are read first, each under the name hostile.dat; the built-in entity classes are
// registered and applied only after every text has been read.
void LoadHostileLevelTypes() {
    for (const std::string& text : HostileLevelTypes())
        ReadObjectDescriptionText(text.data(), (int32_t)text.size(), "hostile.dat");
    RegisterBuiltinEntityClasses();
    ApplyEntityClasses();
}

bool ReadHostileLevel(const uint8_t* data, size_t size, char* error, size_t errorSize) {
    if (!ReadLevelSettingsData(data, size, error, errorSize)) return false;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        i->type = FindTypeByName(i->typeName, objectTypeList);
    ReadInstanceParametersData(data, size);
    SetNextInstanceNumbers();
    return true;
}

void TriggerHostileLevel() {
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        if (!i->eventTag[0]) continue;
        // The tag is copied into a buffer of the same size and its last byte is forced to zero.
        // TriggerByName then gets a terminated string even when the stored tag fills its whole
        // field.
        char tag[sizeof i->eventTag];
        memcpy(tag, i->eventTag, sizeof tag);
        tag[sizeof tag - 1] = 0;
        TriggerByName(i, tag);
        // Only the first instance with a non-empty tag fires; the loop stops after that one
        // trigger.
        break;
    }
}

void DrawHostileLevel() {
    // The editor mode is saved, set to 1 for the update and the drawing, and put back afterwards,
    // so later calls see the mode they had before.
    const int32_t mode = terrainEngineConfig.editorMode;
    terrainEngineConfig.editorMode = 1;
    UpdateInstances(instanceList, 1);
    DrawInstances(instanceList);
    DrawEventLinks(instanceList);
    terrainEngineConfig.editorMode = mode;
}

void EditHostileLevel() {
    // Instances with no type are skipped, so CreateInstance only ever gets a loaded type. When no
    // instance has one, no object is placed.
    OBJECT_INSTANCE* first = instanceList;
    while (first && !first->type) first = first->next;
    if (first) CreateInstance(first->type, 0, 0, 0);
    SelectAllInstances();
    DuplicateSelectedInstances();
    DeleteSelectedInstances();
    // When the list is not empty, its head is marked selected before SelectSimilarInstances runs.
    if (instanceList) instanceList->flags |= OBJECT_SELECTED;
    SelectSimilarInstances();
    DuplicateSelectedInstances();
    ClearSelection();
}

void PlayHostileLevel() {
    TriggerHostileLevel();
    DrawHostileLevel();
    EditHostileLevel();
}

void WriteHostilePackages(const std::vector<uint8_t>& package) {
    // The package is written byte for byte. OTHER.DAT is a JMX library with one entry per pair
    // from HostileOtherPackage, built with the default seed and a blank password.
    WriteFileBytes("HOSTILE.DAT", std::string_view((const char*)package.data(), package.size()));
    JmxBuilder other;
    for (const auto& [name, data] : HostileOtherPackage()) other.Entry(name, data);
    other.Save("OTHER.DAT");
}
