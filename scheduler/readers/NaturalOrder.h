// The order people expect of channel names and numbers: "2" before "10", "TF1" before
// "tf2" before "TMC", "Équipe" beside "Equipe".
#pragma once

#include <string_view>

namespace schedule {

// Whether `a` comes before `b`: compared folded (case and accents ignored), each run of
// digits as the number it writes; texts equal that way are ordered by their bytes.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace schedule
