// Files and folders that only their owner may read: the schedule, its logs, the page's
// address and the page's temporaries hold what other accounts of the machine must not see.
#pragma once

#include <string>

namespace schedule {

// Makes the folder and any missing parent, each new one of mode 0700. A folder already
// there keeps its mode.
void MakePrivateFolders(const std::string& folder);

// Makes the file empty of mode 0600 when it does not exist; a symbolic link at its place is
// refused (std::system_error), never followed.
void MakePrivateFileIfMissing(const std::string& path);

// Writes `text` as the whole file, of mode 0600, in one step: a file at the path, or a link,
// is replaced, never written through.
void WritePrivateFile(const std::string& path, const std::string& text);

}  // namespace schedule
