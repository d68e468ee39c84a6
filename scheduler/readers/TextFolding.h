// How names and titles are compared when a person or a guide names them: by Unicode's
// rules, not by bytes, so that "Гэр бүл ТВ" is "Гэр Бүл ТВ" and "télé ça va" is "Télé Ça Va".
#pragma once

#include <string>
#include <string_view>

namespace schedule {

// The UTF-8 text normalised (NFKC) and case-folded: equal results mean the same name
// whatever its case or its Unicode form. Malformed UTF-8 sequences become U+FFFD.
std::string FoldCase(std::string_view utf8);

// FoldCase without accents and other combining marks, for searches: "Tele" finds "Télé".
std::string FoldForSearch(std::string_view utf8);

// What a search of the guide looks into, folded once when a programme is stored: its
// title, sub-title and description, one a line (a search is one line).
std::string SearchKey(std::string_view title, std::string_view subTitle, std::string_view description);

}  // namespace schedule
