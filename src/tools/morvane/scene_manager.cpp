// The Scene Manager dialog.
#include "tools/morvane/scene_manager.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/files.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/progressive_mesh_dialog.h"

namespace {

// Positions are in dialog units. The two combo boxes and three buttons are the ids
// SceneManagerDlgProc handles, and Close is the default button with id IDOK.
constexpr ZdDialogItem kSceneManagerItems[] = {
    DlgLText("Object File:", IDC_STATIC, 7, 9, 50, 8),
    DlgComboBox(IDC_SCENE_OBJECT_FILE, 62, 7, 150, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    DlgPushButton("Remove Object from memory", IDC_SCENE_REMOVE_OBJECT, 62, 24, 150, 14),
    DlgLText("Current Entity:", IDC_STATIC, 7, 49, 52, 8),
    DlgComboBox(IDC_SCENE_INSTANCE, 62, 47, 150, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    DlgPushButton("New Instance", IDC_SCENE_NEW_INSTANCE, 62, 64, 72, 14),
    DlgPushButton("Delete Instance", IDC_SCENE_DELETE_INSTANCE, 140, 64, 72, 14),
    DlgDefPushButton("Close", IDOK, 162, 88, 50, 14),
};

// One list entry: "(index) name" with the file's name without folder and extension, or "Empty".
void AddSlotEntry(HWND list, int index, bool used, const char* path) {
    // Empty slots are listed too, so position i in either list is slot i. This is why slot numbers
    // are passed to CB_SETCURSEL directly and a selection is used as a slot number.
    char entry[300] = "Empty";
    if (used) {
        char name[_MAX_FNAME];
        _splitpath(path, nullptr, nullptr, name, nullptr);
        // For example, slot 3 with path "C:\m\tree.obj" shows "(3) tree".
        snprintf(entry, sizeof(entry), "(%i) %s", index, name);
    }
    SendMessage(list, CB_ADDSTRING, 0, (LPARAM)entry);
}

// The current instance's motion shown in the control bar's "Motion:" box.
void ShowInstanceMotion() {
    ClearMotionList();
    FillMotionList();
    // The list is rebuilt first, so the stored motion index selects a row of the current
    // instance's own motions.
    SendMessage(sceneView.motionCombo, CB_SETCURSEL,
                (WPARAM)sceneView.instances[sceneView.currentInstance].motion, 0);
}

void NewInstance() {
    if (sceneView.objectFiles[sceneView.currentObjectSlot].kind == OBJECT_FILE_EMPTY) return;
    // When no slot is free, the current instance falls back to 0 and nothing is created.
    sceneView.currentInstance = FindFreeInstanceSlot();
    if (sceneView.currentInstance < 0) {
        sceneView.currentInstance = 0;
        return;
    }
    CreateInstanceFromObject();
    // The angle and spin stay as the slot held them.
    sceneView.instances[sceneView.currentInstance].motion = 0;
}

void DeleteInstance() {
    if (!sceneView.instances[sceneView.currentInstance].used) return;
    DeleteCurrentInstance();
    // After a delete the selection steps back one slot, stopping at 0.
    if (sceneView.currentInstance > 0) sceneView.currentInstance--;
}

// The current object file goes, and every instance made from it before it.
void RemoveObject() {
    const OBJECT_FILE_SLOT& file = sceneView.objectFiles[sceneView.currentObjectSlot];
    if (file.kind == OBJECT_FILE_EMPTY) return;
    const int current = sceneView.currentInstance;
    for (int i = 0; i < MAX_INSTANCES; ++i) {
        // Matching uses exact, case-sensitive path equality with the object file's stored path.
        if (!sceneView.instances[i].used || strcmp(sceneView.instances[i].path, file.path) != 0)
            continue;
        // Each matching slot is made current before DeleteCurrentInstance, which removes the
        // current instance.
        sceneView.currentInstance = i;
        DeleteCurrentInstance();
    }
    // For example, current 4 becomes 3 and current 0 stays 0.
    sceneView.currentInstance = current > 0 ? current - 1 : 0;
    RemoveCurrentObject();
    if (sceneView.currentObjectSlot > 0) sceneView.currentObjectSlot--;
}

void CloseSceneManager(HWND dialog) {
    // Clearing the handle makes RefillSceneManager skip the destroyed window from then on.
    DestroyWindow(dialog);
    editor.sceneManagerDialog = nullptr;
}

} // namespace

// A visible modeless popup 219 by 109 dialog units in size, in 8-point MS Sans Serif.
extern const ZdDialogTemplate sceneManagerDialogTemplate = {IDD_SCENE_MANAGER,
                                                            DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                                                WS_SYSMENU | WS_VISIBLE,
                                                            0,
                                                            0,
                                                            0,
                                                            219,
                                                            109,
                                                            "Scene Manager",
                                                            "MS Sans Serif",
                                                            8,
                                                            kSceneManagerItems};

void FillSceneManager(HWND dialog) {
    HWND files = GetDlgItem(dialog, IDC_SCENE_OBJECT_FILE);
    SendMessage(files, CB_RESETCONTENT, 0, 0);
    // Listing runs up to the last used slot, so a trailing run of empty slots is left out.
    for (int i = 0; i <= FindLastObjectSlot(); ++i) {
        const OBJECT_FILE_SLOT& file = sceneView.objectFiles[i];
        AddSlotEntry(files, i, file.kind != OBJECT_FILE_EMPTY, file.path);
    }
    SendMessage(files, CB_SETCURSEL, (WPARAM)sceneView.currentObjectSlot, 0);

    HWND instances = GetDlgItem(dialog, IDC_SCENE_INSTANCE);
    SendMessage(instances, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i <= FindLastInstanceSlot(); ++i) {
        const INSTANCE_SLOT& instance = sceneView.instances[i];
        AddSlotEntry(instances, i, instance.used != 0, instance.path);
    }
    SendMessage(instances, CB_SETCURSEL, (WPARAM)sceneView.currentInstance, 0);
}

void RefillSceneManager() {
    if (editor.sceneManagerDialog) FillSceneManager(editor.sceneManagerDialog);
}

// WM_COMMAND continues below the switch; every other unhandled message returns FALSE, which leaves
// it to default handling.
INT_PTR CALLBACK SceneManagerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillSceneManager(dialog);
        return TRUE;
    case WM_CLOSE:
        CloseSceneManager(dialog);
        return TRUE;
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }
    const int id = LOWORD(wParam);
    const int notification = HIWORD(wParam);
    if (id == IDC_SCENE_OBJECT_FILE || id == IDC_SCENE_INSTANCE) {
        // Only a changed selection counts; CB_ERR (-1), meaning no selection, is ignored.
        if (notification != CBN_SELCHANGE) return TRUE;
        const int selection = (int)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
        if (selection < 0) return TRUE;
        if (id == IDC_SCENE_OBJECT_FILE) {
            sceneView.currentObjectSlot = selection;
        } else {
            // A new instance also brings its motion into the control bar and refills the
            // progressive mesh dialog. A new object file only becomes the current slot.
            sceneView.currentInstance = selection;
            ShowInstanceMotion();
            RefillProgressiveMeshDialog();
        }
        return TRUE;
    }
    if (notification != BN_CLICKED) return FALSE;
    switch (id) {
    case IDC_SCENE_NEW_INSTANCE:
        NewInstance();
        break;
    case IDC_SCENE_DELETE_INSTANCE:
        DeleteInstance();
        break;
    case IDC_SCENE_REMOVE_OBJECT:
        RemoveObject();
        break;
    case IDOK:
    case IDCANCEL: // the close box
        CloseSceneManager(dialog);
        // Returns before the refill below, since the dialog window no longer exists.
        return TRUE;
    default:
        return FALSE;
    }
    // After any button, both lists are rebuilt and the progressive mesh dialog follows the current
    // instance, which the button may have changed.
    FillSceneManager(dialog);
    RefillProgressiveMeshDialog();
    return TRUE;
}
