// The texts of the message boxes a headless program showed, for checks of what a command said.
#pragma once

#include <string>

#include "platform/win32/headless/headless.h"

// Every message box's text since the headless layer was last reset, one a line.
inline std::string HeadlessBoxTexts() {
    std::string texts;
    for (const HeadlessBox& box : HeadlessBoxes()) texts += box.text + "\n";
    return texts;
}
