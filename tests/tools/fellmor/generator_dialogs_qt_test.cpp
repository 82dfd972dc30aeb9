// Build Package, the Package Manager and the Terrain Texture Generator as Qt shows them
// (offscreen): each is made with values of its own, photographed and written as a PNG beside the
// test output, and checked to show those values. The generator runs on a copy of the demo level
// and its texture is written as a PNG too.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/images/jpeg_files.h"
#include "engine/math/math_table.h"
#include "level/level_state.h"
#include "level/objects/level_settings.h"
#include "tools/fellmor/build_package.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/start_folder_content.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/terrain_texture_synthesis.h"
#include "tools/fellmor/texture_generator.h"
#include "zdtest/all_or_none.h"
#include "zdtest/dialog_photograph.h"
#include "zdtest/test_folder.h"

namespace {

namespace fs = std::filesystem;

class FellmorDialogsOnQt : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        ZD_MemInit();
        ZD_InstallMathSet(false);
        module = ZdRegisterModule("fellmor-dialogs-qt", FellmorResources());
        ResetLevelState();
        ResetTerrainEditorState();
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        Settle();
        FreeGeneratorSource();
        ResetLevelState();
        ResetTerrainEditorState();
        SetCurrentDirectory(TestFolder().c_str());
        ZD_MemShutdown();
    }
    // Whether a widget of kind W shows `text`.
    template <class W> static bool ShowsText(HWND dialog, const char* text) {
        for (W* w : QtWidgetOf(dialog)->findChildren<W*>())
            if (w->text() == text) return true;
        return false;
    }
    HINSTANCE module = nullptr;
    HWND dialog = nullptr;
};

TEST_F(FellmorDialogsOnQt, BuildPackage) {
    snprintf(terrainEditor.packageFolder, sizeof terrainEditor.packageFolder,
             "/home/artist/fellmor/packages/Trees");
    dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_BUILD_PACKAGE), nullptr, BuildPackageDlgProc);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    EXPECT_TRUE(ShowsText<QLabel>(dialog, "/home/artist/fellmor/packages/Trees"));
}

TEST_F(FellmorDialogsOnQt, PackageManager) {
    for (const char* name : {"NATURE.DAT", "TREES.DAT", "KNIGHT.CHR", "CASTLE.ZBS"})
        snprintf(levelSettings.packages[levelSettings.packageCount++], 32, "%s", name);
    dialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_PACKAGE_MANAGER), nullptr, PackageManagerDlgProc);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    QListWidget* list = QtWidgetOf(dialog)->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(2)->text(), "KNIGHT.CHR");
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(FellmorDialogsOnQt, TextureGeneratorOnTheDemoLevel) {
    // A copy of the demo level with the ranges of a new level and the multiplier its 256 x 256
    // height field needs.
    const fs::path level = fs::path(TestFolder()) / "GeneratorOnQt";
    fs::remove_all(level);
    fs::copy(fs::path(FELLMOR_PROGRAM_DIR) / CONTENT_DEMO_LEVEL, level,
             fs::copy_options::recursive);
    snprintf(levelSettings.levelFolder, sizeof levelSettings.levelFolder, "%s", level.c_str());
    const int bounds[3][2] = {{0, 99}, {100, 199}, {200, 255}};
    for (int k = 0; k < 3; ++k) {
        TEXTURE_RANGE& r = levelSettings.ranges[k];
        r.enabled = 1;
        snprintf(r.textureFile, sizeof r.textureFile, "level%d.jpg", k + 1);
        r.lowerHeight = (float)bounds[k][0] * 256;
        r.upperHeight = (float)bounds[k][1] * 256;
    }
    levelSettings.fractalMultiplier = 8;
    SetCurrentDirectory(level.c_str());
    ASSERT_EQ(LoadGeneratorHeightfield("height.tga"), 1);
    // A file written anew is a new file (a rewrite is told by that, not by the clock).
    const auto before = InodeOf(level / "terrain.jpg");

    dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_TEXTURE_GENERATOR), nullptr,
                          TextureGeneratorDlgProc);
    Settle();
    EXPECT_TRUE(ShowsText<QLabel>(dialog, "256 by 256"));
    EXPECT_TRUE(ShowsText<QLabel>(dialog, "2048 by 2048"));
    EXPECT_TRUE(ShowsText<QLabel>(dialog, "level3.jpg"));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_GENERATE_IMAGE, BN_CLICKED), 0);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    EXPECT_TRUE(ShowsText<QLabel>(dialog, "Terrain Generated..."));
    EXPECT_EQ(QtWidgetOf(dialog)->findChild<QProgressBar*>(), nullptr) << "the bar is gone";
    EXPECT_NE(InodeOf(level / "terrain.jpg"), before);

    // The generated ground, a quarter of its size, beside the dialog's picture.
    int width = 0, height = 0;
    uint8_t* picture = ZD_LoadJPG("terrain.jpg", &width, &height);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(width, 2048);
    ASSERT_EQ(height, 2048);
    std::vector<DWORD> small(512 * 512);
    int grass = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const uint8_t* p = picture + ((size_t)(y * 4) * 2048 + (size_t)(x * 4)) * 4;
            small[(size_t)y * 512 + x] = 0xFF000000u | (DWORD)p[0] << 16 | (DWORD)p[1] << 8 | p[2];
            // The lowest range's grass shows on the demo's valleys.
            if (p[1] > p[0] && p[1] > p[2]) ++grass;
        }
    ZD_FREE(picture);
    EXPECT_FALSE(WriteTestPng(TestPngName("terrain"), small, 512, 512).empty());
    EXPECT_GT(grass, 512 * 512 / 3);
    EXPECT_GT(Colours(QImage((const uchar*)small.data(), 512, 512, QImage::Format_ARGB32)), 20);
}

} // namespace
