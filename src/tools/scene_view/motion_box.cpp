// The shared control bar pieces.
#include "tools/scene_view/motion_box.h"

#include "chars/character.h"
#include "chars/character_types.h"
#include "shell/program_entry.h"
#include "shell/shell_resources.h"
#include "tools/scene_view/scene_view.h"

namespace {} // namespace

// The rebar reads only the members named in fMask, so the text flag is added only when a text is
// given, and size and ideal size are added below only when they apply.
void InsertControlBarBand(HWND rebar, HWND child, const char* text, UINT style, COLORREF foreground,
                          UINT minWidth, UINT minHeight, UINT id, UINT width) {
    REBARBANDINFO band = {};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE | RBBIM_COLORS | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_BACKGROUND |
                 RBBIM_ID | (text ? RBBIM_TEXT : 0);
    band.fStyle = style;
    band.clrFore = foreground;
    band.clrBack = GetSysColor(COLOR_BTNFACE);
    band.hbmBack = LoadBitmap(shellState.instance, MAKEINTRESOURCE(IDB_BAND_BACKGROUND));
    band.lpText = (LPSTR)text;
    band.hwndChild = child;
    band.cxMinChild = minWidth;
    band.cyMinChild = minHeight;
    band.wID = id;
    if (width) {
        band.fMask |= RBBIM_SIZE;
        band.cx = width;
    }
    // A band that starts a new row gets its minimum width as its ideal size.
    if (style & RBBS_BREAK) {
        band.fMask |= RBBIM_IDEALSIZE;
        band.cxIdeal = minWidth;
    }
    // Index -1 appends the band after every band already in the rebar.
    SendMessage(rebar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&band);
}

HWND CreateBandCombo(HWND rebar, int width, WNDPROC procedure, WNDPROC* previous) {
    // A combo box's height includes its drop-down list, so 224 is room for the list, not the
    // height of the closed box.
    HWND combo = CreateWindowEx(0, WC_COMBOBOXEX, nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST,
                                0, 0, width, 224, rebar, (HMENU)(INT_PTR)IDC_MOTION_COMBO,
                                shellState.instance, nullptr);
    if (!combo) return nullptr;
    *previous = (WNDPROC)SetWindowLongPtr(combo, GWLP_WNDPROC, (LONG_PTR)procedure);
    return combo;
}

HWND CreateMotionCombo(HWND rebar, HWND) {
    HWND combo = CreateBandCombo(rebar, 90, MotionComboProc, &sceneView.motionComboProc);
    if (!combo) return nullptr;
    // The minimum width is 90, the combo's own width, the band id is 0, and no width is given, so
    // the rebar sizes the band.
    InsertControlBarBand(rebar, combo, "Motion:", CONTROL_BAR_BAND_STYLE, RGB(255, 255, 255), 90,
                         42, 0);
    return combo;
}

LRESULT CALLBACK MotionComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The selected index is used as the motion index because FillMotionList inserts layer 0's
    // motions in table order.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
        instance.motion = (int)SendMessage(window, CB_GETCURSEL, 0, 0);
        if (instance.character) CHR_SetMotion(instance.character, instance.motion);
    }
    // Every message, the selection change included, still goes to the box's earlier procedure,
    // which keeps the box working as before.
    return CallWindowProc(sceneView.motionComboProc, window, message, wParam, lParam);
}

void ClearMotionList() {
    SendMessage(sceneView.motionCombo, CB_RESETCONTENT, 0, 0);
}

void FillMotionList() {
    ClearMotionList();
    const CHR_CHARACTER* character = sceneView.instances[sceneView.currentInstance].character;
    if (!character || !character->type || character->type->numLayers < 1) return;
    const CHR_MOTION_TABLE* table = character->type->layers[0].motions;
    if (!table) return;
    for (int m = 0; m < table->count; ++m) {
        COMBOBOXEXITEM item = {};
        item.mask = CBEIF_TEXT;
        // iItem -1 appends each item, which keeps table order.
        item.iItem = -1;
        item.pszText = (LPSTR)table->motions[m].name;
        SendMessage(sceneView.motionCombo, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
}
