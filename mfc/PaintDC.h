// The device context of one WM_PAINT, begun and ended with the object.
#pragma once

#include "mfc/Wnd.h"

class CPaintDC {
    HWND m_hWnd;
    PAINTSTRUCT m_ps = {};

public:
    explicit CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd), m_hDC(::BeginPaint(m_hWnd, &m_ps)) {}
    ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC m_hDC;

    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
};
