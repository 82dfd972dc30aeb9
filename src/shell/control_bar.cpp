// Rebar, tool bar and tooltips.
#include "shell/control_bar.h"

#include "shell/program_entry.h"
#include "shell/shell_resources.h"

// Registers the cool-bar and extended combo classes first, so that the rebar class exists before
// CreateWindowEx asks for it.
int CreateRebar(HWND parent) {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_COOL_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&classes);
    HWND rebar = CreateWindowEx(
        0, REBARCLASSNAME, nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | RBS_BANDBORDERS |
            RBS_FIXEDORDER | CCS_NODIVIDER | CCS_NOPARENTALIGN,
        0, 0, 640, 10, parent, (HMENU)(INT_PTR)IDC_REBAR, shellState.instance, nullptr);
    // On failure nothing is stored in shellState and no tool bar is attempted.
    if (!rebar) return 0;
    shellState.rebar = rebar;
    shellState.toolbar = CreateToolbar(rebar);
    // A missing tool bar still counts as success: shellState.toolbar stays null and the caller
    // gets 1.
    if (!shellState.toolbar) MessageBox(nullptr, "Could not create the toolbar", nullptr, MB_OK);
    return 1;
}

HWND CreateToolbar(HWND rebar) {
    const SHELL_PROGRAM& program = *shellProgram;
    // The program's button count serves as both the number of bitmap images and the number of
    // buttons, so each button has one 32 by 32 image from the strip.
    HWND toolbar = CreateToolbarEx(rebar,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                       TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE,
                                   IDC_TOOLBAR, program.toolbarButtonCount, shellState.instance,
                                   IDB_TOOLBAR_IMAGES, program.toolbarButtons,
                                   program.toolbarButtonCount, 0, 0, 32, 32, sizeof(TBBUTTON));
    if (!toolbar) {
        MessageBox(nullptr, "Toolbar not created!", nullptr, MB_OK);
        return nullptr;
    }
    // The band is styled, coloured with the system button colours, backed by its own bitmap, and
    // holds the tool bar as its child.
    REBARBANDINFO band = {};
    band.cbSize = sizeof(band);
    band.fMask =
        RBBIM_STYLE | RBBIM_COLORS | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_BACKGROUND | RBBIM_ID;
    band.fStyle = RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP;
    band.clrFore = GetSysColor(COLOR_BTNTEXT);
    band.clrBack = GetSysColor(COLOR_BTNFACE);
    band.hbmBack = LoadBitmap(shellState.instance, MAKEINTRESOURCE(IDB_BAND_BACKGROUND));
    band.hwndChild = toolbar;
    // The minimum child size of 34 by 42 pixels gives the 32-pixel buttons a margin.
    band.cxMinChild = 34;
    band.cyMinChild = 42;
    band.wID = IDC_TOOLBAR;
    // Index -1 puts the band after any bands already in the rebar.
    SendMessage(rebar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&band);
    return toolbar;
}

LRESULT ToolbarTooltip(HWND, WPARAM command, LPARAM header) {
    NMHDR* notification = (NMHDR*)header;
    // The header is read as a TOOLTIPTEXT only after its code shows a text request.
    if (notification && notification->code == TTN_NEEDTEXT) {
        const SHELL_PROGRAM& program = *shellProgram;
        for (int i = 0; i < program.tooltipCount; ++i)
            if ((WPARAM)program.tooltips[i].command == command) {
                ((TOOLTIPTEXT*)notification)->lpszText = (LPSTR)program.tooltips[i].text;
                break;
            }
    }
    // When no entry matches, lpszText is left as the tool tip control filled it.
    return 1;
}
