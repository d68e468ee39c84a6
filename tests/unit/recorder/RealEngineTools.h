// Child processes for the tests against the real engine: the sample broadcast
// made by ffmpeg and served on loopback, and ffprobe's view of a recording.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace real_engine {

namespace fs = std::filesystem;

inline std::string ToolPath(const char* tool) { return std::string(VELMORA_SOURCE_DIR) + "/tools/" + tool; }

// For the shell: a single quote inside ends the quoting, is escaped, and starts it again.
inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Why the real engine cannot be tried here; empty when it can.
inline std::string MissingPeer() {
    if (void* library = dlopen("libvlc.so.5", RTLD_NOW)) {
        dlclose(library);
    } else {
        return "libvlc.so.5 is not installed (libvlc5, vlc-plugin-base)";
    }
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        return "ffmpeg and ffprobe are not installed";
    return "";
}

// Whether a missing engine fails the tests that need it (VELMORA_REQUIRE_ENGINE=1,
// as the test command sets it) rather than skipping them.
inline bool EngineRequired() {
    const char* required = std::getenv("VELMORA_REQUIRE_ENGINE");
    return required && std::string(required) == "1";
}

// Runs a shell command line with its output in `log`; true when it exits with 0.
inline bool RunLogged(const std::string& command, const fs::path& log) {
    return std::system((command + " >" + Quoted(log.string()) + " 2>&1").c_str()) == 0;
}

// The tools' paced HTTP server for one broadcast file, ended with the object.
class BroadcastServer {
public:
    BroadcastServer(const fs::path& broadcast, int seconds, const fs::path& portFile) {
        const std::string script = ToolPath("serve-broadcast");
        const std::string file = broadcast.string();
        const std::string length = std::to_string(seconds);
        const std::string out = portFile.string();
        std::vector<char*> arguments = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                                        const_cast<char*>(file.c_str()), const_cast<char*>("--seconds"),
                                        const_cast<char*>(length.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < deadline) {
            std::istringstream(ReadText(portFile)) >> port_;
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~BroadcastServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    BroadcastServer(const BroadcastServer&) = delete;
    BroadcastServer& operator=(const BroadcastServer&) = delete;

    // 0 when the server did not start.
    int Port() const { return port_; }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// What ffprobe finds in a file: its container and, per stream, codec and size.
struct Probe {
    std::string format;
    std::vector<std::string> codecs;
    int width = 0;
};

inline std::optional<Probe> ProbeFile(const fs::path& file, const fs::path& report) {
    if (!RunLogged("ffprobe -v error -show_entries format=format_name:stream=codec_name,width -of default=nw=1 " +
                 Quoted(file.string()),
             report))
        return std::nullopt;
    Probe probe;
    std::istringstream lines(ReadText(report));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("format_name=")) probe.format = line.substr(12);
        if (line.starts_with("codec_name=")) probe.codecs.push_back(line.substr(11));
        if (line.starts_with("width=") && probe.width == 0) probe.width = std::atoi(line.c_str() + 6);
    }
    return probe;
}

}  // namespace real_engine
