// The Edit Heightfield dialog: the editing mode, the brush size and the operations on the
// selection.
#include <cstdint>

#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

// The brush sizes the dialog offers.
constexpr int kLargestBrush = 50;

// The brush size typed beside the arrows: the brush follows it while it is one the dialog offers.
constexpr DIALOG_FIELD kBrushField = {.control = IDC_BRUSH_SIZE,
                                      .kind = FIELD_INTEGER,
                                      .label = "Brush Size",
                                      .low = 0,
                                      .high = kLargestBrush};
static_assert(DialogFieldValid(kBrushField));

void ReadBrushSize(HWND dialog) {
    int32_t size = terrainEditor.heightEdit.brushSize;
    if (ReadDialogField(dialog, kBrushField, &size, nullptr))
        terrainEditor.heightEdit.brushSize = size;
}

// Close, and the close box too.
void CloseEditHeightfieldDlg(HWND dialog) {
    DestroyWindow(dialog);
    terrainEditor.heightEdit.dialog = nullptr;
}

} // namespace

void InitEditHeightfieldDlg(HWND dialog) {
    CheckRadioButton(dialog, IDC_SINGLE_VERTEX, IDC_SUBTRACT_HEIGHT,
                     IDC_SINGLE_VERTEX + terrainEditor.heightEdit.mode);
    // Up makes the brush larger: the lower end first.
    SendDlgItemMessage(dialog, IDC_BRUSH_SPIN, UDM_SETRANGE32, 0, kLargestBrush);
    SendDlgItemMessage(dialog, IDC_BRUSH_SPIN, UDM_SETPOS32, 0, terrainEditor.heightEdit.brushSize);
}

INT_PTR CALLBACK EditHeightfieldDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitEditHeightfieldDlg(dialog);
        return TRUE;
    case WM_VSCROLL:
        terrainEditor.heightEdit.brushSize =
            (int32_t)SendDlgItemMessage(dialog, IDC_BRUSH_SPIN, UDM_GETPOS32, 0, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case IDC_SINGLE_VERTEX:
        case IDC_RECTANGLE:
        case IDC_ADD_HEIGHT:
        case IDC_SUBTRACT_HEIGHT:
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
                // The two groups are one choice.
                CheckRadioButton(dialog, IDC_SINGLE_VERTEX, IDC_SUBTRACT_HEIGHT, id);
                terrainEditor.heightEdit.mode = id - IDC_SINGLE_VERTEX;
            }
            return TRUE;
        case IDC_BRUSH_SIZE:
            if (HIWORD(wParam) == EN_CHANGE) ReadBrushSize(dialog);
            return TRUE;
        case IDC_FLATTEN_AREA:
            FlattenSelection();
            return TRUE;
        case IDC_SMOOTH_AREA:
            SmoothSelection();
            return TRUE;
        case IDC_CAPTURE_HEIGHTFIELD:
            CaptureHeightfield();
            return TRUE;
        case IDC_RESTORE_HEIGHTFIELD:
            RestoreHeightfield();
            return TRUE;
        case IDOK:
        case IDCANCEL:
            CloseEditHeightfieldDlg(dialog);
            return TRUE;
        }
        break;
    }
    case WM_CLOSE:
        CloseEditHeightfieldDlg(dialog);
        return TRUE;
    }
    return FALSE;
}
