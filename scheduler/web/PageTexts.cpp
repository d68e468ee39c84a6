/*
 * Builds the page's text object from every catalogue code that starts with "page.", skipping all
 * other codes and nesting one object for each dot.
 */
#include "scheduler/web/PageTexts.h"

#include <string_view>

namespace schedule::web {

namespace {

constexpr std::string_view kPagePrefix = "page.";

}  // namespace

nlohmann::json PageTexts(const Catalogue& texts) {
    nlohmann::json page = nlohmann::json::object();
    for (const auto& [code, text] : texts.Texts()) {
        if (!code.starts_with(kPagePrefix)) continue;
        nlohmann::json* place = &page;
        std::string_view key = std::string_view(code).substr(kPagePrefix.size());
        // Each pass moves one level down and creates the object if it is missing, so "states.done"
        // leaves place at page["states"] and key at "done".
        for (size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.')) {
            place = &(*place)[std::string(key.substr(0, dot))];
            key.remove_prefix(dot + 1);
        }
        (*place)[std::string(key)] = text;
    }
    return page;
}

}  // namespace schedule::web
