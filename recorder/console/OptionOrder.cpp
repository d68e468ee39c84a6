/*
 * Reads options in the usual form into an order with CLI11. Declare binds each option to a field
 * of OptionValues, and Parse runs CLI11 and turns its errors into BadOrder. Help and version are
 * answered before any further check. RefuseLeftOvers catches values swallowed by a following
 * option, as well as stray arguments. Recording then checks the texts, the port and the times
 * against now. Every refusal throws BadOrder with one line naming the option at fault.
 */
#include "recorder/console/OptionOrder.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "platform/CodePage.h"
#include "recorder/console/TimeText.h"
#include "vcl/rtl/SysUtils.h"

namespace {

const char kUsage[] =
    "Utilisation : velmora-recorder --mrl ADRESSE --file FICHIER [OPTION]...\n"
    "              velmora-recorder ENR_NOM=VALEUR...\n"
    "Enregistre une \xC3\xA9mission dans un fichier par le moteur de VLC, montre sa\n"
    "progression et s'arr\xC3\xAAte apr\xC3\xA8s 102,5 % de la dur\xC3\xA9" "e pr\xC3\xA9vue.\n"
    "\n"
    "  --mrl ADRESSE        adresse du m\xC3\xA9" "dia \xC3\xA0 enregistrer\n"
    "  --file FICHIER       fichier \xC3\xA0 \xC3\xA9" "crire\n"
    "  --profile NOM        profil d'encodage (voir --list-profiles)\n"
    "  --title TEXTE        titre de l'\xC3\xA9mission\n"
    "  --channel TEXTE      nom de la cha\xC3\xAEne\n"
    "  --start QUAND        d\xC3\xA9" "but de l'\xC3\xA9mission (d\xC3\xA9" "faut : maintenant)\n"
    "  --stop QUAND         fin de l'\xC3\xA9mission (d\xC3\xA9" "faut : dans une minute)\n"
    "  --duration DUR\xC3\x89" "E     dur\xC3\xA9" "e, \xC3\xA0 la place de --stop\n"
    "  --port N             port client RTP\n"
    "  --profiles FICHIER   fichier des profils \xC3\xA0 lire\n"
    "  --list-profiles      montre chaque profil et sa cha\xC3\xAEne de sortie\n"
    "  --version            montre la version\n"
    "  -h, --help           montre cette aide\n"
    "\n"
    "QUAND : AAAA-MM-JJ HH:MM[:SS][\xC2\xB1HH:MM|Z], HH:MM[:SS], now ou +DUR\xC3\x89" "E\n"
    "DUR\xC3\x89" "E : 90s, 45m, 1h30m\n"
    "Une valeur qui commence par un tiret se colle \xC3\xA0 son option : --title=-x\n"
    "Param\xC3\xA8tres ENR_, places des profils, codes de sortie : man velmora-recorder\n";

// The stop used when neither --stop nor --duration is given, counted from now.
constexpr int64_t kDefaultDurationMs = 60000;
constexpr int kLargestPort = 65535;

struct OptionValues {
    std::string mrl, file, profile, title, channel, start, stop, duration, port, profiles;
    bool help = false, version = false, listProfiles = false;
};

[[noreturn]] void Refuse(const std::string& message) { throw BadOrder(message); }

std::string Quoted(const std::string& value) { return "\xC2\xAB " + value + " \xC2\xBB"; }

// "--title=x" names the option "--title".
std::string OptionName(const std::string& argument) { return argument.substr(0, argument.find('=')); }

void Declare(CLI::App& app, OptionValues& values) {
    // With no name, CLI11 drops its own help flag; -h and --help are declared below with the other
    // flags.
    app.set_help_flag();  // ours, in French
    app.allow_extras();   // unknown arguments are named by ReadOptionOrder
    for (auto [name, value] : {std::pair{"--mrl", &values.mrl}, {"--file", &values.file},
                               {"--profile", &values.profile}, {"--title", &values.title},
                               {"--channel", &values.channel}, {"--start", &values.start},
                               {"--stop", &values.stop}, {"--duration", &values.duration},
                               {"--port", &values.port}, {"--profiles", &values.profiles}})
        app.add_option(name, *value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Giving both makes CLI11 raise ExcludesError, which Parse turns into its own refusal.
    app.get_option("--stop")->excludes(app.get_option("--duration"));
    for (auto [names, value] : {std::pair{"-h,--help", &values.help}, {"--version", &values.version},
                                {"--list-profiles", &values.listProfiles}})
        app.add_flag(names, *value)->disable_flag_override();  // "--help=no" is refused, not read
}

// A value option given last without its value, or a flag given one.
[[noreturn]] void RefuseMisused(const CLI::App& app, const CLI::ArgumentMismatch& error) {
    // CLI11's message begins with the option's name, with or without its dashes.
    const std::string message = error.what();
    // The first word up to a colon or space, with its dashes stripped, is tried as a long option,
    // then as a short one. Both "--port" and "port" thus find --port.
    const std::string word = message.substr(0, message.find_first_of(": "));
    const std::string bare = word.substr(std::min(word.find_first_not_of('-'), word.size()));
    const CLI::Option* option = app.get_option_no_throw("--" + bare);
    if (!option) option = app.get_option_no_throw("-" + bare);
    if (!option) Refuse(message);
    // An option expecting at most zero values is a flag.
    const bool flag = option->get_expected_max() == 0;
    Refuse(option->get_name() + (flag ? " : ne prend pas de valeur" : " : valeur manquante"));
}

void Parse(CLI::App& app, const std::vector<std::string>& arguments) {
    // ExcludesError and ArgumentMismatch derive from CLI::ParseError, so they are caught first to
    // get their own messages.
    try {
        app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));  // CLI11 takes them last first
    } catch (const CLI::ExcludesError&) {
        Refuse("--stop et --duration s'excluent");
    } catch (const CLI::ArgumentMismatch& error) {
        RefuseMisused(app, error);
    } catch (const CLI::ParseError& error) {
        Refuse(error.what());
    }
}

bool IsLaunchParameter(const std::string& argument) {
    // The ENR_ prefix is compared without regard to case and needs an '=': "enr_x=1" is a launch
    // parameter, while "ENR=1" is not, its name being shorter than four.
    const std::string name = argument.substr(0, argument.find('='));
    return argument.find('=') != std::string::npos && name.size() >= 4 &&
           vcl::SameText(name.substr(0, 4), "ENR_");
}

// The values given in one argument with their option, "--title=--help": texts
// whatever they look like.
std::multiset<std::pair<std::string, std::string>> JoinedValues(const std::vector<std::string>& arguments) {
    // A multiset, since one option can be joined to the same value more than once.
    std::multiset<std::pair<std::string, std::string>> joined;
    for (const std::string& argument : arguments) {
        const size_t equals = argument.find('=');
        if (argument.starts_with("--") && equals != std::string::npos)
            joined.emplace(argument.substr(0, equals), argument.substr(equals + 1));
    }
    return joined;
}

void RefuseLeftOvers(const CLI::App& app, const std::vector<std::string>& arguments) {
    // A value option followed by another option takes that option as its value,
    // and leaves the other's value over.
    std::multiset<std::pair<std::string, std::string>> joined = JoinedValues(arguments);
    for (const CLI::Option* option : app.get_options())
        for (const std::string& value : option->results()) {
            // Each joined pair is used up once, so an equal value given a second time as a
            // separate argument is still checked.
            const auto given = joined.find({option->get_name(), value});
            if (given != joined.end()) {
                joined.erase(given);
                continue;
            }
            // "--title --file x" gives --title the value "--file", which names a known option, so
            // --title is refused for a missing value.
            if (value.starts_with('-') && app.get_option_no_throw(OptionName(value)))
                Refuse(option->get_name() + " : valeur manquante");
        }
    for (const std::string& extra : app.remaining()) {
        // Checked in this order: a launch parameter, then anything beginning with a dash, then any
        // other argument.
        if (IsLaunchParameter(extra))
            Refuse(extra + " : les param\xC3\xA8tres ENR_ ne se m\xC3\xAAlent pas aux options");
        if (extra.starts_with('-')) Refuse(OptionName(extra) + " : option inconnue (voir --help)");
        Refuse(Quoted(extra) + " : argument inattendu");
    }
}

// The order carries its texts in UTF-8, the system's encoding, as they came.
std::string OrderText(const std::string& option, const std::string& value) {
    // Texts are only checked to be UTF-8, never converted.
    if (!platform::IsUtf8(value)) Refuse(option + " : ce texte n'est pas de l'UTF-8");
    return value;
}

// The order's texts end their lines with CR LF, as on Windows: the recorder
// knows a media address of several lines by its CR.
std::string WindowsLineEnds(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone LF gains a CR and an existing CR LF is kept: "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
        lines += text[i];
    }
    return lines;
}

struct WrittenTime {
    vcl::TDateTime Local;
    timetext::Instant When;
    bool TimeOfDayAlone = false;
};

// A time of day alone is the last one passed for the start, the next one to come for the stop.
// A local time that summer time repeats or skips is refused with the instants it could mean.
WrittenTime When(const std::string& option, const std::string& text, vcl::TDateTime now, timetext::DaySide side) {
    // Possible is checked before When, so a summer-time case gets its own message listing the
    // instants it could mean.
    const timetext::WhenReading reading = ReadWhen(text, now, side);
    if (!reading.Possible.empty())
        Refuse(option + " : " + Quoted(text) +
               (reading.Skipped ? " n'existe pas (l'horloge saute cette heure au passage \xC3\xA0 l'heure d'\xC3\xA9t\xC3\xA9) ;"
                                : " a lieu deux fois (l'horloge recule au passage \xC3\xA0 l'heure d'hiver) ;") +
               " donnez le d\xC3\xA9" "calage voulu : " + timetext::PossibleInstants(reading, " ou "));
    if (!reading.When)
        Refuse(option + " : " + Quoted(text) +
               " n'est pas une heure (AAAA-MM-JJ HH:MM[:SS][\xC2\xB1HH:MM|Z], HH:MM[:SS], now ou +DUR\xC3\x89" "E)");
    // The local time goes into the order; the instant serves the comparison with the start.
    return {LocalOf(*reading.When), *reading.When, reading.TimeOfDayAlone};
}

// "2026-12-14 18:00", "23 h 38 min".
std::string Shown(vcl::TDateTime local) {
    const vcl::DateTimeParts parts = vcl::DecodeDateTime(local);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", parts.Year, parts.Month, parts.Day, parts.Hour,
                  parts.Minute);
    return text;
}

std::string Shown(std::chrono::milliseconds span) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(span).count();
    // Minutes are truncated and a zero remainder is left out: 90 min gives "1 h 30 min", 120 min
    // gives "2 h".
    return std::to_string(minutes / 60) + " h" + (minutes % 60 ? " " + std::to_string(minutes % 60) + " min" : "");
}

// A stop written as a time of day alone far after the start was most likely meant on the
// other side of midnight: its date is asked for.
void RefuseStopFarWithoutDate(const std::string& text, const WrittenTime& stop, timetext::Instant start) {
    if (!timetext::NeedsItsDate(stop.TimeOfDayAlone, start, stop.When)) return;
    Refuse("--stop : " + Quoted(text) + " se lit " + Shown(stop.Local) + ", " + Shown(stop.When - start) +
           " apr\xC3\xA8s le d\xC3\xA9" "but ; au-del\xC3\xA0 de " +
           std::to_string(timetext::kLongestWindowWithoutDate.count()) + " h, donnez sa date : --stop '" +
           Shown(stop.Local) + "'");
}

int64_t Span(const std::string& option, const std::string& text) {
    const std::optional<int64_t> span = ReadSpan(text);
    if (!span) Refuse(option + " : " + Quoted(text) + " n'est pas une dur\xC3\xA9" "e (90s, 45m, 1h30m)");
    // A duration of zero is refused separately from an unreadable one.
    if (*span == 0) Refuse(option + " : la dur\xC3\xA9" "e est nulle");
    return *span;
}

int32_t Port(const std::string& text) {
    int port = -1;
    // Trailing text such as "80x" fails the end check; "-1" parses but fails the range; 0 is
    // accepted.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > kLargestPort)
        Refuse("--port : " + Quoted(text) + " n'est pas un port (0 \xC3\xA0 65535)");
    return port;
}

RecordingOrder Recording(const CLI::App& app, const OptionValues& values, vcl::TDateTime now) {
    // Both required texts are checked before any other value is read.
    for (auto [name, value] : {std::pair{"--mrl", &values.mrl}, {"--file", &values.file}})
        if (value->empty()) Refuse(std::string(name) + " : option obligatoire");
    RecordingOrder order;
    order.Mrl = WindowsLineEnds(OrderText("--mrl", values.mrl));
    order.FileName = OrderText("--file", values.file);
    // The fault is told in Windows-1252 around the UTF-8 name.
    if (const std::optional<std::string> fault = FileNameFault(order.FileName))
        Refuse("--file : " + platform::AnsiToUtf8(*fault));
    order.ProfileName = OrderText("--profile", values.profile);
    order.Title = OrderText("--title", values.title);
    order.Channel = OrderText("--channel", values.channel);
    // No --port gives 0.
    order.RtpPort = values.port.empty() ? 0 : Port(values.port);
    order.Mode = "REC";

    // The recording begins at once: a start still to come would make no sense of the progress.
    const WrittenTime start = values.start.empty() ? WrittenTime{now, InstantOf(now), false}
                                                   : When("--start", values.start, now, timetext::DaySide::AtOrBefore);
    order.StartTime = start.Local;
    // The comparison is on local times; a start equal to now is accepted.
    if (order.StartTime > now)
        Refuse("--start : ce moment est \xC3\xA0 venir ; l'enregistrement commence d\xC3\xA8s le lancement");
    std::string stopOption = "--stop";
    // Whether --stop was given is asked of CLI11 rather than of its text, so "--stop=" with an
    // empty value still goes through When.
    if (app.count("--stop")) {
        const WrittenTime stop = When(stopOption, values.stop, now, timetext::DaySide::AtOrAfter);
        RefuseStopFarWithoutDate(values.stop, stop, start.When);
        order.StopTime = stop.Local;
    } else if (app.count("--duration")) {
        // stopOption names whichever option set the stop, so the two checks below name the right
        // one.
        stopOption = "--duration";
        // Counted from the start, not from now: a start of 10:00, now 10:20 and "--duration 30m"
        // give a stop at 10:30.
        order.StopTime = vcl::IncMilliSecond(order.StartTime, Span(stopOption, values.duration));
    } else {
        order.StopTime = vcl::IncMilliSecond(now, kDefaultDurationMs);
    }
    // Both checks apply to every source of the stop; the default one passes both whenever the
    // start is not after now.
    if (order.StopTime <= order.StartTime) Refuse(stopOption + " : la fin doit suivre le d\xC3\xA9" "but");
    if (order.StopTime <= now) Refuse(stopOption + " : la fin est d\xC3\xA9j\xC3\xA0 pass\xC3\xA9" "e");
    return order;
}

}  // namespace

ConsoleOrder ReadOptionOrder(const std::vector<std::string>& arguments, vcl::TDateTime now) {
    CLI::App app("velmora-recorder", "velmora-recorder");
    OptionValues values;
    Declare(app, values);
    Parse(app, arguments);

    ConsoleOrder order;
    // Parse has already refused malformed options, but RefuseLeftOvers has not run, so "--help
    // extra" still answers with the help.
    if (values.help) {
        order.Action = ConsoleAction::Help;
        return order;
    }
    if (values.version) {
        order.Action = ConsoleAction::Version;
        return order;
    }
    RefuseLeftOvers(app, arguments);
    // Read before the listing returns, so --profiles is checked as UTF-8 for --list-profiles too.
    order.ProfilesFile = OrderText("--profiles", values.profiles);
    if (values.listProfiles) {
        order.Action = ConsoleAction::ListProfiles;
        return order;
    }
    // Reached only for a recording order, after the left-over checks.
    order.Recording = Recording(app, values, now);
    return order;
}

const char* OptionUsage() { return kUsage; }
