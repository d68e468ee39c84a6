// The guide as people look through it: a span of every channel's programmes, a search of
// titles, sub-titles and descriptions, one programme, and the guide titles a text names.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/readers/TimeText.h"

namespace schedule {

struct GuideProgramme {
    int64_t Id = 0, ChannelId = 0;
    std::string ChannelName, GuideChannel, Title, SubTitle, Description, Episode;
    TimePoint Start;
    std::optional<TimePoint> Stop;
    std::optional<int> Season, EpisodeNumber;
    std::vector<std::string> Categories;
};

// The programmes of channels linked to the guide that overlap [from, to), in no set order.
std::vector<GuideProgramme> ProgrammesBetween(SQLite::Database& database, TimePoint from, TimePoint to);

// Programmes not ended at `now` whose title, sub-title or description holds the text, case
// and accents ignored (FoldForSearch); the earliest first, at most `limit`.
std::vector<GuideProgramme> SearchProgrammes(SQLite::Database& database, const std::string& text, TimePoint now,
                                             size_t limit);

// One programme of a channel linked to the guide.
std::optional<GuideProgramme> FindProgramme(SQLite::Database& database, int64_t programmeId);

// The programmes of the title (compared by FoldCase) not ended at `now`, on channels of the
// list, earliest first.
std::vector<GuideProgramme> AiringsOfTitle(SQLite::Database& database, const std::string& title, TimePoint now);

// The titles of programmes to come on channels of the list that a person's text names,
// folded as a search folds: the one title equal to it when there is one, else every title
// that holds it, in alphabetical order, at most `limit`.
std::vector<std::string> TitlesNamed(SQLite::Database& database, const std::string& text, TimePoint now, size_t limit);

}  // namespace schedule
