#include "scheduler/web/ByteRanges.h"

#include <algorithm>

namespace schedule::web {

std::optional<std::vector<AskedRange>> SatisfiableRanges(const std::vector<AskedRange>& asked, uint64_t size) {
    if (asked.size() > kMostRanges || size == 0) return std::nullopt;
    const auto end = static_cast<ssize_t>(size) - 1;
    std::vector<AskedRange> ranges;
    for (const auto& [first, last] : asked) {
        if (first < 0) {
            if (last <= 0) return std::nullopt;
            ranges.emplace_back(std::max<ssize_t>(0, end + 1 - last), end);
        } else {
            if (first > end || (last >= 0 && last < first)) return std::nullopt;
            ranges.emplace_back(first, last < 0 ? end : std::min(last, end));
        }
    }
    return ranges;
}

}  // namespace schedule::web
