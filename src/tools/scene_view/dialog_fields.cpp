// Dialog edits over the fields of records.
#include "tools/scene_view/dialog_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "tools/scene_view/dialog_sliders.h"

namespace {

// A whole number as C atoi reads one, before it is held in any range.
long long ReadWhole(const char* text) {
    return strtoll(text, nullptr, 10);
}

// The range a number of the field must lie in.
void FieldRange(const DIALOG_FIELD& field, double* low, double* high) {
    if (field.bound != BOUND_NONE) {
        *low = field.low;
        *high = field.high;
    } else if (field.kind == FIELD_REAL) {
        *low = -DIALOG_REAL_LIMIT;
        *high = DIALOG_REAL_LIMIT;
    } else {
        *low = std::numeric_limits<int32_t>::min();
        *high = std::numeric_limits<int32_t>::max();
    }
}

const char* Label(const DIALOG_FIELD& field) {
    return field.label ? field.label : "The value";
}

// A number held in the field's range, or false with the reason when the field refuses it there.
bool Bounded(const DIALOG_FIELD& field, double* value, std::string* refusal) {
    double low, high;
    FieldRange(field, &low, &high);
    if (*value >= low && *value <= high) return true;
    if (field.bound == BOUND_REFUSE || (field.bound == BOUND_NONE && field.kind == FIELD_REAL)) {
        char text[200];
        snprintf(text, sizeof text,
                 field.kind == FIELD_REAL ? "%s must be a number from %.0f to %.0f."
                                          : "%s must be a whole number from %.0f to %.0f.",
                 Label(field), low, high);
        *refusal = text;
        return false;
    }
    *value = std::clamp(*value, low, high);
    return true;
}

} // namespace

std::string RealFieldRefusal(const char* label, double value, double limit) {
    char text[200];
    if (!std::isfinite(value))
        snprintf(text, sizeof text, "%s must be a number: what was typed is none.", label);
    else if (std::fabs(value) > limit)
        snprintf(text, sizeof text, "%s must be a number from %.0f to %.0f.", label, -limit, limit);
    else
        return "";
    return text;
}

std::string DialogFieldText(const DIALOG_FIELD& field, const void* record) {
    const char* at = (const char*)record + field.offset;
    char text[512];
    float real;
    int32_t integer;
    switch (field.kind) {
    case FIELD_REAL:
        memcpy(&real, at, sizeof real);
        snprintf(text, sizeof text, field.format, real);
        break;
    case FIELD_TEXT:
        snprintf(text, sizeof text, "%.*s", (int)strnlen(at, field.size), at);
        break;
    case FIELD_LOW_BYTE:
        memcpy(&integer, at, sizeof integer);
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
    if (field.limit > 0)
        SendDlgItemMessage(dialog, field.control, EM_LIMITTEXT, (WPARAM)field.limit, 0);
    SetDlgItemText(dialog, field.control, DialogFieldText(field, record).c_str());
}

bool ReadDialogField(HWND dialog, const DIALOG_FIELD& field, void* record, std::string* refusal) {
    const std::string shown = DialogItemText(dialog, field.control);
    if (field.reading == READ_WHEN_CHANGED && shown == DialogFieldText(field, record)) return true;
    const std::string text = shown.substr(0, (size_t)std::max(field.readLimit, 0));
    char* at = (char*)record + field.offset;
    int32_t integer = 0;
    double value = 0;
    switch (field.kind) {
    case FIELD_REAL: {
        if (field.numberText == NUMBER_OR_KEPT) {
            char* end = nullptr;
            const float real = strtof(text.c_str(), &end);
            refusal->clear();
            if (end == text.c_str() || !std::isfinite(real)) return false;
            memcpy(at, &real, sizeof real);
            return true;
        }
        value = strtod(text.c_str(), nullptr);
        if (!std::isfinite(value)) {
            *refusal = RealFieldRefusal(Label(field), value, 0);
            return false;
        }
        if (!Bounded(field, &value, refusal)) return false;
        const float real = (float)value;
        memcpy(at, &real, sizeof real);
        return true;
    }
    case FIELD_TEXT:
        if (field.size > 0) snprintf(at, field.size, "%s", text.c_str());
        return true;
    case FIELD_LOW_BYTE: {
        memcpy(&integer, at, sizeof integer);
        const int32_t byte = (int32_t)std::clamp<long long>(ReadWhole(text.c_str()), 0, 255);
        integer = (int32_t)(((uint32_t)integer & ~0xFFu) | (uint32_t)byte);
        memcpy(at, &integer, sizeof integer);
        return true;
    }
    case FIELD_TRUNCATED_REAL:
        // Not a number reads as 0, as C atof would give.
        value = strtod(text.c_str(), nullptr);
        value = std::isnan(value) ? 0.0 : std::trunc(value);
        break;
    case FIELD_INTEGER:
        value = (double)ReadWhole(text.c_str());
        break;
    }
    if (!Bounded(field, &value, refusal)) return false;
    integer = (int32_t)value;
    memcpy(at, &integer, sizeof integer);
    return true;
}

bool ReadDialogFields(HWND dialog, std::span<const DIALOG_FIELD> fields, void* record,
                      const char* caption) {
    for (const DIALOG_FIELD& field : fields) {
        std::string refusal;
        if (ReadDialogField(dialog, field, record, &refusal) || refusal.empty()) continue;
        MessageBox(dialog, refusal.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, field.control));
        return false;
    }
    return true;
}
