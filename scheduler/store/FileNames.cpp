/*
 * Builds a recording's path, relative to the recordings' folder, from a name pattern.
 * FileNameFromPattern splits the pattern at each "/" and passes every part to ShortenedPart.
 * ShortenedPart has ExpandPart fill in the channel, the title and strftime's fields, and trims the
 * result to a byte limit. SafeFileNamePart cleans both the texts and each expanded part.
 * NamePatternProblem checks a pattern on its own, apart from building any name.
 */
#include "scheduler/store/FileNames.h"

#include <vector>

namespace schedule {

namespace {

// Matched literally and case-sensitively, so "%Channel%" is left for strftime.
constexpr std::string_view kChannelField = "%channel%", kTitleField = "%title%";
// " (99)" told apart from another file of the same name.
constexpr size_t kNumberRoom = 6;

// Pieces between separators, empty ones kept: "a//b" gives "a", "", "b", and "" gives one empty
// piece.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
        parts.emplace_back(text.substr(from, at - from));
    parts.emplace_back(text.substr(from));
    return parts;
}

// The first `bytes` bytes of the UTF-8 text at most, never cutting a character.
std::string CutUtf8(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return std::string(text.substr(0, bytes));
}

// One part of the pattern with its fields filled in; a "%" of a text is doubled so that
// strftime leaves it as it is.
std::string ExpandPart(std::string_view part, const std::string& channel, const std::string& title, TimePoint start) {
    std::string format;
    for (size_t at = 0; at < part.size();) {
        const std::string_view rest = part.substr(at);
        // At each position a field is tried first; any other byte, a lone "%" included, is copied
        // for strftime to read.
        const std::string* text = rest.starts_with(kChannelField) ? &channel : rest.starts_with(kTitleField) ? &title : nullptr;
        if (text) {
            for (char c : *text) format += c == '%' ? std::string("%%") : std::string(1, c);
            at += text == &channel ? kChannelField.size() : kTitleField.size();
        } else {
            format += part[at++];
        }
    }
    // Applied after strftime too, so a "/" that a field like %D produces becomes "_" and only the
    // pattern's own "/" make folders.
    return SafeFileNamePart(FormatLocalPattern(start, format));
}

std::string ShortenedPart(std::string_view part, std::string channel, std::string title, TimePoint start,
                          size_t limit) {
    std::string name = ExpandPart(part, channel, title, start);
    // The title is cut first; the channel only if the part is still too long. For example, limit
    // 100, name 130 and title 50 bytes: the excess is 30, so the title is cut to 20 bytes. A text
    // shorter than the excess is cut to at most one byte.
    for (std::string* text : {&title, &channel}) {
        if (name.size() <= limit) return name;
        const size_t excess = name.size() - limit;
        // A text may appear more than once: cutting it by the excess is enough then too.
        *text = CutUtf8(*text, text->size() > excess ? text->size() - excess : 1);
        name = ExpandPart(part, channel, title, start);
    }
    // Reached when both texts are cut and the pattern's own text or strftime's output still
    // exceeds the limit.
    return CutUtf8(name, limit);
}

}  // namespace

std::string SafeFileNamePart(std::string_view text) {
    constexpr std::string_view kRefused = "/\\:*?\"<>|}";
    std::string out;
    for (char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        // Each refused byte maps to one "_", so the length in bytes is kept.
        out += control || kRefused.find(c) != std::string_view::npos ? '_' : c;
    }
    const size_t first = out.find_first_not_of(" .");
    // A text of only blanks and dots, such as "..", becomes "_".
    if (first == std::string::npos) return "_";
    return out.substr(first, out.find_last_not_of(" .") - first + 1);
}

std::optional<std::string> NamePatternProblem(std::string_view pattern) {
    if (pattern.starts_with('/')) return "the name pattern \"" + std::string(pattern) + "\" is an absolute path: it must stay inside the folder (--dir)";
    for (const std::string& part : Split(pattern, '/')) {
        if (part == "..") return "the name pattern \"" + std::string(pattern) + "\" goes up a folder (\"..\"): it must stay inside the folder (--dir)";
        // Catches a trailing "/", a "//" and a "." part.
        if (part.empty() || part == ".") return "the name pattern \"" + std::string(pattern) + "\" has an empty folder name";
    }
    return std::nullopt;
}

std::string FileNameFromPattern(const std::string& pattern, const std::string& channel, const std::string& title,
                                TimePoint start, const std::string& extension) {
    const std::string safeChannel = SafeFileNamePart(channel), safeTitle = SafeFileNamePart(title);
    const std::vector<std::string> parts = Split(pattern, '/');
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // The last part keeps room for " (N)", the dot and the extension: with "ts", 255 - 6 - 2 -
        // 1 = 246 bytes.
        const size_t limit = last ? kMaxNameBytes - kNumberRoom - extension.size() - 1 : kMaxNameBytes;
        path += ShortenedPart(parts[i], safeChannel, safeTitle, start, limit) + (last ? "." + extension : "/");
    }
    return path;
}

}  // namespace schedule
