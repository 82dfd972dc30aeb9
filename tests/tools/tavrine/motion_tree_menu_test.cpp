// The right click in a motion list tree: the item under the cursor of the tree that sent the
// notification selects its layer, motion or event and opens the menu of its depth.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/character_editor_fixture.h"

namespace {

// The first command of the last pop-up menu the main window was about to show.
UINT g_firstCommand;
WNDPROC g_editorProcedure;

LRESULT CALLBACK WatchMenus(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) g_firstCommand = GetMenuItemID((HMENU)wParam, 0);
    return CallWindowProc(g_editorProcedure, window, message, wParam, lParam);
}

class MotionTreeMenu : public CharacterEditorTest {
  protected:
    void SetUp() override {
        CharacterEditorTest::SetUp();
        g_firstCommand = 0;
        g_editorProcedure =
            (WNDPROC)SetWindowLongPtr(window, GWLP_WNDPROC, (LONG_PTR)WatchMenus);
    }
    HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text) {
        TVINSERTSTRUCT insert = {};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = (LPSTR)text;
        HTREEITEM item = (HTREEITEM)SendMessage(tree, TVM_INSERTITEM, 0, (LPARAM)&insert);
        if (parent) SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)parent);
        return item;
    }
    // A tree of its own: layer 0 with motions RUN and WALK, WALK with two events.
    HWND MakeTree(int x) {
        HWND tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASLINES, x, 40,
                                   200, 300, window, nullptr, shellState.instance, nullptr);
        characterEditor.project.layerCount = 1;
        PROJECT_LAYER& layer = characterEditor.project.layers[0];
        layer.treeItem = Insert(tree, nullptr, "Layer 0");
        layer.motionCount = 2;
        layer.motions[0].treeItem = Insert(tree, layer.treeItem, "RUN");
        layer.motions[1].treeItem = Insert(tree, layer.treeItem, "WALK");
        layer.motions[1].eventCount = 2;
        layer.motions[1].events[0].treeItem = Insert(tree, layer.motions[1].treeItem, "SOUND");
        layer.motions[1].events[1].treeItem = Insert(tree, layer.motions[1].treeItem, "TRAIL");
        return tree;
    }
    // A right click on the item: the cursor over it, the notification from the tree, queued.
    void RightClick(HWND tree, HTREEITEM item) {
        RECT rect;
        memcpy(&rect, &item, sizeof item); // the message reads the item from the rectangle
        ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect));
        POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(tree, &at);
        SetCursorPos(at.x, at.y);
        header = {tree, 0, (UINT)NM_RCLICK};
        PostMessage(window, WM_NOTIFY, 0, (LPARAM)&header);
        HeadlessPump();
    }
    NMHDR header = {};
};

TEST_F(MotionTreeMenu, TheClickedItemPicksTheTargetAndTheMenu) {
    HWND tree = MakeTree(10);
    const PROJECT_LAYER& layer = characterEditor.project.layers[0];
    const struct {
        const char* name;
        HTREEITEM item;
        int motion, event;
        UINT firstCommand;
    } cases[] = {
        {"layer", layer.treeItem, 0, 0, IDM_ADD_LAYER},
        {"motion", layer.motions[1].treeItem, 1, 0, IDM_ADD_SOUND},
        {"event", layer.motions[1].events[1].treeItem, 1, 1, IDM_EDIT_EVENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        characterEditor.project.currentMotion = characterEditor.project.currentEvent = 0;
        const size_t menus = HeadlessPopupMenus().size();
        HeadlessAnswerNextPopupMenu(0);
        RightClick(tree, c.item);
        ASSERT_EQ(HeadlessPopupMenus().size(), menus + 1);
        EXPECT_EQ(HeadlessPopupMenus().back().owner, window);
        EXPECT_EQ(g_firstCommand, c.firstCommand);
        EXPECT_EQ(characterEditor.project.currentMotion, c.motion);
        EXPECT_EQ(characterEditor.project.currentEvent, c.event);
    }
}

// The layer menu shows Add Layer and Delete Layer dimmed, as they do nothing; its other
// entries are offered.
TEST_F(MotionTreeMenu, TheLayerMenuDimsTheEntriesThatDoNothing) {
    HMENU menu = LoadMenu(shellState.instance, MAKEINTRESOURCE(IDR_LAYER_MENU));
    ASSERT_NE(menu, nullptr);
    HMENU entries = GetSubMenu(menu, 0);
    const struct {
        UINT command;
        bool dimmed;
    } cases[] = {{IDM_ADD_LAYER, true},           {IDM_DELETE_LAYER, true},
                 {IDM_EDIT_LAYER, false},         {IDM_PARTICLE_MATERIALS, false},
                 {IDM_PARTICLE_DEFINITIONS, false}, {IDM_EMITTER_DEFINITIONS, false}};
    for (const auto& c : cases) {
        const UINT state = GetMenuState(entries, c.command, MF_BYCOMMAND);
        ASSERT_NE(state, (UINT)-1) << c.command;
        EXPECT_EQ((state & MF_GRAYED) != 0, c.dimmed) << c.command;
    }
    DestroyMenu(menu);
}

// With two trees the one that sent the notification is hit-tested: a click at a place where
// the other tree has no item still finds the sender's.
TEST_F(MotionTreeMenu, TheSendingTreeIsHitTested) {
    MakeTree(10);
    HWND second = MakeTree(300);
    HeadlessAnswerNextPopupMenu(0);
    RightClick(second, characterEditor.project.layers[0].motions[1].events[0].treeItem);
    EXPECT_EQ(characterEditor.project.currentMotion, 1);
    EXPECT_EQ(characterEditor.project.currentEvent, 0);
    ASSERT_FALSE(HeadlessPopupMenus().empty());
    EXPECT_EQ(g_firstCommand, (UINT)IDM_EDIT_EVENT);
    // Other notifications and clicks beside every item open nothing.
    const size_t menus = HeadlessPopupMenus().size();
    header = {second, 0, (UINT)NM_CLICK};
    SendMessage(window, WM_NOTIFY, 0, (LPARAM)&header);
    EXPECT_EQ(HeadlessPopupMenus().size(), menus);
}

} // namespace
