// The edits of the editors' dialogs, each over one field of a record (an event, a particle
// material, a particle or emitter type, a layer, the level's settings, a lens flare, an object's
// placement): the edit shows its field and reads it back, one way for every dialog of both
// editors. An edit is read only when the user changed its text, so that a value shown rounded or
// cut stays bit for bit. A number is read as C reads one (a text that is no number reads as 0)
// and must be finite and inside the field's range: anything else is refused with a message that
// names the field and its range, and the field keeps its value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/win32/windows.h"

// Characters of an edit that are read unless its field says otherwise; what lies beyond is
// ignored.
#define DIALOG_READ_LIMIT 18
// The largest magnitude of a real the character editor's edits take: written with six decimals,
// three such values and their keyword fit the 79 characters of a line of the character's files,
// so that they read back as written.
#define DIALOG_REAL_LIMIT 1000000.0
// The range of an i32 field that takes any whole number it can hold.
#define DIALOG_INT32_LOW -2147483648.0
#define DIALOG_INT32_HIGH 2147483647.0
// The largest finite f32: a real field's range lies inside it.
#define DIALOG_FLOAT_MAX 3.4028234663852886e38

// How an edit shows its field and what the field holds.
enum FIELD_KIND {
    FIELD_INTEGER,        // an i32 shown "%i", read as C atoi reads it
    FIELD_REAL,           // an f32 shown in the field's format, read as C atof reads it
    FIELD_TRUNCATED_REAL, // an i32 shown "%i", read as a real and cut to a whole number
    FIELD_LOW_BYTE,       // the low byte of an i32 shown "%i"; the other bytes stay
    FIELD_TEXT,           // a name of `size` bytes, cut to fit with its terminator
};

// An edit of a dialog and the field of the record behind it. Tables give every member they use
// by name (a table checks itself with DialogFieldsValid); a number field always names itself
// and its range.
struct DIALOG_FIELD {
    int control = 0;
    FIELD_KIND kind = FIELD_TEXT;
    size_t offset = 0;                 // of the field in its record
    size_t size = 0;                   // texts: the field's bytes, terminator included
    const char* label = nullptr;       // numbers: how messages name the field
    const char* format = nullptr;      // reals: how the field is shown
    double low = 0, high = 0;          // numbers: the range the field takes
    bool aboveLow = false;             // numbers: low itself lies outside the range
    int limit = 0;                     // characters the user may type; 0 keeps the edit's own
    int readLimit = DIALOG_READ_LIMIT; // characters of the edit that are read
};

// True when a field can be read: a number names itself, has a range that holds some number and,
// for a real, a format; a text has room for a character. Tables check themselves with it when
// they are compiled.
constexpr bool DialogFieldValid(const DIALOG_FIELD& field) {
    if (field.kind == FIELD_TEXT) return field.size > 1;
    if (!field.label || !(field.low <= field.high) || (field.aboveLow && field.low == field.high))
        return false;
    if (field.kind == FIELD_REAL)
        return field.format != nullptr && field.low >= -DIALOG_FLOAT_MAX &&
               field.high <= DIALOG_FLOAT_MAX;
    return field.low >= DIALOG_INT32_LOW && field.high <= DIALOG_INT32_HIGH;
}
constexpr bool DialogFieldsValid(std::span<const DIALOG_FIELD> fields) {
    for (const DIALOG_FIELD& field : fields)
        if (!DialogFieldValid(field)) return false;
    return true;
}

// The field's value as its edit shows it.
std::string DialogFieldText(const DIALOG_FIELD& field, const void* record);
// Limits the edit to what the user may type (unless the field leaves it) and shows the field in
// it.
void ShowDialogField(HWND dialog, const DIALOG_FIELD& field, const void* record);
void ShowDialogFields(HWND dialog, std::span<const DIALOG_FIELD> fields, const void* record);
// Reads the edit's first `readLimit` characters into the field, unless the edit still shows the
// field as it is. A number outside the field's range (or no finite number at all) leaves the
// field as it was: false, with the message naming the field and its range in `refusal`.
bool ReadDialogField(HWND dialog, const DIALOG_FIELD& field, void* record, std::string* refusal);
// Reads every edit into the record; at the first that is refused, tells the user why (a message
// box with `caption`), puts the focus on that edit and returns false. Fields read before it may
// have changed: callers read into a copy of their record.
bool ReadDialogFields(HWND dialog, std::span<const DIALOG_FIELD> fields, void* record,
                      const char* caption);
// Whether a number lies inside the field's range; NaN lies in none.
bool DialogNumberInRange(const DIALOG_FIELD& field, double value);
// The message that refuses a number outside the field's range: it names the field and the range.
std::string DialogFieldRefusal(const DIALOG_FIELD& field);
// A bound of a range as a message gives it: whole numbers with all their digits, others with the
// decimals they have (0.000001, not 1e-06).
std::string DialogBoundText(double value);
