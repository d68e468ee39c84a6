// Lines of a text, split the way the class library's string lists split them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits at CR, LF or CR LF; empty lines are kept, and a break at the very
// end gives no extra line.
std::vector<std::string> SplitTextLines(std::string_view text);
// Each line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);
// The lines without the empty ones.
std::vector<std::string> NonEmptyLines(std::vector<std::string> lines);
