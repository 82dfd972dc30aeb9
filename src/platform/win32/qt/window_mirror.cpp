// Widgets of windows: made when the core makes a window and gone with it; top-level windows get
// a Qt window holding their menu bar above their client area; every change the core reports
// (text, style, visibility, enabling, geometry, focus, activation, menu) is shown at the next
// sync. Geometry follows the core: top-level windows on the screen, children inside their
// parent's client area.
#include <QComboBox>
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>

#include "platform/win32/qt/qt_state.h"

namespace {

// The Qt window of a top-level window: the menu bar on top, the client area below it.
class FrameWidget : public QWidget {
  public:
    FrameWidget(HWND window, QWidget* owner, Qt::WindowFlags flags)
        : QWidget(owner, flags), window_(window) {}

    // Places the menu bar and the client area.
    void Arrange() {
        QtWindow* r = QtRecord(window_);
        if (!r) return;
        int bar = r->menuBar && !r->menuBar->isHidden() ? r->menuBar->sizeHint().height() : 0;
        if (r->menuBar) r->menuBar->setGeometry(0, 0, width(), bar);
        if (r->widget) r->widget->setGeometry(0, bar, width(), std::max(0, height() - bar));
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Arrange();
    }

  private:
    HWND window_;
};

// The Qt window kind and title-bar buttons for a top-level window's styles. An owned window
// is a dialog to the window system, which keeps it above its owner.
Qt::WindowFlags FlagsFor(DWORD style, DWORD exStyle, bool owned) {
    Qt::WindowFlags flags = owned ? Qt::Dialog : Qt::Window;
    if (exStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool;
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
        return flags | Qt::FramelessWindowHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// The widget of a window's class.
QWidget* MakeContent(QtWindow& r, QWidget* parent) {
    switch (r.kind) {
    case QT_SURFACE:
        return QtMakeSurface(r.window, parent);
    case QT_TREE:
        return QtMakeTree(r.window, parent);
    case QT_REBAR:
        return QtMakeRebar(r.window, parent);
    case QT_TOOLBAR:
        return QtMakeToolbar(r.window, parent);
    case QT_NOTHING:
        return nullptr;
    default:
        return QtMakeControl(r, parent);
    }
}

// Makes the widgets of a window: a Qt window with its content, or a child widget inside its
// parent's.
void MakeWidgets(QtWindow& r) {
    if (r.kind == QT_NOTHING) return;
    DWORD style = (DWORD)GetWindowLong(r.window, GWL_STYLE);
    DWORD exStyle = (DWORD)GetWindowLong(r.window, GWL_EXSTYLE);
    if (r.topLevel) {
        HWND owner = GetWindow(r.window, GW_OWNER);
        QWidget* ownerFrame = QtWidgetOf(owner);
        auto* frame = new FrameWidget(r.window, ownerFrame, FlagsFor(style, exStyle, ownerFrame));
        QtTagWidget(frame, r.window);
        r.frame = frame;
        r.widget = MakeContent(r, frame);
    } else {
        r.parent = GetParent(r.window);
        QPoint offset;
        QWidget* host = QtClientHost(r.parent, offset);
        // A child of a window that shows nothing shows nothing either.
        if (!host) return;
        r.widget = MakeContent(r, host);
    }
    if (!r.widget) return;
    QtTagWidget(r.widget, r.window);
    r.widget->hide();
}

// The window's class icon, as the title bar and the task bar show it.
void ApplyClassIcon(QtWindow& r) {
    if (r.iconSet) return;
    r.iconSet = true;
    WNDCLASS info{};
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtr(r.window, GWLP_HINSTANCE);
    if (!GetClassInfo(instance, r.className.c_str(), &info)) return;
    QImage icon = QtImageOf(info.hIcon);
    if (!icon.isNull()) r.frame->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

// Sets the widgets of a dialog (and of what it holds) in the font of its template.
void ApplyDialogFont(QtWindow& r) {
    if (r.fontSet) return;
    r.fontSet = true;
    std::string face;
    int points = 0;
    if (!ZdDialogFont(r.window, face, points)) return;
    QFont font = QtDialogFont(face, points);
    if (r.frame) r.frame->setFont(font);
    if (r.widget) r.widget->setFont(font);
}

// Places a top-level window where the core has it; the client area keeps the core's size.
void SyncTopLevelGeometry(QtWindow& r) {
    QWidget* frame = r.frame;
    if (IsIconic(r.window)) return;
    RECT outer, client;
    GetWindowRect(r.window, &outer);
    GetClientRect(r.window, &client);
    int bar = r.menuBar && !r.menuBar->isHidden() ? r.menuBar->sizeHint().height() : 0;
    QSize size((int)client.right, (int)client.bottom + bar);
    DWORD style = (DWORD)GetWindowLong(r.window, GWL_STYLE);
    if (style & WS_THICKFRAME) {
        // The window system stops the user's sizing at the program's smallest size: sizes
        // below it would be refused afterwards, with the screen left at the refused size.
        MINMAXINFO info;
        ZdGetMinMaxInfo(r.window, &info);
        const int frameWidth = (int)(outer.right - outer.left) - (int)client.right;
        const int frameHeight = (int)(outer.bottom - outer.top) - (int)client.bottom;
        frame->setMinimumSize(std::max(0, (int)info.ptMinTrackSize.x - frameWidth),
                              std::max(0, (int)info.ptMinTrackSize.y - frameHeight + bar));
        frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (frame->size() != size) frame->resize(size);
    } else if (frame->size() != size || frame->minimumSize() != size) {
        frame->setFixedSize(size);
    }
    QPoint at((int)outer.left, (int)outer.top);
    if (frame->pos() != at) frame->move(at);
    static_cast<FrameWidget*>(frame)->Arrange();
}

// Places a child inside its parent's client area (after a change of parent too).
void SyncChildGeometry(QtWindow& r) {
    HWND parent = GetParent(r.window);
    QPoint offset;
    QWidget* host = QtClientHost(parent, offset);
    if (!host) return;
    if (parent != r.parent || r.widget->parentWidget() != host) {
        r.parent = parent;
        r.widget->setParent(host);
    }
    RECT outer;
    GetWindowRect(r.window, &outer);
    POINT corner{outer.left, outer.top};
    ScreenToClient(parent, &corner);
    QRect place((int)corner.x + offset.x(), (int)corner.y + offset.y(),
                (int)(outer.right - outer.left), (int)(outer.bottom - outer.top));
    // A combo box's window includes its drop-down list; only the closed box is drawn (and
    // takes clicks).
    QWidget* closed = r.kind == QT_COMBO       ? r.widget.data()
                      : r.kind == QT_CONTAINER ? r.widget->findChild<QComboBox*>()
                                               : nullptr;
    if (closed) place.setHeight(std::min(place.height(), closed->sizeHint().height()));
    if (r.widget->geometry() != place) r.widget->setGeometry(place);
}

// Shows, hides, minimises and restores.
void SyncVisibility(QtWindow& r) {
    bool shown = (GetWindowLong(r.window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!r.topLevel) {
        if (r.widget->isHidden() == shown) r.widget->setVisible(shown);
        return;
    }
    if (r.widget->isHidden()) r.widget->show();
    QWidget* frame = r.frame;
    if (!shown) {
        if (!frame->isHidden()) frame->hide();
        return;
    }
    if (frame->isHidden()) frame->show();
    if (IsIconic(r.window) && !frame->isMinimized())
        frame->showMinimized();
    else if (!IsIconic(r.window) && frame->isMinimized())
        frame->showNormal();
}

// Hands the core's activation to the window system once per change, and the focus to the
// window's widget.
void SyncFocusAndActivation(QtWindow& r) {
    QtState& s = QtBackendState();
    if (r.topLevel) {
        HWND active = GetActiveWindow();
        // With nothing of ours active, the next activation is handed on again.
        if (!QtRecord(active)) s.lastActive = nullptr;
        if (active == r.window && s.lastActive != r.window && r.frame->isVisible()) {
            s.lastActive = r.window;
            if (QtCanRaise()) r.frame->raise();
            r.frame->activateWindow();
        }
    }
    if (GetFocus() == r.window && !r.widget->hasFocus()) r.widget->setFocus(Qt::OtherFocusReason);
}

// The control's own state.
void SyncContent(QtWindow& r, UINT changes) {
    switch (r.kind) {
    case QT_SURFACE:
        QtSyncSheetTabs(r);
        if (changes & ZD_CHANGE_PAINT) r.widget->update();
        break;
    case QT_TREE:
        QtSyncTree(r);
        break;
    case QT_TOOLBAR:
        QtSyncToolbar(r);
        break;
    case QT_REBAR:
        r.widget->update();
        break;
    default:
        QtSyncControl(r);
        break;
    }
}

} // namespace

void QtCreateWindow(HWND window) {
    QtState& s = QtBackendState();
    if (QtRecord(window)) return;
    auto record = std::make_unique<QtWindow>();
    QtWindow& r = *record;
    r.window = window;
    r.className = QtClassName(window);
    r.topLevel = !(GetWindowLong(window, GWL_STYLE) & WS_CHILD);
    r.kind = QtKindOf(window, r.className);
    s.byHandle[window] = record.get();
    s.windows.push_back(std::move(record));
    MakeWidgets(r);
}

void QtDestroyWindow(HWND window) {
    QtState& s = QtBackendState();
    auto it = std::find_if(s.windows.begin(), s.windows.end(),
                           [window](const auto& r) { return r->window == window; });
    if (it == s.windows.end()) return;
    std::unique_ptr<QtWindow> r = std::move(*it);
    s.windows.erase(it);
    s.byHandle.erase(window);
    if (s.lastActive == window) s.lastActive = nullptr;
    ++s.syncing;
    QWidget* gone = r->frame ? r->frame.data() : r->widget.data();
    if (gone) {
        gone->hide();
        delete gone;
    }
    --s.syncing;
}

void QtSyncWindow(QtWindow& r) {
    UINT changes = r.dirty;
    r.dirty = 0;
    if (!IsWindow(r.window) || r.kind == QT_NOTHING) return;
    if (!r.topLevel) {
        QtKind kind = QtKindOf(r.window, r.className);
        if (kind != r.kind) {
            // A style change that needs another kind of widget (a button made a check box).
            delete r.widget.data();
            r.kind = kind;
            MakeWidgets(r);
        }
    }
    if (!r.widget) return;
    ApplyDialogFont(r);
    if (r.topLevel) {
        ApplyClassIcon(r);
        if (changes & (ZD_CHANGE_MENU | ZD_CHANGE_GEOMETRY)) QtSyncMenuBar(r);
        r.frame->setWindowTitle(QtText(ZdWindowText(r.window)));
        SyncTopLevelGeometry(r);
    } else {
        SyncChildGeometry(r);
        r.widget->setEnabled(!(GetWindowLong(r.window, GWL_STYLE) & WS_DISABLED));
    }
    SyncContent(r, changes);
    SyncVisibility(r);
    SyncFocusAndActivation(r);
}

QWidget* QtClientHost(HWND window, QPoint& offset) {
    offset = QPoint(0, 0);
    QtWindow* r = QtRecord(window);
    if (!r || !r->widget) return nullptr;
    if (!r->topLevel) {
        // A child's border lies inside its own widget; its children start within it.
        RECT insets{0, 0, 0, 0};
        AdjustWindowRectEx(&insets, (DWORD)GetWindowLong(window, GWL_STYLE), FALSE,
                           (DWORD)GetWindowLong(window, GWL_EXSTYLE));
        offset = QPoint((int)-insets.left, (int)-insets.top);
    }
    return r->widget;
}
