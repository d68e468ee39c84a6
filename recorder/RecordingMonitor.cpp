/*
 * Decides each monitor tick from plain values: the gauge's width, the size label and whether the
 * input has stalled. The gauge splits elapsed time into whole planned spans and a remainder, and
 * scales the remainder by repeated addition so that no product overflows.
 */
#include "recorder/RecordingMonitor.h"

#include <limits>

namespace {

constexpr uint64_t kGaugeFullWidth = 200;
constexpr uint64_t kLargestKoLabel = 524288;  // 512 MiB, shown in Ko; beyond it in Mo

// fraction × factor div total for fraction < total, as the count of times that
// adding fraction `factor` times passes a multiple of total: no product is formed.
uint64_t ScaledFraction(uint64_t fraction, uint64_t factor, uint64_t total) {
    uint64_t quotient = 0, remainder = 0;
    for (uint64_t i = 0; i < factor; ++i) {
        // Comparing with total - fraction tests whether remainder + fraction reaches total without
        // forming that sum. For example, fraction 1, total 3 and factor 200 give 66.
        if (remainder >= total - fraction) {
            remainder -= total - fraction;
            ++quotient;
        } else {
            remainder += fraction;
        }
    }
    return quotient;
}

}  // namespace

uint64_t GaugeWidth(uint64_t elapsedMs, uint64_t totalMs) {
    if (totalMs == 0) return 0;
    uint64_t whole = elapsedMs / totalMs;
    // When whole spans times 200 would not fit, the answer is the largest value.
    if (whole > std::numeric_limits<uint64_t>::max() / kGaugeFullWidth) return std::numeric_limits<uint64_t>::max();
    return whole * kGaugeFullWidth + ScaledFraction(elapsedMs % totalMs, kGaugeFullWidth, totalMs);
}

std::string SizeLabel(uint64_t kib) {
    // The switch to Mo comes only above 524288 KiB, and it truncates: 524289 KiB shows "512 Mo".
    if (kib > kLargestKoLabel) return std::to_string(kib / 1024) + " Mo";
    return std::to_string(kib) + " Ko";
}

bool IsStalled(vcl::TDateTime lastGrowth, vcl::TDateTime now) { return vcl::MilliSecondsBetween(lastGrowth, now) > kStallMs; }

MonitorTickDecision DecideMonitorTick(const MonitorTickInput& input) {
    MonitorTickDecision decision;
    uint64_t total = vcl::MilliSecondsBetween(input.startTime, input.stopTime);
    uint64_t elapsed = vcl::MilliSecondsBetween(input.startTime, input.now);
    decision.gaugeWidth = GaugeWidth(elapsed, total);
    // A width of 205 or more ends the recording. For example, total 1000 ms with 1025 ms elapsed
    // gives 205.
    decision.terminate = decision.gaugeWidth > kGaugeEndWidth;
    decision.hideWindow = !input.hiddenOnce;
    uint64_t kib = input.fileSizeBytes / 1024;
    // A stall is checked only when the size is still in the same whole KiB, so growth and a
    // restart never come in the same tick.
    if (static_cast<int64_t>(kib) != input.lastSizeKB) {
        decision.newSizeKB = static_cast<int32_t>(kib);
        decision.sizeLabel = SizeLabel(kib);
    } else {
        decision.restartInput = IsStalled(input.lastGrowth, input.now);
    }
    return decision;
}
