// add: a recording by channel and times, or by title from the guide.
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "scheduler/ChannelStore.h"
#include "scheduler/Commands.h"
#include "scheduler/Conflicts.h"
#include "scheduler/FileNames.h"
#include "scheduler/GuideStore.h"
#include "scheduler/ProfileContainer.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/SeriesStore.h"

namespace schedule {

namespace {

// Where and how the files of a request are named.
struct Naming {
    std::string Folder, Pattern, Extension, ProfilesFile;
};

Naming NamingFor(const AddRequest& request, const EnvironmentLookup& environment, std::ostream& warnings) {
    const std::optional<std::string> profilesFile = FindProfilesFile(request.ProfilesFile, environment);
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
                           "\": expected YYYY-MM-DD HH:MM[:SS], HH:MM[:SS], now or +SPAN (90s, 45m, 1h30m)");
    return *when;
}

RecordingPlan ManualPlan(SQLite::Database& database, const AddRequest& request, TimePoint now) {
    if (request.Channel.empty() || request.Start.empty() || (request.Stop.empty() == request.Duration.empty()))
        throw CommandError("add needs --channel, --start and either --stop or --duration (or --guide TITLE)");
    RecordingPlan plan;
    const StoredChannel channel = RequireChannel(database, request.Channel);
    plan.ChannelId = channel.Id;
    plan.Title = request.Title.empty() ? channel.Entry.Name : request.Title;
    plan.Start = RequireWhen(request.Start, "--start", now);
    if (!request.Stop.empty()) {
        plan.Stop = RequireWhen(request.Stop, "--stop", plan.Start);
    } else {
        auto span = ParseSpan(request.Duration);
        if (!span) throw CommandError("--duration \"" + request.Duration + "\": expected a span such as 90s, 45m or 1h30m");
        plan.Stop = plan.Start + *span;
    }
    if (plan.Stop <= plan.Start) throw CommandError("the recording stops before it starts");
    return plan;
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
    const std::chrono::seconds pre = std::chrono::minutes(request.PreMinutes);
    const std::chrono::seconds post = std::chrono::minutes(request.PostMinutes);
    std::vector<int64_t> added;

    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    if (request.GuideTitle.empty() || !request.Every) {
        RecordingPlan plan;
        std::string channelName;
        if (request.GuideTitle.empty()) {
            plan = ManualPlan(database, request, now);
            channelName = FindChannel(database, request.Channel)->Entry.Name;
        } else {
            const std::optional<int64_t> channel =
                request.Channel.empty() ? std::nullopt : std::optional(RequireChannel(database, request.Channel).Id);
            const std::vector<Airing> airings = FindAirings(database, request.GuideTitle, channel, now);
            if (airings.empty()) throw CommandError("no airing of \"" + request.GuideTitle + "\" to come in the guide");
            plan.ChannelId = airings.front().ChannelId;
            plan.Title = airings.front().Title;
            plan.Start = airings.front().Start;
            plan.Stop = airings.front().Stop;
            channelName = airings.front().ChannelName;
        }
        plan.Pre = pre;
        plan.Post = post;
        if (plan.Stop + post <= now) throw CommandError("the recording would end in the past");
        plan.Profile = request.Profile;
        plan.ProfilesFile = naming.ProfilesFile;
        const std::string name = FileNameFromPattern(naming.Pattern, channelName, plan.Title, plan.Start, naming.Extension);
        plan.File = UnusedFileName(database, (std::filesystem::path(naming.Folder) / name).string());
        added.push_back(*InsertRecording(database, plan));
    } else {
        SeriesRule rule{request.GuideTitle, std::nullopt, request.Profile, naming.ProfilesFile, pre, post,
                        naming.Folder, naming.Pattern, naming.Extension};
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
