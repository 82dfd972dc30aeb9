// Menus: a top-level window's menu bar and the pop-up menus a program tracks, built from the
// window layer's menus (texts with their "&" mnemonics and tab-separated shortcut texts, check
// marks, grey items, separators, submenus). The menu bar is rebuilt when the menu changes; a
// chosen command goes to the window as the user's menu choice.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/win32/menus.h"
#include "platform/win32/qt/qt_state.h"

namespace {

struct MenuEntry {
    UINT state;
    UINT id;
    HMENU submenu;
    QString text;
};

// The items of a menu as the menu calls report them.
std::vector<MenuEntry> EntriesOf(HMENU menu) {
    std::vector<MenuEntry> entries;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MenuEntry e;
        e.state = GetMenuState(menu, (UINT)i, MF_BYPOSITION);
        e.id = GetMenuItemID(menu, i);
        e.submenu = GetSubMenu(menu, i);
        // A submenu's state holds its item count in the high byte; only the low byte is flags.
        if (e.submenu) e.state &= 0xFF;
        char text[256] = "";
        GetMenuString(menu, (UINT)i, text, (int)sizeof(text), MF_BYPOSITION);
        e.text = QtText(text);
        entries.push_back(e);
    }
    return entries;
}

// A text that tells whether two menus look the same.
void Describe(HMENU menu, QString& out, int depth) {
    if (depth > 16) return;
    for (const MenuEntry& e : EntriesOf(menu)) {
        out += QString("%1:%2:%3:%4;").arg(depth).arg(e.state & 0xFF).arg(e.id).arg(e.text);
        if (e.submenu) Describe(e.submenu, out, depth + 1);
    }
}

// A command's id, grey state and check mark on its action.
void SetUp(QAction* action, const MenuEntry& e) {
    action->setData(e.id);
    action->setEnabled(!(e.state & (MF_GRAYED | MF_DISABLED)));
    action->setCheckable((e.state & MF_CHECKED) != 0);
    action->setChecked((e.state & MF_CHECKED) != 0);
}

// Fills a Qt menu with a menu's items, submenus included.
void FillMenu(QMenu* target, HMENU menu, int depth) {
    if (depth > 16) return;
    for (const MenuEntry& e : EntriesOf(menu)) {
        if (e.state & MF_SEPARATOR) {
            target->addSeparator();
        } else if (e.submenu) {
            QMenu* sub = target->addMenu(e.text);
            sub->menuAction()->setEnabled(!(e.state & (MF_GRAYED | MF_DISABLED)));
            FillMenu(sub, e.submenu, depth + 1);
        } else {
            SetUp(target->addAction(e.text), e);
        }
    }
}

} // namespace

void QtSyncMenuBar(QtWindow& r) {
    HMENU menu = GetMenu(r.window);
    QString shape;
    if (menu) Describe(menu, shape, 0);
    std::string bytes = QtBytes(shape);
    if (bytes == r.menuShape && (menu != nullptr) == (r.menuBar != nullptr)) return;
    r.menuShape = bytes;
    delete r.menuBar.data();
    if (!menu) return;
    auto* bar = new QMenuBar(r.frame);
    bar->setNativeMenuBar(false);
    HWND window = r.window;
    for (const MenuEntry& e : EntriesOf(menu)) {
        if (e.state & MF_SEPARATOR) continue;
        if (e.submenu) {
            QMenu* sub = bar->addMenu(e.text);
            sub->menuAction()->setEnabled(!(e.state & (MF_GRAYED | MF_DISABLED)));
            FillMenu(sub, e.submenu, 1);
        } else {
            SetUp(bar->addAction(e.text), e);
        }
    }
    QObject::connect(bar, &QMenuBar::triggered, [window](QAction* action) {
        UINT id = action->data().toUInt();
        QtQueue([window, id] { ZdUserChooseMenuItem(window, id); });
    });
    QtTagWidget(bar, window);
    r.menuBar = bar;
    bar->show();
}

UINT QtTrackPopupMenu(const ZdPopupMenuRequest& request) {
    QtSyncAll();
    QMenu menu(QtOwnerWidget(request.owner));
    FillMenu(&menu, request.menu, 0);
    if (menu.isEmpty()) return 0;
    QSize size = menu.sizeHint();
    QPoint at(request.x, request.y);
    if (request.flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
    if (request.flags & TPM_RIGHTALIGN) at.rx() -= size.width();
    if (request.flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
    if (request.flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toUInt() : 0;
}
