// Running a program for its suite.
#include "zdtest/program_run.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <set>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/qt/qt_state.h"
#include "zdtest/png_writer.h"
#include "zdtest/qt_test_support.h"

namespace {

// The process end the program asks for, turned into an exception the test catches.
struct ProgramExited {
    // The code passed to the exit hook.
    UINT code;
};

// Reset by each run; counts only the frames presented to the main window.
int g_frames = 0;

BOOL CountingPresent(HWND window, const ZdPresentedFrame& frame) {
    if (window == shellState.mainWindow) ++g_frames;
    // Every frame still reaches QtPresent, so counting does not change what is drawn.
    return QtPresent(window, frame);
}

} // namespace

ProgramRun RunProgramUntilClosed(const SHELL_PROGRAM& program, int frames, const char* argument) {
    ProgramRun run;
    ResetProgramProcess();
    InstallQtBackend();
    g_frames = 0;
    ZdSetPresentHandler(CountingPresent);
    // Throwing unwinds the program out of RunShellProgram into the catch below. When the program
    // returns without asking to exit, `exitCode` stays ~0u.
    ZdSetExitHook([](UINT code) { throw ProgramExited{code}; });
    WhenReady([frames] { return g_frames >= frames; },
              [&run] {
                  HWND main = shellState.mainWindow;
                  QtBackendSync();
                  QWidget* frame = QtWidgetOf(main);
                  QWidget* client = QtClientWidgetOf(main);
                  run.framesShown = g_frames;
                  run.view = zdEngine.presentDestRect;
                  // The client widget's top within the frame widget; the view is in client
                  // coordinates, so it lies this far lower in the shot.
                  run.menuBarHeight = client->mapTo(frame, QPoint(0, 0)).y();
                  // Converted so that each scan line can be read below as QRgb values.
                  run.shot = frame->grab().toImage().convertToFormat(QImage::Format_ARGB32);
                  std::vector<DWORD> argb;
                  for (int y = 0; y < run.shot.height(); ++y) {
                      const auto* row = reinterpret_cast<const QRgb*>(run.shot.constScanLine(y));
                      argb.insert(argb.end(), row, row + run.shot.width());
                  }
                  run.png = WriteTestPng(TestPngName(), argb, run.shot.width(), run.shot.height());
                  ZdUserClose(main);
              },
              [] { ZdUserClose(shellState.mainWindow); });
    char name[] = "program";
    std::string given = argument ? argument : "";
    // argv must be modifiable `char*`, hence the arrays. The count is 2 only when an argument was
    // given.
    char* arguments[] = {name, given.data(), nullptr};
    try {
        RunShellProgram(program, argument ? 2 : 1, arguments);
    } catch (const ProgramExited& exited) {
        run.exitCode = exited.code;
    }
    // Runs whether the program ended through the exit hook or returned.
    EndProgramRun(program);
    run.engineRunning = ZD_MemTrackerOn();
    run.leaks = ZD_MemLeaksAtShutdown();
    return run;
}

void EndProgramRun(const SHELL_PROGRAM& program) {
    ZdSetExitHook(nullptr);
    ZdSetPresentHandler(QtPresent);
    CloseProgramWindow(GetModuleHandle(program.moduleName));
}

int DistinctColours(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    // Clipped to the image, so a rectangle reaching past it reads no pixels outside. QRect's right
    // and bottom are inclusive, hence the `<=`.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) colours.insert(image.pixel(x, y));
    return (int)colours.size();
}

void ExpectShownAndClosedCleanly(const ProgramRun& run, QRgb clearColour, int barWidth) {
    EXPECT_GE(run.framesShown, 3);
    EXPECT_EQ(run.exitCode, 1u) << "the close box ends the process with exit code 1";
    EXPECT_FALSE(run.engineRunning) << "the engine was shut down";
    EXPECT_EQ(run.leaks, 0);
    ASSERT_FALSE(run.shot.isNull());
    EXPECT_FALSE(run.png.empty()) << "the shot is written for a person to look at";
    EXPECT_EQ(run.shot.width(), run.view.right);
    // The centre of the view, moved down by the menu bar because the view is in client
    // coordinates.
    const QPoint inView(run.view.right / 2,
                        run.menuBarHeight + (run.view.top + run.view.bottom) / 2);
    // Alpha is masked off before comparing with the clear colour.
    EXPECT_EQ(run.shot.pixel(inView) & 0xFFFFFF, clearColour) << "the presented view";
    const QRect bar(0, run.menuBarHeight, barWidth, run.view.top - 5);
    EXPECT_GT(DistinctColours(run.shot, bar), 40) << "the tool bar's pictures";
    EXPECT_GT(DistinctColours(run.shot, QRect(0, 0, 200, run.menuBarHeight)), 4)
        << "the menu bar's titles";
}

int DrawnPixels(const ZdImageResource& strip, int index) {
    int drawn = 0;
    // Image `index` is the 32 x 32 cell starting at column index * 32 of the strip, whose rows are
    // `width` pixels apart.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            drawn +=
                (strip.pixels[(size_t)y * strip.width + index * 32 + x] & 0xFFFFFF) != 0xC0C0C0;
    return drawn;
}

HeadlessProgramWindow::HeadlessProgramWindow(const SHELL_PROGRAM& program) {
    HeadlessInstall();
    module = OpenProgramWindow(program);
    // A failed check does not stop construction; `window` is still taken from the shell.
    EXPECT_NE(module, nullptr);
    window = shellState.mainWindow;
}

HeadlessProgramWindow::~HeadlessProgramWindow() {
    // The headless windows go before the program's module is closed.
    HeadlessDestroyAllWindows();
    CloseProgramWindow(module);
}
