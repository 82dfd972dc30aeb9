// The open and save choosers.
#include "shell/file_chooser.h"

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

} // namespace

char* ChooseFile(HWND owner, char* file, const char* title, const char* filter) {
    OPENFILENAME request = ChooserRequest(owner, file, title, filter, OFN_FILEMUSTEXIST, nullptr);
    return GetOpenFileName(&request) ? file : nullptr;
}

char* ChooseSaveFile(HWND owner, char* file, const char* title, const char* filter) {
    // The first pattern ("*.zdo") gives the extension.
    const char* pattern = filter + strlen(filter) + 1;
    const char* dot = strrchr(pattern, '.');
    const char* extension = dot && dot[1] && dot[1] != '*' ? dot + 1 : nullptr;
    OPENFILENAME request = ChooserRequest(owner, file, title, filter,
                                          OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, extension);
    return GetSaveFileName(&request) ? file : nullptr;
}
