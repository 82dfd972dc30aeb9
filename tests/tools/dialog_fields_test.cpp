// The editors' dialog edits over record fields: when an edit is read back, what a real makes of a
// text that is no number, how much of the text is read, and the edit's own limit, field by field
// as the character editor's and the terrain editor's tables use them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/resources.h"
#include "platform/win32/windows.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

constexpr int kFieldEdit = 1001;
constexpr ZdDialogItem kFieldItems[] = {DlgEditText(kFieldEdit, 5, 5, 100, 14, ES_AUTOHSCROLL)};
constexpr ZdDialogTemplate kFieldDialogs[] = {
    {100, WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 30, "Fields", "MS Sans Serif", 8, kFieldItems}};
constexpr ZdResources kFieldResources = {kFieldDialogs, {}, {}, {}, {}};

INT_PTR CALLBACK FieldDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

struct FieldRecord {
    float value;
    char name[4];
};

constexpr DIALOG_FIELD RealField(FIELD_READING reading, FIELD_NUMBER_TEXT numberText,
                                 int readLimit = DIALOG_READ_LIMIT) {
    return {.control = kFieldEdit,
            .kind = FIELD_REAL,
            .format = "%4.2f",
            .limit = 12,
            .offset = offsetof(FieldRecord, value),
            .label = "Scale",
            .readLimit = readLimit,
            .reading = reading,
            .numberText = numberText};
}

class DialogFields : public testing::Test {
  protected:
    void SetUp() override {
        HINSTANCE module = GetModuleHandle("dialog-fields-test");
        if (!module) module = ZdRegisterModule("dialog-fields-test", &kFieldResources);
        dialog = CreateDialog(module, MAKEINTRESOURCE(100), nullptr, FieldDialogProc);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { HeadlessDestroyAllWindows(); }
    HWND dialog = nullptr;
};

// A real's edit read back after the field was shown and `typed` replaced its text (null: left as
// shown), from 1.23456.
TEST_F(DialogFields, ARealReadsAsItsFieldSays) {
    struct Case {
        const char* name;
        DIALOG_FIELD field;
        const char* typed;
        bool read;
        float value;
        bool refused; // with a message
    };
    constexpr float kStart = 1.23456f;
    const Case cases[] = {
        {"unchanged, read when changed", RealField(READ_WHEN_CHANGED, NUMBER_AS_ATOF), nullptr,
         true, kStart, false},
        {"unchanged, read always", RealField(READ_ALWAYS, NUMBER_OR_KEPT), nullptr, true, 1.23f,
         false},
        {"no number as atof", RealField(READ_WHEN_CHANGED, NUMBER_AS_ATOF), "abc", true, 0.0f,
         false},
        {"no number kept", RealField(READ_ALWAYS, NUMBER_OR_KEPT), "abc", false, kStart, false},
        {"infinity as atof", RealField(READ_WHEN_CHANGED, NUMBER_AS_ATOF), "inf", false, kStart,
         true},
        {"infinity kept", RealField(READ_ALWAYS, NUMBER_OR_KEPT), "inf", false, kStart, false},
        {"beyond a float kept", RealField(READ_ALWAYS, NUMBER_OR_KEPT), "1e39", false, kStart,
         false},
        {"beyond the range as atof", RealField(READ_WHEN_CHANGED, NUMBER_AS_ATOF), "2000000", false,
         kStart, true},
        {"beyond the range kept has none", RealField(READ_ALWAYS, NUMBER_OR_KEPT), "2000000", true,
         2000000.0f, false},
        {"read limit", RealField(READ_ALWAYS, NUMBER_OR_KEPT, 3), "12345", true, 123.0f, false},
    };
    for (const Case& c : cases) {
        FieldRecord record = {kStart, ""};
        ShowDialogField(dialog, c.field, &record);
        if (c.typed) SetDlgItemText(dialog, kFieldEdit, c.typed);
        std::string refusal = "left over";
        EXPECT_EQ(ReadDialogField(dialog, c.field, &record, &refusal), c.read) << c.name;
        EXPECT_EQ(record.value, c.value) << c.name;
        // A refusal is told only when the field was not read.
        if (!c.read) {
            EXPECT_EQ(!refusal.empty(), c.refused) << c.name << ": " << refusal;
        }
    }
}

// A text is cut to its read limit and to its field, terminated; a real kept silently does not
// stop the fields after it, and no message is shown for it.
TEST_F(DialogFields, TextsAreCutAndAKeptRealDoesNotStopTheReading) {
    const DIALOG_FIELD name = {.control = kFieldEdit,
                               .kind = FIELD_TEXT,
                               .limit = 31,
                               .offset = offsetof(FieldRecord, name),
                               .size = sizeof FieldRecord::name,
                               .readLimit = 2,
                               .reading = READ_ALWAYS};
    FieldRecord record = {1.5f, "xyz"};
    SetDlgItemText(dialog, kFieldEdit, "abcdefgh");
    std::string refusal;
    EXPECT_TRUE(ReadDialogField(dialog, name, &record, &refusal));
    EXPECT_STREQ(record.name, "ab");

    const DIALOG_FIELD fields[] = {RealField(READ_ALWAYS, NUMBER_OR_KEPT), name};
    SetDlgItemText(dialog, kFieldEdit, "none");
    EXPECT_TRUE(ReadDialogFields(dialog, fields, &record, "Fields"));
    EXPECT_EQ(record.value, 1.5f);
    EXPECT_STREQ(record.name, "no");
}

// Showing a field sets the characters the user may type, unless the field leaves the edit's own.
TEST_F(DialogFields, ShowingLimitsTheEditUnlessTheFieldLeavesIt) {
    const LRESULT own = SendDlgItemMessage(dialog, kFieldEdit, EM_GETLIMITTEXT, 0, 0);
    FieldRecord record = {2.5f, ""};
    DIALOG_FIELD field = RealField(READ_ALWAYS, NUMBER_OR_KEPT);
    field.limit = 0;
    ShowDialogField(dialog, field, &record);
    EXPECT_EQ(SendDlgItemMessage(dialog, kFieldEdit, EM_GETLIMITTEXT, 0, 0), own);
    char text[16] = "";
    GetDlgItemText(dialog, kFieldEdit, text, sizeof text);
    EXPECT_STREQ(text, "2.50");
    field.limit = 12;
    ShowDialogField(dialog, field, &record);
    EXPECT_EQ(SendDlgItemMessage(dialog, kFieldEdit, EM_GETLIMITTEXT, 0, 0), 12);
}

} // namespace
