// Text fields of the terrain editor's dialogs.
#include "tools/fellmor/dialog_fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/controls.h"

std::string FieldText(HWND dialog, int id, int limit) {
    // The buffer holds limit characters plus the terminator GetDlgItemText writes; the resize then
    // drops the unused zero bytes, so "abc" read with limit 10 gives length 3.
    std::string text((size_t)limit + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), limit + 1);
    text.resize(strlen(text.c_str()));
    return text;
}

void ReadField(HWND dialog, int id, int limit, char* field, size_t size) {
    // snprintf cuts the text to size minus one bytes and always terminates it when size is above
    // zero.
    snprintf(field, size, "%s", FieldText(dialog, id, limit).c_str());
}

bool ReadDecimal(HWND dialog, int id, int limit, float* value) {
    const std::string text = FieldText(dialog, id, limit);
    char* end = nullptr;
    const float read = strtof(text.c_str(), &end);
    // An empty or non-numeric text leaves end at the start, and "1e99" overflows to infinity; both
    // are rejected without touching value.
    if (end == text.c_str() || !std::isfinite(read)) return false;
    *value = read;
    return true;
}

void SetDecimal(HWND dialog, int id, const char* format, float value) {
    char text[64];
    snprintf(text, sizeof text, format, (double)value);
    SetDlgItemText(dialog, id, text);
}

void LimitText(HWND dialog, int id, int limit) {
    SendDlgItemMessage(dialog, id, EM_LIMITTEXT, (WPARAM)limit, 0);
}
