/*
 * Renders a ConsoleStatus as text. In a terminal it is a five-line block that is redrawn in place;
 * otherwise it is one line per tick. The gauge width, 0 to 200, becomes a bar and a percentage,
 * and the window's label texts are converted to UTF-8.
 */
#include "recorder/console/ConsoleStatus.h"

#include <algorithm>

#include "platform/CodePage.h"

namespace {

constexpr uint64_t kFullGauge = 200;

std::string Percent(uint64_t gaugeWidth) {
    // The gauge's 200 pixels are 100 %; it may pass them by a few.
    return std::to_string(std::min<uint64_t>(gaugeWidth, 999) / 2) + " %";
}

std::string Utf8(const std::string& text) { return platform::AnsiToUtf8(text); }

}  // namespace

std::string ProgressBar(uint64_t gaugeWidth, int cells) {
    // A width of 100 over 40 cells gives 100 * 40 / 200 = 20 '#' and 20 '.'; past 200 the bar
    // stays full while the percentage keeps rising.
    const uint64_t filled = std::min<uint64_t>(gaugeWidth, kFullGauge) * static_cast<uint64_t>(cells) / kFullGauge;
    std::string bar = "[";
    bar.append(filled, '#');
    bar.append(static_cast<size_t>(cells) - filled, '.');
    return bar + "] " + Percent(gaugeWidth);
}

std::string StatusBlock(const ConsoleStatus& status) {
    return "Enregistrement en cours...\n" + Utf8(status.Channel) + "\n" + Utf8(status.Title) + "\n" +
           Utf8(status.Start) + "  " + ProgressBar(status.GaugeWidth, 40) + "  " + Utf8(status.Stop) + "\n" +
           Utf8(status.SizeLabel) + "\n";
}

// ANSI sequences: the cursor goes up kStatusBlockLines lines to column one, then the screen is
// cleared from there down. This matches the five newlines StatusBlock writes.
std::string RewindStatusBlock() { return "\x1b[" + std::to_string(kStatusBlockLines) + "F\x1b[J"; }

std::string StatusLine(const std::string& clock, const ConsoleStatus& status) {
    return clock + " " + Percent(status.GaugeWidth) + " " + Utf8(status.SizeLabel) + "\n";
}
