// The rebar and the tool bar. The rebar paints its bands (background colour or bitmap, title,
// gripper, the borders between rows) around the children the core places in them; the tool bar
// is a row of tool buttons with the program's images, check states and tooltips asked of the
// program when the pointer rests on a button.
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>
#include <vector>

#include "platform/win32/qt/qt_state.h"

namespace {

// The grey of a tool-bar strip that stands for the button face.
const QRgb kToolbarFaceGrey = 0xC0C0C0u;

// A COLORREF (red in the low byte) as a Qt colour.
QColor ColourOf(COLORREF colour) {
    // Red comes from the low byte, green from the next and blue from the third, and the high byte
    // is dropped; 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Keeps only the rebar's handle. Each paint asks the core for the band count, each band's info and
// each band's rectangle, so nothing here goes stale when bands change.
class Rebar : public QWidget {
  public:
    Rebar(HWND rebar, QWidget* parent) : QWidget(parent), rebar_(rebar) {}

  protected:
    // Clears to the window colour. It then draws each visible band's background, gripper and
    // title, and draws the row borders after all bands so no later band covers them.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        QPoint offset;
        // The offset filled in here is added to every band rectangle and to the title's end,
        // moving the core's coordinates into this widget's.
        QtClientHost(rebar_, offset);
        DWORD style = (DWORD)GetWindowLong(rebar_, GWL_STYLE);
        int count = (int)ZdAskControl(rebar_, RB_GETBANDCOUNT, 0, 0);
        std::vector<int> rowBottoms;
        for (int i = 0; i < count; ++i) {
            char text[128] = "";
            REBARBANDINFO band{};
            band.cbSize = sizeof(band);
            band.fMask = RBBIM_STYLE | RBBIM_COLORS | RBBIM_TEXT | RBBIM_CHILD | RBBIM_BACKGROUND;
            band.lpText = text;
            band.cch = sizeof(text);
            // A band whose info cannot be read is skipped whole, so it adds no row border either.
            if (!ZdAskControl(rebar_, RB_GETBANDINFO, (WPARAM)i, (LPARAM)&band)) continue;
            RECT r;
            if ((band.fStyle & RBBS_HIDDEN) ||
                !ZdAskControl(rebar_, RB_GETRECT, (WPARAM)i, (LPARAM)&r))
                continue;
            // The title ends where the child starts, or with the band when it has none.
            int titleEnd = (int)r.right;
            RECT child{};
            // The child's screen rectangle is brought into rebar coordinates. Only its left edge
            // is kept, as the end of the title.
            if (band.hwndChild && GetWindowRect(band.hwndChild, &child)) {
                POINT corner{child.left, child.top};
                ScreenToClient(rebar_, &corner);
                titleEnd = (int)corner.x;
            }
            // The band runs from its header to the right end of its row.
            QRect area((int)r.left, (int)r.top, width() - (int)r.left, (int)(r.bottom - r.top));
            area.translate(offset);
            // A background bitmap is tiled as a brush; without one the band's back colour fills
            // it.
            QImage back = QtImageOf(band.hbmBack);
            if (!back.isNull())
                painter.fillRect(area, QBrush(QPixmap::fromImage(back)));
            else
                painter.fillRect(area, ColourOf(band.clrBack));
            int x = area.left() + 2;
            // The gripper is a Mid line and a Light line, inset 3 px top and bottom, and it pushes
            // the title 8 px right. With area left 0, x starts at 2, the lines fall at 4 and 5,
            // and the title starts at 10.
            if (!(band.fStyle & RBBS_NOGRIPPER)) {
                painter.setPen(palette().color(QPalette::Mid));
                painter.drawLine(x + 2, area.top() + 3, x + 2, area.bottom() - 3);
                painter.setPen(palette().color(QPalette::Light));
                painter.drawLine(x + 3, area.top() + 3, x + 3, area.bottom() - 3);
                x += 8;
            }
            if (text[0] && !(band.fStyle & RBBS_HIDETITLE)) {
                painter.setPen(ColourOf(band.clrFore));
                // The title spans from the current x to the child's left edge, moved by the same
                // offset as the area.
                QRect title(x, area.top(), titleEnd + offset.x() - x, area.height());
                painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, QtText(text));
            }
            // One bottom is kept per band, so bands sharing a row push the same value and their
            // line is drawn once per band.
            rowBottoms.push_back(area.bottom());
        }
        if (style & RBS_BANDBORDERS) {
            painter.setPen(palette().color(QPalette::Mid));
            for (int bottom : rowBottoms)
                if (bottom + 2 < height()) painter.drawLine(0, bottom + 1, width(), bottom + 1);
        }
        if (style & WS_BORDER) {
            painter.setPen(palette().color(QPalette::Dark));
            // Shrinking by one pixel keeps the right and bottom edges of the frame inside the
            // widget.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

  private:
    HWND rebar_;
};

// The tool bar: its buttons are remade when the buttons change and updated otherwise.
class Toolbar : public QWidget {
  public:
    Toolbar(HWND toolbar, QWidget* parent) : QWidget(parent), toolbar_(toolbar) {}

    // Each entry matches the core's button at the same index; the sync below relies on that order.
    struct Entry {
        int command;
        QPointer<QToolButton> button; // null for a separator
    };
    std::vector<Entry> entries;

    // Only tooltip events on tool buttons are taken. Returning true stops Qt from showing a
    // tooltip of its own while the program is asked for the text.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button) return false;
        int command = button->property("zdCommand").toInt();
        QPoint where = static_cast<QHelpEvent*>(event)->globalPos();
        HWND toolbar = toolbar_;
        // Held as a QPointer because a remake may delete the button before the queued action runs.
        QPointer<QToolButton> shown = button;
        // The program answers TTN_NEEDTEXT when it next pumps its messages.
        QtQueue([toolbar, command, where, shown] {
            // An empty answer, or a button that is gone or hidden by then, shows no tooltip.
            std::string text = ZdToolbarTooltip(toolbar, command);
            if (!text.empty() && shown && shown->isVisible())
                QToolTip::showText(where, QtText(text), shown);
        });
        return true;
    }

  private:
    HWND toolbar_;
};

} // namespace

QWidget* QtMakeRebar(HWND rebar, QWidget* parent) {
    return new Rebar(rebar, parent);
}

QWidget* QtMakeToolbar(HWND toolbar, QWidget* parent) {
    return new Toolbar(toolbar, parent);
}

// Reads every button from the core. It rebuilds the Qt buttons only when the layout differs, then
// copies geometry, image and state into each button on every sync.
void QtSyncToolbar(QtWindow& r) {
    auto* bar = dynamic_cast<Toolbar*>(r.widget.data());
    if (!bar) return;
    HWND toolbar = r.window;
    DWORD style = (DWORD)GetWindowLong(toolbar, GWL_STYLE);
    int count = (int)ZdAskControl(toolbar, TB_BUTTONCOUNT, 0, 0);
    std::vector<TBBUTTON> buttons((size_t)std::max(0, count));
    for (int i = 0; i < count; ++i)
        ZdAskControl(toolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)&buttons[(size_t)i]);
    // The layout is the same when the counts match and each index has the same kind and command;
    // separators' commands are not compared. Swapping two buttons therefore forces a remake.
    bool same = buttons.size() == bar->entries.size();
    for (size_t i = 0; same && i < buttons.size(); ++i) {
        bool separator = (buttons[i].fsStyle & TBSTYLE_SEP) != 0;
        same = separator == !bar->entries[i].button &&
               (separator || bar->entries[i].command == buttons[i].idCommand);
    }
    if (!same) {
        // A QPointer that was already cleared gives null, and deleting null does nothing.
        for (Toolbar::Entry& slot : bar->entries) delete slot.button.data();
        bar->entries.clear();
        for (const TBBUTTON& b : buttons) {
            Toolbar::Entry slot{b.idCommand, nullptr};
            if (!(b.fsStyle & TBSTYLE_SEP)) {
                auto* button = new QToolButton(bar);
                int command = b.idCommand;
                button->setProperty("zdCommand", command);
                button->setFocusPolicy(Qt::NoFocus);
                button->installEventFilter(bar);
                QObject::connect(button, &QToolButton::clicked, [toolbar, command] {
                    // Clicks raised while a sync is running are dropped; the others reach the
                    // program through the queue, not at once.
                    if (QtBackendState().syncing) return;
                    QtQueue([toolbar, command] { ZdUserPressToolbarButton(toolbar, command); });
                });
                slot.button = button;
            }
            bar->entries.push_back(slot);
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        QToolButton* button = bar->entries[i].button;
        if (!button) continue;
        const TBBUTTON& b = buttons[i];
        // Blocks the button's signals while the core's state is copied in, so these setters raise
        // no program actions.
        const QSignalBlocker quiet(button);
        RECT place{};
        ZdAskControl(toolbar, TB_GETITEMRECT, (WPARAM)i, (LPARAM)&place);
        button->setGeometry((int)place.left, (int)place.top, (int)(place.right - place.left),
                            (int)(place.bottom - place.top));
        HBITMAP strip = nullptr;
        RECT part{};
        QIcon icon;
        // When no image is found the empty icon still replaces any old one.
        if (ZdToolbarImage(toolbar, b.iBitmap, strip, part)) {
            QImage image = QtImageOf(strip);
            if (!image.isNull()) {
                QImage cut = image
                                 .copy((int)part.left, (int)part.top, (int)(part.right - part.left),
                                       (int)(part.bottom - part.top))
                                 .convertToFormat(QImage::Format_ARGB32);
                // As on the platform, the strip's button-face grey lets the bar show through.
                for (int y = 0; y < cut.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(cut.scanLine(y));
                    for (int x = 0; x < cut.width(); ++x)
                        if ((row[x] & 0xFFFFFFu) == kToolbarFaceGrey)
                            row[x] = 0;
                        else
                            row[x] |= 0xFF000000u;
                }
                icon = QIcon(QPixmap::fromImage(cut));
                button->setIconSize(cut.size());
            }
        }
        button->setIcon(icon);
        button->setAutoRaise((style & TBSTYLE_FLAT) != 0);
        bool checkable = (b.fsStyle & TBSTYLE_CHECK) != 0;
        button->setCheckable(checkable);
        // The checked state is copied only for check buttons; pressed, enabled and hidden apply to
        // every button.
        if (checkable) button->setChecked((b.fsState & TBSTATE_CHECKED) != 0);
        button->setDown((b.fsState & TBSTATE_PRESSED) != 0);
        button->setEnabled((b.fsState & TBSTATE_ENABLED) != 0);
        button->setVisible(!(b.fsState & TBSTATE_HIDDEN));
    }
}
