// Everything the page reads from or writes to the schedule database, as the JSON the
// API answers with. The stores do the work where they can; plain SQL by column names
// where no store has the query yet.
#pragma once

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/store/PagePassword.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/store/UserFolders.h"
#include "scheduler/web/RequestBody.h"
#include "scheduler/web/SizeSamples.h"
#include "scheduler/usecases/Recordings.h"
#include "scheduler/usecases/Refusal.h"
#include "scheduler/usecases/Rules.h"

namespace schedule::web {

// The HTTP status that says what a use case's refusal says.
int StatusOfRefusal(RefusalKind kind);

// The page's address of each logo serve fetched, by the address the list or guide gave.
using LogoAddresses = std::map<std::string, std::string>;

// Every channel in the order of ListChannels, with its number and logo, and the programmes
// of those linked to the guide between two instants, each marked when a recording is
// planned for it, and whether that recording conflicts.
nlohmann::json GuideBetween(SQLite::Database& database, TimePoint from, TimePoint to, TimePoint now,
                            const LogoAddresses& logos = {});

// Programmes not ended at `now` whose title, sub-title or description holds the text,
// accents and case ignored; the earliest first, at most `limit`.
nlohmann::json SearchProgrammes(SQLite::Database& database, const std::string& text, TimePoint now, size_t limit = 200);

// One programme with its description, the settings a recording of it starts from, the
// recording of this airing and the title's other recordings, whether it gives way and to
// which recordings, and the title's other airings.
nlohmann::json ProgrammeDetails(SQLite::Database& database, int64_t programmeId, TimePoint now);

enum class RecordMode { Once, Every, NewEpisodes };
struct RecordOrder {
    int64_t ProgrammeId = 0;
    RecordMode Mode = RecordMode::Once;
    std::optional<int64_t> PreMinutes, PostMinutes;  // the settings' defaults when empty
    std::optional<std::string> Profile;
};
// Plans the recording (or the rule) as the settings name files; answers the ids added
// and those among them that give way to others.
// `recorder` is the program the runner starts: the profiles it finds name the files.
nlohmann::json RecordProgramme(SQLite::Database& database, const RecordOrder& order, const std::string& recorder,
                               const EnvironmentLookup& environment, TimePoint now);

// The recordings with their outcome, a running one with its file's size over time, in
// parts the page asks for: by default those to come and running, earliest first, then a
// page of the finished ones, latest first, with where the next page starts ("more", null
// after the last); with FinishedBefore, only the finished page from there; with
// ChangedSince, those to come and running and the ones ended since, for a refresh.
struct RecordingsAsked {
    std::optional<ListPosition> FinishedBefore;
    std::optional<TimePoint> ChangedSince;
    size_t PageSize = 50;
};
// The notes, reasons and warnings are in the words of `texts`.
nlohmann::json RecordingsList(SQLite::Database& database, SizeSamples& samples, const Catalogue& texts, TimePoint now,
                              const RecordingsAsked& asked = {});

// Takes a recording off the schedule, stopping its recorder when it runs.
void RemoveRecordingById(SQLite::Database& database, int64_t id);

// "Stop now": the runner ends a running recording and keeps it, as `stop` does; 409
// for one that is not running.
void StopRecordingById(SQLite::Database& database, int64_t id);

// New padding or stop time of a recording still to come, or a new end of a running one
// (the runner tells its recorder; an end already passed stops it now).
void ChangeRecording(SQLite::Database& database, int64_t id, const RecordingChange& change);

// The stored settings (the same as `config`), and a change of some of them: all stored, or
// none when one is refused.
nlohmann::json SettingsList(SQLite::Database& database, const Catalogue& texts);
void ChangeSettings(SQLite::Database& database, const nlohmann::json& values);

// Imports a channel list or a guide (`kind`: source_kind::Channels or source_kind::Guide)
// from a file the server received or fetched; the report, in the language of `texts`,
// calls the file `shownAs`.
nlohmann::json ImportReceived(SQLite::Database& database, const std::string& kind, const std::string& path,
                              const std::string& shownAs, const Catalogue& texts);
// Keeps the address as a source of that kind imported again each day, the first time at `importedAt`.
int64_t KeepSource(SQLite::Database& database, const std::string& kind, const std::string& address,
                   TimePoint importedAt);

// The sources imported again each day, with their last success and last failure; a removal.
nlohmann::json SourcesList(SQLite::Database& database);
void RemoveSourceById(SQLite::Database& database, int64_t id);

// The channels with their links to the guide, and the guide's channels linked to none.
nlohmann::json ChannelsAndLinks(SQLite::Database& database);

// The rules (titles recorded at every airing) with their next airings; a rule's removal
// also takes off its recordings still to come.
nlohmann::json RulesList(SQLite::Database& database, TimePoint now);
void RemoveRule(SQLite::Database& database, int64_t id);

// A rule's new padding, profile or "new episodes only", for it and its recordings to come.
// `recorder` is the program the runner starts: its profiles name the files.
using RuleChange = RuleEdit;
nlohmann::json ChangeRule(SQLite::Database& database, int64_t id, const RuleChange& change, const std::string& recorder,
                          const EnvironmentLookup& environment, TimePoint now);

// The free space of the recordings' folder and the setting under which the page warns.
nlohmann::json FreeSpace(SQLite::Database& database, const EnvironmentLookup& environment);

}  // namespace schedule::web
