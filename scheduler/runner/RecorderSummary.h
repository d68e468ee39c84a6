// What the recorder's closing summary line tells, read by its fields:
// "Bilan : « FILE », 1234 Ko (1263616 octets), 00:01:05 d'enregistrement, 2 redémarrages de l'entrée",
// and when the file could not be written: ", écriture interrompue : le disque est plein".
// The file name comes first and may hold anything, digits and commas included: the
// fields are taken from the line's end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace schedule {

struct RecorderSummary {
    bool Found = false;
    std::optional<uint64_t> Size;       // bytes; none when no file was written
    std::optional<int64_t> RecordedMs;  // how long the recorder recorded
    std::optional<int> Restarts;        // of the input, after a stall
    std::string WriteFailure;           // the recorder's words, when writing stopped
};

// Reads the log's last summary line; nothing found leaves it empty.
RecorderSummary ReadRecorderSummary(std::string_view log);

}  // namespace schedule
