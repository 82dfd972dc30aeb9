// Headless message boxes: recorded with owner, text, caption and flags and answered from the
// queued answers. A box whose only button is OK needs no answer; one offering a choice fails
// the test when nothing was queued, and is answered as if closed.
#include "platform/win32/headless/headless_state.h"
#include "platform/win32/process.h"

namespace {

// The answer a box gives when it is closed without a choice.
int ClosingAnswer(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    }
    return IDOK;
}

} // namespace

int HeadlessMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    HeadlessState& h = Headless();
    int answer = IDOK;
    if (!h.boxAnswers.empty()) {
        answer = h.boxAnswers.front();
        h.boxAnswers.pop_front();
    } else if ((type & 0xF) != MB_OK) {
        answer = ClosingAnswer(type);
        HeadlessFail(
            std::string("a message box offering a choice was shown with no scripted answer: \"") +
            (caption ? caption : "") + "\": \"" + (text ? text : "") + "\"");
    }
    h.boxes.push_back({owner, text ? text : "", caption ? caption : "", type, answer});
    return answer;
}

const std::vector<HeadlessBox>& HeadlessBoxes() {
    return Headless().boxes;
}

void HeadlessAnswerNextBox(int answer) {
    Headless().boxAnswers.push_back(answer);
}
