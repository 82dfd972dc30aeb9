// The editors' dialog edits over record fields: an edit is read only when its text changed; a
// number is read as C reads one and refused, naming the field and its range, when it is no finite
// number inside that range; texts are cut to their read limit and their field; showing a field
// limits what the user may type.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/resources.h"
#include "platform/win32/windows.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

constexpr int kFieldEdit = 1001;
constexpr int kOtherEdit = 1002;
constexpr ZdDialogItem kFieldItems[] = {DlgEditText(kFieldEdit, 5, 5, 100, 14, ES_AUTOHSCROLL),
                                        DlgEditText(kOtherEdit, 5, 25, 100, 14, ES_AUTOHSCROLL)};
constexpr ZdDialogTemplate kFieldDialogs[] = {
    {100, WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 50, "Fields", "MS Sans Serif", 8, kFieldItems}};
constexpr ZdResources kFieldResources = {kFieldDialogs, {}, {}, {}, {}};

INT_PTR CALLBACK FieldDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

struct FieldRecord {
    float value;
    int32_t whole;
    char name[4];
};

constexpr DIALOG_FIELD kScale = {.control = kFieldEdit,
                                 .kind = FIELD_REAL,
                                 .offset = offsetof(FieldRecord, value),
                                 .label = "Scale",
                                 .format = "%4.2f",
                                 .low = -1000,
                                 .high = 1000,
                                 .limit = 12};
constexpr DIALOG_FIELD kAboveZero = {.control = kFieldEdit,
                                     .kind = FIELD_REAL,
                                     .offset = offsetof(FieldRecord, value),
                                     .label = "Size",
                                     .format = "%4.2f",
                                     .low = 0,
                                     .high = 10,
                                     .aboveLow = true};
constexpr DIALOG_FIELD kCount = {.control = kFieldEdit,
                                 .kind = FIELD_INTEGER,
                                 .offset = offsetof(FieldRecord, whole),
                                 .label = "Count",
                                 .low = DIALOG_INT32_LOW,
                                 .high = DIALOG_INT32_HIGH};
constexpr DIALOG_FIELD kChannel = {.control = kFieldEdit,
                                   .kind = FIELD_TRUNCATED_REAL,
                                   .offset = offsetof(FieldRecord, whole),
                                   .label = "Red",
                                   .low = 0,
                                   .high = 255};
constexpr DIALOG_FIELD kAlpha = {.control = kFieldEdit,
                                 .kind = FIELD_LOW_BYTE,
                                 .offset = offsetof(FieldRecord, whole),
                                 .label = "Alpha",
                                 .low = 0,
                                 .high = 255};
constexpr DIALOG_FIELD kName = {.control = kOtherEdit,
                                .kind = FIELD_TEXT,
                                .offset = offsetof(FieldRecord, name),
                                .size = sizeof FieldRecord::name,
                                .limit = 31};

// A table checks itself when it is compiled: a number needs its name, a range that holds some
// number and, for a real, a format; a text needs room for a character.
constexpr DIALOG_FIELD kAllFields[] = {kScale, kAboveZero, kCount, kChannel, kAlpha, kName};
static_assert(DialogFieldsValid(kAllFields));
static_assert(!DialogFieldValid({.control = 1, .kind = FIELD_INTEGER, .low = 0, .high = 9}));
static_assert(!DialogFieldValid({.control = 1, .kind = FIELD_REAL, .label = "x", .high = 9}));
static_assert(!DialogFieldValid({.control = 1, .kind = FIELD_INTEGER, .label = "x", .low = 5}));
static_assert(!DialogFieldValid(
    {.control = 1, .kind = FIELD_INTEGER, .label = "x", .low = 5, .high = 5, .aboveLow = true}));
static_assert(!DialogFieldValid({.control = 1, .kind = FIELD_INTEGER, .label = "x", .high = 3e9}));
static_assert(!DialogFieldValid(
    {.control = 1, .kind = FIELD_REAL, .label = "x", .format = "%f", .high = 1e39}));
static_assert(!DialogFieldValid({.control = 1, .kind = FIELD_TEXT, .size = 1}));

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

// Each field shown from a record of 1.23456 and 0x7F00FF10, then `typed` (null: left as shown)
// read back: what the record holds after it, and the refusal when it was refused.
TEST_F(DialogFields, NumbersAreReadAsCReadsThemAndRefusedOutsideTheirRange) {
    struct Case {
        DIALOG_FIELD field;
        const char* typed;
        float value;    // the real afterwards
        uint32_t whole; // the whole number afterwards
        const char* refusal;
    };
    constexpr float kStart = 1.23456f;
    constexpr uint32_t kWhole = 0x7F00FF10u;
    const Case cases[] = {
        // Left as shown, a value keeps what the format rounds away.
        {kScale, nullptr, kStart, kWhole, nullptr},
        {kScale, "2.5", 2.5f, kWhole, nullptr},
        {kScale, "abc", 0.0f, kWhole, nullptr},
        {kScale, "", 0.0f, kWhole, nullptr},
        {kScale, "-1000", -1000.0f, kWhole, nullptr},
        {kScale, "1000.01", kStart, kWhole, "Scale must be a number from -1000 to 1000."},
        {kScale, "inf", kStart, kWhole, "Scale must be a number from -1000 to 1000."},
        {kScale, "-nan", kStart, kWhole, "Scale must be a number from -1000 to 1000."},
        {kScale, "1e39", kStart, kWhole, "Scale must be a number from -1000 to 1000."},
        {kAboveZero, "0", kStart, kWhole, "Size must be a number above 0 and at most 10."},
        {kAboveZero, "-1", kStart, kWhole, "Size must be a number above 0 and at most 10."},
        {kAboveZero, "0.001", 0.001f, kWhole, nullptr},
        {kCount, nullptr, kStart, kWhole, nullptr},
        {kCount, "12abc", kStart, 12, nullptr},
        {kCount, "-2147483648", kStart, 0x80000000u, nullptr},
        {kCount, "99999999999", kStart, kWhole,
         "Count must be a whole number from -2147483648 to 2147483647."},
        {kChannel, "2.9", kStart, 2, nullptr},
        {kChannel, "1e2", kStart, 100, nullptr},
        {kChannel, "256", kStart, kWhole, "Red must be a whole number from 0 to 255."},
        {kChannel, "nan", kStart, kWhole, "Red must be a whole number from 0 to 255."},
        // Only the low byte is the field's; the other bytes stay.
        {kAlpha, nullptr, kStart, kWhole, nullptr},
        {kAlpha, "200", kStart, 0x7F00FFC8u, nullptr},
        {kAlpha, "300", kStart, kWhole, "Alpha must be a whole number from 0 to 255."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field.label) + " typed " + (c.typed ? c.typed : "nothing"));
        FieldRecord record = {kStart, (int32_t)kWhole, ""};
        ShowDialogField(dialog, c.field, &record);
        if (c.typed) SetDlgItemText(dialog, kFieldEdit, c.typed);
        std::string refusal;
        EXPECT_EQ(ReadDialogField(dialog, c.field, &record, &refusal), c.refusal == nullptr);
        EXPECT_EQ(refusal, c.refusal ? c.refusal : "");
        EXPECT_EQ(record.value, c.value);
        EXPECT_EQ((uint32_t)record.whole, c.whole);
    }
}

// A number field reads at most its read limit; a text is cut to its read limit and to its field,
// and the rest of the field is cleared.
TEST_F(DialogFields, TextsAndNumbersAreCutToWhatTheyRead) {
    DIALOG_FIELD shortScale = kScale;
    shortScale.readLimit = 3;
    FieldRecord record = {1.5f, 0, {'x', 'y', 'z', 0}};
    SetDlgItemText(dialog, kFieldEdit, "12345");
    std::string refusal;
    EXPECT_TRUE(ReadDialogField(dialog, shortScale, &record, &refusal));
    EXPECT_EQ(record.value, 123.0f);

    DIALOG_FIELD name = kName;
    name.readLimit = 2;
    SetDlgItemText(dialog, kOtherEdit, "abcdefgh");
    EXPECT_TRUE(ReadDialogField(dialog, name, &record, &refusal));
    EXPECT_EQ(memcmp(record.name, "ab\0\0", 4), 0);
    SetDlgItemText(dialog, kOtherEdit, "abcdefgh");
    EXPECT_TRUE(ReadDialogField(dialog, kName, &record, &refusal));
    EXPECT_EQ(memcmp(record.name, "abc\0", 4), 0);
    EXPECT_EQ(refusal, "");
}

// Reading a table stops at the first refused field: the user is told why in a box with the
// dialog's caption, the focus goes to that edit, and the fields before it were read.
TEST_F(DialogFields, ATableStopsAtTheFirstRefusal) {
    const DIALOG_FIELD fields[] = {kName, kScale};
    FieldRecord record = {4.0f, 0, ""};
    ShowDialogFields(dialog, fields, &record);
    SetDlgItemText(dialog, kOtherEdit, "ok");
    SetDlgItemText(dialog, kFieldEdit, "5000");
    EXPECT_FALSE(ReadDialogFields(dialog, fields, &record, "Fields"));
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "Scale must be a number from -1000 to 1000.");
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Fields");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFieldEdit));
    EXPECT_STREQ(record.name, "ok");
    EXPECT_EQ(record.value, 4.0f);
    SetDlgItemText(dialog, kFieldEdit, "50");
    EXPECT_TRUE(ReadDialogFields(dialog, fields, &record, "Fields"));
    EXPECT_EQ(record.value, 50.0f);
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
}

// Showing a field sets the characters the user may type, unless the field leaves the edit's own.
TEST_F(DialogFields, ShowingLimitsTheEditUnlessTheFieldLeavesIt) {
    const LRESULT own = SendDlgItemMessage(dialog, kFieldEdit, EM_GETLIMITTEXT, 0, 0);
    FieldRecord record = {2.5f, 0, ""};
    DIALOG_FIELD field = kScale;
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
