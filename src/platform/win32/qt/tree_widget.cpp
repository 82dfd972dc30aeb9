// The tree view as a Qt tree: items, their opened branches and the selection read from the
// control; clicks on an item, on its plus or minus button, with the right button or twice, and
// the arrow keys, all handed to the control as the user's own clicks.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <cstring>
#include <vector>

#include "platform/win32/qt/qt_state.h"

namespace {

// One item as the control holds it, in depth-first order.
struct TreeLine {
    HTREEITEM handle;
    int depth;
    std::string text;
    bool expanded;
    bool selected;
    bool hasChildren;
    // The defaulted comparison covers every field, so a change in any item's text, expansion,
    // selection or children flag makes QtSyncTree update the view.
    bool operator==(const TreeLine&) const = default;
};

// Reads the items from `item` on, with their children, in depth-first order.
void ReadItems(HWND tree, HTREEITEM item, int depth, std::vector<TreeLine>& out) {
    // A bound on the depth keeps a damaged tree from recursing without end.
    for (; item && depth < 64;
         item = (HTREEITEM)ZdAskControl(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
        char text[260] = "";
        TVITEM info{};
        info.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
        info.hItem = item;
        // Only the expanded and selected bits are asked for; any other state bits are not read.
        info.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
        info.pszText = text;
        info.cchTextMax = (int)sizeof(text);
        // If an item cannot be read, the rest of its siblings at this level are left out.
        if (!ZdAskControl(tree, TVM_GETITEM, 0, (LPARAM)&info)) break;
        out.push_back({item, depth, text, (info.state & TVIS_EXPANDED) != 0,
                       (info.state & TVIS_SELECTED) != 0, info.cChildren != 0});
        // Children are read straight after their item, giving the same pre-order that
        // QTreeWidgetItemIterator walks in QtSyncTree.
        HTREEITEM child = (HTREEITEM)ZdAskControl(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item);
        ReadItems(tree, child, depth + 1, out);
    }
}

// The control's item a Qt item shows.
HTREEITEM HandleOf(const QTreeWidgetItem* item) {
    // The handle is kept as a qulonglong in column 0's UserRole. A null item gives a null handle,
    // which callers treat as a click on no item.
    return item ? (HTREEITEM)(ULONG_PTR)item->data(0, Qt::UserRole).toULongLong() : nullptr;
}

// Qt's own click and key handling is replaced: the view never changes itself and shows only what
// QtSyncTree reads from the control. The lines member holds the snapshot last shown.
class TreeView : public QTreeWidget {
  public:
    TreeView(HWND tree, QWidget* parent) : QTreeWidget(parent), tree_(tree) {
        setHeaderHidden(true);
        setColumnCount(1);
        setExpandsOnDoubleClick(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The items as last shown, compared against a fresh read to skip unchanged syncs.
    std::vector<TreeLine> lines;

  protected:
    // The base handler is not called, so Qt neither selects nor opens items; focus is taken here
    // because the base class would have done it. Presses outside any item, and buttons other than
    // left and right, are ignored.
    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        QPoint at = event->position().toPoint();
        QTreeWidgetItem* item = itemAt(at);
        HTREEITEM handle = HandleOf(item);
        if (!handle) return;
        HWND tree = tree_;
        if (event->button() == Qt::RightButton) {
            QtQueue([tree, handle] { ZdUserClickTreeItem(tree, handle, TRUE); });
        } else if (event->button() == Qt::LeftButton) {
            // Left of the item's label lies its plus or minus button.
            bool onButton = at.x() < visualItemRect(item).left() &&
                            (item->childCount() > 0 ||
                             item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
            if (onButton)
                QtQueue([tree, handle] { ZdUserExpandTreeItem(tree, handle); });
            else
                QtQueue([tree, handle] { ZdUserClickTreeItem(tree, handle, FALSE); });
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        HTREEITEM handle = HandleOf(item);
        if (!handle || event->button() != Qt::LeftButton) return;
        HWND tree = tree_;
        // The double click is replayed at the centre of the item's rectangle as the control
        // reports it. For example, {20,40,80,56} gives the point (50,48).
        QtQueue([tree, handle] {
            // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
            RECT r{};
            memcpy(&r, &handle, sizeof(handle));
            if (!ZdAskControl(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&r)) return;
            ZdUserMouse(tree, WM_LBUTTONDBLCLK, (int)(r.left + r.right) / 2,
                        (int)(r.top + r.bottom) / 2, MK_LBUTTON);
        });
    }
    // Release and move are swallowed so the base class cannot drag a selection.
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    // Up and Down queue a click on the neighbouring item. With no current item, Down picks the
    // first top-level item, and Up finds nothing above it. At either end the target is null and
    // nothing is queued.
    void keyPressEvent(QKeyEvent* event) override {
        QTreeWidgetItem* current = currentItem();
        if (!current) current = topLevelItem(0);
        QTreeWidgetItem* target = nullptr;
        HWND tree = tree_;
        switch (event->key()) {
        case Qt::Key_Up:
            target = itemAbove(current);
            break;
        case Qt::Key_Down:
            target = currentItem() ? itemBelow(current) : current;
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Left acts only on an expanded item and Right only on a collapsed one; either way the
            // control is asked to toggle the branch.
            if (current && current->isExpanded() == (event->key() == Qt::Key_Left) &&
                (current->childCount() > 0 ||
                 current->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)) {
                HTREEITEM handle = HandleOf(current);
                QtQueue([tree, handle] { ZdUserExpandTreeItem(tree, handle); });
            }
            return;
        default:
            // Other keys go on to the parent widget, such as a dialog's navigation.
            event->ignore();
            return;
        }
        if (HTREEITEM handle = HandleOf(target))
            QtQueue([tree, handle] { ZdUserClickTreeItem(tree, handle, FALSE); });
    }

  private:
    HWND tree_;
};

} // namespace

QWidget* QtMakeTree(HWND tree, QWidget* parent) {
    return new TreeView(tree, parent);
}

void QtSyncTree(QtWindow& r) {
    // Null when the widget is gone or is not a TreeView.
    auto* view = dynamic_cast<TreeView*>(r.widget.data());
    if (!view) return;
    HWND tree = r.window;
    DWORD style = (DWORD)GetWindowLong(tree, GWL_STYLE);
    // TVS_LINESATROOT decides whether top-level items get branch indicators.
    view->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    std::vector<TreeLine> lines;
    ReadItems(tree, (HTREEITEM)ZdAskControl(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0, lines);
    if (lines == view->lines) return;
    const QSignalBlocker quiet(view);
    // Same handles at the same depths means the existing items are reused in place; anything else
    // rebuilds the whole tree.
    bool sameShape = lines.size() == view->lines.size();
    for (size_t i = 0; sameShape && i < lines.size(); ++i)
        sameShape =
            lines[i].handle == view->lines[i].handle && lines[i].depth == view->lines[i].depth;
    std::vector<QTreeWidgetItem*> items;
    if (!sameShape) {
        view->clear();
        std::vector<QTreeWidgetItem*> parents;
        for (const TreeLine& line : lines) {
            // Because children follow their item directly, a line's depth is at most one more than
            // the one before. Trimming to depth leaves its parent last; for example, depth 2 after
            // items at depths 0 and 1 keeps both, and the depth-1 item becomes the parent.
            parents.resize((size_t)line.depth);
            QTreeWidgetItem* item =
                parents.empty() ? new QTreeWidgetItem(view) : new QTreeWidgetItem(parents.back());
            item->setData(0, Qt::UserRole, QVariant::fromValue((qulonglong)(ULONG_PTR)line.handle));
            parents.push_back(item);
            items.push_back(item);
        }
    } else {
        // Pre-order iteration matches the order of lines, so items[i] shows lines[i].
        for (QTreeWidgetItemIterator it(view); *it; ++it) items.push_back(*it);
    }
    QTreeWidgetItem* selected = nullptr;
    for (size_t i = 0; i < lines.size() && i < items.size(); ++i) {
        QTreeWidgetItem* item = items[i];
        const TreeLine& line = lines[i];
        QString text = QtText(line.text);
        if (item->text(0) != text) item->setText(0, text);
        // The indicator follows the control's children flag, so a plus shows even when no child
        // items exist in the view.
        item->setChildIndicatorPolicy(line.hasChildren
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        if (item->isExpanded() != line.expanded) item->setExpanded(line.expanded);
        // If several lines are marked selected, the last one wins.
        if (line.selected) selected = item;
    }
    if (selected) {
        view->setCurrentItem(selected);
        // Scrolling to an item inside a closed branch would open the branch.
        bool shown = true;
        for (QTreeWidgetItem* p = selected->parent(); p; p = p->parent())
            shown = shown && p->isExpanded();
        if (shown) view->scrollToItem(selected);
    } else {
        // With no selected line, Qt's selection and current item are both cleared.
        view->clearSelection();
        view->setCurrentItem(nullptr);
    }
    // Saved only after the widgets are set, so the next call compares against what is actually
    // shown.
    view->lines = std::move(lines);
}
