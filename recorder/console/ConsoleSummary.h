// What a recording came to, as the console program tells it at the end, and
// the exit status that says it to the program that started it.
#pragma once

#include <cstdint>
#include <string>

struct RecordingResult {
    std::string FileName;  // Windows-1252, as ordered
    bool FileExists = false;
    // Bytes before and after: a file ordered again is appended to.
    uint64_t SizeBefore = 0;
    uint64_t SizeAfter = 0;
    uint64_t DurationMs = 0;
    int Restarts = 0;

    // The file grew by a whole KiB at least: the few bytes a container
    // writes when it is closed are no recording.
    bool Recorded() const { return FileExists && SizeAfter >= SizeBefore + 1024; }
};

// "Bilan : « /x/a.ts », 1234 Ko (1263616 octets), 00:01:05 d'enregistrement,
// 2 redémarrages de l'entrée", in UTF-8.
std::string SummaryLine(const RecordingResult& result);

constexpr int kRecordedStatus = 0;
constexpr int kFailedStatus = 1;
constexpr int kBadOrderStatus = 2;

// kRecordedStatus when the file was recorded and the profiles could be
// written back; kFailedStatus otherwise.
int ExitStatus(const RecordingResult& result, bool writeBackFailed);
