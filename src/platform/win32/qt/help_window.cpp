// HTML Help: a window of the help file's contents tree beside its pages. The compiled help file
// (.chm) is read with chmlib; pages, their pictures and style sheets come from it and show in
// Qt's rich-text browser, and a link to another page of the file opens it in the same window.
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chm_lib.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/qt/qt_state.h"
#include "platform/win32/shell.h"

namespace {

// The URL scheme of pages inside the help file.
const QString kScheme = QStringLiteral("chm");

// An open help file.
struct HelpFile {
    chmFile* chm = nullptr;
    HelpFile() = default;
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;
    ~HelpFile() {
        if (chm) chm_close(chm);
    }

    // The object at a path of the file ("/page.htm"); empty when it is not there. Links are
    // often written in another case than the file stores the name in.
    QByteArray Read(const QString& path) const {
        QString wanted = path.startsWith('/') ? path : "/" + path;
        for (const QString& name : {wanted, wanted.toLower()}) {
            chmUnitInfo unit;
            const std::string bytes = QtBytes(name);
            if (chm_resolve_object(chm, bytes.c_str(), &unit) != CHM_RESOLVE_SUCCESS) continue;
            // Help pages are small; a length the file cannot hold is damage, not a page.
            if (unit.length > 64u * 1024 * 1024) return {};
            QByteArray data((qsizetype)unit.length, 0);
            const LONGINT64 got =
                chm_retrieve_object(chm, &unit, (unsigned char*)data.data(), 0, (LONGINT64)unit.length);
            if (got < 0) return {};
            data.resize((qsizetype)got);
            return data;
        }
        return {};
    }
};

// What the file's #SYSTEM record says: its title, default topic and contents file.
struct HelpSystem {
    QString title, defaultTopic, contents;
};

HelpSystem ReadSystem(const HelpFile& file) {
    HelpSystem system;
    const QByteArray data = file.Read("/#SYSTEM");
    // A version word, then records of a 16-bit code, a 16-bit length and the data.
    qsizetype at = 4;
    while (at + 4 <= data.size()) {
        const int code = (uchar)data[at] | (uchar)data[at + 1] << 8;
        const int length = (uchar)data[at + 2] | (uchar)data[at + 3] << 8;
        at += 4;
        if (length > data.size() - at) break;
        const QString text = QString::fromLatin1(data.constData() + at,
                                                 qstrnlen(data.constData() + at, (uint)length));
        if (code == 0) system.contents = text;
        if (code == 2) system.defaultTopic = text;
        if (code == 3) system.title = text;
        at += length;
    }
    return system;
}

// The address of a page of the help file.
QUrl PageUrl(const QString& page) {
    QUrl url;
    url.setScheme(kScheme);
    QString path = page;
    const qsizetype fragment = path.indexOf('#');
    if (fragment >= 0) {
        url.setFragment(path.mid(fragment + 1));
        path.truncate(fragment);
    }
    url.setPath(path.startsWith('/') ? path : "/" + path);
    return url;
}

// The contents file (HTML lists of sitemap objects) as a tree: each object names an entry and
// the page it opens; a list after an entry holds that entry's children.
void FillContents(QTreeWidget* tree, const QString& html) {
    static const QRegularExpression token(
        QStringLiteral("<\\s*(/?)\\s*(ul|object)\\b[^>]*>|<\\s*param\\b[^>]*\\bname\\s*=\\s*\"([^\"]*)\"[^>]*"
                       "\\bvalue\\s*=\\s*\"([^\"]*)\"[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<QTreeWidgetItem*> parents; // the item each open list belongs to (null: the top)
    QTreeWidgetItem* last = nullptr;
    QString name, local;
    bool inObject = false;
    auto it = token.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString tag = m.captured(2).toLower();
        if (tag == "ul") {
            if (!closing)
                parents.push_back(last);
            else if (!parents.empty())
                parents.pop_back();
            continue;
        }
        if (tag == "object") {
            if (!closing) {
                inObject = true;
                name.clear();
                local.clear();
                continue;
            }
            inObject = false;
            if (name.isEmpty()) continue; // the site properties object names nothing
            QTreeWidgetItem* parent = parents.empty() ? nullptr : parents.back();
            last = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
            last->setText(0, name);
            last->setData(0, Qt::UserRole, local);
            continue;
        }
        if (!inObject) continue;
        const QString param = m.captured(3).toLower();
        if (param == "name") name = m.captured(4);
        if (param == "local") local = m.captured(4);
    }
    tree->expandAll();
}

// The first entry of the tree that opens a page, depth first.
QString FirstPage(QTreeWidgetItem* item) {
    if (!item) return {};
    const QString local = item->data(0, Qt::UserRole).toString();
    if (!local.isEmpty()) return local;
    for (int i = 0; i < item->childCount(); ++i) {
        const QString page = FirstPage(item->child(i));
        if (!page.isEmpty()) return page;
    }
    return {};
}

// The browser: pages, pictures and style sheets of the file's own addresses come from the file.
class HelpBrowser : public QTextBrowser {
  public:
    HelpBrowser(std::shared_ptr<HelpFile> file, QWidget* parent)
        : QTextBrowser(parent), file_(std::move(file)) {}

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() != kScheme) return QTextBrowser::loadResource(type, name);
        const QByteArray data = file_->Read(name.path());
        if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
            return QString::fromUtf8(data);
        return data; // pictures: the document reads the image from its bytes
    }

  private:
    std::shared_ptr<HelpFile> file_;
};

// One help window and the file it shows.
struct HelpWindow {
    std::string path; // the help file, resolved
    QPointer<QWidget> widget;
    QPointer<HelpBrowser> browser;
};

std::vector<HelpWindow>& HelpWindows() {
    static std::vector<HelpWindow> windows;
    return windows;
}

// Selects the contents entry of the page shown, without opening it again.
void FollowPage(QTreeWidget* tree, const QUrl& url) {
    const QString page = url.path().mid(1).toLower();
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        const QString local = (*it)->data(0, Qt::UserRole).toString();
        if (!local.isEmpty() && PageUrl(local).path().mid(1).toLower() == page) {
            const QSignalBlocker quiet(tree);
            tree->setCurrentItem(*it);
            return;
        }
    }
}

// Room a window manager takes around a window: its title bar above, its borders at the sides.
constexpr int kTitleBar = 40, kBorder = 8;

// Puts a new help window wholly on the screen of its owner, frame included: no larger than the
// screen leaves room for, centred on the owner and moved in from the screen's edges.
void PlaceOnScreen(QWidget* widget, QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size(std::max(1, std::min(widget->width(), area.width() - 2 * kBorder)),
                     std::max(1, std::min(widget->height(), area.height() - kTitleBar - kBorder)));
    widget->resize(size);
    QRect place({0, 0}, size);
    place.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    const int left = area.left() + kBorder, top = area.top() + kTitleBar;
    const int x =
        std::clamp(place.left(), left, std::max(left, area.right() + 1 - kBorder - size.width()));
    const int y =
        std::clamp(place.top(), top, std::max(top, area.bottom() + 1 - kBorder - size.height()));
    widget->move(x, y);
}

// A new window of the help file: the contents at the left, the page at the right.
HelpWindow* OpenWindow(HWND owner, const std::string& path) {
    auto file = std::make_shared<HelpFile>();
    file->chm = chm_open(path.c_str());
    if (!file->chm) return nullptr;
    const HelpSystem system = ReadSystem(*file);

    auto* widget = new QWidget(QtOwnerWidget(owner), Qt::Window);
    widget->setObjectName("ZdHelpWindow");
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->setWindowTitle(system.title.isEmpty() ? QFileInfo(QtText(path)).fileName()
                                                  : system.title);
    auto* splitter = new QSplitter(widget);
    auto* tree = new QTreeWidget(splitter);
    tree->setObjectName("ZdHelpContents");
    tree->setHeaderHidden(true);
    auto* browser = new HelpBrowser(file, splitter);
    browser->setObjectName("ZdHelpBrowser");
    // Links are followed here: the file's own pages in this window, anything else (a web page, a
    // mail address) by the desktop.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& link) {
        const QUrl target = browser->source().resolved(link);
        if (target.scheme() == kScheme) {
            browser->setSource(target);
            return;
        }
        const auto& open = QtBackendState().openUrl;
        if (open) open(target);
    });
    QObject::connect(tree, &QTreeWidget::currentItemChanged, browser,
                     [browser](QTreeWidgetItem* item) {
                         const QString local = item ? item->data(0, Qt::UserRole).toString() : "";
                         if (!local.isEmpty()) browser->setSource(PageUrl(local));
                     });
    QObject::connect(browser, &QTextBrowser::sourceChanged, tree,
                     [tree](const QUrl& url) { FollowPage(tree, url); });
    QString contents = system.contents;
    if (!contents.isEmpty()) FillContents(tree, QString::fromUtf8(file->Read(contents)));
    splitter->addWidget(tree);
    splitter->addWidget(browser);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({220, 580});
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    widget->resize(820, 600);
    PlaceOnScreen(widget, QtOwnerWidget(owner));
    // The topic to show when none is asked for: the file's default, else its first entry.
    widget->setProperty("zdDefaultTopic", system.defaultTopic.isEmpty()
                                              ? FirstPage(tree->topLevelItem(0))
                                              : system.defaultTopic);
    HelpWindows().push_back({path, widget, browser});
    return &HelpWindows().back();
}

} // namespace

HWND QtHtmlHelp(HWND owner, LPCSTR file, LPCSTR, UINT command, DWORD_PTR data) {
    auto& windows = HelpWindows();
    if (command == HH_CLOSE_ALL) {
        for (HelpWindow& w : windows)
            if (w.widget) w.widget->close();
        windows.clear();
        return nullptr;
    }
    if (!file || !*file) return nullptr;
    // A help command that shows nothing would look broken: the user is told what is missing.
    if (!PathExists(file)) {
        const std::string text = std::string("The help file ") + file + " cannot be found.";
        MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    const std::string path = ResolvePath(file);
    std::erase_if(windows, [](const HelpWindow& w) { return !w.widget; });
    HelpWindow* window = nullptr;
    for (HelpWindow& w : windows)
        if (w.path == path) window = &w;
    if (!window) window = OpenWindow(owner, path);
    if (!window) {
        const std::string text = std::string("The help file ") + file + " cannot be read.";
        MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // The topic asked for ("page.htm", or "file.chm::/page.htm"), else the file's default.
    QString topic;
    if (command == HH_DISPLAY_TOPIC && data) {
        topic = QString::fromUtf8((const char*)data);
        const qsizetype marker = topic.indexOf("::");
        if (marker >= 0) topic = topic.mid(marker + 2);
    }
    if (topic.isEmpty()) topic = window->widget->property("zdDefaultTopic").toString();
    if (!topic.isEmpty()) window->browser->setSource(PageUrl(topic));
    window->widget->show();
    window->widget->raise();
    window->widget->activateWindow();
    // The window belongs to the window system, not to the program's own window table.
    return nullptr;
}
