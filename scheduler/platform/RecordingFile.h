// The file a launch records into, made or found before its recorder starts, so that the
// schedule knows which file the recording wrote: by its device and inode, not its name.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "recorder/console/FileIdentity.h"
#include "scheduler/messages/Message.h"

namespace schedule {

// A file at a recording's name that is not the one the recording wrote.
struct FileReplaced : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Why the file at `path` is not the one the recording wrote (`kept`), a link at its name
// included; nothing when it is, when none is there, or when nothing was kept.
std::optional<Message> ReplacedSince(const std::string& path, const std::optional<FileIdentity>& kept);

// Makes the file (O_CREAT|O_EXCL, never through a symbolic link) or opens the one at its
// name, and returns its identity. When the recording kept one (a launch that appends),
// the file at the name must be that one: raises FileReplaced otherwise. A missing file
// is made anew: the one written before was removed. Nothing when no plain file opens
// (a link, a folder, a folder not writable): the recorder then says why it cannot record.
std::optional<FileIdentity> PrepareRecordingFile(const std::string& path, const std::optional<FileIdentity>& kept);

// The identity of the file at `path`, through a link; nothing when none is there.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// A file as it lies at its name, never through a link.
struct FileAtName {
    FileIdentity Identity;
    uint64_t Bytes = 0;
    bool Plain = false;  // a plain file: not a link, a folder or a pipe
};
// Nothing when no file is at the name.
std::optional<FileAtName> LookAtName(const std::string& path);

// Removes the name itself (a link is never followed); raises std::system_error when it cannot.
void RemoveName(const std::string& path);

// Whether a recorder still holds its lock on the file (velmora-recorder's flock).
bool FileLockedByARecorder(const std::string& path);

}  // namespace schedule
