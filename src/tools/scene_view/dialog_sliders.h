// What the editor's dialogs do with their trackbars, the numbers beside them and their texts.
#pragma once

#include <string>

#include "platform/win32/windows.h"

// Sets a dialog trackbar's range to 0 .. high, a tick every `tick` and its position.
void SetDialogSlider(HWND dialog, int id, int high, int tick, int position);
// A value as a trackbar position of the range 0 .. high: truncated, held inside the range (a
// value that is not a number stands at 0).
int SliderPosition(float value, int high);
// Shows an integer in a dialog control with "%i".
void SetDialogNumber(HWND dialog, int id, int value);
// Reads a dialog control's text (at most `limit` characters) as a finite number; false, and
// `value` untouched, when the text is not one.
bool ReadDialogNumber(HWND dialog, int id, int limit, float* value);
// The whole text of a dialog control, however long (a text set by the program may exceed the
// length the user can type).
std::string DialogItemText(HWND dialog, int id);
