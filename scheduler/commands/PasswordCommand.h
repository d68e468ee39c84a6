// passwd: the page's password, read from standard input (without echo on a terminal).
#pragma once

#include <SQLiteCpp/Database.h>

#include <istream>
#include <ostream>

namespace schedule {

void PasswordCommand(SQLite::Database& database, std::istream& in, std::ostream& out);

}  // namespace schedule
