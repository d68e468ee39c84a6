// Numbers as the dialogs show them and read them back from edit controls.
#pragma once

#include <string>
#include <string_view>

namespace mfc {

// Optional blanks, an optional sign, decimal digits, optional blanks; the value must fit in 32 bits.
bool ParseInt(std::string_view text, int& value);
// A decimal or scientific number, with a point whatever the user's locale, between optional blanks.
bool ParseFloat(std::string_view text, float& value);

std::string FormatInt(int value);
// As few digits as the float needs (at most its 6 significant ones): 25 gives "25", 29.97 "29.97".
std::string FormatFloat(float value);

}  // namespace mfc
