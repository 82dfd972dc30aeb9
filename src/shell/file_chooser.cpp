// The open and save choosers.
#include "shell/file_chooser.h"

#include <cstdio>
#include <cstring>

namespace {

// The chooser's request: owner, filter (first entry selected), file buffer of 255 characters,
// title, flags and the extension a typed name without one receives.
OPENFILENAME ChooserRequest(HWND owner, char* file, const char* title, const char* filter,
                            DWORD flags, const char* defaultExtension) {
    OPENFILENAME request = {};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    request.hwndOwner = owner;
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = 255;
    request.lpstrTitle = title;
    request.lpstrDefExt = defaultExtension;
    request.Flags = flags;
    return request;
}

// The chooser's answer: the file, or null for a cancel. A path longer than the buffer holds is
// no cancel: the user is told, so that a chosen file is never dropped in silence.
char* Chosen(HWND owner, BOOL chosen, char* file, const OPENFILENAME& request) {
    if (chosen) return file;
    if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        // The chooser left the length the path needs in the buffer's first two bytes.
        WORD needed = 0;
        memcpy(&needed, file, sizeof(needed));
        char text[256];
        snprintf(text, sizeof(text),
                 "The chosen path is %u characters long; paths of at most %u characters can be "
                 "used.\nChoose a shorter folder or file name.",
                 (unsigned)(needed ? needed - 1 : 0), (unsigned)(request.nMaxFile - 1));
        file[0] = 0;
        MessageBox(owner, text, request.lpstrTitle, MB_OK | MB_ICONEXCLAMATION);
    }
    return nullptr;
}

} // namespace

char* ChooseFile(HWND owner, char* file, const char* title, const char* filter) {
    OPENFILENAME request = ChooserRequest(owner, file, title, filter, OFN_FILEMUSTEXIST, nullptr);
    return Chosen(owner, GetOpenFileName(&request), file, request);
}

char* ChooseSaveFile(HWND owner, char* file, const char* title, const char* filter) {
    // The first pattern ("*.zdo") gives the extension.
    const char* pattern = filter + strlen(filter) + 1;
    const char* dot = strrchr(pattern, '.');
    const char* extension = dot && dot[1] && dot[1] != '*' ? dot + 1 : nullptr;
    OPENFILENAME request = ChooserRequest(owner, file, title, filter,
                                          OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, extension);
    return Chosen(owner, GetSaveFileName(&request), file, request);
}
