// The edits of the character editor's dialogs, each over one field of a record (an event, a
// particle material, a particle or emitter type): the edit shows its field, and reads it back
// only when the user changed the text, so that a value shown rounded or cut stays bit for bit.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/windows.h"

// Characters of an edit that are read; what lies beyond is ignored.
#define DIALOG_READ_LIMIT 18

// How an edit shows and reads its field.
enum FIELD_KIND {
    FIELD_INTEGER,        // "%i", read as C atoi reads it, held inside the i32 range
    FIELD_REAL,           // the field's format, read as C atof reads it
    FIELD_TRUNCATED_REAL, // "%i", read as a real and cut to a whole number
    FIELD_TEXT,           // a name of `size` bytes, cut to fit with its terminator
    FIELD_LOW_BYTE,       // "%i" of an i32's low byte, held to 0..255; the other bytes stay
};

// An edit of a dialog and the field of the record behind it.
struct DIALOG_FIELD {
    int control;
    FIELD_KIND kind;
    const char* format; // reals only
    int limit;          // characters the user may type
    size_t offset;      // of the field in its record
    size_t size = 0;    // text fields only
};

// The field's value as its edit shows it.
std::string DialogFieldText(const DIALOG_FIELD& field, const void* record);
// Limits the edit to what the user may type and shows the field in it.
void ShowDialogField(HWND dialog, const DIALOG_FIELD& field, const void* record);
// Reads the edit's first DIALOG_READ_LIMIT characters into the field, unless the edit still shows
// the field as it is.
void ReadDialogField(HWND dialog, const DIALOG_FIELD& field, void* record);
