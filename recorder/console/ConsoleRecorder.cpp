#include "recorder/console/ConsoleRecorder.h"

#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/console/ProfilesPlaces.h"

ConsoleRecorder::ConsoleRecorder()
    : TVMOVLCRecorder(nullptr), playlistFolder_(::PlaylistFolder(platform::ProgramFolder(), std::getenv)) {}

void ConsoleRecorder::Play(const std::string& mrl, const std::string& options, int32_t mode) {
    TVMOVLCRecorder::Play(mrl, platform::AnsiToUtf8(options), mode);
}
