/*
 * Turns a request's ranges into absolute, sorted, merged byte positions for a file of known size,
 * refusing the whole request on any bad range.
 */
#include "scheduler/web/ByteRanges.h"

#include <algorithm>

namespace schedule::web {

std::optional<std::vector<AskedRange>> SatisfiableRanges(const std::vector<AskedRange>& asked, uint64_t size) {
    if (asked.size() > kMostRanges || size == 0) return std::nullopt;
    // end is the last byte's position: 999 for 1000 bytes; a zero-byte file was refused above, so
    // end is never -1.
    const auto end = static_cast<ssize_t>(size) - 1;
    std::vector<AskedRange> ranges;
    for (const auto& [first, last] : asked) {
        if (first < 0) {
            if (last <= 0) return std::nullopt;
            // A suffix asks for the last bytes: "-500" of 1000 gives (500, 999), and "-5000" is
            // cut to (0, 999).
            ranges.emplace_back(std::max<ssize_t>(0, end + 1 - last), end);
        } else {
            if (first > end || (last >= 0 && last < first)) return std::nullopt;
            // "900-" gives (900, 999), and "900-1200" is cut to (900, 999).
            ranges.emplace_back(first, last < 0 ? end : std::min(last, end));
        }
    }
    // Overlapping or touching ranges are sent as one: no answer is larger than its file.
    std::sort(ranges.begin(), ranges.end());
    std::vector<AskedRange> merged;
    for (const AskedRange& range : ranges) {
        // Touching counts as one: (0, 99) and (100, 199) merge to (0, 199).
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

}  // namespace schedule::web
