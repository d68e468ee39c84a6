/*
 * Serves as the base of the recorder's players. The full constructor styles a panel to fill its
 * parent and starts a timer; timer ticks and resizes go to virtual handlers. The bare constructor
 * sets none of this up. Changes of state and of speed both go out through the OnStateChange
 * handler. Every operation here throws EAbstractError, so a concrete player overrides each one it
 * is called on.
 */
#include "recorder/engine/uVMOMediaPlayer.h"

#include "vcl/rtl/SysUtils.h"

namespace {

const vcl::TColor kAlmostBlack = 0x00010000;
const vcl::TColor kWhite = 0x00FFFFFF;
const uint32_t kTimerInterval = 50;

// Marked noreturn so that the stubs below which return a value compile without a return statement.
[[noreturn]] void AbstractCall() { throw vcl::EAbstractError("Erreur abstraite"); }

}  // namespace

TVMOMediaPlayer::TVMOMediaPlayer(vcl::TComponent* owner) : vcl::TPanel(owner) {
    Caption.clear();
    // Anchored on all four sides, the panel follows its parent's size, which fires OnResize and so
    // reaches PlayerResize.
    Anchors = {vcl::akLeft, vcl::akTop, vcl::akRight, vcl::akBottom};
    BorderStyle = vcl::bsNone;
    BevelOuter = vcl::bvNone;
    BevelInner = vcl::bvNone;
    Color = kAlmostBlack;
    Font.Color = kWhite;
    Font.Size = 8;
    OnResize = [this](vcl::TObject* sender) { PlayerResize(sender); };

    timer_ = std::make_unique<vcl::TTimer>();
    timer_->SetEnabled(true);
    timer_->SetInterval(kTimerInterval);
    timer_->OnTimer = [this](vcl::TObject* sender) { PlayerTimer(sender); };

    installed_ = false;
    speed_ = spdNormal;
    ChangeState(pstStop);
    state_ = pstStop;
}

TVMOMediaPlayer::TVMOMediaPlayer(vcl::TComponent* owner, BareConstruction) : vcl::TPanel(owner) {}

TVMOMediaPlayer::~TVMOMediaPlayer() = default;

// A speed change is also reported through OnStateChange, although the state itself stays as it
// was.
void TVMOMediaPlayer::SetSpeed(TVMOPlayerSpeed speed) {
    speed_ = speed;
    if (OnStateChange) OnStateChange(this);
}

void TVMOMediaPlayer::ChangeState(TVMOPlayerState state) {
    state_ = state;
    if (OnStateChange) OnStateChange(this);
}

void TVMOMediaPlayer::PlayerResize(vcl::TObject*) { AbstractCall(); }
void TVMOMediaPlayer::Pause() { AbstractCall(); }
void TVMOMediaPlayer::Resume() { AbstractCall(); }
void TVMOMediaPlayer::FastForward() { AbstractCall(); }
void TVMOMediaPlayer::Rewind() { AbstractCall(); }
void TVMOMediaPlayer::SlowMotion() { AbstractCall(); }
void TVMOMediaPlayer::Eject() { AbstractCall(); }
void TVMOMediaPlayer::Play(const std::string&, const std::string&, int32_t) { AbstractCall(); }
float TVMOMediaPlayer::GetPosition() { AbstractCall(); }
void TVMOMediaPlayer::SetPosition(float) { AbstractCall(); }
int32_t TVMOMediaPlayer::GetTime() { AbstractCall(); }
void TVMOMediaPlayer::SetTime(int32_t) { AbstractCall(); }
int32_t TVMOMediaPlayer::GetFileLength() { AbstractCall(); }
void TVMOMediaPlayer::PlayerTimer(vcl::TObject*) { AbstractCall(); }
int32_t TVMOMediaPlayer::GetVolume() { AbstractCall(); }
void TVMOMediaPlayer::SetVolume(int32_t) { AbstractCall(); }
