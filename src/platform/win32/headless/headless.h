// The headless backend of the Win32-style layer: no screen, a scripted user and a journal.
// Tests install it (the shared test main does); programs use the Qt backend.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win_types.h"

// Makes the headless backend the active one and clears its script and journal.
void HeadlessInstall();

// A message box as the headless backend saw it.
struct HeadlessBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
    int answer;
};

// Every box shown since the last reset, in order.
const std::vector<HeadlessBox>& HeadlessBoxes();
// Queues the answer for the next message box; unscripted boxes answer IDOK.
void HeadlessAnswerNextBox(int answer);
// Forgets the recorded boxes and the queued answers.
void HeadlessReset();

// The last frame presented to a window, as X8R8G8B8 pixels (width x height, no padding).
struct HeadlessFrame {
    int width = 0;
    int height = 0;
    RECT dest{};
    bool wholeClient = true;
    std::vector<DWORD> pixels;
    int count = 0; // frames presented to this window so far
};
const HeadlessFrame* HeadlessLastFrame(HWND window);
void HeadlessInstallFrames();
