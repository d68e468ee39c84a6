/*
 * Turns a person's request into planned recordings. ChooseRule builds the rule from the request
 * and the stored settings. Record or RecordProgramme then either plans a single airing (by channel
 * and times, the next airing of a guide title, or a programme id) or stores a rule for every
 * airing and expands it. When a rule already exists for the title and channel, the request is
 * refused or, with Replace, that rule is changed and nothing is planned. Planning runs in an
 * immediate transaction that is left uncommitted, and so rolled back, when the airing asked was
 * planned already; afterwards the added recordings that give way to others are noted.
 */
#include "scheduler/usecases/Record.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "common/TimeText.h"
#include "scheduler/store/ChannelStore.h"
#include "scheduler/planning/Conflicts.h"
#include "scheduler/readers/TextFolding.h"
#include "scheduler/store/FileNames.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/GuideViews.h"
#include "scheduler/planning/ProfileContainer.h"
#include "scheduler/planning/RecorderCheck.h"
#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/readers/TimeDisplay.h"
#include "scheduler/store/ValueChecks.h"
#include "scheduler/usecases/ChannelNamed.h"
#include "scheduler/store/RecordingKeeping.h"
#include "scheduler/usecases/Refusal.h"
#include "scheduler/usecases/RuleExists.h"

namespace schedule {

namespace {

// A time of day alone is read as its next coming, which may be the next day: said so.
WrittenTime ReadTime(const std::string& text, const char* option, TimePoint reference, std::vector<Message>& notes) {
    // RequireWhen reads the text against the reference. A time of day alone that lands on another
    // local date than the reference gets a note: for example, 01:00 read at 23:00 becomes the next
    // day.
    const WrittenTime written = RequireWhen(option, text, reference);
    if (written.TimeOfDayAlone && !SameLocalDate(written.When, reference))
        notes.push_back({"note.taken-as-next-day",
                         {{"option", option}, {"value", text}, {"when", FormatLocalPattern(written.When, "%a %Y-%m-%d %H:%M")}}});
    return written;
}

// The broadcast ordered by channel and times, as an airing of its own.
Airing ManualAiring(SQLite::Database& database, const AddRequest& request, TimePoint now, std::vector<Message>& notes) {
    // Exactly one of Stop and Duration must be set. The equality holds when both are empty or both
    // are given, and either case is refused, as is a missing channel or start.
    if (request.Channel.empty() || request.Start.empty() || (request.Stop.empty() == request.Duration.empty()))
        throw Refusal(RefusalKind::Invalid, {"refusal.add-needs-times"});
    Airing airing;
    const StoredChannel channel = RequireChannel(database, request.Channel);
    airing.ChannelId = channel.Id;
    airing.ChannelName = channel.Entry.Name;
    // Without a title, the recording is named after its channel.
    airing.Title = request.Title.empty() ? channel.Entry.Name : request.Title;
    airing.Start = ReadTime(request.Start, "--start", now, notes).When;
    if (!request.Stop.empty()) {
        // The stop is read against the start, not now, so a time alone falls after the start: a
        // start at 23:00 with a stop of 01:00 gives 01:00 the next day, with a note.
        const WrittenTime stop = ReadTime(request.Stop, "--stop", airing.Start, notes);
        RequireStopDateWhenFar("--stop", request.Stop, stop, airing.Start);
        airing.Stop = stop.When;
    } else {
        auto span = ParseSpan(request.Duration);
        if (!span)
            throw Refusal(RefusalKind::Invalid, {"refusal.duration-unreadable", {{"duration", request.Duration}}});
        // The sum of start and span is checked by RequireSaneTime, which names it in its message
        // by the option and the duration as written.
        airing.Stop = RequireSaneTime("--duration \"" + request.Duration + "\"", airing.Start + *span);
    }
    // A stop equal to the start is refused here as well.
    if (airing.Stop <= airing.Start)
        throw Refusal(RefusalKind::Invalid, {"refusal.stop-not-after-start",
                                             {{"stop", FormatLocalMinutes(airing.Stop)}, {"start", FormatLocalMinutes(airing.Start)}}});
    // A long window written with its dates is taken, and said, in case a date was a slip.
    if (airing.Stop - airing.Start > timetext::kLongestWindowWithoutDate)
        notes.push_back({"note.long-window",
                         {{"span", FormatSpanText(airing.Stop - airing.Start)},
                          {"start", FormatLocalPattern(airing.Start, "%a %Y-%m-%d %H:%M")},
                          {"stop", FormatLocalPattern(airing.Stop, "%a %Y-%m-%d %H:%M")}}});
    return airing;
}

// The guide's channels that list the title but are linked to no channel of the list.
std::string UnlinkedGuideChannel(SQLite::Database& database, const std::string& title, TimePoint now) {
    // The title is matched on its folded key, and only programmes not yet over are counted. One
    // guide channel id is enough for the refusal's message, and an empty answer means there is
    // none.
    SQLite::Statement query(database,
                            "SELECT g.xmltv_id FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
                            "WHERE p.title_key = :title_key AND p.stop > :now AND g.channel_id IS NULL LIMIT 1");
    query.bind(":title_key", FoldCase(title));
    query.bind(":now", ToUnix(now));
    return query.executeStep() ? query.getColumn("xmltv_id").getString() : "";
}

// The guide's title a person means: the one written, when the guide has it in any case,
// else the one title that a search's folding (case and accents) finds in what was written.
std::string GuideTitleMeant(SQLite::Database& database, const std::string& written, TimePoint now) {
    // A title that FirstAiring finds on any channel among the airings to come is kept exactly as
    // written.
    if (FirstAiring(database, written, std::nullopt, now)) return written;
    constexpr size_t kCandidatesNamed = 10;
    // One more title than can be named is asked for, so the refusal can tell that there are more:
    // with 11 answers, 10 are quoted and ", ..." follows.
    const std::vector<std::string> titles = TitlesNamed(database, written, now, kCandidatesNamed + 1);
    // When nothing is found, the written title stays, and NextAiring later refuses it in the
    // person's own words.
    if (titles.empty()) return written;
    if (titles.size() == 1) return titles.front();
    std::string named;
    for (size_t i = 0; i < std::min(titles.size(), kCandidatesNamed); ++i)
        named += (named.empty() ? "\"" : ", \"") + titles[i] + "\"";
    if (titles.size() > kCandidatesNamed) named += ", ...";
    throw Refusal(RefusalKind::Invalid, {"refusal.names-several-titles", {{"written", written}, {"titles", named}}});
}

// The next airing of the guide title, on the channel named if one is.
Airing NextAiring(SQLite::Database& database, const AddRequest& request, TimePoint now) {
    const std::optional<int64_t> channel =
        request.Channel.empty() ? std::nullopt : std::optional(RequireChannel(database, request.Channel).Id);
    if (std::optional<Airing> first = FirstAiring(database, request.GuideTitle, channel, now)) return *first;
    // Before refusing, the guide is checked for the title on a channel without a link, so the
    // refusal can name that guide channel instead of saying that nothing airs. This search does
    // not look at the channel asked for.
    if (const std::string unlinked = UnlinkedGuideChannel(database, request.GuideTitle, now); !unlinked.empty())
        throw Refusal(RefusalKind::NotFound,
                      {"refusal.airs-on-unlinked-channel", {{"title", request.GuideTitle}, {"guide-channel", unlinked}}});
    throw Refusal(RefusalKind::NotFound, {"refusal.no-airing-to-come", {{"title", request.GuideTitle}}});
}

void RefuseWhatTheRecorderRefuses(const Recording& recording, TimePoint now) {
    // The recorder is checked as it would be launched: at the window's start, or now when that
    // start has passed, for the time left until the window stops. For example, a window from 20:00
    // to 21:00 checked at 20:15 gives a 45-minute order.
    const TimePoint launch = std::max(now, recording.WindowStart());
    const RecorderOrder order{recording.Address, recording.File, recording.Title, recording.ChannelName,
                              recording.Profile, recording.ProfilesFile, recording.WindowStop() - launch};
    if (auto refusal = RecorderRefusal(order, launch))
        throw Refusal(RefusalKind::Invalid, {"refusal.recorder-would-refuse", {{"reason", *refusal}}});
}

// One airing as the rule wants it, in the caller's transaction; nothing when it is planned already.
void RecordAiring(SQLite::Database& database, const Airing& airing, const AddRequest& request, TimePoint now,
                  RecordOutcome& outcome) {
    const SeriesRule& rule = outcome.Choice.Rule;
    // An airing whose stop plus the rule's post padding is at or before now is refused, while one
    // already under way is still taken.
    if (airing.Stop + rule.Post <= now) throw Refusal(RefusalKind::Invalid, {"refusal.ends-in-the-past"});
    RecordingWriter writer(database);
    RecordingPlan plan = PlanForAiring(writer, airing, rule);
    // Only a plan with an origin can be found planned already. When it is found, Planned is set,
    // nothing is added, and the caller returns without committing.
    if (plan.Origin)
        if (const auto planned = writer.PlannedFrom(*plan.Origin)) {
            outcome.Planned = PlannedAlready{*planned, airing.Title, airing.Start};
            return;
        }
    // The priority is the request's, set on the plan after PlanForAiring has built it.
    plan.Priority = request.Priority;
    outcome.Added.push_back(*writer.Insert(plan));
    // The recording is inserted before the recorder check, so the check reads it as stored. A
    // refusal then throws inside the caller's transaction, which is never committed, so the insert
    // does not stay.
    NoteEpisode(database, outcome.Added.back(), airing);
    // A rule's keeping in days is set on the new recording itself, not as forever.
    if (rule.KeepDays) SetRecordingKeeping(database, outcome.Added.back(), false, rule.KeepDays);
    RefuseWhatTheRecorderRefuses(*FindRecording(database, outcome.Added.back()), now);
}

void NoteWhoGivesWay(SQLite::Database& database, TimePoint now, RecordOutcome& outcome) {
    // The set covers all recordings and is computed after the commit; only those this request
    // added are copied into GivingWay.
    const std::set<int64_t> givingWay = RecordingsThatGiveWay(database, now);
    for (int64_t id : outcome.Added)
        if (givingWay.count(id)) outcome.GivingWay.insert(id);
}

// A second rule for a title and channel is never made without a word: the rule already
// there takes the request's choices when it says Replace, else the request is refused.
// Returns the rule changed, if any.
std::optional<int64_t> ReplaceRuleThere(SQLite::Database& database, const AddRequest& request, const SeriesRule& rule,
                                        const std::string& channelName, TimePoint now) {
    // Whether a channel was named and whether the rule already there records new episodes only
    // together pick one of four refusal messages.
    const std::optional<ExistingRule> existing = RuleForTitle(database, rule.Title, rule.ChannelId);
    if (!existing) return std::nullopt;
    if (!request.Replace)
        throw RuleExists(*existing, {channelName.empty() ? (existing->NewOnly ? "refusal.rule-records-each-new-everywhere"
                                                                              : "refusal.rule-records-every-airing-everywhere")
                                                         : (existing->NewOnly ? "refusal.rule-records-each-new"
                                                                              : "refusal.rule-records-every-airing"),
                                     {{"id", std::to_string(existing->Id)}, {"title", existing->Title}, {"channel", channelName}}});
    // Only the padding, the profile and its extension, the new-only choice and the keeping are
    // passed on to the rule already there.
    SeriesChange change;
    change.Pre = rule.Pre;
    change.Post = rule.Post;
    change.Profile = RuleProfile{rule.Profile, rule.Extension};
    change.NewOnly = rule.NewOnly;
    // An unset keeping count or number of days is passed as 0.
    change.KeepCount = rule.KeepCount.value_or(0);
    change.KeepDays = rule.KeepDays.value_or(0);
    ChangeSeries(database, existing->Id, change, now);
    return existing->Id;
}

}  // namespace

RuleChoice ChooseRule(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment) {
    // The profiles file is looked for from the one named, the recorder's folder and the
    // environment. An unset profile falls back to the default-profile setting.
    const std::optional<std::string> profilesFile =
        FindProfilesFile(request.ProfilesFile, RecorderFolder(request.Recorder, environment), environment);
    const std::string profileName = request.Profile.value_or(ReadSetting(database, "default-profile"));
    const ProfileChoice profile = ChooseProfile(profilesFile, profileName);
    // A folder given as empty counts as none, and the stored recordings folder is used instead.
    std::string folder = request.Folder.value_or("");
    // The folder is made absolute and normalised when the rule is built below, so a relative one
    // is taken against the current directory at the time of the request.
    if (folder.empty()) folder = RecordingsFolder(database, environment);
    const std::string pattern = request.NamePattern.value_or(ReadSetting(database, "name-pattern"));
    // The name pattern is checked before the rule is built, and its problem text becomes the
    // refusal's message unchanged.
    if (auto problem = NamePatternProblem(pattern)) throw Refusal(RefusalKind::Invalid, Verbatim(*problem));
    // Each padding comes from the request or from its setting, and RequirePadding checks it under
    // the option's or the setting's name.
    const auto minutesOf = [&database](const std::optional<int64_t>& given, const char* option, const char* setting) {
        return given ? RequirePadding(option, *given) : RequirePadding(setting, ReadNumberSetting(database, setting));
    };
    // Only a file named here goes to the recorder: the recorder writes its profiles
    // back, and the system's file is not the user's to write.
    SeriesRule rule{request.GuideTitle,
                    std::nullopt,
                    profileName,
                    request.ProfilesFile.empty() ? "" : std::filesystem::absolute(request.ProfilesFile).string(),
                    minutesOf(request.PreMinutes, "pre", "default-pre"),
                    minutesOf(request.PostMinutes, "post", "default-post"),
                    std::filesystem::absolute(folder).lexically_normal().string(),
                    pattern,
                    profile.Extension,
                    request.NewOnly};
    // Keeping counts and days under 1 are refused, each with its own message, before they are
    // copied onto the rule.
    if (request.KeepCount && *request.KeepCount < 1) throw Refusal(RefusalKind::Invalid, {"refusal.keep-one-or-more"});
    if (request.KeepDays && *request.KeepDays < 1) throw Refusal(RefusalKind::Invalid, {"refusal.keep-days-one-or-more"});
    rule.KeepCount = request.KeepCount;
    rule.KeepDays = request.KeepDays;
    // ProfileKnown is true when the profile name is empty, since it names nothing to find, or when
    // ChooseProfile found that profile.
    return {std::move(rule), profileName.empty() || profile.Known, profilesFile};
}

RecordOutcome Record(SQLite::Database& database, const AddRequest& asked, const EnvironmentLookup& environment,
                     TimePoint now) {
    // A copy is made so the title can be replaced by the guide title it means without changing the
    // caller's request.
    AddRequest request = asked;
    if (!request.GuideTitle.empty()) request.GuideTitle = GuideTitleMeant(database, request.GuideTitle, now);
    RecordOutcome outcome{ChooseRule(database, request, environment), {}, {}, {}, {}, {}};
    // Every without a guide title has no effect: channel and times then plan one manual airing.
    const bool every = !request.GuideTitle.empty() && request.Every;
    // The rule gets a channel only when one is named; otherwise its ChannelId stays unset.
    if (every && !request.Channel.empty()) outcome.Choice.Rule.ChannelId = RequireChannel(database, request.Channel).Id;
    if (every) {
        // The check for an existing rule comes before the transaction; a replaced rule returns at
        // once, and Record adds nothing itself.
        outcome.Replaced = ReplaceRuleThere(database, request, outcome.Choice.Rule, request.Channel, now);
        if (outcome.Replaced) return outcome;
    }
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    if (!every) {
        const Airing airing = request.GuideTitle.empty() ? ManualAiring(database, request, now, outcome.Notes)
                                                         : NextAiring(database, request, now);
        RecordAiring(database, airing, request, now, outcome);
        if (outcome.Planned) return outcome;
    } else {
        // Inserting the rule and expanding it share the transaction, so a failing expansion leaves
        // no rule behind.
        InsertSeries(database, outcome.Choice.Rule);
        outcome.Added = ExpandSeries(database, now);
    }
    transaction.commit();
    // This runs after the commit, so the check sees the new recordings among the others.
    NoteWhoGivesWay(database, now, outcome);
    return outcome;
}

RecordOutcome RecordProgramme(SQLite::Database& database, int64_t programmeId, bool every, const AddRequest& request,
                              const EnvironmentLookup& environment, TimePoint now) {
    // Unlike Record, the guide title is not resolved here; with every set, the programme's airing
    // gives the title and channel.
    RecordOutcome outcome{ChooseRule(database, request, environment), {}, {}, {}, {}, {}};
    const std::optional<Airing> airing = FindAiring(database, programmeId);
    if (!airing)
        throw Refusal(RefusalKind::NotFound, {"refusal.no-programme", {{"id", std::to_string(programmeId)}}});
    if (every) {
        // The rule takes the airing's exact title and its channel, so it covers that one channel.
        outcome.Choice.Rule.Title = airing->Title;
        outcome.Choice.Rule.ChannelId = airing->ChannelId;
        outcome.Replaced = ReplaceRuleThere(database, request, outcome.Choice.Rule, airing->ChannelName, now);
        if (outcome.Replaced) return outcome;
    }
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    if (every) {
        InsertSeries(database, outcome.Choice.Rule);
        outcome.Added = ExpandSeries(database, now);
    } else {
        // As in Record, an airing planned already returns before the commit, so the transaction is
        // rolled back.
        RecordAiring(database, *airing, request, now, outcome);
        if (outcome.Planned) return outcome;
    }
    transaction.commit();
    NoteWhoGivesWay(database, now, outcome);
    return outcome;
}

}  // namespace schedule
