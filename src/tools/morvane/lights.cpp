// The editor lights: the table of 512 slots, the engine light set made from it, the vertex
// lighting of placed objects, the light icon, the light file and the Edit Lights dialog.
#include "tools/morvane/lights.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/scene/render_links.h"
#include "engine/zdo_reader.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "render/lighting.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/light_file.h"
#include "tools/morvane/light_icon_model.h"
#include "tools/morvane/save_failure.h"
#include "tools/scene_view/dialog_sliders.h"
#include "tools/scene_view/view_camera.h"

namespace {

// Segment flag of the vertex-lighting pass (box culling off while it runs).
#define SEGMENT_LIGHTING_PASS 0x80

constexpr DWORD kSlider = TBS_AUTOTICKS | WS_TABSTOP;

// The light icon's scale for a model of radius 1: the icon is two tenths of the radius wide and
// three tenths high.
constexpr float kIconShareOfRadius = 0.1f;

constexpr ZdDialogItem kEditLightsItems[] = {
    DlgLText("Light Number:", IDC_STATIC, 7, 9, 50, 8),
    DlgComboBox(IDC_LIGHT_NUMBER, 60, 7, 110, 150, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgGroupBox("Type", IDC_STATIC, 7, 24, 216, 26),
    DlgAutoRadioButton("Inactive", IDC_LIGHT_INACTIVE, 15, 35, 50, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Directional", IDC_LIGHT_DIRECTIONAL, 80, 35, 60, 10),
    DlgAutoRadioButton("Point", IDC_LIGHT_POINT, 155, 35, 50, 10),
    DlgGroupBox("Colour", IDC_STATIC, 7, 54, 216, 62),
    DlgLText("Red:", IDC_STATIC, 15, 66, 32, 8),
    DlgControl("", IDC_LIGHT_RED, TRACKBAR_CLASS, kSlider, 50, 64, 140, 14),
    DlgLText("0", IDC_LIGHT_RED_LABEL, 194, 66, 24, 8),
    DlgLText("Green:", IDC_STATIC, 15, 82, 32, 8),
    DlgControl("", IDC_LIGHT_GREEN, TRACKBAR_CLASS, kSlider, 50, 80, 140, 14),
    DlgLText("0", IDC_LIGHT_GREEN_LABEL, 194, 82, 24, 8),
    DlgLText("Blue:", IDC_STATIC, 15, 98, 32, 8),
    DlgControl("", IDC_LIGHT_BLUE, TRACKBAR_CLASS, kSlider, 50, 96, 140, 14),
    DlgLText("0", IDC_LIGHT_BLUE_LABEL, 194, 98, 24, 8),
    DlgLText("Strength:", IDC_STATIC, 15, 124, 34, 8),
    DlgControl("", IDC_LIGHT_STRENGTH, TRACKBAR_CLASS, kSlider, 50, 122, 140, 14),
    DlgLText("0", IDC_LIGHT_STRENGTH_LABEL, 194, 124, 24, 8),
    DlgLText("Radius:", IDC_STATIC, 15, 142, 34, 8),
    DlgControl("", IDC_LIGHT_RADIUS, TRACKBAR_CLASS, kSlider, 50, 140, 140, 14),
    DlgLText("0", IDC_LIGHT_RADIUS_LABEL, 194, 142, 28, 8),
    DlgLText("Light Icon Scale:", IDC_STATIC, 15, 162, 60, 8),
    DlgEditText(IDC_LIGHT_ICON_SCALE, 80, 160, 50, 12, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Recalculate Lighting", IDC_RECALCULATE_LIGHTING, 15, 180, 90, 10),
    DlgAutoRadioButton("Move Lights", IDC_MOVE_LIGHTS, 110, 180, 55, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Move Camera", IDC_MOVE_CAMERA, 166, 180, 57, 10),
    DlgDefPushButton("Close", IDOK, 173, 196, 50, 14),
};

// The word of a light type in the "Light Number:" list; every type above 1 is a point light.
const char* TypeName(int32_t type) {
    return type >= EDITOR_LIGHT_POINT         ? "Point"
           : type == EDITOR_LIGHT_DIRECTIONAL ? "Directional"
                                              : "Inactive";
}

// The cleared state of a slot.
constexpr LIGHT_SLOT kClearedLight = {
    EDITOR_LIGHT_INACTIVE, {0, 0, 0}, {255, 255, 255}, 255, 100.0f};

// The icon's material, when its index names a record of the material table.
ZD_MATERIAL* IconMaterial() {
    const int32_t m = editor.iconMaterial;
    if (!zdMaterials.materials || m < 0 || m >= zdMaterials.materialCount) return nullptr;
    return &zdMaterials.materials[m];
}

void DrawEntity(ZD_ENTITY* entity) {
    if (zdRenderLinks.drawEntity) zdRenderLinks.drawEntity(entity);
}

LIGHT_SLOT& CurrentSlot() {
    editor.currentLight = std::clamp(editor.currentLight, 0, MAX_EDITOR_LIGHTS - 1);
    return editor.lights[editor.currentLight];
}

// A new light is put where the user looks, in front of the model in view: on the camera's line
// of sight, two of the model's radii nearer than the model's middle (half way to it when the
// camera is closer than that), where it lights what the user sees and its icon, sized from the
// model, hides little of it. Without a model, three icon sizes in front of the camera.
void PlaceInFrontOfCamera(LIGHT_SLOT& slot) {
    ZD_CAMERA* camera = sceneView.userCamera;
    if (!camera) return;
    ZD_UpdateCameraDirection(camera);
    const float* eye = camera->position;
    const float* d = camera->direction;
    float centre[3], radius;
    if (!ViewedModelExtent(centre, &radius)) {
        for (int i = 0; i < 3; i++) slot.position[i] = eye[i] + 3.0f * editor.lightIconScale * d[i];
        return;
    }
    const float distance = std::sqrt((centre[0] - eye[0]) * (centre[0] - eye[0]) +
                                     (centre[1] - eye[1]) * (centre[1] - eye[1]) +
                                     (centre[2] - eye[2]) * (centre[2] - eye[2]));
    const float along = std::max(distance - 2.0f * radius, 0.5f * distance);
    for (int i = 0; i < 3; i++) slot.position[i] = eye[i] + along * d[i];
}

// The icon's scale: a tenth of the drawn radius of the model in view, so that a model of any
// size keeps its icons in proportion, small beside it. Without a model the scale stays.
void FitLightIconToModel() {
    float centre[3], radius;
    if (!ViewedModelExtent(centre, &radius)) return;
    editor.lightIconScale = radius * kIconShareOfRadius;
    const float s = editor.lightIconScale;
    if (editor.lightIconEntity) ZD_SetEntityScale(editor.lightIconEntity, s, s, s);
}

void ReportLightFile(const char* name, const char* reason) {
    char text[600];
    snprintf(text, sizeof(text), "%s\n%s", name, reason);
    MessageBox(zdEngine.windowHandle, text, "Light File", MB_OK | MB_ICONEXCLAMATION);
}

// A light file that was not written, with the system's reason: a full disk, a read-only disk
// and a read-only file call for different remedies. The file named is the one the failure
// befell: through a link, the file the link leads to.
void ReportLightFileFailure(const char* name, const char* what, int error) {
    SAVE_FAILURE failure = DescribeSaveFailure(name, error ? error : ENOENT);
    if (!failure.error) failure.error = ENOENT;
    const std::string reason = std::string(what) + ": " + SaveFailureReason(failure, "") + ". " +
                               ZdUnchangedText("Nothing was changed.");
    ReportLightFile(name && name[0] ? failure.shown.c_str() : "", reason.c_str());
}

} // namespace

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

extern const ZdDialogTemplate editLightsDialogTemplate = {
    IDD_EDIT_LIGHTS, kDialogStyle, 0, 0, 0, 230, 217, "Edit Lights", "MS Sans Serif", 8,
    kEditLightsItems};

void FindHighestUsedLight() {
    editor.highestLight = 0;
    for (int i = MAX_EDITOR_LIGHTS - 1; i > 0; i--)
        if (editor.lights[i].type > EDITOR_LIGHT_INACTIVE) {
            editor.highestLight = i;
            return;
        }
}

void ClearAllLights() {
    for (LIGHT_SLOT& slot : editor.lights) slot = kClearedLight;
    FindHighestUsedLight();
}

// Releases the icon, loads it from the start folder and makes its entity at the icon scale. The
// current folder is left as it was (the folder of a model just opened): the program's folder
// never becomes the place where a bare name is read or written.
int ReloadLightIcon() {
    FreeLightIcon();
    char current[MAX_PATH];
    const bool known = GetCurrentDirectory(sizeof(current), current) != 0;
    ZD_SwitchToStartPath();
    editor.lightIconObject = LoadZDO(LIGHT_ICON_FILE, 0);
    if (known) SetCurrentDirectory(current);
    if (!editor.lightIconObject) return 0;
    editor.lightIconEntity = ZD_CreateEntity(editor.lightIconObject, "pointer");
    if (!editor.lightIconEntity) {
        FreeLightIcon();
        return 0;
    }
    editor.iconMaterial = ZD_FindMaterial(LIGHT_ICON_MATERIAL);
    const float s = editor.lightIconScale;
    ZD_ScaleEntity(editor.lightIconEntity, s, s, s);
    return 1;
}

void InitEditorLights() {
    ClearAllLights();
    ZD_FreeLightSet(&editor.editorLightSet);
    ZD_InitLightSet(&editor.editorLightSet, MAX_EDITOR_LIGHTS);
    editor.editorLightSet.count = std::min(editor.highestLight, editor.editorLightSet.capacity);
}

int CreateLightIcon() {
    const int made = ReloadLightIcon();
    FitLightIconToModel();
    InitEditorLights();
    if (editor.editLightsDialog) FillEditLightsDialog(editor.editLightsDialog);
    return made;
}

void FreeLightIcon() {
    ZD_FreeEntity(editor.lightIconEntity);
    ZD_FreeObject(editor.lightIconObject);
    editor.lightIconEntity = nullptr;
    editor.lightIconObject = nullptr;
    editor.iconMaterial = -1;
}

void LoadEditorLightSet() {
    FindHighestUsedLight();
    ZD_LIGHT_SET* set = &editor.editorLightSet;
    constexpr float kByte = 0.00390625f; // 1/256
    for (int i = 0; i <= editor.highestLight; i++) {
        const LIGHT_SLOT& slot = editor.lights[i];
        if (slot.type > EDITOR_LIGHT_INACTIVE)
            ZD_EnableLight(set, i);
        else
            ZD_DisableLight(set, i);
        ZD_SetLightPosition(set, i, slot.position[0], slot.position[1], slot.position[2]);
        // Directional becomes the engine's type 0, Point its type 1.
        ZD_SetLightType(set, i, slot.type - 1);
        ZD_SetLightIntensity(set, i, slot.strength * kByte);
        ZD_SetLightColor(set, i, slot.colour[0] * kByte, slot.colour[1] * kByte,
                         slot.colour[2] * kByte);
        ZD_SetLightRange(set, i, slot.radius);
    }
    set->count = std::min(editor.highestLight + 1, set->capacity);
}

void BeginVertexLighting(ZD_ENTITY* entity) {
    if (!entity || !entity->object) return;
    for (int32_t s = 0; s < entity->object->segmentCount; s++)
        entity->object->segments[s].flags |= SEGMENT_LIGHTING_PASS;
}

void CalculateVertexLighting(ZD_ENTITY* entity) {
    if (!entity || !entity->object || !zdMaterials.materials || zdMaterials.materialCount < 1)
        return;
    LoadEditorLightSet();
    // Every entity is lit by the editor lights once: the lights another entity added this
    // frame would otherwise count again.
    zdLightState.activeLights.count = 0;
    ZD_TransformLights(&editor.editorLightSet);
    // The lighting routine takes the material's colour and specular power from the table's
    // first record.
    zdRenderState.material = &zdMaterials.materials[0];
    // Point lights fall off with each vertex's camera-space position, which the hardware
    // pipeline leaves to the device: there the software transform fills the work records for
    // the pass, or every vertex would be lit as wherever it last stood in the software pipeline.
    // Nothing is drawn in between, so only the flag the transform reads is switched.
    if (zdRenderState.transformMode == 1) {
        zdRenderState.transformMode = 0;
        ZD_TransformEntity(entity);
        zdRenderState.transformMode = 1;
    }
    ZD_OBJECT* obj = entity->object;
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        ZD_SEGMENT* seg = &obj->segments[s];
        seg->flags |= SEGMENT_LIGHTING_PASS;
        if (entity->transforms && seg->index >= 0 && seg->index < obj->segmentCount)
            ZD_ComputeLightDirections(entity, seg, &entity->transforms[seg->index]);
        if (!seg->vertices || !seg->work) continue;
        for (int32_t v = 0; v < seg->vertexCount; v++) {
            ZD_SCREEN_VERTEX* work = &seg->work[v];
            ZD_LightVertex(&seg->vertices[v], work);
            work->r = (float)(int32_t)zdRenderState.colour[0];
            work->g = (float)(int32_t)zdRenderState.colour[1];
            work->b = (float)(int32_t)zdRenderState.colour[2];
        }
        if (!seg->faces) continue;
        for (int32_t f = 0; f < seg->faceCount; f++) {
            ZD_FACE& face = seg->faces[f];
            for (int c = 0; c < 3; c++) {
                const int32_t v = face.cornerIndex[c];
                if (v < 0 || v >= seg->vertexCount) continue;
                const ZD_SCREEN_VERTEX& work = seg->work[v];
                face.colour[c] =
                    (uint32_t)work.r * 65536u + (uint32_t)work.g * 256u + (uint32_t)work.b;
            }
        }
    }
}

void EndVertexLighting(ZD_ENTITY* entity) {
    if (!entity || !entity->object) return;
    for (int32_t s = 0; s < entity->object->segmentCount; s++)
        entity->object->segments[s].flags &= ~(uint32_t)SEGMENT_LIGHTING_PASS;
}

void DrawLightIcons() {
    ZD_ENTITY* icon = editor.lightIconEntity;
    if (!icon) return;
    constexpr float kUnit = 0.003921569f; // 1/255
    for (const LIGHT_SLOT& slot : editor.lights) {
        if (slot.type <= EDITOR_LIGHT_INACTIVE) continue;
        if (ZD_MATERIAL* m = IconMaterial())
            for (int c = 0; c < 3; c++) m->colour[c] = slot.colour[c] * slot.strength * kUnit;
        ZD_SetEntityPosition(icon, slot.position[0], slot.position[1], slot.position[2]);
        ZD_TransformEntity(icon);
        DrawEntity(icon);
    }
}

int WriteLightFile(const char* name) {
    FindHighestUsedLight();
    static const float kNoCamera[3] = {0, 0, 0};
    const ZD_CAMERA* camera = sceneView.userCamera;
    const std::vector<uint8_t> bytes =
        EncodeLightFile(std::span<const LIGHT_SLOT>(editor.lights, editor.highestLight + 1),
                        camera ? camera->position : kNoCamera, camera ? camera->angles : kNoCamera);
    // The save's files are one set, so that a file it may come to write beside this one takes
    // its place with it or not at all.
    ZdReplacementSetScope set;
    ZdReplacement out;
    errno = 0;
    if (!name || !*name || !ZdReplacementOpen(&out, name)) {
        ReportLightFileFailure(name ? name : "", "The light file cannot be created", errno);
        return 0;
    }
    ZdReplacementWrite(&out, bytes.data(), bytes.size());
    if (!ZdReplacementCommit(&out) || !set.Finish()) {
        ReportLightFileFailure(name, "The light file could not be written", errno);
        return 0;
    }
    if (const std::string kept = ZdKeptOldFilesText(); !kept.empty())
        ReportLightFile(name, kept.c_str());
    return 1;
}

int ReadLightFile(const char* name) {
    FILE* in = name && *name ? ZdFileOpen(name, "rb") : nullptr;
    if (!in) {
        ReportLightFile(name ? name : "", "The light file cannot be opened.");
        return 0;
    }
    // One byte more than the largest file tells a longer file from a full one.
    std::vector<uint8_t> bytes(kLargestLightFile + 1);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
    const bool readError = ferror(in) != 0;
    fclose(in);
    std::vector<LIGHT_FILE_CONTENT> content(1);
    const char* reason =
        readError ? "The light file cannot be read." : DecodeLightFile(bytes, content.data());
    if (reason) {
        ReportLightFile(name, reason);
        return 0;
    }
    const LIGHT_FILE_CONTENT& c = content[0];
    std::copy(c.slots, c.slots + c.count, editor.lights);
    if (ZD_CAMERA* camera = sceneView.userCamera) {
        std::copy(c.cameraPosition, c.cameraPosition + 3, camera->position);
        std::copy(c.cameraAngles, c.cameraAngles + 3, camera->angles);
    }
    FindHighestUsedLight();
    return 1;
}

void FillEditLightsDialog(HWND dialog) {
    const LIGHT_SLOT& slot = CurrentSlot();
    HWND list = GetDlgItem(dialog, IDC_LIGHT_NUMBER);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < MAX_EDITOR_LIGHTS; i++) {
        char entry[32];
        snprintf(entry, sizeof(entry), "(%i) %s", i, TypeName(editor.lights[i].type));
        SendMessage(list, CB_ADDSTRING, 0, (LPARAM)entry);
    }
    SendMessage(list, CB_SETCURSEL, (WPARAM)editor.currentLight, 0);

    SetDialogSlider(dialog, IDC_LIGHT_RED, 255, 5, SliderPosition(slot.colour[0], 255));
    SetDialogSlider(dialog, IDC_LIGHT_GREEN, 255, 5, SliderPosition(slot.colour[1], 255));
    SetDialogSlider(dialog, IDC_LIGHT_BLUE, 255, 5, SliderPosition(slot.colour[2], 255));
    SetDialogSlider(dialog, IDC_LIGHT_STRENGTH, 255, 5, SliderPosition(slot.strength, 255));
    SetDialogSlider(dialog, IDC_LIGHT_RADIUS, 8196, 255, SliderPosition(slot.radius, 8196));

    const int type = slot.type <= EDITOR_LIGHT_INACTIVE      ? IDC_LIGHT_INACTIVE
                     : slot.type == EDITOR_LIGHT_DIRECTIONAL ? IDC_LIGHT_DIRECTIONAL
                                                             : IDC_LIGHT_POINT;
    CheckRadioButton(dialog, IDC_LIGHT_INACTIVE, IDC_LIGHT_POINT, type);
    CheckDlgButton(dialog, IDC_RECALCULATE_LIGHTING,
                   editor.recalculateLighting ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, IDC_MOVE_LIGHTS, IDC_MOVE_CAMERA,
                     editor.moveLights == MOUSE_MOVES_LIGHT ? IDC_MOVE_LIGHTS : IDC_MOVE_CAMERA);

    SetDialogNumber(dialog, IDC_LIGHT_RED_LABEL, SliderPosition(slot.colour[0], 255));
    SetDialogNumber(dialog, IDC_LIGHT_GREEN_LABEL, SliderPosition(slot.colour[1], 255));
    SetDialogNumber(dialog, IDC_LIGHT_BLUE_LABEL, SliderPosition(slot.colour[2], 255));
    SetDialogNumber(dialog, IDC_LIGHT_STRENGTH_LABEL, SliderPosition(slot.strength, 255));
    char text[32];
    snprintf(text, sizeof(text), "%4.2f ", slot.radius);
    SetDlgItemText(dialog, IDC_LIGHT_RADIUS_LABEL, text);

    SendDlgItemMessage(dialog, IDC_LIGHT_ICON_SCALE, EM_LIMITTEXT, 15, 0);
    snprintf(text, sizeof(text), "%4.2f", editor.lightIconScale);
    SetDlgItemText(dialog, IDC_LIGHT_ICON_SCALE, text);
}

void OnEditLightsSlider(HWND dialog, HWND slider) {
    LIGHT_SLOT& slot = CurrentSlot();
    const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
    float* field = nullptr;
    int label = 0;
    switch (GetDlgCtrlID(slider)) {
    case IDC_LIGHT_RED:
        field = &slot.colour[0], label = IDC_LIGHT_RED_LABEL;
        break;
    case IDC_LIGHT_GREEN:
        field = &slot.colour[1], label = IDC_LIGHT_GREEN_LABEL;
        break;
    case IDC_LIGHT_BLUE:
        field = &slot.colour[2], label = IDC_LIGHT_BLUE_LABEL;
        break;
    case IDC_LIGHT_STRENGTH:
        field = &slot.strength, label = IDC_LIGHT_STRENGTH_LABEL;
        break;
    case IDC_LIGHT_RADIUS:
        field = &slot.radius, label = IDC_LIGHT_RADIUS_LABEL;
        break;
    default:
        return;
    }
    *field = (float)position;
    SetDialogNumber(dialog, label, position);
}

INT_PTR CALLBACK EditLightsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillEditLightsDialog(dialog);
        return TRUE;
    case WM_HSCROLL:
        OnEditLightsSlider(dialog, (HWND)lParam);
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        editor.editLightsDialog = nullptr;
        return TRUE;
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }
    const int id = LOWORD(wParam);
    const bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    // Buttons act on their click only (focus notifications share the message).
    if (id != IDC_LIGHT_NUMBER && id != IDC_LIGHT_ICON_SCALE && HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_LIGHT_NUMBER:
        if (HIWORD(wParam) != CBN_SELCHANGE) return TRUE;
        editor.currentLight = (int32_t)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
        FillEditLightsDialog(dialog);
        return TRUE;
    case IDC_LIGHT_INACTIVE:
        if (checked) CurrentSlot().type = EDITOR_LIGHT_INACTIVE;
        FillEditLightsDialog(dialog);
        return TRUE;
    case IDC_LIGHT_DIRECTIONAL:
    case IDC_LIGHT_POINT: {
        LIGHT_SLOT& slot = CurrentSlot();
        if (slot.type == EDITOR_LIGHT_INACTIVE) PlaceInFrontOfCamera(slot);
        if (checked)
            slot.type = id == IDC_LIGHT_DIRECTIONAL ? EDITOR_LIGHT_DIRECTIONAL : EDITOR_LIGHT_POINT;
        FillEditLightsDialog(dialog);
        return TRUE;
    }
    case IDC_LIGHT_ICON_SCALE: {
        char text[20] = "";
        GetDlgItemText(dialog, id, text, (int)sizeof(text));
        // Only a size counts: text that is no number yet (a field emptied to type anew) or a
        // size of 0 or less would shrink the icons out of sight; the scale stays as it was.
        char* end = nullptr;
        const float typed = strtof(text, &end);
        if (end == text || !std::isfinite(typed) || typed <= 0.0f) return TRUE;
        editor.lightIconScale = typed;
        const float s = editor.lightIconScale;
        if (editor.lightIconEntity) ZD_SetEntityScale(editor.lightIconEntity, s, s, s);
        return TRUE;
    }
    case IDC_MOVE_LIGHTS:
        if (checked) editor.moveLights = MOUSE_MOVES_LIGHT;
        return TRUE;
    case IDC_MOVE_CAMERA:
        if (checked) editor.moveLights = MOUSE_MOVES_CAMERA;
        return TRUE;
    case IDC_RECALCULATE_LIGHTING:
        editor.recalculateLighting = checked ? 1 : 0;
        return TRUE;
    case IDOK:
    case IDCANCEL: // the close box
        DestroyWindow(dialog);
        editor.editLightsDialog = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}
