// What the command line asks of the terminal it runs in.
#pragma once

#include <memory>

namespace schedule {

// Whether standard output is a terminal, which a person reads, rather than a file or a journal.
bool StandardOutputIsTerminal();

// Turns a terminal's echo off on standard input for as long as it lives; does nothing when
// standard input is no terminal.
class HiddenInput {
public:
    HiddenInput();
    ~HiddenInput();
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    bool Active() const { return saved_ != nullptr; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;  // the terminal's settings to give back
};

}  // namespace schedule
