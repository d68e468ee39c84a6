/*
 * Turns an XMLTV time text into a UTC instant. The leading digits give the wall-clock fields, and
 * whatever follows is a zone, read either as a signed numeric offset or looked up among the
 * abbreviations. That offset is then taken off the wall clock. Each helper answers nothing rather
 * than throwing, so any malformed part makes ParseXmltvTime answer nothing.
 */
#include "scheduler/readers/XmltvTime.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace schedule {

namespace {

// An upper-case zone abbreviation with its offset east of UTC, in minutes.
struct ZoneName {
    std::string_view Name;
    int OffsetMinutes;
};

// The zone names the XMLTV tools write (they come from Date::Manip), in upper case.
constexpr std::array kZoneNames{
    ZoneName{"UTC", 0},      ZoneName{"UT", 0},        ZoneName{"GMT", 0},      ZoneName{"Z", 0},
    ZoneName{"WET", 0},      ZoneName{"WEST", 60},     ZoneName{"BST", 60},
    ZoneName{"CET", 60},     ZoneName{"CEST", 120},    ZoneName{"MET", 60},     ZoneName{"MEST", 120},
    ZoneName{"MEZ", 60},     ZoneName{"MESZ", 120},    ZoneName{"EET", 120},    ZoneName{"EEST", 180},
    ZoneName{"MSK", 180},    ZoneName{"MSD", 240},     ZoneName{"EST", -300},   ZoneName{"EDT", -240},
    ZoneName{"CST", -360},   ZoneName{"CDT", -300},    ZoneName{"MST", -420},   ZoneName{"MDT", -360},
    ZoneName{"PST", -480},   ZoneName{"PDT", -420},    ZoneName{"AKST", -540},  ZoneName{"AKDT", -480},
    ZoneName{"HST", -600},   ZoneName{"AST", -240},    ZoneName{"ADT", -180},   ZoneName{"NST", -210},
    ZoneName{"NDT", -150},   ZoneName{"JST", 540},     ZoneName{"KST", 540},    ZoneName{"HKT", 480},
    ZoneName{"AWST", 480},   ZoneName{"ACST", 570},    ZoneName{"ACDT", 630},   ZoneName{"AEST", 600},
    ZoneName{"AEDT", 660},   ZoneName{"NZST", 720},    ZoneName{"NZDT", 780},
};

// Bounds both kinds of offset: "+1500", which is 900 minutes, is refused.
constexpr int kLargestOffsetMinutes = 14 * 60;

// Reads exactly `digits` decimal digits at `position`. It gives nothing when the text is too short
// or holds any other character, signs included.
std::optional<int> Number(std::string_view text, size_t position, size_t digits) {
    if (position + digits > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = position; i < position + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "+hhmm", "+hh:mm" or "+hh".
std::optional<int> NumericOffset(std::string_view zone) {
    // Only lengths 3, 5 and 6 set the minutes, so any other length is refused: "+05" is 300,
    // "+0530" and "+05:30" are 330, and "-0800" is -480.
    if (zone.empty() || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
    const auto hours = Number(zone, 1, 2);
    std::optional<int> minutes;
    if (zone.size() == 3) minutes = 0;
    if (zone.size() == 5) minutes = Number(zone, 3, 2);
    if (zone.size() == 6 && zone[3] == ':') minutes = Number(zone, 4, 2);
    if (!hours || !minutes || *minutes > 59) return std::nullopt;
    return (*hours * 60 + *minutes) * (zone[0] == '-' ? -1 : 1);
}

// Case does not matter: "cest" is upper-cased to "CEST" and gives 120. A name missing from the
// table gives nothing.
std::optional<int> NamedOffset(std::string_view zone) {
    std::string upper(zone);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const ZoneName& name : kZoneNames)
        if (name.Name == upper) return name.OffsetMinutes;
    return std::nullopt;
}

}  // namespace

std::optional<TimePoint> ParseXmltvTime(std::string_view text) {
    using namespace std::chrono;
    // The clock is the run of digits at the start, and the zone begins at the first other
    // character.
    const size_t digits = text.find_first_not_of("0123456789");
    const size_t clockLength = digits == std::string_view::npos ? text.size() : digits;
    // The year, then each further field of two digits; what is left out is its first value.
    if (clockLength < 4 || clockLength > 14 || clockLength % 2 != 0) return std::nullopt;
    // Dereferencing Number is sound here because every position below clockLength holds a digit. A
    // 10-digit clock sets the hour and leaves the minutes and seconds at 0.
    auto field = [&](size_t position, int absent) { return position < clockLength ? *Number(text, position, 2) : absent; };
    const int y = *Number(text, 0, 4), mo = field(4, 1), d = field(6, 1), h = field(8, 0), mi = field(10, 0),
              s = field(12, 0);
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // date.ok() refuses days a month lacks, such as 30 February. A second of 60 is let through and
    // rolls into the next minute.
    if (!date.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;

    std::string_view zone = text.substr(clockLength);
    while (!zone.empty() && zone.front() == ' ') zone.remove_prefix(1);
    while (!zone.empty() && zone.back() == ' ') zone.remove_suffix(1);
    // No zone means an offset of 0, that is UTC.
    std::optional<int> offsetMinutes = 0;
    if (!zone.empty()) offsetMinutes = zone[0] == '+' || zone[0] == '-' ? NumericOffset(zone) : NamedOffset(zone);
    if (!offsetMinutes || *offsetMinutes > kLargestOffsetMinutes || *offsetMinutes < -kLargestOffsetMinutes)
        return std::nullopt;
    const TimePoint wallClock = sys_days(date) + hours(h) + minutes(mi) + seconds(s);
    // The offset is east of UTC, so it is taken off: 18:30 at "+0100" is 17:30 UTC.
    return wallClock - minutes(*offsetMinutes);
}

}  // namespace schedule
