// The stand-in main routine of the programs.
#include "shell/stand_in.h"

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_timer.h"
#include "engine/device/draw_2d.h"
#include "engine/device/viewport.h"
#include "engine/images/image_surface.h"
#include "engine/startup.h"
#include "shell/about_box.h"
#include "shell/main_window.h"
#include "shell/message_pump.h"
#include "shell/program_entry.h"
#include "shell/program_help.h"
#include "shell/renderer_selection.h"
#include "shell/shell_resources.h"

namespace {
// Set by Exit and read once per frame; reset at the loop's start so a second run in the same
// process does not end at once.
int g_quit;
} // namespace

int RunStandInFrameLoop(int deferredCapacity, int red, int green, int blue) {
    g_quit = 0;
    zdSettings.windowed = 1;
    zdSettings.verbose = 0;
    // Direct3D is chosen before ZD_InitializeEngine and the driver is installed by SelectRenderer
    // after it, the order renderer_selection.h asks for.
    UseDirect3D();
    ZD_InitializeEngine(deferredCapacity);
    SelectRenderer();
    zdDriver.ZD_SetMode(640, 480, 60);
    ZD_VIEWPORT view;
    // Covers the whole screen the engine reports after ZD_SetMode; the corners are inclusive,
    // hence the minus 1.
    ZD_InitViewport(&view, 0, 0, zdEngine.screenWidth - 1, zdEngine.screenHeight - 1, 8);
    ZD_SetViewport(&view);
    UpdateViewRectangle(shellState.mainWindow);
    zdDriver.ZDGFX_SetActivePage(1);
    ZD_InitTimer(60);
    ShowWindow(shellState.rebar, SW_SHOWNORMAL);
    UpdateWindow(shellState.rebar);
    BringWindowToTop(shellState.rebar);

    const int background = zdDriver.ZDGFX_MakeColor(red, green, blue);
    const int white = zdDriver.ZDGFX_MakeColor(255, 255, 255);
    int frames = 0, tickSum = 0, rate = 0;
    while (!g_quit && IsWindow(shellState.mainWindow)) {
        PumpMessages();
        const int ticks = ZD_WaitTicks();
        zdDriver.ZDGFX_SetActivePage(1);
        zdDriver.ZDGFX_SetColor(background);
        zdDriver.ZDGFX_ClearScreen();
        // The rate of the last interval of just over a second.
        tickSum += ticks;
        // With one tick per frame, the 61st frame pushes tickSum to 61; the 60 frames counted
        // before it become the rate, and that frame itself is not counted.
        if (tickSum > 60) {
            rate = frames;
            frames = 0;
            tickSum = 0;
        } else {
            ++frames;
        }
        ZDGFX_SetTextColor(white);
        ZDGFX_SetTextMode(0);
        ZD_PrintText(0, 0, "FPS: %i", rate);
        zdDriver.ZDGFX_Flip();
    }
    ZD_ShutdownEngine();
    return 0;
}

void StandInCommand(HWND window, int id, HWND, int) {
    switch (id) {
    case IDM_EXIT:
        // Only sets the flag: the loop finishes the frame it is in, then shuts the engine down and
        // returns 0.
        g_quit = 1;
        break;
    case IDM_ABOUT:
        ShowAboutBox(window);
        break;
    case IDM_HELP_CONTENTS:
        OpenProgramHelp(window);
        break;
    }
}

void StandInClosing() {
    ZD_ShutdownEngine();
}
