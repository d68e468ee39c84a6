// velmora-schedule: keeps the channels, the guide and the recordings of the Linux
// recorder, and starts velmora-recorder for each recording when its time comes.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "ProductVersion.h"
#include "platform/Files.h"
#include "scheduler/Commands.h"
#include "scheduler/FileNames.h"
#include "scheduler/RecorderCommand.h"
#include "scheduler/Runner.h"
#include "scheduler/RunnerLock.h"
#include "scheduler/ScheduleDatabase.h"
#include "scheduler/web/PageFolder.h"
#include "scheduler/web/PageServer.h"
#include "scheduler/web/PasswordCommand.h"
#include "scheduler/SourceRefresh.h"
#include "scheduler/ValueChecks.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

const char* Environment(const char* name) { return std::getenv(name); }

// The recorder `run` starts: the one named, else $VELMORA_RECORDER, else the usual places.
std::string RecorderToStart(const std::string& named) {
    const char* fromEnvironment = Environment("VELMORA_RECORDER");
    return schedule::RecorderProgram(!named.empty() ? named : fromEnvironment ? fromEnvironment : "",
                                     platform::ProgramFolder());
}

struct RunRequest {
    std::string Recorder, Until;
    bool Once = false;
};

// Runs the recordings of a database whose runner's lock, `lock`, the caller holds.
int RunLocked(const std::string& databasePath, const RunRequest& request, const schedule::RunnerLock& lock) {
    schedule::RunnerSettings settings;
    settings.DatabasePath = databasePath;
    settings.Recorder = RecorderToStart(request.Recorder);
    settings.LogFolder = schedule::FolderBesideDatabase(databasePath, "-logs");
    settings.Once = request.Once;
    if (!request.Until.empty()) settings.Until = schedule::RequireWhen("--until", request.Until, schedule::Now()).When;
    // A stop request ends the runner's wait; the recorders go on.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGHUP, RequestStop);
    std::cout << "velmora-schedule: running " << settings.Recorder << " for " << databasePath << std::endl;
    return schedule::RunSchedule(settings, lock, std::cout, stopRequested);
}

int Run(const std::string& databasePath, const RunRequest& request) {
    const schedule::RunnerLock lock(databasePath);
    return RunLocked(databasePath, request, lock);
}

// The runner, with the page served beside it for as long as it runs. The runner's lock
// comes first: the page's folder is another serve's while it runs.
int Serve(const std::string& databasePath, const RunRequest& request,
           const std::string& listen) {
    // Taken before the page is served, as a page without its runner would take orders none
    // carries out, and let go after the page has closed the database.
    const schedule::RunnerLock lock(databasePath);
    schedule::web::ServeOptions options{databasePath, {}, schedule::web::DefaultWebFolder(platform::ProgramFolder()),
                                        Environment, RecorderToStart(request.Recorder)};
    if (!listen.empty()) {
        const auto address = schedule::web::ParseListenAddress(listen);
        if (!address) throw schedule::CommandError("--listen \"" + listen + "\": expected ADDRESS:PORT");
        options.Listen = *address;
    }
    schedule::web::PageServer server(options);
    server.Bind();
    // The token only to a terminal: a service's output goes to a journal that other accounts
    // (adm, systemd-journal) may read; serve --url gives the address to its owner alone.
    const std::string& address = server.OwnerAddress();
    if (isatty(STDOUT_FILENO) || address.find('?') == std::string::npos)
        std::cout << "velmora-schedule: the page is at " << address << std::endl;
    else
        std::cout << "velmora-schedule: the page is at " << address.substr(0, address.find('?'))
                  << " (velmora-schedule serve --url prints the address to open)" << std::endl;
    server.ServeInBackground();
    return RunLocked(databasePath, request, lock);
}

// The address a running serve gave its owner to open.
int PrintPageAddress(const std::string& databasePath) {
    const auto address = schedule::web::RunningPageAddress(schedule::web::PageFolderOf(databasePath));
    if (!address) throw schedule::CommandError("serve is not running for " + databasePath);
    std::cout << *address << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Records TV broadcasts with velmora-recorder, from a channel list and a TV guide."};
    // A command is checked for after parsing: a word that is none is then named as not understood.
    app.require_subcommand(0, 1);
    // Options of the program (--db) are taken after a command's name as well.
    app.fallthrough();
    std::string databasePath = schedule::DefaultDatabasePath(Environment);
    app.add_option("--db", databasePath, "schedule database")->capture_default_str();
    app.set_version_flag("--version", "velmora-schedule " VELMORA_PRODUCT_VERSION_TEXT, "shows the version");

    auto* channels = app.add_subcommand("channels", "the channel list")->require_subcommand(0, 1);
    std::string channelsFile;
    auto* channelsImport = channels->add_subcommand("import", "adds or updates the channels of an M3U list");
    channelsImport->add_option("FILE", channelsFile, "M3U list or Kellomar's Tuner.m3u: a file, - or an http(s) address")
        ->required();
    auto* channelsList = channels->add_subcommand("list", "shows the channels");

    auto* guide = app.add_subcommand("guide", "the TV guide")->require_subcommand(0, 1);
    std::string guideFile;
    auto* guideImport = guide->add_subcommand("import", "imports an XMLTV guide");
    guideImport->add_option("FILE", guideFile, "XMLTV guide, plain or gzip: a file, - or an http(s) address")->required();

    // channels source ... and guide source ...: what the runner imports again each day.
    struct SourceCommands {
        CLI::App *add, *list, *remove;
        std::string location;
        int64_t id = 0;
    };
    auto addSourceCommands = [](CLI::App* parent, const std::string& what) {
        auto* source = parent->add_subcommand("source", what + " imported again each day (config guide-refresh-at)")
                           ->require_subcommand(1);
        SourceCommands commands{source->add_subcommand("add", "adds a file or an http(s) address"),
                                source->add_subcommand("list", "shows them with their last import"),
                                source->add_subcommand("remove", "stops importing one"), {}, 0};
        return commands;
    };
    SourceCommands channelSources = addSourceCommands(channels, "channel lists");
    SourceCommands guideSources = addSourceCommands(guide, "guides");
    for (SourceCommands* sources : {&channelSources, &guideSources}) {
        sources->add->add_option("LOCATION", sources->location, "file or http(s) address")->required();
        sources->remove->add_option("ID", sources->id, "source number, as source list shows it")->required();
    }

    schedule::AddRequest add;
    auto* addCommand = app.add_subcommand("add", "adds a recording, by channel and times or by title from the guide");
    addCommand->add_option("--channel", add.Channel, "channel name, in any case (or tvg-id)");
    auto* start = addCommand->add_option("--start", add.Start, "YYYY-MM-DD HH:MM[:SS][±HH:MM|Z], HH:MM[:SS], now or +SPAN");
    auto* stop = addCommand->add_option("--stop", add.Stop, "same forms as --start");
    auto* duration = addCommand->add_option("--duration", add.Duration, "90s, 45m, 1h30m")->excludes(stop);
    auto* title = addCommand->add_option("--title", add.Title, "broadcast title");
    auto* byGuide = addCommand->add_option("--guide", add.GuideTitle, "a title of the guide: its next airing")
                        ->excludes(start)->excludes(stop)->excludes(duration)->excludes(title);
    auto* every = addCommand->add_flag("--every", add.Every, "with --guide: every airing to come, also in guides imported later")
                      ->needs(byGuide);
    addCommand->add_flag("--new-only", add.NewOnly, "with --every: each episode once, never a repeat (see list --airings)")
        ->needs(every);
    addCommand->add_option("--profile", add.Profile, "encoding profile of profils.xml (default: config default-profile)");
    addCommand->add_option("--profiles", add.ProfilesFile,
                           "profils.xml (default: Programmations/profils.xml beside the recorder, else "
                           "$XDG_CONFIG_HOME/velmora/profils.xml, else /etc/velmora/profils.xml)");
    addCommand->add_option("--pre", add.PreMinutes, "minutes recorded before the start (default: config default-pre)")
        ->check(CLI::NonNegativeNumber);
    addCommand->add_option("--post", add.PostMinutes, "minutes recorded after the stop (default: config default-post)")
        ->check(CLI::NonNegativeNumber);
    addCommand->add_option("--dir", add.Folder, "folder of the files (default: config folder, else $XDG_VIDEOS_DIR, else ~/Videos)");
    addCommand->add_option("--name", add.NamePattern,
                           "file name pattern: %channel%, %title%, strftime's %Y %m %d %H %M, and / for folders inside "
                           "--dir (default: config name-pattern)");
    addCommand->add_option("--priority", add.Priority,
                           "when tuners run short, higher first (default 0; among equals the earlier-added)")
        ->excludes(every);

    bool listAirings = false;
    auto* listCommand = app.add_subcommand("list", "shows the recordings to come, running and finished");
    listCommand->add_flag("--airings", listAirings, "also the airings passed over for new episodes only, and why");

    int64_t priorityId = 0, priorityValue = 0;
    auto* priorityCommand = app.add_subcommand("priority", "changes a recording's priority: priority ID N");
    priorityCommand->add_option("ID", priorityId, "recording number, as list shows it")->required();
    priorityCommand->add_option("N", priorityValue, "higher first when tuners run short")->required();

    int64_t removeId = 0;
    bool removeSeries = false;
    auto* removeCommand = app.add_subcommand("remove", "takes a recording off the schedule, stopping it if it runs");
    removeCommand->add_option("ID", removeId, "recording number, as list shows it")->required();
    removeCommand->add_flag("--every", removeSeries, "also every airing to come of the title it was added for");

    int64_t stopId = 0;
    auto* stopCommand = app.add_subcommand("stop", "ends a running recording now and keeps it, with its file");
    stopCommand->add_option("ID", stopId, "recording number, as list shows it")->required();

    std::vector<std::string> configWords;
    auto* configCommand = app.add_subcommand("config", "shows the settings, or one, or sets one: config [NAME [VALUE]]");
    configCommand->add_option("NAME VALUE", configWords, "a setting's name and its new value")->expected(0, 2);

    RunRequest run;
    auto* runCommand = app.add_subcommand("run", "starts the recorder for each recording when its time comes");
    runCommand->add_option("--recorder", run.Recorder,
                           "recorder program (default: $VELMORA_RECORDER, else velmora-recorder beside this program, "
                           "else on PATH)");
    runCommand->add_flag("--once", run.Once,
                         "starts what is due, waits for it and for what runs, then ends: 1 when one was not "
                         "recorded whole");
    runCommand->add_option("--until", run.Until, "ends at that time (same forms as add --start)");

    RunRequest serve;
    std::string listen;
    auto* serveCommand = app.add_subcommand("serve", "runs the recordings as run does, and serves the page to manage them");
    serveCommand->add_option("--listen", listen, "ADDRESS:PORT (default: 127.0.0.1:" +
                                                     std::to_string(schedule::web::kDefaultPort) +
                                                     "; another address than this machine's needs a password)");
    serveCommand->add_option("--recorder", serve.Recorder, "recorder program, as for run");
    bool printAddress = false;
    serveCommand->add_flag("--url", printAddress,
                           "prints the address to open of the serve running for the database, and ends");

    auto* passwdCommand = app.add_subcommand("passwd", "sets the page's password, read from standard input");

    try {
        app.parse(argc, argv);
        for (CLI::App* parent : {&app, channels, guide})
            if ((parent == &app || parent->parsed()) && parent->get_subcommands().empty())
                throw CLI::RequiredError(parent == &app ? "A command (velmora-schedule --help lists them)"
                                                        : "A command of " + parent->get_name());
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }

    try {
        SQLite::Database database = schedule::OpenScheduleDatabase(databasePath);
        if (*channelsImport)
            schedule::ImportChannelsCommand(database, channelsFile, std::cout, schedule::StoredFetchLimits(database));
        if (*channelsList) schedule::ListChannelsCommand(database, std::cout);
        if (*guideImport) schedule::ImportGuideCommand(database, guideFile, std::cout, schedule::StoredFetchLimits(database));
        if (*addCommand) {
            add.Recorder = RecorderToStart("");
            schedule::AddCommand(database, add, Environment, std::cout, std::cerr);
        }
        if (*listCommand) schedule::ListCommand(database, std::cout);
        if (*priorityCommand) schedule::PriorityCommand(database, priorityId, priorityValue, std::cout);
        if (*listCommand && listAirings) schedule::ListSkippedAiringsCommand(database, std::cout);
        for (auto [sources, kind] : {std::pair{&channelSources, "channels"}, std::pair{&guideSources, "guide"}}) {
            if (*sources->add) schedule::AddSourceCommand(database, kind, sources->location, std::cout);
            if (*sources->list) schedule::ListSourcesCommand(database, kind, std::cout);
            if (*sources->remove) schedule::RemoveSourceCommand(database, kind, sources->id, std::cout);
        }
        if (*removeCommand) schedule::RemoveCommand(database, removeId, removeSeries, std::cout);
        if (*stopCommand) schedule::StopCommand(database, stopId, std::cout);
        if (*configCommand) schedule::ConfigCommand(database, configWords, std::cout);
        if (*runCommand || *serveCommand) schedule::RequireUndamaged(database, databasePath);
        if (*runCommand) return Run(databasePath, run);
        if (*serveCommand) return printAddress ? PrintPageAddress(databasePath) : Serve(databasePath, serve, listen);
        if (*passwdCommand) schedule::web::PasswordCommand(database, std::cin, std::cout);
    } catch (const SQLite::Exception& error) {
        std::cerr << "velmora-schedule: "
                  << (schedule::IsDamage(error) ? schedule::DamageMessage(databasePath, error) : error.what()) << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "velmora-schedule: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
