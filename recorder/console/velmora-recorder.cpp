// velmora-recorder: records one broadcast, ordered on the command line with
// options or with the same launch parameters as Velmora_Recorder.exe, and shows
// its progress as text.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/console/ConsoleRecording.h"
#include "recorder/console/ConsoleStart.h"
#include "recorder/uVelmoraProfils.h"
#include "vcl/Forms.h"
#include "vcl/Timer.h"
#include "vcl/rtl/SysUtils.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

void ShowError(const std::exception& error) {
    std::cerr << platform::Windows1252ToUtf8(vcl::WithFullStop(error.what())) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    vcl::TApplication application;
    application.SetTitle("Enregistreur Velmora");

    ConsoleStart start;
    try {
        start = StartFromCommandLine({argv + 1, argv + argc}, platform::ProgramFolder(), std::getenv, std::cout);
    } catch (const std::exception& error) {
        ShowError(error);
        return 2;
    }
    if (start.Answered) return 0;
    const RecordingOrder& order = start.Order;
    const std::string& options = start.Options;
    application.SetTitle(application.Title() + " - " + order.Title);

    // Ctrl-C, SIGTERM and a closed terminal end the program as closing the window does.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGHUP, RequestStop);
    vcl::TTimer stopWatch;
    stopWatch.SetInterval(100);
    stopWatch.OnTimer = [&application](vcl::TObject*) {
        if (stopRequested) application.Terminate();
    };

    {
        ConsoleRecording recording(order, options, std::cout, isatty(STDOUT_FILENO));
        try {
            recording.Start();
        } catch (const std::exception& error) {
            // Not recording yet: the monitor restarts the input once it counts as stalled.
            ShowError(error);
        }
        application.Run();
    }

    int status = 0;
    try {
        ListeProfils->Save();
    } catch (const std::exception& error) {
        ShowError(error);
        status = 1;
    }
    ListeProfils.reset();
    return status;
}
