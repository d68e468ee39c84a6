/*
 * Checks the runner's rules for judging a recording and its recorder. FinalOutcome turns a
 * Recording's time recorded, input restarts and the recorder's LaunchEnd into a state, a note and,
 * when given, a reason. ReadLaunchEnd reads a launch's log and error file after the last launch
 * mark, and CountLaunch adds that launch's time, restarts and size to the Recording before
 * FinalOutcome judges it. RestartsSoFar, ToStartAgain, RecorderEndReason and TrustedClock are
 * checked on their own. Notes and reasons are compared as rendered by EnglishTexts.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "BuiltTexts.h"
#include "recorder/console/ConsoleSummary.h"
#include "scheduler/runner/RecorderReasons.h"
#include "scheduler/runner/RecordingOutcome.h"
#include "scheduler/runner/TrustedClock.h"
#include "tests/unit/TemporaryFolder.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;
using namespace std::chrono_literals;

namespace {

// A window of 100 s: 90 s recorded is the whole of it.
Recording Counted(int64_t recordedMs, std::optional<int> restarts) {
    Recording recording;
    // Every case shares this 100 s window, so the notes below all end in "of 1m40s".
    recording.Start = Utc(2026, 12, 25, 20, 0);
    recording.Stop = recording.Start + 100s;
    recording.RecordedMs = recordedMs;
    recording.Restarts = restarts;
    return recording;
}

// The exit status comes with no signal, the given line becomes the last error line, and both
// trailing flags stay false; one of them is the DiskFull flag set by hand in the ToStartAgain
// test.
LaunchEnd Exited(int status, std::string line = "") { return {ChildEnd{status, std::nullopt}, {}, std::move(line), false, false}; }

// The cases put the line between Done and Partial: 90000 of 100000 ms is Done, 89000 is Partial.
// Two input stalls make a full window Partial. kRecorderProfilesNotWritten with a full window
// stays Done. A SIGKILL after 60 s is Partial. Nothing recorded is Failed with an empty note. With
// an empty LaunchEnd only the time recorded decides.
TEST(RecordingOutcome, TheStateComesFromTheTimeRecordedAgainstTheWindow) {
    struct Case {
        int64_t recordedMs;
        std::optional<int> restarts;
        LaunchEnd end;
        RecordingState state;
        std::string note;
    } cases[] = {
        {100000, 0, Exited(0), RecordingState::Done, "1m40s recorded of 1m40s"},
        {90000, 0, Exited(0), RecordingState::Done, "1m30s recorded of 1m40s, 10s missing"},
        {89000, 0, Exited(0), RecordingState::Partial, "1m29s recorded of 1m40s, 11s missing"},
        {100000, 2, Exited(0), RecordingState::Partial, "1m40s recorded of 1m40s, the input stalled 2 time(s) for 25s or more"},
        {100000, 0, Exited(kRecorderProfilesNotWritten), RecordingState::Done, "1m40s recorded of 1m40s"},
        {60000, 0, {ChildEnd{std::nullopt, SIGKILL}, {}, "", false, false}, RecordingState::Partial, "1m recorded of 1m40s, 40s missing"},
        {0, 0, Exited(1, "Rien n'a \xC3\xA9t\xC3\xA9 enregistr\xC3\xA9."), RecordingState::Failed, ""},
        // A recorder of an earlier run: no exit status, the time recorded tells.
        {100000, 0, LaunchEnd{}, RecordingState::Done, "1m40s recorded of 1m40s"},
        {0, std::nullopt, LaunchEnd{}, RecordingState::Failed, ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = FinalOutcome(Counted(c.recordedMs, c.restarts), c.end);
        // States are compared by name so that a failure prints readable words, and the recorded
        // time labels the failing case.
        EXPECT_EQ(StateName(outcome.State), StateName(c.state)) << c.recordedMs;
        EXPECT_EQ(EnglishTexts().Render(outcome.Note), c.note) << c.recordedMs;
        // The judged outcome carries the counted time unchanged.
        EXPECT_EQ(outcome.RecordedMs, c.recordedMs);
    }
}

TEST(RecordingOutcome, ALaunchIsReadAfterItsMarkAndAddsToTheTotals) {
    TemporaryFolder folder;
    const auto summary = [](const char* duration, const char* restarts) {
        return std::string("Bilan : \xC2\xAB /v/a.ts \xC2\xBB, 4 Ko (4096 octets), ") + duration +
               " d'enregistrement, " + restarts + " red\xC3\xA9marrage de l'entr\xC3\xA9" "e\n";
    };
    // Two launches share the log. Only the part after the last mark is read, so the counted
    // summary is the second one: 30 s, no restarts, 4096 bytes.
    const std::string log = folder.Write("a.log", std::string(kLaunchMark) + "1\n" + summary("00:00:40", "1") +
                                                      std::string(kLaunchMark) + "2\n" + summary("00:00:30", "0"));
    // The blank line at the end is passed over, and the old error before mark 2 is ignored, so
    // "last error" is the line kept.
    const std::string errors = folder.Write("a.errors", std::string(kLaunchMark) + "1\nold error\n" +
                                                            std::string(kLaunchMark) + "2\nfirst\nlast error\n\n");
    const LaunchEnd end = ReadLaunchEnd(log, errors, folder / "a.ts", ChildEnd{0, std::nullopt}, {});
    EXPECT_EQ(end.LastErrorLine, "last error");
    EXPECT_FALSE(end.DiskFull);
    // The launch's summary adds to what the Recording already held: 40000 + 30000 = 70000 ms, 1 +
    // 0 = 1 restart, and the size comes from the summary's byte count.
    const Recording counted = CountLaunch(Counted(40000, 1), end);
    EXPECT_EQ(counted.RecordedMs, 70000);
    EXPECT_EQ(counted.Restarts, 1);
    EXPECT_EQ(counted.Size, 4096);

    // A launch that wrote no file recorded nothing, whatever time it ran.
    const std::string empty = folder.Write(
        "c.log", std::string(kLaunchMark) + "1\nBilan : \xC2\xAB /v/c.ts \xC2\xBB, aucun fichier, 00:00:40 d'enregistrement, "
                                            "0 red\xC3\xA9marrage de l'entr\xC3\xA9" "e\n");
    // Its summary reports no file, so its stated 40 s count as nothing.
    EXPECT_EQ(CountLaunch(Counted(0, 0), ReadLaunchEnd(empty, errors, folder / "c.ts", ChildEnd{1, std::nullopt}, {})).RecordedMs, 0);

    // A launch killed before its summary left none: nothing of an earlier launch is counted again.
    const std::string killed = folder.Write("b.log", summary("00:00:40", "0") + std::string(kLaunchMark) + "2\n");
    // Nothing follows the last mark, so the 40000 ms counted before stays as it was and is not
    // doubled.
    EXPECT_EQ(CountLaunch(Counted(40000, 0), ReadLaunchEnd(killed, errors, folder / "b.ts", std::nullopt, {})).RecordedMs,
              40000);
}

// The time recorded is what the file holds. A source that died at 50 s of 2 minutes: the
// recorder ran 2 minutes and restarted its input twice, but its file was last written at
// 50 s. A launch killed before its summary: from its start to the file's last write,
// when the file grew by a recording's measure since the launch.
TEST(RecordingOutcome, TheTimeRecordedIsWhatTheFileHolds) {
    TemporaryFolder folder;
    const std::string summary = folder.Write(
        "d.log", std::string(kLaunchMark) + "1\nBilan : \xC2\xAB /v/d.ts \xC2\xBB, 300 Ko (307200 octets), 00:02:00 "
                                            "d'enregistrement, 2 red\xC3\xA9marrages de l'entr\xC3\xA9" "e\n");
    // After its mark this log holds only a status line and no summary, as a killed launch leaves
    // it.
    const std::string killed = folder.Write("k.log", std::string(kLaunchMark) + "1\n20:00:05 8 % 2114 Ko\n");
    // 300 KiB is 307200 bytes, the size the summary in d.log reports.
    const std::string file = folder.Write("d.ts", std::string(300 * 1024, 'G'));
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(file));
    // The launch is put 50 s before the file's last write. Flooring to seconds can add up to a
    // second, which the 1000 ms tolerance below absorbs.
    const TimePoint launched = std::chrono::floor<std::chrono::seconds>(written) - 50s;
    struct Case {
        const char* what;
        const std::string& log;
        LaunchStart start;
        int64_t recordedMs;
        bool measuredFromFile;
    } cases[] = {
        {"summary: up to the file's last write", summary, {launched, 0}, 50000, false},
        {"summary, launch unknown: the stalls before each restart taken off", summary, {std::nullopt, 0}, 70000, false},
        {"killed: grown since its launch", killed, {launched, 0}, 50000, true},
        {"killed: grown by less than 1 KiB", killed, {launched, 300 * 1024 - 100}, 0, false},
        {"killed: its launch unknown", killed, {std::nullopt, 0}, 0, false},
    };
    for (const Case& c : cases) {
        // The same file serves as both the log and the error file, and every case ends by SIGKILL.
        const LaunchEnd end = ReadLaunchEnd(c.log, c.log, file, ChildEnd{std::nullopt, SIGKILL}, c.start);
        EXPECT_NEAR(static_cast<double>(CountLaunch(Counted(0, 0), end).RecordedMs), static_cast<double>(c.recordedMs), 1000)
            << c.what;
        EXPECT_EQ(end.MeasuredFromFile, c.measuredFromFile) << c.what;
    }
}

// The input's restarts inside one launch and the recorder's launches are told apart,
// and a recording the runner ended on purpose keeps why.
TEST(RecordingOutcome, TheNoteTellsStallsFromLaunchesAndAStopKeepsItsReason) {
    Recording counted = Counted(50000, 1);
    // Two launches mean the recorder was started again once, and the note reports this apart from
    // the single input stall.
    counted.Launches = 2;
    Outcome outcome = FinalOutcome(counted, Exited(0));
    EXPECT_EQ(EnglishTexts().Render(outcome.Note), "50s recorded of 1m40s, 50s missing, the input stalled 1 time(s) for 25s or more, "
                            "the recorder was started again 1 time(s)");
    // The third argument is the reason the runner ended the recording. It is rendered apart from
    // the note, and 50 s of 100 still makes the state Partial.
    outcome = FinalOutcome(Counted(50000, 0), Exited(0), Message{"reason.stopped-by-you", {}, {}});
    EXPECT_EQ(StateName(outcome.State), StateName(RecordingState::Partial));
    EXPECT_EQ(EnglishTexts().Render(outcome.Reason), "stopped by you");
}

TEST(RecordingOutcome, ARunningRecordingsRestartsAreThoseOfItsEarlierLaunchesAndOfItsLogSinceTheLastMark) {
    TemporaryFolder folder;
    Recording running = Counted(40000, 1);
    running.State = RecordingState::Running;
    // Without a log, only the restarts already counted from earlier launches are returned.
    EXPECT_EQ(RestartsSoFar(running), 1) << "no log yet";
    const std::string restart = InputRestartLine("20:00:31") + "\n";
    // Launch 1's restart is already in the Recording's count, since its summary was counted. After
    // mark 2 come one restart, 5000 status lines and a last restart, so the total is 1 + 2 = 3.
    std::string log = std::string(kLaunchMark) + "1\n" + restart +
                      "Bilan : \xC2\xAB /v/a.ts \xC2\xBB, 4 Ko (4096 octets), 00:00:40 d'enregistrement, "
                      "1 red\xC3\xA9marrage de l'entr\xC3\xA9" "e\n" +
                      std::string(kLaunchMark) + "2\n20:01:00 10 % 4 Ko\n" + restart;
    // Status lines between the restarts, as many as a long recording writes.
    for (int second = 0; second < 5000; ++second) log += "20:01:01 10 % 4 Ko\n";
    running.Log = folder.Write("a.log", log + restart);
    EXPECT_EQ(RestartsSoFar(running), 3);
}

TEST(RecordingOutcome, StartedAgainWhileItsWindowIsOpenUnlessRefusedOrTheDiskIsFull) {
    const std::chrono::milliseconds during = 70s;
    // With 70 s of the window left, a normal exit and an end of unknown kind both lead to a new
    // launch.
    EXPECT_TRUE(ToStartAgain(Exited(0), during));
    EXPECT_TRUE(ToStartAgain(LaunchEnd{}, during));
    EXPECT_FALSE(ToStartAgain(Exited(kRecorderRefused), during));
    LaunchEnd full = Exited(1);
    full.DiskFull = true;
    EXPECT_FALSE(ToStartAgain(full, during));
    // An exit with status 1 is not started again when only 2 s of the window remain.
    EXPECT_FALSE(ToStartAgain(Exited(1), 2s)) << "too little left";
}

// An exit status of 0 gives no reason. The DiskFull flag gives the disk-full reason whatever the
// line says. For statuses 1 and 2 the line chooses between several reasons. An unknown status or a
// signal is named with its number.
TEST(RecorderReasons, TheRecordersLinesInTheSchedulersWords) {
    struct Case {
        std::optional<ChildEnd> end;
        std::string line;
        bool diskFull;
        std::string reason;
    } cases[] = {
        {ChildEnd{0, std::nullopt}, "", false, ""},
        {ChildEnd{1, std::nullopt}, "Rien n'a \xC3\xA9t\xC3\xA9 enregistr\xC3\xA9.", false,
         "nothing came from the channel's address"},
        {ChildEnd{1, std::nullopt}, "\xC3\x89" "criture impossible dans \xC2\xAB /v/a.ts \xC2\xBB : le disque est plein.", false,
         "the disk is full"},
        {ChildEnd{1, std::nullopt}, "anything", true, "the disk is full"},
        {ChildEnd{2, std::nullopt}, "\xC2\xAB /v/a.ts \xC2\xBB : un autre enregistrement \xC3\xA9" "crit d\xC3\xA9j\xC3\xA0 ce fichier",
         false, "another recorder already writes this file"},
        {ChildEnd{2, std::nullopt}, "--port : 99999 hors limites", false, "the recorder refused its order"},
        {ChildEnd{3, std::nullopt}, "Profils non r\xC3\xA9\xC3\xA9" "crits : Permission denied", false,
         "recorded, but the profiles could not be written back"},
        {ChildEnd{7, std::nullopt}, "", false, "the recorder ended with exit status 7 (see its log)"},
        {ChildEnd{std::nullopt, SIGKILL}, "", false, "the recorder was ended by signal 9 (Killed)"},
    };
    for (const Case& c : cases) EXPECT_EQ(EnglishTexts().Render(RecorderEndReason(c.end, c.line, c.diskFull)), c.reason) << c.line;
}

TEST(TrustedClock, AStepIsBelievedOnlyOnceItHasHeld) {
    const auto wall = std::chrono::system_clock::time_point(Utc(2026, 12, 25, 20, 0));
    TrustedClock clock;
    // The first reading is taken as it is. The second argument is the time since boot, against
    // which later wall readings are checked.
    EXPECT_EQ(clock.Read(wall, 1000s), Utc(2026, 12, 25, 20, 0));
    EXPECT_EQ(clock.Read(wall + 10s, 1010s), Utc(2026, 12, 25, 20, 0, 10)) << "time passing is no step";
    // Two hours ahead for 8 s, as a wrong clock set and set back.
    EXPECT_EQ(clock.Read(wall + 2h + 11s, 1011s), Utc(2026, 12, 25, 20, 0, 11));
    EXPECT_EQ(clock.StepBelievedAt(), 1011s + TrustedClock::kBelievedAfter);
    EXPECT_EQ(clock.Read(wall + 2h + 19s, 1019s), Utc(2026, 12, 25, 20, 0, 19));
    // The wall is back in line with boot time before the step was believed, so the noted step is
    // dropped.
    EXPECT_EQ(clock.Read(wall + 20s, 1020s), Utc(2026, 12, 25, 20, 0, 20));
    EXPECT_FALSE(clock.StepBelievedAt());
    // An hour back, as NTP does: the earlier time holds at once, and the step is believed after a while.
    EXPECT_EQ(clock.Read(wall - 1h + 21s, 1021s), Utc(2026, 12, 25, 19, 0, 21));
    EXPECT_EQ(clock.Read(wall - 1h + 81s, 1081s), Utc(2026, 12, 25, 19, 1, 21));
    EXPECT_EQ(clock.Read(wall - 1h + 90s, 1090s), Utc(2026, 12, 25, 19, 1, 30));
    EXPECT_FALSE(clock.StepBelievedAt());
}

}  // namespace
