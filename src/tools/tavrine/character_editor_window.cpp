// The character editor's main window, control bar, commands and mouse.
#include "tools/tavrine/character_editor_window.h"

#include <cstdio>

#include "engine/core/engine_state.h"
#include "shell/about_box.h"
#include "shell/control_bar.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/program_help.h"
#include "shell/shell_resources.h"
#include "chars/character.h"
#include "tools/scene_view/background_fog.h"
#include "tools/scene_view/motion_box.h"
#include "tools/scene_view/scene_view.h"
#include "tools/scene_view/view_camera.h"
#include "tools/scene_view/view_mouse.h"
#include "tools/scene_view/view_window.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/event_dialogs.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/particle_dialogs.h"
#include "tools/tavrine/preview_slots.h"
#include "tools/tavrine/tavrine_resources.h"

namespace {

// Control id of the "Frame:" band.
constexpr UINT kFrameBandId = 13004;

// A modeless dialog of a command: made from its template once, kept by handle until it closes
// itself or a reset of the preview closes it.
struct MODELESS_DIALOG {
    // A null handle means the dialog is not open. The pointer leads into the scene view, so the
    // window and the dialog procedure share one handle.
    int command;
    int templateId;
    HWND* handle;
    DLGPROC procedure;
};

// Only Background and Fog open here. Edit Layer and Edit Motions open through their own entries in
// kCommands.
constexpr MODELESS_DIALOG kModelessDialogs[] = {
    {IDM_BACKGROUND_PROPERTIES, IDD_BACKGROUND, &sceneView.backgroundDialog, BackgroundDlgProc},
    {IDM_FOG_PROPERTIES, IDD_FOG_PROPERTIES, &sceneView.fogDialog, FogPropertiesDlgProc},
};

// Opens the command's modeless dialog unless it is open already. False when the command has
// none.
bool OpenModelessDialog(HWND window, int command) {
    // If the dialog is already open, the command does nothing more. If CreateDialog fails, the
    // handle stays null and the command still counts as handled.
    for (const MODELESS_DIALOG& dialog : kModelessDialogs) {
        if (dialog.command != command) continue;
        HWND& handle = *dialog.handle;
        if (!handle)
            handle = CreateDialog(shellState.instance, MAKEINTRESOURCE(dialog.templateId), window,
                                  dialog.procedure);
        return true;
    }
    return false;
}

// The switches that menu items toggle, their check marks following them.
struct TOGGLE {
    int command;
    int32_t* flag;
};

// The flags are int32 switches flipped with `!`, so they only ever hold 0 or 1 after a toggle. The
// check mark is set from the new value.
constexpr TOGGLE kToggles[] = {
    {IDM_FLY_MODE, &sceneView.flyMode},
    {IDM_ROTATION_INERTIA, &sceneView.rotationInertia},
};

bool Toggle(HWND window, int command) {
    for (const TOGGLE& toggle : kToggles)
        if (toggle.command == command) {
            *toggle.flag = !*toggle.flag;
            CheckMenuItem(GetMenu(window), (UINT)command,
                          MF_BYCOMMAND | (*toggle.flag ? MF_CHECKED : MF_UNCHECKED));
            return true;
        }
    return false;
}

// Step: one tick forward while paused; pressed while playing it only pauses.
void Step(HWND) {
    // A tick is taken only when paused is exactly 1. While playing, Step just pauses. The band
    // shows the character's own frame.
    CHR_CHARACTER* character = sceneView.instances[0].character;
    if (character && sceneView.paused == 1) {
        CHR_AnimateCharacter(character, 1);
        ShowFrameNumber(character->frame);
    }
    sceneView.paused = 1;
    sceneView.frame = 0.0f;
}

// Stop: paused, and the character back at the first frame of the motion chosen for it, posed
// there, so that Play and Step go on from that frame.
void Stop(HWND) {
    sceneView.paused = 1;
    sceneView.frame = 0.0f;
    INSTANCE_SLOT& slot = sceneView.instances[0];
    if (CHR_CHARACTER* character = slot.character) {
        // Setting the motion again restarts it at its first frame, and animating by 0 ticks poses
        // the character there without moving on.
        CHR_SetMotion(character, slot.motion);
        CHR_AnimateCharacter(character, 0);
    }
    ShowFrameNumber(0);
}

struct COMMAND {
    int id;
    void (*action)(HWND window);
};

// The table is searched in order and the first matching id runs.
constexpr COMMAND kCommands[] = {
    {IDM_EXIT, [](HWND) { sceneView.quitRequested = 1; }},
    {IDM_OPEN,
     [](HWND) {
         // Open, New Character and Build are each followed by a refresh, so the views follow
         // whatever the command did to the project, even if it was cancelled.
         OpenCharacterProject();
         RefreshProjectViews();
     }},
    {IDM_RESET_CAMERA, [](HWND) { ResetViewCamera(); }},
    {IDM_ABOUT, ShowAboutBox},
    {IDM_RESET_OBJECT, [](HWND) { ResetCurrentObject(); }},
    {IDM_HELP_CONTENTS, OpenProgramHelp},
    {IDM_NEW_CHARACTER,
     [](HWND window) {
         ShowNewCharacterWizard(window);
         RefreshProjectViews();
     }},
    {IDM_BUILD_CHARACTER,
     [](HWND) {
         BuildCharacter();
         RefreshProjectViews();
     }},
    {IDM_EDIT_LAYER, OpenEditLayerDialog},
    {IDM_EDIT_MOTIONS, OpenEditMotionsDialog},
    {IDM_CHARACTER_SETTINGS, OpenCharacterSettingsDialog},
    {IDM_MOTION_LIST, CreateMotionListWindow},
    {IDM_PARTICLE_MATERIALS, ShowParticleMaterialDialog},
    {IDM_PARTICLE_DEFINITIONS, ShowParticleDialog},
    {IDM_EMITTER_DEFINITIONS, ShowEmitterDialog},
    {IDM_PLAY, [](HWND) { sceneView.paused = 0; }},
    {IDM_PAUSE, [](HWND) { sceneView.paused = !sceneView.paused; }},
    {IDM_STOP, Stop},
    {IDM_STEP, Step},
    {IDM_DRAG_MOVE, [](HWND) { sceneView.dragMode = DRAG_MOVE; }},
    {IDM_DRAG_ROTATE, [](HWND) { sceneView.dragMode = DRAG_ROTATE; }},
};

// Shows a message box with no owner. Start-up goes on either way.
void ReportMissingControl(HWND control, const char* text) {
    if (!control) MessageBox(nullptr, text, nullptr, MB_OK);
}

// The close box: the preview scene and everything the editor made are freed before the process
// ends.
[[noreturn]] void CloseMainWindow(HWND window) {
    // Shutdown runs while the window still exists. Destroying the window then brings WM_NCDESTROY,
    // which resets the state. ExitProcess ends with code 1, so the close box never returns to
    // CharacterEditorMain.
    CharacterEditorShutdown();
    DestroyWindow(window);
    ExitProcess(1);
}

// The element of the project whose stored tree item is `item`, by depth: its layer, motion and
// event indices. False when none holds it.
bool FindTreeItem(HTREEITEM item, int depth, int* layer, int* motion, int* event) {
    // Layers, then their motions, then their events are searched, and `depth` picks which level is
    // compared. The motion and event counts are capped at the array sizes, and the event loop runs
    // only at depth 2.
    for (int l = 0; l < ProjectLayerCount(); ++l) {
        PROJECT_LAYER& projectLayer = characterEditor.project.layers[l];
        if (depth == 0 && projectLayer.treeItem == item) {
            *layer = l;
            return true;
        }
        for (int m = 0; m < projectLayer.motionCount && m < PROJECT_MAX_MOTIONS; ++m) {
            PROJECT_MOTION& projectMotion = projectLayer.motions[m];
            if (depth == 1 && projectMotion.treeItem == item) {
                *layer = l, *motion = m;
                return true;
            }
            for (int e = 0; depth == 2 && e < projectMotion.eventCount && e < PROJECT_MAX_EVENTS;
                 ++e)
                if (projectMotion.events[e].treeItem == item) {
                    *layer = l, *motion = m, *event = e;
                    return true;
                }
        }
    }
    return false;
}

// The tool bar's band is as wide as its buttons, so that all of them show.
void FitToolbarBand(HWND rebar, HWND toolbar) {
    // The band is as wide as the last button's right edge plus 8: a right edge of 230 gives 238.
    // Its height of 42 matches the "Frame:" band.
    if (!toolbar) return;
    const int buttons = (int)SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0);
    RECT last = {};
    SendMessage(toolbar, TB_GETITEMRECT, (WPARAM)(buttons - 1), (LPARAM)&last);
    REBARBANDINFO band = {};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE;
    band.cxMinChild = (UINT)last.right + 8;
    band.cyMinChild = 42;
    band.cx = (UINT)last.right + 8;
    // The band is found by its id, because its index depends on the order in which bands were
    // inserted.
    SendMessage(rebar, RB_SETBANDINFO, (WPARAM)SendMessage(rebar, RB_IDTOINDEX, IDC_TOOLBAR, 0),
                (LPARAM)&band);
}

} // namespace

// The bands go in as the toolbar, then "Frame:", then the motion combo. This returns 0 only when
// the rebar itself fails; a missing toolbar or combo is only reported.
int CreateCharacterEditorControlBar(HWND parent) {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_COOL_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&classes);
    HWND rebar = CreateWindowEx(
        0, REBARCLASSNAME, nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | RBS_FIXEDORDER |
            RBS_BANDBORDERS | CCS_NODIVIDER | CCS_NOPARENTALIGN,
        0, 0, 640, 10, parent, (HMENU)(INT_PTR)IDC_REBAR, shellState.instance, nullptr);
    if (!rebar) return 0;
    sceneView.rebar = shellState.rebar = rebar;
    sceneView.toolbar = shellState.toolbar = CreateToolbar(rebar);
    ReportMissingControl(sceneView.toolbar, "Could not create the toolbar");
    FitToolbarBand(rebar, sceneView.toolbar);
    AddFrameBand();
    sceneView.motionCombo = CreateMotionCombo(rebar, parent);
    ReportMissingControl(sceneView.motionCombo, "Could not create the combo2 box");
    return 1;
}

void AddFrameBand() {
    // The band count before the insert is the index the new band takes at the end: 1 when only the
    // toolbar band exists. RBS_FIXEDORDER keeps bands from being reordered, so the index stays
    // valid.
    characterEditor.frameBand = (int)SendMessage(sceneView.rebar, RB_GETBANDCOUNT, 0, 0);
    InsertControlBarBand(sceneView.rebar, nullptr,
                         "Frame:", RBBS_FIXEDSIZE | RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP,
                         RGB(255, 255, 255), 50, 42, kFrameBandId);
    // This runs after frameBand is set, so the check in ShowFrameNumber lets the first text
    // through.
    ShowFrameNumber(0);
}

void ShowFrameNumber(int n) {
    // Does nothing before the rebar exists or while frameBand holds its start value of -1.
    if (!sceneView.rebar || characterEditor.frameBand < 0) return;
    char text[32];
    // %04i pads to four digits: 7 shows as "Frame: 0007" and 12345 as "Frame: 12345".
    snprintf(text, sizeof text, "Frame: %04i", n);
    REBARBANDINFO band = {};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_TEXT;
    band.lpText = text;
    SendMessage(sceneView.rebar, RB_SETBANDINFO, (WPARAM)characterEditor.frameBand, (LPARAM)&band);
}

// Installed as sceneView.dialogMessage. Each open modeless dialog is offered the message in turn.
// True means IsDialogMessage has already handled it, so it must not be dispatched again.
bool CharacterEditorDialogMessage(MSG* message) {
    HWND dialogs[] = {sceneView.backgroundDialog, sceneView.fogDialog,
                      characterEditor.editLayerDialog, characterEditor.editMotionsDialog};
    for (HWND dialog : dialogs)
        if (dialog && IsDialogMessage(dialog, message)) return true;
    return false;
}

// Closes Background, Fog and Edit Layer. Each handle is nulled even when its window is already
// gone, so OpenModelessDialog makes a new one next time.
void CloseSceneDialogs() {
    HWND* dialogs[] = {&sceneView.backgroundDialog, &sceneView.fogDialog,
                       &characterEditor.editLayerDialog};
    for (HWND* dialog : dialogs) {
        if (*dialog && IsWindow(*dialog)) DestroyWindow(*dialog);
        *dialog = nullptr;
    }
}

void CharacterEditorCommand(HWND window, int id, HWND, int) {
    // Modeless dialogs come first, then toggles, then event commands, then the table. An id found
    // in an earlier place never reaches a later one, and an unknown id is ignored.
    if (OpenModelessDialog(window, id) || Toggle(window, id) || RunEventCommand(window, id)) return;
    for (const COMMAND& command : kCommands)
        if (command.id == id) {
            command.action(window);
            return;
        }
}

void CharacterEditorMouseMove(HWND, int x, int y, WPARAM keys) {
    DragSceneView(x, y, keys, nullptr);
}

// Counts parents up to the root: a root item is 0, its child 1, a grandchild 2. The count is
// capped at 2, so it always indexes the three menus.
int TreeItemDepth(HWND tree, HTREEITEM item) {
    int depth = 0;
    HTREEITEM parent = item;
    while (depth < 3 &&
           (parent = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)parent)))
        ++depth;
    return depth > 2 ? 2 : depth;
}

// The current layer is always set. The motion is set from depth 1 and the event at depth 2.
// Nothing changes when no project element holds the item.
bool SelectTreeItemTarget(HWND, HTREEITEM item, int depth) {
    int layer = 0, motion = 0, event = 0;
    if (!FindTreeItem(item, depth, &layer, &motion, &event)) return false;
    characterEditor.project.currentLayer = layer;
    if (depth >= 1) characterEditor.project.currentMotion = motion;
    if (depth >= 2) characterEditor.project.currentEvent = event;
    return true;
}

LRESULT OnMotionTreeRightClick(HWND window, WPARAM wParam, NMHDR* header) {
    if (!header || header->code != NM_RCLICK)
        return DefWindowProc(window, WM_NOTIFY, wParam, (LPARAM)header);
    // The tree that sent the notification is hit-tested, whichever window it is.
    HWND tree = header->hwndFrom;
    const DWORD position = GetMessagePos();
    TVHITTESTINFO hit = {};
    // GetMessagePos packs screen coordinates. The short casts keep negative positions on monitors
    // left of or above the primary one.
    hit.pt.x = (short)LOWORD(position);
    hit.pt.y = (short)HIWORD(position);
    ScreenToClient(tree, &hit.pt);
    HTREEITEM item = (HTREEITEM)SendMessage(tree, TVM_HITTEST, 0, (LPARAM)&hit);
    if (!item) return 0;
    const int depth = TreeItemDepth(tree, item);
    // The selection is made before the menu shows, so its commands act on the clicked element. The
    // result is ignored, so an item the project does not hold still gets a menu.
    SelectTreeItemTarget(tree, item, depth);
    // Indexed by depth: a layer, a motion (Add Event) or an event.
    const int menus[] = {IDR_LAYER_MENU, IDR_ADD_EVENT_MENU, IDR_EVENT_MENU};
    HMENU menu = LoadMenu(shellState.instance, MAKEINTRESOURCE(menus[depth]));
    if (!menu) return 0;
    // The window owns the menu, so the chosen item arrives as WM_COMMAND and goes through
    // CharacterEditorCommand.
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, (short)LOWORD(position),
                   (short)HIWORD(position), 0, window, nullptr);
    DestroyMenu(menu);
    return 1;
}

LRESULT CALLBACK CharacterEditorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The record is reset before the control bar is made, because the bar stores its handles
        // and the "Frame:" band index into that record.
        InitCharacterEditorState();
        if (!CreateCharacterEditorControlBar(window))
            MessageBox(nullptr, "Could not create rebar.", nullptr, MB_OK);
        break;
    case WM_NCDESTROY:
        // The last message of the window, after its controls and dialogs are gone: the editor and
        // its scene view end at their start values, with no handle or pointer left to what
        // shutdown freed.
        InitCharacterEditorState();
        break;
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
        ResizeSceneView(window, lParam);
        break;
    case WM_CLOSE:
        // There is no break: CloseMainWindow never returns.
        CloseMainWindow(window);
    case WM_GETMINMAXINFO:
        ((MINMAXINFO*)lParam)->ptMinTrackSize.x = 550;
        break;
    case WM_NOTIFY:
        // Every WM_NOTIFY goes here. Anything but a right click is passed on to DefWindowProc.
        return OnMotionTreeRightClick(window, wParam, (NMHDR*)lParam);
    case WM_COMMAND:
        CharacterEditorCommand(window, LOWORD(wParam), (HWND)lParam, HIWORD(wParam));
        return 0;
    case WM_MOUSEMOVE:
        CharacterEditorMouseMove(window, (short)LOWORD(lParam), (short)HIWORD(lParam), wParam);
        return 0;
    case WM_LBUTTONDOWN:
        // The click stops any spin, and then falls on to DefWindowProc.
        StopSpinOnClick();
        break;
    case WM_DESTROY:
    case WM_ACTIVATE:
    case WM_PAINT:
    case WM_SETCURSOR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSCOMMAND:
        // The shell's window procedure answers these as every program does.
        return MainWndProc(window, message, wParam, lParam);
    }
    return DefWindowProc(window, message, wParam, lParam);
}
