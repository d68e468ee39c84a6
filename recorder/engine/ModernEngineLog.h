// The error messages of today's engine, passed on to whoever listens: the
// console program shows them, the window has nowhere to.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

#include "recorder/engine/EngineTypes.h"

namespace modern_vlc {

struct LogContext;

// libvlc's callback for its messages, and the level of its errors.
using LogCallback = void(VLC_CDECL*)(void* data, int level, const LogContext* context, const char* format,
                                     va_list arguments);
constexpr int kLogError = 4;

using ErrorListener = std::function<void(const std::string& message)>;

// Engines started from now on report their errors to `listener`, one message
// at a time, from their own threads; an empty listener ends the reports.
void SetErrorListener(ErrorListener listener);
bool HasErrorListener();

// The callback given to the engine: a message of error level is formatted
// and handed to the listener; the others are dropped.
void VLC_CDECL ForwardEngineLog(void* data, int level, const LogContext* context, const char* format,
                                va_list arguments);

}  // namespace modern_vlc
