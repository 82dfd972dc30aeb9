// Reading and showing the text fields of the terrain editor's dialogs: texts cut to their
// field's size, decimals that keep their value when what was typed is no number.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/windows.h"

// At most `limit` characters of a control's text.
std::string FieldText(HWND dialog, int id, int limit);
// Copies at most `limit` characters of a control's text into a field of `size` bytes.
void ReadField(HWND dialog, int id, int limit, char* field, size_t size);
// A decimal typed in a control (at most `limit` characters); false, leaving the value as it
// was, when the text is not a finite number.
bool ReadDecimal(HWND dialog, int id, int limit, float* value);
// Shows a value in a control with a printf format.
void SetDecimal(HWND dialog, int id, const char* format, float value);
// The most characters the user can type into an edit control.
void LimitText(HWND dialog, int id, int limit);
