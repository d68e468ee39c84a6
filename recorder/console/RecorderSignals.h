// The signals a running recorder answers, caught for its loop to read between
// two turns: SIGINT, SIGTERM and SIGHUP end the recording; SIGUSR1 queued with
// an integer value (sigqueue, or util-linux's "kill --signal USR1 --queue N")
// moves its end to that many seconds from now.
#pragma once

#include <optional>

// Installs the handlers; SIGPIPE is ignored, as a reader of the output that
// goes away must not end the recording.
void CatchRecorderSignals();

bool StopRequested();

struct StopMove {
    // Sent without a value (kill -USR1): nothing to move.
    bool WithoutValue = false;
    int Seconds = 0;
};
// The SIGUSR1 received since the last call, the last one when there were
// several; none when there was none.
std::optional<StopMove> TakeStopMove();
