// Running a program as a person would, for the programs' suites: the real entry point on Qt's
// offscreen platform until a few frames are shown, a screenshot of the window, then its close
// box; and the headless main window of a program for checking its control bar and resources.
#pragma once

#include <QImage>
#include <string>

#include "shell/program_entry.h"

struct ProgramRun {
    UINT exitCode = ~0u; // what the process would have ended with
    int framesShown = 0;
    QImage shot;     // the whole window: menu bar, control bar and the presented view
    std::string png; // where the shot was written
    RECT view = {};  // where the frames were presented, client coordinates
    int menuBarHeight = 0;
    bool engineRunning = true;
    int leaks = -1;
};

// Starts the program through its entry point under the Qt backend (offscreen), from what a new
// process starts with (ResetProgramProcess), waits for `frames` presented frames, takes a
// screenshot, writes it as a PNG beside the test output, clicks the close box and reports how the
// program ended. `argument`, when given, is the program's command line (one argument).
ProgramRun RunProgramUntilClosed(const SHELL_PROGRAM& program, int frames = 3,
                                 const char* argument = nullptr);

// Where the process would have ended after a program's run through its entry point under the Qt
// backend: the exit hook and the present handler are the backend's again, the main window and its
// class go, so that a later run in the same test program starts as the first did.
void EndProgramRun(const SHELL_PROGRAM& program);

// The number of distinct colours in a rectangle of an image.
int DistinctColours(const QImage& image, const QRect& area);
// Checks a run: frames were shown; the close box ended the process with exit code 1 after the
// engine shut down without a leak; the shot shows the view in the clear colour and, on the
// control bar's first `barWidth` pixels, the tool bar's pictures.
void ExpectShownAndClosedCleanly(const ProgramRun& run, QRgb clearColour, int barWidth);
// The pixels of image `index` of a tool-bar strip that are not the tool bars' face grey.
int DrawnPixels(const ZdImageResource& strip, int index);

// A program's main window made by the shell on the headless screen, without starting the
// engine; gone again at the end of the scope.
class HeadlessProgramWindow {
  public:
    explicit HeadlessProgramWindow(const SHELL_PROGRAM& program);
    ~HeadlessProgramWindow();
    HWND window = nullptr;
    HINSTANCE module = nullptr;
};
