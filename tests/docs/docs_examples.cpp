// Prints what the programs make of the manuals' examples, so that the manuals can
// be checked against the programs themselves (see manual_examples.py). Texts are
// shown in UTF-8.
//   docs_examples chains PROFILS_XML            each profile's stream-output chain
//   docs_examples order PROFILES_DIR LINE       what the recorder reads from a command line
//   docs_examples playlist                      Kellomar's playlist for one preset
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/RecordingOrder.h"
#include "recorder/TextLines.h"
#include "recorder/uVMOConfig.h"
#include "recorder/uVelmoraProfils.h"
#include "tuner/PresetList.h"

namespace {

std::string Shown(const std::string& text) { return platform::Windows1252ToUtf8(text); }

std::string DateTimeText(vcl::TDateTime value) {
    vcl::DateTimeParts parts = vcl::DecodeDateTime(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", parts.Year, parts.Month, parts.Day, parts.Hour,
                  parts.Minute);
    return text;
}

// One "name<TAB>chain" line per profile, then one with an empty name: the chain
// of an absent or unknown profile.
int PrintChains(const std::string& path) {
    TVMOListeProfils profiles;
    profiles.LoadFromFile(path);
    for (const auto& profile : profiles.Profils)
        std::cout << Shown(profile->nom) << '\t' << Shown(profile->BuildSoutChain()) << '\n';
    std::cout << '\t' << Shown(profiles.GetSoutChain("")) << '\n';
    return 0;
}

// "KEY<TAB>value" for every launch parameter as read, then "option<TAB>line"
// for every line of the option text handed to the engine.
int PrintOrder(const std::string& profilesDir, const std::string& commandLine) {
    TVMOConfig config;
    config.LoadFromText(JoinLines(ParamsAfterProgram(commandLine)));
    RecordingOrder order = ReadRecordingOrder(config);
    std::cout << "ENR_START\t" << DateTimeText(order.StartTime) << '\n'
              << "ENR_STOP\t" << DateTimeText(order.StopTime) << '\n'
              << "ENR_TITLE\t" << Shown(order.Title) << '\n'
              << "ENR_CHANNEL\t" << Shown(order.Channel) << '\n'
              << "ENR_MRL\t" << Shown(order.Mrl) << '\n'
              << "ENR_FILENAME\t" << Shown(order.FileName) << '\n'
              << "ENR_PROFILE\t" << Shown(order.ProfileName) << '\n'
              << "ENR_PORT\t" << order.RtpPort << '\n'
              << "ENR_MODE\t" << Shown(order.Mode) << '\n';
    TVMOListeProfils profiles;
    for (const std::string& option : ComposeRecordingOptions(profiles, profilesDir, order))
        std::cout << "option\t" << Shown(option) << '\n';
    return 0;
}

void Copy(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

// A preset as a user sets it up for one channel, saved as Kellomar saves it.
int PrintPlaylist() {
    CPresetList presets;
    CapturePreset* preset = presets.Last();
    presets.Append();
    Copy(preset->szName, sizeof preset->szName, "0,000 - France 2");
    Copy(preset->szVDev, sizeof preset->szVDev, "Carte TV WDM");
    Copy(preset->szADev, sizeof preset->szADev, "Entr\xE9" "e audio WDM");
    preset->fFps = 25;
    preset->nTunerChannel = 24;
    preset->nTunerInput = 1;
    preset->nVideoInput = 0;
    preset->bTuner = 1;

    std::string path =
        (std::filesystem::temp_directory_path() / ("docs-examples-" + std::to_string(getpid()) + ".m3u")).string();
    if (!presets.Save(path.c_str())) {
        std::cerr << "cannot write " << path << '\n';
        return 1;
    }
    std::optional<std::string> content = platform::ReadSharedFile(path);
    std::filesystem::remove(path);
    if (!content) {
        std::cerr << "cannot read " << path << '\n';
        return 1;
    }
    std::cout << Shown(*content);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "chains") == 0) return PrintChains(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "order") == 0) return PrintOrder(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "playlist") == 0) return PrintPlaylist();
    std::cerr << "usage: docs_examples chains PROFILS_XML | order PROFILES_DIR COMMAND_LINE | playlist\n";
    return 2;
}
