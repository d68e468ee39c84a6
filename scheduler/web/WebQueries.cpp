#include "scheduler/web/WebQueries.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/DatabaseTrouble.h"
#include "scheduler/runner/FreeSpace.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/readers/M3uReader.h"
#include "scheduler/texts/OutcomeText.h"
#include "scheduler/planning/ProfileContainer.h"
#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/runner/RecordingOutcome.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/readers/TextFolding.h"
#include "scheduler/store/ValueChecks.h"
#include "scheduler/texts/ImportText.h"
#include "scheduler/usecases/Imports.h"
#include "scheduler/usecases/Record.h"
#include "scheduler/usecases/Recordings.h"

namespace schedule::web {

using nlohmann::json;

namespace {

json ProgrammeRow(SQLite::Statement& row) {
    json programme = {{"id", row.getColumn("id").getInt64()},
                      {"channelId", row.getColumn("channel_id").getInt64()},
                      {"start", row.getColumn("start").getInt64()},
                      {"title", row.getColumn("title").getString()},
                      {"subTitle", row.getColumn("sub_title").getString()},
                      {"episode", row.getColumn("episode").getString()}};
    const SQLite::Column stop = row.getColumn("stop");
    programme["stop"] = stop.isNull() ? json(nullptr) : json(stop.getInt64());
    return programme;
}

constexpr const char* kProgrammeColumns =
    "SELECT p.id AS id, c.id AS channel_id, c.name AS channel_name, p.start AS start, p.stop AS stop, "
    "p.title AS title, p.sub_title AS sub_title, p.description AS description, p.episode AS episode, "
    "g.xmltv_id AS guide_channel "
    "FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id JOIN channels c ON c.id = g.channel_id ";

// The padding asked of the page, checked as every padding is.
std::optional<std::chrono::minutes> PaddingAsked(const char* what, std::optional<int64_t> minutes) {
    if (!minutes) return std::nullopt;
    return RequirePadding(what, *minutes);
}

// The new stop asked of the page: unix seconds, or a time as add reads it, a time of day
// alone being its first coming after the start.
std::optional<TimePoint> StopAsked(const RecordingChange& change, TimePoint start) {
    if (change.Stop) return RequireSaneUnixTime("stop", *change.Stop);
    if (!change.StopText) return std::nullopt;
    const WrittenTime stop = RequireWhen("stop", *change.StopText, start);
    RequireStopDateWhenFar("stop", *change.StopText, stop, start);
    return stop.When;
}

int64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

}  // namespace

int StatusOfRefusal(RefusalKind kind) {
    switch (kind) {
        case RefusalKind::NotFound: return 404;
        case RefusalKind::WrongState: return 409;
        case RefusalKind::Invalid:
        case RefusalKind::Unreadable: return 400;
    }
    return 400;
}

json GuideBetween(SQLite::Database& database, TimePoint from, TimePoint to, TimePoint now) {
    json channels = json::array();
    std::map<int64_t, size_t> rowOfChannel;
    SQLite::Statement channelQuery(database,
                                   "SELECT c.id AS id, c.name AS name FROM channels c WHERE EXISTS "
                                   "(SELECT 1 FROM guide_channels g WHERE g.channel_id = c.id) ORDER BY c.name COLLATE NOCASE");
    while (channelQuery.executeStep()) {
        rowOfChannel[channelQuery.getColumn("id").getInt64()] = channels.size();
        channels.push_back({{"id", channelQuery.getColumn("id").getInt64()},
                            {"name", channelQuery.getColumn("name").getString()},
                            {"programmes", json::array()}});
    }
    // Read along the index on the programmes' end, which bounds the day's window from below;
    // each channel's few programmes are put in the order of their start afterwards.
    SQLite::Statement query(database, std::string(kProgrammeColumns) +
                                          "WHERE COALESCE(p.stop, p.start + 1) > :from AND p.start < :to "
                                          "ORDER BY COALESCE(p.stop, p.start + 1)");
    query.bind(":from", ToUnix(from));
    query.bind(":to", ToUnix(to));
    int64_t earliestStart = ToUnix(to);
    // A programme is planned when a recording of its channel starts when it does.
    std::map<std::pair<int64_t, int64_t>, json*> programmeAt;
    while (query.executeStep()) {
        json programme = ProgrammeRow(query);
        const int64_t channelId = programme["channelId"].get<int64_t>(), start = programme["start"].get<int64_t>();
        earliestStart = std::min(earliestStart, start);
        channels[rowOfChannel.at(channelId)]["programmes"].push_back(std::move(programme));
    }
    for (json& channel : channels) {
        json& programmes = channel["programmes"];
        std::stable_sort(programmes.begin(), programmes.end(),
                         [](const json& a, const json& b) { return a["start"].get<int64_t>() < b["start"].get<int64_t>(); });
        for (json& programme : programmes)
            programmeAt[{programme["channelId"].get<int64_t>(), programme["start"].get<int64_t>()}] = &programme;
    }
    if (programmeAt.empty()) return {{"from", ToUnix(from)}, {"to", ToUnix(to)}, {"now", ToUnix(now)}, {"channels", std::move(channels)}};

    // Only the recordings that start within the day's programmes, found by their start.
    const std::set<int64_t> conflicts = RecordingsThatGiveWay(database, now);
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
        if (found == programmeAt.end()) continue;
        const int64_t id = planned.getColumn("id").getInt64();
        json& programme = *found->second;
        programme["recording"] = id;
        programme["state"] = StateName(StateNamed(planned.getColumn("state").getString()));
        programme["conflict"] = conflicts.count(id) > 0;
    }
    return {{"from", ToUnix(from)}, {"to", ToUnix(to)}, {"now", ToUnix(now)}, {"channels", std::move(channels)}};
}

json SearchProgrammes(SQLite::Database& database, const std::string& text, TimePoint now, size_t limit) {
    const std::string wanted = FoldForSearch(text);
    json found = json::array();
    if (wanted.empty() || limit == 0) return found;
    // The programmes not ended, along the index on their end, matched on the key folded at
    // import; the earliest `limit` starts are kept as they come.
    SQLite::Statement query(database, std::string(kProgrammeColumns) +
                                          "WHERE COALESCE(p.stop, p.start + 1) > :now AND instr(p.search_key, :wanted) > 0 "
                                          "ORDER BY COALESCE(p.stop, p.start + 1)");
    query.bind(":now", ToUnix(now));
    query.bind(":wanted", wanted);
    const auto earlier = [](const json& a, const json& b) {
        return std::pair(a["start"].get<int64_t>(), a["id"].get<int64_t>()) < std::pair(b["start"].get<int64_t>(), b["id"].get<int64_t>());
    };
    std::vector<json> earliest;  // a heap, the latest start on top
    while (query.executeStep()) {
        json programme = ProgrammeRow(query);
        programme["channel"] = query.getColumn("channel_name").getString();
        if (earliest.size() == limit) {
            if (!earlier(programme, earliest.front())) continue;
            std::pop_heap(earliest.begin(), earliest.end(), earlier);
            earliest.back() = std::move(programme);
        } else {
            earliest.push_back(std::move(programme));
        }
        std::push_heap(earliest.begin(), earliest.end(), earlier);
    }
    std::sort_heap(earliest.begin(), earliest.end(), earlier);
    for (json& programme : earliest) found.push_back(std::move(programme));
    return found;
}

json ProgrammeDetails(SQLite::Database& database, int64_t programmeId) {
    SQLite::Statement query(database, std::string(kProgrammeColumns) + "WHERE p.id = :id");
    query.bind(":id", programmeId);
    if (!query.executeStep()) throw RequestError(404, "no programme " + std::to_string(programmeId));
    json programme = ProgrammeRow(query);
    programme["channel"] = query.getColumn("channel_name").getString();
    programme["description"] = query.getColumn("description").getString();
    programme["defaults"] = {{"pre", ReadNumberSetting(database, "default-pre")},
                             {"post", ReadNumberSetting(database, "default-post")},
                             {"profile", ReadSetting(database, "default-profile")}};
    return programme;
}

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
    if (outcome.Planned) throw RequestError(409, "this airing is already planned");
    return {{"added", outcome.Added},
            {"conflicts", outcome.GivingWay},
            {"profileKnown", outcome.Choice.ProfileKnown}};
}

json RecordingsList(SQLite::Database& database, SizeSamples& samples, const Catalogue& texts, TimePoint now,
                    const RecordingsAsked& asked) {
    const std::set<int64_t> conflicts = RecordingsThatGiveWay(database, now);
    std::set<int64_t> running;
    json list = json::array();
    const auto add = [&](const Recording& recording) {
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
                     {"exitStatus", recording.ExitStatus ? json(*recording.ExitStatus) : json(nullptr)}};
        const int64_t size = recording.State == RecordingState::Scheduled ? 0 : FileSize(recording.File);
        item["hasFile"] = size > 0;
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
        if (finished == asked.PageSize && last) more = {{"start", ToUnix(last->WindowStart)}, {"id", last->Id}};
    }
    const std::optional<DatabaseTrouble> trouble = ReadDatabaseTrouble(database.getFilename());
    return {{"now", ToUnix(now)},
            {"recordings", std::move(list)},
            {"more", std::move(more)},
            {"databaseTrouble", trouble ? json(DatabaseTroubleText(*trouble)) : json(nullptr)}};
}

void RemoveRecordingById(SQLite::Database& database, int64_t id) { RemoveFromSchedule(database, id, false); }

void StopRecordingById(SQLite::Database& database, int64_t id) { StopRecordingNow(database, id); }

void ChangeRecording(SQLite::Database& database, int64_t id, const RecordingChange& change) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    const std::optional<Recording> recording = FindRecording(database, id);
    if (!recording) throw RequestError(404, "no recording #" + std::to_string(id));
    const bool running = recording->State == RecordingState::Running;
    if (recording->State != RecordingState::Scheduled && !running)
        throw RequestError(409, "#" + std::to_string(id) + " is " + std::string(StateName(recording->State)) +
                                    ": only a recording to come or running changes");
    // A running recording has begun: its end moves, its start cannot.
    const std::optional<std::chrono::minutes> preAsked = PaddingAsked("pre", change.PreMinutes);
    const std::optional<std::chrono::minutes> postAsked = PaddingAsked("post", change.PostMinutes);
    if (running && preAsked && *preAsked != recording->Pre)
        throw RequestError(409, "#" + std::to_string(id) + " is running: its start has passed, only its end changes");
    const int64_t pre = (preAsked ? std::chrono::seconds(*preAsked) : recording->Pre).count();
    const int64_t post = (postAsked ? std::chrono::seconds(*postAsked) : recording->Post).count();
    const int64_t stop = ToUnix(StopAsked(change, recording->Start).value_or(recording->Stop));
    if (stop <= ToUnix(recording->Start)) throw RequestError(400, "the recording would stop before it starts");
    SQLite::Statement update(database, "UPDATE recordings SET pre = :pre, post = :post, stop = :stop WHERE id = :id");
    update.bind(":pre", pre);
    update.bind(":post", post);
    update.bind(":stop", stop);
    update.bind(":id", id);
    update.exec();
    transaction.commit();
}

std::optional<RecordedFile> RecordingFile(SQLite::Database& database, int64_t id) {
    SQLite::Statement query(database, "SELECT file, file_device, file_inode FROM recordings "
                                      "WHERE id = :id AND state <> :scheduled");
    query.bind(":id", id);
    query.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    if (!query.executeStep()) return std::nullopt;
    return RecordedFile{query.getColumn("file").getString(),
                        StoredFileIdentity(query.getColumn("file_device"), query.getColumn("file_inode"))};
}

json SettingsList(SQLite::Database& database, const Catalogue& texts) {
    json settings = json::array();
    for (const SettingDefinition& definition : SettingDefinitions())
        settings.push_back({{"name", definition.Name},
                            {"value", ReadSetting(database, definition.Name)},
                            {"default", definition.Default},
                            {"meaning", texts.Render(Message{std::string(definition.MeaningCode), {}, {}})}});
    return settings;
}

void ChangeSettings(SQLite::Database& database, const json& values) {
    if (!values.is_object()) throw RequestError(400, "expected an object of setting names and values");
    for (const auto& [name, value] : values.items()) {
        if (!value.is_string()) throw RequestError(400, "the value of " + name + " is a text");
        try {
            WriteSetting(database, name, value.get<std::string>());
        } catch (const SettingError& error) {
            throw RequestError(400, error.what());
        }
    }
}

json ImportReceived(SQLite::Database& database, const std::string& kind, const std::string& path,
                    const std::string& shownAs, const Catalogue& texts) {
    const ImportInput input{path, shownAs};
    return {{"message",
             ImportText(ImportOfKind(database, kind, input, StoredFetchLimits(database), Now()), input.Name(), texts)}};
}

int64_t KeepSource(SQLite::Database& database, const std::string& kind, const std::string& address,
                   TimePoint importedAt) {
    if (!IsAddress(address)) throw RequestError(400, "\"" + address + "\": only http:// and https:// addresses are kept");
    const int64_t id = AddSource(database, kind, address);
    NoteAttempt(database, id, importedAt, "");
    return id;
}

json SourcesList(SQLite::Database& database) {
    json sources = json::array();
    const auto unixOrNull = [](const std::optional<TimePoint>& time) { return time ? json(ToUnix(*time)) : json(nullptr); };
    for (const Source& source : ListSources(database)) {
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

void RemoveSourceById(SQLite::Database& database, int64_t id) {
    if (!RemoveSource(database, {}, id)) throw RequestError(404, "no source " + std::to_string(id));
}

json ChannelsAndLinks(SQLite::Database& database) {
    json channels = json::array();
    for (const StoredChannel& channel : ListChannels(database))
        channels.push_back({{"id", channel.Id},
                            {"name", channel.Entry.Name},
                            {"group", channel.Entry.Group},
                            {"tvgId", channel.Entry.TvgId},
                            {"guideId", channel.GuideId}});
    json unlinked = json::array();
    SQLite::Statement query(database,
                            "SELECT xmltv_id, display_name FROM guide_channels WHERE channel_id IS NULL ORDER BY xmltv_id");
    while (query.executeStep())
        unlinked.push_back({{"guideId", query.getColumn("xmltv_id").getString()},
                            {"name", query.getColumn("display_name").getString()}});
    return {{"channels", std::move(channels)}, {"unlinkedGuideChannels", std::move(unlinked)}};
}

json RulesList(SQLite::Database& database, TimePoint now) {
    json rules = json::array();
    SQLite::Statement query(database,
                            "SELECT s.id AS id, s.title AS title, s.channel_id AS channel_id, c.name AS channel, "
                            "s.pre AS pre, s.post AS post, s.profile AS profile, s.new_only AS new_only FROM series s "
                            "LEFT JOIN channels c ON c.id = s.channel_id ORDER BY s.title COLLATE NOCASE");
    while (query.executeStep()) {
        const SQLite::Column channelId = query.getColumn("channel_id");
        json next = json::array();
        const std::optional<int64_t> channel = channelId.isNull() ? std::nullopt : std::optional(channelId.getInt64());
        for (const Airing& airing : FindAirings(database, query.getColumn("title").getString(), channel, now)) {
            if (next.size() == 3) break;
            next.push_back({{"channel", airing.ChannelName}, {"start", ToUnix(airing.Start)}, {"stop", ToUnix(airing.Stop)}});
        }
        rules.push_back({{"id", query.getColumn("id").getInt64()},
                         {"title", query.getColumn("title").getString()},
                         {"channel", channelId.isNull() ? json(nullptr) : json(query.getColumn("channel").getString())},
                         {"pre", query.getColumn("pre").getInt64() / 60},
                         {"post", query.getColumn("post").getInt64() / 60},
                         {"profile", query.getColumn("profile").getString()},
                         {"newOnly", query.getColumn("new_only").getInt() != 0},
                         {"next", std::move(next)}});
    }
    return rules;
}

void RemoveRule(SQLite::Database& database, int64_t id) {
    if (!RemoveSeries(database, id)) throw RequestError(404, "no rule " + std::to_string(id));
}

json ChangeRule(SQLite::Database& database, int64_t id, const RuleChange& change, const std::string& recorder,
                const EnvironmentLookup& environment, TimePoint now) {
    SeriesChange seriesChange;
    seriesChange.Pre = PaddingAsked("pre", change.PreMinutes);
    seriesChange.Post = PaddingAsked("post", change.PostMinutes);
    const std::optional<SeriesRule> rule = FindSeries(database, id);
    if (!rule) throw RequestError(404, "no rule " + std::to_string(id));
    seriesChange.NewOnly = change.NewOnly;
    bool profileKnown = true;
    if (change.Profile && *change.Profile != rule->Profile) {
        const ProfileChoice profile = ChooseProfile(
            FindProfilesFile(rule->ProfilesFile, RecorderFolder(recorder, environment), environment), *change.Profile);
        profileKnown = change.Profile->empty() || profile.Known;
        seriesChange.Profile = RuleProfile{*change.Profile, profile.Extension};
    }
    if (!ChangeSeries(database, id, seriesChange, now)) throw RequestError(404, "no rule " + std::to_string(id));
    return {{"profileKnown", profileKnown}};
}

json FreeSpace(SQLite::Database& database, const EnvironmentLookup& environment) {
    const std::string folder = RecordingsFolder(database, environment);
    const std::optional<uint64_t> free = FreeSpaceAt(folder);
    const int64_t minimum = ReadNumberSetting(database, "min-free-space");
    return {{"folder", folder},
            {"free", free ? json(*free) : json(nullptr)},
            {"minimum", minimum},
            {"low", BelowMinimum(free, minimum)}};
}

std::string StoredPasswordHash(SQLite::Database& database) {
    SQLite::Statement query(database, "SELECT hash FROM web_password WHERE id = 1");
    return query.executeStep() ? query.getColumn("hash").getString() : std::string();
}

void StorePasswordHash(SQLite::Database& database, const std::string& hash) {
    SQLite::Statement store(database, "INSERT OR REPLACE INTO web_password(id, hash) VALUES(1, :hash)");
    store.bind(":hash", hash);
    store.exec();
}

}  // namespace schedule::web
