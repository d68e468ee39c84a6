/*
 * Runs one recording for the console. The constructor fills the shown status from the order and
 * sets up a 5 s monitor timer, left disabled. Start prints the output chain, notes the file's
 * size, builds the recorder and hands it to the session. Each Tick asks the session for progress,
 * redraws, and restarts the input when asked. End asks the application to terminate. Finish, which
 * the destructor also calls, stops the session and notes its end. Result then reads the file's
 * size and the span on the steady clock.
 */
#include "recorder/console/ConsoleRecording.h"

#include <algorithm>
#include <cstdio>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/RecordingMonitor.h"
#include "recorder/console/ConsoleRecorder.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/Forms.h"

namespace {

constexpr uint32_t kMonitorIntervalMs = 5000;

std::string ClockText(vcl::TDateTime now) {
    const vcl::DateTimeParts p = vcl::DecodeDateTime(now);
    char text[24];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", p.Hour, p.Minute, p.Second);
    return text;
}

std::string DateAndClockText(vcl::TDateTime moment) {
    const vcl::DateTimeParts p = vcl::DecodeDateTime(moment);
    char date[32];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u ", p.Year, p.Month, p.Day);
    return date + ClockText(moment);
}

}  // namespace

// Members initialise in declaration order, and the header declares clocks_ before timeline_ and
// session_, which read it. finishedAt_ starts equal to startedAt_, so a Result taken while nothing
// records spans zero until Finish notes an end.
ConsoleRecording::ConsoleRecording(const RecordingOrder& order, std::vector<std::string> optionLines,
                                   VLCBinding& vlc, std::ostream& out, bool terminal, RecordingClocks clocks)
    : clocks_(std::move(clocks)),
      timeline_(clocks_),
      session_(order, std::move(optionLines), timeline_.Now()),
      vlc_(vlc),
      out_(out),
      terminal_(terminal),
      startedAt_(clocks_.Steady()),
      finishedAt_(startedAt_) {
    status_.Channel = order.Channel;
    status_.Title = order.Title;
    status_.Start = vcl::FormatHourMinute(order.StartTime);
    status_.Stop = vcl::FormatHourMinute(order.StopTime);
    status_.SizeLabel = SizeLabel(0);
    // The timer stays off until Start, so no Tick reaches the session before it has a recorder.
    monitorTimer_.SetEnabled(false);
    monitorTimer_.SetInterval(kMonitorIntervalMs);
    monitorTimer_.OnTimer = [this](vcl::TObject*) { Tick(); };
}

ConsoleRecording::~ConsoleRecording() { Finish(); }

void ConsoleRecording::Start() {
    // The stream-output chain says where and how the broadcast is written.
    const std::vector<std::string>& lines = session_.OptionLines();
    // The chain given to ShowChainAs comes first, then the first option line, else an empty line.
    out_ << platform::AnsiToUtf8(shownChain_ ? *shownChain_ : lines.empty() ? std::string() : lines.front()) << "\n";
    Show();
    sizeBefore_ = SizeOfFile(session_.Order().FileName);
    // Taken again here so the duration counts from the start of recording, not from construction.
    startedAt_ = clocks_.Steady();
    auto recorder =
        std::make_unique<ConsoleRecorder>(vlc_, platform::ProgramFolder(), RecorderPlaylistName(*vcl::Application));
    // An error text from the recorder is only printed; the recorder still goes to the session.
    if (!recorder->ErrorText().empty()) out_ << platform::AnsiToUtf8(recorder->ErrorText()) << "\n";
    monitorTimer_.SetEnabled(true);
    session_.Start(std::move(recorder));
}

void ConsoleRecording::Tick() {
    const SessionTick tick = session_.Tick(timeline_.Now());
    status_.GaugeWidth = tick.gaugeWidth;
    // End only asks the application to terminate, so the status below is still drawn with the
    // final gauge.
    if (tick.ended) End();
    if (tick.sizeLabel) status_.SizeLabel = *tick.sizeLabel;
    Show();
    if (tick.restart) {
        out_ << InputRestartLine(ClockText(clocks_.Wall())) << std::endl;
        shownOnce_ = false;  // the message stands below the block; draw a new one
        session_.Restart();
    }
}

void ConsoleRecording::MoveStop(int64_t seconds) {
    // A negative count is clamped: -30 gives 0 ms, a stop at now, "(dans 0 s)" printed, then End.
    const int64_t milliSeconds = std::max<int64_t>(seconds, 0) * 1000;
    // The session's stop is set on the timeline's clock, while the shown stop comes from the wall
    // clock so that it reads as local time.
    session_.SetStopTime(vcl::IncMilliSecond(timeline_.Now(), milliSeconds));
    const vcl::TDateTime stop = vcl::IncMilliSecond(clocks_.Wall(), milliSeconds);
    status_.Stop = vcl::FormatHourMinute(stop);
    out_ << "Nouvelle fin : " << DateAndClockText(stop) << " (dans " << milliSeconds / 1000 << " s)" << std::endl;
    shownOnce_ = false;  // the line stands below the block; draw a new one
    if (seconds <= 0) End();
}

void ConsoleRecording::EndForWriteFailure(const std::string& reason) {
    writeFailure_ = reason;
    End();
}

void ConsoleRecording::End() {
    ended_ = true;
    vcl::Application->Terminate();
}

void ConsoleRecording::Finish() {
    monitorTimer_.SetEnabled(false);
    // When the session is not recording, only the timer is stopped and finishedAt_ keeps its
    // value.
    if (!session_.Recording()) return;
    session_.Stop();
    finishedAt_ = clocks_.Steady();
}

RecordingResult ConsoleRecording::Result() const {
    RecordingResult result;
    const std::string& fileName = session_.Order().FileName;
    result.FileName = fileName;
    result.FileExists = platform::FileExists(fileName);
    result.SizeBefore = sizeBefore_;
    result.SizeAfter = SizeOfFile(fileName);
    // While the session still records, the span runs up to now.
    const auto end = session_.Recording() ? clocks_.Steady() : finishedAt_;
    result.DurationMs = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - startedAt_).count());
    result.Restarts = session_.Restarts();
    result.WriteFailure = writeFailure_;
    return result;
}

void ConsoleRecording::Show() {
    if (terminal_) {
        // From the second drawing on, the cursor first goes back over the previous block so the
        // new one replaces it.
        if (shownOnce_) out_ << RewindStatusBlock();
        out_ << StatusBlock(status_);
        shownOnce_ = true;
    } else {
        out_ << StatusLine(ClockText(clocks_.Wall()), status_);
    }
    // Flushed so that each tick appears at once even when the output is a pipe.
    out_.flush();
}
