// run and serve: the runner, alone or with the page served beside it.
#include <iostream>

#include "platform/Files.h"
#include "scheduler/platform/StopRequests.h"
#include "scheduler/platform/Terminal.h"
#include "scheduler/runner/Runner.h"
#include "scheduler/platform/RunnerLock.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/ValueChecks.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/web/PageFolder.h"
#include "scheduler/web/PageServer.h"

namespace schedule {

namespace {

struct RunRequest {
    std::string Recorder, Until;
    bool Once = false;
};

// Runs the recordings of a database whose runner's lock, `lock`, the caller holds.
int RunLocked(const CommandContext& context, const RunRequest& request, const RunnerLock& lock) {
    RunnerSettings settings;
    settings.DatabasePath = context.DatabasePath;
    settings.Recorder = RecorderToStart(context, request.Recorder);
    settings.LogFolder = FolderBesideDatabase(context.DatabasePath, "-logs");
    settings.Once = request.Once;
    settings.Texts = context.Texts();
    if (!request.Until.empty()) settings.Until = RequireWhen("--until", request.Until, Now()).When;
    const volatile std::sig_atomic_t& stopRequested = CatchStopRequests();
    std::cout << "velmora-schedule: "
              << context.Texts().Render({"command.running", {{"recorder", settings.Recorder}, {"database", context.DatabasePath}}})
              << std::endl;
    const std::unique_ptr<RunnerPlatform> platform = MakeRunnerPlatform(settings.DatabasePath);
    return RunSchedule(settings, lock, *platform, std::cout, stopRequested);
}

int Run(const CommandContext& context, const RunRequest& request) {
    const RunnerLock lock(context.DatabasePath);
    return RunLocked(context, request, lock);
}

// The runner, with the page served beside it for as long as it runs.
int Serve(const CommandContext& context, const RunRequest& request, const std::string& listen) {
    // Taken before the page is served, as a page without its runner would take orders none
    // carries out, and let go after the page has closed the database.
    const RunnerLock lock(context.DatabasePath);
    web::ServeOptions options{context.DatabasePath, {}, web::DefaultWebFolder(platform::ProgramFolder()),
                              context.Environment, RecorderToStart(context, request.Recorder)};
    options.LocaleFolder = DefaultLocaleFolder(platform::ProgramFolder());
    if (!listen.empty()) {
        const auto address = web::ParseListenAddress(listen);
        if (!address) throw CommandError({"command.listen-unreadable", {{"listen", listen}}});
        options.Listen = *address;
    }
    web::PageServer server(options);
    server.Bind();
    // The token only to a terminal: a service's output goes to a journal that other accounts
    // (adm, systemd-journal) may read; serve --url gives the address to its owner alone.
    const std::string& address = server.OwnerAddress();
    if (StandardOutputIsTerminal() || address.find('?') == std::string::npos)
        std::cout << "velmora-schedule: " << context.Texts().Render({"command.page-at", {{"address", address}}}) << std::endl;
    else
        std::cout << "velmora-schedule: "
                  << context.Texts().Render({"command.page-at-without-token", {{"address", address.substr(0, address.find('?'))}}})
                  << std::endl;
    server.ServeInBackground();
    return RunLocked(context, request, lock);
}

// The address a running serve gave its owner to open.
void PrintPageAddress(const CommandContext& context) {
    const auto address = web::RunningPageAddress(web::PageFolderOf(context.DatabasePath));
    if (!address) throw CommandError({"command.serve-not-running", {{"database", context.DatabasePath}}});
    std::cout << *address << std::endl;
}

// run and serve refuse a damaged database before anything starts.
void RequireUndamagedDatabase(const CommandContext& context) {
    SQLite::Database database = OpenCommandDatabase(context);
    RequireUndamaged(database, context.DatabasePath);
}

}  // namespace

void AddRunCommands(CLI::App& app, CommandContext& context) {
    auto run = std::make_shared<RunRequest>();
    auto* runCommand = app.add_subcommand("run", "starts the recorder for each recording when its time comes");
    runCommand->add_option("--recorder", run->Recorder,
                           "recorder program (default: $VELMORA_RECORDER, else velmora-recorder beside this program, "
                           "else on PATH)");
    runCommand->add_flag("--once", run->Once,
                         "starts what is due, waits for it and for what runs, then ends: 1 when one was not "
                         "recorded whole");
    runCommand->add_option("--until", run->Until, "ends at that time (same forms as add --start)");
    runCommand->callback([&context, run] {
        RequireUndamagedDatabase(context);
        context.ExitStatus = Run(context, *run);
    });

    struct ServeRequest {
        RunRequest Run;
        std::string Listen;
        bool PrintAddress = false;
    };
    auto serve = std::make_shared<ServeRequest>();
    auto* serveCommand = app.add_subcommand("serve", "runs the recordings as run does, and serves the page to manage them");
    serveCommand->add_option("--listen", serve->Listen,
                             "ADDRESS:PORT (default: 127.0.0.1:" + std::to_string(web::kDefaultPort) +
                                 "; another address than this machine's needs a password)");
    serveCommand->add_option("--recorder", serve->Run.Recorder, "recorder program, as for run");
    serveCommand->add_flag("--url", serve->PrintAddress,
                           "prints the address to open of the serve running for the database, and ends");
    serveCommand->callback([&context, serve] {
        RequireUndamagedDatabase(context);
        if (serve->PrintAddress)
            PrintPageAddress(context);
        else
            context.ExitStatus = Serve(context, serve->Run, serve->Listen);
    });
}

}  // namespace schedule
