// The recorder as a console program: the same order, option text, recorder and
// monitor decisions as the window, shown as text.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "recorder/RecordingOrder.h"
#include "recorder/console/ConsoleRecorder.h"
#include "recorder/console/ConsoleStatus.h"
#include "recorder/console/ConsoleSummary.h"
#include "vcl/Timer.h"

class ConsoleRecording {
public:
    // `terminal`: redraw one block in place; otherwise print one line per tick.
    ConsoleRecording(const RecordingOrder& order, std::string options, std::ostream& out, bool terminal);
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

    RecordingOrder order_;
    std::string options_;
    std::ostream& out_;
    bool terminal_;
    bool shownOnce_ = false;
    ConsoleStatus status_;
    int32_t lastSizeKB_ = 0;
    vcl::TDateTime lastGrowth_ = 0;
    uint64_t sizeBefore_ = 0;
    int restarts_ = 0;
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point finishedAt_ = startedAt_;
    std::unique_ptr<ConsoleRecorder> recorder_;
    vcl::TTimer monitorTimer_;
};
