/*
 * Reports whether standard output is a terminal, and turns off echo on a terminal standard input
 * for as long as a HiddenInput lives.
 */
#include "scheduler/platform/Terminal.h"

#include <termios.h>
#include <unistd.h>

namespace schedule {

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO); }

struct HiddenInput::Saved {
    termios Settings{};
};

HiddenInput::HiddenInput() {
    auto saved = std::make_unique<Saved>();
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved->Settings) != 0) return;
    termios hidden = saved->Settings;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // saved_ is set only once echo is really off, so the destructor restores nothing after an
    // early return.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &hidden) == 0) saved_ = std::move(saved);
}

HiddenInput::~HiddenInput() {
    if (saved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_->Settings);
}

}  // namespace schedule
