// SQL functions of the schedule database's connections.
#pragma once

#include <SQLiteCpp/Database.h>

namespace schedule {

// fold_case(text): FoldCase of the text, so that the upgrades of the tables compute the
// same name keys as the program. NULL stays NULL. search_key(title, sub_title,
// description): SearchKey of a programme, for the same reason. stored_message(sentence):
// the stored form of the message an older database's English sentence was written from.
void RegisterTextFunctions(SQLite::Database& database);

}  // namespace schedule
