// The few file operations the programs need, with the platform's own calls.
// Paths are texts in the programs' code page, like every other text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

extern const char PathSeparator;

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Deletes a file; a missing file or a failed deletion is reported as false.
bool DeleteFileAt(const std::string& path);
// 64-bit size of a file, 0 when it does not exist.
uint64_t FileSize(const std::string& path);
// Whole content, read while other programs may go on reading and writing the file.
std::optional<std::string> ReadSharedFile(const std::string& path);

// Writes `content` to a new file beside the file `path` names (through a
// symbolic link, the file it points to), under a name that no other run can
// hold, then puts it in the place of that file in one step, so that a write
// that fails half way leaves the old file whole. A file that is replaced keeps
// its permissions and, where the process may give it, its owner.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);

// Failed: the new content could not be written out. Refused: it could, but
// no new file may be made beside the file, or it may not take the file's place.
enum class ReplaceOutcome { Replaced, FileChanged, Failed, Refused };
// The same replace, done only when the file still holds `expected`: it is
// read again once the new file is written, right before the new file takes
// its place. FileChanged leaves the file as it is.
ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, const std::string& expected,
                                      const std::string& content);

// Puts `content` in the file `path` names, in one step as ReplaceFileAtomically
// does. Where that step is refused but a plain rewrite is not (another program
// holds the file open, the folder takes no new file), the file is rewritten in
// place. Either way the file keeps its attributes. None when the content was
// written; otherwise why not, in the system's words.
std::optional<std::string> RewriteFile(const std::string& path, const std::string& content);

// The system's words for why the last file operation of this thread failed.
std::string LastFileError();

// Folder of the running program file, with its trailing separator.
std::string ProgramFolder();

}  // namespace platform
