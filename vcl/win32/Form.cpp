/*
 * Runs a borderless top-level window that draws its own graphic controls and turns mouse and close
 * messages into control calls and form events. MainWndProc ties each window to its TForm at
 * WM_NCCREATE and routes messages to the virtual WndProc. WndProc paints the controls off screen
 * in stacking order, tracks the hot and pressed controls, and runs the closing sequence. The first
 * form constructed is the main form, and closing it terminates the application.
 */
#include "vcl/win32/Form.h"

#include "platform/win32/ScopedWin.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "vcl/Forms.h"
#include "vcl/win32/Controls.h"

namespace vcl {

namespace {

// The first form constructed; cleared when that form is destroyed.
TForm* mainForm = nullptr;

void RegisterFormClass(const std::string& className, WNDPROC procedure) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, "MAINICON");
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = className.c_str();
    RegisterClassA(&wc);
}

// Coordinates are read as signed 16-bit values, since they can be negative, for instance while the
// mouse is captured and left of the window.
POINT PointOf(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

TForm::TForm(const std::string& className) {
    RegisterFormClass(className, &TForm::MainWndProc);
    HWND owner = Application ? reinterpret_cast<HWND>(Application->Handle()) : nullptr;
    // The form is passed as creation data, and MainWndProc stores the handle during WM_NCCREATE,
    // so handle_ is set before CreateWindowExA returns.
    CreateWindowExA(0, className.c_str(), "", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 0, 0, owner, nullptr,
                    GetModuleHandleA(nullptr), this);
    if (!mainForm) mainForm = this;
}

TForm::~TForm() {
    DestroyHandle();
    if (mainForm == this) mainForm = nullptr;
}

void TForm::SetCaption(const std::string& caption) { SetWindowTextA(handle_, caption.c_str()); }

void TForm::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::Width() const {
    RECT r;
    GetWindowRect(handle_, &r);
    return r.right - r.left;
}

int TForm::Height() const {
    RECT r;
    GetWindowRect(handle_, &r);
    return r.bottom - r.top;
}

void TForm::SetColor(TColor color) {
    color_ = color;
    InvalidateRect(handle_, nullptr, FALSE);
}

void TForm::Show() {
    // Hints are set up before the early return, so a form made visible by other means still gets
    // them at its first Show.
    if (!hintWindow_) AddHints();
    if (Visible()) return;
    ShowWindow(handle_, SW_SHOW);
    UpdateWindow(handle_);
    if (OnShow) OnShow(this);
}

void TForm::Hide() { ShowWindow(handle_, SW_HIDE); }

bool TForm::Visible() const { return IsWindowVisible(handle_) != FALSE; }

void TForm::BringToFront() {
    SetForegroundWindow(handle_);
    BringWindowToTop(handle_);
}

// OnCloseQuery can stop the closing by clearing canClose, and OnClose by setting caNone. Any other
// action ends the same way: the main form terminates the application and another form is hidden.
void TForm::Close() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (this == mainForm) {
        if (Application) Application->Terminate();
    } else {
        Hide();
    }
}

// Searches from the top of the stack down and skips disabled controls, so a point on a disabled
// control falls through to an enabled one below it.
TGraphicControl* TForm::ControlAtPos(POINT point) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        RECT bounds = (*it)->BoundsRect();
        if ((*it)->Enabled() && PtInRect(&bounds, point)) return *it;
    }
    return nullptr;
}

bool TForm::DoCreate() {
    try {
        if (OnCreate) OnCreate(this);
        return true;
    } catch (const std::exception& error) {
        CreateFailed();
        Application->ShowException(error);
        return false;
    }
}

void TForm::DoDestroy() {
    try {
        if (OnDestroy) OnDestroy(this);
    } catch (const std::exception& error) {
        Application->ShowException(error);
    }
}

void TForm::DestroyHandle() {
    if (!handle_) return;
    HWND window = handle_;
    DestroyWindow(window);  // the hint window is owned by the form and goes with it
    handle_ = nullptr;
    hintWindow_ = nullptr;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // painted with the controls, without flicker
    case WM_PAINT:
        Paint();
        return 0;
    case WM_MOUSEMOVE:
        MouseMoved(PointOf(lParam));
        return 0;
    case WM_MOUSELEAVE:
        if (hot_) hot_->MouseLeave();
        hot_ = nullptr;
        return 0;
    // The capture sends the button-up here even when the mouse is released outside the window.
    case WM_LBUTTONDOWN:
        pressed_ = ControlAtPos(PointOf(lParam));
        if (pressed_) {
            SetCapture(handle_);
            pressed_->MouseDown();
        }
        return 0;
    case WM_LBUTTONUP:
        // pressed_ is cleared before the capture is released and the control is told. inside is
        // true only when the release point hits the pressed control again.
        if (TGraphicControl* pressed = pressed_) {
            pressed_ = nullptr;
            ReleaseCapture();
            pressed->MouseUp(ControlAtPos(PointOf(lParam)) == pressed);
        }
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    default:
        return DefWindowProcA(handle_, message, wParam, lParam);
    }
}

void TForm::InsertControl(TGraphicControl* control) { controls_.push_back(control); }

// hot_ and pressed_ are cleared too, so the form never calls a control that has left.
void TForm::RemoveControl(TGraphicControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (hot_ == control) hot_ = nullptr;
    if (pressed_ == control) pressed_ = nullptr;
}

void TForm::InvalidateArea(const RECT& area) {
    if (handle_) InvalidateRect(handle_, &area, FALSE);
}

void TForm::Paint() {
    using namespace platform::win32;
    ScopedPaint paint(handle_);
    RECT client;
    GetClientRect(handle_, &client);
    // Drawn off screen first, so that the controls stacked on each other do not flicker.
    ScopedMemoryDC memory(CreateCompatibleDC(paint.DC()));
    ScopedGdiObject<HBITMAP> buffer(CreateCompatibleBitmap(paint.DC(), client.right, client.bottom));
    ScopedSelection drawingOnBuffer(memory.get(), buffer.get());
    {
        ScopedGdiObject<HBRUSH> background(CreateSolidBrush(color_));
        FillRect(memory.get(), &client, background.get());
    }
    for (TGraphicControl* control : controls_) {
        RECT bounds = control->BoundsRect();
        // Each control is clipped to its own rectangle, and the DC state is restored afterwards,
        // so clipping and any objects a control selects do not reach the next one.
        int saved = SaveDC(memory.get());
        IntersectClipRect(memory.get(), bounds.left, bounds.top, bounds.right, bounds.bottom);
        control->Paint(memory.get(), bounds);
        RestoreDC(memory.get(), saved);
    }
    BitBlt(paint.DC(), 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

// Controls are told only when the control under the mouse changes. The leave tracking is renewed
// then, so WM_MOUSELEAVE reports the mouse leaving the window.
void TForm::MouseMoved(POINT point) {
    TGraphicControl* under = ControlAtPos(point);
    if (under == hot_) return;
    if (hot_) hot_->MouseLeave();
    hot_ = under;
    if (hot_) hot_->MouseEnter();
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, handle_, 0};
    TrackMouseEvent(&track);
}

// Each control with ShowHint and a non-empty Hint becomes a tool. Its identifier is its index in
// controls_, and it covers its rectangle as it is at this call. TTF_SUBCLASS lets the tooltip see
// the form's mouse messages itself.
void TForm::AddHints() {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    hintWindow_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    for (size_t i = 0; i < controls_.size(); ++i) {
        TGraphicControl* control = controls_[i];
        if (!control->ShowHint || control->Hint.empty()) continue;
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = handle_;
        tool.uId = i;
        tool.rect = control->BoundsRect();
        tool.lpszText = const_cast<char*>(control->Hint.c_str());
        SendMessageA(hintWindow_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

LRESULT CALLBACK TForm::MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        created->handle_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    // Messages that come before WM_NCCREATE find no form and go to the default procedure.
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!form) return DefWindowProcA(window, message, wParam, lParam);
    // As in the class library, an error in a message handler is shown and the program goes on.
    try {
        return form->WndProc(message, wParam, lParam);
    } catch (const std::exception& error) {
        Application->ShowException(error);
        return 0;
    }
}

}  // namespace vcl
