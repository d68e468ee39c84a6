// Which episode a programme is, from the guide's <episode-num> elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace schedule {

struct EpisodeNumber {
    std::optional<int> Season, Episode, Part;  // counted from 1, as people count them
    std::string Onscreen;                     // the text shown on screen, when the guide gives it

    bool Known() const { return Season || Episode; }
    bool operator==(const EpisodeNumber&) const = default;
};

// "season.episode.part", each counted from 0 and each optional, "/total" allowed after
// each: "1.13.0/2" is season 2, episode 14, part 1.
EpisodeNumber ParseXmltvNs(std::string_view text);

// What people write: "S02E14", "S2 E14", "2x14", "E14", "Ep. 14".
EpisodeNumber ParseOnscreen(std::string_view text);

// "S02E14", "E14" or "S02"; empty when neither is known.
std::string EpisodeLabel(std::optional<int> season, std::optional<int> episode);

}  // namespace schedule
