// Dialog edits over the fields of records.
#include "tools/scene_view/dialog_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/scene_view/dialog_sliders.h"

std::string DialogBoundText(double value) {
    char text[64];
    // Whole values below 1e15 print without a point (255 gives "255"); larger whole values use %g
    // (1e20 gives "1e+20").
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        snprintf(text, sizeof text, "%.0f", value);
    } else if (value == std::trunc(value)) {
        snprintf(text, sizeof text, "%g", value);
    } else {
        // Fractions print with nine places and then lose their trailing zeros: 0.5 gives
        // "0.500000000" and then "0.5".
        snprintf(text, sizeof text, "%.9f", value);
        for (size_t end = strlen(text); end > 0 && text[end - 1] == '0'; --end) text[end - 1] = 0;
    }
    return text;
}

namespace {

// The number a text holds as C atof (reals) or atoi (whole numbers) reads it: 0 where none
// starts. A whole number too large for any integer comes back as the nearer end of the long
// long range, which no field takes.
double NumberOf(const DIALOG_FIELD& field, const char* text) {
    switch (field.kind) {
    case FIELD_REAL:
        return strtod(text, nullptr);
    case FIELD_TRUNCATED_REAL:
        return std::trunc(strtod(text, nullptr));
    default:
        return (double)strtoll(text, nullptr, 10);
    }
}

} // namespace

bool DialogNumberInRange(const DIALOG_FIELD& field, double value) {
    // Written as a negation so that a NaN, which strtod can read from "nan", fails both
    // comparisons and is refused.
    if (!(value >= field.low && value <= field.high)) return false;
    // With aboveLow, the low bound itself is refused and only values above it pass.
    return !(field.aboveLow && value == field.low);
}

std::string DialogFieldRefusal(const DIALOG_FIELD& field) {
    const char* label = field.label ? field.label : "The value";
    // Truncated reals are reported as whole numbers because their fractional part is dropped on
    // reading.
    const char* kind = field.kind == FIELD_REAL ? "a number" : "a whole number";
    const std::string low = DialogBoundText(field.low), high = DialogBoundText(field.high);
    char text[300];
    if (field.aboveLow)
        snprintf(text, sizeof text, "%s must be %s above %s and at most %s.", label, kind,
                 low.c_str(), high.c_str());
    else
        snprintf(text, sizeof text, "%s must be %s from %s to %s.", label, kind, low.c_str(),
                 high.c_str());
    return text;
}

std::string DialogFieldText(const DIALOG_FIELD& field, const void* record) {
    // The field is read with memcpy from its byte offset, so the record needs no alignment for the
    // field's type.
    const char* at = (const char*)record + field.offset;
    char text[1100];
    float real;
    int32_t integer;
    switch (field.kind) {
    case FIELD_REAL:
        memcpy(&real, at, sizeof real);
        snprintf(text, sizeof text, field.format ? field.format : "%f", real);
        break;
    case FIELD_TEXT:
        // The length is bounded by the field size, so a text field filled to its end without a
        // terminator is not read past.
        snprintf(text, sizeof text, "%.*s", (int)strnlen(at, field.size), at);
        break;
    case FIELD_LOW_BYTE:
        memcpy(&integer, at, sizeof integer);
        // Only the low byte is shown: a stored 0x1234AB07 shows as 7.
        snprintf(text, sizeof text, "%i", integer & 0xFF);
        break;
    default:
        memcpy(&integer, at, sizeof integer);
        snprintf(text, sizeof text, "%i", integer);
        break;
    }
    return text;
}

void ShowDialogField(HWND dialog, const DIALOG_FIELD& field, const void* record) {
    // A limit of 0 or less leaves the edit box's own limit as it was.
    if (field.limit > 0)
        SendDlgItemMessage(dialog, field.control, EM_LIMITTEXT, (WPARAM)field.limit, 0);
    SetDlgItemText(dialog, field.control, DialogFieldText(field, record).c_str());
}

void ShowDialogFields(HWND dialog, std::span<const DIALOG_FIELD> fields, const void* record) {
    for (const DIALOG_FIELD& field : fields) ShowDialogField(dialog, field, record);
}

bool ReadDialogField(HWND dialog, const DIALOG_FIELD& field, void* record, std::string* refusal) {
    const std::string shown = DialogItemText(dialog, field.control);
    // Unchanged text writes nothing, so a value the format rounds (for example, six places for %f)
    // keeps its exact stored value, and a stored value is never checked against the range.
    if (shown == DialogFieldText(field, record)) return true;
    // A negative readLimit counts as 0 characters.
    const std::string text = shown.substr(0, (size_t)std::max(field.readLimit, 0));
    char* at = (char*)record + field.offset;
    if (field.kind == FIELD_TEXT) {
        if (field.size == 0) return true;
        // The rest of the field is cleared: records go to files whole.
        memset(at, 0, field.size);
        // At most size-1 bytes are copied, so the cleared last byte always terminates the text.
        memcpy(at, text.data(), std::min(text.size(), field.size - 1));
        return true;
    }
    const double value = NumberOf(field, text.c_str());
    if (!DialogNumberInRange(field, value)) {
        if (refusal) *refusal = DialogFieldRefusal(field);
        return false;
    }
    if (field.kind == FIELD_REAL) {
        const float real = (float)value;
        memcpy(at, &real, sizeof real);
        return true;
    }
    // The range check above has already kept the value within what the field accepts before it is
    // narrowed to 32 bits.
    int32_t integer = (int32_t)value;
    if (field.kind == FIELD_LOW_BYTE) {
        int32_t stored;
        memcpy(&stored, at, sizeof stored);
        // The upper 24 bits are kept: a stored 0x1234AB00 with 7 entered becomes 0x1234AB07.
        integer = (int32_t)(((uint32_t)stored & ~0xFFu) | ((uint32_t)integer & 0xFFu));
    }
    memcpy(at, &integer, sizeof integer);
    return true;
}

bool ReadDialogFields(HWND dialog, std::span<const DIALOG_FIELD> fields, void* record,
                      const char* caption) {
    // Fields are read in order and reading stops at the first refusal; fields before it are
    // already written into the record.
    for (const DIALOG_FIELD& field : fields) {
        std::string refusal;
        if (ReadDialogField(dialog, field, record, &refusal)) continue;
        MessageBox(dialog, refusal.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
        // Focus moves to the refused control so that the value can be corrected at once.
        SetFocus(GetDlgItem(dialog, field.control));
        return false;
    }
    return true;
}
