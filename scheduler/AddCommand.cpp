// add: a recording by channel and times, or by title from the guide.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "common/TimeText.h"
#include "scheduler/ChannelStore.h"
#include "scheduler/Commands.h"
#include "scheduler/Conflicts.h"
#include "scheduler/FileNames.h"
#include "scheduler/GuideStore.h"
#include "scheduler/ProfileContainer.h"
#include "scheduler/RecorderCheck.h"
#include "scheduler/RecorderCommand.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/SeriesStore.h"
#include "scheduler/Settings.h"
#include "scheduler/TerminalText.h"
#include "scheduler/TimeDisplay.h"
#include "scheduler/ValueChecks.h"

namespace schedule {

namespace {

// FindChannel tries the exact name, then the case-folded name, then the tvg-id; the error points
// the user to the channel list.
StoredChannel RequireChannel(SQLite::Database& database, const std::string& name) {
    auto channel = FindChannel(database, name);
    if (!channel) throw CommandError("no channel \"" + name + "\" (see: velmora-schedule channels list)");
    return *channel;
}

// A time of day alone is read as its next coming, which may be the next day: said so.
WrittenTime ReadTime(const std::string& text, const char* option, TimePoint reference, std::vector<std::string>& notes) {
    // The reference decides what a bare time of day means. For --stop it is the start, so a start
    // at 23:00 and a stop at 01:00 give a stop on the next day, and a note says so.
    const WrittenTime written = RequireWhen(option, text, reference);
    if (written.TimeOfDayAlone && !SameLocalDate(written.When, reference))
        notes.push_back(std::string(option) + " " + text + " is taken as the next day: " +
                        FormatLocalPattern(written.When, "%a %Y-%m-%d %H:%M"));
    return written;
}

// The broadcast ordered by channel and times, as an airing of its own.
Airing ManualAiring(SQLite::Database& database, const AddRequest& request, TimePoint now, std::vector<std::string>& notes) {
    // The equality holds when both --stop and --duration are given or neither is, and both cases
    // are refused.
    if (request.Channel.empty() || request.Start.empty() || (request.Stop.empty() == request.Duration.empty()))
        throw CommandError("add needs --channel, --start and either --stop or --duration (or --guide TITLE)");
    Airing airing;
    const StoredChannel channel = RequireChannel(database, request.Channel);
    airing.ChannelId = channel.Id;
    airing.ChannelName = channel.Entry.Name;
    // With no title given, the recording takes the channel's name.
    airing.Title = request.Title.empty() ? channel.Entry.Name : request.Title;
    airing.Start = ReadTime(request.Start, "--start", now, notes).When;
    if (!request.Stop.empty()) {
        const WrittenTime stop = ReadTime(request.Stop, "--stop", airing.Start, notes);
        RequireStopDateWhenFar("--stop", request.Stop, stop, airing.Start);
        airing.Stop = stop.When;
    } else {
        auto span = ParseSpan(request.Duration);
        if (!span) throw CommandError("--duration \"" + request.Duration + "\": expected a span such as 90s, 45m or 1h30m");
        // The sum is checked by RequireSaneTime, under the option's name, before it is used.
        airing.Stop = RequireSaneTime("--duration \"" + request.Duration + "\"", airing.Start + *span);
    }
    // A stop equal to the start is refused as well, so every manual recording lasts at least some
    // time.
    if (airing.Stop <= airing.Start)
        throw CommandError("the stop (" + FormatLocalMinutes(airing.Stop) + ") is not after the start (" +
                           FormatLocalMinutes(airing.Start) + ")");
    // A long window written with its dates is taken, and said, in case a date was a slip.
    if (airing.Stop - airing.Start > timetext::kLongestWindowWithoutDate)
        notes.push_back("the recording lasts " + FormatSpanText(airing.Stop - airing.Start) + ", from " +
                        FormatLocalPattern(airing.Start, "%a %Y-%m-%d %H:%M") + " to " +
                        FormatLocalPattern(airing.Stop, "%a %Y-%m-%d %H:%M"));
    return airing;
}

// The guide's channels that list the title but are linked to no channel of the list.
std::string UnlinkedGuideChannel(SQLite::Database& database, const std::string& title, TimePoint now) {
    // Finds a guide channel with no linked channel that still has an airing of the title to come.
    // The title matches without regard to ASCII case.
    SQLite::Statement query(database,
                            "SELECT g.xmltv_id FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
                            "WHERE p.title = :title COLLATE NOCASE AND p.stop > :now AND g.channel_id IS NULL LIMIT 1");
    query.bind(":title", title);
    query.bind(":now", ToUnix(now));
    // An empty result means no unlinked guide channel lists the title.
    return query.executeStep() ? query.getColumn("xmltv_id").getString() : "";
}

// The next airing of the guide title, on the channel named if one is.
Airing NextAiring(SQLite::Database& database, const AddRequest& request, TimePoint now) {
    // A named channel must exist before the guide is searched, so a wrong name fails as such and
    // not as "no airing".
    const std::optional<int64_t> channel =
        request.Channel.empty() ? std::nullopt : std::optional(RequireChannel(database, request.Channel).Id);
    // The guide is searched first; the unlinked-channel check only explains why nothing was found.
    if (std::optional<Airing> first = FirstAiring(database, request.GuideTitle, channel, now)) return *first;
    if (const std::string unlinked = UnlinkedGuideChannel(database, request.GuideTitle, now); !unlinked.empty())
        throw CommandError("\"" + request.GuideTitle + "\" airs on the guide's channel \"" + unlinked +
                           "\", which is linked to no channel of the list (give a channel its tvg-id, see: "
                           "velmora-schedule channels list)");
    throw CommandError("no airing of \"" + request.GuideTitle + "\" to come in the guide");
}

void RefuseWhatTheRecorderRefuses(const Recording& recording, TimePoint now) {
    // The recorder starts either now or at the window's start, whichever is later, and its
    // duration runs from there: a window of 20:00 to 21:00 added at 20:15 gives a 45-minute order.
    const TimePoint launch = std::max(now, recording.WindowStart());
    const RecorderOrder order{recording.Address, recording.File, recording.Title, recording.ChannelName,
                              recording.Profile, recording.ProfilesFile, recording.WindowStop() - launch};
    // This is called before the commit, so the throw rolls back the recording just inserted.
    if (auto refusal = RecorderRefusal(order, launch)) throw CommandError("the recorder would refuse this recording: " + *refusal);
}

void Report(std::ostream& out, const Recording& recording, TimePoint now) {
    // Channel, title and file go through EscapedControls before they reach the terminal; the
    // episode label is printed only when there is one.
    out << "added #" << recording.Id << ": " << EscapedControls(recording.ChannelName) << " - "
        << EscapedControls(recording.Title) << (recording.EpisodeLabel.empty() ? "" : " " + recording.EpisodeLabel) << ", " << FormatNearNow(recording.Start, now) << " to "
        << FormatNearNow(recording.Stop, now) << "\n    " << EscapedControls(recording.File) << '\n';
}

}  // namespace

SeriesRule RuleFor(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                   std::ostream& warnings) {
    // An explicit --profiles file comes first; otherwise the file is searched from the recorder's
    // folder and the environment.
    const std::optional<std::string> profilesFile = FindProfilesFile(request.ProfilesFile, RecorderFolder(request.Recorder, environment), environment);
    const std::string profileName = request.Profile.value_or(ReadSetting(database, "default-profile"));
    const ProfileChoice profile = ChooseProfile(profilesFile, profileName);
    // An unknown profile only warns, because the recording can still go ahead with the recorder's
    // default chain.
    if (!profileName.empty() && !profile.Known)
        warnings << "warning: no profile \"" << profileName << "\" in " << profilesFile.value_or("any profiles file")
                 << ": the recorder will use its default chain\n";
    std::string folder = request.Folder.value_or(ReadSetting(database, "folder"));
    // An empty folder, whether given or taken from the settings, falls back to the default videos
    // folder.
    if (folder.empty()) folder = DefaultVideosFolder(environment);
    const std::string pattern = request.NamePattern.value_or(ReadSetting(database, "name-pattern"));
    // A bad name pattern is refused before any transaction opens, so nothing has been written.
    if (auto problem = NamePatternProblem(pattern)) throw CommandError(*problem);
    // A padding comes from its option when given, otherwise from its setting, and is validated
    // under the matching name.
    const auto minutesOf = [&database](const std::optional<int64_t>& given, const char* option, const char* setting) {
        return given ? RequirePadding(option, *given) : RequirePadding(setting, ReadNumberSetting(database, setting));
    };
    // Only a file named here goes to the recorder: the recorder writes its profiles
    // back, and the system's file is not the user's to write.
    return {request.GuideTitle,
            std::nullopt,
            profileName,
            request.ProfilesFile.empty() ? "" : std::filesystem::absolute(request.ProfilesFile).string(),
            minutesOf(request.PreMinutes, "pre", "default-pre"),
            minutesOf(request.PostMinutes, "post", "default-post"),
            std::filesystem::absolute(folder).lexically_normal().string(),
            pattern,
            profile.Extension,
            request.NewOnly};
}

void AddCommand(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                std::ostream& out, std::ostream& warnings) {
    // A single reading of the clock serves every check and every report of this command.
    const TimePoint now = Now();
    SeriesRule rule = RuleFor(database, request, environment, warnings);
    std::vector<int64_t> added;
    std::vector<std::string> notes;

    // An IMMEDIATE transaction takes the write lock at once, so no other writer can plan the same
    // airing between the check below and the insert.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    RecordingWriter writer(database);
    // A single recording is made unless a guide title is given with --every, which stores a series
    // rule instead.
    if (request.GuideTitle.empty() || !request.Every) {
        const Airing airing = request.GuideTitle.empty() ? ManualAiring(database, request, now, notes)
                                                         : NextAiring(database, request, now);
        // The post padding counts: the recording is refused only when even its padded end is
        // already past.
        if (airing.Stop + rule.Post <= now) throw CommandError("the recording would end in the past");
        RecordingPlan plan = PlanForAiring(writer, airing, rule);
        // An airing that is already planned is reported and nothing is added; returning without a
        // commit rolls the transaction back.
        if (plan.Origin)
            if (const auto planned = writer.PlannedFrom(*plan.Origin)) {
                out << "already planned: #" << *planned << " records that airing of \"" << EscapedControls(airing.Title)
                    << "\" (" << FormatNearNow(airing.Start, now) << "); nothing added\n";
                return;
            }
        plan.Priority = request.Priority;
        added.push_back(*writer.Insert(plan));
        NoteEpisode(database, added.back(), airing);
        // Checked against the stored row, so the recorder sees the same values it will later get.
        RefuseWhatTheRecorderRefuses(*FindRecording(database, added.back()), now);
    } else {
        // A named channel limits the series to that channel; otherwise any channel's airings
        // match.
        if (!request.Channel.empty()) rule.ChannelId = RequireChannel(database, request.Channel).Id;
        InsertSeries(database, rule);
        // Expansion returns the ids of the recordings it has just added.
        added = ExpandSeries(database, now);
        out << (request.NewOnly ? "each new episode of \"" : "every airing of \"") << EscapedControls(request.GuideTitle)
            << "\" will be recorded, also those of guides imported later\n";
    }
    transaction.commit();

    // Notes are printed only after the commit, so a refused add prints none.
    for (const std::string& note : notes) out << "note: " << note << '\n';
    // Read back by id, one prepared statement for all: a rule may add thousands, the schedule hold far more.
    ForEachRecordingOf(database, added, [&out, now](const Recording& recording) { Report(out, recording, now); });
    // For a single recording, added always holds one id, so this message can only follow a series
    // rule.
    if (added.empty()) out << "no airing to come in the guide yet (or each is already planned)\n";
    // Conflicts are computed over the whole schedule after the commit, so recordings already
    // planned count too.
    const std::set<int64_t> givingWay = RecordingsThatGiveWay(database, now);
    for (int64_t id : added)
        if (givingWay.count(id))
            out << "conflict: #" << id << " gives way: more than " << ReadSetting(database, "max-parallel")
                << " recordings at once (config max-parallel), and those added earlier or with a higher priority "
                   "go first; see velmora-schedule list\n";
}

void PriorityCommand(SQLite::Database& database, int64_t id, int64_t priority, std::ostream& out) {
    // SetPriority returns false when no recording has this id.
    if (!SetPriority(database, id, priority)) throw CommandError("no recording #" + std::to_string(id));
    out << "#" << id << " has the priority " << priority << '\n';
    // A new priority does not always settle a conflict, which is reported again here.
    if (RecordingsThatGiveWay(database, Now()).count(id)) out << "conflict: #" << id << " still gives way\n";
}

}  // namespace schedule
