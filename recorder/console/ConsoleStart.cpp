/*
 * Turns the command line into a ConsoleStart. The order is read against the current time, and help
 * or version is printed and ends the work there. Otherwise the profiles file is located and
 * announced. It is then either listed from a local list, or loaded into the caller's list, where
 * the ordered profile's chain is found and composed with the file name and RTP port into the
 * option lines. A profile name that matches none falls back to the default chain, with a warning.
 */
#include "recorder/console/ConsoleStart.h"

#include <algorithm>

#include "ProductVersion.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/console/ConsoleOrder.h"
#include "recorder/OptionText.h"
#include "recorder/console/OptionOrder.h"
#include "recorder/uVelmoraProfils.h"

namespace {

std::optional<ProfilesFile> LocateProfiles(const ConsoleOrder& order, const std::string& programFolder,
                                           const EnvironmentLookup& environment) {
    // Only a --profiles given explicitly must exist; an empty one leaves the whole search to
    // FindProfilesFile.
    if (!order.ProfilesFile.empty() && !platform::FileExists(order.ProfilesFile))
        throw BadOrder("--profiles : " + order.ProfilesFile + " n'existe pas");
    return FindProfilesFile(order.ProfilesFile, programFolder, environment);
}

void Load(TVMOListeProfils& list, const std::optional<ProfilesFile>& profiles) {
    if (!profiles) return;
    // WriteBack chooses how to load: from the file, keeping its path, or from text read in shared
    // mode. In the latter case a failed read gives empty text and so an empty list.
    if (profiles->WriteBack)
        list.LoadFromFile(profiles->Path);
    else
        list.LoadFromText(platform::ReadSharedFile(profiles->Path).value_or(""));  // no file name: Save writes nothing
}

// Appended rather than concatenated, which GCC 12 wrongly warns about.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

// Each profile's quoted name and its chain, lined up, then the chain of an absent or unknown profile.
void ListProfiles(const TVMOListeProfils& list, std::ostream& out) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& profil : list.Profils)
        rows.emplace_back(Quoted(platform::Windows1252ToUtf8(profil->nom)), profil->BuildSoutChain());
    rows.emplace_back("(sans profil)", TVMOListeProfils::DefaultSoutChain);
    // Widths count UTF-8 characters, not bytes, so accented names line up. With "a" quoted as 3
    // characters and "(sans profil)" as 13, the width is 13, so the first name gets 13 - 3 + 2 =
    // 12 spaces.
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, platform::Utf8Length(row.first));
    for (const auto& [name, chain] : rows)
        out << name << std::string(width - platform::Utf8Length(name) + 2, ' ') << platform::Windows1252ToUtf8(chain) << '\n';
}

// "Profils : PATH", or that there is none and the default chain serves.
std::string ProfilesLine(const std::optional<ProfilesFile>& profiles) {
    if (!profiles) return "Profils : aucun fichier, la cha\xC3\xAEne par d\xC3\xA9" "faut sert";
    return "Profils : " + platform::AnsiToUtf8(profiles->Path);
}

// The profile a UTF-8 name names, among profiles read in Windows-1252; the first of that name.
const TVMOProfil* FindProfileNamed(const TVMOListeProfils& list, const std::string& name) {
    // Each profile's name is converted before the comparison because the order's name is UTF-8;
    // with duplicate names the first one wins.
    for (const auto& profil : list.Profils)
        if (platform::Windows1252ToUtf8(profil->nom) == name) return profil.get();
    return nullptr;
}

}  // namespace

ConsoleStart StartFromCommandLine(const std::vector<std::string>& arguments, const std::string& programFolder,
                                  const EnvironmentLookup& environment, std::ostream& out,
                                  TVMOListeProfils& profileList) {
    const ConsoleOrder order = ReadConsoleOrder(arguments, vcl::Now());
    ConsoleStart start;
    // Help, version and the profile list all count as answered; only a recording order leaves
    // Answered false.
    start.Answered = order.Action != ConsoleAction::Record;
    if (order.Action == ConsoleAction::Help) out << OptionUsage();
    if (order.Action == ConsoleAction::Version) out << "velmora-recorder " VELMORA_PRODUCT_VERSION_TEXT "\n";
    if (order.Action == ConsoleAction::Help || order.Action == ConsoleAction::Version) return start;

    const std::optional<ProfilesFile> profiles = LocateProfiles(order, programFolder, environment);
    out << ProfilesLine(profiles) << '\n';
    // The listing reads into a list of its own, so the caller's list stays unloaded.
    if (order.Action == ConsoleAction::ListProfiles) {
        TVMOListeProfils list;
        Load(list, profiles);
        ListProfiles(list, out);
        return start;
    }
    Load(profileList, profiles);
    start.Order = order.Recording;
    const TVMOProfil* profile = FindProfileNamed(profileList, start.Order.ProfileName);
    // The chain in UTF-8, as the file name put into it.
    const std::string chain = profile ? profile->BuildSoutChain() : TVMOListeProfils::DefaultSoutChain;
    start.Chain = platform::Windows1252ToUtf8(chain);
    // The chain is composed in UTF-8, so the UTF-8 file name goes in without conversion.
    start.OptionLines = ComposeOptionText(start.Chain, start.Order.FileName, start.Order.RtpPort);
    if (!start.Order.ProfileName.empty() && !profile)
        start.Warning = "Profil \xC2\xAB " + start.Order.ProfileName +
                        " \xC2\xBB introuvable : la cha\xC3\xAEne par d\xC3\xA9" "faut est utilis\xC3\xA9" "e.";
    return start;
}
