// The object editor's light, background and fog dialogs as Qt shows them (offscreen): each is
// made with values of its own, photographed and written as a PNG beside the test output for a
// person to look at, and checked to show its controls at those values.
#include <gtest/gtest.h>

#include <QImage>
#include <QSlider>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "platform/win32/qt/qt_backend.h"
#include "platform/win32/windows.h"
#include "platform/win32/qt/qt_test_support.h"
#include "support/png_writer.h"
#include "tools/morvane/background_fog.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/morvane_resources.h"

namespace {

struct Shot {
    QImage image;
    std::string png;
};

// Shows the modeless dialog, lets Qt paint it and writes its picture.
Shot Photograph(HWND dialog) {
    Settle();
    QWidget* widget = QtWidgetOf(dialog);
    EXPECT_NE(widget, nullptr);
    if (!widget) return {};
    Shot shot;
    shot.image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<DWORD> pixels((size_t)shot.image.width() * shot.image.height());
    for (int y = 0; y < shot.image.height(); y++)
        memcpy(&pixels[(size_t)y * shot.image.width()], shot.image.constScanLine(y),
               (size_t)shot.image.width() * 4);
    shot.png = WriteTestPng(TestPngName(), pixels, shot.image.width(), shot.image.height());
    EXPECT_FALSE(shot.png.empty());
    return shot;
}

// Distinct colours in the picture: a blank or one-colour window has one or two.
int Colours(const QImage& image) {
    std::vector<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
            if (seen.size() > 50) return (int)seen.size();
        }
    return (int)seen.size();
}

// The positions of the dialog's sliders, in the order Qt holds them.
std::vector<int> SliderValues(HWND dialog) {
    std::vector<int> values;
    for (QSlider* s : QtWidgetOf(dialog)->findChildren<QSlider*>()) values.push_back(s->value());
    return values;
}

bool Holds(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

class MorvaneDialogsOnQt : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        InitObjectEditorState();
        module = ZdRegisterModule("morvane-dialogs-qt", MorvaneResources());
    }
    void TearDown() override {
        for (HWND* handle : {&editor.editLightsDialog, &editor.backgroundDialog, &editor.fogDialog})
            if (*handle) DestroyWindow(*handle);
        Settle();
    }
    HINSTANCE module = nullptr;
};

TEST_F(MorvaneDialogsOnQt, EditLights) {
    editor.lights[0] = {EDITOR_LIGHT_POINT, {0, 0, 0}, {255, 96, 32}, 200, 3000};
    editor.recalculateLighting = 1;
    editor.editLightsDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_LIGHTS), nullptr, EditLightsDlgProc);
    const Shot shot = Photograph(editor.editLightsDialog);
    EXPECT_GT(shot.image.width(), 300);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    const std::vector<int> sliders = SliderValues(editor.editLightsDialog);
    EXPECT_EQ(sliders.size(), 5u);
    for (int v : {255, 96, 32, 200, 3000}) EXPECT_TRUE(Holds(sliders, v)) << v;
}

TEST_F(MorvaneDialogsOnQt, BackgroundProperties) {
    editor.backgroundColor[0] = 40, editor.backgroundColor[1] = 80, editor.backgroundColor[2] = 160;
    snprintf(editor.backgroundTextureName, sizeof(editor.backgroundTextureName), "C:\\SKY.JPG");
    editor.backgroundDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_BACKGROUND), nullptr, BackgroundDlgProc);
    const Shot shot = Photograph(editor.backgroundDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    const std::vector<int> sliders = SliderValues(editor.backgroundDialog);
    EXPECT_EQ(sliders.size(), 3u);
    for (int v : {40, 80, 160}) EXPECT_TRUE(Holds(sliders, v)) << v;
}

TEST_F(MorvaneDialogsOnQt, FogProperties) {
    editor.fogEnabled = 1;
    editor.fogColor[0] = 255;
    editor.fogNear = 4000, editor.fogFar = 40000;
    editor.fogDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_FOG_PROPERTIES), nullptr, FogPropertiesDlgProc);
    const Shot shot = Photograph(editor.fogDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    const std::vector<int> sliders = SliderValues(editor.fogDialog);
    EXPECT_EQ(sliders.size(), 5u);
    for (int v : {255, 1000, 10000}) EXPECT_TRUE(Holds(sliders, v)) << v;
}

} // namespace
