// The Entity Properties and Object Properties sheets as Qt shows them (offscreen) in the terrain
// editor run on the demo level: the entity sheet opened by the Properties command for a selected
// object and the type sheet for its type, each photographed on two pages and written as PNGs
// beside the test output, checked to show the record's values, and closed with Cancel.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "platform/win32/qt/qt_backend.h"
#include "platform/win32/qt/qt_state.h"
#include "tools/fellmor/fellmor_program.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/object_properties.h"
#include "zdtest/png_writer.h"
#include "zdtest/program_run.h"
#include "zdtest/qt_test_support.h"

namespace {

// What a photographed page showed.
struct SheetShot {
    int colours = 0;
    std::vector<std::string> edits;  // the texts of its line edits
    std::vector<std::string> labels; // and of its labels
    std::string png;
    int tabs = 0;           // the page tabs shown
    bool tabsWhole = false; // each at its full size, none behind scroll arrows
};

// Returns a default shot (no colours, no texts, empty png) when the window has no Qt widget, and
// every later check then fails on it. Only visible line edits and labels are read, so the controls
// of the sheet's other pages are left out.
SheetShot PhotographSheet(HWND sheet, const std::string& tag) {
    SheetShot shot;
    // Synchronised before grabbing so the image and the texts follow what earlier calls, such as a
    // page switch, did to the sheet.
    QtBackendSync();
    QWidget* widget = QtWidgetOf(sheet);
    if (!widget) return shot;
    // Converted to ARGB32 so each scan line is one 32-bit QRgb per pixel, which the cast of the
    // rows below relies on.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<DWORD> pixels;
    std::vector<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
        // Samples every third pixel of each row and stops collecting at 60 distinct colours, so a
        // flat fill gives a count of one or two.
        for (int x = 0; x < image.width() && seen.size() < 60; x += 3)
            if (std::find(seen.begin(), seen.end(), row[x]) == seen.end()) seen.push_back(row[x]);
    }
    shot.colours = (int)seen.size();
    shot.png = WriteTestPng(TestPngName(tag), pixels, image.width(), image.height());
    for (QLineEdit* e : widget->findChildren<QLineEdit*>())
        if (e->isVisible()) shot.edits.push_back(e->text().toStdString());
    for (QLabel* l : widget->findChildren<QLabel*>())
        if (l->isVisible()) shot.labels.push_back(l->text().toStdString());
    // Without a tab bar the shot keeps 0 tabs and tabsWhole false.
    if (const QTabBar* bar = widget->findChild<QTabBar*>()) {
        shot.tabs = bar->count();
        // The bar's size hint is what its tabs need at their full sizes.
        shot.tabsWhole = bar->sizeHint().width() <= bar->width();
        // A tab pushed behind scroll arrows has a rectangle starting left of 0 or ending at or
        // past the bar's width.
        for (int i = 0; i < bar->count(); ++i)
            shot.tabsWhole = shot.tabsWhole && bar->tabRect(i).left() >= 0 &&
                             bar->tabRect(i).right() < bar->width();
    }
    return shot;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Pads to width 5, as the sheets show their numbers: 3.5 gives " 3.50" and 123.456 gives "123.46".
std::string TwoDecimals(float value) {
    char text[32];
    snprintf(text, sizeof text, "%5.2f", (double)value);
    return text;
}

// Frames presented to the main window. Reset in the test because the global outlives a single
// test.
int g_frames = 0;

TEST(FellmorWindow, ObjectAndEntitySheetsOnTheDemoLevel) {
    ResetProgramProcess();
    InstallQtBackend();
    g_frames = 0;
    // Counts the frame, then still hands it to QtPresent so the window is drawn.
    ZdSetPresentHandler([](HWND window, const ZdPresentedFrame& frame) {
        if (window == shellState.mainWindow) ++g_frames;
        return QtPresent(window, frame);
    });
    struct Exited {
        UINT code;
    };
    // Throwing unwinds out of RunShellProgram, so the exit code reaches the catch below and the
    // checks after the run still execute.
    ZdSetExitHook([](UINT code) { throw Exited{code}; });
    // Closing the main window ends the run when a wait fails or the level has no suitable object.
    const auto giveUp = [] { ZdUserClose(shellState.mainWindow); };

    // Opens a sheet by `open`, photographs its first and third pages, and cancels it.
    std::string shownName, typeName;
    float location[3] = {}, typeRotation[3] = {};
    SheetShot entityFiles, entityOrientation, typeFiles, typeOrientation;
    std::vector<uint8_t> instanceBefore, instanceAfter;
    // Only registers a wait for a window with the caption; the sheet is opened afterwards. The
    // command that opens it returns only once the sheet is closed, as the snapshot taken right
    // after that command assumes. Page 2 is the third page, counting from zero.
    const auto shootSheet = [&](const char* caption, SheetShot* first, SheetShot* third,
                                const char* tag) {
        WhenReady([caption] { return FindWindow(nullptr, caption) != nullptr; },
                  [=] {
                      HWND sheet = FindWindow(nullptr, caption);
                      *first = PhotographSheet(sheet, std::string(tag) + "-files");
                      ZdUserActivatePage(sheet, 2);
                      *third = PhotographSheet(sheet, std::string(tag) + "-orientation");
                      ZdUserClose(sheet);
                  },
                  giveUp);
    };
    // Waits until four frames have reached the main window before choosing an object.
    WhenReady([] { return g_frames >= 4; },
              [&] {
                  OBJECT_INSTANCE* chosen = nullptr;
                  // Picks the first instance that has both a type and a mesh entity.
                  for (OBJECT_INSTANCE* i = instanceList; i && !chosen; i = i->next)
                      if (i->type && i->meshEntity) chosen = i;
                  if (!chosen) return giveUp();
                  // The Properties command works on the selection, so the chosen object is marked
                  // selected before it is sent.
                  chosen->flags |= OBJECT_SELECTED;
                  char name[48];
                  // The entity sheet's first page is expected to show this name among its labels.
                  InstanceDisplayName(chosen, name);
                  shownName = name;
                  memcpy(location, chosen->position, sizeof location);
                  const uint8_t* record = (const uint8_t*)chosen;
                  typeName = chosen->type->name;
                  // Place, turn, scale and spin: what the frames drawn meanwhile leave alone.
                  const size_t from = offsetof(OBJECT_INSTANCE, position);
                  const size_t to = offsetof(OBJECT_INSTANCE, lodMode);
                  instanceBefore.assign(record + from, record + to);
                  shootSheet("Entity Properties", &entityFiles, &entityOrientation, "entity");
                  SendMessage(shellState.mainWindow, WM_COMMAND,
                              MAKEWPARAM(IDM_OBJECT_PROPERTIES, 0), 0);
                  instanceAfter.assign(record + from, record + to);
                  // Object Properties is expected to show this type's name and its rotation.
                  CurrentObjectType = chosen->type;
                  memcpy(typeRotation, chosen->type->rotation, sizeof typeRotation);
                  shootSheet("Object Properties", &typeFiles, &typeOrientation, "type");
                  ObjectPropertiesSheet(shellState.mainWindow);
                  // Ends the run. The exit hook's code is then expected to be 1.
                  ZdUserClose(shellState.mainWindow);
              },
              giveUp);
    const std::string demo = std::string(FELLMOR_PROGRAM_DIR) + "/Demo/Demo.fmx";
    char program[] = "fellmor";
    std::string argument = demo;
    char* arguments[] = {program, argument.data(), nullptr};
    // Stays ~0u when the program returns without reaching the exit hook, which fails the check on
    // the exit code.
    UINT exitCode = ~0u;
    try {
        RunShellProgram(fellmorProgram, 2, arguments);
    } catch (const Exited& exited) {
        exitCode = exited.code;
    }
    EndProgramRun(fellmorProgram);

    EXPECT_EQ(exitCode, 1u);
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
    // Empty when no object was chosen. The texts checked below are then meaningless, so the test
    // stops here.
    ASSERT_FALSE(shownName.empty()) << "the demo level has a placed object";
    for (const SheetShot* shot : {&entityFiles, &entityOrientation, &typeFiles, &typeOrientation}) {
        EXPECT_GT(shot->colours, 4) << shot->png;
        EXPECT_FALSE(shot->png.empty());
    }
    EXPECT_TRUE(Has(entityFiles.labels, shownName)) << entityFiles.png;
    EXPECT_EQ(entityFiles.tabs, 6);
    EXPECT_EQ(typeFiles.tabs, 5);
    EXPECT_TRUE(entityFiles.tabsWhole) << "a tab is cut or hidden: " << entityFiles.png;
    EXPECT_TRUE(typeFiles.tabsWhole) << "a tab is cut or hidden: " << typeFiles.png;
    // Every coordinate of the position must appear among the entity sheet's third-page edits, and
    // every component of the type's rotation among the type sheet's.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Has(entityOrientation.edits, TwoDecimals(location[k])))
            << entityOrientation.png << " " << location[k];
        EXPECT_TRUE(Has(typeOrientation.edits, TwoDecimals(typeRotation[k])))
            << typeOrientation.png;
    }
    EXPECT_TRUE(Has(typeFiles.edits, typeName)) << typeFiles.png;
    // Cancel must leave every byte from position up to lodMode as it was before the sheet opened.
    EXPECT_EQ(instanceAfter, instanceBefore) << "Cancel wrote into the instance";
}

} // namespace
