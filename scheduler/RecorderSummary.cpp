#include "scheduler/RecorderSummary.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <span>
#include <string>

namespace schedule {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDecimalMark(char c) { return c == '.' || c == ','; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80); }

// The number `text` spells whole; none for one out of the type's range, as a
// log line may hold any digits.
template <typename Number>
std::optional<Number> ReadNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

size_t SkipSeparators(const std::string& line, size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == ':' || line[at] == '=')) ++at;
    return at;
}

// The restart count: the number after the word ("restarts: 2") or before it ("2 restarts").
std::optional<int> RestartsNear(const std::string& line, size_t wordStart) {
    size_t after = wordStart;
    while (after < line.size() && IsLetter(line[after])) ++after;
    after = SkipSeparators(line, after);
    size_t afterEnd = after;
    while (afterEnd < line.size() && IsDigit(line[afterEnd])) ++afterEnd;
    if (afterEnd > after) return ReadNumber<int>(std::string_view(line).substr(after, afterEnd - after));
    size_t before = wordStart;
    while (before > 0 && line[before - 1] == ' ') --before;
    size_t first = before;
    while (first > 0 && IsDigit(line[first - 1])) --first;
    if (first < before) return ReadNumber<int>(std::string_view(line).substr(first, before - first));
    return std::nullopt;
}

struct Unit {
    const char* name;
    double bytes;
};
constexpr Unit kByteUnits[] = {{"bytes", 1}, {"octets", 1}, {"b", 1}, {"o", 1}};
constexpr Unit kMultipleUnits[] = {
    {"kib", 1024.0}, {"kio", 1024.0}, {"kb", 1024.0}, {"ko", 1024.0},
    {"mib", 1048576.0}, {"mio", 1048576.0}, {"mb", 1048576.0}, {"mo", 1048576.0},
    {"gib", 1073741824.0}, {"gio", 1073741824.0}, {"gb", 1073741824.0}, {"go", 1073741824.0},
};

constexpr std::string_view kNameEnd = "\xc2\xbb";

// A size no file can reach is no size.
std::optional<uint64_t> WholeBytes(double bytes) {
    if (!(bytes < 0x1p63)) return std::nullopt;
    return static_cast<uint64_t>(std::llround(bytes));
}

// "size 1234", "taille : 1234": a number with no unit, in bytes.
bool LabelledAsSize(const std::string& line, size_t numberStart) {
    for (const std::string_view label : {"size", "taille"}) {
        const size_t found = line.rfind(label, numberStart);
        if (found != std::string::npos && SkipSeparators(line, found + label.size()) == numberStart) return true;
    }
    return false;
}

// The first number followed by a unit of `units`, or given after "size"/"taille".
std::optional<uint64_t> SizeWithUnits(const std::string& line, std::span<const Unit> units) {
    for (size_t at = 0; at < line.size(); ++at) {
        if (!IsDigit(line[at]) || (at > 0 && (IsDigit(line[at - 1]) || IsDecimalMark(line[at - 1])))) continue;
        size_t end = at;
        while (end < line.size() && (IsDigit(line[end]) || (IsDecimalMark(line[end]) && end + 1 < line.size() && IsDigit(line[end + 1]))))
            ++end;
        std::string number = line.substr(at, end - at);
        std::replace(number.begin(), number.end(), ',', '.');
        const std::optional<double> value = ReadNumber<double>(number);
        if (!value) continue;
        const size_t unitStart = SkipSeparators(line, end);
        for (const Unit& unit : units) {
            const std::string_view name = unit.name;
            const size_t unitEnd = unitStart + name.size();
            if (line.compare(unitStart, name.size(), name) == 0 && (unitEnd >= line.size() || !IsLetter(line[unitEnd])))
                return WholeBytes(*value * unit.bytes);
        }
        if (LabelledAsSize(line, at)) return WholeBytes(*value);
    }
    return std::nullopt;
}

// A count of bytes is exact, where "1 234 Ko" may be written with blanks between digits.
std::optional<uint64_t> SizeIn(const std::string& line) {
    if (auto bytes = SizeWithUnits(line, kByteUnits)) return bytes;
    return SizeWithUnits(line, kMultipleUnits);
}

}  // namespace

RecorderSummary ReadRecorderSummary(std::string_view log) {
    RecorderSummary summary;
    size_t end = log.size();
    while (end > 0) {
        const size_t start = log.rfind('\n', end - 1);
        const size_t lineStart = start == std::string_view::npos ? 0 : start + 1;
        std::string line = Lower(log.substr(lineStart, end - lineStart));
        // The recorder's summary names its file between guillemets: the words
        // and digits of the name are not the summary's, which follows the last "»".
        const size_t nameEnd = line.rfind(kNameEnd);
        if (nameEnd != std::string::npos) line.erase(0, nameEnd + kNameEnd.size());
        size_t word = line.find("restart");
        if (word == std::string::npos) word = line.find("red\xc3\xa9marr");
        if (word != std::string::npos) {
            summary.Restarts = RestartsNear(line, word);
            summary.Size = SizeIn(line);
            if (summary.Restarts || summary.Size) return summary;
        }
        end = lineStart == 0 ? 0 : lineStart - 1;
    }
    return summary;
}

}  // namespace schedule
