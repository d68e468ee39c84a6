// Values between a dialog's members and its controls, one control at a time.
#pragma once

#include <windows.h>

#include <string>

class CWnd;
class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    const BOOL m_bSaveAndValidate;  // true: from the controls into the members
    CDialog* const m_pDlgWnd;

    // A refused text stops the exchange: the controls after it are left alone.
    bool Failed() const { return m_bFailed; }
    HWND PrepareCtrl(int id) const;
    // Tells the user why the text of `control` was refused, puts the focus on it
    // and stops the exchange.
    void Fail(HWND control, const char* message);

private:
    bool m_bFailed = false;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
// The text of a combo box: read from its edit field; shown by selecting the first
// item that begins with it, or as the edit field's text when none does.
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
