// Channel lists (M3U) as bytes: never a crash, and every entry has a one-line name and
// an address whose first line is not a comment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scheduler/readers/M3uReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    for (const schedule::ChannelEntry& entry : schedule::ReadM3u(list)) {
        if (entry.Name.empty() || entry.Name.find_first_of("\r\n") != std::string::npos) std::abort();
        if (entry.Address.empty() || entry.Address.front() == '#') std::abort();
    }
    return 0;
}
