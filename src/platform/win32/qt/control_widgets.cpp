// The standard controls as Qt widgets: buttons, statics, edits, combo boxes, list boxes, the
// extended combo box's frame, trackbars, up-downs and progress bars. Each widget shows the
// control's state as the control itself knows it (read past any subclass), and each of the
// user's acts on a widget is queued as the same act on the control, so the program sees the
// messages a user causes on the platform.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <strings.h>

#include "platform/win32/qt/qt_state.h"

namespace {

// Class names compare without regard to case.
bool Is(const std::string& className, const char* name) {
    // strcasecmp ignores ASCII case byte by byte, so a class registered as "BUTTON" or "button"
    // matches WC_BUTTON alike.
    return strcasecmp(className.c_str(), name) == 0;
}

// A window's style as it is now.
DWORD StyleOf(HWND window) {
    // Read afresh at each call rather than cached, so a style the program changes later takes
    // effect at the next sync, paint or mouse event. The cast keeps the bits of the signed value.
    return (DWORD)GetWindowLong(window, GWL_STYLE);
}

// True while the backend itself sets widgets: their signals are not the user's.
bool Syncing() {
    // Any positive count marks a sync under way.
    return QtBackendState().syncing > 0;
}

// A label shows "&x" as the mnemonic x only with a buddy; the platform draws it underlined.
QString LabelText(const std::string& text, bool noPrefix) {
    // Worked: "Save &As" gives "Save As", "R&&D" gives "R&D", and a lone "&" at the end is
    // dropped; with noPrefix the text passes through unchanged.
    QString in = QtText(text), out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A single '&' is skipped; a doubled one yields one literal '&' and the second is consumed
        // by the extra step.
        if (in[i] == '&' && !noPrefix) {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

// The text of a multi-line edit as Qt holds it: line breaks without carriage returns.
QString PlainText(const std::string& text) {
    QString out = QtText(text);
    // "a\r\nb" becomes "a\nb"; a lone "\r" stays. SyncEdit compares the widget's text with this
    // form, so the conversion must match Qt's or every sync would reset the text and the caret.
    out.replace("\r\n", "\n");
    return out;
}

// The entries of a combo box or list box as Qt shows them.
QStringList Entries(HWND control) {
    std::vector<std::string> texts;
    // Only the texts are asked for; the second output is passed as null.
    ZdReadListControl(control, &texts, nullptr);
    QStringList entries;
    for (const std::string& text : texts) entries << QtText(text);
    return entries;
}

// Where a static control puts its text.
Qt::Alignment StaticAlignment(DWORD style) {
    Qt::Alignment vertical = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    // Every type other than SS_CENTER and SS_RIGHT, SS_SIMPLE and SS_LEFTNOWORDWRAP included,
    // aligns left.
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        return Qt::AlignHCenter | vertical;
    case SS_RIGHT:
        return Qt::AlignRight | vertical;
    default:
        return Qt::AlignLeft | vertical;
    }
}

// A static control: clicks reach the program only with SS_NOTIFY; otherwise they fall through
// to the window beneath, as on the platform.
class StaticLabel : public QLabel {
  public:
    StaticLabel(HWND window, QWidget* parent) : QLabel(parent), window_(window) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The style is checked at each press, so SS_NOTIFY added after creation takes effect. An
        // ignored event goes on to the parent widget.
        if (StyleOf(window_) & SS_NOTIFY)
            event->accept();
        else
            event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!(StyleOf(window_) & SS_NOTIFY)) {
            event->ignore();
            return;
        }
        // The handle is captured by value rather than this, so the queued act needs only the
        // handle.
        HWND window = window_;
        QtQueue([window] { ZdUserClick(window); });
    }

  private:
    HWND window_;
};

// A static rectangle, frame or etched line, drawn as the platform draws them: an etched line
// is a dark and a light line along the top (or left) edge, whatever the control's size.
class StaticShape : public QWidget {
  public:
    StaticShape(HWND window, QWidget* parent) : QWidget(parent), window_(window) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor dark = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
        QRect all = rect();
        // Worked for an etched horizontal line in a 100x20 control: row 0 is dark across all 100
        // pixels, row 1 light, and the other 18 rows stay unpainted.
        int w = width(), h = height();
        switch (StyleOf(window_) & SS_TYPEMASK) {
        case SS_BLACKRECT:
            painter.fillRect(all, Qt::black);
            break;
        case SS_GRAYRECT:
            painter.fillRect(all, palette().color(QPalette::Mid));
            break;
        case SS_WHITERECT:
            painter.fillRect(all, Qt::white);
            break;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
            DWORD type = StyleOf(window_) & SS_TYPEMASK;
            painter.setPen(type == SS_BLACKFRAME   ? QColor(Qt::black)
                           : type == SS_WHITEFRAME ? QColor(Qt::white)
                                                   : palette().color(QPalette::Mid));
            // A one-pixel pen on drawRect covers width+1 by height+1 pixels, so a 50x20 control
            // gets its outline at x 0..49 and y 0..19 only after the one-pixel shrink.
            painter.drawRect(all.adjusted(0, 0, -1, -1));
            break;
        }
        case SS_ETCHEDHORZ:
            painter.fillRect(0, 0, w, 1, dark);
            painter.fillRect(0, 1, w, 1, light);
            break;
        case SS_ETCHEDVERT:
            painter.fillRect(0, 0, 1, h, dark);
            painter.fillRect(1, 0, 1, h, light);
            break;
        case SS_ETCHEDFRAME:
            // The light outline runs from 1,1 and the dark one from 0,0, both two pixels smaller
            // than the control, so each dark edge has a light edge beside it. For 50x20: light
            // spans 1..49 by 1..19, dark 0..48 by 0..18.
            painter.setPen(light);
            painter.drawRect(all.adjusted(1, 1, -1, -1));
            painter.setPen(dark);
            painter.drawRect(all.adjusted(0, 0, -2, -2));
            break;
        }
    }

  private:
    HWND window_;
};

// A list box: the control decides the selection, so a press only asks for it.
class ListBox : public QListWidget {
  public:
    ListBox(HWND window, QWidget* parent) : QListWidget(parent), window_(window) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Right and middle presses do nothing, not even take the focus.
        if (event->button() != Qt::LeftButton) return;
        // A press below the last entry gives row -1: the list still takes the focus but asks for
        // no selection.
        int row = indexAt(event->position().toPoint()).row();
        setFocus(Qt::MouseFocusReason);
        if (row < 0) return;
        Select(row);
    }
    // These empty handlers keep QListWidget from changing its own selection on drag, release or
    // double-click; the shown selection changes only when SyncList copies the control's.
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent* event) override {
        // With no entries, last is -1, so Down, PageDown and End give a negative row that is not
        // sent.
        int row = currentRow(), last = count() - 1;
        // Worked: a 120-pixel viewport with 15-pixel rows pages 8 rows; from row 8 of 10, PageDown
        // gives min(9, 16) = 9. The max(1, ...) guards keep zero-height or missing rows from
        // dividing by zero or paging by nothing.
        int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
        switch (event->key()) {
        case Qt::Key_Up:
            row = std::max(0, row - 1);
            break;
        case Qt::Key_Down:
            row = std::min(last, row + 1);
            break;
        case Qt::Key_PageUp:
            row = std::max(0, row - page);
            break;
        case Qt::Key_PageDown:
            row = std::min(last, row + page);
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = last;
            break;
        default:
            // Keys not handled here, Tab and letters included, go on to the parent widget.
            event->ignore();
            return;
        }
        // Nothing is sent when the row does not change, such as Up at row 0.
        if (row >= 0 && row != currentRow()) Select(row);
    }

  private:
    // Asks the control to select a row as the user's pick.
    void Select(int row) {
        HWND window = window_;
        QtQueue([window, row] { ZdUserSelectItem(window, row); });
    }
    HWND window_;
};

// The two arrows of an up-down control.
QWidget* MakeArrows(HWND window, QWidget* parent) {
    auto* box = new QWidget(parent);
    // UDS_HORZ lays the two arrows side by side; otherwise they stack.
    bool across = (StyleOf(window) & UDS_HORZ) != 0;
    QBoxLayout* layout = across ? (QBoxLayout*)new QHBoxLayout(box) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Across, the left arrow counts down; upright, the top arrow counts up.
    Qt::ArrowType first = across ? Qt::LeftArrow : Qt::UpArrow;
    Qt::ArrowType second = across ? Qt::RightArrow : Qt::DownArrow;
    for (Qt::ArrowType arrow : {first, second}) {
        auto* button = new QToolButton(box);
        button->setArrowType(arrow);
        // Holding an arrow repeats clicked, and each repeat queues one more press on the control.
        button->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // Ignored size hints let the two buttons split the box's size evenly, however small the
        // control is.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // The right arrow counts up across and the up arrow counts up upright; the object name
        // tells the two buttons apart.
        bool up = arrow == Qt::UpArrow || arrow == Qt::RightArrow;
        button->setObjectName(up ? "up" : "down");
        QObject::connect(button, &QToolButton::clicked, [window, up] {
            QtQueue([window, up] { ZdUserPressUpDown(window, up ? TRUE : FALSE); });
        });
        layout->addWidget(button);
    }
    return box;
}

// The key a trackbar gets for one of Qt's slider actions (a click beside the thumb pages).
UINT SliderKey(int action, bool vertical) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        // With the minimum drawn at the top, a step up in value moves the thumb down, so a
        // vertical trackbar gets the down key.
        return vertical ? VK_DOWN : VK_RIGHT;
    case QAbstractSlider::SliderSingleStepSub:
        return vertical ? VK_UP : VK_LEFT;
    case QAbstractSlider::SliderPageStepAdd:
        return VK_NEXT;
    case QAbstractSlider::SliderPageStepSub:
        return VK_PRIOR;
    case QAbstractSlider::SliderToMinimum:
        return VK_HOME;
    case QAbstractSlider::SliderToMaximum:
        return VK_END;
    }
    // Actions with no key, such as the moves of a drag, yield 0 and send nothing; drags reach the
    // control through sliderMoved instead.
    return 0;
}

// A trackbar: drags and clicks beside the thumb (as keys) go to the control.
QWidget* MakeSlider(HWND window, QWidget* parent) {
    bool vertical = (StyleOf(window) & TBS_VERT) != 0;
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    // The platform's vertical trackbar has its minimum at the top.
    slider->setInvertedAppearance(vertical);
    // Inverted controls make the wheel and arrow keys follow the inverted look, so Down raises the
    // value as the thumb moves down.
    slider->setInvertedControls(vertical);
    slider->setFocusPolicy(Qt::StrongFocus);
    // sliderMoved fires only while the thumb is dragged, with the new position each time.
    QObject::connect(slider, &QSlider::sliderMoved, [window](int position) {
        if (Syncing()) return;
        QtQueue([window, position] { ZdUserDragTrackbar(window, position); });
    });
    // actionTriggered fires before the value changes, so the key is queued and the control moves
    // the thumb itself.
    QObject::connect(slider, &QSlider::actionTriggered, [window, vertical](int action) {
        UINT key = SliderKey(action, vertical);
        if (Syncing() || !key) return;
        QtQueue([window, key] { ZdUserKey(window, key); });
    });
    return slider;
}

// A combo box: picks and typing go to the control; Qt inserts nothing itself.
QWidget* MakeCombo(HWND window, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    // The low two bits hold the combo type; only a drop-down list is read-only, while simple and
    // drop-down boxes both get an edit field.
    combo->setEditable((StyleOf(window) & 3) != CBS_DROPDOWNLIST);
    // Enter in the edit field adds no entry; entries come only from the control through SyncCombo.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(12);
    // activated fires on the user's pick and not on setCurrentIndex, so the chosen index is
    // forwarded as the user's selection.
    QObject::connect(combo, &QComboBox::activated, [window](int index) {
        if (Syncing()) return;
        QtQueue([window, index] { ZdUserSelectItem(window, index); });
    });
    if (QLineEdit* edit = combo->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, [window](const QString& text) {
            if (Syncing()) return;
            // The text becomes bytes before queueing so the queued act owns its copy and its
            // c_str() stays valid when it runs.
            std::string typed = QtBytes(text);
            QtQueue([window, typed] { ZdUserTypeText(window, typed.c_str()); });
        });
    }
    return combo;
}

// A push button, check box or radio button; its clicks go to the control.
QWidget* MakeButton(QtWindow& r, QWidget* parent) {
    HWND window = r.window;
    QAbstractButton* button = nullptr;
    switch (r.kind) {
    case QT_CHECK:
        button = new QCheckBox(parent);
        break;
    case QT_RADIO: {
        auto* radio = new QRadioButton(parent);
        // The control unchecks the others of its group itself.
        radio->setAutoExclusive(false);
        button = radio;
        break;
    }
    default: {
        auto* push = new QPushButton(parent);
        // Without auto-default a focused button does not turn into Qt's default for Enter; the
        // default look comes only from BS_DEFPUSHBUTTON in SyncButton.
        push->setAutoDefault(false);
        button = push;
        break;
    }
    }
    QObject::connect(button, &QAbstractButton::clicked, [window] {
        if (Syncing()) return;
        QtQueue([window] { ZdUserClick(window); });
    });
    return button;
}

// Text, check state, default and pushed look, image.
void SyncButton(QtWindow& r) {
    HWND window = r.window;
    DWORD style = StyleOf(window);
    DWORD type = style & BS_TYPEMASK;
    auto* button = qobject_cast<QAbstractButton*>(r.widget.data());
    if (!button) return;
    // Setting only on a change keeps each sync from redrawing buttons whose text stayed the same.
    QString text = QtText(ZdWindowText(window));
    if (button->text() != text) button->setText(text);
    UINT check = (UINT)ZdAskControl(window, BM_GETCHECK, 0, 0);
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        // Only the three-state types allow the partial state; BST_INDETERMINATE shows as partially
        // checked.
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        Qt::CheckState state = check == BST_CHECKED         ? Qt::Checked
                               : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                            : Qt::Unchecked;
        if (box->checkState() != state) box->setCheckState(state);
        // BS_LEFTTEXT puts the text left of the box by reversing the layout direction.
        box->setLayoutDirection((style & BS_LEFTTEXT) ? Qt::RightToLeft : Qt::LeftToRight);
    } else if (auto* radio = qobject_cast<QRadioButton*>(button)) {
        if (radio->isChecked() != (check == BST_CHECKED)) radio->setChecked(check == BST_CHECKED);
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        // Any type other than the two push-button types, such as a check or radio with
        // BS_PUSHLIKE, becomes checkable and shows its check as a held-down button.
        bool pushLike = type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON;
        push->setCheckable(pushLike);
        if (pushLike && push->isChecked() != (check == BST_CHECKED))
            push->setChecked(check == BST_CHECKED);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        // Only a change of the program's pushed state shows: a sync while the user holds the
        // button down (the press moved the focus, which the program answered) must not lift
        // it, or the release would not click.
        UINT state = (UINT)ZdAskControl(window, BM_GETSTATE, 0, 0);
        const bool pushed = (state & BST_PUSHED) != 0;
        // The property holds the pushed state last shown; it is missing before the first sync, so
        // the first sync always applies the state.
        const QVariant shown = push->property("zdPushed");
        if (!shown.isValid() || shown.toBool() != pushed) {
            push->setProperty("zdPushed", pushed);
            push->setDown(pushed);
        }
        // Without BS_BITMAP or BS_ICON the icon is left as it is; a null image clears it.
        if (style & (BS_BITMAP | BS_ICON)) {
            QImage image = QtImageOf((HANDLE)ZdAskControl(window, BM_GETIMAGE, 0, 0));
            push->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
            push->setIconSize(image.size());
        }
    }
}

// Text or picture, alignment, wrapping, sunken edge.
void SyncStatic(QtWindow& r) {
    HWND window = r.window;
    DWORD style = StyleOf(window);
    if (r.kind == QT_SHAPE) {
        // A shape reads its style while painting, so a sync needs only to ask for a repaint.
        r.widget->update();
        return;
    }
    auto* label = qobject_cast<QLabel*>(r.widget.data());
    if (!label) return;
    // Either SS_SUNKEN or WS_EX_STATICEDGE gives the sunken panel.
    bool sunken = (style & SS_SUNKEN) || (GetWindowLong(window, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    label->setFrameStyle(sunken ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    if (r.kind == QT_PICTURE) {
        QImage image = QtImageOf((HANDLE)ZdAskControl(window, STM_GETIMAGE, IMAGE_BITMAP, 0));
        // Converting to Format_RGB32 makes the bitmap opaque; icons keep their alpha.
        if ((style & SS_TYPEMASK) == SS_BITMAP && !image.isNull())
            image = image.convertToFormat(QImage::Format_RGB32);
        label->setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter
                                                     : (Qt::AlignLeft | Qt::AlignTop));
        label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
        return;
    }
    DWORD type = style & SS_TYPEMASK;
    QString text = LabelText(ZdWindowText(window), (style & SS_NOPREFIX) != 0);
    if (label->text() != text) label->setText(text);
    // Plain text keeps something like "<b>" from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    // Only SS_SIMPLE and SS_LEFTNOWORDWRAP keep the text on one line.
    label->setWordWrap(type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP);
    label->setAlignment(StaticAlignment(style));
}

// Text (the caret kept where it was), read-only, password, frame, wrapping.
void SyncEdit(QtWindow& r) {
    HWND window = r.window;
    DWORD style = StyleOf(window);
    std::string text = ZdWindowText(window);
    if (auto* line = qobject_cast<QLineEdit*>(r.widget.data())) {
        QString shown = QtText(text);
        // The text is set only when it differs, so text the control echoes back after typing
        // leaves the caret alone. Worked: a caret at 5 with new text of 3 characters lands at 3.
        if (line->text() != shown) {
            int cursor = line->cursorPosition();
            line->setText(shown);
            line->setCursorPosition(std::min<int>(cursor, (int)shown.size()));
        }
        line->setReadOnly((style & ES_READONLY) != 0);
        line->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        line->setFrame((style & WS_BORDER) ||
                       (GetWindowLong(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
        // ES_RIGHT is tested before ES_CENTER, so it wins when both are set.
        line->setAlignment((style & ES_RIGHT)    ? Qt::AlignRight
                           : (style & ES_CENTER) ? Qt::AlignHCenter
                                                 : Qt::AlignLeft);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(r.widget.data())) {
        QString shown = PlainText(text);
        // The caret is kept as in a line edit; positions count characters of the text without
        // carriage returns.
        if (memo->toPlainText() != shown) {
            int cursor = memo->textCursor().position();
            memo->setPlainText(shown);
            QTextCursor at = memo->textCursor();
            at.setPosition(std::min<int>(cursor, (int)shown.size()));
            memo->setTextCursor(at);
        }
        memo->setReadOnly((style & ES_READONLY) != 0);
        // ES_AUTOHSCROLL keeps lines unwrapped; otherwise they wrap at the widget's width.
        memo->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                       : QPlainTextEdit::WidgetWidth);
        // A scroll bar shows only when the control's style has one.
        memo->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
    }
}

// Entries, selection and the edit field's text.
void SyncCombo(QtWindow& r) {
    auto* combo = qobject_cast<QComboBox*>(r.widget.data());
    if (!combo) return;
    HWND window = r.window;
    QStringList entries = Entries(window);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    // Entries are rebuilt only when a text differs, since clear also resets the current index; the
    // index is set again just below.
    if (shown != entries) {
        combo->clear();
        combo->addItems(entries);
    }
    // CB_GETCURSEL gives -1 when nothing is selected, and setCurrentIndex(-1) shows an empty pick.
    int selection = (int)ZdAskControl(window, CB_GETCURSEL, 0, 0);
    if (combo->currentIndex() != selection) combo->setCurrentIndex(selection);
    // The edit field is set after the index because picking an entry replaces the field's text
    // with that entry.
    if (combo->isEditable()) {
        QString text = QtText(ZdWindowText(window));
        if (combo->lineEdit()->text() != text) combo->lineEdit()->setText(text);
    }
}

// Entries, selected entries and the caret.
void SyncList(QtWindow& r) {
    auto* list = qobject_cast<QListWidget*>(r.widget.data());
    if (!list) return;
    HWND window = r.window;
    DWORD style = StyleOf(window);
    QStringList entries = Entries(window);
    // Counts are compared first; the text loop stops at the first difference.
    bool same = list->count() == entries.size();
    for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == entries[i];
    if (!same) {
        list->clear();
        list->addItems(entries);
    }
    bool multiple = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    // LBS_NOSEL wins over the multiple-selection styles.
    list->setSelectionMode((style & LBS_NOSEL) ? QAbstractItemView::NoSelection
                           : multiple          ? QAbstractItemView::MultiSelection
                                               : QAbstractItemView::SingleSelection);
    for (int i = 0; i < list->count(); ++i) {
        // Each row is asked one at a time; a negative answer counts as unselected.
        bool selected = ZdAskControl(window, LB_GETSEL, (WPARAM)i, 0) > 0;
        if (list->item(i)->isSelected() != selected) list->item(i)->setSelected(selected);
    }
    int caret = (int)ZdAskControl(window, LB_GETCURSEL, 0, 0);
    if (caret >= 0 && caret < list->count() && list->currentRow() != caret) {
        // NoUpdate moves the current row without touching the selection just copied, and the row
        // is scrolled into view.
        list->setCurrentRow(caret, QItemSelectionModel::NoUpdate);
        list->scrollToItem(list->item(caret));
    }
    // With no caret, a single-selection list drops its current row too; a multiple-selection list
    // keeps it.
    if (caret < 0 && !multiple) list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

// Range, steps, position (not while the user holds the thumb) and ticks.
void SyncSlider(QtWindow& r) {
    auto* slider = qobject_cast<QSlider*>(r.widget.data());
    if (!slider) return;
    HWND window = r.window;
    DWORD style = StyleOf(window);
    int low = (int)ZdAskControl(window, TBM_GETRANGEMIN, 0, 0);
    int high = (int)ZdAskControl(window, TBM_GETRANGEMAX, 0, 0);
    // A maximum below the minimum collapses the range, so low 10 with high 5 gives 10..10.
    slider->setRange(low, std::max(low, high));
    slider->setPageStep(std::max(1, (int)ZdAskControl(window, TBM_GETPAGESIZE, 0, 0)));
    slider->setSingleStep(std::max(1, (int)ZdAskControl(window, TBM_GETLINESIZE, 0, 0)));
    // While the user holds the thumb the position is left alone, so the program's answer to a
    // queued drag does not pull the thumb back.
    if (!slider->isSliderDown()) slider->setValue((int)ZdAskControl(window, TBM_GETPOS, 0, 0));
    int tics = (int)ZdAskControl(window, TBM_GETNUMTICS, 0, 0);
    // Fewer than two tics leave no interval to space them by.
    if ((style & TBS_NOTICKS) || tics < 2) {
        slider->setTickPosition(QSlider::NoTicks);
    } else {
        bool vertical = (style & TBS_VERT) != 0;
        // TBS_BOTH is tested first; TBS_TOP puts ticks above, or left on a vertical trackbar, and
        // otherwise they go below or right.
        QSlider::TickPosition where = (style & TBS_BOTH) ? QSlider::TicksBothSides
                                      : (style & TBS_TOP)
                                          ? (vertical ? QSlider::TicksLeft : QSlider::TicksAbove)
                                          : (vertical ? QSlider::TicksRight : QSlider::TicksBelow);
        slider->setTickPosition(where);
        // Worked: range 0..100 with 11 tics gives 100 / 10 = 10; range 0..3 with 11 tics gives 0,
        // raised to 1.
        slider->setTickInterval(std::max(1, (high - low) / (tics - 1)));
    }
}

// Range, position and direction.
void SyncProgress(QtWindow& r) {
    auto* bar = qobject_cast<QProgressBar*>(r.widget.data());
    if (!bar) return;
    HWND window = r.window;
    // PBM_GETRANGE answers the low limit for TRUE and the high one for FALSE; the range collapses
    // as the trackbar's does.
    int low = (int)ZdAskControl(window, PBM_GETRANGE, TRUE, 0);
    int high = (int)ZdAskControl(window, PBM_GETRANGE, FALSE, 0);
    bar->setRange(low, std::max(low, high));
    bar->setValue((int)ZdAskControl(window, PBM_GETPOS, 0, 0));
    bar->setOrientation((StyleOf(window) & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
}

} // namespace

// The class name is matched first and the style then picks among the kinds of that class.
QtKind QtKindOf(HWND window, const std::string& className) {
    DWORD style = StyleOf(window);
    if (Is(className, WC_BUTTON)) {
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX:
            return QT_GROUP;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            // A check or radio with BS_PUSHLIKE becomes a push button, which SyncButton then makes
            // checkable.
            return (style & BS_PUSHLIKE) ? QT_PUSH : QT_CHECK;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return (style & BS_PUSHLIKE) ? QT_PUSH : QT_RADIO;
        }
        // Every other button type, push, default push and owner-drawn among them, maps to QT_PUSH.
        return QT_PUSH;
    }
    if (Is(className, WC_STATIC)) {
        DWORD type = style & SS_TYPEMASK;
        if (type == SS_BITMAP || type == SS_ICON) return QT_PICTURE;
        // The SS_BLACKRECT..SS_WHITEFRAME range spans the three filled rectangles and the three
        // frames.
        if ((type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || type == SS_ETCHEDHORZ ||
            type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME)
            return QT_SHAPE;
        return QT_LABEL;
    }
    if (Is(className, WC_EDIT)) return (style & ES_MULTILINE) ? QT_TEXT_EDIT : QT_LINE_EDIT;
    if (Is(className, WC_COMBOBOX)) return QT_COMBO;
    if (Is(className, WC_LISTBOX)) return QT_LIST;
    if (Is(className, WC_COMBOBOXEX)) return QT_CONTAINER;
    if (Is(className, TRACKBAR_CLASS)) return QT_SLIDER;
    if (Is(className, UPDOWN_CLASS)) return QT_ARROWS;
    if (Is(className, PROGRESS_CLASS)) return QT_PROGRESS;
    if (Is(className, WC_TREEVIEW)) return QT_TREE;
    if (Is(className, REBARCLASSNAME)) return QT_REBAR;
    if (Is(className, TOOLBARCLASSNAME)) return QT_TOOLBAR;
    if (Is(className, TOOLTIPS_CLASS) || Is(className, "ZdFolderBrowser")) return QT_NOTHING;
    // Any class not named above maps to QT_SURFACE.
    return QT_SURFACE;
}

// Every widget is made a child of parent, so Qt deletes it along with the parent.
QWidget* QtMakeControl(QtWindow& r, QWidget* parent) {
    HWND window = r.window;
    switch (r.kind) {
    case QT_PUSH:
    case QT_CHECK:
    case QT_RADIO:
        return MakeButton(r, parent);
    case QT_GROUP: {
        auto* group = new QGroupBox(parent);
        // Clicks pass through the group box to the controls it surrounds.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->setFocusPolicy(Qt::NoFocus);
        return group;
    }
    case QT_LABEL:
    case QT_PICTURE:
        return new StaticLabel(window, parent);
    case QT_SHAPE: {
        auto* shape = new StaticShape(window, parent);
        // Clicks pass through shapes to whatever lies beneath.
        shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        return shape;
    }
    case QT_LINE_EDIT: {
        auto* edit = new QLineEdit(parent);
        QObject::connect(edit, &QLineEdit::textEdited, [window](const QString& text) {
            if (Syncing()) return;
            std::string typed = QtBytes(text);
            QtQueue([window, typed] { ZdUserTypeText(window, typed.c_str()); });
        });
        return edit;
    }
    case QT_TEXT_EDIT: {
        auto* memo = new QPlainTextEdit(parent);
        // Tab inserts a tab character into the text instead of moving the focus.
        memo->setTabChangesFocus(false);
        // textChanged fires on every change, setPlainText included, and the whole text goes to the
        // control each time.
        QObject::connect(memo, &QPlainTextEdit::textChanged, [window, memo] {
            if (Syncing()) return;
            std::string typed = QtBytes(memo->toPlainText());
            QtQueue([window, typed] { ZdUserTypeText(window, typed.c_str()); });
        });
        return memo;
    }
    case QT_COMBO:
        return MakeCombo(window, parent);
    case QT_LIST:
        return new ListBox(window, parent);
    case QT_CONTAINER:
        // The extended combo box gets only an empty widget.
        return new QWidget(parent);
    case QT_SLIDER:
        return MakeSlider(window, parent);
    case QT_ARROWS:
        return MakeArrows(window, parent);
    case QT_PROGRESS: {
        auto* bar = new QProgressBar(parent);
        // The percentage text is hidden.
        bar->setTextVisible(false);
        return bar;
    }
    default:
        // Other kinds, QT_SURFACE among them, get a plain widget.
        return new QWidget(parent);
    }
}

void QtSyncControl(QtWindow& r) {
    // Nothing is done for a control that has no widget.
    if (!r.widget) return;
    // The blocker silences the widget's own signals until the sync returns, so setText,
    // setCurrentIndex and the like raise none. A child's signals, such as those of a combo box's
    // line edit, are not blocked, so those handlers check Syncing.
    const QSignalBlocker quiet(r.widget.data());
    switch (r.kind) {
    case QT_PUSH:
    case QT_CHECK:
    case QT_RADIO:
        SyncButton(r);
        break;
    case QT_GROUP:
        if (auto* group = qobject_cast<QGroupBox*>(r.widget.data()))
            group->setTitle(QtText(ZdWindowText(r.window)));
        break;
    case QT_LABEL:
    case QT_PICTURE:
    case QT_SHAPE:
        SyncStatic(r);
        break;
    case QT_LINE_EDIT:
    case QT_TEXT_EDIT:
        SyncEdit(r);
        break;
    case QT_COMBO:
        SyncCombo(r);
        break;
    case QT_LIST:
        SyncList(r);
        break;
    case QT_SLIDER:
        SyncSlider(r);
        break;
    case QT_PROGRESS:
        SyncProgress(r);
        break;
    // Up-downs, containers and the other kinds get nothing from a sync here.
    default:
        break;
    }
}
