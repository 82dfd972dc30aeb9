// The open-file chooser.
#include "shell/file_chooser.h"

char* ChooseFile(HWND owner, char* file, const char* title, const char* filter) {
    OPENFILENAME request = {};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    request.hwndOwner = owner;
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = 255;
    request.lpstrTitle = title;
    request.Flags = OFN_FILEMUSTEXIST;
    return GetOpenFileName(&request) ? file : nullptr;
}
