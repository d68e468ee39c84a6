#include "scheduler/commands/PasswordCommand.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/web/PasswordHash.h"
#include "scheduler/web/WebQueries.h"

namespace schedule {

namespace {

// Turns a terminal's echo off for as long as it lives.
class HiddenInput {
public:
    HiddenInput() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios hidden = saved_;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &hidden) == 0;
    }
    ~HiddenInput() {
        if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    bool Active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

void PasswordCommand(SQLite::Database& database, std::istream& in, std::ostream& out) {
    std::string password;
    {
        const HiddenInput hidden;
        if (hidden.Active()) out << "password of the page: " << std::flush;
        std::getline(in, password);
        if (hidden.Active()) out << '\n';
    }
    if (password.size() < 8) throw CommandError("the password needs 8 characters or more");
    web::StorePasswordHash(database, web::HashPassword(password));
    out << "password set; the sessions of the page opened before end now\n";
}

void AddPasswordCommand(CLI::App& app, CommandContext& context) {
    app.add_subcommand("passwd", "sets the page's password, read from standard input")->callback([&context] {
        SQLite::Database database = OpenCommandDatabase(context);
        PasswordCommand(database, std::cin, std::cout);
    });
}

}  // namespace schedule
