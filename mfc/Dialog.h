// A modal dialog made from a dialog template of the program's resources.
#pragma once

#include "mfc/Wnd.h"

class CDataExchange;

class CDialog : public CWnd {
public:
    // Without a parent the dialog belongs to the application's main window, if it has one.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Runs the dialog until EndDialog; returns its result, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    // Values from the controls into the members (true) or back into the controls (false);
    // false when a control's text was refused.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result) { ::EndDialog(m_hWnd, result); }

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    // Fills the controls from the members; true lets the system set the focus.
    virtual BOOL OnInitDialog();
    // Ends with IDOK once every value was accepted.
    virtual void OnOK();
    virtual void OnCancel();

    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Sends the item lists that the template's initialisation data holds to their controls.
    void ExecuteDlgInit();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
