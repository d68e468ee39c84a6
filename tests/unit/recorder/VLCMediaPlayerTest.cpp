/*
 * Checks the TVMOMediaPlayer base panel: what its constructor sets up, its one-byte state and
 * speed enumerations, and how state and speed changes reach OnStateChange. It also checks that
 * operations left to a concrete player raise EAbstractError. TimedPlayer overrides only
 * PlayerTimer and exposes the protected ChangeState and Timer, so a test can fire the internal
 * timer and see which sender arrives.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "recorder/engine/uVMOMediaPlayer.h"
#include "vcl/rtl/SysUtils.h"

namespace {

// A player that implements only its timer handler, to see the timer reach it.
class TimedPlayer : public TVMOMediaPlayer {
public:
    TimedPlayer() : TVMOMediaPlayer(nullptr) {}
    using TVMOMediaPlayer::ChangeState;
    using TVMOMediaPlayer::Timer;
    void PlayerTimer(vcl::TObject* Sender) override { timerSenders.push_back(Sender); }
    // Every sender the timer handed to PlayerTimer, in order.
    std::vector<vcl::TObject*> timerSenders;
};

TEST(VLCMediaPlayer, ConstructionSetsUpTheDarkPanelAndItsRunningTimer) {
    TimedPlayer player;
    EXPECT_EQ(player.State(), pstStop);
    EXPECT_EQ(player.Speed(), spdNormal);
    EXPECT_FALSE(player.Installed());
    EXPECT_EQ(player.Caption, "");
    EXPECT_EQ(player.Anchors, (vcl::TAnchors{vcl::akLeft, vcl::akTop, vcl::akRight, vcl::akBottom}));
    EXPECT_EQ(player.BorderStyle, vcl::bsNone);
    EXPECT_EQ(player.BevelOuter, vcl::bvNone);
    EXPECT_EQ(player.BevelInner, vcl::bvNone);
    EXPECT_EQ(player.Color, 0x00010000u);
    EXPECT_EQ(player.Font.Color, 0x00FFFFFFu);
    EXPECT_EQ(player.Font.Size, 8);

    ASSERT_NE(player.Timer(), nullptr);
    EXPECT_TRUE(player.Timer()->Enabled());
    // The timer runs from construction at 50 ms, and firing it calls PlayerTimer with the timer
    // itself as sender.
    EXPECT_EQ(player.Timer()->Interval(), 50u);
    player.Timer()->Fire();
    EXPECT_EQ(player.timerSenders, (std::vector<vcl::TObject*>{player.Timer()}));
}

TEST(VLCMediaPlayer, EnumerationsTakeOneByteInOrdinalOrder) {
    EXPECT_EQ(sizeof(TVMOPlayerState), 1u);
    EXPECT_EQ(sizeof(TVMOPlayerSpeed), 1u);
    // Ordinals pin the declaration order: pstLoad is seventh and spdHalf sixth.
    EXPECT_EQ(pstLoad, 6);
    EXPECT_EQ(spdHalf, 5);
}

TEST(VLCMediaPlayer, EverySpeedAssignmentTellsTheStateChangeHandler) {
    TimedPlayer player;
    player.SetSpeed(spd4x);  // no handler: only stored
    EXPECT_EQ(player.Speed(), spd4x);

    std::vector<TVMOMediaPlayer*> senders;
    player.OnStateChange = [&](TVMOMediaPlayer* sender) { senders.push_back(sender); };
    // The same speed set twice still fires twice, since the handler sees every assignment, not
    // only changes.
    player.SetSpeed(spd2x);
    player.SetSpeed(spd2x);
    EXPECT_EQ(player.Speed(), spd2x);
    EXPECT_EQ(senders, (std::vector<TVMOMediaPlayer*>{&player, &player}));
}

// Each handler is kept apart and reached by its own event only: a state or
// speed change reaches OnStateChange; assigning a handler fires nothing; the
// other three are there for a concrete player to fire, and reach the handler
// assigned to each.
TEST(VLCMediaPlayer, EachHandlerFiresOnTheEventItIsFor) {
    TimedPlayer player;
    std::vector<std::pair<std::string, TVMOMediaPlayer*>> fired;
    const auto handler = [&](const char* name) {
        // Captures fired by reference and name by value, so each handler records its own label.
        return [&fired, name](TVMOMediaPlayer* sender) { fired.emplace_back(name, sender); };
    };
    player.OnStartPlaying = handler("start");
    player.OnEndPlaying = handler("end");
    player.OnTimeOut = handler("time-out");
    player.OnStateChange = handler("state");
    EXPECT_TRUE(fired.empty());

    player.ChangeState(pstPlay);
    EXPECT_EQ(player.State(), pstPlay);
    player.SetSpeed(spdHalf);
    // The timer reaches PlayerTimer only, so it adds nothing to fired.
    player.Timer()->Fire();
    using Fired = std::vector<std::pair<std::string, TVMOMediaPlayer*>>;
    EXPECT_EQ(fired, (Fired{{"state", &player}, {"state", &player}}));

    fired.clear();
    for (const TVMOMediaPlayerEvent* event : {&player.OnStartPlaying, &player.OnEndPlaying, &player.OnTimeOut})
        (*event)(&player);
    EXPECT_EQ(fired, (Fired{{"start", &player}, {"end", &player}, {"time-out", &player}}));
}

TEST(VLCMediaPlayer, OperationsAPlayerLacksRaiseTheAbstractError) {
    // The bare base without a PlayerTimer override, so every call below reaches an unimplemented
    // operation.
    TVMOMediaPlayer player(nullptr);
    const std::vector<std::function<void()>> operations = {
        [&] { player.OnResize(&player); },  // bound to PlayerResize
        [&] { player.Pause(); },
        [&] { player.Resume(); },
        [&] { player.FastForward(); },
        [&] { player.Rewind(); },
        [&] { player.SlowMotion(); },
        [&] { player.Eject(); },
        [&] { player.Play("dshow://", "", 0); },
        [&] { player.GetPosition(); },
        [&] { player.SetPosition(0.5f); },
        [&] { player.GetTime(); },
        [&] { player.SetTime(10); },
        [&] { player.GetFileLength(); },
        [&] { player.PlayerTimer(&player); },
        [&] { player.GetVolume(); },
        [&] { player.SetVolume(50); },
    };
    // The index in the failure message names the operation that did not raise.
    for (size_t i = 0; i < operations.size(); ++i) EXPECT_THROW(operations[i](), vcl::EAbstractError) << i;
}

}  // namespace
