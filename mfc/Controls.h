// The control kinds the dialogs drive: one-line message wrappers over their handles.
#pragma once

#include "mfc/Wnd.h"

#include <string>

class CButton : public CWnd {
public:
    // The result is 0 unchecked, 1 checked, or 2 for the indeterminate state of a three-state box.
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
};

class CListBox : public CWnd {
public:
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // LB_ERR (-1) when nothing is selected.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, index)); }
    int AddString(const char* text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // An index of -1 appends at the end; unlike AddString, the string is placed there even in a
    // sorted list box.
    int InsertString(int index, const char* text) {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(int index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    std::string GetText(int index) const {
        // The string is sized to the item's length without its terminator, and LB_GETTEXT then
        // copies the item into it.
        std::string text(SendMessage(LB_GETTEXTLEN, index), '\0');
        SendMessage(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        return text;
    }
};

class CComboBox : public CWnd {
public:
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, index)); }
    int AddString(const char* text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Whole text, without regard to case, from the item after `after` (-1: the first).
    int FindStringExact(int after, const char* text) const {
        // Returns CB_ERR when no item matches; the search wraps to the top and goes on up to
        // `after`.
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, after, reinterpret_cast<LPARAM>(text)));
    }
    std::string GetLBText(int index) const {
        // Sized the same way as CListBox::GetText, here from CB_GETLBTEXTLEN.
        std::string text(SendMessage(CB_GETLBTEXTLEN, index), '\0');
        SendMessage(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        return text;
    }
};
