// Dialog edits over the fields of records.
#include "tools/tavrine/dialog_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "tools/scene_view/dialog_sliders.h"

namespace {

// A whole number as C atoi reads one, held inside the i32 range.
int32_t ReadInteger(const char* text) {
    // strtoll reads into a wider type, so a number beyond the i32 range is held at its edge rather
    // than wrapping: "3000000000" gives 2147483647.
    const long long value = strtoll(text, nullptr, 10);
    return (int32_t)std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max());
}

// A real as C atof reads one; beyond the f32 range it becomes an infinity of its sign.
float ReadReal(const char* text) {
    // The text is read as a double first, so a value past the float range can become an infinity
    // before the narrowing cast: "1e39" gives +infinity, while "1.5" stays 1.5.
    const double value = strtod(text, nullptr);
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return (float)value;
}

// A real cut to a whole number; not a number reads as 0, and the i32 range holds the rest.
int32_t Truncate(double value) {
    // NaN is handled first because std::clamp passes it through and casting NaN to an integer is
    // undefined; otherwise 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(value)) return 0;
    return (int32_t)std::clamp<double>(std::trunc(value), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max());
}

} // namespace

std::string DialogFieldText(const DIALOG_FIELD& field, const void* record) {
    // The field is copied out with memcpy, which makes no assumption about its offset's alignment
    // in the record.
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
        // strnlen is bounded by the field's size, so a name that fills every byte with no
        // terminator is still shown, cut at size.
        snprintf(text, sizeof text, "%.*s", (int)strnlen(at, field.size), at);
        break;
    case FIELD_LOW_BYTE:
        memcpy(&integer, at, sizeof integer);
        // Only the low byte is shown: 0x1234 shows as "52".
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
    SendDlgItemMessage(dialog, field.control, EM_LIMITTEXT, (WPARAM)field.limit, 0);
    SetDlgItemText(dialog, field.control, DialogFieldText(field, record).c_str());
}

void ReadDialogField(HWND dialog, const DIALOG_FIELD& field, void* record) {
    const std::string shown = DialogItemText(dialog, field.control);
    // An unchanged edit leaves the field bit for bit, because this compares the edit with the very
    // text the field would show.
    if (shown == DialogFieldText(field, record)) return;
    const std::string text = shown.substr(0, DIALOG_READ_LIMIT);
    char* at = (char*)record + field.offset;
    int32_t integer = 0;
    switch (field.kind) {
    case FIELD_REAL: {
        const float real = ReadReal(text.c_str());
        memcpy(at, &real, sizeof real);
        return;
    }
    case FIELD_TEXT:
        if (field.size > 0) snprintf(at, field.size, "%s", text.c_str());
        return;
    case FIELD_LOW_BYTE: {
        memcpy(&integer, at, sizeof integer);
        const int32_t byte = std::clamp<int32_t>(ReadInteger(text.c_str()), 0, 255);
        // Only the low byte is replaced: 0x1234 with "300" typed becomes 0x12FF.
        integer = (int32_t)(((uint32_t)integer & ~0xFFu) | (uint32_t)byte);
        break;
    }
    case FIELD_TRUNCATED_REAL:
        // "7.9" stores 7, and text that is no number stores 0.
        integer = Truncate(strtod(text.c_str(), nullptr));
        break;
    case FIELD_INTEGER:
        integer = ReadInteger(text.c_str());
        break;
    }
    // The three integer kinds all store here, while the real and text kinds have already returned.
    memcpy(at, &integer, sizeof integer);
}
