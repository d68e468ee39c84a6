// The few file operations the programs need, with the platform's own calls.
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
// Writes `content` to a new file beside `path`, then puts it in the place of `path`
// in one step, so that a write that fails half way leaves the old file whole.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);
// Folder of the running program file, with its trailing separator.
std::string ProgramFolder();

}  // namespace platform
