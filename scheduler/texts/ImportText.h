// What an import did, in the words the command line, the page and the runner's log show.
#pragma once

#include <string>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/usecases/Imports.h"

namespace schedule {

// `shownLocation` names the list as the person knows it (an upload by its file's name);
// `texts` is the language of whoever reads it.
std::string ImportText(const ImportOutcome& outcome, const std::string& shownLocation, const Catalogue& texts);

}  // namespace schedule
