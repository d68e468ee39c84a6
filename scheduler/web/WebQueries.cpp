/*
 * Builds the JSON answers of the page's API from a database connection the caller gives. Stored
 * channels, programmes, recordings, settings, sources and rules are turned into objects of plain
 * fields, with times as unix seconds and absent values as null. Changes are handed to the store
 * and use-case functions, and refusals made here are RequestError with an HTTP status. The guide
 * and the recordings list join further facts onto rows they already built. Planned recordings are
 * joined onto programmes by channel and start. File sizes and size samples are joined onto running
 * recordings through the caller's SizeSamples.
 */
#include "scheduler/web/WebQueries.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/DatabaseTrouble.h"
#include "scheduler/runner/FreeSpace.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/GuideViews.h"
#include "scheduler/readers/M3uReader.h"
#include "scheduler/texts/OutcomeText.h"
#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/runner/RecordingOutcome.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/readers/TextFolding.h"
#include "scheduler/texts/ImportText.h"
#include "scheduler/usecases/AiringStatus.h"
#include "scheduler/usecases/Imports.h"
#include "scheduler/usecases/Record.h"
#include "scheduler/usecases/Recordings.h"
#include "scheduler/usecases/Rules.h"
#include "scheduler/usecases/Settings.h"
#include "scheduler/usecases/Sources.h"

namespace schedule::web {

using nlohmann::json;

namespace {

// The fields shared by guide rows, search results and details. "stop" is null for a programme
// without an end.
json ProgrammeJson(const GuideProgramme& programme) {
    return {{"id", programme.Id},
            {"channelId", programme.ChannelId},
            {"start", ToUnix(programme.Start)},
            {"stop", programme.Stop ? json(ToUnix(*programme.Stop)) : json(nullptr)},
            {"title", programme.Title},
            {"subTitle", programme.SubTitle},
            {"episode", programme.Episode},
            {"categories", programme.Categories}};
}

// The error-code overload does not throw: a missing or unreadable file counts as 0 bytes, which
// the recordings list takes as no file.
int64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

}  // namespace

// The return after the switch covers an enum value outside the named cases.
int StatusOfRefusal(RefusalKind kind) {
    switch (kind) {
        case RefusalKind::NotFound: return 404;
        case RefusalKind::WrongState: return 409;
        case RefusalKind::Invalid:
        case RefusalKind::Unreadable: return 400;
    }
    return 400;
}

// Channels come first as rows. Programmes are then put into their channel's row, and recordings
// are marked onto the programme they start with.
json GuideBetween(SQLite::Database& database, TimePoint from, TimePoint to, TimePoint now, const LogoAddresses& logos) {
    // Every channel, those without a guide channel as rows without programmes.
    json channels = json::array();
    // Row indices rather than pointers, since pushing into `channels` can move its elements.
    std::map<int64_t, size_t> rowOfChannel;
    for (const StoredChannel& channel : ListChannels(database)) {
        rowOfChannel[channel.Id] = channels.size();
        const auto logo = logos.find(channel.Logo);
        channels.push_back({{"id", channel.Id},
                            {"name", channel.Entry.Name},
                            {"number", channel.Number},
                            {"logo", logo == logos.end() ? json(nullptr) : json(logo->second)},
                            {"guideId", channel.GuideId},
                            {"programmes", json::array()}});
    }
    // Starts at `to` and falls to the earliest start of any programme. A programme that began
    // before `from` thus still finds its recording: with from 1000 and a programme starting at
    // 800, recordings from 800 on are asked for.
    int64_t earliestStart = ToUnix(to);
    for (const GuideProgramme& programme : ProgrammesBetween(database, from, to)) {
        earliestStart = std::min(earliestStart, ToUnix(programme.Start));
        // at() raises std::out_of_range for a programme whose channel is not among the listed
        // ones.
        channels[rowOfChannel.at(programme.ChannelId)]["programmes"].push_back(ProgrammeJson(programme));
    }
    // A programme is planned when a recording of its channel starts when it does.
    std::map<std::pair<int64_t, int64_t>, json*> programmeAt;
    for (json& channel : channels) {
        json& programmes = channel["programmes"];
        // Sorting must come before taking the pointers, since it moves the programmes. Stable, so
        // programmes with equal starts keep their order.
        std::stable_sort(programmes.begin(), programmes.end(),
                         [](const json& a, const json& b) { return a["start"].get<int64_t>() < b["start"].get<int64_t>(); });
        // Two programmes of one channel with the same start share a key; only the last one gets
        // marked.
        for (json& programme : programmes)
            programmeAt[{programme["channelId"].get<int64_t>(), programme["start"].get<int64_t>()}] = &programme;
    }
    // Without any programme there is nothing to mark, and the recordings are not read.
    if (programmeAt.empty()) return {{"from", ToUnix(from)}, {"to", ToUnix(to)}, {"now", ToUnix(now)}, {"channels", std::move(channels)}};

    // Only the recordings that start within the day's programmes, found by their start.
    const std::set<int64_t> conflicts = RecordingsThatGiveWay(database, now);
    // Cancelled recordings are kept only when they carry a reason. Ordered by start and id, so
    // when two recordings match one programme, the later id's fields are the ones left.
    SQLite::Statement planned(database,
                              "SELECT id, channel_id, start, state FROM recordings "
                              "WHERE start >= :earliest AND start < :to AND stop > :from "
                              "AND (state <> :cancelled OR reason <> '') ORDER BY start, id");
    planned.bind(":earliest", earliestStart);
    planned.bind(":to", ToUnix(to));
    planned.bind(":from", ToUnix(from));
    planned.bind(":cancelled", std::string(StateName(RecordingState::Cancelled)));
    while (planned.executeStep()) {
        const auto found = programmeAt.find({planned.getColumn("channel_id").getInt64(), planned.getColumn("start").getInt64()});
        // A recording that starts with no programme of its channel is left out of the guide.
        if (found == programmeAt.end()) continue;
        const int64_t id = planned.getColumn("id").getInt64();
        json& programme = *found->second;
        programme["recording"] = id;
        // The stored text is read into the state enum and named again, so the page gets the name
        // StateName gives for that state.
        programme["state"] = StateName(StateNamed(planned.getColumn("state").getString()));
        programme["conflict"] = conflicts.count(id) > 0;
    }
    return {{"from", ToUnix(from)}, {"to", ToUnix(to)}, {"now", ToUnix(now)}, {"channels", std::move(channels)}};
}

// The store's search, with each programme's channel name added. `limit` is passed on unchanged.
json SearchProgrammes(SQLite::Database& database, const std::string& text, TimePoint now, size_t limit) {
    json found = json::array();
    for (const GuideProgramme& programme : schedule::SearchProgrammes(database, text, now, limit)) {
        json item = ProgrammeJson(programme);
        item["channel"] = programme.ChannelName;
        found.push_back(std::move(item));
    }
    return found;
}

json ProgrammeDetails(SQLite::Database& database, int64_t programmeId, TimePoint now) {
    const AiringStatus status = StatusOfAiring(database, programmeId, now);
    const auto recordingJson = [](const Recording& recording) {
        return json{{"id", recording.Id},
                    {"title", recording.Title},
                    {"channel", recording.ChannelName},
                    {"start", ToUnix(recording.Start)},
                    {"stop", ToUnix(recording.Stop)},
                    {"priority", recording.Priority},
                    {"state", StateName(recording.State)}};
    };
    json details = ProgrammeJson(status.Programme);
    details["channel"] = status.Programme.ChannelName;
    details["description"] = status.Programme.Description;
    // The defaults fill the page's record form.
    details["defaults"] = {{"pre", ReadNumberSetting(database, "default-pre")},
                           {"post", ReadNumberSetting(database, "default-post")},
                           {"profile", ReadSetting(database, "default-profile")}};
    // "planned" is null when no recording of this airing is planned.
    details["planned"] = status.Planned ? recordingJson(*status.Planned) : json(nullptr);
    details["givesWay"] = status.GivesWay;
    details["givesWayTo"] = json::array();
    for (const Recording& recording : status.GivesWayTo) details["givesWayTo"].push_back(recordingJson(recording));
    details["sameTitle"] = json::array();
    for (const Recording& recording : status.SameTitle) details["sameTitle"].push_back(recordingJson(recording));
    details["otherAirings"] = json::array();
    for (const GuideProgramme& airing : status.OtherAirings) {
        json item = ProgrammeJson(airing);
        item["channel"] = airing.ChannelName;
        details["otherAirings"].push_back(std::move(item));
    }
    return details;
}

// Any mode other than Once asks for a series rule, and NewEpisodes also asks for new episodes
// only.
json RecordProgramme(SQLite::Database& database, const RecordOrder& order, const std::string& recorder,
                     const EnvironmentLookup& environment, TimePoint now) {
    AddRequest request;
    request.Profile = order.Profile;
    request.PreMinutes = order.PreMinutes;
    request.PostMinutes = order.PostMinutes;
    request.Recorder = recorder;
    request.NewOnly = order.Mode == RecordMode::NewEpisodes;
    const RecordOutcome outcome =
        schedule::RecordProgramme(database, order.ProgrammeId, order.Mode != RecordMode::Once, request, environment, now);
    // An airing already planned is answered with 409, not with the outcome.
    if (outcome.Planned) throw RequestError(409, "this airing is already planned");
    return {{"added", outcome.Added},
            {"conflicts", outcome.GivingWay},
            {"profileKnown", outcome.Choice.ProfileKnown}};
}

// The first page also holds the scheduled and running recordings, followed by a page of finished
// ones. With ChangedSince, the finished part is instead the recordings ended since then.
json RecordingsList(SQLite::Database& database, SizeSamples& samples, const Catalogue& texts, TimePoint now,
                    const RecordingsAsked& asked) {
    const std::set<int64_t> conflicts = RecordingsThatGiveWay(database, now);
    std::set<int64_t> running;
    json list = json::array();
    const auto add = [&](const Recording& recording) {
        // Restarts so far are counted only while a recording runs; for the others it is 0.
        const int restartsSoFar = recording.State == RecordingState::Running ? RestartsSoFar(recording) : 0;
        json item = {{"id", recording.Id},
                     {"channel", recording.ChannelName},
                     {"title", recording.Title},
                     {"episode", recording.EpisodeLabel},
                     {"start", ToUnix(recording.Start)},
                     {"stop", ToUnix(recording.Stop)},
                     {"pre", recording.Pre.count() / 60},
                     {"post", recording.Post.count() / 60},
                     {"profile", recording.Profile},
                     {"file", std::filesystem::path(recording.File).filename().string()},
                     {"state", StateName(recording.State)},
                     {"conflict", conflicts.count(recording.Id) > 0},
                     {"note", texts.Render(recording.Note)},
                     {"outcome", OutcomeText(recording, restartsSoFar, texts)},
                     {"reason", texts.Render(recording.Reason)},
                     {"series", recording.SeriesId ? json(*recording.SeriesId) : json(nullptr)},
                     {"size", recording.Size ? json(*recording.Size) : json(nullptr)},
                     {"restarts", recording.Restarts ? json(*recording.Restarts) : json(nullptr)},
                     {"spaceWarning", texts.Render(recording.SpaceWarning)},
                     {"exitStatus", recording.ExitStatus ? json(*recording.ExitStatus) : json(nullptr)},
                     {"keepForever", recording.KeepForever},
                     {"keepDays", recording.KeepDays ? json(*recording.KeepDays) : json(nullptr)},
                     {"plannedWhy", texts.Render(recording.PlannedWhy)},
                     {"afterRecorded", texts.Render(recording.AfterOutcome)},
                     {"afterExit", recording.AfterExit ? json(*recording.AfterExit) : json(nullptr)}};
        // Scheduled recordings have no file yet, so the disk is not asked. A size of 0 means no
        // file.
        const int64_t size = recording.State == RecordingState::Scheduled ? 0 : FileSize(recording.File);
        item["hasFile"] = size > 0;
        // For a running recording, the stored size and restarts are replaced by the live size and
        // the count so far. A sample is added at `now`, at most one per two seconds.
        if (recording.State == RecordingState::Running) {
            running.insert(recording.Id);
            item["size"] = size;
            item["restarts"] = restartsSoFar;
            json plot = json::array();
            for (const auto& [when, bytes] : samples.Add(recording.Id, ToUnix(now), size)) plot.push_back({when, bytes});
            item["samples"] = std::move(plot);
        }
        list.push_back(std::move(item));
    };
    json more = nullptr;
    // Samples of recordings no longer running are forgotten only when the running ones were
    // listed, since only then is `running` complete.
    if (!asked.FinishedBefore) {
        ForEachInState(database, RecordingState::Scheduled, add);
        ForEachInState(database, RecordingState::Running, add);
        samples.KeepOnly(running);
    }
    if (asked.ChangedSince) {
        ForEachEndedSince(database, *asked.ChangedSince, add);
    } else {
        size_t finished = 0;
        std::optional<ListPosition> last;
        ForEachFinished(database, asked.FinishedBefore, asked.PageSize, [&](const Recording& recording) {
            add(recording);
            ++finished;
            last = ListPosition{recording.WindowStart(), recording.Id};
        });
        // A full page gives the last row's window start and id as the next page's position. With
        // PageSize 50, a page of 50 gives "more" and one of 49 gives null. A full page that is
        // also the last leads to an empty page.
        if (finished == asked.PageSize && last) more = {{"start", ToUnix(last->WindowStart)}, {"id", last->Id}};
    }
    // The trouble is read by the database's file name, not through the connection.
    const std::optional<DatabaseTrouble> trouble = ReadDatabaseTrouble(database.getFilename());
    return {{"now", ToUnix(now)},
            {"recordings", std::move(list)},
            {"more", std::move(more)},
            {"databaseTrouble", trouble ? json(DatabaseTroubleText(*trouble)) : json(nullptr)}};
}

void RemoveRecordingById(SQLite::Database& database, int64_t id) { RemoveFromSchedule(database, id, false); }

void StopRecordingById(SQLite::Database& database, int64_t id) { StopRecordingNow(database, id); }

void ChangeRecording(SQLite::Database& database, int64_t id, const RecordingChange& change) {
    ChangeRecordingTimes(database, id, change);
}

json SettingsList(SQLite::Database& database, const Catalogue& texts) {
    json settings = json::array();
    for (const SettingShown& setting : ListSettings(database))
        settings.push_back({{"name", setting.Definition.Name},
                            {"value", setting.Value},
                            {"default", setting.Definition.Default},
                            {"meaning", texts.Render(Message{std::string(setting.Definition.MeaningCode), {}, {}})},
                            {"ownerOnly", setting.Definition.OwnerOnly}});
    return settings;
}

// Every value is checked before any is written, so one refused name or value leaves all settings
// as they were.
void ChangeSettings(SQLite::Database& database, const json& values) {
    if (!values.is_object()) throw RequestError(400, "expected an object of setting names and values");
    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& [name, value] : values.items()) {
        // Values come only as text, numbers included.
        if (!value.is_string()) throw RequestError(400, "the value of " + name + " is a text");
        const auto definition = std::find_if(SettingDefinitions().begin(), SettingDefinitions().end(),
                                             [&](const SettingDefinition& known) { return known.Name == name; });
        // Owner-only settings are refused with 403. Names not among the definitions go on to
        // SetSettings.
        if (definition != SettingDefinitions().end() && definition->OwnerOnly)
            throw RequestError(403, name + " is set only with velmora-schedule config, by the machine's owner");
        asked.emplace_back(name, value.get<std::string>());
    }
    SetSettings(database, asked);
}

// `shownAs` is the name shown in the message in place of `path`. The import's time is taken here,
// from Now().
json ImportReceived(SQLite::Database& database, const std::string& kind, const std::string& path,
                    const std::string& shownAs, const Catalogue& texts) {
    const ImportInput input{path, shownAs};
    return {{"message",
             ImportText(ImportOfKind(database, kind, input, StoredFetchLimits(database), Now()), input.Name(), texts)}};
}

int64_t KeepSource(SQLite::Database& database, const std::string& kind, const std::string& address,
                   TimePoint importedAt) {
    return KeepImportedAddress(database, kind, address, importedAt);
}

// "lastFailure" appears only when the last error text is not empty, carrying the time of the last
// attempt.
json SourcesList(SQLite::Database& database) {
    json sources = json::array();
    const auto unixOrNull = [](const std::optional<TimePoint>& time) { return time ? json(ToUnix(*time)) : json(nullptr); };
    for (const Source& source : ListDailySources(database, {})) {
        const bool failed = !source.LastError.empty();
        sources.push_back({{"id", source.Id},
                           {"kind", source.Kind},
                           {"location", source.Location},
                           {"lastSuccess", unixOrNull(source.LastSuccess)},
                           {"lastFailure", failed ? json{{"at", ToUnix(*source.LastAttempt)}, {"error", source.LastError}}
                                                  : json(nullptr)}});
    }
    return sources;
}

void RemoveSourceById(SQLite::Database& database, int64_t id) { RemoveDailySource(database, {}, id); }

// Every guide channel is listed in "guideChannels", and those linked to no channel are also listed
// in "unlinkedGuideChannels".
json ChannelsAndLinks(SQLite::Database& database) {
    json channels = json::array();
    for (const StoredChannel& channel : ListChannels(database))
        channels.push_back({{"id", channel.Id},
                            {"name", channel.Entry.Name},
                            {"number", channel.Number},
                            {"group", channel.Entry.Group},
                            {"tvgId", channel.Entry.TvgId},
                            {"guideId", channel.GuideId}});
    json unlinked = json::array(), guideChannels = json::array();
    for (const GuideChannelLink& guide : ListGuideChannels(database)) {
        const json item = {{"guideId", guide.XmltvId}, {"name", guide.DisplayName}};
        if (!guide.Linked) unlinked.push_back(item);
        guideChannels.push_back(item);
    }
    return {{"channels", std::move(channels)},
            {"unlinkedGuideChannels", std::move(unlinked)},
            {"guideChannels", std::move(guideChannels)}};
}

json RulesList(SQLite::Database& database, TimePoint now) {
    json rules = json::array();
    // Each rule comes with at most its next 3 airings.
    for (const RuleOverview& overview : ListRules(database, now, 3)) {
        const SeriesRule& rule = overview.Listed.Rule;
        json next = json::array();
        for (const Airing& airing : overview.Next)
            next.push_back({{"channel", airing.ChannelName}, {"start", ToUnix(airing.Start)}, {"stop", ToUnix(airing.Stop)}});
        rules.push_back({{"id", overview.Listed.Id},
                         {"title", rule.Title},
                         {"channel", rule.ChannelId ? json(overview.Listed.ChannelName) : json(nullptr)},
                         {"pre", rule.Pre.count() / 60},
                         {"post", rule.Post.count() / 60},
                         {"profile", rule.Profile},
                         {"newOnly", rule.NewOnly},
                         {"keep", rule.KeepCount.value_or(0)},
                         {"keepDays", rule.KeepDays.value_or(0)},
                         {"next", std::move(next)}});
    }
    return rules;
}

void RemoveRule(SQLite::Database& database, int64_t id) { DeleteRule(database, id); }

json ChangeRule(SQLite::Database& database, int64_t id, const RuleChange& change, const std::string& recorder,
                const EnvironmentLookup& environment, TimePoint now) {
    return {{"profileKnown", EditRule(database, id, change, recorder, environment, now).ProfileKnown}};
}

// "free" is null when the folder's free space cannot be read. "low" is decided by BelowMinimum
// from the same two values.
json FreeSpace(SQLite::Database& database, const EnvironmentLookup& environment) {
    const std::string folder = RecordingsFolder(database, environment);
    const std::optional<uint64_t> free = FreeSpaceAt(folder);
    const int64_t minimum = ReadNumberSetting(database, "min-free-space");
    return {{"folder", folder},
            {"free", free ? json(*free) : json(nullptr)},
            {"minimum", minimum},
            {"low", BelowMinimum(free, minimum)}};
}

}  // namespace schedule::web
