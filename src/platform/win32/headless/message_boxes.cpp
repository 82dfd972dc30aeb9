// Headless message boxes: recorded with owner, text, caption and flags, answered from a script.
#include <deque>

#include "platform/win32/headless/headless.h"
#include "platform/win32/process.h"

namespace {
std::vector<HeadlessBox> g_boxes;
std::deque<int> g_answers;

int HeadlessMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    int answer = IDOK;
    if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.pop_front();
    }
    g_boxes.push_back({owner, text ? text : "", caption ? caption : "", type, answer});
    return answer;
}
} // namespace

void HeadlessInstall() {
    HeadlessReset();
    ZdSetMessageBoxHandler(HeadlessMessageBox);
    HeadlessInstallFrames();
}

const std::vector<HeadlessBox>& HeadlessBoxes() { return g_boxes; }

void HeadlessAnswerNextBox(int answer) { g_answers.push_back(answer); }

void HeadlessReset() {
    g_boxes.clear();
    g_answers.clear();
}
