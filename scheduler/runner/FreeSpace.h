// The free space where recordings are written, and the warning a recording gets when it
// starts with less than the settings keep free ("min-free-space").
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "scheduler/messages/Message.h"
#include "scheduler/planning/Retention.h"

namespace schedule {

// The space free to this user on `folder`'s disk; a folder not made yet has that of its
// nearest existing parent. Nothing when even that cannot be asked.
std::optional<uint64_t> FreeSpaceAt(const std::filesystem::path& folder);

// The disk of `folder` (or of its nearest existing parent) and the space free on it.
std::optional<DiskSpace> DiskAt(const std::filesystem::path& folder);

// "512 MiB", "1.5 GiB", "300 B": powers of 1024, one decimal under ten.
std::string ByteSizeText(uint64_t bytes);

// True when `free` is known and under a `minimum` above 0.
bool BelowMinimum(std::optional<uint64_t> free, int64_t minimum);

// Empty unless BelowMinimum; else the warning "only 512 MiB free in
// FOLDER at the start, less than the 1 GiB kept (config min-free-space)".
Message LowSpaceWarning(std::optional<uint64_t> free, int64_t minimum, const std::string& folder);

}  // namespace schedule
