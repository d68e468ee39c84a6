/*
 * Runs a modal dialog through DialogBoxParamA, passing the CDialog pointer in as the creation
 * parameter. DialogProc stores that pointer in DWLP_USER on WM_INITDIALOG and routes later
 * messages to the object's Dispatch until WM_NCDESTROY detaches it. At start, the template's
 * initialisation data fills list and combo boxes before OnInitDialog copies the members into the
 * controls, so DDX_CBString can select among items already there. Clicks on OK and Cancel reach
 * OnOK and OnCancel, and OnOK ends the dialog only after UpdateData(TRUE) accepts every value.
 */
#include "mfc/Dialog.h"

#include "mfc/DataExchange.h"
#include "mfc/WinApp.h"

#include <cstring>

namespace {

// Resource type of a template's initialisation data, and the list messages of its
// records in the 16-bit numbering that resource compilers write.
constexpr WORD RT_DLGINIT_DATA = 240;
// Translated into the current list and combo messages when the records are sent.
constexpr WORD DLGINIT_LB_ADDSTRING = 0x0401;
constexpr WORD DLGINIT_CB_ADDSTRING = 0x0403;

template <class T>
T ReadUnaligned(const BYTE*& at) {
    T value;
    // memcpy is used because a record's words sit at any byte offset in the resource.
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Messages whose result the dialog procedure returns itself rather than through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
    switch (message) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

INT_PTR CDialog::DoModal() {
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetApp()->m_pMainWnd;
    // The owner is the parent given, else the main window, else none.
    return ::DialogBoxParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), owner ? owner->m_hWnd : nullptr,
                             DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Only clicks of IDOK and IDCANCEL are handled here; every other command goes on to CWnd's
    // dispatch.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDOK: OnOK(); return true;
        case IDCANCEL: OnCancel(); return true;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CDialog::ExecuteDlgInit() {
    HINSTANCE instance = AfxGetInstanceHandle();
    HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(m_nIDTemplate), MAKEINTRESOURCEA(RT_DLGINIT_DATA));
    if (!found) return;
    const BYTE* at = static_cast<const BYTE*>(::LockResource(::LoadResource(instance, found)));
    const BYTE* end = at + ::SizeofResource(instance, found);
    // Records of control id, message, length and the message's text, up to a zero id.
    while (end - at >= 8) {
        WORD control = ReadUnaligned<WORD>(at);
        if (control == 0) break;
        WORD message = ReadUnaligned<WORD>(at);
        DWORD length = ReadUnaligned<DWORD>(at);
        if (length > static_cast<DWORD>(end - at)) break;
        // Any other message number is sent as it stands.
        UINT sent = message == DLGINIT_CB_ADDSTRING ? CB_ADDSTRING : message == DLGINIT_LB_ADDSTRING ? LB_ADDSTRING : message;
        ::SendDlgItemMessageA(m_hWnd, control, sent, 0, reinterpret_cast<LPARAM>(at));
        at += length;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrA(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
        dialog->ExecuteDlgInit();
        return dialog->OnInitDialog();
    }
    auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
    if (!dialog) return FALSE;  // messages that come before WM_INITDIALOG
    if (message == WM_NCDESTROY) {
        // The object outlives its window, so the cleared handle marks it as no longer attached.
        dialog->m_hWnd = nullptr;
        return FALSE;
    }
    LRESULT result = 0;
    // Returning FALSE lets the system's default dialog handling take the message.
    if (!dialog->Dispatch(message, wParam, lParam, &result)) return FALSE;
    if (ReturnsDirectly(message)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}
