// What a recording came to, as the console program tells it at the end, and
// the exit status that says it to the program that started it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct RecordingResult {
    std::string FileName;  // as ordered
    bool FileExists = false;
    // Bytes before and after: a file ordered again is appended to.
    uint64_t SizeBefore = 0;
    uint64_t SizeAfter = 0;
    uint64_t DurationMs = 0;
    int Restarts = 0;
    // Why the engine could not write the file, in its words; empty while it could.
    std::string WriteFailure;

    // The file grew by a whole KiB at least: the few bytes a container
    // writes when it is closed are no recording.
    bool Recorded() const { return FileExists && SizeAfter >= SizeBefore + 1024; }
};

// The engine's file output tells a write that failed as "cannot write: REASON"
// or "write error: REASON"; the reason, or none for any other message.
std::optional<std::string> WriteFailureReason(std::string_view engineMessage);

// "le disque est plein" for a full disk or a spent quota, else "l'écriture a
// échoué (REASON)", in UTF-8.
std::string WriteFailureText(const std::string& reason);

// "Bilan : « /x/a.ts », 1234 Ko (1263616 octets), 00:01:05 d'enregistrement,
// 2 redémarrages de l'entrée", then after a failed write ", écriture
// interrompue : le disque est plein", in UTF-8.
std::string SummaryLine(const RecordingResult& result);

// What the recorder writes after its clock each time it restarts an input that gave
// nothing for 25 s, in UTF-8; the scheduler counts these lines while a recording runs.
inline constexpr std::string_view kInputRestartText =
    "Aucune donn\xC3\xA9" "e depuis plus de 25 s : red\xC3\xA9marrage de l'entr\xC3\xA9" "e";

// "HH:MM:SS " then kInputRestartText.
std::string InputRestartLine(const std::string& clock);

// The lines of `log` that tell an input restart.
int CountInputRestartLines(std::string_view log);

constexpr int kRecordedStatus = 0;
constexpr int kFailedStatus = 1;
constexpr int kBadOrderStatus = 2;
constexpr int kProfilesNotWrittenStatus = 3;

// kFailedStatus when the file was not recorded or a write failed;
// otherwise kProfilesNotWrittenStatus when the profiles could not be written
// back, else kRecordedStatus.
int ExitStatus(const RecordingResult& result, bool writeBackFailed);
