// Inside the headless backend: its state block and helpers shared by its modules.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/headless/headless.h"

struct HeadlessSession {
    int templateId = 0;
    std::string caption;
    std::vector<HeadlessStep> steps;
    size_t next = 0;
};

struct HeadlessAnswer {
    bool cancel;
    std::string path;
};

struct HeadlessState {
    HeadlessFailureHandler failure = nullptr;
    std::vector<HeadlessBox> boxes;
    std::deque<int> boxAnswers;
    std::deque<HeadlessSession> sessions;
    std::map<HWND, HeadlessSession> bound;
    std::deque<HeadlessAnswer> chooserAnswers;
    std::deque<HeadlessAnswer> folderAnswers;
    std::deque<UINT> popupAnswers;
    std::vector<HeadlessWindowRecord> windows;
    std::map<HWND, size_t> windowIndex;
    std::vector<HeadlessModalRecord> modals;
    std::vector<HeadlessChooserRecord> choosers;
    std::vector<HeadlessFolderRecord> folders;
    std::vector<HeadlessPopupRecord> popups;
    std::vector<HeadlessShellRecord> shell;
    std::vector<int> cursors;
};

HeadlessState& Headless();
// Reports a failure of the scripted user through the installed handler.
void HeadlessFail(const std::string& message);
// "dialog 134 \"Import Settings\"" and the like, for messages.
std::string HeadlessDescribe(HWND window);
// The message-box handler of the backend.
int HeadlessMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Runs the next scripted step for a modal window that waits; FALSE when there is none.
BOOL HeadlessRunNextStep(HWND modal);
// Reports the unused steps of a modal's script when the modal goes away.
void HeadlessModalGone(HWND modal);
