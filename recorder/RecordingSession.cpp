/*
 * Runs one recording: its order, option lines and recorder. Each tick feeds the session's own
 * state to the monitor decision and stores the result for the next tick: the last size in KiB, the
 * moment of last growth and the restart count. Start hands over the recorder and plays. Restart
 * plays the same MRL and lines again. Stop ends the recording and frees the recorder.
 */
#include "recorder/RecordingSession.h"

#include "recorder/RecordingMonitor.h"
#include "recorder/uVelmoraUtils.h"

RecordingSession::RecordingSession(RecordingOrder order, std::vector<std::string> optionLines, vcl::TDateTime now)
    : order_(std::move(order)), optionLines_(std::move(optionLines)), lastGrowth_(now) {}

void RecordingSession::Start(std::unique_ptr<TVMOVLCRecorder> recorder) {
    recorder_ = std::move(recorder);
    Restart();
}

void RecordingSession::Restart() {
    if (recorder_) recorder_->Play(order_.Mrl, optionLines_);
}

SessionTick RecordingSession::Tick(vcl::TDateTime now) {
    MonitorTickInput input;
    input.startTime = order_.StartTime;
    input.stopTime = order_.StopTime;
    // This is false only before the first tick, which the tick reports as its first.
    input.hiddenOnce = ticked_;
    input.lastSizeKB = lastSizeKB_;
    input.lastGrowth = lastGrowth_;
    input.now = now;
    input.fileSizeBytes = SizeOfFile(order_.FileName);
    const MonitorTickDecision decision = DecideMonitorTick(input);
    ticked_ = true;

    SessionTick tick;
    tick.gaugeWidth = decision.gaugeWidth;
    tick.ended = decision.terminate;
    tick.first = decision.hideWindow;
    if (decision.newSizeKB) {
        lastSizeKB_ = *decision.newSizeKB;
        // Both branches set the last growth to now, so after a restart the input gets a full stall
        // span before it can be restarted again.
        lastGrowth_ = now;
        tick.sizeLabel = decision.sizeLabel;
    } else if (decision.restartInput) {
        lastGrowth_ = now;
        ++restarts_;
        tick.restart = true;
    }
    return tick;
}

void RecordingSession::Stop() {
    if (!recorder_) return;
    recorder_->Stop();
    // Once the recorder is reset, a later Stop or Restart does nothing.
    recorder_.reset();
}

void RecordingSession::SetStopFromMessage(int32_t date, int32_t time) {
    // Each field is a 16-bit unsigned value, as the date-time encoding takes it.
    vcl::DateTimeParts stop;
    // For example, date 1203 gives year 12 and month 3, and time 51430 gives day 5 at 14:30.
    stop.Year = static_cast<uint16_t>(date / 100);
    stop.Month = static_cast<uint16_t>(date % 100);
    stop.Day = static_cast<uint16_t>(time / 10000);
    stop.Hour = static_cast<uint16_t>(time % 10000 / 100);
    stop.Minute = static_cast<uint16_t>(time % 100);
    order_.StopTime = vcl::EncodeDateTime(stop);
}
