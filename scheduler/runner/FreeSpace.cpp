/*
 * Measures the room left where recordings are written and turns a shortfall into a warning. Each
 * query first climbs to the nearest existing folder, so a folder not made yet reports its parent's
 * disk. DiskAt pairs that folder's device with its free bytes, and LowSpaceWarning words both
 * sizes through ByteSizeText.
 */
#include "scheduler/runner/FreeSpace.h"

#include <array>
#include <cstdio>

#include "scheduler/platform/RecordingFile.h"

namespace schedule {

namespace {

std::filesystem::path NearestExisting(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path place = folder;
    // A failing exists() counts as absent, so the climb goes on. A relative path stops at its
    // first component, even when that is missing too.
    while (!std::filesystem::exists(place, error) && place.has_parent_path() && place != place.parent_path())
        place = place.parent_path();
    return place;
}

}  // namespace

std::optional<uint64_t> FreeSpaceAt(const std::filesystem::path& folder) {
    std::error_code error;
    // available is what an unprivileged process may still use, which can be less than the disk's
    // free bytes.
    const std::filesystem::space_info space = std::filesystem::space(NearestExisting(folder), error);
    if (error) return std::nullopt;
    return static_cast<uint64_t>(space.available);
}

std::optional<DiskSpace> DiskAt(const std::filesystem::path& folder) {
    const std::filesystem::path place = NearestExisting(folder);
    const std::optional<FileIdentity> identity = IdentityOfPath(place.string());
    const std::optional<uint64_t> free = FreeSpaceAt(place);
    if (!identity || !free) return std::nullopt;
    return DiskSpace{identity->Device, *free};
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
    // Example: 1536 bytes becomes 1.5 after one division, under ten and not whole, so "1.5 KiB".
    // 2048 becomes exactly 2, so "2 KiB". 300 never divides and stays "300 B".
    const bool decimal = unit > 0 && value < 10 && value != static_cast<double>(static_cast<uint64_t>(value));
    std::snprintf(text, sizeof text, decimal ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return text;
}

bool BelowMinimum(std::optional<uint64_t> free, int64_t minimum) {
    // A minimum of zero or less turns the check off, and an unknown free space never warns.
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
