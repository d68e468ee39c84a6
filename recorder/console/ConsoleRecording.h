// The recorder as a console program: the same recording session as the
// window, shown as text, its time measured on a monotonic clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "recorder/RecordingOrder.h"
#include "recorder/RecordingSession.h"
#include "recorder/console/ConsoleStatus.h"
#include "recorder/console/ConsoleSummary.h"
#include "recorder/console/SteadyTimeline.h"
#include "vcl/Timer.h"

class ConsoleRecording {
public:
    // `vlc`: the engine, which outlives the recording. `terminal`: redraw one
    // block in place; otherwise print one line per tick. The order's times are
    // set against `clocks` here, once.
    ConsoleRecording(const RecordingOrder& order, std::vector<std::string> optionLines, VLCBinding& vlc,
                     std::ostream& out, bool terminal, RecordingClocks clocks = SystemClocks());
    ~ConsoleRecording();
    ConsoleRecording(const ConsoleRecording&) = delete;
    ConsoleRecording& operator=(const ConsoleRecording&) = delete;

    // The stream-output chain Start prints, when it names the file otherwise than the
    // engine's does (the file's own name rather than its descriptor's).
    void ShowChainAs(std::string chain) { shownChain_ = std::move(chain); }
    // Starts the recording; runs the monitor every 5 s until the application ends.
    void Start();
    // The monitor tick.
    void Tick();
    // The recording is to last `seconds` more from now, and ends at once for 0
    // or less; prints the new stop time.
    void MoveStop(int64_t seconds);
    // Whether the recording has come to its end, by its times; the application then ends.
    bool Ended() const { return ended_; }
    // The engine could not write the file, for `reason` in its words: the
    // recording ends, and its result says so.
    void EndForWriteFailure(const std::string& reason);
    bool WriteFailed() const { return !writeFailure_.empty(); }
    // Stops the recording and frees the recorder.
    void Finish();
    // What the recording came to; after Finish, the file is complete.
    RecordingResult Result() const;

private:
    std::optional<std::string> shownChain_;
    void Show();
    void End();

    RecordingClocks clocks_;
    SteadyTimeline timeline_;
    RecordingSession session_;
    VLCBinding& vlc_;
    std::ostream& out_;
    bool terminal_;
    bool shownOnce_ = false;
    bool ended_ = false;
    std::string writeFailure_;
    ConsoleStatus status_;
    uint64_t sizeBefore_ = 0;
    std::chrono::steady_clock::time_point startedAt_;
    std::chrono::steady_clock::time_point finishedAt_;
    vcl::TTimer monitorTimer_;
};
