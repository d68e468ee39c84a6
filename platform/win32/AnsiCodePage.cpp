/*
 * Converts text from the system's ANSI code page to UTF-8 through UTF-16. Each Windows call is
 * first asked for the length it needs, then run into a buffer of that size.
 */
#include <windows.h>

#include <string>

#include "platform/CodePage.h"

namespace platform {

std::string AnsiToUtf8(std::string_view text) {
    // An empty text is answered here instead of being sized by the calls.
    if (text.empty()) return {};
    int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring buffer(wide, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

}  // namespace platform
