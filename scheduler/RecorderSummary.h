// What the recorder's closing summary line tells: the file's size and the input's restarts.
// Its wording may change: the reading is lenient and kept here alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace schedule {

struct RecorderSummary {
    std::optional<uint64_t> Size;  // bytes
    std::optional<int> Restarts;
};

// Reads the last line of the log that names restarts ("restart", "redémarrage"):
// the number next to that word, and a size given in bytes or octets, with or
// without a unit prefix; in a line that names a file between « and », as the
// recorder's summary does, only what follows the name. Nothing found leaves both empty.
RecorderSummary ReadRecorderSummary(std::string_view log);

}  // namespace schedule
