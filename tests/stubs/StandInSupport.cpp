#include "StandInSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace stand_in {

namespace {

HMODULE g_module = nullptr;
std::mutex g_logLock;

std::optional<std::string> EnvironmentText(const char* name) {
    char buffer[4096];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    // 0 means the variable is unset, and n >= 4096 means the buffer was too small; both give none.
    // Otherwise n is the length without the terminator.
    if (n == 0 || n >= sizeof buffer) return std::nullopt;
    return std::string(buffer, n);
}

long EnvironmentNumber(const char* name, long fallback) {
    std::optional<std::string> text = EnvironmentText(name);
    // Text that is not a number reads as 0, not as the fallback.
    return text ? std::strtol(text->c_str(), nullptr, 10) : fallback;
}

std::string LogPath() {
    if (std::optional<std::string> path = EnvironmentText("VELMORA_STUB_LOG")) return *path;
    char buffer[MAX_PATH];
    // With no module set yet, this is the executable's path.
    DWORD n = GetModuleFileNameA(g_module, buffer, MAX_PATH);
    std::string path(buffer, n);
    // Keeps the folder with its trailing separator; with no separator, npos + 1 wraps to 0 and the
    // log is plain "libvlc.log".
    return path.substr(0, path.find_last_of("\\/") + 1) + "libvlc.log";
}

void AppendToFile(const std::wstring& path, const void* bytes, size_t size) {
    // OPEN_ALWAYS creates a missing file, and FILE_APPEND_DATA without write access makes every
    // write land at the end.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

void SetModule(HMODULE module) { g_module = module; }

std::wstring Widened(const std::string& text, UINT codePage) {
    int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

void Log(const std::string& line) {
    // The lock covers open, write and close, so lines from different threads never interleave.
    std::lock_guard<std::mutex> lock(g_logLock);
    std::string text = line + "\r\n";
    // The path is worked out again for each line, so a change to VELMORA_STUB_LOG takes effect at
    // the next call.
    AppendToFile(Widened(LogPath(), CP_ACP), text.data(), text.size());
}

std::string Quoted(const char* text) {
    if (!text) return "null";
    std::string quoted(1, '"');
    quoted.append(Escaped(text)).push_back('"');
    return quoted;
}
std::string Number(long long value) { return std::to_string(value); }

// The file named by the stream-output chain: its first quoted dst="...", else
// the first dst= that names no further module.
std::optional<std::string> OutputFile(const std::vector<std::string>& options) {
    for (const std::string& option : options) {
        if (option.rfind("sout=", 0) != 0) continue;
        // A quoted destination wins: for sout=#std{access=file,dst="C:\a b.ts"} the result is C:\a
        // b.ts. A quote that is never closed falls through to the scan below.
        size_t quoted = option.find("dst=\"");
        if (quoted != std::string::npos) {
            size_t start = quoted + 5;
            size_t end = option.find('"', start);
            if (end != std::string::npos) return option.substr(start, end - start);
        }
        // For sout=#duplicate{dst=std{access=file,dst=out.ts},dst=display}, the first value
        // "std{access=file" holds '{' and is passed over, and the next gives "out.ts".
        for (size_t at = option.find("dst="); at != std::string::npos; at = option.find("dst=", at + 4)) {
            size_t start = at + 4;
            size_t end = option.find_first_of(",}", start);
            std::string value = option.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!value.empty() && value.find('{') == std::string::npos) return value;
        }
    }
    return std::nullopt;
}

namespace {

// Appends MPEG transport-stream null packets to the output file until stopped
// or until the stall time has passed.
class Writer {
public:
    explicit Writer(std::wstring path) : path_(std::move(path)) {
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        const auto interval = std::chrono::milliseconds(EnvironmentNumber("VELMORA_STUB_WRITE_INTERVAL_MS", 250));
        // -1 never stalls. Any other value ends the appends that many milliseconds after the
        // start, but the thread keeps waiting until it is stopped.
        const long stallAfter = EnvironmentNumber("VELMORA_STUB_STALL_AFTER_MS", -1);
        const auto started = std::chrono::steady_clock::now();
        std::string chunk;
        // 22 packets of 188 bytes each, 4 header bytes and 184 bytes of 0xFF, make 4136 bytes per
        // write.
        for (int packet = 0; packet < 22; ++packet) {
            chunk += "\x47\x1F\xFF\x10";
            chunk += std::string(184, '\xFF');
        }
        // The lock is held while writing and is let go only inside wait_for, so Stop's flag waits
        // for any write in progress.
        std::unique_lock<std::mutex> lock(lock_);
        while (!stopping_) {
            if (stallAfter < 0 || std::chrono::steady_clock::now() - started < std::chrono::milliseconds(stallAfter))
                AppendToFile(path_, chunk.data(), chunk.size());
            // The predicate covers a notify that comes before the wait as well as a spurious wake.
            wake_.wait_for(lock, interval, [this] { return stopping_; });
        }
    }

    std::wstring path_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// Never destroyed: at process exit the system has ended its thread already.
Writer* g_writer = nullptr;

}  // namespace

void StartWriting(const std::wstring& path) {
    StopWriting();
    g_writer = new Writer(path);
}

void StopWriting() {
    if (!g_writer) return;
    // Returns only after the thread has ended, so nothing more is appended once StopWriting is
    // done.
    g_writer->Stop();
    g_writer = nullptr;
}

}  // namespace stand_in
