// The particle material, particle and emitter dialogs. The three share one pattern, kept as data:
// each dialog is a table of its edits, flag boxes and lists over the fields of its element, and
// one set of routines fills, stores, adds and deletes by that table.
#include "tools/tavrine/particle_dialogs.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/files.h"
#include "shell/file_chooser.h"
#include "shell/program_entry.h"
#include "tools/scene_view/dialog_fields.h"
#include "tools/scene_view/dialog_sliders.h"
#include "tools/scene_view/shading_methods.h"
#include "tools/scene_view/texture_chooser.h"
#include "tools/tavrine/build_targets.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/project_limits.h"
#include "tools/tavrine/texture_files.h"

namespace {

// Characters the user may type into the edits of the particle and emitter dialogs, and of the
// material dialog (its files' fields hold 31).
constexpr int kNumberEditLength = 15;
constexpr int kNameEditLength = 31;

// Whether two files hold the same bytes (one file reached by two paths does); false when either
// cannot be read.
bool SameFileContents(const char* a, const char* b) {
    FILE* first = ZdFileOpen(a, "rb");
    FILE* second = first ? ZdFileOpen(b, "rb") : nullptr;
    bool same = first && second;
    char x[4096], y[4096];
    while (same) {
        const size_t got = fread(x, 1, sizeof x, first);
        same = fread(y, 1, sizeof y, second) == got && memcmp(x, y, got) == 0;
        if (got < sizeof x) break;
    }
    if (same) same = !ferror(first) && !ferror(second);
    if (first) fclose(first);
    if (second) fclose(second);
    return same;
}

// A check box and the flag it sets or clears.
struct FLAG_BOX {
    int control;
    int32_t flag;
};

// One dialog of the pattern.
struct ELEMENT_DIALOG {
    ELEMENT_KIND kind;
    const char* caption;
    int numberList;
    int newButton;
    int deleteButton;
    int limit;     // New adds below this count
    int arraySize; // elements the layer holds
    size_t elementSize;
    int32_t PROJECT_LAYER::*count;
    int32_t CHARACTER_PROJECT::*current;
    const char* question;
    std::span<const DIALOG_FIELD> fields;
    size_t flagsOffset;
    std::span<const FLAG_BOX> flags;
    // The list that picks another list's element ("Material:", "Particle Type:"), 0 for none,
    // and the field holding that element's index.
    int indexList;
    size_t indexOffset;
    // Controls that only mean something while an element is shown, beyond the table's.
    std::span<const int> otherControls;
};

// A name of a material, read whole so that one longer than its files give back is refused
// (NameLimit) rather than cut.
#define MATERIAL_NAME_FIELD(id, member, name)                                                      \
    {                                                                                              \
        .control = id, .kind = FIELD_TEXT, .offset = offsetof(PROJECT_PARTICLE_MATERIAL, member),  \
        .size = sizeof(PROJECT_PARTICLE_MATERIAL::member), .label = name,                          \
        .limit = kNameEditLength, .readLimit = kNameEditLength                                     \
    }
constexpr DIALOG_FIELD kMaterialFields[] = {
    MATERIAL_NAME_FIELD(IDC_MATERIAL_NAME, name, "Material Name"),
    MATERIAL_NAME_FIELD(IDC_MATERIAL_TEXTURE, textureFile, "Texture"),
    MATERIAL_NAME_FIELD(IDC_MATERIAL_MESH_FILE, meshFile, "Mesh"),
};
static_assert(DialogFieldsValid(kMaterialFields));

// The longest name each material edit takes: the engine's material names, and the names of
// files the character's package holds.
size_t NameLimit(const DIALOG_FIELD& field) {
    return field.control == IDC_MATERIAL_NAME ? PROJECT_MATERIAL_NAME_MAX : PROJECT_FILE_NAME_MAX;
}
constexpr int kMaterialControls[] = {IDC_MATERIAL_SPRITE, IDC_MATERIAL_MESH,
                                     IDC_MATERIAL_METHOD_LIST, IDC_PICK_TEXTURE, IDC_PICK_MESH};

// A number of an element, named and bounded by its limit; reals are shown "%4.2f".
#define ELEMENT_FIELD(where, id, at, ...)                                                          \
    ProjectLimitField(id, at, ProjectLimit(where, at), "%4.2f", kNumberEditLength,                 \
                      DIALOG_READ_LIMIT, ##__VA_ARGS__)
#define PARTICLE_FIELD(id, member, ...)                                                            \
    ELEMENT_FIELD(LIMIT_IN_PARTICLE, id, offsetof(PROJECT_PARTICLE, member), ##__VA_ARGS__)
constexpr DIALOG_FIELD kParticleFields[] = {
    PARTICLE_FIELD(IDC_PARTICLE_TIME_LIMIT, timeLimit),
    PARTICLE_FIELD(IDC_PARTICLE_GRAVITY, gravity),
    PARTICLE_FIELD(IDC_PARTICLE_DRAG, drag),
    // Only the low byte of the initial alpha is the particle's opacity.
    PARTICLE_FIELD(IDC_PARTICLE_INITIAL_ALPHA, initialAlpha, FIELD_LOW_BYTE),
    PARTICLE_FIELD(IDC_PARTICLE_ALPHA_CHANGE, alphaChange),
    PARTICLE_FIELD(IDC_PARTICLE_INITIAL_SCALE, initialScale),
    PARTICLE_FIELD(IDC_PARTICLE_SCALE_CHANGE, scaleChange),
    PARTICLE_FIELD(IDC_PARTICLE_FIRST_MATERIAL, firstAnimationMaterial),
    PARTICLE_FIELD(IDC_PARTICLE_LAST_MATERIAL, lastAnimationMaterial),
    PARTICLE_FIELD(IDC_PARTICLE_DELAY, animationDelay),
};
static_assert(DialogFieldsValid(kParticleFields));
constexpr FLAG_BOX kParticleFlags[] = {
    {IDC_PARTICLE_USE_MOVEMENT, PARTICLE_FLAG_MOVEMENT},
    {IDC_PARTICLE_USE_GRAVITY, PARTICLE_FLAG_GRAVITY},
    {IDC_PARTICLE_USE_ALPHA, PARTICLE_FLAG_ALPHA},
    {IDC_PARTICLE_USE_TIME_LIMIT, PARTICLE_FLAG_TIME_LIMIT},
    {IDC_PARTICLE_USE_ANIMATION, PARTICLE_FLAG_ANIMATION},
    {IDC_PARTICLE_LOOPING, PARTICLE_FLAG_LOOPING},
    {IDC_PARTICLE_USE_SCALE, PARTICLE_FLAG_SCALE},
    {IDC_PARTICLE_USE_DRAG, PARTICLE_FLAG_DRAG},
};

#define EMITTER_FIELD(id, member)                                                                  \
    ELEMENT_FIELD(LIMIT_IN_EMITTER, id, offsetof(PROJECT_EMITTER, member))
// Element n of an emitter's array of reals.
#define EMITTER_ELEMENT(id, member, n)                                                             \
    ELEMENT_FIELD(LIMIT_IN_EMITTER, id, offsetof(PROJECT_EMITTER, member) + (n) * sizeof(float))
constexpr DIALOG_FIELD kEmitterFields[] = {
    EMITTER_FIELD(IDC_EMITTER_PARTICLES, numberOfParticles),
    EMITTER_FIELD(IDC_EMITTER_DELAY, delay),
    EMITTER_FIELD(IDC_EMITTER_GRAVITY, gravity),
    EMITTER_FIELD(IDC_EMITTER_TIME_LIMIT, timeLimit),
    EMITTER_FIELD(IDC_EMITTER_COLLISION, collisionRoutine),
    EMITTER_FIELD(IDC_EMITTER_RANDOM_DISTANCE, randomDistance),
    EMITTER_FIELD(IDC_EMITTER_RANDOM_VELOCITY, randomVelocity),
    EMITTER_ELEMENT(IDC_EMITTER_ORIGIN_X, rotationDistance, 0),
    EMITTER_ELEMENT(IDC_EMITTER_ORIGIN_Y, rotationDistance, 1),
    EMITTER_ELEMENT(IDC_EMITTER_ORIGIN_Z, rotationDistance, 2),
    EMITTER_ELEMENT(IDC_EMITTER_BASE_X, baseRotation, 0),
    EMITTER_ELEMENT(IDC_EMITTER_BASE_Y, baseRotation, 1),
    EMITTER_ELEMENT(IDC_EMITTER_BASE_Z, baseRotation, 2),
    EMITTER_ELEMENT(IDC_EMITTER_CHANGE_X, angularRotation, 0),
    EMITTER_ELEMENT(IDC_EMITTER_CHANGE_Y, angularRotation, 1),
    EMITTER_ELEMENT(IDC_EMITTER_CHANGE_Z, angularRotation, 2),
    EMITTER_ELEMENT(IDC_EMITTER_SPRAY_X, spray, 0),
    EMITTER_ELEMENT(IDC_EMITTER_SPRAY_Y, spray, 1),
    EMITTER_ELEMENT(IDC_EMITTER_SPRAY_Z, spray, 2),
    EMITTER_ELEMENT(IDC_EMITTER_SPREAD, spray, 3),
    EMITTER_ELEMENT(IDC_EMITTER_VELOCITY, spray, 4),
};
static_assert(DialogFieldsValid(kEmitterFields));
constexpr FLAG_BOX kEmitterFlags[] = {
    {IDC_EMITTER_USE_MOVEMENT, EMITTER_FLAG_MOVEMENT},
    {IDC_EMITTER_USE_ROTATION, EMITTER_FLAG_ROTATION},
    {IDC_EMITTER_USE_GRAVITY, EMITTER_FLAG_GRAVITY},
    {IDC_EMITTER_USE_COLLISION, EMITTER_FLAG_COLLISION},
    {IDC_EMITTER_USE_RANDOM_DISTANCE, EMITTER_FLAG_RANDOM_DISTANCE},
    {IDC_EMITTER_USE_RANDOM_VELOCITY, EMITTER_FLAG_RANDOM_VELOCITY},
    {IDC_EMITTER_USE_TIME_LIMIT, EMITTER_FLAG_TIME_LIMIT},
    {IDC_EMITTER_USE_SPRAY, EMITTER_FLAG_SPRAY},
};

const ELEMENT_DIALOG kMaterialDialog = {
    KIND_MATERIAL,
    "Edit Particle Material",
    IDC_MATERIAL_NUMBER,
    IDC_MATERIAL_NEW,
    IDC_MATERIAL_DELETE,
    PARTICLE_MATERIAL_DIALOG_LIMIT,
    PROJECT_MAX_PARTICLE_MATERIALS,
    sizeof(PROJECT_PARTICLE_MATERIAL),
    &PROJECT_LAYER::particleMaterialCount,
    &CHARACTER_PROJECT::currentParticleMaterial,
    "Are you sure you want to delete this material?",
    kMaterialFields,
    0,
    {},
    0,
    0,
    kMaterialControls,
};
const ELEMENT_DIALOG kParticleDialog = {
    KIND_PARTICLE,
    "Edit Particle",
    IDC_PARTICLE_NUMBER,
    IDC_PARTICLE_NEW,
    IDC_PARTICLE_DELETE,
    PARTICLE_DIALOG_LIMIT,
    PROJECT_MAX_PARTICLES,
    sizeof(PROJECT_PARTICLE),
    &PROJECT_LAYER::particleCount,
    &CHARACTER_PROJECT::currentParticle,
    "Are you sure you want to delete this particle?",
    kParticleFields,
    offsetof(PROJECT_PARTICLE, flags),
    kParticleFlags,
    IDC_PARTICLE_MATERIAL,
    offsetof(PROJECT_PARTICLE, material),
    {},
};
const ELEMENT_DIALOG kEmitterDialog = {
    KIND_EMITTER,
    "Edit Emitter",
    IDC_EMITTER_NUMBER,
    IDC_EMITTER_NEW,
    IDC_EMITTER_DELETE,
    EMITTER_DIALOG_LIMIT,
    PROJECT_MAX_EMITTERS,
    sizeof(PROJECT_EMITTER),
    &PROJECT_LAYER::emitterCount,
    &CHARACTER_PROJECT::currentEmitter,
    "Are you sure you want to delete this emitter?",
    kEmitterFields,
    offsetof(PROJECT_EMITTER, flags),
    kEmitterFlags,
    IDC_EMITTER_PARTICLE_TYPE,
    offsetof(PROJECT_EMITTER, particleType),
    {},
};

// The layer the dialogs edit: the current one, held inside the layers in use.
PROJECT_LAYER& CurrentLayer() {
    const int layers = ProjectLayerCount();
    if (characterEditor.project.currentLayer < 0 || characterEditor.project.currentLayer >= layers)
        characterEditor.project.currentLayer =
            layers > 0 && characterEditor.project.currentLayer >= layers ? layers - 1 : 0;
    return characterEditor.project.layers[characterEditor.project.currentLayer];
}

// A count held inside its array.
int Held(int32_t count, int arraySize) {
    return count < 0 ? 0 : count > arraySize ? arraySize : count;
}
int CountOf(const PROJECT_LAYER& layer, int32_t PROJECT_LAYER::*count, int arraySize) {
    return Held(layer.*count, arraySize);
}
int ElementCount(const ELEMENT_DIALOG& d) {
    return CountOf(CurrentLayer(), d.count, d.arraySize);
}

// The first element of the dialog's list in the current layer.
uint8_t* Elements(const ELEMENT_DIALOG& d) {
    PROJECT_LAYER& layer = CurrentLayer();
    switch (d.kind) {
    case KIND_MATERIAL:
        return (uint8_t*)layer.particleMaterials;
    case KIND_PARTICLE:
        return (uint8_t*)layer.particles;
    default:
        return (uint8_t*)layer.emitters;
    }
}
uint8_t* ElementAt(const ELEMENT_DIALOG& d, int index) {
    return Elements(d) + (size_t)index * d.elementSize;
}

// The name of a material of the current layer, empty for an index it does not use.
const char* MaterialName(int32_t index) {
    const PROJECT_LAYER& layer = CurrentLayer();
    const int count =
        CountOf(layer, &PROJECT_LAYER::particleMaterialCount, PROJECT_MAX_PARTICLE_MATERIALS);
    return index >= 0 && index < count ? layer.particleMaterials[index].name : "";
}
// The name of the material of a particle type of the current layer.
const char* ParticleMaterialName(int32_t index) {
    const PROJECT_LAYER& layer = CurrentLayer();
    const int count = CountOf(layer, &PROJECT_LAYER::particleCount, PROJECT_MAX_PARTICLES);
    return index >= 0 && index < count ? MaterialName(layer.particles[index].material) : "";
}

// "%i - %s" of element `index` of a list: a material by its name, a particle type and an
// emitter type by the name of the material they end in.
std::string ListLine(ELEMENT_KIND kind, int index) {
    const PROJECT_LAYER& layer = CurrentLayer();
    const char* name = kind == KIND_MATERIAL ? MaterialName(index)
                       : kind == KIND_PARTICLE
                           ? MaterialName(layer.particles[index].material)
                           : ParticleMaterialName(layer.emitters[index].particleType);
    char line[80];
    snprintf(line, sizeof line, "%i - %.48s", index, name);
    return line;
}

// Empties a combo box and lists the first `count` elements of a kind.
void FillList(HWND dialog, int control, ELEMENT_KIND kind, int count, int selected) {
    SendDlgItemMessage(dialog, control, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i)
        SendDlgItemMessage(dialog, control, CB_ADDSTRING, 0, (LPARAM)ListLine(kind, i).c_str());
    SendDlgItemMessage(dialog, control, CB_SETCURSEL,
                       (WPARAM)(selected >= 0 && selected < count ? selected : -1), 0);
}

int ListSelection(HWND dialog, int control) {
    return (int)SendDlgItemMessage(dialog, control, CB_GETCURSEL, 0, 0);
}

// Enables or disables every control that edits the shown element.
void EnableElementControls(HWND dialog, const ELEMENT_DIALOG& d, bool enable) {
    for (const DIALOG_FIELD& field : d.fields)
        EnableWindow(GetDlgItem(dialog, field.control), enable);
    for (const FLAG_BOX& box : d.flags) EnableWindow(GetDlgItem(dialog, box.control), enable);
    for (int control : d.otherControls) EnableWindow(GetDlgItem(dialog, control), enable);
    if (d.indexList) EnableWindow(GetDlgItem(dialog, d.indexList), enable);
    EnableWindow(GetDlgItem(dialog, d.deleteButton), enable);
}

// The material dialog's own controls: the kind of material and the method list.
void FillMaterialExtras(HWND dialog, const uint8_t* element, SHOWN_ELEMENT& shown) {
    PROJECT_PARTICLE_MATERIAL material;
    memcpy(&material, element, sizeof material);
    shown.sprite = material.isMesh == 0;
    CheckRadioButton(dialog, IDC_MATERIAL_SPRITE, IDC_MATERIAL_MESH,
                     shown.sprite ? IDC_MATERIAL_SPRITE : IDC_MATERIAL_MESH);
    // A stored type in neither table is shown as entry 0 and kept unless the user picks one.
    const int position = MethodListIndex(material.method);
    shown.methodPosition = position < 0 ? 0 : position;
    SendDlgItemMessage(dialog, IDC_MATERIAL_METHOD_LIST, CB_SETCURSEL, (WPARAM)shown.methodPosition,
                       0);
}

void StoreMaterialExtras(HWND dialog, uint8_t* element, const SHOWN_ELEMENT& shown) {
    PROJECT_PARTICLE_MATERIAL* material = (PROJECT_PARTICLE_MATERIAL*)element;
    const int sprite = IsDlgButtonChecked(dialog, IDC_MATERIAL_SPRITE) == BST_CHECKED;
    if (sprite != shown.sprite) material->isMesh = sprite ? 0 : 1;
    const int position = ListSelection(dialog, IDC_MATERIAL_METHOD_LIST);
    if (position != shown.methodPosition && position >= 0 && position < PARTICLE_METHOD_COUNT)
        material->method = materialMethods[position].type;
}

// Fills the dialog for element `index` (held inside the list; none with an empty list).
void FillElement(HWND dialog, const ELEMENT_DIALOG& d, int index) {
    SHOWN_ELEMENT& shown = characterEditor.shownElements[d.kind];
    shown = SHOWN_ELEMENT{};
    const int count = ElementCount(d);
    if (index >= count) index = count - 1;
    if (index < 0) index = count > 0 ? 0 : -1;
    characterEditor.project.*d.current = index < 0 ? 0 : index;
    shown.index = index;
    FillList(dialog, d.numberList, d.kind, count, index);
    if (d.indexList) {
        const PROJECT_LAYER& layer = CurrentLayer();
        const bool materials = d.kind == KIND_PARTICLE;
        const int listed =
            materials ? CountOf(layer, &PROJECT_LAYER::particleMaterialCount,
                                PROJECT_MAX_PARTICLE_MATERIALS)
                      : CountOf(layer, &PROJECT_LAYER::particleCount, PROJECT_MAX_PARTICLES);
        int32_t selected = -1;
        if (index >= 0) memcpy(&selected, ElementAt(d, index) + d.indexOffset, sizeof selected);
        FillList(dialog, d.indexList, materials ? KIND_MATERIAL : KIND_PARTICLE, listed, selected);
        shown.indexSelection = ListSelection(dialog, d.indexList);
    }
    EnableElementControls(dialog, d, index >= 0);
    if (index < 0) {
        for (const DIALOG_FIELD& field : d.fields) SetDlgItemText(dialog, field.control, "");
        for (const FLAG_BOX& box : d.flags) CheckDlgButton(dialog, box.control, BST_UNCHECKED);
        if (d.kind == KIND_MATERIAL)
            SendDlgItemMessage(dialog, IDC_MATERIAL_METHOD_LIST, CB_SETCURSEL, (WPARAM)-1, 0);
        return;
    }
    const uint8_t* element = ElementAt(d, index);
    for (const DIALOG_FIELD& field : d.fields) ShowDialogField(dialog, field, element);
    int32_t flags = 0;
    if (!d.flags.empty()) memcpy(&flags, element + d.flagsOffset, sizeof flags);
    for (const FLAG_BOX& box : d.flags)
        CheckDlgButton(dialog, box.control, flags & box.flag ? BST_CHECKED : BST_UNCHECKED);
    if (d.kind == KIND_MATERIAL) FillMaterialExtras(dialog, element, shown);
}

// Refuses (telling the user, the focus on the edit) files of the shown material that Build writes
// for something else; false then.
bool MaterialFilesTaken(HWND dialog, const std::vector<FILE_FIELD_EDIT>& edits) {
    int refused = 0;
    const std::string why =
        EditedFilesRefusal(characterEditor.project.currentLayer,
                           characterEditor.shownElements[KIND_MATERIAL].index, edits, &refused);
    if (why.empty()) return true;
    MessageBox(dialog, why.c_str(), kMaterialDialog.caption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, refused));
    return false;
}

// Refuses (telling the user, the focus on the edit) a changed material name that would not come
// back whole from the particle file or the package; false then.
bool MaterialNamesComeBack(HWND dialog, const uint8_t* element) {
    for (const DIALOG_FIELD& field : kMaterialFields) {
        const std::string text = DialogItemText(dialog, field.control);
        if (text == DialogFieldText(field, element)) continue;
        const std::string why = NameRefusal(field.label, text, NameLimit(field));
        if (why.empty()) continue;
        MessageBox(dialog, why.c_str(), kMaterialDialog.caption, MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, field.control));
        return false;
    }
    // The material's files are sources Build packs: none may be a file Build writes.
    std::vector<FILE_FIELD_EDIT> edits;
    for (const DIALOG_FIELD& field : kMaterialFields) {
        const std::string text = DialogItemText(dialog, field.control);
        if (field.control != IDC_MATERIAL_NAME && text != DialogFieldText(field, element))
            edits.push_back({field.control, text});
    }
    return MaterialFilesTaken(dialog, edits);
}

// Stores the controls into the shown element: only what the user changed. A value the element
// cannot hold is refused (the user told which) and the element stays as it was: false.
bool StoreElement(HWND dialog, const ELEMENT_DIALOG& d) {
    const SHOWN_ELEMENT& shown = characterEditor.shownElements[d.kind];
    if (shown.index < 0 || shown.index >= ElementCount(d)) return true;
    uint8_t* stored = ElementAt(d, shown.index);
    // The largest of the three elements: the edits are read into a copy first.
    uint8_t element[sizeof(PROJECT_EMITTER) > sizeof(PROJECT_PARTICLE_MATERIAL)
                        ? sizeof(PROJECT_EMITTER)
                        : sizeof(PROJECT_PARTICLE_MATERIAL)];
    static_assert(sizeof(PROJECT_PARTICLE) <= sizeof element);
    memcpy(element, stored, d.elementSize);
    if (d.kind == KIND_MATERIAL && !MaterialNamesComeBack(dialog, element)) return false;
    if (!ReadDialogFields(dialog, d.fields, element, d.caption)) return false;
    if (!d.flags.empty()) {
        int32_t flags = 0;
        memcpy(&flags, element + d.flagsOffset, sizeof flags);
        for (const FLAG_BOX& box : d.flags) {
            if (IsDlgButtonChecked(dialog, box.control) == BST_CHECKED)
                flags |= box.flag;
            else
                flags &= ~box.flag;
        }
        memcpy(element + d.flagsOffset, &flags, sizeof flags);
    }
    if (d.indexList) {
        // Nothing chosen keeps the old index.
        const int32_t selected = ListSelection(dialog, d.indexList);
        if (selected >= 0 && selected != shown.indexSelection)
            memcpy(element + d.indexOffset, &selected, sizeof selected);
    }
    if (d.kind == KIND_MATERIAL) StoreMaterialExtras(dialog, element, shown);
    memcpy(stored, element, d.elementSize);
    return true;
}

// Who uses element `index` of the dialog's list: a text naming the first user, empty when none
// does. Deleting a used element would leave its users naming the element after it.
std::string FirstUser(const ELEMENT_DIALOG& d, int index) {
    const PROJECT_LAYER& layer = CurrentLayer();
    char text[200] = "";
    if (d.kind == KIND_MATERIAL) {
        const int count = CountOf(layer, &PROJECT_LAYER::particleCount, PROJECT_MAX_PARTICLES);
        for (int p = 0; p < count; ++p)
            if (layer.particles[p].material == index) {
                snprintf(text, sizeof text,
                         "Particle %i is drawn with this material. Give it another material "
                         "before deleting this one.",
                         p);
                return text;
            }
    } else if (d.kind == KIND_PARTICLE) {
        const int count = CountOf(layer, &PROJECT_LAYER::emitterCount, PROJECT_MAX_EMITTERS);
        for (int e = 0; e < count; ++e)
            if (layer.emitters[e].particleType == index) {
                snprintf(text, sizeof text,
                         "Emitter %i emits this particle. Give it another particle type before "
                         "deleting this one.",
                         e);
                return text;
            }
    } else {
        const int motions = Held(layer.motionCount, PROJECT_MAX_MOTIONS);
        for (int m = 0; m < motions; ++m) {
            const PROJECT_MOTION& motion = layer.motions[m];
            const int events = Held(motion.eventCount, PROJECT_MAX_EVENTS);
            for (int e = 0; e < events; ++e)
                if (motion.events[e].type == PROJECT_EVENT_EMITTER &&
                    motion.events[e].emitter.emitterType == index) {
                    snprintf(text, sizeof text,
                             "The motion %.47s starts this emitter at frame %i. Delete that "
                             "event or give it another emitter before deleting this one.",
                             motion.name, motion.events[e].frame);
                    return text;
                }
        }
    }
    return text;
}

// After element `deleted` went, the indexes that named the elements after it follow them down.
void RenumberUsers(const ELEMENT_DIALOG& d, int deleted) {
    PROJECT_LAYER& layer = CurrentLayer();
    if (d.kind == KIND_MATERIAL) {
        const int count = CountOf(layer, &PROJECT_LAYER::particleCount, PROJECT_MAX_PARTICLES);
        for (int p = 0; p < count; ++p)
            if (layer.particles[p].material > deleted) layer.particles[p].material--;
    } else if (d.kind == KIND_PARTICLE) {
        const int count = CountOf(layer, &PROJECT_LAYER::emitterCount, PROJECT_MAX_EMITTERS);
        for (int e = 0; e < count; ++e)
            if (layer.emitters[e].particleType > deleted) layer.emitters[e].particleType--;
    } else {
        const int motions = Held(layer.motionCount, PROJECT_MAX_MOTIONS);
        for (int m = 0; m < motions; ++m) {
            PROJECT_MOTION& motion = layer.motions[m];
            const int events = Held(motion.eventCount, PROJECT_MAX_EVENTS);
            for (int e = 0; e < events; ++e)
                if (motion.events[e].type == PROJECT_EVENT_EMITTER &&
                    motion.events[e].emitter.emitterType > deleted)
                    motion.events[e].emitter.emitterType--;
        }
    }
}

// New: the shown element stored, one more element below the limit, the last one shown.
void NewElement(HWND dialog, const ELEMENT_DIALOG& d) {
    PROJECT_LAYER& layer = CurrentLayer();
    int count = ElementCount(d);
    if (count > 0 && !StoreElement(dialog, d)) return;
    if (count < d.limit) layer.*d.count = ++count;
    FillElement(dialog, d, count - 1);
}

// Delete: after the question, the elements after the shown one move down and the freed last
// place is emptied, so that New starts from a clean element. A used element is not deleted.
void DeleteElement(HWND dialog, const ELEMENT_DIALOG& d) {
    const int count = ElementCount(d);
    const int index = characterEditor.shownElements[d.kind].index;
    if (count <= 0 || index < 0 || index >= count) return;
    const std::string user = FirstUser(d, index);
    if (!user.empty()) {
        MessageBox(dialog, user.c_str(), d.caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (MessageBox(dialog, d.question, nullptr, MB_YESNO) != IDYES) return;
    uint8_t* element = ElementAt(d, index);
    memmove(element, element + d.elementSize, (size_t)(count - 1 - index) * d.elementSize);
    memset(ElementAt(d, count - 1), 0, d.elementSize);
    CurrentLayer().*d.count = count - 1;
    RenumberUsers(d, index);
    FillElement(dialog, d, index);
}

// The lists that do not change while the dialog is open.
void PrepareDialog(HWND dialog, const ELEMENT_DIALOG& d) {
    for (const DIALOG_FIELD& field : d.fields)
        SendDlgItemMessage(dialog, field.control, EM_LIMITTEXT, (WPARAM)field.limit, 0);
    if (d.kind == KIND_MATERIAL) {
        SendDlgItemMessage(dialog, IDC_MATERIAL_METHOD_LIST, CB_RESETCONTENT, 0, 0);
        for (int p = 0; p < PARTICLE_METHOD_COUNT; ++p) {
            char line[48];
            snprintf(line, sizeof line, "(%i) %.40s", p, materialMethods[p].name);
            SendDlgItemMessage(dialog, IDC_MATERIAL_METHOD_LIST, CB_ADDSTRING, 0, (LPARAM)line);
        }
    }
}

// The material keeps only the file's name, and Build Character packs the file of that name in the
// project folder: the user is told when that is not the file picked, either because the folder
// lacks it or because it holds another file of the same name.
void TellWhenNotTheFilePacked(HWND dialog, const char* picked, const std::string& file) {
    if (!characterEditor.project.folder[0]) return;
    const std::string inFolder = std::string(characterEditor.project.folder) + "/" + file;
    char text[900];
    if (GetFileAttributes(inFolder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        snprintf(text, sizeof text,
                 "%.100s is not in the character's folder %.255s. Copy it there before Build "
                 "Character, which packs the files of that folder.",
                 file.c_str(), characterEditor.project.folder);
        MessageBox(dialog, text, "Edit Particle Material", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (SameFileContents(picked, inFolder.c_str())) return;
    snprintf(text, sizeof text,
             "The character's folder %.255s holds another file named %.100s, and Build Character "
             "packs that one, not the file you picked (%.255s). Copy the picked file over it if "
             "it is the one the character should use.",
             characterEditor.project.folder, file.c_str(), picked);
    MessageBox(dialog, text, "Edit Particle Material", MB_OK | MB_ICONEXCLAMATION);
}

// A file chosen for the shown material: its name and extension into the edit and the field at
// once. A name its files would not give back whole is refused.
void PickMaterialFile(HWND dialog, int edit, const char* path) {
    const SHOWN_ELEMENT& shown = characterEditor.shownElements[KIND_MATERIAL];
    if (shown.index < 0) return;
    char name[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(path, nullptr, nullptr, name, extension);
    const std::string file = std::string(name) + extension;
    for (const DIALOG_FIELD& field : kMaterialFields) {
        if (field.control != edit) continue;
        const std::string why = NameRefusal(field.label, file, NameLimit(field));
        if (!why.empty()) {
            MessageBox(dialog, why.c_str(), "Edit Particle Material", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (!MaterialFilesTaken(dialog, {{edit, file}})) return;
        uint8_t* element = ElementAt(kMaterialDialog, shown.index);
        snprintf((char*)element + field.offset, field.size, "%s", file.c_str());
        // The edit shows the field as it is now: a store keeps the whole name.
        ShowDialogField(dialog, field, element);
        TellWhenNotTheFilePacked(dialog, path, file);
    }
}

void PickTexture(HWND dialog) {
    char file[TEXTURE_FILE_SIZE] = "";
    // Only the image types Build Character packs: another would be missing from the package.
    if (!ChooseTextureFile(dialog, "Load Texture", file, PACKED_IMAGE_FILTER)) return;
    PickMaterialFile(dialog, IDC_MATERIAL_TEXTURE, file);
}

void PickMesh(HWND dialog) {
    char file[MAX_PATH] = "*.ZDO";
    if (!ChooseFile(dialog, file, "Load Mesh", "ZDO Files (*.zdo)\0*.zdo\0") || !file[0]) return;
    PickMaterialFile(dialog, IDC_MATERIAL_MESH_FILE, file);
}

// The pattern's messages, shared by the three dialog procedures.
INT_PTR ElementDialogMessage(const ELEMENT_DIALOG& d, HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG:
        PrepareDialog(dialog, d);
        FillElement(dialog, d, characterEditor.project.*d.current);
        return TRUE;
    case WM_COMMAND: {
        const int control = LOWORD(wParam);
        if (control == d.numberList) {
            if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
            const int selected = ListSelection(dialog, d.numberList);
            if (selected < 0 || selected >= ElementCount(d)) return TRUE;
            if (!StoreElement(dialog, d)) {
                // The dialog stays on the element the refused value was typed for.
                SendDlgItemMessage(dialog, d.numberList, CB_SETCURSEL,
                                   (WPARAM)characterEditor.shownElements[d.kind].index, 0);
                return TRUE;
            }
            FillElement(dialog, d, selected);
            return TRUE;
        }
        if (control == d.newButton) {
            NewElement(dialog, d);
            return TRUE;
        }
        if (control == d.deleteButton) {
            DeleteElement(dialog, d);
            return TRUE;
        }
        if (control == IDOK) {
            if (StoreElement(dialog, d)) EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (control == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (d.kind == KIND_MATERIAL && control == IDC_PICK_TEXTURE) {
            PickTexture(dialog);
            return TRUE;
        }
        if (d.kind == KIND_MATERIAL && control == IDC_PICK_MESH) {
            PickMesh(dialog);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

constexpr ZdDialogItem kMaterialItems[] = {
    DlgLText("Material Number:", IDC_STATIC, 7, 9, 60, 8),
    DlgComboBox(IDC_MATERIAL_NUMBER, 70, 7, 150, 120, kDropList),
    DlgLText("Material Name:", IDC_STATIC, 7, 28, 60, 8),
    DlgEditText(IDC_MATERIAL_NAME, 70, 26, 150, 12, kEdit),
    DlgGroupBox("Type", IDC_STATIC, 7, 44, 213, 26),
    DlgAutoRadioButton("Sprite", IDC_MATERIAL_SPRITE, 16, 55, 60, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Mesh", IDC_MATERIAL_MESH, 90, 55, 60, 10),
    DlgLText("Texture:", IDC_STATIC, 7, 80, 60, 8),
    DlgEditText(IDC_MATERIAL_TEXTURE, 70, 78, 96, 12, kEdit),
    DlgPushButton("Pick Texture", IDC_PICK_TEXTURE, 170, 77, 50, 14),
    DlgLText("Method:", IDC_STATIC, 7, 99, 60, 8),
    DlgComboBox(IDC_MATERIAL_METHOD_LIST, 70, 97, 150, 160, kDropList),
    DlgLText("Mesh:", IDC_STATIC, 7, 118, 60, 8),
    DlgEditText(IDC_MATERIAL_MESH_FILE, 70, 116, 96, 12, kEdit),
    DlgPushButton("Pick Mesh", IDC_PICK_MESH, 170, 115, 50, 14),
    DlgPushButton("New", IDC_MATERIAL_NEW, 7, 142, 50, 14),
    DlgPushButton("Delete", IDC_MATERIAL_DELETE, 61, 142, 50, 14),
    DlgDefPushButton("OK", IDOK, 116, 142, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 170, 142, 50, 14),
};

constexpr ZdDialogItem kParticleItems[] = {
    DlgLText("Particle Number:", IDC_STATIC, 7, 9, 62, 8),
    DlgComboBox(IDC_PARTICLE_NUMBER, 72, 7, 160, 120, kDropList),
    DlgLText("Material:", IDC_STATIC, 7, 27, 62, 8),
    DlgComboBox(IDC_PARTICLE_MATERIAL, 72, 25, 160, 120, kDropList),
    DlgAutoCheckBox("Enable Movement", IDC_PARTICLE_USE_MOVEMENT, 7, 44, 90, 10),
    DlgAutoCheckBox("Enable Gravity", IDC_PARTICLE_USE_GRAVITY, 7, 60, 64, 10),
    DlgLText("Gravity:", IDC_STATIC, 104, 61, 60, 8),
    DlgEditText(IDC_PARTICLE_GRAVITY, 172, 59, 60, 12, kEdit),
    DlgAutoCheckBox("Enable Drag", IDC_PARTICLE_USE_DRAG, 7, 76, 64, 10),
    DlgLText("Drag Factor:", IDC_STATIC, 104, 77, 60, 8),
    DlgEditText(IDC_PARTICLE_DRAG, 172, 75, 60, 12, kEdit),
    DlgAutoCheckBox("Enable Time Limit", IDC_PARTICLE_USE_TIME_LIMIT, 7, 92, 90, 10),
    DlgLText("Time Limit:", IDC_STATIC, 104, 93, 60, 8),
    DlgEditText(IDC_PARTICLE_TIME_LIMIT, 172, 91, 60, 12, kEdit),
    DlgAutoCheckBox("Enable Alpha", IDC_PARTICLE_USE_ALPHA, 7, 108, 64, 10),
    DlgLText("Initial Alpha:", IDC_STATIC, 104, 109, 60, 8),
    DlgEditText(IDC_PARTICLE_INITIAL_ALPHA, 172, 107, 60, 12, kEdit),
    DlgLText("Alpha Change:", IDC_STATIC, 104, 125, 60, 8),
    DlgEditText(IDC_PARTICLE_ALPHA_CHANGE, 172, 123, 60, 12, kEdit),
    DlgAutoCheckBox("Enable Scale", IDC_PARTICLE_USE_SCALE, 7, 140, 64, 10),
    DlgLText("Initial Scale:", IDC_STATIC, 104, 141, 60, 8),
    DlgEditText(IDC_PARTICLE_INITIAL_SCALE, 172, 139, 60, 12, kEdit),
    DlgLText("Scale Change:", IDC_STATIC, 104, 157, 60, 8),
    DlgEditText(IDC_PARTICLE_SCALE_CHANGE, 172, 155, 60, 12, kEdit),
    DlgAutoCheckBox("Enable Animation", IDC_PARTICLE_USE_ANIMATION, 7, 172, 90, 10),
    DlgAutoCheckBox("Looping Animation", IDC_PARTICLE_LOOPING, 7, 186, 90, 10),
    DlgLText("First Material:", IDC_STATIC, 104, 173, 60, 8),
    DlgEditText(IDC_PARTICLE_FIRST_MATERIAL, 172, 171, 60, 12, kEdit),
    DlgLText("Last Material:", IDC_STATIC, 104, 189, 60, 8),
    DlgEditText(IDC_PARTICLE_LAST_MATERIAL, 172, 187, 60, 12, kEdit),
    DlgLText("Delay:", IDC_STATIC, 104, 205, 60, 8),
    DlgEditText(IDC_PARTICLE_DELAY, 172, 203, 60, 12, kEdit),
    DlgPushButton("New", IDC_PARTICLE_NEW, 7, 226, 52, 14),
    DlgPushButton("Delete", IDC_PARTICLE_DELETE, 63, 226, 52, 14),
    DlgDefPushButton("OK", IDOK, 124, 226, 52, 14),
    DlgPushButton("Cancel", IDCANCEL, 180, 226, 52, 14),
};

constexpr ZdDialogItem kEmitterItems[] = {
    DlgLText("Emitter Number:", IDC_STATIC, 7, 9, 66, 8),
    DlgComboBox(IDC_EMITTER_NUMBER, 76, 7, 200, 120, kDropList),
    DlgLText("Particle Type:", IDC_STATIC, 7, 27, 66, 8),
    DlgComboBox(IDC_EMITTER_PARTICLE_TYPE, 76, 25, 200, 120, kDropList),
    DlgAutoCheckBox("Enable Movement", IDC_EMITTER_USE_MOVEMENT, 7, 44, 90, 10),
    DlgLText("Number of Particles:", IDC_STATIC, 7, 61, 80, 8),
    DlgEditText(IDC_EMITTER_PARTICLES, 96, 59, 50, 12, kEdit),
    DlgLText("Delay:", IDC_STATIC, 160, 61, 60, 8),
    DlgEditText(IDC_EMITTER_DELAY, 226, 59, 50, 12, kEdit),
    DlgAutoCheckBox("Enable Gravity", IDC_EMITTER_USE_GRAVITY, 7, 77, 86, 10),
    DlgLText("Gravity:", IDC_STATIC, 160, 78, 60, 8),
    DlgEditText(IDC_EMITTER_GRAVITY, 226, 76, 50, 12, kEdit),
    DlgAutoCheckBox("Enable Time Limit", IDC_EMITTER_USE_TIME_LIMIT, 7, 93, 86, 10),
    DlgLText("Time Limit:", IDC_STATIC, 160, 94, 60, 8),
    DlgEditText(IDC_EMITTER_TIME_LIMIT, 226, 92, 50, 12, kEdit),
    DlgAutoCheckBox("Enable Collision Routine", IDC_EMITTER_USE_COLLISION, 7, 109, 100, 10),
    DlgLText("Collision Routine:", IDC_STATIC, 160, 110, 64, 8),
    DlgEditText(IDC_EMITTER_COLLISION, 226, 108, 50, 12, kEdit),
    DlgAutoCheckBox("Enable Random Distance", IDC_EMITTER_USE_RANDOM_DISTANCE, 7, 125, 100, 10),
    DlgLText("Random Distance:", IDC_STATIC, 160, 126, 64, 8),
    DlgEditText(IDC_EMITTER_RANDOM_DISTANCE, 226, 124, 50, 12, kEdit),
    DlgAutoCheckBox("Enable Random Velocity", IDC_EMITTER_USE_RANDOM_VELOCITY, 7, 141, 100, 10),
    DlgLText("Random Velocity:", IDC_STATIC, 160, 142, 64, 8),
    DlgEditText(IDC_EMITTER_RANDOM_VELOCITY, 226, 140, 50, 12, kEdit),
    DlgGroupBox("Rotation", IDC_STATIC, 7, 158, 269, 72),
    DlgAutoCheckBox("Enable Rotation", IDC_EMITTER_USE_ROTATION, 14, 169, 90, 10),
    DlgCText("X", IDC_STATIC, 96, 169, 50, 8),
    DlgCText("Y", IDC_STATIC, 152, 169, 50, 8),
    DlgCText("Z", IDC_STATIC, 208, 169, 50, 8),
    DlgLText("Origin Distance:", IDC_STATIC, 14, 183, 78, 8),
    DlgEditText(IDC_EMITTER_ORIGIN_X, 96, 181, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_ORIGIN_Y, 152, 181, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_ORIGIN_Z, 208, 181, 50, 12, kEdit),
    DlgLText("Base Rotation:", IDC_STATIC, 14, 199, 78, 8),
    DlgEditText(IDC_EMITTER_BASE_X, 96, 197, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_BASE_Y, 152, 197, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_BASE_Z, 208, 197, 50, 12, kEdit),
    DlgLText("Change in Rotation:", IDC_STATIC, 14, 215, 78, 8),
    DlgEditText(IDC_EMITTER_CHANGE_X, 96, 213, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_CHANGE_Y, 152, 213, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_CHANGE_Z, 208, 213, 50, 12, kEdit),
    DlgGroupBox("Spray", IDC_STATIC, 7, 234, 269, 56),
    DlgAutoCheckBox("Enable Spray", IDC_EMITTER_USE_SPRAY, 14, 245, 90, 10),
    DlgLText("Rotation (0-360)", IDC_STATIC, 14, 259, 78, 8),
    DlgEditText(IDC_EMITTER_SPRAY_X, 96, 257, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_SPRAY_Y, 152, 257, 50, 12, kEdit),
    DlgEditText(IDC_EMITTER_SPRAY_Z, 208, 257, 50, 12, kEdit),
    DlgLText("Spread:", IDC_STATIC, 14, 275, 40, 8),
    DlgEditText(IDC_EMITTER_SPREAD, 96, 273, 50, 12, kEdit),
    DlgLText("Velocity:", IDC_STATIC, 160, 275, 40, 8),
    DlgEditText(IDC_EMITTER_VELOCITY, 208, 273, 50, 12, kEdit),
    DlgPushButton("New", IDC_EMITTER_NEW, 7, 298, 60, 14),
    DlgPushButton("Delete", IDC_EMITTER_DELETE, 74, 298, 60, 14),
    DlgDefPushButton("OK", IDOK, 150, 298, 60, 14),
    DlgPushButton("Cancel", IDCANCEL, 216, 298, 60, 14),
};

} // namespace

const ZdDialogTemplate particleMaterialDialogTemplate = {IDD_PARTICLE_MATERIAL,
                                                         kDialogStyle,
                                                         0,
                                                         0,
                                                         0,
                                                         227,
                                                         163,
                                                         "Edit Particle Material",
                                                         "MS Sans Serif",
                                                         8,
                                                         kMaterialItems};
const ZdDialogTemplate particleDialogTemplate = {
    IDD_PARTICLE,  kDialogStyle, 0, 0, 0, 239, 247, "Edit Particle", "MS Sans Serif", 8,
    kParticleItems};
const ZdDialogTemplate emitterDialogTemplate = {
    IDD_EMITTER, kDialogStyle, 0, 0, 0, 283, 319, "Edit Emitter", "MS Sans Serif",
    8,           kEmitterItems};

int MethodListIndex(int32_t shadingType) {
    const int position = MaterialMethodPosition(shadingType, PARTICLE_METHOD_COUNT);
    if (position >= 0) return position;
    const int32_t standIn = StandInShadingType(shadingType);
    return standIn < 0 ? -1 : MaterialMethodPosition(standIn, PARTICLE_METHOD_COUNT);
}

// The motion list names emitter events by the material their emitter ends in, so it is filled
// again after each dialog.
void ShowParticleMaterialDialog(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_PARTICLE_MATERIAL), owner,
              ParticleMaterialDlgProc);
    RefreshMotionTree();
}
void ShowParticleDialog(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_PARTICLE), owner, ParticleDlgProc);
    RefreshMotionTree();
}
void ShowEmitterDialog(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_EMITTER), owner, EmitterDlgProc);
    RefreshMotionTree();
}

INT_PTR CALLBACK ParticleMaterialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return ElementDialogMessage(kMaterialDialog, dialog, message, wParam);
}
INT_PTR CALLBACK ParticleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return ElementDialogMessage(kParticleDialog, dialog, message, wParam);
}
INT_PTR CALLBACK EmitterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return ElementDialogMessage(kEmitterDialog, dialog, message, wParam);
}

void FillParticleMaterialDlg(HWND dialog, int index) {
    FillElement(dialog, kMaterialDialog, index);
}
void FillParticleDlg(HWND dialog, int index) {
    FillElement(dialog, kParticleDialog, index);
}
void FillEmitterDlg(HWND dialog, int index) {
    FillElement(dialog, kEmitterDialog, index);
}
bool StoreParticleMaterialDlg(HWND dialog) {
    return StoreElement(dialog, kMaterialDialog);
}
bool StoreParticleDlg(HWND dialog) {
    return StoreElement(dialog, kParticleDialog);
}
bool StoreEmitterDlg(HWND dialog) {
    return StoreElement(dialog, kEmitterDialog);
}
