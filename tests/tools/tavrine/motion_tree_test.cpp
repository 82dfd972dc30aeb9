// The "Motion List" tree: an item per layer, motion and event, each kept in its element, the
// events' texts by type, refills, and the window of View > Motion List.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/character_editor_fixture.h"

namespace {

// Fixture helpers that build the project's layers and motions by hand, make an empty tree view in
// the main window, and read back the tree's shape. The tests run FillMotionTree and other calls
// against that tree.
class MotionTree : public CharacterEditorTest {
  protected:
    // Layers with these numbers of motions named M<layer><motion>.
    void MakeLayers(const std::vector<int>& motions) {
        // Only the first motions.size() layers are counted. Layers past them keep whatever the
        // fixture left there.
        characterEditor.project.layerCount = (int)motions.size();
        for (size_t l = 0; l < motions.size(); ++l) {
            PROJECT_LAYER& layer = characterEditor.project.layers[l];
            layer.active = 1;
            layer.motionCount = motions[l];
            // Names follow the layer and motion index, so layer 1, motion 2 is "M12". The expected
            // tree lines below rely on this.
            for (int m = 0; m < motions[l]; ++m)
                snprintf(layer.motions[m].name, sizeof layer.motions[m].name, "M%zu%i", l, m);
        }
    }
    // The tree is created empty. It has items only once FillMotionTree runs on it.
    HWND MakeTree() {
        return CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASLINES, 0, 40, 300,
                              400, window, nullptr, shellState.instance, nullptr);
    }
    // Counts direct children only: the first child from TVGN_CHILD, then siblings through
    // TVGN_NEXT until a null handle. Passing TVI_ROOT counts the top-level layer items. A leaf
    // gives 0.
    static int Children(HWND tree, HTREEITEM item) {
        int n = 0;
        for (HTREEITEM child =
                 (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item);
             child; child = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)child))
            ++n;
        return n;
    }
    // Reads only the TVIS_EXPANDED bit. TVIF_HANDLE makes the tree use hItem.
    static bool Expanded(HWND tree, HTREEITEM item) {
        TVITEM state = {};
        state.mask = TVIF_STATE | TVIF_HANDLE;
        state.hItem = item;
        state.stateMask = TVIS_EXPANDED;
        // The struct starts zeroed, so a failed TVM_GETITEM leaves the state at 0 and the item
        // reads as collapsed.
        SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&state);
        return (state.state & TVIS_EXPANDED) != 0;
    }
};

TEST_F(MotionTree, LayersHoldTheirMotionsAndEventsExpanded) {
    // Layer 0 gets three motions and layer 1 gets five, which gives the two root items and their
    // child counts checked below.
    MakeLayers({3, 5});
    // This is layer 1, motion 2, named "M12". Its two events must appear one level under "Motion
    // 2: M12" and nowhere else.
    PROJECT_MOTION& walk = characterEditor.project.layers[1].motions[2];
    walk.eventCount = 2;
    walk.events[0].type = PROJECT_EVENT_COLLISION;
    walk.events[0].frame = 4;
    walk.events[0].collision.damage = 12;
    walk.events[1].type = PROJECT_EVENT_TRAIL_COLOR;
    walk.events[1].frame = 9;
    // The three colour components are shown as "COLOR: 255 128 0", in this order.
    walk.events[1].trailColor = {255, 128, 0};
    HWND tree = MakeTree();
    // The fill stores each new item's handle in its element's treeItem. Every lookup below reads
    // those stored handles.
    FillMotionTree(tree);
    const PROJECT_LAYER* layers = characterEditor.project.layers;
    EXPECT_EQ(Children(tree, TVI_ROOT), 2);
    EXPECT_EQ(Children(tree, layers[0].treeItem), 3);
    EXPECT_EQ(Children(tree, layers[1].treeItem), 5);
    EXPECT_EQ(Children(tree, walk.treeItem), 2);
    for (const PROJECT_LAYER* layer : {&layers[0], &layers[1]}) {
        EXPECT_TRUE(Expanded(tree, layer->treeItem));
        // Motions sit at depth 1 under their layer, and events at depth 2 under their motion.
        EXPECT_EQ(TreeItemDepth(tree, layer->motions[0].treeItem), 1);
    }
    EXPECT_TRUE(Expanded(tree, walk.treeItem));
    EXPECT_EQ(TreeItemDepth(tree, walk.events[1].treeItem), 2);
    const std::vector<std::string> expected = {
        "Layer 0",
        "  Motion 0: M00",
        "  Motion 1: M01",
        "  Motion 2: M02",
        "Layer 1",
        "  Motion 0: M10",
        "  Motion 1: M11",
        "  Motion 2: M12",
        "    Event 0, Frame: 4, COLLISION: Damage: 12",
        "    Event 1, Frame: 9, COLOR: 255 128 0",
        "  Motion 3: M13",
        "  Motion 4: M14",
    };
    // Each depth adds two spaces of indent, matching the texts listed above.
    EXPECT_EQ(HeadlessTreeLines(tree), expected);
    // Each stored item leads back to its element.
    ASSERT_TRUE(SelectTreeItemTarget(tree, walk.events[1].treeItem, 2));
    EXPECT_EQ(characterEditor.project.currentLayer, 1);
    EXPECT_EQ(characterEditor.project.currentMotion, 2);
    EXPECT_EQ(characterEditor.project.currentEvent, 1);
}

// A refill replaces every item: nothing twice, removed elements gone, counts beyond the record's
// arrays and names that fill their fields stay inside them.
TEST_F(MotionTree, ARefillReplacesEveryItem) {
    MakeLayers({2});
    HWND tree = MakeTree();
    FillMotionTree(tree);
    // The first fill's handle is kept, to show that the second fill replaces items instead of
    // reusing them.
    const HTREEITEM first = characterEditor.project.layers[0].motions[0].treeItem;
    characterEditor.project.layers[0].motionCount = 1;
    // The name now fills its whole field with no terminator. The expected line shows exactly 48
    // X's, so the text stops at the field's end.
    memset(characterEditor.project.layers[0].motions[0].name, 'X',
           sizeof characterEditor.project.layers[0].motions[0].name);
    FillMotionTree(tree);
    const std::vector<std::string> expected = {"Layer 0",
                                               "  Motion 0: " + std::string(48, 'X')};
    EXPECT_EQ(HeadlessTreeLines(tree), expected);
    EXPECT_NE(characterEditor.project.layers[0].motions[0].treeItem, first);
    // A handle that no element holds any more is not matched, so nothing is selected.
    EXPECT_FALSE(SelectTreeItemTarget(tree, first, 1)) << "the old item is gone";

    // Counts past the record's arrays are capped when filling, at PROJECT_MAX_MOTIONS motions and
    // PROJECT_MAX_EVENTS events.
    characterEditor.project.layers[0].motionCount = PROJECT_MAX_MOTIONS + 50;
    characterEditor.project.layers[0].motions[0].eventCount = PROJECT_MAX_EVENTS + 1;
    FillMotionTree(tree);
    EXPECT_EQ(Children(tree, characterEditor.project.layers[0].treeItem), PROJECT_MAX_MOTIONS);
    EXPECT_EQ(Children(tree, characterEditor.project.layers[0].motions[0].treeItem),
              PROJECT_MAX_EVENTS);

    // With no layers, the refill leaves the tree with no items at all.
    characterEditor.project.layerCount = 0;
    FillMotionTree(tree);
    EXPECT_TRUE(HeadlessTreeLines(tree).empty());
}

TEST_F(MotionTree, EventTextsFollowTheirType) {
    // The layer is only read when naming an emitter: emitter type, then its particle type, then
    // that particle's material name.
    PROJECT_LAYER layer = {};
    layer.particleMaterialCount = 2;
    snprintf(layer.particleMaterials[1].name, sizeof layer.particleMaterials[1].name, "SPARK");
    layer.particleCount = 1;
    layer.particles[0].material = 1;
    layer.emitterCount = 2;
    layer.emitters[1].particleType = 0;
    // Emitter 0 points at particle type 5, but only one particle exists, so its name comes out
    // empty.
    layer.emitters[0].particleType = 5; // beyond the particle types
    struct Case {
        const char* name;
        void (*set)(PROJECT_EVENT&);
        const char* text;
    };
    const Case cases[] = {
        {"sound",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_SOUND;
             snprintf(e.soundName, sizeof e.soundName, "step.wav");
         },
         "Event 3, Frame: 7, SOUND: step.wav"},
        {"emitter",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_EMITTER;
             e.emitter.emitterType = 1;
         },
         "Event 3, Frame: 7, EMITTER: SPARK"},
        {"emitter of a missing particle type",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_EMITTER;
             e.emitter.emitterType = 0;
         },
         "Event 3, Frame: 7, EMITTER: "},
        {"emitter type beyond the table",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_EMITTER;
             // An emitter index of -1 lies outside the emitter table and also yields an empty
             // name.
             e.emitter.emitterType = -1;
         },
         "Event 3, Frame: 7, EMITTER: "},
        {"collision",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_COLLISION;
             e.collision.damage = -5;
         },
         "Event 3, Frame: 7, COLLISION: Damage: -5"},
        {"speed",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_SPEED;
             e.speed.speed[0] = 1.5f;
             e.speed.speed[1] = -0.25f;
             e.speed.speed[2] = 100.0f;
         },
         "Event 3, Frame: 7, SPEED: 1.50 -0.25 100.00"},
        {"trail colour",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_TRAIL_COLOR;
             e.trailColor = {1, 2, 3};
         },
         "Event 3, Frame: 7, COLOR: 1 2 3"},
        {"trail on",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_TRAIL;
             e.trail.active = 1;
         },
         "Event 3, Frame: 7, TRAIL: ON"},
        {"trail off",
         [](PROJECT_EVENT& e) { e.type = PROJECT_EVENT_TRAIL; }, "Event 3, Frame: 7, TRAIL: OFF"},
        {"sound name filling its field",
         [](PROJECT_EVENT& e) {
             e.type = PROJECT_EVENT_SOUND;
             // The sound name fills its field with no terminator. The expected text has exactly
             // 128 S's, so reading stops at the field's size.
             memset(e.soundName, 'S', sizeof e.soundName);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PROJECT_EVENT event = {};
        event.frame = 7;
        c.set(event);
        // 256 bytes hold the 128-character name and its prefix.
        char text[256];
        // The index passed, 3, is the number printed as "Event 3".
        MotionTreeEventText(layer, 3, event, text, sizeof text);
        if (c.text)
            EXPECT_STREQ(text, c.text);
        else
            EXPECT_EQ(std::string(text), "Event 3, Frame: 7, SOUND: " + std::string(128, 'S'));
    }
}

// View > Motion List: a captioned window over the main window's client area, owned by it, whose
// right clicks open the menus; a second use refills the same window.
TEST_F(MotionTree, TheMotionListWindowShowsTheProject) {
    MakeLayers({2});
    // The first use creates the window and keeps its handle in motionListWindow.
    Command(IDM_MOTION_LIST);
    HWND tree = characterEditor.motionListWindow;
    ASSERT_TRUE(tree && IsWindow(tree));
    char caption[64] = {};
    GetWindowText(tree, caption, sizeof caption);
    EXPECT_STREQ(caption, "Motion List");
    EXPECT_EQ(GetWindow(tree, GW_OWNER), window);
    EXPECT_TRUE(GetWindowLongPtr(tree, GWL_STYLE) & WS_CAPTION);
    // One layer plus its two motions makes three lines.
    EXPECT_EQ(HeadlessTreeLines(tree).size(), 3u);

    MakeLayers({2, 1});
    Command(IDM_MOTION_LIST);
    // A second use keeps the same window and only refills it: two layers and three motions make
    // five lines.
    EXPECT_EQ(characterEditor.motionListWindow, tree);
    EXPECT_EQ(HeadlessTreeLines(tree).size(), 5u);

    // A right click on a motion item of this window opens the Add Event menu for that motion.
    RECT rect;
    // TVM_GETITEMRECT reads the item handle from the start of the RECT it is given, so the handle
    // is copied there first.
    memcpy(&rect, &characterEditor.project.layers[0].motions[1].treeItem, sizeof(HTREEITEM));
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect));
    POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The mouse messages take client coordinates, so the point is packed before `at` is converted
    // to screen coordinates for the cursor.
    const LPARAM point = MAKELPARAM(at.x, at.y);
    ClientToScreen(tree, &at);
    SetCursorPos(at.x, at.y);
    const size_t menus = HeadlessPopupMenus().size();
    HeadlessAnswerNextPopupMenu(0);
    PostMessage(tree, WM_RBUTTONDOWN, MK_RBUTTON, point);
    PostMessage(tree, WM_RBUTTONUP, 0, point);
    // The pump delivers the queued button messages, and the menu is answered with 0 so nothing is
    // chosen.
    HeadlessPump();
    ASSERT_EQ(HeadlessPopupMenus().size(), menus + 1);
    EXPECT_EQ(characterEditor.project.currentMotion, 1);

    // Closed by the user, the next use makes a new one.
    DestroyWindow(tree);
    Command(IDM_MOTION_LIST);
    ASSERT_NE(characterEditor.motionListWindow, nullptr);
    EXPECT_TRUE(IsWindow(characterEditor.motionListWindow));
}

} // namespace
