// The object editor as it starts today: its pictures, and the program run on Qt's offscreen
// platform until a few frames are shown, photographed and closed. Its window values, tool bar
// and menu are in program_commands_test.
#include <QApplication>
#include <QFileDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/qt/qt_state.h"
#include "platform/win32/user_input.h"
#include "platform/win32/window_backend.h"
#include "red_square.h"
#include "shell/shell_resources.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_program.h"
#include "tools/morvane/morvane_resources.h"
#include "zdtest/png_writer.h"
#include "zdtest/program_run.h"
#include "zdtest/qt_test_support.h"
#include "zdtest/test_folder.h"
#include "zdtest/zdo_builder.h"

namespace {

TEST(MorvaneProgram, EveryToolBarImageButTheSeparatorsIsDrawn) {
    HINSTANCE module = ZdRegisterModule("morvane-pictures", MorvaneResources());
    const ZdImageResource* strip =
        ZdFindBitmapResource(module, MAKEINTRESOURCE(IDB_TOOLBAR_IMAGES));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->width, 8 * 32);
    for (int image = 0; image < 8; ++image) {
        const int drawn = DrawnPixels(*strip, image);
        if (image == 2)
            EXPECT_EQ(drawn, 0);
        else
            EXPECT_GT(drawn, 60) << image;
    }
    EXPECT_NE(ZdFindIconResource(module, MAKEINTRESOURCE(IDI_PROGRAM_ICON)), nullptr);
    EXPECT_NE(ZdFindBitmapResource(module, MAKEINTRESOURCE(IDB_BAND_BACKGROUND)), nullptr);
    EXPECT_NE(ZdFindDialogTemplate(module, MAKEINTRESOURCE(IDD_ABOUT)), nullptr);
}

// Pixels of a picture's area that are plainly red (the test square's colour).
int RedPixels(const QImage& image, const QRect& area) {
    int red = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    return red;
}

// The editor run as a person runs it, on Qt's offscreen platform, from the folder of a program
// with pointer.zdo beside it: File > Open in the Qt file chooser picks a ZDO file, frames are
// presented through the hardware pipeline the editor starts with, a screenshot of the window
// is written for a person to look at, and the close box ends the program after its orderly
// teardown, without a leak. A step that never comes closes the program instead of hanging.
TEST(MorvaneWindow, OpensAnObjectShowsItAndClosesWithoutALeak) {
    const std::string path = ZdoSave(TestFolder() + "/square.zdo", RedSquareZdo().Build());

    ResetProgramProcess();
    InstallQtBackend();
    static int frames;
    frames = 0;
    ZdSetPresentHandler([](HWND window, const ZdPresentedFrame& frame) {
        if (window == shellState.mainWindow) ++frames;
        return QtPresent(window, frame);
    });
    struct Exited {
        UINT code;
    };
    ZdSetExitHook([](UINT code) { throw Exited{code}; });
    QImage shot;
    int framesAtOpen = 0;
    RECT view = {};
    const auto giveUp = [] { ZdUserClose(shellState.mainWindow); };
    WhenReady(
        [] { return frames >= 2; },
        [&] {
            ZdUserChooseMenuItem(shellState.mainWindow, IDM_OPEN);
            WhenReady(
                [] {
                    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
                },
                [&] {
                    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    chooser->selectFile(QString::fromStdString(path));
                    QMetaObject::invokeMethod(chooser, "accept");
                    framesAtOpen = frames;
                    // Once the chooser is gone and the object has been shown twice.
                    WhenReady([&] { return frames >= framesAtOpen + 2; },
                              [&] {
                                  QtBackendSync();
                                  view = zdEngine.presentDestRect;
                                  QWidget* frame = QtWidgetOf(shellState.mainWindow);
                                  shot = frame->grab().toImage().convertToFormat(
                                      QImage::Format_ARGB32);
                                  ZdUserClose(shellState.mainWindow);
                              },
                              giveUp);
                },
                giveUp);
        },
        giveUp);
    UINT exitCode = ~0u;
    char name[] = "morvane";
    char* arguments[] = {name, nullptr};
    try {
        RunShellProgram(morvaneProgram, 1, arguments);
    } catch (const Exited& exited) {
        exitCode = exited.code;
    }
    ZdSetExitHook(nullptr);
    ZdSetPresentHandler(QtPresent);
    EndProgramRun(morvaneProgram);

    EXPECT_EQ(exitCode, 1u) << "the close box ends the process with exit code 1";
    EXPECT_FALSE(ZD_MemTrackerOn()) << "the engine was shut down";
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
    EXPECT_EQ(sceneView.objectFiles[0].kind, 0) << "the teardown freed the scene";
    EXPECT_EQ(sceneView.instances[0].used, 0) << "the object was placed and freed again";
    ASSERT_FALSE(shot.isNull());
    std::vector<DWORD> argb;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        argb.insert(argb.end(), row, row + shot.width());
    }
    EXPECT_FALSE(WriteTestPng(TestPngName(), argb, shot.width(), shot.height()).empty());
    // The control bar above, the view below it with the square in its middle on black.
    const int viewHeight = view.bottom - view.top;
    const int top = shot.height() - viewHeight;
    ASSERT_GT(viewHeight, 100);
    EXPECT_GT(DistinctColours(shot, QRect(0, 0, shot.width(), top)), 40) << "the control bar";
    const QRect viewArea(0, top, shot.width(), viewHeight);
    EXPECT_GT(RedPixels(shot, viewArea), viewArea.width() * viewArea.height() / 40)
        << "the square is in view";
    const QPoint middle = viewArea.center();
    EXPECT_GT(RedPixels(shot, QRect(middle - QPoint(10, 10), QSize(20, 20))), 350)
        << "in the middle of the view";
    EXPECT_EQ(shot.pixel(viewArea.left() + 5, viewArea.bottom() - 5) & 0xFFFFFF, 0u)
        << "the background's black in the corner";
}

} // namespace
