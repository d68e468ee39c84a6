/*
 * The handlers only set lock-free atomics, which the recorder's loop polls: one flag for the stop
 * signals, and for SIGUSR1 either a seconds value with its pending flag or a plain pending flag.
 * CatchRecorderSignals must run before any of them can be set.
 */
#include "recorder/console/RecorderSignals.h"

#include <signal.h>

#include <atomic>

namespace {

// Written by the handlers, so lock-free: the value before the flag that announces it.
std::atomic<bool> stopRequested{false};
std::atomic<int> movedSeconds{0};
std::atomic<bool> movePending{false};
std::atomic<bool> plainPending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void RequestStop(int) { stopRequested = true; }

void MoveStop(int, siginfo_t* info, void*) {
    // Only a signal sent with sigqueue carries a value; a plain kill sets the valueless flag
    // instead.
    if (info->si_code != SI_QUEUE) {
        plainPending = true;
        return;
    }
    movedSeconds = info->si_value.sival_int;
    movePending = true;
}

}  // namespace

void CatchRecorderSignals() {
    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
    struct sigaction move {};
    move.sa_sigaction = MoveStop;
    move.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&move.sa_mask);
    sigaction(SIGUSR1, &move, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stopRequested; }

std::optional<StopMove> TakeStopMove() {
    // When both kinds arrived since the last call, the queued move is returned and the plain one
    // is dropped.
    if (movePending.exchange(false)) return StopMove{false, movedSeconds};
    if (plainPending.exchange(false)) return StopMove{true, 0};
    return std::nullopt;
}
