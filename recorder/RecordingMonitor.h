// What the monitor tick decides, from the recording's times, the clock and the
// size of the output file. Free of any window, so that every front end of the
// recorder runs the same decisions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vcl/rtl/DateTime.h"

// Gauge width in pixels: elapsed × 200 div total, 0 when total is 0. Exact for
// any spans; a width beyond 64 bits stays at the largest 64-bit value.
uint64_t GaugeWidth(uint64_t elapsedMs, uint64_t totalMs);

// Beyond this width, 102.5 % of the planned duration has passed: the recording ends.
constexpr uint64_t kGaugeEndWidth = 204;
// Longest time without a whole KiB of growth before the input is restarted.
constexpr uint64_t kStallMs = 25000;

// "<kib> Ko", or "<kib div 1024> Mo" above 512 MiB.
std::string SizeLabel(uint64_t kib);

// Stalled once more than kStallMs have passed since the last growth.
bool IsStalled(vcl::TDateTime lastGrowth, vcl::TDateTime now);

// What the tick reads: the recording's state and the moment and file size of this tick.
struct MonitorTickInput {
    vcl::TDateTime startTime = 0;
    vcl::TDateTime stopTime = 0;
    bool hiddenOnce = false;
    int32_t lastSizeKB = 0;
    vcl::TDateTime lastGrowth = 0;
    vcl::TDateTime now = 0;
    uint64_t fileSizeBytes = 0;
};

// What the tick does, in this order: set the gauge, end the program after the
// tick, hide the window once, then either record the growth (new size and
// label, last growth := now) or, after a stall, restart the input (last growth := now).
struct MonitorTickDecision {
    uint64_t gaugeWidth = 0;
    bool terminate = false;
    bool hideWindow = false;
    // Set when the size in whole KiB changed.
    std::optional<int32_t> newSizeKB;
    std::string sizeLabel;
    bool restartInput = false;
};

MonitorTickDecision DecideMonitorTick(const MonitorTickInput& input);
