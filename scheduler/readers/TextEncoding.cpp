/*
 * Returns text in UTF-8: a leading UTF-8 byte order mark is dropped, then valid UTF-8 is kept and
 * anything else is converted from Windows-1252.
 */
#include "scheduler/readers/TextEncoding.h"

#include "platform/CodePage.h"

namespace schedule {

std::string ToUtf8(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    if (platform::IsUtf8(text)) return std::string(text);
    return platform::Windows1252ToUtf8(text);
}

}  // namespace schedule
