#include "scheduler/readers/TimeText.h"

#include <ctime>

#include "common/TimeText.h"

namespace schedule {

namespace {

std::tm LocalTm(TimePoint time) {
    const std::time_t seconds = static_cast<std::time_t>(ToUnix(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

TimePoint Now() { return std::chrono::floor<std::chrono::seconds>(Clock::now()); }

std::optional<std::chrono::seconds> ParseSpan(std::string_view text) { return timetext::ReadSpan(text); }

std::string FormatLocalPattern(TimePoint time, const std::string& pattern) {
    const std::tm local = LocalTm(time);
    // strftime answers 0 for a result that does not fit, and for an empty one:
    // the buffer grows until no field of the pattern could still be cut.
    const size_t largest = 256 + 64 * pattern.size();
    for (size_t size = 256;; size *= 2) {
        std::string text(size, '\0');
        const size_t length = std::strftime(text.data(), size, pattern.c_str(), &local);
        if (length > 0 || size >= largest) {
            text.resize(length);
            return text;
        }
    }
}

std::string FormatLocal(TimePoint time) { return FormatLocalPattern(time, "%Y-%m-%d %H:%M:%S"); }

std::string FormatLocalMinutes(TimePoint time) { return FormatLocalPattern(time, "%Y-%m-%d %H:%M"); }

}  // namespace schedule
