// Helpers for the end-to-end drivers: folders, processes, windows, screenshots.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// A Unix path from the harness's environment as a Windows path under Wine (drive Z:).
std::string FromUnixPath(const std::string& unixPath);
// Environment variable set by the harness (VELMORA_BIN, VELMORA_STUBS, ...), as a Windows path.
std::string HarnessPath(const char* variable);

// A fresh, empty folder below the system's temporary folder, removed with its content.
class TempFolder {
public:
    explicit TempFolder(const std::string& label);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }  // with a trailing backslash
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

bool CopyInto(const std::string& source, const std::string& destination);
void MakeFolder(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);  // empty when missing
bool Exists(const std::string& path);

// A program started with a command line (arguments already quoted) in a working folder.
class Process {
public:
    Process(const std::string& exe, const std::string& arguments, const std::string& workingFolder,
            const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~Process();  // kills it when it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool Started() const { return info_.hProcess != nullptr; }
    // Waits; returns the exit code, or -1 on time-out.
    long Wait(DWORD milliseconds);
    bool Running() const;
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_ = {};
};

// The first top-level window of the process that `matches`, or nullptr.
HWND FindWindowOf(DWORD processId, const std::function<bool(HWND)>& matches);
// Polls for such a window; nullptr after the time-out.
HWND WaitForWindowOf(DWORD processId, const std::function<bool(HWND)>& matches, DWORD milliseconds);
// Polls for a top-level window of the class and text (either may be null)
// that belongs to the process; nullptr after the time-out.
HWND WaitForWindow(const char* className, const char* text, DWORD processId, DWORD milliseconds);
std::string WindowText(HWND window);
// What a process shows, for a failure message: whether it runs (else its exit
// code) and each of its top-level windows with class, text and visibility.
std::string DescribeProcess(const Process& process);
// Text of the static control of a message box (the text shown).
std::string MessageBoxText(HWND box);

// Whole screen into a BMP file in the harness's output folder; returns its path.
std::string SaveScreenshot(const std::string& name);
// The same for the client area of one window only.
std::string SaveScreenshot(const std::string& name, HWND window);

}  // namespace e2e
