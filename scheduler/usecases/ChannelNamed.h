// The channel a person names, for every use case that takes one.
#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

#include "scheduler/store/ChannelStore.h"

namespace schedule {

// As FindChannel finds it; raises Refusal (NotFound) when there is none.
StoredChannel RequireChannel(SQLite::Database& database, const std::string& name);

}  // namespace schedule
