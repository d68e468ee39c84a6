/*
 * Builds a recording's file name from a pattern. The channel and title are cleaned by
 * SafeFileNamePart and their "%" doubled so strftime keeps them as text; they are put into the
 * pattern, the start time fills its strftime fields, and the result is cleaned again before the
 * extension is added.
 */
#include "scheduler/FileNames.h"

#include "vcl/rtl/SysUtils.h"

namespace schedule {

namespace {

// A "%" left by a channel or title would be read by strftime as a field.
std::string EscapedForStrftime(const std::string& text) {
    // Each "%" becomes "%%": "100% Live" gives "100%% Live", which strftime prints back as "100%
    // Live".
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

}  // namespace

std::string SafeFileNamePart(std::string_view text) {
    constexpr std::string_view kRefused = "/\\:*?\"<>|}";
    std::string out;
    for (char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        out += control || kRefused.find(c) != std::string_view::npos ? '_' : c;
    }
    // Leading and trailing spaces and dots are cut, so " .News. " gives "News"; a text that is
    // empty or made only of them gives "_", so a part is never empty.
    const size_t first = out.find_first_not_of(" .");
    if (first == std::string::npos) return "_";
    return out.substr(first, out.find_last_not_of(" .") - first + 1);
}

std::string FileNameFromPattern(const std::string& pattern, const std::string& channel, const std::string& title,
                                TimePoint start, const std::string& extension) {
    std::string name = vcl::StringReplaceAll(pattern, "%channel%", EscapedForStrftime(SafeFileNamePart(channel)));
    name = vcl::StringReplaceAll(name, "%title%", EscapedForStrftime(SafeFileNamePart(title)));
    // The whole name is cleaned again, because the pattern itself or a strftime field such as %T
    // ("12:00:00") can bring in characters that file names refuse.
    return SafeFileNamePart(FormatLocalPattern(start, name)) + "." + extension;
}

}  // namespace schedule
