// Message boxes as QMessageBox with the buttons and icon the flags ask for; the open and save
// choosers and the folder browser as QFileDialog; the "open" verb through the desktop's
// handler.
#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <strings.h>

#include "platform/win32/files.h"
#include "platform/win32/shell.h"
#include "platform/win32/qt/qt_state.h"

namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons a box's flags ask for, in the platform's order.
std::vector<BoxButton> ButtonsOf(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    }
    return {{QMessageBox::Ok, IDOK}};
}

// The icon a box's flags ask for.
QMessageBox::Icon IconOf(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A filter line as Qt reads it: the description, then the patterns in parentheses. Programs
// often show the patterns in the description already ("Object files (*.zdo)"); such a line is
// taken as it stands instead of showing them twice.
QString FilterLine(const std::pair<std::string, std::string>& filter) {
    QString patterns = QtText(filter.second).replace(';', ' ').simplified();
    if (patterns.isEmpty()) patterns = "*";
    const QString description = QtText(filter.first).trimmed();
    const qsizetype open = description.lastIndexOf('(');
    if (open >= 0 && description.endsWith(')')) {
        QString shown = description.mid(open + 1, description.size() - open - 2);
        // Qt splits patterns at spaces only.
        if (shown.replace(';', ' ').simplified() == patterns)
            return description.left(open) + "(" + patterns + ")";
    }
    return description + " (" + patterns + ")";
}

// A path from the program, found as the file layer finds it (any case, either slash).
QString Resolved(const std::string& path) {
    return path.empty() ? QString() : QtText(ResolvePath(path.c_str()));
}

} // namespace

QWidget* QtOwnerWidget(HWND owner) {
    if (!owner) return nullptr;
    return QtWidgetOf(GetAncestor(owner, GA_ROOT));
}

int QtMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    QtSyncAll();
    QMessageBox box(IconOf(type), QtText(caption ? caption : "Error"), QtText(text ? text : ""),
                    QMessageBox::NoButton, QtOwnerWidget(owner));
    std::vector<BoxButton> buttons = ButtonsOf(type);
    std::vector<QAbstractButton*> made;
    for (const BoxButton& b : buttons) made.push_back(box.addButton(b.button));
    size_t chosenDefault = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    if (chosenDefault < made.size())
        box.setDefaultButton(static_cast<QPushButton*>(made[chosenDefault]));
    // Escape and the close box give Cancel, or the only button; a Yes/No box answers No.
    QAbstractButton* escape = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].answer == IDCANCEL || buttons.size() == 1 ||
            ((type & 0xF) == MB_YESNO && buttons[i].answer == IDNO) ||
            ((type & 0xF) == MB_ABORTRETRYIGNORE && buttons[i].answer == IDABORT))
            escape = made[i];
    box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) clicked = escape;
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked) return buttons[i].answer;
    return buttons.front().answer;
}

BOOL QtChooseFile(const ZdFileChooserRequest& request, std::string& path, int& filterIndex) {
    QtSyncAll();
    QFileDialog dialog(QtOwnerWidget(request.owner), QtText(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const auto& filter : request.filters) filters << FilterLine(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    QString folder = Resolved(request.initialFolder);
    dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The window layer asks about replacing a file itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    }
    if (!request.initialName.empty()) {
        std::string name = request.initialName;
        for (char& c : name)
            if (c == '\\') c = '/';
        dialog.selectFile(QtText(name));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FALSE;
    path = QtBytes(QDir::toNativeSeparators(dialog.selectedFiles().front()));
    qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    filterIndex = chosen >= 0 ? (int)chosen + 1 : request.filterIndex;
    return TRUE;
}

BOOL QtBrowseForFolder(const ZdFolderBrowserRequest& request, std::string& folder) {
    QtSyncAll();
    QFileDialog dialog(QtOwnerWidget(request.owner), request.title.empty()
                                                         ? QString("Browse for Folder")
                                                         : QtText(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QString start = Resolved(request.initialSelection);
    if (!start.isEmpty())
        dialog.setDirectory(start);
    else
        dialog.setDirectory(QDir::currentPath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FALSE;
    folder = QtBytes(QDir::toNativeSeparators(dialog.selectedFiles().front()));
    return TRUE;
}

BOOL QtShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR folder, int) {
    if (!file || !*file || (verb && *verb && strcasecmp(verb, "open") != 0)) return FALSE;
    QUrl url(QtText(file));
    QString scheme = url.scheme().toLower();
    // Addresses open as they are; anything else is a file, found as the file layer finds it.
    if (scheme != "http" && scheme != "https" && scheme != "mailto") {
        std::string name = file;
        if (folder && *folder && name.find_first_of("/\\") != 0 &&
            name.find(':') == std::string::npos)
            name = std::string(folder) + "/" + name;
        if (!PathExists(name.c_str())) return FALSE;
        url = QUrl::fromLocalFile(QFileInfo(Resolved(name)).absoluteFilePath());
    }
    const auto& open = QtBackendState().openUrl;
    return open && open(url) ? TRUE : FALSE;
}

