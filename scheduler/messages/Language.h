// Which catalogue speaks to a person: French where their language is French, else English.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "scheduler/messages/Catalogue.h"

namespace schedule {

enum class Language { English, French };

// From the locale's variables as gettext reads them: the first set of LC_ALL, LC_MESSAGES
// and LANG. Installed locales play no part.
Language LanguageOfEnvironment(const std::function<const char*(const char*)>& environment);
// From an HTTP Accept-Language header: the language of highest preference.
Language LanguageOfAcceptLanguage(std::string_view header);
// "en" or "fr", as the catalogues' folders and the page name them.
const char* LanguageTag(Language language);

// Both catalogues, read from a folder laid out as gettext's: <tag>/LC_MESSAGES/velmora-schedule.mo.
class Catalogues {
public:
    explicit Catalogues(const std::filesystem::path& localeFolder);
    const Catalogue& Of(Language language) const { return language == Language::French ? french_ : english_; }

private:
    Catalogue english_;
    Catalogue french_;
};

// The installed catalogues beside the program (<program>/../share/locale), else the build's.
std::filesystem::path DefaultLocaleFolder(const std::filesystem::path& programFolder);

}  // namespace schedule
