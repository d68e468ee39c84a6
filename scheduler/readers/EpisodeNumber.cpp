/*
 * Reads episode numbers from the two forms a guide uses, the zero-based xmltv_ns
 * "season.episode.part" and the free text shown on screen. It also writes a short label from a
 * season and an episode. Both parsers consume text through Digits and SkipSpaces, which shorten
 * the string_view they are given. A parse that finds nothing still returns an EpisodeNumber, with
 * its fields left empty.
 */
#include "scheduler/readers/EpisodeNumber.h"

#include <cctype>
#include <cstdio>

namespace schedule {

namespace {

// Numbers beyond this are no episode a guide means (and would overflow an int).
constexpr int kLargestNumber = 1000000;

// Reads the leading decimal digits and removes them from text, but only on success. It gives
// nullopt when there is no digit, or when the value passes kLargestNumber. Checking at each step
// keeps value*10+9 at most 10,000,009, inside an int.
std::optional<int> Digits(std::string_view& text) {
    size_t used = 0;
    int value = 0;
    while (used < text.size() && std::isdigit(static_cast<unsigned char>(text[used]))) {
        value = value * 10 + (text[used] - '0');
        if (value > kLargestNumber) return std::nullopt;
        ++used;
    }
    // An empty run such as "/2" or "" counts as no number.
    if (used == 0) return std::nullopt;
    text.remove_prefix(used);
    return value;
}

void SkipSpaces(std::string_view& text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
}

// One field of xmltv_ns: "n", "n/total", "/total" or nothing, spaces anywhere.
std::optional<int> NsField(std::string_view field) {
    SkipSpaces(field);
    const std::optional<int> value = Digits(field);
    // The guide counts from 0 and people from 1, so "13" becomes 14; a "/total" after the digits
    // is never read.
    return value ? std::optional(*value + 1) : std::nullopt;
}

bool Lowered(char c, char wanted) { return std::tolower(static_cast<unsigned char>(c)) == wanted; }

}  // namespace

EpisodeNumber ParseXmltvNs(std::string_view text) {
    EpisodeNumber number;
    // Fields are filled in order from dot-separated pieces. "1.13.0/2" gives season 2, episode 14
    // and part 1. ".5" gives no season and episode 6. Text after a third dot is ignored.
    std::optional<int>* fields[] = {&number.Season, &number.Episode, &number.Part};
    for (std::optional<int>* field : fields) {
        const size_t dot = text.find('.');
        *field = NsField(text.substr(0, dot));
        // With no more dots, the fields after this one stay empty.
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return number;
}

EpisodeNumber ParseOnscreen(std::string_view text) {
    EpisodeNumber number;
    number.Onscreen = std::string(text);
    // Each position that begins a word is tried in turn, and the first form that fully matches
    // wins. A partial match such as "Season" (an 's' with no digits after it) moves on to the next
    // position.
    for (size_t at = 0; at < text.size(); ++at) {
        std::string_view rest = text.substr(at);
        const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        if (!wordStart) continue;
        // A word that starts with 's' is never tried as the "E14" form at that same position.
        if (Lowered(rest[0], 's')) {  // S02E14, S2 E14, S02 Ep 14
            rest.remove_prefix(1);
            const std::optional<int> season = Digits(rest);
            SkipSpaces(rest);
            // "S2 E14" and "s02ep.14" both give season 2, episode 14; a season with no episode
            // after it matches nothing.
            if (season && !rest.empty() && Lowered(rest[0], 'e')) {
                rest.remove_prefix(1);
                if (!rest.empty() && Lowered(rest[0], 'p')) rest.remove_prefix(1);
                if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
                SkipSpaces(rest);
                if (const std::optional<int> episode = Digits(rest)) {
                    number.Season = season;
                    number.Episode = episode;
                    return number;
                }
            }
        } else if (std::isdigit(static_cast<unsigned char>(rest[0]))) {  // 2x14
            // "2x14" gives season 2, episode 14; "2014" has no 'x' after the digits and is
            // skipped.
            const std::optional<int> season = Digits(rest);
            if (season && !rest.empty() && Lowered(rest[0], 'x')) {
                rest.remove_prefix(1);
                if (const std::optional<int> episode = Digits(rest)) {
                    number.Season = season;
                    number.Episode = episode;
                    return number;
                }
            }
        } else if (Lowered(rest[0], 'e')) {  // E14, Ep. 14
            // "Ep. 14" gives episode 14 with no season.
            rest.remove_prefix(1);
            if (!rest.empty() && Lowered(rest[0], 'p')) rest.remove_prefix(1);
            if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
            SkipSpaces(rest);
            if (const std::optional<int> episode = Digits(rest)) {
                number.Episode = episode;
                return number;
            }
        }
    }
    return number;
}

std::string EpisodeLabel(std::optional<int> season, std::optional<int> episode) {
    // The buffer starts empty, so when neither value is known the result is "". Values below 10
    // get a leading zero, so season 2 and episode 14 give "S02E14".
    char text[32] = "";
    if (season && episode)
        std::snprintf(text, sizeof text, "S%02dE%02d", *season, *episode);
    else if (episode)
        std::snprintf(text, sizeof text, "E%02d", *episode);
    else if (season)
        std::snprintf(text, sizeof text, "S%02d", *season);
    return text;
}

}  // namespace schedule
