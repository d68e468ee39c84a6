// velmora-recorder: records one broadcast, ordered on the command line with
// options or with the same launch parameters as Velmora_Recorder.exe, and shows
// its progress as text.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "platform/Files.h"
#include "recorder/console/ConsoleRecording.h"
#include "recorder/console/ConsoleStart.h"
#include "recorder/console/ConsoleSummary.h"
#include "recorder/console/EngineErrorLog.h"
#include "recorder/engine/ModernVLCEngine.h"
#include "recorder/uVelmoraProfils.h"
#include "vcl/Forms.h"
#include "vcl/Timer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// The recorder plays nothing: no sound or picture output, and so no
// complaint from a sound server that is not there.
const char* const kEngineArguments[] = {"--aout=dummy", "--vout=dummy"};

}  // namespace

int main(int argc, char** argv) {
    vcl::TApplication application;
    application.SetTitle("Enregistreur Velmora");

    TVMOListeProfils profiles;
    ConsoleStart start;
    try {
        start = StartFromCommandLine({argv + 1, argv + argc}, platform::ProgramFolder(), std::getenv, std::cout,
                                     profiles);
    } catch (const std::exception& error) {
        application.ShowException(error);
        return kBadOrderStatus;
    }
    if (start.Answered) return 0;
    const RecordingOrder& order = start.Order;
    if (!start.Warning.empty()) std::cerr << start.Warning << std::endl;
    application.SetTitle(application.Title() + " - " + order.Title);

    // Ctrl-C, SIGTERM and a closed terminal end the program as closing the window does.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGHUP, RequestStop);
    // A reader of the output that goes away must not end the recording.
    std::signal(SIGPIPE, SIG_IGN);
    vcl::TTimer stopWatch;
    stopWatch.SetInterval(100);
    stopWatch.OnTimer = [&application](vcl::TObject*) {
        if (stopRequested) application.Terminate();
    };

    EngineErrorLog engineErrors(std::cerr);
    modern_vlc::SetEngineArguments({std::begin(kEngineArguments), std::end(kEngineArguments)});
    modern_vlc::SetErrorListener([&engineErrors](const std::string& message) { engineErrors.Report(message); });
    VLCBinding engine;
    RecordingResult result;
    {
        ConsoleRecording recording(order, start.OptionLines, engine, std::cout, isatty(STDOUT_FILENO));
        try {
            recording.Start();
        } catch (const std::exception& error) {
            // Not recording yet: the monitor restarts the input once it counts as stalled.
            application.ShowException(error);
        }
        application.Run();
        recording.Finish();
        result = recording.Result();
    }
    modern_vlc::SetErrorListener(nullptr);
    std::cout << SummaryLine(result) << std::endl;
    if (!result.Recorded()) std::cerr << "Rien n'a \xC3\xA9t\xC3\xA9 enregistr\xC3\xA9." << std::endl;

    bool writeBackFailed = false;
    try {
        profiles.Save();
    } catch (const std::exception& error) {
        application.ShowException(error);
        writeBackFailed = true;
    }
    return ExitStatus(result, writeBackFailed);
}
