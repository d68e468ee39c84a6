/*
 * Reads the page's password from a stream and stores only its hash, which web::HashPassword makes.
 * While a HiddenInput is in scope, the prompt is shown only if the input is hidden. A password
 * shorter than eight bytes is refused with a CommandError, and nothing is stored. The passwd
 * subcommand opens the command database and feeds this function standard input.
 */
#include "scheduler/commands/PasswordCommand.h"

#include <iostream>
#include <string>

#include "scheduler/platform/Terminal.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/web/PasswordHash.h"
#include "scheduler/store/PagePassword.h"

namespace schedule {

void PasswordCommand(SQLite::Database& database, std::istream& in, std::ostream& out) {
    std::string password;
    {
        // The block closes the HiddenInput before the length check and before storing, so hiding
        // ends even when the password is refused.
        const HiddenInput hidden;
        if (hidden.Active()) out << "password of the page: " << std::flush;
        std::getline(in, password);
        if (hidden.Active()) out << '\n';
    }
    // size() counts bytes, and getline has already dropped the newline, so seven typed ASCII
    // characters are refused.
    if (password.size() < 8) throw CommandError({"command.password-too-short"});
    StorePasswordHash(database, web::HashPassword(password));
    out << "password set; the sessions of the page opened before end now\n";
}

void AddPasswordCommand(CLI::App& app, CommandContext& context) {
    app.add_subcommand("passwd", "sets the page's password, read from standard input")->callback([&context] {
        SQLite::Database database = OpenCommandDatabase(context);
        PasswordCommand(database, std::cin, std::cout);
    });
}

}  // namespace schedule
