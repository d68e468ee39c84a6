#include <windows.h>

#include "platform/FileReplace.h"
#include "platform/Files.h"
#include "platform/win32/ScopedWin.h"

namespace platform {

using win32::OwnedFileHandle;
using win32::ScopedHandle;

const char PathSeparator = '\\';

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFileAt(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

uint64_t FileSize(const std::string& path) {
    // A directory search, so that a file the engine holds open is still measured.
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

std::optional<std::string> ReadSharedFile(const std::string& path) {
    const ScopedHandle file =
        OwnedFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    bool ok = true;
    while ((ok = ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) && read > 0) content.append(buffer, read);
    if (!ok) return std::nullopt;
    return content;
}

namespace {

// Vista and later resolve a symbolic link for us; older systems have none to resolve.
using GetFinalPathProcedure = DWORD(WINAPI*)(HANDLE file, LPSTR path, DWORD size, DWORD flags);

GetFinalPathProcedure FinalPathResolver() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FARPROC procedure = kernel ? GetProcAddress(kernel, "GetFinalPathNameByHandleA") : nullptr;
    return reinterpret_cast<GetFinalPathProcedure>(reinterpret_cast<void*>(procedure));
}

// The file a path names through any symbolic link; the path itself while it names nothing.
std::string ResolvedTarget(const std::string& path) {
    const GetFinalPathProcedure finalPath = FinalPathResolver();
    if (!finalPath) return path;
    char buffer[MAX_PATH + 16];
    DWORD length = 0;
    {
        const ScopedHandle file =
            OwnedFileHandle(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return path;
        length = finalPath(file.get(), buffer, sizeof buffer, 0);
    }
    if (length == 0 || length >= sizeof buffer) return path;
    const std::string target(buffer, length);
    if (target.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + target.substr(8);
    if (target.rfind("\\\\?\\", 0) == 0) return target.substr(4);
    return target;
}

std::string FolderOf(const std::string& file) {
    const size_t separator = file.find_last_of("\\/");
    return separator == std::string::npos ? "." : file.substr(0, separator + 1);
}

// The system's sentence for an error code, in the user's language, without its line end.
std::string SystemMessage(DWORD error) {
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    const win32::ScopedLocalMemory owner(text);
    std::string message = length ? std::string(text, length) : "erreur " + std::to_string(error);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

// GetTempFileName creates the file under a number no other file of the folder bears.
bool CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    char name[MAX_PATH];
    if (!GetTempFileNameA(FolderOf(target).c_str(), "vmo", 0, name)) return false;
    temporary = name;
    return true;
}

// Runs a clean-up that must not replace the reason of a failure; false, for
// the failure it follows.
template <typename CleanUp>
bool KeepingLastError(CleanUp cleanUp) {
    const DWORD error = GetLastError();
    cleanUp();
    SetLastError(error);
    return false;
}

// Writes the content into the file opened with `sharing`, to the disk, and closes
// it; on failure the reason stays the last error.
bool WriteWhole(const std::string& path, DWORD sharing, DWORD disposition, const std::string& content) {
    ScopedHandle file = OwnedFileHandle(
        CreateFileA(path.c_str(), GENERIC_WRITE, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!content.empty() &&
        !WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
        return KeepingLastError([&file] { file.reset(); });
    // A write that stops short without an error found the disk full.
    if (written != content.size()) {
        file.reset();
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    if (!FlushFileBuffers(file.get())) return KeepingLastError([&file] { file.reset(); });
    // Closing may report what the write left undone.
    return CloseHandle(file.release()) != 0;
}

// Removes the new file of a replace that did not happen, keeping the reason as the last error.
void Discard(const std::string& temporary) {
    KeepingLastError([&temporary] { DeleteFileA(temporary.c_str()); });
}

// ReplaceFile gives the new file the attributes, security and creation time of
// the old one. When it fails after the old file has gone, the new one is moved in.
bool PutInPlace(const std::string& temporary, const std::string& target, bool targetExists) {
    if (targetExists) {
        if (ReplaceFileA(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr))
            return true;
        if (GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return false;
    }
    return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

ReplaceOutcome ReplaceFileContent(const std::string& path, const std::optional<std::string>& expected,
                                  const std::string& content) {
    const std::string target = ResolvedTarget(path);
    const DWORD attributes = GetFileAttributesA(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // Windows writes no read-only file, in place or by replacing it: the user marked it so.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return ReplaceOutcome::Failed;
    }
    std::string temporary;
    if (!CreateTemporaryBeside(target, temporary)) return ReplaceOutcome::Refused;
    if (!WriteWhole(temporary, 0, TRUNCATE_EXISTING, content)) {
        Discard(temporary);
        return ReplaceOutcome::Failed;
    }
    if (expected && ReadSharedFile(target) != expected) {
        Discard(temporary);
        return ReplaceOutcome::FileChanged;
    }
    if (!PutInPlace(temporary, target, exists)) {
        Discard(temporary);
        return ReplaceOutcome::Refused;
    }
    // ReplaceFile keeps them where the system implements it whole; elsewhere they are given back.
    if (exists) SetFileAttributesA(target.c_str(), attributes);
    return ReplaceOutcome::Replaced;
}

std::optional<std::string> WriteFileInPlace(const std::string& path, const std::string& content) {
    if (WriteWhole(path, FILE_SHARE_READ | FILE_SHARE_WRITE, TRUNCATE_EXISTING, content)) return std::nullopt;
    return LastFileError();
}

std::string LastFileError() { return SystemMessage(GetLastError()); }

std::string ProgramFolder() {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

}  // namespace platform
