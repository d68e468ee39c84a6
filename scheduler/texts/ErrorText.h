// An error as a person is told it: a use case's refusal or a refused value in their
// language, any other error in its own words.
#pragma once

#include <exception>
#include <string>

#include "scheduler/messages/Catalogue.h"

namespace schedule {

std::string ErrorText(const std::exception& error, const Catalogue& texts);

}  // namespace schedule
