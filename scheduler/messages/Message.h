// A message as the scheduler keeps and passes it: a code and its named values, never a
// sentence, so that it is shown in the language of whoever reads it (see Catalogue).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace schedule {

struct Message {
    std::string Code;  // empty: no message
    std::vector<std::pair<std::string, std::string>> Values = {};
    std::vector<Message> More = {};  // clauses shown after it, each after a comma


    bool Empty() const { return Code.empty(); }
    bool operator==(const Message&) const = default;
};

// The code of a text kept word for word: one from outside (an error of a fetched guide) or
// one an older database held that no code matches. Its value "text" is shown as it is.
inline constexpr const char* kVerbatimCode = "verbatim";

Message Verbatim(std::string text);

// The form kept in the database: a JSON object {"code": ..., "values": {...}} (with "more": [...]
// for further clauses), or the
// empty string for no message. Reading anything else gives it back as a verbatim text.
std::string StoredForm(const Message& message);
Message FromStoredForm(const std::string& stored);

}  // namespace schedule
