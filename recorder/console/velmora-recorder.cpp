// velmora-recorder: records one broadcast, ordered on the command line with
// options or with the same launch parameters as Velmora_Recorder.exe, and shows
// its progress as text.
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/OptionText.h"
#include "recorder/console/ConsoleOrder.h"
#include "recorder/console/ConsoleRecording.h"
#include "recorder/console/ConsoleStart.h"
#include "recorder/console/ConsoleSummary.h"
#include "recorder/console/EngineErrorLog.h"
#include "recorder/console/OutputFileLock.h"
#include "recorder/console/ProfilesWriteBack.h"
#include "recorder/console/RecorderSignals.h"
#include "recorder/engine/ModernVLCEngine.h"
#include "recorder/uVelmoraProfils.h"
#include "vcl/Forms.h"
#include "vcl/Timer.h"

namespace {

// The recorder plays nothing: no sound or picture output, and so no
// complaint from a sound server that is not there.
const char* const kEngineArguments[] = {"--aout=dummy", "--vout=dummy"};

// Says once that the engine could not write the file, and ends the recording.
void EndOnWriteFailure(ConsoleRecording& recording, const EngineErrorLog& engineErrors, const std::string& fileName) {
    const std::optional<std::string> failure = engineErrors.WriteFailure();
    if (!failure || recording.WriteFailed()) return;
    std::cerr << "\xC3\x89" "criture impossible dans \xC2\xAB " << platform::AnsiToUtf8(fileName)
              << " \xC2\xBB : " << WriteFailureText(*failure) << ". L'enregistrement s'arr\xC3\xAAte." << std::endl;
    recording.EndForWriteFailure(*failure);
}

// What the loop looks at between two turns: the signals and the engine's write errors.
void Watch(ConsoleRecording& recording, const EngineErrorLog& engineErrors, const std::string& fileName) {
    if (StopRequested()) vcl::Application->Terminate();
    if (const std::optional<StopMove> move = TakeStopMove()) {
        if (move->WithoutValue)
            std::cerr << "SIGUSR1 sans valeur : la fin ne change pas (kill --signal USR1 --queue SECONDES "
                      << getpid() << ")" << std::endl;
        else
            recording.MoveStop(move->Seconds);
    }
    EndOnWriteFailure(recording, engineErrors, fileName);
}

// The file a scheduler made or found for this launch, when it names one.
std::optional<FileIdentity> ExpectedFile(const std::function<const char*(const char*)>& environment) {
    const char* text = environment(kExpectedFileVariable);
    if (!text) return std::nullopt;
    const std::optional<FileIdentity> identity = ParseIdentity(text);
    if (!identity) throw BadOrder(std::string(kExpectedFileVariable) + " : \xC2\xAB " + text + " \xC2\xBB n'est pas de la forme APPAREIL:INODE");
    return identity;
}

}  // namespace

int main(int argc, char** argv) {
    vcl::TApplication application;
    application.SetTitle("Enregistreur Velmora");
    // Ctrl-C, SIGTERM and a closed terminal end the program as closing the window does.
    CatchRecorderSignals();

    TVMOListeProfils profiles;
    ConsoleStart start;
    try {
        start = StartFromCommandLine({argv + 1, argv + argc}, platform::ProgramFolder(), std::getenv, std::cout,
                                     profiles);
    } catch (const std::exception& error) {
        std::cerr << ErrorLine(error) << std::endl;
        return kBadOrderStatus;
    }
    if (start.Answered) return 0;
    const RecordingOrder& order = start.Order;
    if (!start.Warning.empty()) std::cerr << start.Warning << std::endl;
    application.SetTitle(application.Title() + " - " + order.Title);

    std::optional<OutputFileLock> lock;
    try {
        lock.emplace(order.FileName, ExpectedFile(std::getenv));
    } catch (const BadOrder& refusal) {
        std::cerr << ErrorLine(refusal) << std::endl;
        return kBadOrderStatus;
    }
    if (!lock->Warning().empty()) std::cerr << lock->Warning() << std::endl;
    // The engine writes the very file opened, whatever is put at its name meanwhile; the
    // chain shown names the file as ordered.
    const std::string shownChain = start.OptionLines.empty() ? std::string() : start.OptionLines.front();
    if (const std::optional<std::string> enginePath = lock->EnginePath())
        start.OptionLines = ComposeOptionText(start.Chain, *enginePath, order.RtpPort);

    EngineErrorLog engineErrors(std::cerr);
    modern_vlc::SetEngineArguments({std::begin(kEngineArguments), std::end(kEngineArguments)});
    modern_vlc::SetErrorListener([&engineErrors](const std::string& message) { engineErrors.Report(message); });
    VLCBinding engine;
    RecordingResult result;
    {
        ConsoleRecording recording(order, start.OptionLines, engine, std::cout, isatty(STDOUT_FILENO));
        recording.ShowChainAs(shownChain);
        vcl::TTimer watch;
        watch.SetInterval(100);
        watch.OnTimer = [&](vcl::TObject*) { Watch(recording, engineErrors, order.FileName); };
        try {
            recording.Start();
        } catch (const std::exception& error) {
            // Not recording yet: the monitor restarts the input once it counts as stalled.
            application.ShowException(error);
        }
        application.Run();
        watch.SetEnabled(false);
        recording.Finish();
        // Closing the file writes too: an AVI its index.
        EndOnWriteFailure(recording, engineErrors, order.FileName);
        lock->Release();
        result = recording.Result();
    }
    modern_vlc::SetErrorListener(nullptr);
    std::cout << SummaryLine(result) << std::endl;
    if (!result.Recorded()) std::cerr << "Rien n'a \xC3\xA9t\xC3\xA9 enregistr\xC3\xA9." << std::endl;

    const ProfilesWriteBack writeBack = WriteProfilesBack(profiles);
    if (writeBack.Failed) std::cerr << "Profils non r\xC3\xA9\xC3\xA9" "crits : " << writeBack.Error << std::endl;
    return ExitStatus(result, writeBack.Failed);
}
