// The page's HTTP server: its files, its JSON API and the rules every request keeps.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "scheduler/store/UserFolders.h"
#include "scheduler/web/ListenAddress.h"

namespace schedule::web {

class ConnectionFront;

// A start the server refuses (no password for an address others reach, a port taken).
struct StartRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ServeOptions {
    std::string DatabasePath;
    ListenAddress Listen;
    std::string WebFolder;  // the page's files
    EnvironmentLookup Environment;
    std::string Recorder;  // the program the runner starts
    size_t UploadLimit = size_t(512) << 20;  // a channel list or a guide
    std::filesystem::path LocaleFolder = {};  // the catalogues, each request answered in its language
};

// The folder of the page's files: beside the installed program, else the source tree's.
std::string DefaultWebFolder(const std::string& programFolder);

class PageServer {
public:
    explicit PageServer(ServeOptions options);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Takes the address (port 0: any free port) and returns the port. Raises StartRefused.
    int Bind();
    // The address the owner opens, with the token of its first session when no password is
    // set; also in the page's folder for `serve --url` while the server runs.
    const std::string& OwnerAddress() const;
    // Answers requests on a thread of its own until Stop.
    void ServeInBackground();
    void Stop();

private:
    struct State;
    class RoutedServer;
    std::unique_ptr<State> state_;
    std::unique_ptr<RoutedServer> server_;
    std::unique_ptr<ConnectionFront> front_;
    std::thread thread_;
    std::thread logoThread_;  // fetches the channels' logos in the background
};

}  // namespace schedule::web
