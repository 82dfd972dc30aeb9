// The Object Properties and Entity Properties sheets. The Display, Orientation, Level of Detail
// and Physics pages serve both: each page gets the fields of the record it edits through its
// page description, so the same procedure writes a type's defaults or one instance's values.
#include "tools/fellmor/object_properties.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "chars/character.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "level/files/instance_values.h"
#include "level/files/level_chunks.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "shell/file_chooser.h"
#include "shell/program_entry.h"
#include "tools/fellmor/property_pages.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/scene_view/dialog_fields.h"
#include "tools/scene_view/dialog_sliders.h"

namespace {

// The fields of a type as its sheet's pages edit them.
OBJECT_FIELDS FieldsOf(OBJECT_TYPE* t) {
    return {&t->flags,
            &t->visibilityClass,
            &t->animationSpeed,
            nullptr,
            t->rotation,
            t->scale,
            t->spin,
            &t->lodMode,
            &t->lodBias,
            &t->physicsMode,
            &t->hoverHeight,
            &t->collisionBottom,
            &t->collisionTop,
            &t->collisionRadius,
            nullptr,
            nullptr,
            nullptr};
}

// The fields of a placed object, which also has a location, event names and engine objects that
// follow its orientation.
OBJECT_FIELDS FieldsOf(OBJECT_INSTANCE* i) {
    return {&i->flags,
            &i->visibilityClass,
            &i->animationSpeed,
            i->position,
            i->rotation,
            i->scale,
            i->spin,
            &i->lodMode,
            &i->lodBias,
            &i->physicsMode,
            &i->hoverHeight,
            &i->collisionBottom,
            &i->collisionTop,
            &i->collisionRadius,
            i->eventName,
            i->eventTag,
            i};
}

// Texts are read back with at most this many characters: orientation and speed, physics.
constexpr int kShortNumber = 18;
constexpr int kLongNumber = 30;
constexpr int kPhysicsField = 12;
constexpr int kEventName = 31;

const OBJECT_FIELDS* PageFields(HWND page) {
    return (const OBJECT_FIELDS*)GetWindowLongPtr(page, DWLP_USER);
}

// Keeps the page's fields (from its description) for its later messages.
void KeepPageFields(HWND page, LPARAM lParam) {
    const PROPSHEETPAGE* description = (const PROPSHEETPAGE*)lParam;
    SetWindowLongPtr(page, DWLP_USER, description ? description->lParam : 0);
}

// A number field over one value of the record (a field at offset 0 of the value), typing
// `typed` characters and reading `read`. Values beyond INSTANCE_VALUE_LIMIT are refused, as they
// are in a level file; a scale must be above 0, since 0 or less makes the object vanish.
#define SHEET_NUMBER(id, name, shown, typed, read, lowest, above)                                  \
    {                                                                                              \
        .control = id, .kind = FIELD_REAL, .offset = 0, .label = name, .format = shown,            \
        .low = lowest, .high = INSTANCE_VALUE_LIMIT, .aboveLow = above, .limit = typed,            \
        .readLimit = read                                                                          \
    }
#define SHEET_REAL(id, name, shown, typed, read)                                                   \
    SHEET_NUMBER(id, name, shown, typed, read, -INSTANCE_VALUE_LIMIT, false)

// An event name or tag of a placed object.
constexpr DIALOG_FIELD EventText(int id) {
    return {.control = id,
            .kind = FIELD_TEXT,
            .offset = 0,
            .size = 32,
            .limit = kEventName,
            .readLimit = kEventName};
}

constexpr DIALOG_FIELD kSpeedField =
    SHEET_REAL(IDC_ANIMATION_SPEED, "Speed", "%5.2f", kShortNumber, kShortNumber);
constexpr DIALOG_FIELD kBiasField =
    SHEET_REAL(IDC_LOD_BIAS, "Bias Value", "%f", kShortNumber, kShortNumber);
// The orientation rows: location (entities only), rotation, scale and spin.
#define ORIENTATION_REAL(id, name) SHEET_REAL(id, name, "%5.2f", kShortNumber, kShortNumber)
#define SCALE_REAL(id, name) SHEET_NUMBER(id, name, "%5.2f", kShortNumber, kShortNumber, 0, true)
constexpr DIALOG_FIELD kOrientationFields[4][3] = {
    {ORIENTATION_REAL(IDC_LOCATION_X, "Location X"), ORIENTATION_REAL(IDC_LOCATION_Y, "Location Y"),
     ORIENTATION_REAL(IDC_LOCATION_Z, "Location Z")},
    {ORIENTATION_REAL(IDC_ROTATION_X, "Rotation X"), ORIENTATION_REAL(IDC_ROTATION_Y, "Rotation Y"),
     ORIENTATION_REAL(IDC_ROTATION_Z, "Rotation Z")},
    {SCALE_REAL(IDC_SCALE_X, "Scale X"), SCALE_REAL(IDC_SCALE_Y, "Scale Y"),
     SCALE_REAL(IDC_SCALE_Z, "Scale Z")},
    {ORIENTATION_REAL(IDC_SPIN_X, "Spin Rotation X"),
     ORIENTATION_REAL(IDC_SPIN_Y, "Spin Rotation Y"),
     ORIENTATION_REAL(IDC_SPIN_Z, "Spin Rotation Z")},
};
// Physics fields take fewer characters than they read back.
#define PHYSICS_REAL(id, name) SHEET_REAL(id, name, "%f", kPhysicsField, kLongNumber)
constexpr DIALOG_FIELD kPhysicsFields[] = {
    PHYSICS_REAL(IDC_HOVER_HEIGHT, "Hover Height"),
    PHYSICS_REAL(IDC_COLLISION_RADIUS, "Collision Radius"),
    PHYSICS_REAL(IDC_TOP_HEIGHT, "Top Height"),
    PHYSICS_REAL(IDC_BOTTOM_HEIGHT, "Bottom Height"),
};
static_assert(DialogFieldValid(kSpeedField) && DialogFieldValid(kBiasField) &&
              DialogFieldsValid(kOrientationFields[0]) &&
              DialogFieldsValid(kOrientationFields[1]) &&
              DialogFieldsValid(kOrientationFields[2]) &&
              DialogFieldsValid(kOrientationFields[3]) && DialogFieldsValid(kPhysicsFields) &&
              DialogFieldValid(EventText(IDC_EVENT_NAME)));

// A number field of a page and the value of the record it edits.
struct PAGE_NUMBER {
    DIALOG_FIELD field;
    float* value;
};
// The most numbers a page has: the entity's orientation page.
constexpr int kMostPageNumbers = 12;

// Reads a page's numbers through their fields, all into copies first: the control of the first
// that is refused, with the reason in `refusal`, or 0. Only when none is refused and `store` is
// set do the values take the copies.
int ReadPageNumbers(HWND page, const PAGE_NUMBER* numbers, int count, bool store,
                    std::string* refusal) {
    float values[kMostPageNumbers];
    for (int i = 0; i < count; ++i) {
        values[i] = *numbers[i].value;
        if (!ReadDialogField(page, numbers[i].field, &values[i], refusal))
            return numbers[i].field.control;
    }
    if (store)
        for (int i = 0; i < count; ++i) *numbers[i].value = values[i];
    return 0;
}

// Tells the user what is wrong with a field and puts the cursor into it.
void TellFieldProblem(HWND page, int id, const std::string& problem) {
    char caption[64] = "";
    GetWindowText(GetParent(page), caption, sizeof caption);
    MessageBox(page, problem.c_str(), caption[0] ? caption : "Properties",
               MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(page, id));
}

bool Checked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void SetFlag(uint16_t* flags, uint16_t bit, bool on) {
    *flags = on ? (uint16_t)(*flags | bit) : (uint16_t)(*flags & ~bit);
}

// Tells the sheet to go on with its default answer to a notification.
INT_PTR Answer(HWND page, LONG_PTR result) {
    SetWindowLongPtr(page, DWLP_MSGRESULT, result);
    return TRUE;
}

// The code of a sheet notification, or 0 for another message.
UINT SheetNotification(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? ((const NMHDR*)lParam)->code : 0;
}

// ---- file choosers ----

// Runs the chooser and keeps the chosen file's upper-cased name and extension.
int ChooseTypeFileName(HWND owner, char* fileName, const char* title, const char* pattern,
                       const char* filter, char* folder) {
    char file[MAX_PATH] = {};
    snprintf(file, 256, "%s", pattern);
    // The chooser moves into the folder it was left in; the editor's folder stays.
    char kept[MAX_PATH] = {};
    GetCurrentDirectory(sizeof kept, kept);
    const bool chosen = ChooseFile(owner, file, title, filter) && file[0];
    if (kept[0]) SetCurrentDirectory(kept);
    if (!chosen) return 0;
    const char* slash = strrchr(file, '/');
    const char* backslash = strrchr(file, '\\');
    const char* name = slash > backslash ? slash : backslash;
    name = name ? name + 1 : file;
    char upper[MAX_PATH];
    size_t n = 0;
    for (const char* p = name; *p && n + 1 < sizeof upper; ++p)
        upper[n++] = (char)toupper((unsigned char)*p);
    upper[n] = 0;
    // The loaders look a type's files up by this name: a cut name would be another file.
    if (n > 31 || n == 0) {
        char text[400];
        snprintf(text, sizeof text,
                 "The file name %s is %zu characters long; a type's file names can have at most "
                 "31 characters.\nThe type keeps its file.",
                 upper, n);
        MessageBox(owner, text, title, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    memcpy(fileName, upper, n + 1);
    if (folder) {
        const size_t length = (size_t)(name - file);
        snprintf(folder, MAX_PATH, "%.*s", (int)length, file);
        if (!folder[0]) snprintf(folder, MAX_PATH, ".");
    }
    return 1;
}

// ---- the type's files ----

// One file button of the type sheet: the button, the field that shows the name, the slot of the
// type's file names and the chooser's title.
struct TYPE_FILE_BUTTON {
    int button;
    int label;
    int slot;
    const char* title;
};
constexpr TYPE_FILE_BUTTON kTypeFileButtons[] = {
    {IDC_CHOOSE_MESH_FILE, IDC_MESH_FILE_NAME, TYPE_FILE_LOD1, "Choose Mesh File"},
    {IDC_CHOOSE_ICON_FILE, IDC_ICON_FILE_NAME, TYPE_FILE_ICON, "Choose Icon File"},
    {IDC_CHOOSE_SHADOW_FILE, IDC_SHADOW_FILE_NAME, TYPE_FILE_SHADOW, "Choose Shadow File"},
    {IDC_CHOOSE_COLLISION_FILE, IDC_COLLISION_FILE_NAME, TYPE_FILE_COLLISION,
     "Choose Collision File"},
    {IDC_CHOOSE_LOD2_MESH, IDC_LOD2_FILE_NAME, 1, "Choose LOD Mesh File"},
    {IDC_CHOOSE_LOD3_MESH, IDC_LOD3_FILE_NAME, 2, "Choose LOD Mesh File"},
    {IDC_CHOOSE_LOD4_MESH, IDC_LOD4_FILE_NAME, 3, "Choose LOD Mesh File"},
    {IDC_CHOOSE_LOD5_MESH, IDC_LOD5_FILE_NAME, 4, "Choose LOD Mesh File"},
};

const TYPE_FILE_BUTTON* FindTypeFileButton(int id) {
    for (const TYPE_FILE_BUTTON& b : kTypeFileButtons)
        if (b.button == id) return &b;
    return nullptr;
}

// The slot of the type's loaded objects that a file slot fills.
ZD_OBJECT** LoadedObjectSlot(OBJECT_TYPE* type, int slot) {
    if (slot >= 0 && slot < TYPE_LOD_MESHES) return &type->lodMeshes[slot];
    if (slot == TYPE_FILE_ICON) return &type->iconSprite;
    if (slot == TYPE_FILE_SHADOW) return &type->shadowMesh;
    return &type->collisionMesh;
}

void LoadTypeFile(OBJECT_TYPE* type, int slot) {
    if (slot >= 0 && slot < TYPE_LOD_MESHES)
        LoadTypeLodMesh(type, slot);
    else if (slot == TYPE_FILE_ICON)
        LoadTypeIcon(type);
    else if (slot == TYPE_FILE_SHADOW)
        LoadTypeShadowMesh(type);
    else
        LoadTypeCollisionMesh(type);
}

// Loads a newly chosen file of the type from the folder it was chosen in. The instances of the
// type get entities of the new objects before the old ones are freed, since their entities show
// LOD meshes and the icon. A file that does not load leaves the type as it was, and the user is
// told. True when the new file is in use.
bool ReplaceTypeFile(HWND page, OBJECT_TYPE* type, int slot, const char* name, const char* folder,
                     const char* title) {
    char oldName[32];
    memcpy(oldName, type->fileNames[slot], sizeof oldName);
    const uint16_t oldFlags = type->flags;
    ZD_OBJECT** loaded = LoadedObjectSlot(type, slot);
    ZD_OBJECT* oldObject = *loaded;
    ZD_ENTITY* oldIconEntity = type->iconEntity;
    *loaded = nullptr;
    if (slot == TYPE_FILE_ICON) type->iconEntity = nullptr;
    snprintf(type->fileNames[slot], sizeof type->fileNames[slot], "%s", name);

    char kept[MAX_PATH] = {};
    GetCurrentDirectory(sizeof kept, kept);
    const bool entered = folder && folder[0] && SetCurrentDirectory(folder);
    LoadTypeFile(type, slot);
    if (entered) SetCurrentDirectory(kept);

    // A character or BSP package named as LOD mesh 1 loads no mesh: the type only notes its kind.
    const char* first = type->fileNames[TYPE_FILE_LOD1];
    const bool package = slot < TYPE_LOD_MESHES && (IsCharacterFile(first) || IsBspFile(first));
    if (!*loaded && !package) {
        *loaded = oldObject;
        if (slot == TYPE_FILE_ICON) type->iconEntity = oldIconEntity;
        memcpy(type->fileNames[slot], oldName, sizeof oldName);
        type->flags = oldFlags;
        char text[400];
        snprintf(text, sizeof text, "The file %s could not be loaded as %s.\nThe type keeps %s.",
                 name, slot == TYPE_FILE_ICON ? "an icon" : "a mesh",
                 oldName[0] ? oldName : "no file");
        MessageBox(page, text, title, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (slot < TYPE_LOD_MESHES || slot == TYPE_FILE_ICON) RebuildTypeInstances(type);
    // Types of one package share their LOD meshes and icons.
    if (slot < TYPE_LOD_MESHES)
        ReleaseTypeMesh(oldObject);
    else if (slot == TYPE_FILE_ICON)
        ReleaseTypeIcon(oldObject, oldIconEntity);
    else
        ZD_FreeObject(oldObject);
    return true;
}

void ChooseTypeFile(HWND page, OBJECT_TYPE* type, const TYPE_FILE_BUTTON& b) {
    char name[32];
    memcpy(name, type->fileNames[b.slot], sizeof name);
    name[31] = 0;
    char folder[MAX_PATH] = {};
    const int chosen = b.slot == TYPE_FILE_ICON ? ChooseIconFileName(page, name, b.title, folder)
                                                : ChooseMeshFileName(page, name, b.title, folder);
    // A cancelled chooser keeps the type's file and what was loaded of it.
    if (!chosen) return;
    ReplaceTypeFile(page, type, b.slot, name, folder, b.title);
    SetDlgItemText(page, b.label, type->fileNames[b.slot]);
}

void ShowTypeFileNames(HWND page, const OBJECT_TYPE* type) {
    for (const TYPE_FILE_BUTTON& b : kTypeFileButtons)
        if (GetDlgItem(page, b.label)) SetDlgItemText(page, b.label, type->fileNames[b.slot]);
}

// ---- Display ----

void InitDisplayPage(HWND page, const OBJECT_FIELDS& f) {
    const uint16_t flags = *f.flags;
    CheckDlgButton(page, IDC_OBJECT_HIDDEN, (flags & OBJECT_HIDDEN) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_OBJECT_HARDWARE_TNL,
                   (flags & OBJECT_HARDWARE_TNL) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_OBJECT_ANIMATE,
                   (flags & OBJECT_ANIMATE) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_OBJECT_OUTDOORS,
                   (*f.visibilityClass & VISIBLE_OUTDOORS) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_OBJECT_INDOORS,
                   (*f.visibilityClass & VISIBLE_INDOORS) ? BST_CHECKED : BST_UNCHECKED);
    const int shadow = (flags & OBJECT_SHADOW_NONE)      ? IDC_SHADOW_NONE
                       : (flags & OBJECT_SHADOW_DYNAMIC) ? IDC_SHADOW_DYNAMIC
                                                         : IDC_SHADOW_STATIC;
    CheckRadioButton(page, IDC_SHADOW_NONE, IDC_SHADOW_STATIC, shadow);
    // A type has no event names: its page shows the fields unused.
    const bool events = f.eventName != nullptr;
    for (int id : {IDC_EVENT_NAME, IDC_EVENT_TAG}) {
        SendDlgItemMessage(page, id, EM_LIMITTEXT, kEventName, 0);
        EnableWindow(GetDlgItem(page, id), events);
    }
    if (events) {
        ShowDialogField(page, EventText(IDC_EVENT_NAME), f.eventName);
        ShowDialogField(page, EventText(IDC_EVENT_TAG), f.eventTag);
    }
}

void ApplyDisplayPage(HWND page, const OBJECT_FIELDS& f) {
    SetFlag(f.flags, OBJECT_HIDDEN, Checked(page, IDC_OBJECT_HIDDEN));
    SetFlag(f.flags, OBJECT_HARDWARE_TNL, Checked(page, IDC_OBJECT_HARDWARE_TNL));
    SetFlag(f.flags, OBJECT_ANIMATE, Checked(page, IDC_OBJECT_ANIMATE));
    uint8_t visibility = (uint8_t)(*f.visibilityClass & ~(VISIBLE_OUTDOORS | VISIBLE_INDOORS));
    if (Checked(page, IDC_OBJECT_OUTDOORS)) visibility |= VISIBLE_OUTDOORS;
    if (Checked(page, IDC_OBJECT_INDOORS)) visibility |= VISIBLE_INDOORS;
    *f.visibilityClass = visibility;
    // Exactly one shadow kind.
    const uint16_t shadow = Checked(page, IDC_SHADOW_NONE)      ? OBJECT_SHADOW_NONE
                            : Checked(page, IDC_SHADOW_DYNAMIC) ? OBJECT_SHADOW_DYNAMIC
                                                                : OBJECT_SHADOW_STATIC;
    *f.flags &= (uint16_t) ~(OBJECT_SHADOW_NONE | OBJECT_SHADOW_DYNAMIC | OBJECT_SHADOW_STATIC);
    *f.flags |= shadow;
    // Names take any text.
    if (f.eventName) {
        std::string none;
        ReadDialogField(page, EventText(IDC_EVENT_NAME), f.eventName, &none);
        ReadDialogField(page, EventText(IDC_EVENT_TAG), f.eventTag, &none);
    }
}

int DisplayNumbers(const OBJECT_FIELDS& f, PAGE_NUMBER* numbers) {
    numbers[0] = {kSpeedField, f.animationSpeed};
    return 1;
}

// ---- Orientation ----

constexpr int kLocationFields[3] = {IDC_LOCATION_X, IDC_LOCATION_Y, IDC_LOCATION_Z};
constexpr int kRotationFields[3] = {IDC_ROTATION_X, IDC_ROTATION_Y, IDC_ROTATION_Z};
constexpr int kScaleFields[3] = {IDC_SCALE_X, IDC_SCALE_Y, IDC_SCALE_Z};
constexpr int kSpinFields[3] = {IDC_SPIN_X, IDC_SPIN_Y, IDC_SPIN_Z};

// The page's rows with the record's values they show; a type has no location.
int OrientationNumbers(const OBJECT_FIELDS& f, PAGE_NUMBER* numbers) {
    float* rows[4] = {f.position, f.rotation, f.scale, f.spin};
    int n = 0;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3 && rows[r]; ++k)
            numbers[n++] = {kOrientationFields[r][k], &rows[r][k]};
    return n;
}

// The instance's engine object takes the new place, turn and scale at once; spin is only kept.
void PlaceInstanceObject(OBJECT_INSTANCE* instance) {
    const float* p = instance->position;
    const float* r = instance->rotation;
    if ((instance->flags & OBJECT_CHARACTER) && instance->character) {
        CHR_SetCharacterPosition(instance->character, p[0], p[1], p[2]);
        CHR_SetCharacterRotation(instance->character, r[0], r[1], r[2]);
    } else if ((instance->flags & OBJECT_BSP) && instance->bspEntity) {
        BSP_ENTITY* e = instance->bspEntity;
        memcpy(e->position, p, sizeof e->position);
        memcpy(e->rotation, r, sizeof e->rotation);
        SetBspEntityScale(e, instance->scale[0]);
    } else if (ZD_ENTITY* e = instance->meshEntity) {
        ZD_SetEntityPosition(e, p[0], p[1], p[2]);
        ZD_SetEntityRotation(e, r[0], r[1], r[2]);
        ZD_SetEntityScale(e, instance->scale[0], instance->scale[1], instance->scale[2]);
    }
}

void InitOrientationPage(HWND, const OBJECT_FIELDS&) {}

void ApplyOrientationPage(HWND, const OBJECT_FIELDS& f) {
    if (f.instance) PlaceInstanceObject(f.instance);
}

// ---- Level of Detail ----

void InitLevelOfDetailPage(HWND page, const OBJECT_FIELDS& f) {
    const int mode = *f.lodMode == LOD_NONE    ? IDC_LOD_MODE_NONE
                     : *f.lodMode == LOD_FIXED ? IDC_LOD_MODE_FIXED
                                               : IDC_LOD_MODE_DYNAMIC;
    CheckRadioButton(page, IDC_LOD_MODE_NONE, IDC_LOD_MODE_DYNAMIC, mode);
    if (!f.instance && CurrentObjectType) ShowTypeFileNames(page, CurrentObjectType);
}

int LevelOfDetailNumbers(const OBJECT_FIELDS& f, PAGE_NUMBER* numbers) {
    numbers[0] = {kBiasField, f.lodBias};
    return 1;
}

void ApplyLevelOfDetailPage(HWND page, const OBJECT_FIELDS& f) {
    *f.lodMode = Checked(page, IDC_LOD_MODE_NONE)    ? LOD_NONE
                 : Checked(page, IDC_LOD_MODE_FIXED) ? LOD_FIXED
                                                     : LOD_DYNAMIC;
}

// ---- Physics ----

int PhysicsNumbers(const OBJECT_FIELDS& f, PAGE_NUMBER* numbers) {
    float* values[] = {f.hoverHeight, f.collisionRadius, f.collisionTop, f.collisionBottom};
    for (int i = 0; i < 4; ++i) numbers[i] = {kPhysicsFields[i], values[i]};
    return 4;
}

void InitPhysicsPage(HWND page, const OBJECT_FIELDS& f) {
    const int mode = *f.physicsMode;
    if (mode >= PHYSICS_NONE && mode <= PHYSICS_BOUNCE)
        CheckRadioButton(page, IDC_PHYSICS_NONE, IDC_PHYSICS_BOUNCE, IDC_PHYSICS_NONE + mode);
    CheckDlgButton(page, IDC_DISABLE_COLLISION,
                   (*f.flags & OBJECT_NO_COLLISION) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_SOLID_COLLISION,
                   (*f.flags & OBJECT_COLLISION_SOLID) ? BST_CHECKED : BST_UNCHECKED);
}

void ApplyPhysicsPage(HWND page, const OBJECT_FIELDS& f) {
    // A mode outside the six shows no button; it stays until one is chosen.
    for (int mode = PHYSICS_NONE; mode <= PHYSICS_BOUNCE; ++mode)
        if (Checked(page, IDC_PHYSICS_NONE + mode)) *f.physicsMode = mode;
    SetFlag(f.flags, OBJECT_NO_COLLISION, Checked(page, IDC_DISABLE_COLLISION));
    SetFlag(f.flags, OBJECT_COLLISION_SOLID, Checked(page, IDC_SOLID_COLLISION));
}

// ---- Custom Data ----

// The token of a line, when the instance has a block holding its value; else null.
const PARAMETER_TOKEN* LineToken(const OBJECT_INSTANCE* instance, int line) {
    const OBJECT_TYPE* type = instance ? instance->type : nullptr;
    if (!type || !instance->parameterBlock || !type->parameterTokens || line < 0 ||
        line >= type->parameterTokenCount ||
        terrainEditor.customDataBlock.size() != (size_t)type->parameterBlockSize)
        return nullptr;
    const PARAMETER_TOKEN* token = &type->parameterTokens[line];
    const PARAMETER_CHUNK_LAYOUT* layout = FindParameterKind(token->kind);
    if (!layout || token->offset < 0 ||
        (int64_t)token->offset + layout->slotSize > type->parameterBlockSize)
        return nullptr;
    return token;
}

// A value as the list and the edit field show it.
std::string ValueText(const PARAMETER_TOKEN& token) {
    const uint8_t* value = terrainEditor.customDataBlock.data() + token.offset;
    char text[160];
    if (token.kind == PARAMETER_INTEGER) {
        int32_t v;
        memcpy(&v, value, 4);
        snprintf(text, sizeof text, "%i", (int)v);
    } else if (token.kind == PARAMETER_FLOAT) {
        float v;
        memcpy(&v, value, 4);
        snprintf(text, sizeof text, "%f", (double)v);
    } else {
        const int size =
            token.kind == PARAMETER_STRING ? PARAMETER_STRING_SIZE : PARAMETER_NODE_SIZE;
        snprintf(text, sizeof text, "%.*s", (int)strnlen((const char*)value, (size_t)size - 1),
                 (const char*)value);
    }
    return text;
}

constexpr const char* kKindNames[5] = {"", "INTEGER", "FLOAT", "STRING", "NODE"};

// The characters a value of the kind keeps: what its slot holds and the level file stores
// (a node keeps 60 bytes in the file, fewer than its slot).
int ValueCharacters(int kind) {
    if (kind == PARAMETER_INTEGER || kind == PARAMETER_FLOAT) return kShortNumber;
    const PARAMETER_CHUNK_LAYOUT* layout = FindParameterKind(kind);
    const int slot = layout ? layout->slotSize - 1 : 0;
    return layout && layout->valueSize < slot ? layout->valueSize : slot;
}

void FillCustomDataList(HWND page, const OBJECT_INSTANCE* instance) {
    SendDlgItemMessage(page, IDC_CUSTOM_ITEMS, LB_RESETCONTENT, 0, 0);
    const OBJECT_TYPE* type = instance ? instance->type : nullptr;
    if (!type || !instance->parameterBlock) return;
    for (int line = 0; line < type->parameterTokenCount; ++line) {
        const PARAMETER_TOKEN* token = LineToken(instance, line);
        if (!token) break;
        char name[32];
        snprintf(name, sizeof name, "%.31s", token->name);
        const std::string text =
            std::string(name) + " : " + ValueText(*token) + " (" + kKindNames[token->kind] + ")";
        SendDlgItemMessage(page, IDC_CUSTOM_ITEMS, LB_ADDSTRING, 0, (LPARAM)text.c_str());
    }
    SendDlgItemMessage(page, IDC_CUSTOM_ITEMS, LB_SETCURSEL, (WPARAM)terrainEditor.customDataLine,
                       0);
}

// The edit field over the token's value in the page's copy of the parameter block, as its kind
// shows and takes it; `name` holds the label and lives as long as the field.
DIALOG_FIELD CustomValueField(const PARAMETER_TOKEN& token, char (&name)[32]) {
    snprintf(name, sizeof name, "%.31s", token.name);
    const int characters = ValueCharacters(token.kind);
    DIALOG_FIELD field = {.control = IDC_CUSTOM_VALUE,
                          .kind = FIELD_TEXT,
                          .offset = (size_t)token.offset,
                          .label = name,
                          .limit = characters,
                          .readLimit = characters};
    if (token.kind == PARAMETER_INTEGER) {
        field.kind = FIELD_INTEGER;
        field.low = DIALOG_INT32_LOW;
        field.high = DIALOG_INT32_HIGH;
    } else if (token.kind == PARAMETER_FLOAT) {
        field.kind = FIELD_REAL;
        field.format = "%f";
        field.low = -DIALOG_FLOAT_MAX;
        field.high = DIALOG_FLOAT_MAX;
    } else {
        field.size = token.kind == PARAMETER_STRING ? PARAMETER_STRING_SIZE : PARAMETER_NODE_SIZE;
    }
    return field;
}

void ShowCustomValue(HWND page, const OBJECT_INSTANCE* instance) {
    const PARAMETER_TOKEN* token = LineToken(instance, terrainEditor.customDataLine);
    if (!token) return;
    char name[32];
    ShowDialogField(page, CustomValueField(*token, name), terrainEditor.customDataBlock.data());
}

// Reads the edit field into the current line's value in the page's copy of the block (into a
// scratch copy when `store` is not set). False, after telling the user and storing nothing,
// when the parameter cannot take it.
bool ReadCustomValue(HWND page, OBJECT_INSTANCE* instance, bool store) {
    const PARAMETER_TOKEN* token = LineToken(instance, terrainEditor.customDataLine);
    if (!token) return true;
    char name[32];
    const DIALOG_FIELD field = CustomValueField(*token, name);
    std::vector<uint8_t> scratch;
    uint8_t* block = terrainEditor.customDataBlock.data();
    if (!store) {
        scratch = terrainEditor.customDataBlock;
        block = scratch.data();
    }
    std::string refusal;
    if (ReadDialogField(page, field, block, &refusal)) return true;
    TellFieldProblem(page, IDC_CUSTOM_VALUE, refusal);
    return false;
}

// The edit field into the current line's value, then the list shows it. False, after telling
// the user and storing nothing, when the field holds no value the parameter can take.
bool StoreCustomValue(HWND page, OBJECT_INSTANCE* instance) {
    if (!ReadCustomValue(page, instance, true)) return false;
    if (LineToken(instance, terrainEditor.customDataLine)) FillCustomDataList(page, instance);
    return true;
}

void InitCustomDataPage(HWND page, const OBJECT_FIELDS& f) {
    terrainEditor.customDataLine = 0;
    const OBJECT_INSTANCE* instance = f.instance;
    const OBJECT_TYPE* type = instance ? instance->type : nullptr;
    if (type && instance->parameterBlock && type->parameterBlockSize > 0)
        terrainEditor.customDataBlock.assign(instance->parameterBlock,
                                             instance->parameterBlock + type->parameterBlockSize);
    else
        terrainEditor.customDataBlock.clear();
    FillCustomDataList(page, f.instance);
    ShowCustomValue(page, f.instance);
}

// ---- pages and sheets ----

// A page procedure of the shared kind: fill on creation, write back on OK. Its number fields
// (`numbers` lists them) are shown and read through their table: a page holding a number its
// record cannot take is not left and writes nothing, the user being told which field and why.
INT_PTR SharedPage(HWND page, UINT message, LPARAM lParam, void (*init)(HWND, const OBJECT_FIELDS&),
                   void (*apply)(HWND, const OBJECT_FIELDS&),
                   int (*numbers)(const OBJECT_FIELDS&, PAGE_NUMBER*)) {
    PAGE_NUMBER list[kMostPageNumbers];
    if (message == WM_INITDIALOG) {
        KeepPageFields(page, lParam);
        if (const OBJECT_FIELDS* f = PageFields(page)) {
            init(page, *f);
            const int count = numbers(*f, list);
            for (int i = 0; i < count; ++i) ShowDialogField(page, list[i].field, list[i].value);
        }
        return TRUE;
    }
    const UINT notification = SheetNotification(message, lParam);
    if (notification != PSN_APPLY && notification != PSN_KILLACTIVE) return FALSE;
    const OBJECT_FIELDS* f = PageFields(page);
    const int count = f ? numbers(*f, list) : 0;
    std::string problem;
    const int wrong = ReadPageNumbers(page, list, count, false, &problem);
    if (wrong) TellFieldProblem(page, wrong, problem);
    if (notification == PSN_KILLACTIVE) return Answer(page, wrong ? TRUE : FALSE);
    if (wrong) return Answer(page, PSNRET_INVALID);
    ReadPageNumbers(page, list, count, true, &problem);
    if (f) apply(page, *f);
    return Answer(page, PSNRET_NOERROR);
}

constexpr DWORD kPageStyle = DS_CONTROL | WS_CHILD | WS_CAPTION;
// The pages are wide enough for the entity sheet's six tabs to show whole, icons and titles.
constexpr short kPageWidth = 350, kPageHeight = 160;

// The template of one page of the sheets.
constexpr ZdDialogTemplate PropertyPage(int id, const char* title,
                                        std::span<const ZdDialogItem> items) {
    return {id, kPageStyle, 0, 0, 0, kPageWidth, kPageHeight, title, "MS Sans Serif", 8, items};
}
constexpr DWORD kNameStyle = SS_LEFTNOWORDWRAP | SS_SUNKEN;

constexpr ZdDialogItem kTypeFilesItems[] = {
    DlgLText("Object Name:", IDC_STATIC, 7, 10, 50, 8),
    DlgEditText(IDC_OBJECT_NAME, 62, 8, 100, 12, ES_AUTOHSCROLL | ES_READONLY),
    DlgGroupBox("Files", IDC_STATIC, 7, 28, 226, 104),
    DlgPushButton("Choose Mesh File", IDC_CHOOSE_MESH_FILE, 14, 42, 90, 14),
    DlgLText("", IDC_MESH_FILE_NAME, 110, 45, 116, 10, kNameStyle),
    DlgPushButton("Choose Icon File", IDC_CHOOSE_ICON_FILE, 14, 64, 90, 14),
    DlgLText("", IDC_ICON_FILE_NAME, 110, 67, 116, 10, kNameStyle),
    DlgPushButton("Choose Shadow File", IDC_CHOOSE_SHADOW_FILE, 14, 86, 90, 14),
    DlgLText("", IDC_SHADOW_FILE_NAME, 110, 89, 116, 10, kNameStyle),
    DlgPushButton("Choose Collision File", IDC_CHOOSE_COLLISION_FILE, 14, 108, 90, 14),
    DlgLText("", IDC_COLLISION_FILE_NAME, 110, 111, 116, 10, kNameStyle),
};

constexpr ZdDialogItem kEntityFilesItems[] = {
    DlgLText("Entity Name:", IDC_STATIC, 7, 10, 60, 8),
    DlgLText("", IDC_ENTITY_NAME, 72, 9, 150, 10, kNameStyle),
    DlgGroupBox("Files", IDC_STATIC, 7, 28, 226, 92),
    DlgLText("Mesh File:", IDC_STATIC, 14, 43, 56, 8),
    DlgLText("", IDC_MESH_FILE_NAME, 72, 42, 150, 10, kNameStyle),
    DlgLText("Icon File:", IDC_STATIC, 14, 62, 56, 8),
    DlgLText("", IDC_ICON_FILE_NAME, 72, 61, 150, 10, kNameStyle),
    DlgLText("Shadow File:", IDC_STATIC, 14, 81, 56, 8),
    DlgLText("", IDC_SHADOW_FILE_NAME, 72, 80, 150, 10, kNameStyle),
    DlgLText("Collision File:", IDC_STATIC, 14, 100, 56, 8),
    DlgLText("", IDC_COLLISION_FILE_NAME, 72, 99, 150, 10, kNameStyle),
};

constexpr ZdDialogItem kDisplayItems[] = {
    DlgAutoCheckBox("Hidden", IDC_OBJECT_HIDDEN, 14, 10, 100, 10),
    DlgAutoCheckBox("Can use D3D Pipeline", IDC_OBJECT_HARDWARE_TNL, 14, 24, 100, 10),
    DlgAutoCheckBox("Play Animation", IDC_OBJECT_ANIMATE, 14, 38, 100, 10),
    DlgLText("Speed:", IDC_STATIC, 124, 39, 30, 8),
    DlgEditText(IDC_ANIMATION_SPEED, 158, 37, 50, 12, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Visible outdoors", IDC_OBJECT_OUTDOORS, 14, 52, 100, 10),
    DlgAutoCheckBox("Visible indoors", IDC_OBJECT_INDOORS, 14, 66, 100, 10),
    DlgGroupBox("Shadow", IDC_STATIC, 7, 82, 226, 26),
    DlgAutoRadioButton("None", IDC_SHADOW_NONE, 14, 93, 50, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Dynamic", IDC_SHADOW_DYNAMIC, 80, 93, 50, 10),
    DlgAutoRadioButton("Static", IDC_SHADOW_STATIC, 146, 93, 50, 10),
    DlgGroupBox("Event", IDC_STATIC, 7, 112, 226, 44),
    DlgLText("Event: Name:", IDC_STATIC, 14, 125, 50, 8),
    DlgEditText(IDC_EVENT_NAME, 68, 123, 150, 12, ES_AUTOHSCROLL | WS_GROUP),
    DlgLText("Event Tag:", IDC_STATIC, 14, 141, 50, 8),
    DlgEditText(IDC_EVENT_TAG, 68, 139, 150, 12, ES_AUTOHSCROLL),
};

// The orientation rows; the location row only on the entity's page.
#define ORIENTATION_ROW_ITEMS(label, y, ids)                                                       \
    DlgLText(label, IDC_STATIC, 14, (y) + 2, 52, 8),                                               \
        DlgLText("X:", IDC_STATIC, 70, (y) + 2, 8, 8),                                             \
        DlgEditText(ids[0], 79, y, 40, 12, ES_AUTOHSCROLL),                                        \
        DlgLText("Y:", IDC_STATIC, 124, (y) + 2, 8, 8),                                            \
        DlgEditText(ids[1], 133, y, 40, 12, ES_AUTOHSCROLL),                                       \
        DlgLText("Z:", IDC_STATIC, 178, (y) + 2, 8, 8),                                            \
        DlgEditText(ids[2], 187, y, 40, 12, ES_AUTOHSCROLL)

constexpr ZdDialogItem kTypeOrientationItems[] = {
    ORIENTATION_ROW_ITEMS("Rotation", 12, kRotationFields),
    ORIENTATION_ROW_ITEMS("Scale", 32, kScaleFields),
    ORIENTATION_ROW_ITEMS("Spin Rotation", 52, kSpinFields),
};

constexpr ZdDialogItem kEntityOrientationItems[] = {
    ORIENTATION_ROW_ITEMS("Location", 12, kLocationFields),
    ORIENTATION_ROW_ITEMS("Rotation", 32, kRotationFields),
    ORIENTATION_ROW_ITEMS("Scale", 52, kScaleFields),
    ORIENTATION_ROW_ITEMS("Spin Rotation", 72, kSpinFields),
};
#undef ORIENTATION_ROW_ITEMS

#define LOD_MODE_ITEMS                                                                             \
    DlgGroupBox("Mode", IDC_STATIC, 7, 5, 226, 26),                                                \
        DlgAutoRadioButton("None", IDC_LOD_MODE_NONE, 14, 16, 50, 10, WS_GROUP | WS_TABSTOP),      \
        DlgAutoRadioButton("Fixed", IDC_LOD_MODE_FIXED, 80, 16, 50, 10),                           \
        DlgAutoRadioButton("Dynamic", IDC_LOD_MODE_DYNAMIC, 146, 16, 50, 10),                      \
        DlgLText("Bias Value:", IDC_STATIC, 14, 40, 44, 8),                                        \
        DlgEditText(IDC_LOD_BIAS, 62, 38, 60, 12, ES_AUTOHSCROLL | WS_GROUP)

constexpr ZdDialogItem kTypeLevelOfDetailItems[] = {
    LOD_MODE_ITEMS,
    DlgGroupBox("Meshes", IDC_STATIC, 7, 58, 226, 92),
    DlgPushButton("LOD 1 MESH", IDC_CHOOSE_LOD2_MESH, 14, 70, 70, 14),
    DlgLText("", IDC_LOD2_FILE_NAME, 90, 73, 136, 10, kNameStyle),
    DlgPushButton("LOD 2 MESH", IDC_CHOOSE_LOD3_MESH, 14, 89, 70, 14),
    DlgLText("", IDC_LOD3_FILE_NAME, 90, 92, 136, 10, kNameStyle),
    DlgPushButton("LOD 3 MESH", IDC_CHOOSE_LOD4_MESH, 14, 108, 70, 14),
    DlgLText("", IDC_LOD4_FILE_NAME, 90, 111, 136, 10, kNameStyle),
    DlgPushButton("LOD 4 MESH", IDC_CHOOSE_LOD5_MESH, 14, 127, 70, 14),
    DlgLText("", IDC_LOD5_FILE_NAME, 90, 130, 136, 10, kNameStyle),
};

constexpr ZdDialogItem kEntityLevelOfDetailItems[] = {LOD_MODE_ITEMS};
#undef LOD_MODE_ITEMS

constexpr ZdDialogItem kPhysicsItems[] = {
    DlgGroupBox("Physics", IDC_STATIC, 7, 5, 110, 92),
    DlgAutoRadioButton("None", IDC_PHYSICS_NONE, 14, 17, 98, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Ground", IDC_PHYSICS_NONE + 1, 14, 30, 98, 10),
    DlgAutoRadioButton("Match Ground Slope", IDC_PHYSICS_NONE + 2, 14, 43, 98, 10),
    DlgAutoRadioButton("Float", IDC_PHYSICS_NONE + 3, 14, 56, 98, 10),
    DlgAutoRadioButton("Float with Wave Effect", IDC_PHYSICS_NONE + 4, 14, 69, 98, 10),
    DlgAutoRadioButton("Bounce", IDC_PHYSICS_BOUNCE, 14, 82, 98, 10),
    DlgLText("Hover Height:", IDC_STATIC, 124, 10, 54, 8),
    DlgEditText(IDC_HOVER_HEIGHT, 180, 8, 52, 12, ES_AUTOHSCROLL | WS_GROUP),
    DlgGroupBox("Collision", IDC_STATIC, 122, 28, 111, 92),
    DlgLText("Collision Radius:", IDC_STATIC, 127, 42, 52, 8),
    DlgEditText(IDC_COLLISION_RADIUS, 180, 40, 48, 12, ES_AUTOHSCROLL),
    DlgLText("Top Height:", IDC_STATIC, 127, 58, 52, 8),
    DlgEditText(IDC_TOP_HEIGHT, 180, 56, 48, 12, ES_AUTOHSCROLL),
    DlgLText("Bottom Height:", IDC_STATIC, 127, 74, 52, 8),
    DlgEditText(IDC_BOTTOM_HEIGHT, 180, 72, 48, 12, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Disable Collision", IDC_DISABLE_COLLISION, 127, 90, 100, 10),
    DlgAutoCheckBox("Solid Collision", IDC_SOLID_COLLISION, 127, 104, 100, 10),
};

constexpr ZdDialogItem kCustomDataItems[] = {
    DlgLText("Items:", IDC_STATIC, 7, 7, 40, 8),
    DlgListBox(IDC_CUSTOM_ITEMS, 7, 18, kPageWidth - 14, 110,
               WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT),
    DlgLText("Value:", IDC_STATIC, 7, 136, 30, 8),
    DlgEditText(IDC_CUSTOM_VALUE, 40, 134, kPageWidth - 47, 12, ES_AUTOHSCROLL),
};

} // namespace

extern const ZdDialogTemplate objectPropertyPageTemplates[9] = {
    PropertyPage(IDD_TYPE_FILES, "Files", kTypeFilesItems),
    PropertyPage(IDD_OBJECT_DISPLAY, "Display", kDisplayItems),
    PropertyPage(IDD_TYPE_ORIENTATION, "Orientation", kTypeOrientationItems),
    PropertyPage(IDD_TYPE_LEVEL_OF_DETAIL, "Level of Detail", kTypeLevelOfDetailItems),
    PropertyPage(IDD_OBJECT_PHYSICS, "Physics", kPhysicsItems),
    PropertyPage(IDD_ENTITY_FILES, "Files", kEntityFilesItems),
    PropertyPage(IDD_ENTITY_ORIENTATION, "Orientation", kEntityOrientationItems),
    PropertyPage(IDD_ENTITY_LEVEL_OF_DETAIL, "Level of Detail", kEntityLevelOfDetailItems),
    PropertyPage(IDD_CUSTOM_DATA, "Custom Data", kCustomDataItems),
};

int ChooseMeshFileName(HWND owner, char* fileName, const char* title, char* folder) {
    return ChooseTypeFileName(owner, fileName, title, "*.zdo",
                              "ZDO Files (*.zdo)\0*.zdo\0CHR Files (*.chr)\0*.chr\0\0", folder);
}

int ChooseIconFileName(HWND owner, char* fileName, const char* title, char* folder) {
    return ChooseTypeFileName(owner, fileName, title, "*.pcx",
                              "PCX Files (*.pcx)\0*.pcx\0JPG Files (*.jpg)\0*.jpg\0\0", folder);
}

INT_PTR CALLBACK TypeFilesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    OBJECT_TYPE* type = CurrentObjectType;
    switch (message) {
    case WM_INITDIALOG:
        if (type) {
            SetDlgItemText(page, IDC_OBJECT_NAME, type->name);
            ShowTypeFileNames(page, type);
        }
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && type)
            if (const TYPE_FILE_BUTTON* b = FindTypeFileButton(LOWORD(wParam))) {
                ChooseTypeFile(page, type, *b);
                return TRUE;
            }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK EntityFilesPageProc(HWND page, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    const OBJECT_INSTANCE* instance = CurrentInstance;
    if (!instance) return TRUE;
    char name[48];
    snprintf(name, sizeof name, "%.15s%i", instance->typeName, (int)instance->number);
    SetDlgItemText(page, IDC_ENTITY_NAME, name);
    if (instance->type) ShowTypeFileNames(page, instance->type);
    return TRUE;
}

INT_PTR CALLBACK DisplayPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return SharedPage(page, message, lParam, InitDisplayPage, ApplyDisplayPage, DisplayNumbers);
}

INT_PTR CALLBACK OrientationPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return SharedPage(page, message, lParam, InitOrientationPage, ApplyOrientationPage,
                      OrientationNumbers);
}

INT_PTR CALLBACK LevelOfDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // The type's page also chooses LOD meshes 2 to 5, at once.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && CurrentObjectType) {
        const OBJECT_FIELDS* f = PageFields(page);
        const TYPE_FILE_BUTTON* b = FindTypeFileButton(LOWORD(wParam));
        if (f && !f->instance && b) {
            ChooseTypeFile(page, CurrentObjectType, *b);
            return TRUE;
        }
    }
    return SharedPage(page, message, lParam, InitLevelOfDetailPage, ApplyLevelOfDetailPage,
                      LevelOfDetailNumbers);
}

INT_PTR CALLBACK PhysicsPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return SharedPage(page, message, lParam, InitPhysicsPage, ApplyPhysicsPage, PhysicsNumbers);
}

INT_PTR CALLBACK CustomDataPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    const OBJECT_FIELDS* f = message == WM_INITDIALOG ? nullptr : PageFields(page);
    OBJECT_INSTANCE* instance = f ? f->instance : nullptr;
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_CUSTOM_ITEMS &&
        HIWORD(wParam) == LBN_SELCHANGE) {
        const int chosen = (int)SendDlgItemMessage(page, IDC_CUSTOM_ITEMS, LB_GETCURSEL, 0, 0);
        // A value that cannot be stored keeps its line chosen, as typed, until it is put right.
        if (StoreCustomValue(page, instance)) {
            if (LineToken(instance, chosen)) terrainEditor.customDataLine = chosen;
            ShowCustomValue(page, instance);
        }
        FillCustomDataList(page, instance);
        return TRUE;
    }
    if (SheetNotification(message, lParam) == PSN_KILLACTIVE)
        return Answer(page, ReadCustomValue(page, instance, false) ? FALSE : TRUE);
    if (SheetNotification(message, lParam) == PSN_APPLY) {
        if (!StoreCustomValue(page, instance)) return Answer(page, PSNRET_INVALID);
        const OBJECT_TYPE* type = instance ? instance->type : nullptr;
        if (type && instance->parameterBlock &&
            terrainEditor.customDataBlock.size() == (size_t)type->parameterBlockSize)
            memcpy(instance->parameterBlock, terrainEditor.customDataBlock.data(),
                   terrainEditor.customDataBlock.size());
        return Answer(page, PSNRET_NOERROR);
    }
    if (message == WM_INITDIALOG) {
        KeepPageFields(page, lParam);
        if (const OBJECT_FIELDS* fields = PageFields(page)) InitCustomDataPage(page, *fields);
        return TRUE;
    }
    return FALSE;
}

namespace {

// One page of a sheet: its template, tab title and procedure.
struct SHEET_PAGE {
    int templateId;
    const char* title;
    DLGPROC procedure;
};

constexpr SHEET_PAGE kTypePages[] = {
    {IDD_TYPE_FILES, "Files", TypeFilesPageProc},
    {IDD_OBJECT_DISPLAY, "Display", DisplayPageProc},
    {IDD_TYPE_ORIENTATION, "Orientation", OrientationPageProc},
    {IDD_TYPE_LEVEL_OF_DETAIL, "Level of Detail", LevelOfDetailPageProc},
    {IDD_OBJECT_PHYSICS, "Physics", PhysicsPageProc},
};

constexpr SHEET_PAGE kEntityPages[] = {
    {IDD_ENTITY_FILES, "Files", EntityFilesPageProc},
    {IDD_OBJECT_DISPLAY, "Display", DisplayPageProc},
    {IDD_ENTITY_ORIENTATION, "Orientation", OrientationPageProc},
    {IDD_ENTITY_LEVEL_OF_DETAIL, "Level of Detail", LevelOfDetailPageProc},
    {IDD_OBJECT_PHYSICS, "Physics", PhysicsPageProc},
    {IDD_CUSTOM_DATA, "Custom Data", CustomDataPageProc},
};

// Runs a modal sheet of up to six pages over the fields of terrainEditor.sheetFields.
template <size_t N>
INT_PTR RunSheet(HWND parent, const char* caption, const SHEET_PAGE (&pages)[N]) {
    PROPSHEETPAGE descriptions[N];
    for (size_t i = 0; i < N; ++i) {
        AddPropertyPage(&descriptions[i], pages[i].templateId, pages[i].title, pages[i].procedure);
        descriptions[i].lParam = (LPARAM)&terrainEditor.sheetFields;
    }
    PROPSHEETHEADER header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = parent;
    header.hInstance = shellState.instance;
    header.pszCaption = caption;
    header.nPages = (UINT)N;
    header.nStartPage = 0;
    header.ppsp = descriptions;
    return PropertySheet(&header);
}

} // namespace

INT_PTR ObjectPropertiesSheet(HWND parent) {
    if (!CurrentObjectType) return 0;
    terrainEditor.sheetFields = FieldsOf(CurrentObjectType);
    return RunSheet(parent, "Object Properties", kTypePages);
}

INT_PTR EntityPropertiesSheet(HWND parent) {
    if (!CurrentInstance) return 0;
    terrainEditor.sheetFields = FieldsOf(CurrentInstance);
    return RunSheet(parent, "Entity Properties", kEntityPages);
}
