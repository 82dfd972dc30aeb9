// Trackbars and their numbers in the editor's dialogs.
#include "tools/scene_view/dialog_sliders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The range is set before the position because a trackbar keeps its position inside its range, so
// a position set against an older, smaller range would be cut.
void SetDialogSlider(HWND dialog, int id, int high, int tick, int position) {
    SendDlgItemMessage(dialog, id, TBM_SETRANGE, TRUE, MAKELONG(0, high));
    SendDlgItemMessage(dialog, id, TBM_SETTICFREQ, (WPARAM)tick, 0);
    SendDlgItemMessage(dialog, id, TBM_SETPOS, TRUE, (LPARAM)position);
}

// With high 10: 3.7 gives 3, 12 gives 10, and both -2 and NaN give 0, since NaN fails value > 0.
int SliderPosition(float value, int high) {
    if (!(value > 0)) return 0;
    if (value >= (float)high) return high;
    return (int)value;
}

void SetDialogNumber(HWND dialog, int id, int value) {
    char text[16];
    snprintf(text, sizeof(text), "%i", value);
    SetDlgItemText(dialog, id, text);
}

// strtof skips leading blanks and this loop skips trailing spaces, so "12.5 " reads as 12.5, while
// "12x", an empty text and "inf" are refused.
bool ReadDialogNumber(HWND dialog, int id, int limit, float* value) {
    std::vector<char> text((size_t)limit + 1, 0);
    GetDlgItemText(dialog, id, text.data(), limit + 1);
    char* end = nullptr;
    const float number = strtof(text.data(), &end);
    if (end == text.data()) return false;
    while (*end == ' ') end++;
    if (*end || !std::isfinite(number)) return false;
    *value = number;
    return true;
}

std::string DialogItemText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = control ? GetWindowTextLength(control) : 0;
    if (length <= 0) return "";
    std::string text((size_t)length + 1, '\0');
    text.resize(GetWindowText(control, text.data(), length + 1));
    return text;
}
