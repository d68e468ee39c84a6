/*
 * Each message is routed through the overridable OnWndMsg while it is recorded, so that Default
 * can pass that same message to the system's default window procedure.
 */
#include "mfc/Wnd.h"

// The base class handles nothing, so every message falls to the default processing.
bool CWnd::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

LRESULT CWnd::Default() {
    return ::DefWindowProcA(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

bool CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    MSG outer = m_current;  // handlers may run nested messages (modal boxes)
    m_current = MSG{m_hWnd, message, wParam, lParam, 0, {}};
    bool handled = OnWndMsg(message, wParam, lParam, result);
    // The outer message is put back so that a Default called after a nested message returns still
    // answers the outer one.
    m_current = outer;
    return handled;
}
