// The recorder as a console program: the same recording session as the
// window, shown as text.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "recorder/RecordingOrder.h"
#include "recorder/RecordingSession.h"
#include "recorder/console/ConsoleStatus.h"
#include "recorder/console/ConsoleSummary.h"
#include "vcl/Timer.h"

class ConsoleRecording {
public:
    // `vlc`: the engine, which outlives the recording. `terminal`: redraw one
    // block in place; otherwise print one line per tick.
    ConsoleRecording(const RecordingOrder& order, std::vector<std::string> optionLines, VLCBinding& vlc,
                     std::ostream& out, bool terminal);
    ~ConsoleRecording();
    ConsoleRecording(const ConsoleRecording&) = delete;
    ConsoleRecording& operator=(const ConsoleRecording&) = delete;

    // Starts the recording; runs the monitor every 5 s until the application ends.
    void Start();
    // The monitor tick.
    void Tick();
    // Stops the recording and frees the recorder.
    void Finish();
    // What the recording came to; after Finish, the file is complete.
    RecordingResult Result() const;

private:
    void Show();

    RecordingSession session_;
    VLCBinding& vlc_;
    std::ostream& out_;
    bool terminal_;
    bool shownOnce_ = false;
    ConsoleStatus status_;
    uint64_t sizeBefore_ = 0;
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point finishedAt_ = startedAt_;
    vcl::TTimer monitorTimer_;
};
