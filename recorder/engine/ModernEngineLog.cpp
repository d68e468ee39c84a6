/*
 * Keeps one process-wide error listener behind a mutex and turns the engine's error-level messages
 * into calls to it. HasErrorListener lets engine start-up decide whether to install
 * ForwardEngineLog, which engine threads call with each message.
 */
#include "recorder/engine/ModernEngineLog.h"

#include <cstdio>
#include <mutex>

namespace modern_vlc {
namespace {

struct Listening {
    std::mutex lock;
    ErrorListener listener;
};

// Never freed: the engine's threads may log until the very end of the process.
Listening& State() {
    static Listening* state = new Listening;
    return *state;
}

}  // namespace

void SetErrorListener(ErrorListener listener) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().listener = std::move(listener);
}

bool HasErrorListener() {
    std::lock_guard<std::mutex> guard(State().lock);
    return static_cast<bool>(State().listener);
}

void VLC_CDECL ForwardEngineLog(void*, int level, const LogContext*, const char* format, va_list arguments) {
    if (level < kLogError || !format) return;
    char text[1024];
    va_list copy;
    va_copy(copy, arguments);
    // A message longer than 1023 bytes is cut short; formatting a copy leaves the engine's
    // argument list untouched.
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    // The listener runs with the lock held, so replacing it waits until a running report ends.
    std::lock_guard<std::mutex> guard(State().lock);
    if (State().listener) State().listener(text);
}

}  // namespace modern_vlc
