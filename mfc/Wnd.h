// A window of ours: its handle, a few one-line calls, and the routing of its messages.
#pragma once

#include <windows.h>

#include <cassert>

class CWnd {
public:
    virtual ~CWnd() = default;

    HWND m_hWnd = nullptr;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(Bound(), message, wParam, lParam);
    }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(Bound(), id); }
    HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(Bound(), revert); }
    BOOL IsIconic() const { return ::IsIconic(Bound()); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(Bound(), rect); }
    HICON SetIcon(HICON icon, BOOL big) {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }

protected:
    // Hands a message to its handler; false leaves it to the default processing.
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The default processing of the message being handled, for handlers that want it too.
    LRESULT Default();

    // Routes one message through OnWndMsg, remembering it for Default.
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
    // Every call needs the window: one never bound to its control fails loudly in a debug build.
    HWND Bound() const {
        assert(::IsWindow(m_hWnd));
        return m_hWnd;
    }

    MSG m_current = {};
};
