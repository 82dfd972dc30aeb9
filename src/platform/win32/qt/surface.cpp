// The surface of dialogs and of the program's own window classes: it paints the background and
// the last frame presented to the window (scaled into the rectangle the presentation names),
// hands mouse input to the window as messages, and carries a property sheet's page tabs.
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>
#include <strings.h>

#include "platform/win32/property_sheets.h"
#include "platform/win32/qt/qt_state.h"

namespace {

// Height in pixels of the page tabs. QtSyncSheetTabs places them so their bottom edge meets the
// page's top; for example, a page whose top is at y=40 gets tabs from y=16 to y=40.
const int kTabHeight = 24;

// Client widget of dialogs and program classes. It paints in a fixed order (background, then the
// sheet's page panel, then the presented frame on top) and turns Qt mouse events into queued
// window messages.
class Surface : public QWidget {
  public:
    // Reads the window's class through the instance stored on the window. If GetClassInfo fails,
    // double clicks stay plain presses and the background stays invalid, so the palette colour is
    // painted.
    Surface(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
        // Tracking lets moves with no button held arrive as WM_MOUSEMOVE as well.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
        WNDCLASS info{};
        HINSTANCE instance = (HINSTANCE)GetWindowLongPtr(window, GWLP_HINSTANCE);
        const bool known = GetClassInfo(instance, QtClassName(window).c_str(), &info);
        doubleClicks_ = known && (info.style & CS_DBLCLKS);
        // The class's brush erases the client area, as the default procedure would.
        COLORREF colour;
        if (known && info.hbrBackground && ZdBrushColour(info.hbrBackground, &colour))
            background_ = QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (background_.isValid())
            painter.fillRect(rect(), background_);
        else
            painter.fillRect(rect(), palette().window());
        QtWindow* r = QtRecord(window_);
        if (!r) return;
        // The panel is drawn only once QtSyncSheetTabs has made the tabs and the window is still a
        // property sheet.
        if (r->tabs && ZdIsPropertySheet(window_)) {
            // The panel around the current page, joined to the tabs above it.
            HWND page = ZdSheetPageWindow(window_, ZdSheetCurrentPage(window_));
            QRect area = PageArea(page);
            if (area.isValid()) {
                painter.setPen(palette().color(QPalette::Mid));
                // Growing the rectangle by one pixel at the top and left puts the stroked outline
                // just around the page rather than on its first row and column.
                painter.drawRect(area.adjusted(-1, -1, 0, 0));
            }
        }
        const QtFrame& f = r->presented;
        if (f.image.isNull()) return;
        // A dest RECT has exclusive right and bottom edges, so its width is right minus left. For
        // example, {10,20,330,260} becomes QRect(10,20,320,240), and drawImage stretches the frame
        // to fit that rectangle.
        QRect target = f.wholeClient ? rect()
                                     : QRect((int)f.dest.left, (int)f.dest.top,
                                             (int)(f.dest.right - f.dest.left),
                                             (int)(f.dest.bottom - f.dest.top));
        painter.drawImage(target, f.image);
    }

    // Down and Up return 0 for buttons other than left, right and middle, and Mouse drops those
    // events.
    void mousePressEvent(QMouseEvent* event) override { Mouse(event, Down(event->button())); }
    void mouseReleaseEvent(QMouseEvent* event) override { Mouse(event, Up(event->button())); }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        UINT message = Down(event->button());
        // Without CS_DBLCLKS the second click is a plain press.
        if (doubleClicks_ && message) message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        Mouse(event, message);
    }
    void mouseMoveEvent(QMouseEvent* event) override { Mouse(event, WM_MOUSEMOVE); }
    // The wheel is posted with screen coordinates and only the vertical delta. The SHORT cast
    // keeps a negative delta in the high word: -120 becomes 0xFF88. The enabled and visible test
    // runs when the queue runs, not when the event arrives.
    void wheelEvent(QWheelEvent* event) override {
        HWND window = window_;
        QPoint global = event->globalPosition().toPoint();
        WPARAM keys = QtMouseKeys(event->buttons(), event->modifiers());
        int delta = event->angleDelta().y();
        QtQueue([=] {
            if (!IsWindowEnabled(window) || !IsWindowVisible(window)) return;
            PostMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(keys, (WORD)(SHORT)delta),
                        MAKELPARAM(global.x(), global.y()));
        });
    }

  private:
    static UINT Down(Qt::MouseButton button) {
        switch (button) {
        case Qt::LeftButton:
            return WM_LBUTTONDOWN;
        case Qt::RightButton:
            return WM_RBUTTONDOWN;
        case Qt::MiddleButton:
            return WM_MBUTTONDOWN;
        default:
            return 0;
        }
    }
    static UINT Up(Qt::MouseButton button) {
        switch (button) {
        case Qt::LeftButton:
            return WM_LBUTTONUP;
        case Qt::RightButton:
            return WM_RBUTTONUP;
        case Qt::MiddleButton:
            return WM_MBUTTONUP;
        default:
            return 0;
        }
    }

    // Position, buttons and modifiers are copied into the action because the Qt event no longer
    // exists when the queue runs. The position is local to this widget.
    void Mouse(QMouseEvent* event, UINT message) {
        if (!message) return;
        HWND window = window_;
        QPoint at = event->position().toPoint();
        WPARAM keys = QtMouseKeys(event->buttons(), event->modifiers());
        QtQueue([=] { ZdUserMouse(window, message, at.x(), at.y(), keys); });
    }

    // Converts only the page's top-left corner from screen coordinates to the sheet's client
    // coordinates and takes the size from the page's window rectangle. A null page gives an
    // invalid QRect, so no panel is painted.
    QRect PageArea(HWND page) const {
        if (!page) return QRect();
        RECT r;
        GetWindowRect(page, &r);
        POINT corner{r.left, r.top};
        ScreenToClient(window_, &corner);
        return QRect((int)corner.x, (int)corner.y, (int)(r.right - r.left),
                     (int)(r.bottom - r.top));
    }

    HWND window_;
    bool doubleClicks_ = false;
    QColor background_; // invalid: the palette's window colour
};

} // namespace

QWidget* QtMakeSurface(HWND window, QWidget* parent) {
    return new Surface(window, parent);
}

// Does nothing for windows that are not property sheets. The tab bar is made once; each call then
// brings its count, texts, current tab and place in line with the sheet.
void QtSyncSheetTabs(QtWindow& r) {
    if (!ZdIsPropertySheet(r.window)) return;
    HWND sheet = r.window;
    if (!r.tabs) {
        auto* tabs = new QTabBar(r.widget);
        tabs->setDrawBase(false);
        tabs->setExpanding(false);
        // Every tab stays in sight, as the pages' tabs of a sheet do: one too long for the row
        // is shortened rather than hidden behind scroll arrows.
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideRight);
        tabs->setFocusPolicy(Qt::NoFocus);
        QObject::connect(tabs, &QTabBar::tabBarClicked, [sheet](int index) {
            // Index is -1 for a click beside the tabs. The page change goes to the core as the
            // user's action, and the next sync shows it.
            if (QtBackendState().syncing || index < 0) return;
            QtQueue([sheet, index] { ZdUserActivatePage(sheet, index); });
        });
        r.tabs = tabs;
        tabs->show();
    }
    QTabBar* tabs = r.tabs;
    // Blocking signals keeps the removals, additions and setCurrentIndex below from reaching the
    // click handler.
    const QSignalBlocker quiet(tabs);
    int count = ZdSheetPageCount(sheet);
    while (tabs->count() > count) tabs->removeTab(tabs->count() - 1);
    // Tabs are matched by position. An icon is set only when a tab is added, while texts of
    // existing tabs are updated in place.
    for (int i = 0; i < count; ++i) {
        LPCSTR title = ZdSheetPageTitle(sheet, i);
        QString text = QtText(title ? title : "");
        if (i >= tabs->count()) {
            tabs->addTab(text);
            if (HICON icon = ZdSheetPageIcon(sheet, i))
                tabs->setTabIcon(i, QIcon(QPixmap::fromImage(QtImageOf(icon))));
        } else if (tabs->tabText(i) != text) {
            tabs->setTabText(i, text);
        }
    }
    int current = ZdSheetCurrentPage(sheet);
    // With no current page (negative index), the tab selection is left as it was.
    if (current >= 0 && tabs->currentIndex() != current) tabs->setCurrentIndex(current);
    // The tabs sit on top of the page area.
    HWND page = ZdSheetPageWindow(sheet, current);
    // With no page window, the tabs keep their last geometry.
    if (page) {
        RECT pr;
        GetWindowRect(page, &pr);
        POINT corner{pr.left, pr.top};
        ScreenToClient(sheet, &corner);
        QRect place((int)corner.x, (int)corner.y - kTabHeight, (int)(pr.right - pr.left),
                    kTabHeight);
        if (tabs->geometry() != place) tabs->setGeometry(place);
    }
    // Repaints so the panel border follows a page that may have moved or changed.
    r.widget->update();
}
