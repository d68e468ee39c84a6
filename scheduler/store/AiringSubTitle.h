// The sub-title the guide gives the airing a recording was planned from.
#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

#include "scheduler/store/RecordingStore.h"

namespace schedule {

// Empty when the recording was not planned from the guide or the guide no longer has it.
std::string AiringSubTitle(SQLite::Database& database, const Recording& recording);

}  // namespace schedule
