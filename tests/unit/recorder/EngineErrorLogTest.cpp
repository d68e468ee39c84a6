/*
 * Checks EngineErrorLog, which prints each distinct engine message once, with a prefix, to the
 * stream it was given, and keeps the reason of the first write error it sees.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "recorder/console/EngineErrorLog.h"

namespace {

// Repeats are dropped even with other messages in between, so every message already shown is
// remembered, not just the last.
TEST(EngineErrorLog, EachMessageIsShownOnceAsItComes) {
    std::ostringstream out;
    EngineErrorLog log(out);
    for (const char* message : {"HTTP connection failure", "cannot connect to 127.0.0.1:1", "HTTP connection failure",
                                "Your input can't be opened", "cannot connect to 127.0.0.1:1"})
        log.Report(message);
    EXPECT_EQ(out.str(),
              "Erreur du moteur VLC : HTTP connection failure\n"
              "Erreur du moteur VLC : cannot connect to 127.0.0.1:1\n"
              "Erreur du moteur VLC : Your input can't be opened\n");
}

// Only a write error sets WriteFailure; a later, different write error neither replaces it nor is
// hidden from the stream.
TEST(EngineErrorLog, TheFirstWriteThatFailedIsKept) {
    std::ostringstream out;
    EngineErrorLog log(out);
    log.Report("cannot connect to 127.0.0.1:1");
    EXPECT_EQ(log.WriteFailure(), std::nullopt);
    for (const char* message : {"cannot write: No space left on device", "cannot write: No space left on device",
                                "write error: Input/output error"})
        log.Report(message);
    EXPECT_EQ(log.WriteFailure(), "No space left on device");
    EXPECT_EQ(out.str(),
              "Erreur du moteur VLC : cannot connect to 127.0.0.1:1\n"
              "Erreur du moteur VLC : cannot write: No space left on device\n"
              "Erreur du moteur VLC : write error: Input/output error\n");
}

}  // namespace
