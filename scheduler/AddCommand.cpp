// add: a recording by channel and times, or by title from the guide.
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "scheduler/ChannelStore.h"
#include "scheduler/Commands.h"
#include "scheduler/Conflicts.h"
#include "scheduler/FileNames.h"
#include "scheduler/GuideStore.h"
#include "scheduler/ProfileContainer.h"
#include "scheduler/RecorderCommand.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/SeriesStore.h"

namespace schedule {

namespace {

// Where and how the files of a request are named.
struct Naming {
    std::string Folder, Pattern, Extension, ProfilesFile;
};

Naming NamingFor(const AddRequest& request, const EnvironmentLookup& environment, std::ostream& warnings) {
    const std::optional<std::string> profilesFile =
        FindProfilesFile(request.ProfilesFile, RecorderFolder(request.Recorder, environment), environment);
    const ProfileChoice profile = ChooseProfile(profilesFile, request.Profile);
    if (!request.Profile.empty() && !profile.Known)
        warnings << "warning: no profile \"" << request.Profile << "\" in "
                 << profilesFile.value_or("any profiles file") << ": the recorder will use its default chain\n";
    const std::string folder = request.Folder.empty() ? DefaultVideosFolder(environment) : request.Folder;
    // Only a file named here goes to the recorder: the recorder writes its profiles
    // back, and the system's file is not the user's to write.
    return {std::filesystem::absolute(folder).lexically_normal().string(),
            request.NamePattern.empty() ? kDefaultNamePattern : request.NamePattern, profile.Extension,
            request.ProfilesFile.empty() ? "" : std::filesystem::absolute(request.ProfilesFile).string()};
}

StoredChannel RequireChannel(SQLite::Database& database, const std::string& name) {
    auto channel = FindChannel(database, name);
    if (!channel) throw CommandError("no channel \"" + name + "\" (see: velmora-schedule channels list)");
    return *channel;
}

TimePoint RequireWhen(const std::string& text, const char* option, TimePoint reference) {
    auto when = ParseWhen(text, reference);
    if (!when)
        throw CommandError(std::string(option) + " \"" + text +
                           "\": expected YYYY-MM-DD HH:MM[:SS][±HH:MM|Z], HH:MM[:SS], now or +SPAN (90s, 45m, 1h30m)");
    return *when;
}

// The broadcast ordered by channel and times, as an airing of its own.
Airing ManualAiring(SQLite::Database& database, const AddRequest& request, TimePoint now) {
    if (request.Channel.empty() || request.Start.empty() || (request.Stop.empty() == request.Duration.empty()))
        throw CommandError("add needs --channel, --start and either --stop or --duration (or --guide TITLE)");
    Airing airing;
    const StoredChannel channel = RequireChannel(database, request.Channel);
    airing.ChannelId = channel.Id;
    airing.ChannelName = channel.Entry.Name;
    airing.Title = request.Title.empty() ? channel.Entry.Name : request.Title;
    airing.Start = RequireWhen(request.Start, "--start", now);
    if (!request.Stop.empty()) {
        airing.Stop = RequireWhen(request.Stop, "--stop", airing.Start);
    } else {
        auto span = ParseSpan(request.Duration);
        if (!span) throw CommandError("--duration \"" + request.Duration + "\": expected a span such as 90s, 45m or 1h30m");
        airing.Stop = airing.Start + *span;
    }
    if (airing.Stop <= airing.Start) throw CommandError("the recording stops before it starts");
    return airing;
}

// The next airing of the guide title, on the channel named if one is.
Airing NextAiring(SQLite::Database& database, const AddRequest& request, TimePoint now) {
    const std::optional<int64_t> channel =
        request.Channel.empty() ? std::nullopt : std::optional(RequireChannel(database, request.Channel).Id);
    const std::vector<Airing> airings = FindAirings(database, request.GuideTitle, channel, now);
    if (airings.empty()) throw CommandError("no airing of \"" + request.GuideTitle + "\" to come in the guide");
    return airings.front();
}

void Report(std::ostream& out, const Recording& recording) {
    out << "added #" << recording.Id << ": " << recording.ChannelName << " - " << recording.Title << ", "
        << FormatLocalMinutes(recording.Start) << " to " << FormatLocalPattern(recording.Stop, "%H:%M") << "\n    "
        << recording.File << '\n';
}

void WarnAboutConflicts(SQLite::Database& database, const std::vector<int64_t>& added, int maxParallel, TimePoint now,
                        std::ostream& warnings) {
    const std::set<int64_t> conflicts = FindConflicts(UpcomingWindows(ListRecordings(database), now), maxParallel);
    for (int64_t id : added)
        if (conflicts.count(id))
            warnings << "warning: #" << id << " overlaps other recordings: more than " << maxParallel
                     << " at once (--max-parallel); see velmora-schedule list\n";
}

}  // namespace

void AddCommand(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                std::ostream& out, std::ostream& warnings) {
    const TimePoint now = Now();
    const Naming naming = NamingFor(request, environment, warnings);
    // One recording is made as a rule would make it for its airing.
    SeriesRule rule{request.GuideTitle, std::nullopt, request.Profile, naming.ProfilesFile,
                    std::chrono::minutes(request.PreMinutes), std::chrono::minutes(request.PostMinutes), naming.Folder,
                    naming.Pattern, naming.Extension};
    std::vector<int64_t> added;

    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    if (request.GuideTitle.empty() || !request.Every) {
        const Airing airing =
            request.GuideTitle.empty() ? ManualAiring(database, request, now) : NextAiring(database, request, now);
        if (airing.Stop + rule.Post <= now) throw CommandError("the recording would end in the past");
        added.push_back(*InsertRecording(database, PlanForAiring(database, airing, rule)));
    } else {
        if (!request.Channel.empty()) rule.ChannelId = RequireChannel(database, request.Channel).Id;
        InsertSeries(database, rule);
        added = ExpandSeries(database, now);
        out << "every airing of \"" << request.GuideTitle << "\" will be recorded, also those of guides imported later\n";
    }
    transaction.commit();

    for (int64_t id : added) Report(out, *FindRecording(database, id));
    if (added.empty()) out << "no airing to come in the guide yet\n";
    WarnAboutConflicts(database, added, request.MaxParallel, now, warnings);
}

}  // namespace schedule
