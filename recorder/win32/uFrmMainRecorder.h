// The recording window: channel, title, times, gauge and size of the
// recording, with its notification-area icon and the timers that watch it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string>

#include "recorder/RecordingSession.h"
#include "recorder/uVMOConfig.h"
#include "recorder/uVelmoraProfils.h"
#include "vcl/Timer.h"
#include "vcl/win32/Controls.h"
#include "vcl/win32/Form.h"

// Notification-area callback; a left-button press shows the window.
constexpr UINT WM_RECORDER_TRAY = WM_USER + 2;
// From another program: wParam = year × 100 + month, lParam = day × 10000 + hour × 100 + minute.
constexpr UINT WM_RECORDER_SETSTOP = WM_USER + 19;

class TForm1 : public vcl::TForm {
public:
    // Builds the window and its controls, then runs FormCreate.
    TForm1();
    ~TForm1() override;

    // False when FormCreate failed; its error has been shown then.
    bool CreateSucceeded() const { return createSucceeded_; }

    std::unique_ptr<vcl::TLabel> Label7;
    std::unique_ptr<vcl::TImage> ImgLogo;
    std::unique_ptr<vcl::TSpeedButton> sbFermer;
    std::unique_ptr<vcl::TShape> CadreJauge;
    std::unique_ptr<vcl::TImage> ImgJauge;
    std::unique_ptr<vcl::TLabel> lblStart;
    std::unique_ptr<vcl::TLabel> lblStop;
    std::unique_ptr<vcl::TLabel> lblChaine;
    std::unique_ptr<vcl::TLabel> lblTitre;
    std::unique_ptr<vcl::TLabel> lblTaille;
    std::unique_ptr<vcl::TTimer> TimerIcone;
    std::unique_ptr<vcl::TTimer> TimerMAJ;

    void FormCreate(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender);
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    void FormDestroy(vcl::TObject* Sender);
    void TimerMAJTimer(vcl::TObject* Sender);
    void TimerIconeTimer(vcl::TObject* Sender);
    void sbFermerClick(vcl::TObject* Sender);

    // Shows FIcon1 (mode 1) or FIcon2 in the notification area: added when
    // mode is 0 or less, changed otherwise.
    void UpdateTrayIcon(int32_t Mode);

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CreateFailed() override;

private:
    void CreateControls();
    void WMRecorderTray(LPARAM lParam);
    void WMRecorderSetStop(WPARAM wParam, LPARAM lParam);
    LRESULT WMNCHitTest(WPARAM wParam, LPARAM lParam);
    void WMTaskbarCreated();

    HRGN FRegion = nullptr;
    std::unique_ptr<vcl::TIcon> FIcon1;
    std::unique_ptr<vcl::TIcon> FIcon2;
    // Set up by FormCreate from the launch parameters.
    std::unique_ptr<RecordingSession> FSession;
    NOTIFYICONDATAA FTrayData = {};
    // Sent to every top-level window by a shell that (re)starts with an empty notification area.
    const UINT FTaskbarCreated = RegisterWindowMessageA("TaskbarCreated");

    bool createSucceeded_ = false;
};

// The program's one window; global so that the program reaches it as the window's own units do.
extern TForm1* Form1;
// The launch parameters, read once by FormCreate; global as the program's one set of them.
extern std::unique_ptr<TVMOConfig> Config;
// The profile list, loaded by FormCreate and written back at program end; global as the program's one list.
extern std::unique_ptr<TVMOListeProfils> ListeProfils;
// The engine's library and entry points; global as the process loads the library once for every recorder.
extern VLCBinding VLC;
