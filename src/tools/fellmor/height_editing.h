// Height editing: the level's height field changed in place, cell by cell, over the editor's
// cell selection or under a round brush, with a capture to go back to. Every change marks the
// height field changed, so that the next save writes height.tga, and makes the terrain rebuild
// its geometry on the next frame; the texture pages stay as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/windows.h"

struct TERRAIN;
class IDirect3DSurface8;

// Editing modes of the Edit Heightfield dialog.
#define HEIGHT_MODE_SINGLE_VERTEX 0
#define HEIGHT_MODE_RECTANGLE 1
#define HEIGHT_MODE_ADD 2
#define HEIGHT_MODE_SUBTRACT 3

struct HEIGHT_EDIT_STATE {
    int32_t mode =
        HEIGHT_MODE_SINGLE_VERTEX; // HEIGHT_MODE_*; kept for the whole run, across levels
    int32_t brushSize = 5;         // diameter of the paint brush in cells
    int32_t heightfieldChanged =
        0; // set by every edit, cleared only when the level closes: every later save writes it
    uint8_t* capture = nullptr; // rows x columns height bytes taken by Capture, or null
    int32_t captureRows = 0;
    int32_t captureColumns = 0;
    HWND dialog = nullptr; // the open Edit Heightfield dialog, or null
};

// Frees the capture (at program end and before the editor's state is reset).
void FreeHeightCapture();

// Writes one height byte of a terrain's height surface; row and column wrap.
void SetHeightCell(TERRAIN* terrain, int32_t row, int32_t column, IDirect3DSurface8* heightSurface,
                   int value);
// Adds a signed amount to one height byte of the level's terrain, clamped to 0 .. 255.
void AddHeightCell(int32_t row, int32_t column, int amount);
// Every cell of the selection to the lowest height in it.
void FlattenSelection();
// Every cell of the selection to the weighted mean of its nine neighbours as they were before.
void SmoothSelection();
// Adds a signed amount to every cell of the selection (the view's vertical mouse movement).
void RaiseSelection(int amount);
// One stroke of the round brush centred on the cell, sign +1 (Add) or -1 (Subtract): the centre
// changes by half the brush size, falling off to nothing at that distance.
void PaintHeightBrush(int sign, int32_t row, int32_t column);
// Asks, then copies the height field into the capture.
void CaptureHeightfield();
// Asks, then copies the capture back; only onto a terrain of the capture's size.
void RestoreHeightfield();

// The level's height bytes, rows x columns line by line, with their sizes; empty without a
// terrain.
std::vector<uint8_t> CopyTerrainHeights(int32_t* rows, int32_t* columns);
// Lays height bytes from CopyTerrainHeights back over the level's terrain, which rebuilds its
// geometry; false, changing nothing, when the terrain is not of their size.
bool PutTerrainHeights(const std::vector<uint8_t>& heights, int32_t rows, int32_t columns);

// The Edit Heightfield dialog (180), modeless.
INT_PTR CALLBACK EditHeightfieldDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void InitEditHeightfieldDlg(HWND dialog);
