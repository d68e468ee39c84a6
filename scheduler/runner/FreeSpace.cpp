#include "scheduler/runner/FreeSpace.h"

#include <array>
#include <cstdio>

namespace schedule {

std::optional<uint64_t> FreeSpaceAt(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path place = folder;
    while (!std::filesystem::exists(place, error) && place.has_parent_path() && place != place.parent_path())
        place = place.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(place, error);
    if (error) return std::nullopt;
    return static_cast<uint64_t>(space.available);
}

std::string ByteSizeText(uint64_t bytes) {
    static constexpr std::array<const char*, 7> kUnits{"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    const bool decimal = unit > 0 && value < 10 && value != static_cast<double>(static_cast<uint64_t>(value));
    std::snprintf(text, sizeof text, decimal ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return text;
}

bool BelowMinimum(std::optional<uint64_t> free, int64_t minimum) {
    return free && minimum > 0 && *free < static_cast<uint64_t>(minimum);
}

Message LowSpaceWarning(std::optional<uint64_t> free, int64_t minimum, const std::string& folder) {
    if (!BelowMinimum(free, minimum)) return {};
    return Message{"warning.low-space",
                   {{"free", ByteSizeText(*free)},
                    {"folder", folder},
                    {"minimum", ByteSizeText(static_cast<uint64_t>(minimum))}},
                   {}};
}

}  // namespace schedule
