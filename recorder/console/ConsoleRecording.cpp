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

ConsoleRecording::ConsoleRecording(const RecordingOrder& order, std::string options, std::ostream& out, bool terminal)
    : order_(order), options_(std::move(options)), out_(out), terminal_(terminal) {
    status_.Channel = order.Channel;
    status_.Title = order.Title;
    status_.Start = vcl::FormatHourMinute(order.StartTime);
    status_.Stop = vcl::FormatHourMinute(order.StopTime);
    status_.SizeLabel = SizeLabel(0);
    lastGrowth_ = vcl::Now();
    monitorTimer_.SetEnabled(false);
    monitorTimer_.SetInterval(kMonitorIntervalMs);
    monitorTimer_.OnTimer = [this](vcl::TObject*) { Tick(); };
}

ConsoleRecording::~ConsoleRecording() { Finish(); }

void ConsoleRecording::Start() {
    // The stream-output chain says where and how the broadcast is written.
    out_ << platform::Windows1252ToUtf8(options_.substr(0, options_.find('\r'))) << "\n";
    Show();
    sizeBefore_ = SizeOfFile(order_.FileName);
    startedAt_ = std::chrono::steady_clock::now();
    recorder_ = std::make_unique<ConsoleRecorder>(platform::ProgramFolder());
    if (!recorder_->ErrorText().empty())
        out_ << platform::Windows1252ToUtf8(recorder_->ErrorText()) << "\n";
    monitorTimer_.SetEnabled(true);
    recorder_->Play(order_.Mrl, options_, 0);
}

void ConsoleRecording::Tick() {
    MonitorTickInput input;
    input.startTime = order_.StartTime;
    input.stopTime = order_.StopTime;
    input.hiddenOnce = true;  // nothing to hide here
    input.lastSizeKB = lastSizeKB_;
    input.lastGrowth = lastGrowth_;
    input.now = vcl::Now();
    input.fileSizeBytes = SizeOfFile(order_.FileName);
    const MonitorTickDecision decision = DecideMonitorTick(input);

    status_.GaugeWidth = decision.gaugeWidth;
    if (decision.terminate) vcl::Application->Terminate();
    if (decision.newSizeKB) {
        lastSizeKB_ = *decision.newSizeKB;
        lastGrowth_ = input.now;
        status_.SizeLabel = decision.sizeLabel;
    }
    Show();
    if (decision.restartInput && !decision.newSizeKB) {
        lastGrowth_ = input.now;
        out_ << ClockText(input.now) << " Aucune donn\xC3\xA9" "e depuis plus de 25 s : red\xC3\xA9marrage de l'entr\xC3\xA9" "e" << std::endl;
        shownOnce_ = false;  // the message stands below the block; draw a new one
        ++restarts_;
        if (recorder_) recorder_->Play(order_.Mrl, options_, 0);
    }
}

void ConsoleRecording::Finish() {
    monitorTimer_.SetEnabled(false);
    if (!recorder_) return;
    recorder_->Stop();
    recorder_.reset();
    finishedAt_ = std::chrono::steady_clock::now();
}

RecordingResult ConsoleRecording::Result() const {
    RecordingResult result;
    result.FileName = order_.FileName;
    result.FileExists = platform::FileExists(order_.FileName);
    result.SizeBefore = sizeBefore_;
    result.SizeAfter = SizeOfFile(order_.FileName);
    const auto end = recorder_ ? std::chrono::steady_clock::now() : finishedAt_;
    result.DurationMs = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - startedAt_).count());
    result.Restarts = restarts_;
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
