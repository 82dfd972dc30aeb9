// Entries shared by the list box and the combo box: insertion (sorted or not) and lookup.
#include <cstring>
#include <strings.h>

#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"
#include "platform/win32/window_backend.h"

int ZdListInsert(std::vector<ZdListItem>& items, int index, LPCSTR text, bool sorted) {
    ZdListItem item;
    item.text = text ? text : "";
    // A sorted insert ignores index. It places the new entry after every entry that compares less
    // than or equal, ignoring case, so equal texts keep the order they were added in. For example,
    // inserting "banana" into ["apple", "Cherry"] lands at 1.
    if (sorted) {
        size_t at = 0;
        while (at < items.size() && strcasecmp(items[at].text.c_str(), item.text.c_str()) <= 0)
            ++at;
        index = (int)at;
    } else if (index < 0) {
        index = (int)items.size();
    } else if ((size_t)index > items.size()) {
        // An index past the end is refused with -1; an index equal to the size appends.
        return -1;
    }
    items.insert(items.begin() + index, item);
    return index;
}

int ZdListFind(const std::vector<ZdListItem>& items, int start, LPCSTR text, bool exact) {
    if (!text || items.empty()) return -1;
    size_t n = items.size(), length = strlen(text);
    // The search starts just after start and wraps. A negative or out-of-range start begins at 0.
    // For example, with 4 entries and start 2, it checks entries 3, 0, 1, 2.
    size_t first = (start < 0 || (size_t)start >= n) ? 0 : (size_t)start + 1;
    for (size_t k = 0; k < n; ++k) {
        const std::string& entry = items[(first + k) % n].text;
        // A non-exact search is a prefix match ignoring case, so an empty text matches the first
        // entry it checks.
        bool match = exact ? strcasecmp(entry.c_str(), text) == 0
                           : strncasecmp(entry.c_str(), text, length) == 0;
        if (match) return (int)((first + k) % n);
    }
    return -1;
}

bool ZdReadListControl(HWND control, std::vector<std::string>* entries, int* selection) {
    char name[64] = "";
    GetClassName(control, name, (int)sizeof(name));
    const bool list = strcasecmp(name, WC_LISTBOX) == 0;
    // Any other class returns false and leaves entries and selection untouched.
    if (!list && strcasecmp(name, WC_COMBOBOX) != 0 && strcasecmp(name, WC_COMBOBOXEX) != 0)
        return false;
    const UINT countMessage = list ? LB_GETCOUNT : CB_GETCOUNT;
    const UINT lengthMessage = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    const UINT textMessage = list ? LB_GETTEXT : CB_GETLBTEXT;
    if (entries) {
        entries->clear();
        LRESULT count = ZdAskControl(control, countMessage, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            LRESULT length = ZdAskControl(control, lengthMessage, (WPARAM)i, 0);
            // One byte more than the length leaves room for the terminator. A negative length,
            // such as an error result, is treated as 0.
            std::string text((size_t)(length > 0 ? length : 0) + 1, '\0');
            ZdAskControl(control, textMessage, (WPARAM)i, (LPARAM)text.data());
            // Trims the string at the first null, so padding left over from the buffer is dropped.
            text.resize(strlen(text.c_str()));
            entries->push_back(text);
        }
    }
    if (selection)
        *selection = (int)ZdAskControl(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    return true;
}
