#include "recorder/console/ConsoleRecording.h"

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

}  // namespace

ConsoleRecording::ConsoleRecording(const RecordingOrder& order, std::vector<std::string> optionLines,
                                   VLCBinding& vlc, std::ostream& out, bool terminal)
    : session_(order, std::move(optionLines), vcl::Now()), vlc_(vlc), out_(out), terminal_(terminal) {
    status_.Channel = order.Channel;
    status_.Title = order.Title;
    status_.Start = vcl::FormatHourMinute(order.StartTime);
    status_.Stop = vcl::FormatHourMinute(order.StopTime);
    status_.SizeLabel = SizeLabel(0);
    monitorTimer_.SetEnabled(false);
    monitorTimer_.SetInterval(kMonitorIntervalMs);
    monitorTimer_.OnTimer = [this](vcl::TObject*) { Tick(); };
}

ConsoleRecording::~ConsoleRecording() { Finish(); }

void ConsoleRecording::Start() {
    // The stream-output chain says where and how the broadcast is written.
    const std::vector<std::string>& lines = session_.OptionLines();
    out_ << (lines.empty() ? std::string() : platform::Windows1252ToUtf8(lines.front())) << "\n";
    Show();
    sizeBefore_ = SizeOfFile(session_.Order().FileName);
    startedAt_ = std::chrono::steady_clock::now();
    auto recorder =
        std::make_unique<ConsoleRecorder>(vlc_, platform::ProgramFolder(), RecorderPlaylistName(*vcl::Application));
    if (!recorder->ErrorText().empty()) out_ << platform::Windows1252ToUtf8(recorder->ErrorText()) << "\n";
    monitorTimer_.SetEnabled(true);
    session_.Start(std::move(recorder));
}

void ConsoleRecording::Tick() {
    const vcl::TDateTime now = vcl::Now();
    const SessionTick tick = session_.Tick(now);
    status_.GaugeWidth = tick.gaugeWidth;
    if (tick.ended) vcl::Application->Terminate();
    if (tick.sizeLabel) status_.SizeLabel = *tick.sizeLabel;
    Show();
    if (tick.restart) {
        out_ << ClockText(now) << " Aucune donn\xC3\xA9" "e depuis plus de 25 s : red\xC3\xA9marrage de l'entr\xC3\xA9" "e" << std::endl;
        shownOnce_ = false;  // the message stands below the block; draw a new one
        session_.Restart();
    }
}

void ConsoleRecording::Finish() {
    monitorTimer_.SetEnabled(false);
    if (!session_.Recording()) return;
    session_.Stop();
    finishedAt_ = std::chrono::steady_clock::now();
}

RecordingResult ConsoleRecording::Result() const {
    RecordingResult result;
    const std::string& fileName = session_.Order().FileName;
    result.FileName = fileName;
    result.FileExists = platform::FileExists(fileName);
    result.SizeBefore = sizeBefore_;
    result.SizeAfter = SizeOfFile(fileName);
    const auto end = session_.Recording() ? std::chrono::steady_clock::now() : finishedAt_;
    result.DurationMs = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - startedAt_).count());
    result.Restarts = session_.Restarts();
    return result;
}

void ConsoleRecording::Show() {
    if (terminal_) {
        if (shownOnce_) out_ << RewindStatusBlock();
        out_ << StatusBlock(status_);
        shownOnce_ = true;
    } else {
        out_ << StatusLine(ClockText(vcl::Now()), status_);
    }
    out_.flush();
}
