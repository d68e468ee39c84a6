// The abstract media player: a panel meant to carry a video picture, with the
// contract every concrete player fulfils. Operations a player does not
// implement raise vcl::EAbstractError when called.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vcl/Panel.h"
#include "vcl/Timer.h"

enum TVMOPlayerState : uint8_t { pstStop, pstPlay, pstFFWD, pstRWND, pstPause, pstSlow, pstLoad };
enum TVMOPlayerSpeed : uint8_t { spdNormal, spd2x, spd4x, spd8x, spd16x, spdHalf };

class TVMOMediaPlayer;
using TVMOMediaPlayerEvent = std::function<void(TVMOMediaPlayer* Sender)>;

class TVMOMediaPlayer : public vcl::TPanel {
public:
    // The full construction: dark borderless panel, resize handler and a
    // 50 ms timer that runs from now on.
    explicit TVMOMediaPlayer(vcl::TComponent* owner);
    ~TVMOMediaPlayer() override;

    TVMOPlayerSpeed Speed() const { return speed_; }
    void SetSpeed(TVMOPlayerSpeed speed);
    TVMOPlayerState State() const { return state_; }
    bool Installed() const { return installed_; }

    TVMOMediaPlayerEvent OnStartPlaying;
    TVMOMediaPlayerEvent OnEndPlaying;
    TVMOMediaPlayerEvent OnTimeOut;
    TVMOMediaPlayerEvent OnStateChange;

    // The player's operations; Position, Time and FileLength are read and
    // written through GetPosition/SetPosition, GetTime/SetTime and GetFileLength.
    virtual void PlayerResize(vcl::TObject* Sender);
    virtual void Pause();
    virtual void Resume();
    virtual void FastForward();
    virtual void Rewind();
    virtual void SlowMotion();
    virtual void Eject();
    virtual void Play(const std::string& mrl, const std::string& options, int32_t mode);
    virtual float GetPosition();
    virtual void SetPosition(float position);
    virtual int32_t GetTime();
    virtual void SetTime(int32_t milliseconds);
    virtual int32_t GetFileLength();
    virtual void PlayerTimer(vcl::TObject* Sender);
    virtual int32_t GetVolume();
    virtual void SetVolume(int32_t volume);

protected:
    // Only the panel and the fields: no settings, no handler, no timer. For
    // players that drive no picture of their own.
    struct BareConstruction {};
    TVMOMediaPlayer(vcl::TComponent* owner, BareConstruction);

    // Stores the state and tells the OnStateChange handler.
    void ChangeState(TVMOPlayerState state);
    vcl::TTimer* Timer() const { return timer_.get(); }

private:
    bool installed_ = false;
    std::unique_ptr<vcl::TTimer> timer_;
    TVMOPlayerSpeed speed_ = spdNormal;
    TVMOPlayerState state_ = pstStop;
};
