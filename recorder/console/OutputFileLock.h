// One writer per output file: a recording holds an advisory lock (flock) on
// its file from before the engine starts to its end, and a second recording
// given the same file is refused, whoever started it. The file is opened without following
// a symbolic link, and the engine writes through the descriptor's name in /proc, so that
// no link put at the file's name meanwhile can lead the recording elsewhere.
#pragma once

#include <optional>
#include <string>

#include "recorder/console/FileIdentity.h"

class OutputFileLock {
public:
    // Locks `fileName`, making it empty when it does not exist. Raises
    // BadOrder when another recording holds it, or when it is a symbolic link. A file that cannot be opened
    // at all is not locked: the engine says why it cannot write it; one whose
    // file system takes no lock is recorded unlocked, with a warning.
    // With `expected`, the file a scheduler made or found for this launch: the name must
    // still name that very file (BadOrder otherwise); empty, it counts as made here.
    explicit OutputFileLock(const std::string& fileName, const std::optional<FileIdentity>& expected = std::nullopt);
    ~OutputFileLock();
    OutputFileLock(const OutputFileLock&) = delete;
    OutputFileLock& operator=(const OutputFileLock&) = delete;

    // Lets the file go; a file the lock made and nothing wrote is removed.
    void Release();
    // The name through which the engine writes the very file opened here; nothing when
    // no plain file could be opened (a device, a folder, a missing folder: the engine's to refuse).
    std::optional<std::string> EnginePath() const;
    // Why a file that opened could not be locked, in UTF-8; empty otherwise.
    const std::string& Warning() const { return warning_; }

private:
    std::string path_;
    std::string warning_;
    int fd_ = -1;
    bool made_ = false;
};
