// Program resource tables.
#include "shell/program_resources.h"

#include <vector>

#include "shell/shell_resources.h"

namespace {

// Everything the tables point into, kept together for the life of the process.
struct ProgramResources {
    ZdResources tables; // first: the tables are what the program holds on to
    PROGRAM_PICTURES pictures;
    ZdDialogItem aboutItems[8];
    std::vector<ZdDialogTemplate> dialogs;
    std::vector<ZdImageResource> bitmaps;
    std::vector<ZdImageResource> icons;
};

ZdImageResource ImageOf(int id, const ImageCanvas& canvas) {
    return {id, nullptr, canvas.width, canvas.height, canvas.pixels.data()};
}

} // namespace

const ZdResources* MakeProgramResources(std::span<const ZdDialogTemplate> dialogs,
                                        std::span<const ZdMenuTemplate> menus,
                                        const ABOUT_TEXTS& about, PROGRAM_PICTURES pictures) {
    // Allocated once and never freed, so the tables, templates and pixel buffers they point into
    // stay valid for every later window and dialog.
    auto* r = new ProgramResources;
    // Moved in before any ImageOf call: the image entries point into these canvases' pixel
    // buffers, not into the caller's.
    r->pictures = std::move(pictures);
    const ZdDialogItem aboutItems[] = {
        DlgIcon(IDI_PROGRAM_ICON, IDC_STATIC, 10, 10, 21, 20),
        DlgLText(about.name, IDC_STATIC, 40, 10, 170, 8),
        DlgLText(about.purpose, IDC_STATIC, 40, 22, 170, 8),
        DlgLText("Zandrel real-time 3D engine, version 4", IDC_STATIC, 40, 40, 170, 8),
        DlgLText("Made by the Zandrel team", IDC_STATIC, 40, 52, 170, 8),
        DlgLText("Report problems to the Zandrel team.", IDC_STATIC, 40, 64, 170, 8),
        DlgPushButton("Web Page", IDC_WEB_PAGE, 40, 84, 60, 14),
        DlgDefPushButton("OK", IDOK, 160, 84, 50, 14),
    };
    // Copied into the heap record because the about template below keeps a pointer to its items,
    // and the local array ends on return.
    std::copy(std::begin(aboutItems), std::end(aboutItems), r->aboutItems);
    // The program's own dialogs come first and the about box is appended after them; the menus are
    // not copied, so the caller's menu templates must outlive the tables.
    r->dialogs.assign(dialogs.begin(), dialogs.end());
    r->dialogs.push_back({IDD_ABOUT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0,
                          220, 106, about.caption, "MS Sans Serif", 8, r->aboutItems});
    const PROGRAM_PICTURES& p = r->pictures;
    r->bitmaps.push_back(ImageOf(IDB_TOOLBAR_IMAGES, p.toolStrip));
    r->bitmaps.push_back(ImageOf(IDB_BAND_BACKGROUND, p.bandBackground));
    // A splash canvas of width 0 is left out, so no splash bitmap is registered for a program that
    // drew none.
    if (p.splash.width > 0) r->bitmaps.push_back(ImageOf(IDB_SPLASH_PICTURE, p.splash));
    r->icons.push_back(ImageOf(IDI_PROGRAM_ICON, p.icon));
    // The page icon is registered by name with id -1, and only when it has both a width above 0
    // and a name.
    if (p.pageIcon.width > 0 && p.pageIconName)
        r->icons.push_back({-1, p.pageIconName, p.pageIcon.width, p.pageIcon.height,
                            p.pageIcon.pixels.data()});
    // Filled in last, after every push_back, because a later push_back could move the vector
    // elements these tables point at.
    r->tables = {r->dialogs, menus, r->bitmaps, r->icons, {}};
    return &r->tables;
}
