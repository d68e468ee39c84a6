/*
 * Picks English or French from the locale variables or from an Accept-Language header. It also
 * finds and loads both catalogues under a gettext-style locale folder.
 */
#include "scheduler/messages/Language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace schedule {

namespace {

constexpr const char* kDomainFile = "velmora-schedule.mo";

// Matches "fr" in either case when the tag ends there or a non-letter follows. So "fr", "FR",
// "fr_FR.UTF-8" and "fr-CA" count as French, but "fra" does not.
bool IsFrench(std::string_view tag) {
    return tag.size() >= 2 && std::tolower(static_cast<unsigned char>(tag[0])) == 'f' &&
           std::tolower(static_cast<unsigned char>(tag[1])) == 'r' && (tag.size() == 2 || !std::isalpha(static_cast<unsigned char>(tag[2])));
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::filesystem::path CatalogueFile(const std::filesystem::path& folder, Language language) {
    return folder / LanguageTag(language) / "LC_MESSAGES" / kDomainFile;
}

}  // namespace

Language LanguageOfEnvironment(const std::function<const char*(const char*)>& environment) {
    // The first variable with a non-empty value decides, even when it is not French; empty ones
    // are skipped.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(name);
        if (value != nullptr && *value != '\0') return IsFrench(value) ? Language::French : Language::English;
    }
    return Language::English;
}

Language LanguageOfAcceptLanguage(std::string_view header) {
    Language best = Language::English;
    double bestWeight = 0;
    // Each comma-separated item gives a tag and a weight: 1 without q, 0 when q is unreadable.
    // Only a strictly higher weight replaces the best, so the first of equal weights wins and an
    // item with q=0 never does. For example, "en;q=0.8, fr" picks English at 0.8, then French at
    // 1.
    while (!header.empty()) {
        const size_t comma = header.find(',');
        const std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        const size_t semicolon = item.find(';');
        const std::string_view tag = Trimmed(item.substr(0, semicolon));
        double weight = 1;
        if (semicolon != std::string_view::npos) {
            const std::string_view parameter = Trimmed(item.substr(semicolon + 1));
            if (parameter.starts_with("q=")) weight = std::strtod(std::string(parameter.substr(2)).c_str(), nullptr);
        }
        if (weight > bestWeight) {
            bestWeight = weight;
            best = IsFrench(tag) ? Language::French : Language::English;
        }
    }
    return best;
}

const char* LanguageTag(Language language) { return language == Language::French ? "fr" : "en"; }

Catalogues::Catalogues(const std::filesystem::path& localeFolder)
    : english_(Catalogue::Load(CatalogueFile(localeFolder, Language::English))),
      french_(Catalogue::Load(CatalogueFile(localeFolder, Language::French))) {}

std::filesystem::path DefaultLocaleFolder(const std::filesystem::path& programFolder) {
    const std::filesystem::path installed = (programFolder / ".." / "share" / "locale").lexically_normal();
    // Only the English catalogue is checked here, though Catalogues then loads both.
    if (std::filesystem::exists(CatalogueFile(installed, Language::English))) return installed;
    // Otherwise falls back to the folder defined at build time.
    return VELMORA_LOCALE_BUILD_DIR;
}

}  // namespace schedule
