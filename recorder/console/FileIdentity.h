// A file known by its device and inode, which no rename, copy or link put at its name can
// take on: what the scheduler keeps of a recording's file when it is recorded, so that a
// later launch appends to that file and no other, and a download serves only that file.
// A later launch hands it to its recorder in kExpectedFileVariable ("DEVICE:INODE").
#pragma once

#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kExpectedFileVariable = "VELMORA_RECORDING_FILE";

struct FileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

inline std::string IdentityText(const FileIdentity& identity) {
    return std::to_string(identity.Device) + ":" + std::to_string(identity.Inode);
}

// Nothing when the text is not "DEVICE:INODE".
inline std::optional<FileIdentity> ParseIdentity(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    FileIdentity identity;
    const auto device = std::from_chars(text.data(), text.data() + colon, identity.Device);
    const auto inode = std::from_chars(text.data() + colon + 1, text.data() + text.size(), identity.Inode);
    if (device.ec != std::errc() || device.ptr != text.data() + colon || inode.ec != std::errc() ||
        inode.ptr != text.data() + text.size())
        return std::nullopt;
    return identity;
}
