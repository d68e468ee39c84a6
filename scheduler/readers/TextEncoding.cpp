#include "scheduler/readers/TextEncoding.h"

#include "platform/CodePage.h"

namespace schedule {

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t followers = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            followers = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            followers = 2;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            followers = 3;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (i + followers >= text.size()) return false;
        for (size_t k = 1; k <= followers; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[followers] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += followers + 1;
    }
    return true;
}

std::string ToUtf8(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    if (IsValidUtf8(text)) return std::string(text);
    return platform::Windows1252ToUtf8(text);
}

}  // namespace schedule
