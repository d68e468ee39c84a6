#include <windows.h>

#include <exception>

#include "vcl/Forms.h"
#include "vcl/Timer.h"
#include "vcl/rtl/SysUtils.h"

namespace vcl {
namespace {

const char kTimerWindowClass[] = "TPUtilWindow";

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        // An error in a tick is shown and the timer goes on, as the class library does.
        try {
            reinterpret_cast<TTimer*>(wParam)->Fire();
        } catch (const std::exception& error) {
            if (Application)
                Application->ShowException(error);
            else
                MessageBoxA(nullptr, WithFullStop(error.what()).c_str(), nullptr, MB_OK | MB_ICONERROR);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// One message-only window serves every timer of the process; the timer's
// address is its identifier.
HWND TimerWindow() {
    static HWND window = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TimerWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kTimerWindowClass;
        RegisterClassA(&wc);
        return CreateWindowExA(0, kTimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }();
    return window;
}

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Rearm(); }

TTimer::~TTimer() { KillTimer(TimerWindow(), reinterpret_cast<UINT_PTR>(this)); }

void TTimer::Rearm() {
    KillTimer(TimerWindow(), reinterpret_cast<UINT_PTR>(this));
    if (enabled_ && interval_ > 0) SetTimer(TimerWindow(), reinterpret_cast<UINT_PTR>(this), interval_, nullptr);
}

}  // namespace vcl
