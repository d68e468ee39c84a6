#include "recorder/console/TimeText.h"

#include <regex>
#include <string>

namespace {

uint16_t Number(const std::ssub_match& digits) { return static_cast<uint16_t>(std::stoi(digits.str())); }

int64_t Count(const std::ssub_match& digits) { return digits.matched ? std::stoll(digits.str()) : 0; }

std::optional<vcl::TDateTime> Encoded(const vcl::DateTimeParts& parts) {
    vcl::TDateTime result;
    if (!vcl::TryEncodeDateTime(parts, result)) return std::nullopt;
    return result;
}

}  // namespace

std::optional<int64_t> ReadSpan(std::string_view text) {
    static const std::regex span(R"((?:(\d{1,6})h)?(?:(\d{1,6})m)?(?:(\d{1,6})s)?)");
    const std::string whole(text);
    std::smatch match;
    if (whole.empty() || !std::regex_match(whole, match, span)) return std::nullopt;
    return ((Count(match[1]) * 60 + Count(match[2])) * 60 + Count(match[3])) * 1000;
}

std::optional<vcl::TDateTime> ReadWhen(std::string_view text, vcl::TDateTime now) {
    static const std::regex dateAndTime(R"((\d{4})-(\d{2})-(\d{2})[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)");
    static const std::regex timeToday(R"((\d{1,2}):(\d{2})(?::(\d{2}))?)");
    const std::string whole(text);
    if (whole == "now") return now;
    if (whole.starts_with('+')) {
        const std::optional<int64_t> span = ReadSpan(text.substr(1));
        if (!span) return std::nullopt;
        return vcl::IncMilliSecond(now, *span);
    }
    std::smatch match;
    vcl::DateTimeParts parts;
    if (std::regex_match(whole, match, dateAndTime)) {
        parts.Year = Number(match[1]);
        parts.Month = Number(match[2]);
        parts.Day = Number(match[3]);
        parts.Hour = Number(match[4]);
        parts.Minute = Number(match[5]);
        parts.Second = match[6].matched ? Number(match[6]) : 0;
        return Encoded(parts);
    }
    if (std::regex_match(whole, match, timeToday)) {
        const vcl::DateTimeParts today = vcl::DecodeDateTime(now);
        parts.Year = today.Year;
        parts.Month = today.Month;
        parts.Day = today.Day;
        parts.Hour = Number(match[1]);
        parts.Minute = Number(match[2]);
        parts.Second = match[3].matched ? Number(match[3]) : 0;
        return Encoded(parts);
    }
    return std::nullopt;
}
