/*
 * Moves values between a dialog's controls and its members, one control per call, in the direction
 * the CDataExchange holds. Every exchange first checks Failed, so after one refused text the rest
 * of that DoDataExchange does nothing. The number exchanges share ExchangeNumber, which formats
 * into the control when filling it and parses out of it when saving. Fail shows the refusal,
 * selects the control's text and raises the flag.
 */
#include "mfc/DataExchange.h"

#include "mfc/Dialog.h"
#include "mfc/rtl/NumberText.h"
#include "mfc/WinApp.h"

namespace {

// The platform's answers to a text that does not read as the number asked for.
const char* const kEnterInteger = "Entrez un entier.";
const char* const kEnterNumber = "Entrez un nombre.";

std::string ControlText(HWND control) {
    // The +1 leaves room for the terminator GetWindowTextA writes; the string is then cut to the
    // count it reports copying.
    std::string text(::GetWindowTextLengthA(control) + 1, '\0');
    text.resize(::GetWindowTextA(control, text.data(), static_cast<int>(text.size())));
    return text;
}

template <class Number>
void ExchangeNumber(CDataExchange* dx, int id, Number& value, bool (*parse)(std::string_view, Number&),
                    std::string (*format)(Number), const char* refusal) {
    if (dx->Failed()) return;
    HWND control = dx->PrepareCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowTextA(control, format(value).c_str());
    } else if (!parse(ControlText(control), value)) {
        dx->Fail(control, refusal);
    }
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) const { return m_pDlgWnd->GetDlgItem(id); }

void CDataExchange::Fail(HWND control, const char* message) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(control);
    ::SendMessageA(control, EM_SETSEL, 0, -1);
    m_bFailed = true;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A control that already has a handle keeps it, so later exchanges, such as the one OnOK makes
    // after OnInitDialog, attach it only once.
    if (dx->Failed() || control.m_hWnd) return;
    control.m_hWnd = dx->PrepareCtrl(id);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    if (dx->Failed()) return;
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = ControlText(control);
    else
        ::SetWindowTextA(control, value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    ExchangeNumber(dx, id, value, mfc::ParseInt, mfc::FormatInt, kEnterInteger);
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
    ExchangeNumber(dx, id, value, mfc::ParseFloat, mfc::FormatFloat, kEnterNumber);
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
    if (dx->Failed()) return;
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = ControlText(control);
    else if (::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR)
        ::SetWindowTextA(control, value.c_str());
}
