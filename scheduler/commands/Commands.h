// The commands of velmora-schedule, each on an open schedule database, writing what it did.
#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/readers/InputBytes.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/UserFolders.h"
#include "scheduler/usecases/Record.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

// A refused request: told in the person's language, and the program ends with status 1.
struct CommandError : Refusal {
    explicit CommandError(Message said) : Refusal(RefusalKind::Invalid, std::move(said)) {}
};

// LOCATION is a file, "-" for standard input or an http(s) address; plain or gzip.
void ImportChannelsCommand(SQLite::Database& database, const std::string& location, const Catalogue& texts,
                           std::ostream& out, const FetchLimits& limits);
// The channels in the guide's order, then the guide channels linked to none.
void ListChannelsCommand(SQLite::Database& database, const Catalogue& texts, std::ostream& out);
// A person's link of a channel to a guide channel, or its unlinking, kept across imports.
void LinkChannelCommand(SQLite::Database& database, const std::string& channel, const std::string& guideChannel,
                        const Catalogue& texts, std::ostream& out);
void UnlinkChannelCommand(SQLite::Database& database, const std::string& channel, const Catalogue& texts,
                          std::ostream& out);
// The programmes to come whose title, sub-title or description holds the text, as the page finds them.
void SearchCommand(SQLite::Database& database, const std::string& text, const Catalogue& texts, std::ostream& out);
void ImportGuideCommand(SQLite::Database& database, const std::string& location, const Catalogue& texts,
                        std::ostream& out, const FetchLimits& limits);

// Adds the recordings and says which of them give way to others (state conflict);
// warns on `warnings` about what the recorder will do differently than asked.
void AddCommand(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                const Catalogue& texts, std::ostream& out, std::ostream& warnings);

void ListCommand(SQLite::Database& database, const Catalogue& texts, std::ostream& out);

// Changes the priority of a recording.
void PriorityCommand(SQLite::Database& database, int64_t id, int64_t priority, const Catalogue& texts, std::ostream& out);
// The airings that titles recorded for new episodes only pass over, and why.
void ListSkippedAiringsCommand(SQLite::Database& database, const Catalogue& texts, std::ostream& out);

// The addresses and files of channel lists ("channels") and guides ("guide") imported
// again each day at the guide-refresh-at setting's time.
void AddSourceCommand(SQLite::Database& database, const std::string& kind, const std::string& location,
                      const Catalogue& texts, std::ostream& out);
void ListSourcesCommand(SQLite::Database& database, const std::string& kind, const Catalogue& texts, std::ostream& out);
void RemoveSourceCommand(SQLite::Database& database, const std::string& kind, int64_t id, const Catalogue& texts,
                         std::ostream& out);
// One line for each source whose last refresh failed, for the head of `list`.
void ReportFailedSources(SQLite::Database& database, const Catalogue& texts, std::ostream& out);

// Takes a recording off the schedule, stopping its recorder when it runs; with
// `series`, also the rule it was made for and that rule's recordings to come.
void RemoveCommand(SQLite::Database& database, int64_t id, bool series, const Catalogue& texts, std::ostream& out);

// Asks the runner to end a running recording now; the entry and its file stay, as
// done or partial, "stopped by you". Refused for a recording that is not running.
void StopCommand(SQLite::Database& database, int64_t id, const Catalogue& texts, std::ostream& out);

// No word: every setting with its value and meaning; NAME: its value; NAME VALUE: sets it.
void ConfigCommand(SQLite::Database& database, const std::vector<std::string>& words, const Catalogue& texts,
                   std::ostream& out);

}  // namespace schedule
