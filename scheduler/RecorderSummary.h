// What the recorder's closing summary line tells, read by its fields:
// "Bilan : « FILE », 1234 Ko (1263616 octets), 00:01:05 d'enregistrement, 2 redémarrages de l'entrée".
// The file name comes first and may hold anything, digits and commas included: the
// fields are taken from the line's end.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace schedule {

struct RecorderSummary {
    bool Found = false;
    std::optional<uint64_t> Size;       // bytes; none when no file was written
    std::optional<int64_t> RecordedMs;  // how long the recorder recorded
    std::optional<int> Restarts;        // of the input, after a stall
};

// Reads the log's last summary line; nothing found leaves it empty.
RecorderSummary ReadRecorderSummary(std::string_view log);

}  // namespace schedule
