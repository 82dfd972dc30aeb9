// The level's own sheets and dialogs as Qt shows them (offscreen): each is made with values of
// its own, photographed and written as a PNG beside the test output, and checked to show them.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>

#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "level/instance_drawing.h"
#include "level/level_settings.h"
#include "support/test_folder.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/lod_settings.h"
#include "tools/morvane/dialog_photograph.h"

namespace {

class LevelDialogsOnQt : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        ZD_MemInit();
        ZD_InstallMathSet(false);
        module = ZdRegisterModule("fellmor-level-dialogs-qt", FellmorResources());
        levelSettings = LEVEL_SETTINGS{};
    }
    void TearDown() override {
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        Settle();
        levelSettings = LEVEL_SETTINGS{};
        for (float& d : lodDistances) d = 0;
        SetCurrentDirectory(TestFolder().c_str());
        ZD_MemShutdown();
    }
    template <class W> static bool ShowsText(HWND dialog, const char* text) {
        for (W* w : QtWidgetOf(dialog)->findChildren<W*>())
            if (w->text() == text) return true;
        return false;
    }
    HINSTANCE module = nullptr;
    HWND dialog = nullptr;
};

TEST_F(LevelDialogsOnQt, LodSettings) {
    const float distances[4] = {1001, 4000, 20000, 65532};
    std::copy(distances, distances + 4, lodDistances);
    dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_LOD_SETTINGS), nullptr, LodSettingsDlgProc);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    for (const char* label : {"1001", "4000", "20000", "65532"})
        EXPECT_TRUE(ShowsText<QLabel>(dialog, label)) << label;
    const std::vector<int> sliders = SliderValues(dialog);
    for (int position : {250, 1000, 5000, 16383})
        EXPECT_TRUE(Holds(sliders, position)) << position;
}

} // namespace
