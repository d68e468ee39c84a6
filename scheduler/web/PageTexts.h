// The page's fixed texts in one language, taken from the scheduler's catalogue: the codes
// "page.<key>" become the page's keys, a dotted key a nested object ("page.states.done"
// is texts.states.done).
#pragma once

#include <nlohmann/json.hpp>

#include "scheduler/messages/Catalogue.h"

namespace schedule::web {

nlohmann::json PageTexts(const Catalogue& texts);

}  // namespace schedule::web
