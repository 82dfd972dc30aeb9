// The built-in window classes: dialogs and every control class, registered once.
#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"
#include "platform/win32/dialogs.h"

namespace {

// Each entry gives the class name, window procedure, class style, extra window bytes and action
// table, which is null for classes with no user actions. Only dialogs reserve extra bytes.
const ZdSystemClass kSystemClasses[] = {
    {WC_DIALOG, ZdDialogWindowProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, &kZdDialogActions},
    {WC_BUTTON, ZdButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, &kZdButtonActions},
    {WC_STATIC, ZdStaticProc, CS_DBLCLKS, 0, &kZdStaticActions},
    {WC_EDIT, ZdEditProc, CS_DBLCLKS, 0, &kZdEditActions},
    {WC_COMBOBOX, ZdComboBoxProc, CS_DBLCLKS, 0, &kZdComboBoxActions},
    {WC_LISTBOX, ZdListBoxProc, CS_DBLCLKS, 0, &kZdListBoxActions},
    {WC_COMBOBOXEX, ZdComboBoxExProc, CS_DBLCLKS, 0, &kZdComboBoxExActions},
    {TRACKBAR_CLASS, ZdTrackbarProc, CS_DBLCLKS, 0, &kZdTrackbarActions},
    {UPDOWN_CLASS, ZdUpDownProc, 0, 0, &kZdUpDownActions},
    {PROGRESS_CLASS, ZdProgressProc, 0, 0, nullptr},
    {WC_TREEVIEW, ZdTreeViewProc, CS_DBLCLKS, 0, &kZdTreeViewActions},
    {REBARCLASSNAME, ZdRebarProc, CS_DBLCLKS, 0, nullptr},
    {TOOLBARCLASSNAME, ZdToolbarProc, CS_DBLCLKS, 0, &kZdToolbarActions},
    {TOOLTIPS_CLASS, ZdTooltipProc, CS_SAVEBITS, 0, nullptr},
    {ZD_FOLDER_BROWSER_CLASS, ZdFolderBrowserProc, 0, 0, nullptr},
};

} // namespace

void ZdRegisterSystemClasses() {
    ZdWindowSystem& s = ZdWin();
    if (s.systemClassesRegistered) return;
    // The flag is set before the loop, so every later call returns at once, even one made while
    // registering. SHBrowseForFolder relies on this to register on demand.
    s.systemClassesRegistered = true;
    for (const ZdSystemClass& c : kSystemClasses)
        ZdRegisterSystemClass(c.name, c.proc, c.style, c.windowExtra, c.actions);
}
