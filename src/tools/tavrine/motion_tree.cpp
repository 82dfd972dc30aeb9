// The "Motion List" tree window and its filling.
#include "tools/tavrine/motion_tree.h"

#include <cstdio>
#include <cstring>

#include "shell/program_entry.h"
#include "tools/tavrine/character_editor_main.h"

namespace {

// A name field that may lack its terminator: its length within the field.
template <size_t N>
int FieldLength(const char (&field)[N]) {
    // strnlen stops at N, so a field with no terminator gives N. A full 32-byte name shows as 32
    // characters through %.*s and is never read past its end.
    return (int)strnlen(field, N);
}

// The particle material an emitter type draws with, through its particle type; empty when one of
// the indices lies outside its table.
const char* EmitterMaterialName(const PROJECT_LAYER& layer, int32_t emitterType, int* length) {
    *length = 0;
    // Each index must fit both its count and its array's size, so a count above the array's size
    // cannot reach past it. On failure the empty name and length 0 print nothing.
    if (emitterType < 0 || emitterType >= layer.emitterCount || emitterType >= PROJECT_MAX_EMITTERS)
        return "";
    const int32_t particle = layer.emitters[emitterType].particleType;
    if (particle < 0 || particle >= layer.particleCount || particle >= PROJECT_MAX_PARTICLES)
        return "";
    const int32_t material = layer.particles[particle].material;
    if (material < 0 || material >= layer.particleMaterialCount ||
        material >= PROJECT_MAX_PARTICLE_MATERIALS)
        return "";
    *length = FieldLength(layer.particleMaterials[material].name);
    return layer.particleMaterials[material].name;
}

HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const char* text) {
    // Only the text and lParam are set, lParam to 0. The tree view copies the text, so the caller
    // can reuse its buffer for the next item.
    TVINSERTSTRUCT insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = (LPSTR)text;
    insert.item.lParam = 0;
    return (HTREEITEM)SendMessage(tree, TVM_INSERTITEM, 0, (LPARAM)&insert);
}

} // namespace

void MotionTreeEventText(const PROJECT_LAYER& layer, int index, const PROJECT_EVENT& event,
                         char* text, size_t size) {
    // Every case writes the event's index and frame first, and snprintf cuts the line to size.
    switch (event.type) {
    case PROJECT_EVENT_SOUND:
        snprintf(text, size, "Event %i, Frame: %i, SOUND: %.*s", index, event.frame,
                 FieldLength(event.soundName), event.soundName);
        break;
    case PROJECT_EVENT_EMITTER: {
        int length = 0;
        // An emitter event shows its particle material, reached through the emitter and particle
        // types; bad indices show an empty name.
        const char* name = EmitterMaterialName(layer, event.emitter.emitterType, &length);
        snprintf(text, size, "Event %i, Frame: %i, EMITTER: %.*s", index, event.frame, length,
                 name);
        break;
    }
    case PROJECT_EVENT_COLLISION:
        snprintf(text, size, "Event %i, Frame: %i, COLLISION: Damage: %i", index, event.frame,
                 event.collision.damage);
        break;
    case PROJECT_EVENT_SPEED:
        snprintf(text, size, "Event %i, Frame: %i, SPEED: %4.2f %4.2f %4.2f", index, event.frame,
                 event.speed.speed[0], event.speed.speed[1], event.speed.speed[2]);
        break;
    case PROJECT_EVENT_TRAIL_COLOR:
        snprintf(text, size, "Event %i, Frame: %i, COLOR: %i %i %i", index, event.frame,
                 event.trailColor.red, event.trailColor.green, event.trailColor.blue);
        break;
    case PROJECT_EVENT_TRAIL:
        // A trail event switches the trail on or off: its state is what tells it apart.
        snprintf(text, size, "Event %i, Frame: %i, TRAIL: %s", index, event.frame,
                 event.trail.active ? "ON" : "OFF");
        break;
    default:
        // An unknown type shows its number instead of a name.
        snprintf(text, size, "Event %i, Frame: %i, UNKNOWN: %i", index, event.frame, event.type);
        break;
    }
}

void FillMotionTree(HWND tree) {
    // Deleting TVI_ROOT clears every item, so each call rebuilds the whole tree from the project.
    SendMessage(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
    char text[256];
    for (int i = 0; i < ProjectLayerCount(); ++i) {
        PROJECT_LAYER& layer = characterEditor.project.layers[i];
        snprintf(text, sizeof text, "Layer %i", i);
        // Each item handle is stored on its layer, motion or event, tying project entries to their
        // tree items.
        layer.treeItem = InsertItem(tree, TVI_ROOT, text);
        // Counts are clamped to the arrays' sizes so an oversized count cannot index past them.
        const int motions = layer.motionCount < PROJECT_MAX_MOTIONS ? layer.motionCount
                                                                     : PROJECT_MAX_MOTIONS;
        for (int j = 0; j < motions; ++j) {
            PROJECT_MOTION& motion = layer.motions[j];
            snprintf(text, sizeof text, "Motion %i: %.*s", j, FieldLength(motion.name),
                     motion.name);
            motion.treeItem = InsertItem(tree, layer.treeItem, text);
            const int events =
                motion.eventCount < PROJECT_MAX_EVENTS ? motion.eventCount : PROJECT_MAX_EVENTS;
            for (int k = 0; k < events; ++k) {
                MotionTreeEventText(layer, k, motion.events[k], text, sizeof text);
                motion.events[k].treeItem = InsertItem(tree, motion.treeItem, text);
            }
            // A motion is expanded after its events are in, and a layer after its motions.
            SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)motion.treeItem);
        }
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)layer.treeItem);
    }
}

void CreateMotionListWindow(HWND window) {
    // This is a reference, so the handle created below is stored in the editor.
    HWND& tree = characterEditor.motionListWindow;
    // A second window would keep showing items the project no longer points at.
    if (tree && IsWindow(tree)) {
        FillMotionTree(tree);
        ShowWindow(tree, SW_SHOWNORMAL);
        SetForegroundWindow(tree);
        return;
    }
    // Common controls are initialised before the tree-view class is used.
    InitCommonControls();
    // The popup opens over the parent's client area, at its origin in screen coordinates and with
    // its width and height.
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    POINT corner = {0, 0};
    ClientToScreen(window, &corner);
    tree = CreateWindowEx(0, WC_TREEVIEW, "Motion List",
                          WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                              WS_MINIMIZEBOX | WS_MAXIMIZEBOX | TVS_HASLINES | TVS_HASBUTTONS |
                              TVS_LINESATROOT,
                          corner.x, corner.y, client.right - client.left,
                          client.bottom - client.top, window, nullptr, shellState.instance,
                          nullptr);
    // If creation fails the handle stays null, and the next call tries again.
    if (tree) FillMotionTree(tree);
}

void RefreshMotionTree() {
    // Does nothing when the window was never made or has been closed; IsWindow catches a stale
    // handle.
    HWND tree = characterEditor.motionListWindow;
    if (tree && IsWindow(tree)) FillMotionTree(tree);
}
