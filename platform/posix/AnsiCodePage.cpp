#include "platform/CodePage.h"

namespace platform {

// Texts here are UTF-8, as the system's; the shared units' messages are Windows-1252.
std::string AnsiToUtf8(std::string_view text) { return Utf8OrWindows1252ToUtf8(text); }

}  // namespace platform
