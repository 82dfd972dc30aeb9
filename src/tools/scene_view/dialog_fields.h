// The edits of the editors' dialogs, each over one field of a record (an event, a particle
// material, a particle or emitter type, a level's settings, a lens flare): the edit shows its
// field and reads it back. The character editor's edits read back only when the user changed the
// text, so that a value shown rounded or cut stays bit for bit; the terrain editor's read back
// whatever they show, and keep a real whose text is not a number.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/win32/windows.h"

// Characters of an edit that are read unless its field says otherwise; what lies beyond is
// ignored.
#define DIALOG_READ_LIMIT 18
// The largest magnitude of a real an edit takes unless its field says otherwise: written with six
// decimals, three such values and their keyword fit the 79 characters of a line of the
// character's files, so that they read back as written.
#define DIALOG_REAL_LIMIT 1000000.0

// How an edit shows and reads its field.
enum FIELD_KIND {
    FIELD_INTEGER,        // "%i", read as C atoi reads it, held inside the i32 range
    FIELD_REAL,           // the field's format, read as its FIELD_NUMBER_TEXT says
    FIELD_TRUNCATED_REAL, // "%i", read as a real and cut to a whole number
    FIELD_TEXT,           // a name of `size` bytes, cut to fit with its terminator
    FIELD_LOW_BYTE,       // "%i" of an i32's low byte, held to 0..255; the other bytes stay
};

// What an edit does with a number beyond its field's range.
enum FIELD_BOUND {
    BOUND_NONE,   // integers: any i32; reals: refused beyond DIALOG_REAL_LIMIT
    BOUND_REFUSE, // refused with a message naming the field
    BOUND_HOLD,   // held at the nearer end of the range
};

// When an edit is read back.
enum FIELD_READING {
    READ_WHEN_CHANGED, // only when its text is no longer the field as shown: a value shown
                       // rounded or cut stays as it is
    READ_ALWAYS,       // whatever it shows: a real goes back as its format rounded it
};

// What a real's edit does with a text that is not a number.
enum FIELD_NUMBER_TEXT {
    NUMBER_AS_ATOF, // read as C atof reads it (0 where no number starts), held to the field's
                    // range; an infinity or NaN is refused with a message
    NUMBER_OR_KEPT, // read as C strtof reads it, in no range; where no finite number starts,
                    // the field keeps its value, without a message
};

// An edit of a dialog and the field of the record behind it.
struct DIALOG_FIELD {
    int control;
    FIELD_KIND kind;
    const char* format = nullptr; // reals only
    int limit = 0;                // characters the user may type; 0 keeps the edit's own limit
    size_t offset = 0;            // of the field in its record
    size_t size = 0;              // text fields only
    const char* label = nullptr;  // how messages name the field
    FIELD_BOUND bound = BOUND_NONE;
    double low = 0, high = 0;          // the range of a bound
    int readLimit = DIALOG_READ_LIMIT; // characters of the edit that are read
    FIELD_READING reading = READ_WHEN_CHANGED;
    FIELD_NUMBER_TEXT numberText = NUMBER_AS_ATOF; // reals only
};

// The field's value as its edit shows it.
std::string DialogFieldText(const DIALOG_FIELD& field, const void* record);
// Limits the edit to what the user may type (unless the field leaves it) and shows the field in
// it.
void ShowDialogField(HWND dialog, const DIALOG_FIELD& field, const void* record);
// Reads the edit's first `readLimit` characters into the field, unless the field reads only a
// changed edit and the edit still shows the field as it is. A number the field cannot hold (not a
// number at all for a real, or beyond the field's range when that is refused) leaves the field as
// it was: false, with the reason in `refusal`, or with `refusal` empty for a real that keeps its
// value silently (NUMBER_OR_KEPT).
bool ReadDialogField(HWND dialog, const DIALOG_FIELD& field, void* record, std::string* refusal);
// Reads every edit into the record; at the first that is refused, tells the user why (a message
// box with `caption`), puts the focus on that edit and returns false. Fields read before it may
// have changed: callers read into a copy of their record. A real that keeps its value silently
// does not stop the reading.
bool ReadDialogFields(HWND dialog, std::span<const DIALOG_FIELD> fields, void* record,
                      const char* caption);
// Why a real cannot be kept by a field named `label`: it is not a finite number, or its
// magnitude passes `limit`; empty when it can.
std::string RealFieldRefusal(const char* label, double value, double limit);
