// The pages of the terrain editor's property sheets: one page description per dialog template.
#pragma once

#include "platform/win32/windows.h"

// The icon resource every page names, on its tab.
#define PROPERTY_PAGE_ICON "PSheetIcon16"

// Fills `page` with the program's dialog template `templateId`, the tab title and the page
// procedure, with the title and the icon resource switched on.
void AddPropertyPage(PROPSHEETPAGE* page, int templateId, const char* title, DLGPROC procedure);
