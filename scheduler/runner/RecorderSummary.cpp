/*
 * Pulls the size, recorded time, input restarts and any write failure out of the recorder's
 * closing summary line. ReadRecorderSummary walks the log backwards one line at a time and hands
 * each line with the summary's prefix to ReadLine. ReadLine peels the comma-separated fields off
 * the end. The first line that yields both a restart count and a duration is returned.
 */
#include "scheduler/runner/RecorderSummary.h"

#include <charconv>
#include <string>

namespace schedule {

namespace {

constexpr std::string_view kLineStart = "Bilan : \xC2\xAB ";
constexpr std::string_view kFileEnd = " \xC2\xBB, ";
constexpr std::string_view kSizeEnd = " octets)";
constexpr std::string_view kDurationEnd = " d'enregistrement";
constexpr std::string_view kWriteFailure = "\xC3\xA9" "criture interrompue : ";

template <typename Number>
std::optional<Number> ReadNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text, an out-of-range value or any trailing character gives nothing, so "12x" is
    // rejected rather than read as 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view LeadingDigits(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return text.substr(0, end);
}

// The last ", "-separated field of `fields`, taken off it.
std::string_view TakeLastField(std::string_view& fields) {
    // rfind takes the last separator, so commas earlier in the text stay in what remains.
    const size_t comma = fields.rfind(", ");
    if (comma == std::string_view::npos) {
        const std::string_view whole = fields;
        fields = {};
        return whole;
    }
    const std::string_view last = fields.substr(comma + 2);
    fields = fields.substr(0, comma);
    return last;
}

// "00:01:05 d'enregistrement"
std::optional<int64_t> DurationMs(std::string_view field) {
    if (!field.ends_with(kDurationEnd)) return std::nullopt;
    field.remove_suffix(kDurationEnd.size());
    int64_t seconds = 0;
    for (int part = 0; part < 3; ++part) {
        const std::string_view digits = LeadingDigits(field);
        const std::optional<int64_t> value = ReadNumber<int64_t>(digits);
        if (!value) return std::nullopt;
        // Example: "00:01:05" adds up as 0, then 0*60+1, then 1*60+5, giving 65 seconds and so
        // 65000 ms.
        seconds = seconds * 60 + *value;
        field.remove_prefix(digits.size());
        if (part < 2) {
            if (!field.starts_with(':')) return std::nullopt;
            field.remove_prefix(1);
        }
    }
    if (!field.empty()) return std::nullopt;
    return seconds * 1000;
}

// "1234 Ko (1263616 octets)"; "aucun fichier" has no size.
std::optional<uint64_t> SizeBytes(std::string_view field) {
    if (!field.ends_with(kSizeEnd)) return std::nullopt;
    field.remove_suffix(kSizeEnd.size());
    const size_t open = field.rfind('(');
    if (open == std::string_view::npos) return std::nullopt;
    // Example: "1234 Ko (1263616 octets)" loses its suffix, and the digits after the last "(" give
    // 1263616.
    return ReadNumber<uint64_t>(field.substr(open + 1));
}

RecorderSummary ReadLine(std::string_view line) {
    RecorderSummary summary;
    const size_t fileEnd = line.rfind(kFileEnd);
    // The last separator is taken, so a file name holding that separator still leaves the fields
    // after it intact. A match that falls inside the prefix's length is rejected.
    if (fileEnd == std::string_view::npos || fileEnd < kLineStart.size()) return summary;
    std::string_view fields = line.substr(fileEnd + kFileEnd.size());
    std::string_view restarts = TakeLastField(fields);
    // A write failure, when present, is the very last field, so the restart count is one field
    // further in.
    if (restarts.starts_with(kWriteFailure)) {
        summary.WriteFailure = restarts.substr(kWriteFailure.size());
        restarts = TakeLastField(fields);
    }
    const std::string_view duration = TakeLastField(fields);
    const std::string_view size = fields;
    // Only the leading digits count, so the words after the restart number are ignored.
    summary.Restarts = ReadNumber<int>(LeadingDigits(restarts));
    summary.RecordedMs = DurationMs(duration);
    summary.Size = SizeBytes(size);
    // Size is not required, since a run that wrote no file has a summary without one.
    summary.Found = summary.Restarts && summary.RecordedMs;
    return summary;
}

}  // namespace

RecorderSummary ReadRecorderSummary(std::string_view log) {
    size_t end = log.size();
    while (end > 0) {
        const size_t newline = log.rfind('\n', end - 1);
        const size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
        std::string_view line = log.substr(lineStart, end - lineStart);
        // Lines ending in CRLF are read as well.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with(kLineStart)) {
            const RecorderSummary summary = ReadLine(line);
            if (summary.Found) return summary;
        }
        // end moves onto the newline before this line, so the next rfind starts at the previous
        // line's last character.
        end = lineStart == 0 ? 0 : lineStart - 1;
    }
    return {};
}

}  // namespace schedule
