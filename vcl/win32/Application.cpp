/*
 * Wraps the program's hidden top-level window and its message loop. The first TApplication made
 * becomes the global Application, and its window owns the forms and error boxes. Run pumps
 * messages until Terminate, and ShowException and ShowMessage show boxes titled with the program's
 * title.
 */
#include <windows.h>

#include "vcl/Forms.h"
#include "vcl/rtl/SysUtils.h"

namespace vcl {

// Set by the first TApplication constructed and cleared only when that same object is destroyed;
// it is null before and after.
TApplication* Application = nullptr;

struct TApplication::Native {
    HWND window = nullptr;
};

namespace {

const char kApplicationClass[] = "TApplication";

void RegisterApplicationClass() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kApplicationClass;
    wc.hIcon = LoadIconA(wc.hInstance, "MAINICON");
    RegisterClassA(&wc);
}

}  // namespace

TApplication::TApplication() : native_(new Native) {
    RegisterApplicationClass();
    // Hidden owner of the program's windows; its handle names the program's temporary files.
    native_->window = CreateWindowExA(0, kApplicationClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    if (!Application) Application = this;
}

TApplication::~TApplication() {
    if (native_->window) DestroyWindow(native_->window);
    delete native_;
    if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    SetWindowTextA(native_->window, title.c_str());
}

uintptr_t TApplication::Handle() const { return reinterpret_cast<uintptr_t>(native_->window); }

// The loop leaves when Terminate has run, on WM_QUIT (GetMessageA returns 0) or on a GetMessageA
// error (-1); either way the loop is then marked finished.
void TApplication::Run() {
    MSG msg;
    while (!terminated_ && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    terminated_ = true;
}

// The quit message is posted at most once, so a second call, or one after Run has ended, posts
// nothing.
void TApplication::Terminate() {
    if (!terminated_) PostQuitMessage(0);
    terminated_ = true;
}

void TApplication::ShowException(const std::exception& error) {
    MessageBoxA(native_->window, WithFullStop(error.what()).c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

void ShowMessage(const std::string& text) {
    const char* caption = Application ? Application->Title().c_str() : "";
    MessageBoxA(Application ? reinterpret_cast<HWND>(Application->Handle()) : nullptr, text.c_str(), caption, MB_OK);
}

}  // namespace vcl
