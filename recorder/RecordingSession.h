// One recording as every front end runs it: the order, its option lines and
// the recorder, and the monitor tick's work every five seconds (gauge, size
// and growth, a restart after a stall, the end at 102.5 % of the planned
// span). The front ends drive it and show what it reports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recorder/RecordingOrder.h"
#include "recorder/engine/uVMOVLCRecorder.h"
#include "vcl/rtl/DateTime.h"

// What one tick reports, for the front end to show.
struct SessionTick {
    uint64_t gaugeWidth = 0;
    // 102.5 % of the planned span has passed: the program ends after this tick.
    bool ended = false;
    // The session's first tick.
    bool first = false;
    // The new size label, when the size in whole KiB changed.
    std::optional<std::string> sizeLabel;
    // The input stalled: once the tick is shown, Restart starts it again.
    bool restart = false;
};

class RecordingSession {
public:
    // `now`: the moment the recording is set up, which counts as its last growth.
    RecordingSession(RecordingOrder order, std::vector<std::string> optionLines, vcl::TDateTime now);

    const RecordingOrder& Order() const { return order_; }
    const std::vector<std::string>& OptionLines() const { return optionLines_; }
    // Whether a recorder has been given and not yet stopped.
    bool Recording() const { return recorder_ != nullptr; }
    int Restarts() const { return restarts_; }

    // Keeps `recorder` and starts the recording on it; what the recorder's Play
    // raises goes through, and the tick restarts the input once it counts as stalled.
    void Start(std::unique_ptr<TVMOVLCRecorder> recorder);
    // Reads the output file's size at `now` and keeps the monitor's decision.
    SessionTick Tick(vcl::TDateTime now);
    // Plays the order again on the recorder, when there is one.
    void Restart();
    // Stops the recording and frees the recorder.
    void Stop();

    // Another program's new stop time: `date` = year × 100 + month, `time` =
    // day × 10000 + hour × 100 + minute. Raises EConvertError for a date that
    // does not exist.
    void SetStopFromMessage(int32_t date, int32_t time);
    // A new stop time, in the terms of the order's times.
    void SetStopTime(vcl::TDateTime stop) { order_.StopTime = stop; }

private:
    RecordingOrder order_;
    std::vector<std::string> optionLines_;
    std::unique_ptr<TVMOVLCRecorder> recorder_;
    bool ticked_ = false;
    int32_t lastSizeKB_ = 0;
    vcl::TDateTime lastGrowth_ = 0;
    int restarts_ = 0;
};
