#include "recorder/console/ConsoleRecorder.h"

#include <unistd.h>

#include <filesystem>

#include "platform/CodePage.h"
#include "platform/Files.h"

ConsoleRecorder::ConsoleRecorder(std::string programFolder)
    : TVMOVLCRecorder(nullptr), programFolder_(std::move(programFolder)) {}

ConsoleRecorder::~ConsoleRecorder() {
    if (!ownFolder_.empty()) rmdir(platform::AnsiToUtf8(ownFolder_).c_str());
}

std::string ConsoleRecorder::PlaylistFolder() const {
    if (!ownFolder_.empty()) return ownFolder_;
    const std::string besideProgram = programFolder_ + "Listes/";
    if (platform::DirectoryExists(besideProgram)) return besideProgram;
    std::error_code unknown;
    std::string pattern = (std::filesystem::temp_directory_path(unknown) / "velmora-XXXXXX").string();
    // Without a folder of its own, writing the playlist fails as it would beside the program.
    if (unknown || !mkdtemp(pattern.data())) return besideProgram;
    ownFolder_ = platform::Utf8ToWindows1252(pattern) + "/";
    return ownFolder_;
}
