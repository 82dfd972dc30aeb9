// The pages of the terrain editor's property sheets.
#include "tools/fellmor/property_pages.h"

#include "shell/program_entry.h"

void AddPropertyPage(PROPSHEETPAGE* page, int templateId, const char* title, DLGPROC procedure) {
    *page = PROPSHEETPAGE{};
    // Every field not set below is left zeroed; dwSize tells the property sheet which layout of
    // the structure it is given.
    page->dwSize = sizeof(PROPSHEETPAGE);
    page->dwFlags = PSP_USETITLE | PSP_USEICONID;
    // The dialog template and the icon are both looked up in this module's resources.
    page->hInstance = shellState.instance;
    page->pszTemplate = MAKEINTRESOURCE(templateId);
    page->pszIcon = PROPERTY_PAGE_ICON;
    page->pszTitle = title;
    page->pfnDlgProc = procedure;
}
