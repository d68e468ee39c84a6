// Texts from outside (titles, channel names, the recorder's reasons) as a terminal
// may show them: a control character is written as an escape, never sent raw.
#pragma once

#include <string>
#include <string_view>

namespace schedule {

// Control characters (C0, DEL and, in UTF-8, C1) become "\xHH" or "\u00HH"; a
// backslash stays as it is.
std::string EscapedControls(std::string_view utf8);

}  // namespace schedule
