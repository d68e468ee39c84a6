// The texts of one language: a gettext catalogue (.mo, compiled by msgfmt from
// scheduler/messages/<language>.po) whose message ids are the codes and whose texts name
// the values as {name}.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "scheduler/messages/Message.h"

namespace schedule {

class Catalogue {
public:
    // Raises std::runtime_error when the file cannot be read or is no catalogue.
    static Catalogue Load(const std::filesystem::path& moFile);

    // The message in words, its values put in place of their names; a code the catalogue
    // lacks shows as the code and its values, so that nothing is lost.
    std::string Render(const Message& message) const;
    const std::map<std::string, std::string>& Texts() const { return texts_; }

private:
    std::map<std::string, std::string> texts_;  // code -> text
};

}  // namespace schedule
