/*
 * Works out the file extension for a recorder profile's container. FindProfilesFile reduces the
 * shared profiles-file search to its path. ChooseProfile loads that file and looks up the named
 * profile. It then builds the profile's stream-output chain, or takes the default chain, and gives
 * it to ExtensionOfChain, which reads the chain's mux value.
 */
#include "scheduler/planning/ProfileContainer.h"

#include <algorithm>
#include <cctype>

#include "common/ProfilesPlaces.h"
#include "platform/CodePage.h"
#include "recorder/uVelmoraProfils.h"

namespace schedule {

std::optional<std::string> FindProfilesFile(const std::string& named, const std::string& recorderFolder,
                                            const EnvironmentLookup& environment) {
    const std::optional<ProfilesFile> found = ::FindProfilesFile(named, recorderFolder, environment);
    if (!found) return std::nullopt;
    return found->Path;
}

std::string ExtensionOfChain(const std::string& soutChain) {
    const size_t at = soutChain.find("mux=");
    if (at == std::string::npos) return "ts";
    // The value runs from just after "mux=" to the first ',' or '}' after it, or to the end when
    // neither follows: "#std{mux=PS,dst=x}" gives "PS", lowercased to "ps", which the alias table
    // turns into "mpg".
    std::string mux = soutChain.substr(at + 4, soutChain.find_first_of(",}", at) - at - 4);
    std::transform(mux.begin(), mux.end(), mux.begin(), [](unsigned char c) { return std::tolower(c); });
    struct Alias {
        const char* mux;
        const char* extension;
    };
    constexpr Alias kAliases[] = {{"ps", "mpg"}, {"mpeg1", "mpg"}, {"asfh", "asf"}, {"mpjpeg", "mjpg"}, {"raw", "dat"}};
    for (const Alias& alias : kAliases)
        if (mux == alias.mux) return alias.extension;
    // A mux that is empty or holds anything but letters and digits falls back to "ts", so no
    // separator or punctuation ever reaches the extension.
    const bool plain = !mux.empty() && std::all_of(mux.begin(), mux.end(), [](unsigned char c) { return std::isalnum(c); });
    return plain ? mux : "ts";
}

ProfileChoice ChooseProfile(const std::optional<std::string>& profilesFile, const std::string& name) {
    TVMOListeProfils profiles;
    // The profiles are read in the recorder's code page; their file's name stays in UTF-8, as the recorder's does.
    if (profilesFile) profiles.LoadFromFile(*profilesFile);
    const TVMOProfil* profile = name.empty() ? nullptr : profiles.FindProfil(platform::Utf8ToWindows1252(name));
    return {ExtensionOfChain(profile ? profile->BuildSoutChain() : TVMOListeProfils::DefaultSoutChain), profile != nullptr};
}

}  // namespace schedule
