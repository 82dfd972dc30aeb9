// The Scene Statistics box and the Segment Hierarchy window.
#include "tools/morvane/scene_statistics.h"

#include <cstdio>

#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/scene/segment_walk.h"
#include "engine/textures/texture_table.h"
#include "import/object_fixups.h"
#include "shell/program_entry.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/object_files.h"

namespace {

// Each label starts at zero. WM_INITDIALOG then replaces every text through SetStatistic, using
// the same label followed by a %i format.
constexpr ZdDialogItem kSceneStatsItems[] = {
    DlgLText("Segments: 0", IDC_STATS_SEGMENTS, 10, 10, 110, 8),
    DlgLText("Vertices: 0", IDC_STATS_VERTICES, 10, 22, 110, 8),
    DlgLText("Faces: 0", IDC_STATS_FACES, 10, 34, 110, 8),
    DlgLText("Materials: 0", IDC_STATS_MATERIALS, 10, 46, 110, 8),
    DlgLText("Textures: 0", IDC_STATS_TEXTURES, 10, 58, 110, 8),
    DlgDefPushButton("OK", IDOK, 70, 76, 50, 14),
};

// Counts only the material entries whose name is non-empty, so unnamed entries add nothing. A null
// table or a zero count gives 0.
int NamedMaterials() {
    int count = 0;
    for (int i = 0; zdMaterials.materials && i < zdMaterials.materialCount; ++i)
        count += zdMaterials.materials[i].name[0] != 0;
    return count;
}

// Walks the whole capacity of the texture table, not a used count, and counts the slots whose name
// pointer is set. Slots with a null name are skipped, and a null table gives 0.
int NamedTextures() {
    int count = 0;
    for (int i = 0; zdTextures.textureTable && i < zdTextures.textureCapacity; ++i)
        count += zdTextures.textureTable[i].name != nullptr;
    return count;
}

void SetStatistic(HWND dialog, int id, const char* format, int value) {
    // Sixty-four bytes holds the longest label plus any int. snprintf truncates rather than writes
    // past the buffer.
    char text[64];
    snprintf(text, sizeof(text), format, value);
    SetDlgItemText(dialog, id, text);
}

} // namespace

extern const ZdDialogTemplate sceneStatsDialogTemplate = {IDD_SCENE_STATS,
                                                          DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                                              WS_SYSMENU,
                                                          0,
                                                          0,
                                                          0,
                                                          127,
                                                          97,
                                                          "Scene Statistics",
                                                          "MS Sans Serif",
                                                          8,
                                                          kSceneStatsItems};

INT_PTR CALLBACK SceneStatsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        // Without a current model every line shows 0. That includes materials and textures, even
        // though those two are counted from the global tables and not from the object.
        const ZD_OBJECT* object = CurrentModel();
        SetStatistic(dialog, IDC_STATS_SEGMENTS, "Segments: %i", object ? object->segmentCount : 0);
        SetStatistic(dialog, IDC_STATS_VERTICES, "Vertices: %i",
                     object ? ZD_CountObjectVertices(object) : 0);
        SetStatistic(dialog, IDC_STATS_FACES, "Faces: %i",
                     object ? ZD_CountObjectFaces(object) : 0);
        SetStatistic(dialog, IDC_STATS_MATERIALS, "Materials: %i", object ? NamedMaterials() : 0);
        SetStatistic(dialog, IDC_STATS_TEXTURES, "Textures: %i", object ? NamedTextures() : 0);
        return TRUE;
    }
    case WM_COMMAND:
        // OK, Escape and the close box all end the box with their own id. Nothing is edited here,
        // so the result carries no meaning.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void ShowSceneStats() {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_SCENE_STATS), shellState.mainWindow,
              SceneStatsDlgProc);
}

void CreateHierarchyTree() {
    // A window with nothing in it would only look broken.
    if (!CurrentModel()) {
        MessageBox(shellState.mainWindow,
                   "There is no model to show: open one, or choose one in the Scene Manager.",
                   "Segment Hierarchy", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The handle is kept after the user closes the window, so IsWindow is what tells a live window
    // from a destroyed one. A live tree is emptied first because FillHierarchyTree only appends
    // items.
    HWND tree = editor.hierarchyWindow;
    if (tree && IsWindow(tree)) {
        SendMessage(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
        FillHierarchyTree(tree);
        ShowWindow(tree, SW_SHOWNORMAL);
        SetForegroundWindow(tree);
        return;
    }
    // The tree view class has to be registered by InitCommonControls before CreateWindowEx can use
    // WC_TREEVIEW.
    InitCommonControls();
    RECT client = {0, 0, 0, 0};
    GetClientRect(shellState.mainWindow, &client);
    // The window is owned by the main window, not a child of it, and is given the main window's
    // client width and height.
    editor.hierarchyWindow = CreateWindowEx(
        0, WC_TREEVIEW, "Segment Hierarchy",
        WS_VISIBLE | WS_OVERLAPPEDWINDOW | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0,
        client.right - client.left, client.bottom - client.top, shellState.mainWindow, nullptr,
        shellState.instance, nullptr);
    // When creation fails the handle stays null, so the next View Hierarchy command tries to
    // create the window again.
    if (editor.hierarchyWindow) FillHierarchyTree(editor.hierarchyWindow);
}

void FillHierarchyTree(HWND tree) {
    ZD_OBJECT* object = CurrentModel();
    if (!object) return;
    // Only segments without ZD_SEGMENT_HAS_PARENT start a walk. Every other segment is reached
    // through its parent's child link and the siblings that follow it.
    for (int s = 0; s < object->segmentCount; ++s)
        if (!(object->segments[s].flags & ZD_SEGMENT_HAS_PARENT))
            AddSegmentSubtree(tree, &object->segments[s], TVI_ROOT, 1, object->segmentCount);
}

HTREEITEM AddSegmentSubtree(HWND tree, ZD_SEGMENT* segment, HTREEITEM parent, int isRoot,
                            int32_t segmentCount) {
    // Walked without recursion, so that a hierarchy thousands of segments deep does not
    // overflow the stack. A root's siblings are roots that get their own call: following them
    // here would show them twice.
    HTREEITEM first = nullptr;
    // The walk holds a stack of frames, each with its segment, the index of the frame it hangs
    // from, a step counter and the tree item made for it. It is bounded by the object's segment
    // count.
    SegmentWalk<HTREEITEM> walk(segmentCount);
    // A parent index of -1 means no frame above. DataOf then returns null, and the item goes to
    // TVI_ROOT or to the caller's parent.
    walk.Push(segment, -1);
    while (walk.depth > 0) {
        const int32_t at = walk.Top();
        auto* f = &walk.frames[at];
        ZD_SEGMENT* s = f->seg;
        // Each frame is visited twice. On step 0 it inserts the item and pushes the first child.
        // On the next visit, once its children are done, it expands the item, pops and moves on to
        // its sibling.
        if (f->step++ == 0) {
            char text[300];
            // A null name prints as empty, so a segment with index 3 and no name reads " (3)".
            snprintf(text, sizeof(text), "%s (%i)", s->name ? s->name : "", s->index);
            const HTREEITEM* up = walk.DataOf(f->parent);
            // The item goes under the item of the frame it hangs from. Only the starting frame
            // falls back to TVI_ROOT for a root, or to the caller's parent otherwise.
            f->data = InsertTreeItem(tree, up ? *up : isRoot ? TVI_ROOT : parent, text, 0);
            // The first item inserted is the starting segment's own, and that is the one returned.
            if (!first) first = f->data;
            if (s->child) walk.Push(s->child, at);
            continue;
        }
        // The item is expanded only after its children exist, so the tree shows fully open.
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)f->data);
        // The parent index is read before Pop because the next Push may reuse this frame.
        const int32_t hangsFrom = f->parent;
        walk.Pop();
        // A sibling is pushed with the same parent index, so it lands beside the segment. Siblings
        // of the starting root are skipped; siblings of a non-root start go under the caller's
        // parent.
        if (s->sibling && !(isRoot && hangsFrom < 0)) walk.Push(s->sibling, hangsFrom);
    }
    return first;
}

HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, const char* text, LPARAM data) {
    TVINSERTSTRUCT insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    // TVIF_PARAM makes the item keep `data` as its lParam. Every caller in this file passes 0.
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = (LPSTR)text;
    insert.item.lParam = data;
    return (HTREEITEM)SendMessage(tree, TVM_INSERTITEM, 0, (LPARAM)&insert);
}
