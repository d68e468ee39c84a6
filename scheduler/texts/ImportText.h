// What an import did, in the words the command line, the page and the runner's log show.
#pragma once

#include <string>

#include "scheduler/usecases/Imports.h"

namespace schedule {

// `shownLocation` names the list as the person knows it (an upload by its file's name).
std::string ImportText(const ImportOutcome& outcome, const std::string& shownLocation);

}  // namespace schedule
