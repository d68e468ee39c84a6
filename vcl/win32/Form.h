// A top-level window that paints its graphic controls itself and turns the
// platform's messages into the class library's form events.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/win32/Graphics.h"

namespace vcl {

class TGraphicControl;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TForm : public TComponent {
public:
    // A hidden, borderless window of its own window class, owned by the
    // application's window. The first form made is the main form.
    explicit TForm(const std::string& className);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const { return handle_; }
    void SetCaption(const std::string& caption);
    // Position and size of the window, which has no border: its client area.
    void SetBounds(int left, int top, int width, int height);
    int Width() const;
    int Height() const;
    void SetColor(TColor color);

    // Shows the window, and OnShow when it was hidden; the controls' hints
    // are set up at the first showing.
    void Show();
    void Hide();
    bool Visible() const;
    void BringToFront();
    // The usual closing: OnCloseQuery, then OnClose; closing the main form
    // terminates the application.
    void Close();

    // The topmost visible, enabled control whose rectangle holds the point
    // (client coordinates); nullptr when there is none.
    TGraphicControl* ControlAtPos(POINT point) const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;

protected:
    // Runs OnCreate the way the form's creation does: an error ends the event,
    // CreateFailed runs and the error is shown in the standard error box.
    // Returns whether the event ran through.
    bool DoCreate();
    // Lets a form stop what it started before the error of its creation is shown.
    virtual void CreateFailed() {}
    // Runs OnDestroy, showing an error it raises. A derived form calls it first
    // thing in its destructor, while its fields still live, then DestroyHandle.
    void DoDestroy();
    void DestroyHandle();

    // Answers one message; derived forms answer their own and pass the rest here.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class TGraphicControl;
    void InsertControl(TGraphicControl* control);
    void RemoveControl(TGraphicControl* control);
    void InvalidateArea(const RECT& area);

    void Paint();
    void MouseMoved(POINT point);
    void AddHints();
    static LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
    HWND hintWindow_ = nullptr;
    TColor color_ = clBlack;
    std::vector<TGraphicControl*> controls_;  // in stacking order, bottom first
    TGraphicControl* hot_ = nullptr;          // under the mouse
    TGraphicControl* pressed_ = nullptr;      // holds the mouse capture
};

}  // namespace vcl
