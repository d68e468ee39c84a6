/*
 * Gives Windows-side end-to-end drivers files, processes and windows. Unix paths from the
 * environment become drive Z: paths, as Wine maps the Unix root. TempFolder makes an empty
 * per-process folder and deletes it with its content on destruction. Process starts a program with
 * extra environment variables and kills it if it still runs at destruction. The window helpers
 * poll the top-level windows owned by a process id. Screenshots are written as 24-bit BMP files to
 * the folder named by VELMORA_E2E_OUTPUT, and are skipped when that variable is unset.
 */
#include "common/WineTest.h"

#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>

namespace e2e {

// "/tmp/a" becomes "Z:\tmp\a"; the input is expected to be absolute.
std::string FromUnixPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// An unset variable gives an empty string, which SaveScreenArea reads as "save nothing".
std::string HarnessPath(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? FromUnixPath(value) : std::string();
}

namespace {

// `folder` must end with a backslash, because names and the "*" pattern are appended directly.
// Every failure is ignored, so a missing folder is no error.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string full = folder + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full + "\\");
            } else {
                // Clearing the attributes lets DeleteFileA remove read-only files.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

// The label, process id and a per-process counter keep folders of one run and of runs side by side
// apart. A leftover folder of the same name is emptied first.
TempFolder::TempFolder(const std::string& label) {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static int counter = 0;
    path_ = std::string(base) + "velmora-" + label + "-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter) + "\\";
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

bool CopyInto(const std::string& source, const std::string& destination) {
    return CopyFileA(source.c_str(), destination.c_str(), FALSE) != 0;
}

void MakeFolder(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Process::Process(const std::string& exe, const std::string& arguments, const std::string& workingFolder,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
    // Each variable is set in this process so that the child inherits it, since CreateProcessA
    // receives a null environment. Each one is restored right after.
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    std::vector<std::pair<std::string, std::string>> saved;
    for (auto& [name, value] : environment) {
        char old[4096];
        DWORD n = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
        // "\x01" marks a variable that was unset, so it is deleted afterwards rather than set to a
        // value.
        saved.emplace_back(name, n ? std::string(old, n) : std::string("\x01"));
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string mutableLine = commandLine;
    // CreateProcessA may write into the command line, hence the mutable copy. On failure info_ is
    // zeroed, so Wait, Running and the destructor see a process that never started.
    if (!CreateProcessA(exe.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info_))
        info_ = {};
    for (auto& [name, value] : saved)
        SetEnvironmentVariableA(name.c_str(), value == "\x01" ? nullptr : value.c_str());
}

Process::~Process() {
    if (!info_.hProcess) return;
    if (Running()) {
        // Exit code 99 marks a forced end; the wait is capped at 5 s.
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
}

long Process::Wait(DWORD milliseconds) {
    // -1 means not started or still running at the time-out; otherwise the exit code.
    if (!info_.hProcess || WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<long>(code);
}

bool Process::Running() const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

namespace {

struct WindowSearch {
    DWORD processId;
    const std::function<bool(HWND)>* matches;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first top-level window of the process that matches.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !(*search->matches)(window)) return TRUE;
    search->found = window;
    return FALSE;
}

std::string ClassName(HWND window) {
    char buffer[256];
    int n = GetClassNameA(window, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? n : 0);
}

}  // namespace

HWND FindWindowOf(DWORD processId, const std::function<bool(HWND)>& matches) {
    WindowSearch search{processId, &matches, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindowOf(DWORD processId, const std::function<bool(HWND)>& matches, DWORD milliseconds) {
    DWORD start = GetTickCount();
    // Checks at least once even with a zero time-out, and returns nullptr when nothing matches in
    // time.
    do {
        if (HWND found = FindWindowOf(processId, matches)) return found;
        Sleep(100);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

HWND WaitForWindow(const char* className, const char* text, DWORD processId, DWORD milliseconds) {
    return WaitForWindowOf(
        processId,
        [&](HWND window) {
            // A null className or text matches any window.
            return (!className || ClassName(window) == className) && (!text || WindowText(window) == text);
        },
        milliseconds);
}

std::string WindowText(HWND window) {
    char buffer[4096];
    int n = GetWindowTextA(window, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? n : 0);
}

std::string DescribeProcess(const Process& process) {
    if (!process.Started()) return "never started";
    std::string description;
    if (process.Running()) {
        description = "running";
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.Handle(), &code);
        description = "ended with code " + std::to_string(code);
    }
    // The predicate always answers false, so the search visits every window of the process and
    // appends each to the description.
    FindWindowOf(process.Id(), [&](HWND window) {
        description += "; window \"" + ClassName(window) + "\" \"" + WindowText(window) + "\"" +
                       (IsWindowVisible(window) ? " visible" : " hidden");
        return false;
    });
    return description;
}

std::string MessageBoxText(HWND box) {
    // The message box's text is its static control with id 0xFFFF.
    HWND text = GetDlgItem(box, 0xFFFF);
    return text ? WindowText(text) : std::string();
}

namespace {

std::string SaveScreenArea(const std::string& name, const RECT& area) {
    std::string folder = HarnessPath("VELMORA_E2E_OUTPUT");
    if (folder.empty()) return {};
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path = folder + "\\" + name + ".bmp";

    // Positive biHeight makes the rows bottom-up, as a BMP file stores them.
    int width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // Pixels are read only after GdiFlush completes the BitBlt.
    GdiFlush();
    // Rows are padded to 4 bytes: a width of 101 pixels takes 303 bytes, stored as 304.
    DWORD stride = ((width * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // With 24 bits per pixel there is no palette, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + stride * height;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), stride * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return path;
}

}  // namespace

std::string SaveScreenshot(const std::string& name) {
    return SaveScreenArea(name, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

std::string SaveScreenshot(const std::string& name, HWND window) {
    RECT area;
    GetClientRect(window, &area);
    // The client rectangle, taken as two points, is mapped to screen coordinates for the capture.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return SaveScreenArea(name, area);
}

}  // namespace e2e
