// The scripted user: steps, scripts keyed by dialog template or caption, and the running of one
// step each time a modal loop waits.
#include <strings.h>

#include "platform/win32/common_controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/headless/headless_state.h"
#include "platform/win32/property_sheets.h"
#include "platform/win32/user_input.h"
#include "platform/win32/window_backend.h"

namespace {

// A step of a kind with its fields.
HeadlessStep Make(HeadlessStep::Kind kind, int id = 0, std::string text = "", int value = 0) {
    // Every step factory below goes through Make, so a field that a kind does not use stays 0 or
    // "". This keeps Failed from naming a control for a step such as PressOk, whose id stays 0.
    HeadlessStep step;
    step.kind = kind;
    step.id = id;
    step.text = std::move(text);
    step.value = value;
    return step;
}

std::string ClassOf(HWND window) {
    // The buffer starts empty, so when GetClassName writes nothing the name is "" and IsClass
    // matches no class.
    char name[64] = "";
    GetClassName(window, name, (int)sizeof(name));
    return name;
}

bool IsClass(HWND window, const char* name) {
    // The comparison ignores case, so a class read back as "LISTBOX" still matches WC_LISTBOX.
    return strcasecmp(ClassOf(window).c_str(), name) == 0;
}

// The step as words for failure messages.
const char* StepName(const HeadlessStep& step) {
    switch (step.kind) {
    case HeadlessStep::SetText:
        return "set the text of";
    case HeadlessStep::Click:
        return "click";
    case HeadlessStep::Check:
        return "check";
    case HeadlessStep::Select:
    case HeadlessStep::SelectText:
        return "select an entry of";
    case HeadlessStep::Drag:
        return "drag";
    case HeadlessStep::UpDown:
        return "press the arrows of";
    case HeadlessStep::Key:
        return "press a key in";
    case HeadlessStep::Page:
        return "show a page of";
    case HeadlessStep::Ok:
        return "press OK in";
    case HeadlessStep::Cancel:
        return "press Cancel in";
    case HeadlessStep::Close:
        return "close";
    case HeadlessStep::Run:
        return "run code in";
    }
    // Reached only for a kind missing from the switch; a general verb keeps the failure message a
    // readable sentence.
    return "act on";
}

// Reports a step that could not be done.
bool Failed(HWND dialog, const HeadlessStep& step, const std::string& why) {
    std::string what = StepName(step);
    // Only steps with a nonzero id name a control. For example, a Click on control 1001 reads
    // "could not click control 1001 of dialog 134 ...: why", while PressOk reads "could not press
    // OK in dialog ...".
    if (step.id) what += " control " + std::to_string(step.id) + " of";
    HeadlessFail("could not " + what + " " + HeadlessDescribe(dialog) + ": " + why);
    // Always false, so that callers can write return Failed(...) as the step's result.
    return false;
}

// Passes on a user call's result, reporting its reason when it failed.
bool Done(HWND dialog, const HeadlessStep& step, BOOL ok) {
    // A failed user call is turned into a failure report, with ZdUserError supplying the reason
    // text.
    return ok ? true : Failed(dialog, step, ZdUserError());
}

// The entry of a list or combo box with exactly this text.
int IndexOfText(HWND control, const std::string& text) {
    // Any class other than a list box gets the combo-box message. A start of -1 makes ZdListFind
    // begin its search at entry 0, and a result below 0 means no entry matched.
    if (IsClass(control, WC_LISTBOX))
        return (int)SendMessage(control, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
    return (int)SendMessage(control, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
}

// Clicks a dialog's button, or presses the key that stands for it when there is none.
bool PressButton(HWND dialog, const HeadlessStep& step, int id, UINT key) {
    // HeadlessFindControl tries the current property-sheet page first. Only when no button has
    // this id does the step fall back to the key that HeadlessDo passes in: Return for OK, Escape
    // for Cancel.
    HWND button = HeadlessFindControl(dialog, id);
    if (button) return Done(dialog, step, ZdUserClick(button));
    return Done(dialog, step, ZdUserKey(nullptr, key));
}

// Takes the first script queued for this modal window, by template id or caption.
HeadlessSession* Bind(HWND modal) {
    HeadlessState& h = Headless();
    // A modal that is already bound keeps its script across waits, so each later call goes on from
    // session->next.
    auto found = h.bound.find(modal);
    if (found != h.bound.end()) return &found->second;
    int templateId = ZdDialogTemplateId(modal);
    std::string caption = ZdWindowText(modal);
    for (auto it = h.sessions.begin(); it != h.sessions.end(); ++it) {
        // A script with a nonzero templateId matches only by template; a script with templateId 0
        // matches only by an exact, case-sensitive caption. For example, a script for template 134
        // never binds to a dialog whose caption is equal but whose template differs.
        bool match = it->templateId ? it->templateId == templateId : it->caption == caption;
        if (!match) continue;
        // The session is moved out before erase, because erase invalidates it. Sessions are taken
        // in queue order, so two scripts for the same dialog serve two successive openings of it.
        HeadlessSession session = std::move(*it);
        h.sessions.erase(it);
        h.modals.push_back({modal, templateId, caption, true});
        // The pointer goes into the map node, which std::map keeps in place while other modals are
        // bound. It stays valid until HeadlessModalGone erases the entry.
        return &(h.bound[modal] = std::move(session));
    }
    // Nothing is stored in bound for an unscripted modal, so each call for it appends another
    // unmatched record to modals.
    h.modals.push_back({modal, templateId, caption, false});
    return nullptr;
}

} // namespace

HeadlessStep HeadlessStep::SetTextOf(int id, std::string text) {
    return Make(SetText, id, std::move(text));
}
HeadlessStep HeadlessStep::ClickOn(int id) {
    return Make(Click, id);
}
HeadlessStep HeadlessStep::CheckBox(int id, bool checked) {
    // Stored as 1 or 0, which HeadlessDo compares with the BM_GETCHECK state.
    return Make(Check, id, "", checked ? 1 : 0);
}
HeadlessStep HeadlessStep::SelectIndex(int id, int index) {
    return Make(Select, id, "", index);
}
HeadlessStep HeadlessStep::SelectEntry(int id, std::string text) {
    return Make(SelectText, id, std::move(text));
}
HeadlessStep HeadlessStep::DragTo(int id, int position) {
    return Make(Drag, id, "", position);
}
HeadlessStep HeadlessStep::PressUpDown(int id, int presses) {
    // The sign of presses picks the arrow handed to ZdUserPressUpDown and its magnitude gives the
    // count, so -3 is three presses of the other arrow.
    return Make(UpDown, id, "", presses);
}
HeadlessStep HeadlessStep::PressKey(UINT key) {
    // The key code travels in value and is cast back to UINT when the step runs.
    return Make(Key, 0, "", (int)key);
}
HeadlessStep HeadlessStep::ShowPage(int index) {
    return Make(Page, 0, "", index);
}
HeadlessStep HeadlessStep::PressOk() {
    return Make(Ok);
}
HeadlessStep HeadlessStep::PressCancel() {
    return Make(Cancel);
}
HeadlessStep HeadlessStep::CloseBox() {
    return Make(Close);
}

HeadlessStep HeadlessStep::Call(std::function<void(HWND dialog)> code) {
    HeadlessStep step = Make(Run);
    step.run = std::move(code);
    return step;
}

void HeadlessScriptDialog(int templateId, std::vector<HeadlessStep> steps) {
    HeadlessSession session;
    // The caption stays empty; because templateId is set, Bind matches only on the template.
    session.templateId = templateId;
    session.steps = std::move(steps);
    Headless().sessions.push_back(std::move(session));
}

void HeadlessScriptDialog(const char* caption, std::vector<HeadlessStep> steps) {
    HeadlessSession session;
    // templateId stays 0, so Bind matches this script by caption. A null caption becomes "" and
    // matches only a dialog whose text is empty.
    session.caption = caption ? caption : "";
    session.steps = std::move(steps);
    Headless().sessions.push_back(std::move(session));
}

HWND HeadlessFindControl(HWND dialog, int id) {
    // On a property sheet the control is looked for on the current page first; when the page does
    // not have it, the lookup falls back to the sheet window itself.
    if (ZdIsPropertySheet(dialog)) {
        HWND page = ZdSheetPageWindow(dialog, ZdSheetCurrentPage(dialog));
        if (HWND control = GetDlgItem(page, id)) return control;
    }
    return GetDlgItem(dialog, id);
}

bool HeadlessDo(HWND dialog, const HeadlessStep& step) {
    // Checked first, because an earlier step may already have closed the dialog.
    if (!IsWindow(dialog)) return Failed(dialog, step, "the dialog is gone");
    HWND control = nullptr;
    // Only the kinds that name a control resolve it here. Key, Page, Ok, Cancel, Close and Run act
    // on the dialog or the keyboard and need no control.
    switch (step.kind) {
    case HeadlessStep::SetText:
    case HeadlessStep::Click:
    case HeadlessStep::Check:
    case HeadlessStep::Select:
    case HeadlessStep::SelectText:
    case HeadlessStep::Drag:
    case HeadlessStep::UpDown:
        control = HeadlessFindControl(dialog, step.id);
        if (!control) return Failed(dialog, step, "there is no such control");
        break;
    default:
        break;
    }
    switch (step.kind) {
    case HeadlessStep::SetText:
        return Done(dialog, step, ZdUserTypeText(control, step.text.c_str()));
    case HeadlessStep::Click:
        return Done(dialog, step, ZdUserClick(control));
    case HeadlessStep::Check:
        // A click happens only when the current state differs from the wanted one. For example,
        // value 1 on a box that is already checked succeeds with no click and no notification. An
        // indeterminate box counts as unchecked, so value 0 leaves it as it is.
        if ((SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED) == (step.value != 0))
            return true;
        return Done(dialog, step, ZdUserClick(control));
    case HeadlessStep::Select:
        return Done(dialog, step, ZdUserSelectItem(control, step.value));
    case HeadlessStep::SelectText: {
        // The text is turned into an index by an exact match, and that index is then selected just
        // as a Select step would select it.
        int index = IndexOfText(control, step.text);
        if (index < 0) return Failed(dialog, step, "it has no entry \"" + step.text + "\"");
        return Done(dialog, step, ZdUserSelectItem(control, index));
    }
    case HeadlessStep::Drag:
        return Done(dialog, step, ZdUserDragTrackbar(control, step.value));
    case HeadlessStep::UpDown:
        // The loop runs |value| times. A value of 0 succeeds without pressing anything, and the
        // first failing press ends the step with false.
        for (int i = 0; i < (step.value < 0 ? -step.value : step.value); ++i)
            if (!Done(dialog, step, ZdUserPressUpDown(control, step.value > 0))) return false;
        return true;
    case HeadlessStep::Key:
        return Done(dialog, step, ZdUserKey(nullptr, (UINT)step.value));
    case HeadlessStep::Page:
        return Done(dialog, step, ZdUserActivatePage(dialog, step.value));
    case HeadlessStep::Ok:
        return PressButton(dialog, step, IDOK, VK_RETURN);
    case HeadlessStep::Cancel:
        return PressButton(dialog, step, IDCANCEL, VK_ESCAPE);
    case HeadlessStep::Close:
        return Done(dialog, step, ZdUserClose(dialog));
    case HeadlessStep::Run:
        // An empty function counts as a successful step; whatever the code does is not checked.
        if (step.run) step.run(dialog);
        return true;
    }
    // Reached only for a kind the switch does not handle.
    return false;
}

BOOL HeadlessRunNextStep(HWND modal) {
    HeadlessSession* session = Bind(modal);
    // FALSE tells the caller that no step ran for this wait.
    if (!session) {
        HeadlessFail(HeadlessDescribe(modal) +
                     " waits for the user, but no script was given for it");
        return FALSE;
    }
    // The script has run out while the dialog still waits for input.
    if (session->next >= session->steps.size()) {
        HeadlessFail("the script for " + HeadlessDescribe(modal) +
                     " ran out of steps with the dialog still open");
        return FALSE;
    }
    // The step is copied and next is advanced before it runs, so the step stays valid even if
    // running it leads to the session being erased.
    HeadlessStep step = session->steps[session->next++];
    return HeadlessDo(modal, step) ? TRUE : FALSE;
}

void HeadlessModalGone(HWND modal) {
    HeadlessState& h = Headless();
    auto it = h.bound.find(modal);
    // Modals that never bound a script have no leftover steps to report.
    if (it == h.bound.end()) return;
    // For example, a script of 5 steps with next at 3 leaves 2 steps unused.
    size_t left = it->second.steps.size() - it->second.next;
    // The description is built before erase, because erase destroys the session that it reads.
    std::string who = it->second.templateId ? "dialog " + std::to_string(it->second.templateId)
                                            : "\"" + it->second.caption + "\"";
    h.bound.erase(it);
    if (left)
        HeadlessFail("the script for " + who + " has " + std::to_string(left) +
                     " step(s) left after it closed");
}
