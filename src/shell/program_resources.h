// A program's resource tables put together from its own parts: its dialogs and menus, the texts
// of its about box, and its pictures drawn in code.
#pragma once

#include <span>

#include "platform/win32/windows.h"
#include "shell/image_canvas.h"

// What the about box (dialog 122) says of the program; the lines on the engine are the shell's.
struct ABOUT_TEXTS {
    const char* caption;
    const char* name;
    const char* purpose;
};

// The program's pictures: icon 135, the tool-bar strip 119, the band background 117 and, when it
// has one (a width above 0), the splash picture 176 and the icon its property pages name.
struct PROGRAM_PICTURES {
    ImageCanvas icon;
    ImageCanvas toolStrip;
    ImageCanvas bandBackground;
    ImageCanvas splash;
    ImageCanvas pageIcon;
    const char* pageIconName;
};

// The resource tables of a program: its dialogs with the about box added, its menus and its
// pictures. They stay for the rest of the process.
const ZdResources* MakeProgramResources(std::span<const ZdDialogTemplate> dialogs,
                                        std::span<const ZdMenuTemplate> menus,
                                        const ABOUT_TEXTS& about, PROGRAM_PICTURES pictures);
