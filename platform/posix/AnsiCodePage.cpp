#include "platform/CodePage.h"

namespace platform {

// Texts on this platform are kept in Windows-1252, as on the programs' home system.
std::string AnsiToUtf8(std::string_view text) { return Windows1252ToUtf8(text); }

}  // namespace platform
