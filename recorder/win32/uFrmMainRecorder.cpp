/*
 * Shows the window for one recording and watches that recording until it ends. The constructor
 * builds the controls and wires the form events, then runs creation. Creation reads the launch
 * parameters from the command line into Config, fills the labels, loads the two tray icons for the
 * order's mode and builds a RecordingSession from the composed engine options. Showing the window
 * starts the session the first time and enables TimerMAJ; each of its ticks moves the gauge,
 * updates the size label, and may hide the window, restart the recording or end the program. The
 * window procedure handles the tray callback, an external change of the stop time, dragging, and a
 * restarted shell, while destruction removes the tray icon and stops the session.
 */
#include "recorder/win32/uFrmMainRecorder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "recorder/RecordingOrder.h"
#include "recorder/TextLines.h"
#include "vcl/Forms.h"

TForm1* Form1 = nullptr;
// Created at static initialisation, before WinMain; the profile list below is saved and released
// by WinMain once the window is gone.
std::unique_ptr<TVMOConfig> Config = std::make_unique<TVMOConfig>();
std::unique_ptr<TVMOListeProfils> ListeProfils = std::make_unique<TVMOListeProfils>();
VLCBinding VLC;

namespace {

constexpr vcl::TColor kHeadingColor = RGB(132, 132, 255);
constexpr vcl::TColor kGaugeFrameColor = RGB(66, 60, 118);
constexpr vcl::TColor kTitleColor = RGB(223, 223, 223);
// The shell's first form of the record: 88 bytes in a 32-bit program, 104 in a 64-bit one.
constexpr DWORD kTrayRecordSize = NOTIFYICONDATAA_V1_SIZE;
// Both pointer widths are checked, so a header whose constant has a different size stops the build
// rather than reaching the shell.
static_assert(kTrayRecordSize == (sizeof(void*) == 4 ? 88 : 104));
const char kTrayTip[] = "Velmora - Enregistrement en cours";

// Font description shared by the labels: face, height in pixels, boldness and colour.
vcl::TFontInfo Verdana(int pixelHeight, bool bold, vcl::TColor color) { return {"Verdana", pixelHeight, bold, color}; }

// The labels of the recording's details: Verdana 12 px on the black window.
void SetUpDetailLabel(vcl::TLabel& label, int left, int top, int width, int height, vcl::TAlignment alignment,
                      const std::string& caption) {
    label.SetBounds(left, top, width, height);
    label.Font = Verdana(12, false, vcl::clWhite);
    label.Transparent = true;
    label.Alignment = alignment;
    label.SetCaption(caption);
}

}  // namespace

TForm1::TForm1() : vcl::TForm("TForm1") {
    SetCaption("Form1");
    // The client size set here is what FormCreate's rounded region covers.
    SetBounds(306, 244, 392, 124);
    SetColor(vcl::clBlack);
    CreateControls();
    // The handlers are assigned before DoCreate, so creation already runs FormCreate through
    // OnCreate.
    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
    OnShow = [this](vcl::TObject* sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnClose = [this](vcl::TObject* sender, vcl::TCloseAction& action) { FormClose(sender, action); };
    OnDestroy = [this](vcl::TObject* sender) { FormDestroy(sender); };
    // RunRecordingWindow reads this result to decide whether to show the window and run the
    // message loop.
    createSucceeded_ = DoCreate();
}

TForm1::~TForm1() {
    // Runs before DestroyHandle, so the destroy handler can still use the window handle, which the
    // tray removal needs.
    DoDestroy();
    DestroyHandle();
}

// The form description: stacked in this order, later controls on top.
void TForm1::CreateControls() {
    Label7 = std::make_unique<vcl::TLabel>(this);
    // Starts one pixel left of the window and is two pixels wider than it (394 against 392), so
    // the heading band reaches both edges.
    Label7->SetBounds(-1, 0, 394, 18);
    Label7->Font = Verdana(13, true, vcl::clWhite);
    Label7->Color = kHeadingColor;
    Label7->Alignment = vcl::taCenter;
    Label7->SetCaption("Enregistrement en cours...");

    ImgLogo = std::make_unique<vcl::TImage>(this);
    ImgLogo->SetBounds(0, 16, 110, 106);
    ImgLogo->Picture.LoadFromResourceName("LOGO");
    ImgLogo->Transparent = true;
    ImgLogo->AutoSizeToPicture();

    sbFermer = std::make_unique<vcl::TSpeedButton>(this);
    sbFermer->SetBounds(312, 1, 81, 17);
    sbFermer->Caption = "Masquer";
    sbFermer->Hint = "Quitter Velmora";
    sbFermer->ShowHint = true;
    sbFermer->Font = {"MS Sans Serif", 11, true, vcl::clWhite};
    sbFermer->Glyph.LoadFromResourceName("FERMER");
    // The button only hides the window; the recording goes on, and only WM_CLOSE ends the program.
    sbFermer->OnClick = [this](vcl::TObject* sender) { sbFermerClick(sender); };

    CadreJauge = std::make_unique<vcl::TShape>(this);
    // The frame is 2 pixels larger than the gauge area on every side: 143 + 2 = 145 and 204 − 4 =
    // 200.
    CadreJauge->SetBounds(143, 95, 204, 19);
    CadreJauge->PenColor = kGaugeFrameColor;
    CadreJauge->SetEnabled(false);

    ImgJauge = std::make_unique<vcl::TImage>(this);
    ImgJauge->SetBounds(145, 97, 200, 15);
    // Its width is set to 1 by FormCreate, then on every TimerMAJ tick.
    ImgJauge->Picture.LoadFromResourceName("JAUGE");

    lblStart = std::make_unique<vcl::TLabel>(this);
    SetUpDetailLabel(*lblStart, 120, 80, 57, 14, vcl::taCenter, "00:00");
    lblStop = std::make_unique<vcl::TLabel>(this);
    SetUpDetailLabel(*lblStop, 320, 80, 57, 14, vcl::taCenter, "23:59");
    lblChaine = std::make_unique<vcl::TLabel>(this);
    SetUpDetailLabel(*lblChaine, 112, 24, 201, 14, vcl::taLeftJustify, "Nom de la cha\xEEne");
    lblTitre = std::make_unique<vcl::TLabel>(this);
    SetUpDetailLabel(*lblTitre, 112, 44, 273, 30, vcl::taLeftJustify, "");
    lblTitre->Font.Color = kTitleColor;
    lblTitre->WordWrap = true;
    lblTaille = std::make_unique<vcl::TLabel>(this);
    SetUpDetailLabel(*lblTaille, 184, 80, 137, 14, vcl::taCenter, "0 Ko");

    TimerIcone = std::make_unique<vcl::TTimer>(this);
    // The sign of Tag holds the blink state. It is negated on each tick, so Tag runs −1, 1, −1…
    // and the icons shown run 2, 1, 2….
    TimerIcone->Tag = 1;
    TimerIcone->SetInterval(1500);
    TimerIcone->OnTimer = [this](vcl::TObject* sender) { TimerIconeTimer(sender); };

    TimerMAJ = std::make_unique<vcl::TTimer>(this);
    // FormShow enables this timer only after the session has started.
    TimerMAJ->SetInterval(5000);
    TimerMAJ->OnTimer = [this](vcl::TObject* sender) { TimerMAJTimer(sender); };
}

void TForm1::FormCreate(vcl::TObject*) {
    // The region spans the whole window with 10-pixel rounded corners.
    FRegion = CreateRoundRectRgn(0, 0, Width(), Height(), 10, 10);
    SetWindowRgn(Handle(), FRegion, TRUE);  // the window owns the region from now on

    // Everything after the program name on the command line becomes Config's text, one parameter
    // per line.
    Config->LoadFromText(JoinLines(ParamsAfterProgram(GetCommandLineA())));
    const RecordingOrder order = ReadRecordingOrder(*Config);

    lblTitre->SetCaption(order.Title);
    lblChaine->SetCaption(order.Channel);
    lblStart->SetCaption(vcl::FormatHourMinute(order.StartTime));
    lblStop->SetCaption(vcl::FormatHourMinute(order.StopTime));
    // The gauge starts at 1 pixel, so it shows almost empty until the first tick.
    ImgJauge->SetWidth(1);

    FIcon1 = std::make_unique<vcl::TIcon>();
    FIcon2 = std::make_unique<vcl::TIcon>();
    // Resources are named by the order's mode: a mode M loads M_1 and M_2.
    FIcon1->LoadFromResourceName(order.Mode + "_" + "1");
    FIcon2->LoadFromResourceName(order.Mode + "_" + "2");
    // −1 adds the icon, because the mode is 0 or less, and shows FIcon2, because the mode is not
    // 1.
    UpdateTrayIcon(-1);

    const std::string profilesDir = platform::ProgramFolder() + "Programmations\\";
    std::vector<std::string> optionLines = ComposeRecordingOptions(*ListeProfils, profilesDir, order);

    // Appends the broadcast's title to the application title, e.g. "Enregistreur Velmora - "
    // followed by the title.
    vcl::Application->SetTitle(vcl::Application->Title() + " - " + order.Title);

    // The session takes its start time from this moment.
    FSession = std::make_unique<RecordingSession>(order, std::move(optionLines), vcl::Now());
}

// The program ends after a failed creation: nothing may run on what was not set up.
void TForm1::CreateFailed() {
    // Their handlers use FSession, which is still null when FormCreate threw before its last step.
    TimerIcone->SetEnabled(false);
    TimerMAJ->SetEnabled(false);
}

void TForm1::UpdateTrayIcon(int32_t Mode) {
    // Zeroing the whole record keeps the fields past the first form at zero; cbSize tells the
    // shell how much of the record to read.
    std::memset(&FTrayData, 0, sizeof FTrayData);
    FTrayData.cbSize = kTrayRecordSize;
    FTrayData.hWnd = Handle();
    FTrayData.uID = 0;
    FTrayData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FTrayData.uCallbackMessage = WM_RECORDER_TRAY;
    // Mode 1 selects FIcon1; every other value, including −1 and 2, selects FIcon2.
    FTrayData.hIcon = Mode == 1 ? FIcon1->Handle() : FIcon2->Handle();
    // At most size − 1 bytes are copied, so the last byte stays the zero left by memset and the
    // tip is always terminated.
    std::strncpy(FTrayData.szTip, kTrayTip, sizeof FTrayData.szTip - 1);
    // Without a notification area the recording goes on all the same: the answer is not needed.
    Shell_NotifyIconA(Mode <= 0 ? NIM_ADD : NIM_MODIFY, &FTrayData);
}

void TForm1::FormShow(vcl::TObject*) {
    if (FSession->Recording()) return;  // shown again: the recording already runs
    // The session owns the recorder, which is given the shared engine binding and the
    // application's playlist name.
    FSession->Start(std::make_unique<TVMOVLCRecorder>(nullptr, VLC, RecorderPlaylistName(*vcl::Application)));
    TimerMAJ->SetEnabled(true);
}

void TForm1::TimerMAJTimer(vcl::TObject*) {
    // All that the tick does next is decided by the session from the current time.
    const SessionTick tick = FSession->Tick(vcl::Now());
    // The width is clamped to INT_MAX before the narrowing cast.
    ImgJauge->SetWidth(static_cast<int>(std::min<uint64_t>(tick.gaugeWidth, INT_MAX)));
    // Terminate only ends the message loop, so the rest of this tick still runs.
    if (tick.ended) vcl::Application->Terminate();
    // The window is visible only until the first tick; after that it shows again only on a tray
    // click.
    if (tick.first) Hide();
    if (tick.sizeLabel) lblTaille->SetCaption(*tick.sizeLabel);
    if (tick.restart) FSession->Restart();
}

void TForm1::TimerIconeTimer(vcl::TObject*) {
    // Negating flips between 1 and −1 without a separate flag.
    TimerIcone->Tag = -TimerIcone->Tag;
    UpdateTrayIcon(TimerIcone->Tag > 0 ? 1 : 2);
}

void TForm1::sbFermerClick(vcl::TObject*) { Hide(); }

// Closing is never refused.
void TForm1::FormCloseQuery(vcl::TObject*, bool& CanClose) { CanClose = true; }

// Stops the icon blinking once the window closes.
void TForm1::FormClose(vcl::TObject*, vcl::TCloseAction&) { TimerIcone->SetEnabled(false); }

void TForm1::FormDestroy(vcl::TObject*) {
    // The record is filled when the icon is added; before that there is nothing to remove.
    if (FTrayData.cbSize) Shell_NotifyIconA(NIM_DELETE, &FTrayData);
    // Clearing cbSize stops a later TaskbarCreated message from adding the icon back.
    FTrayData = {};
    // FSession is null when FormCreate failed before creating it.
    if (FSession) FSession->Stop();
    FIcon1.reset();
    FIcon2.reset();
}

LRESULT TForm1::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // RegisterWindowMessageA returns 0 on failure, and 0 is not a message to claim, so the
    // comparison also requires a non-zero value.
    if (message == FTaskbarCreated && FTaskbarCreated != 0) {
        WMTaskbarCreated();
        return 0;
    }
    switch (message) {
    case WM_RECORDER_TRAY:
        WMRecorderTray(lParam);
        return 0;
    case WM_RECORDER_SETSTOP:
        WMRecorderSetStop(wParam, lParam);
        return 0;
    case WM_NCHITTEST:
        return WMNCHitTest(wParam, lParam);
    case WM_CLOSE:
        // Ends the message loop, and still lets the default handling close the window.
        vcl::Application->Terminate();
        return vcl::TForm::WndProc(message, wParam, lParam);
    default:
        return vcl::TForm::WndProc(message, wParam, lParam);
    }
}

// The shell lost every icon: the one shown, with its tip, is added again.
void TForm1::WMTaskbarCreated() {
    if (FTrayData.cbSize) Shell_NotifyIconA(NIM_ADD, &FTrayData);
}

void TForm1::WMRecorderTray(LPARAM lParam) {
    // Only a left-button press counts; every other mouse notification is ignored.
    if (lParam != WM_LBUTTONDOWN) return;
    Show();
    BringToFront();
}

void TForm1::WMRecorderSetStop(WPARAM wParam, LPARAM lParam) {
    // After the session takes the new stop, the tick runs at once so the gauge and the end check
    // already use it; the label then shows the stored stop.
    FSession->SetStopFromMessage(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    TimerMAJTimer(this);
    lblStop->SetCaption(vcl::FormatHourMinute(FSession->Order().StopTime));
}

// The logo, the title and the channel name drag the window.
LRESULT TForm1::WMNCHitTest(WPARAM wParam, LPARAM lParam) {
    // The default answer comes first, so borders and any non-client part keep their meaning; only
    // client hits are reconsidered.
    LRESULT result = vcl::TForm::WndProc(WM_NCHITTEST, wParam, lParam);
    if (result != HTCLIENT) return result;
    POINT cursor;
    RECT window;
    GetCursorPos(&cursor);
    GetWindowRect(Handle(), &window);
    // Screen coordinates are made relative to the window's top-left corner before the control is
    // looked up.
    vcl::TGraphicControl* control = ControlAtPos({cursor.x - window.left, cursor.y - window.top});
    // Answering HTCAPTION makes the system move the window while that control is dragged.
    if (control == ImgLogo.get() || control == lblTitre.get() || control == lblChaine.get()) return HTCAPTION;
    return result;
}
