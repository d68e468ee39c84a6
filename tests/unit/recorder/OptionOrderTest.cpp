/*
 * Checks ReadOptionOrder, which turns a console argument list and a given "now" into a
 * ConsoleOrder. The order holds an action (record, help, version or profile list), a
 * RecordingOrder with texts, address, file, port and start and stop instants, and the profiles
 * file. Every test passes Moment() as now, so "now", "+45m" or a bare time of day resolve to fixed
 * instants on 2026-12-25. A refusal is a thrown BadOrder whose what() is compared byte for byte.
 * OptionUsage() is checked separately for its size and for naming every option.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "recorder/console/OptionOrder.h"
#include "tests/unit/ScopedTimeZone.h"

namespace {

using Arguments = std::vector<std::string>;

// Every instant here falls on 2026-12-25. A TDateTime counts days, so adding or subtracting 1
// gives the same clock time on the next or previous day.
vcl::TDateTime At(uint16_t hour, uint16_t minute, uint16_t second, uint16_t milliSecond = 0) {
    return vcl::EncodeDateTime({2026, 12, 25, hour, minute, second, milliSecond});
}

// A function, not a constant: the date unit sets itself up during static initialisation too.
vcl::TDateTime Moment() { return At(20, 10, 30, 250); }

// Puts the two options every recording needs, --mrl and --file, in front, so a case lists only
// what it tests and never trips the mandatory-option check.
Arguments Recording(Arguments more) {
    Arguments arguments = {"--mrl", "http://127.0.0.1:8080/live.ts", "--file", "/srv/journal.ts"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(OptionOrder, TextsStayUtf8AndTimesKeepTheirSeconds) {
    // The title is split into two adjacent literals because a hex escape swallows every hex digit
    // after it. Written together, the "d" after the last escape would become part of that escape.
    // The same split is used wherever an escape is followed by a-f.
    const ConsoleOrder order = ReadOptionOrder(
        {"--title", "Journal t\xC3\xA9l\xC3\xA9vis\xC3\xA9 \xE2\x80\x94 \xC3\xA9" "dition", "--channel=France 2",
         "--mrl", "udp://@239.0.0.1:1234", "--file", "/srv/t\xC3\xA9l\xC3\xA9.ts", "--profile", "Copie TS",
         "--start", "2026-12-25 20:00:05", "--stop", "20:45:30", "--port", "554", "--profiles", "/srv/profils.xml"},
        Moment());
    EXPECT_EQ(order.Action, ConsoleAction::Record);
    const RecordingOrder& recording = order.Recording;
    EXPECT_EQ(recording.Title, "Journal t\xC3\xA9l\xC3\xA9vis\xC3\xA9 \xE2\x80\x94 \xC3\xA9" "dition");
    EXPECT_EQ(recording.Channel, "France 2");
    EXPECT_EQ(recording.Mrl, "udp://@239.0.0.1:1234");
    EXPECT_EQ(recording.FileName, "/srv/t\xC3\xA9l\xC3\xA9.ts");
    EXPECT_EQ(recording.ProfileName, "Copie TS");
    EXPECT_EQ(recording.RtpPort, 554);
    EXPECT_EQ(recording.Mode, "REC");
    // A zero-millisecond gap shows that --start keeps its seconds (20:00:05), and that the time of
    // day 20:45:30 is read later on the same day as the start.
    EXPECT_EQ(vcl::MilliSecondsBetween(recording.StartTime, At(20, 0, 5)), 0u);
    EXPECT_EQ(vcl::MilliSecondsBetween(recording.StopTime, At(20, 45, 30)), 0u);
    EXPECT_EQ(order.ProfilesFile, "/srv/profils.xml");
}

// What Windows-1252 lacks is as common in channel lists and guides as what it has.
TEST(OptionOrder, AnyCharacterIsATextOfTheOrder) {
    const char* const texts[] = {
        "TVP \xC5\x81\xC3\xB3" "d\xC5\xBA",                                    // Polish
        "\xCE\x95\xCE\xA1\xCE\xA4 \xCE\x95\xCE\xB9\xCE\xB4\xCE\xAE\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82",  // Greek
        "\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9",                    // Cyrillic
        "NHK \xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xB9",                    // Japanese
        "Bonhomme \xE2\x98\x83 \xF0\x9F\x93\xBA",                               // symbols and emoji
    };
    // Each text is copied into a std::string so it can be joined with + into the address and file
    // name. All five fields must carry it back unchanged.
    for (const std::string text : texts) {
        const RecordingOrder recording = ReadOptionOrder(
            {"--mrl", "http://h/" + text, "--file", "/srv/" + text + ".ts", "--title", text, "--channel=" + text,
             "--profile", text},
            Moment()).Recording;
        for (const std::string& read : {recording.Title, recording.Channel, recording.ProfileName})
            EXPECT_EQ(read, text);
        EXPECT_EQ(recording.FileName, "/srv/" + text + ".ts");
        EXPECT_EQ(recording.Mrl, "http://h/" + text);
    }
}

// "--title=--help" passes any text; "--title --help" still says the value is missing.
TEST(OptionOrder, AValueJoinedToItsOptionIsATextWhateverItLooksLike) {
    struct Case {
        Arguments more;
        const char* title;
        const char* channel;
    } cases[] = {
        {{"--title=--help"}, "--help", ""},
        {{"--title=--mrl", "--channel=--file"}, "--mrl", "--file"},
        {{"--title=--title=x"}, "--title=x", ""},
        {{"--channel=-h", "--title=-"}, "-", "-h"},
        {{"--title=--mrl", "--title=--port"}, "--port", ""},
        {{"--title", "-x"}, "-x", ""},
        {{"--title=a=b"}, "a=b", ""},
    };
    // A joined value is cut at its first "=" only, so --title=--title=x gives "--title=x" and
    // --title=a=b gives "a=b". Of two --title options the last counts. A separate value starting
    // with one dash ("-x") is still taken. One starting with "--" is refused as missing, as the
    // refusals below show.
    for (const Case& c : cases) {
        const ConsoleOrder order = ReadOptionOrder(Recording(c.more), Moment());
        EXPECT_EQ(order.Action, ConsoleAction::Record) << c.more.front();
        EXPECT_EQ(order.Recording.Title, c.title) << c.more.front();
        EXPECT_EQ(order.Recording.Channel, c.channel) << c.more.front();
        // The address from Recording() stays untouched: --title=--mrl is a value, not a second
        // --mrl.
        EXPECT_EQ(order.Recording.Mrl, "http://127.0.0.1:8080/live.ts") << c.more.front();
    }
    // Joined values fill the mandatory options too, and --duration=90s shows that the joined form
    // works for times; no title is set.
    const ConsoleOrder joined = ReadOptionOrder({"--mrl=--port", "--file=--help", "--duration=90s"}, Moment());
    EXPECT_EQ(joined.Recording.Mrl, "--port");
    EXPECT_EQ(joined.Recording.FileName, "--help");
}

// A bare LF becomes CR LF, an existing CR LF is kept rather than doubled, and a leading line break
// is converted like any other.
TEST(OptionOrder, AMediaAddressOfSeveralLinesEndsThemWithCrLf) {
    struct Case {
        const char* mrl;
        const char* read;
    } cases[] = {
        {"dshow://\n#EXTVLCOPT:dshow-vdev=Carte TV\n", "dshow://\r\n#EXTVLCOPT:dshow-vdev=Carte TV\r\n"},
        {"dshow://\r\n#EXTVLCOPT:no-video", "dshow://\r\n#EXTVLCOPT:no-video"},
        {"\nudp://@239.0.0.1:1234", "\r\nudp://@239.0.0.1:1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadOptionOrder({"--mrl", c.mrl, "--file", "y"}, Moment()).Recording.Mrl, c.read) << c.mrl;
}

// The start defaults to now (20:10:30.250) and the stop to start plus 60 s, so 20:11:30.250.
// --start 20:30 has not come yet today, so it is read as the 24th at 20:30, and 24h later ends on
// the 25th. --stop 07:55 after a 20:00 start is the next 07:55, on the 26th, 11 h 55 min later. Of
// two --duration values the last (2m) gives 20:12:30.250.
TEST(OptionOrder, TheEndComesFromStopOrDurationElseOneMinuteFromNow) {
    struct Case {
        Arguments more;
        vcl::TDateTime start, stop;
    } cases[] = {
        {{}, Moment(), At(20, 11, 30, 250)},
        {{"--duration", "60s"}, Moment(), At(20, 11, 30, 250)},
        {{"--start", "20:00:10", "--duration", "1h30m"}, At(20, 0, 10), At(21, 30, 10)},
        {{"--start", "now", "--stop", "+45m"}, Moment(), At(20, 55, 30, 250)},
        {{"--stop", "2026-12-25T21:00:30"}, Moment(), At(21, 0, 30)},
        // A time of day: the start is the last one passed, the stop the next one to come.
        {{"--start", "20:30", "--duration", "24h"}, At(20, 30, 0) - 1, At(20, 30, 0)},
        {{"--start", "20:00", "--stop", "07:55"}, At(20, 0, 0), At(7, 55, 0) + 1},
        {{"--start", "2026-12-24 20:30", "--stop", "2026-12-25 20:15"}, At(20, 30, 0) - 1, At(20, 15, 0)},
        {{"--duration", "1s", "--duration", "2m"}, Moment(), At(20, 12, 30, 250)},  // the last one counts
    };
    for (const Case& c : cases) {
        const RecordingOrder recording = ReadOptionOrder(Recording(c.more), Moment()).Recording;
        // Labels a failure with the last argument, the one that sets the end, or "no end" for the
        // default case.
        const std::string shown = c.more.empty() ? "no end" : c.more.back();
        EXPECT_EQ(vcl::MilliSecondsBetween(recording.StartTime, c.start), 0u) << shown;
        EXPECT_EQ(vcl::MilliSecondsBetween(recording.StopTime, c.stop), 0u) << shown;
    }
}

// Each refusal is one UTF-8 line naming the option at fault, compared exactly. --file= with
// nothing after "=" is a missing value, but a separate empty argument counts as no --file at all.
// In file names, } and " are refused; they close the braces and quotes around %FICHIER% in the
// chains ProfilesTest builds. A control character such as newline is shown by its code, <10>.
TEST(OptionOrder, ABadOrderIsOneLineNamingTheOption) {
    struct Case {
        Arguments arguments;
        const char* message;  // UTF-8 here
    } cases[] = {
        {Recording({"--title"}), "--title : valeur manquante"},
        {{"--title", "--mrl", "x", "--file", "y"}, "--title : valeur manquante"},
        {Recording({"--title", "--help"}), "--title : valeur manquante"},
        {Recording({"--title=--help", "--channel", "--mrl", "z"}), "--channel : valeur manquante"},
        {Recording({"--help=no"}), "--help : ne prend pas de valeur"},
        {Recording({"--fichier", "x"}), "--fichier : option inconnue (voir --help)"},
        {Recording({"-x"}), "-x : option inconnue (voir --help)"},
        {Recording({"journal"}), "\xC2\xAB journal \xC2\xBB : argument inattendu"},
        {Recording({"enr_title=4142"}), "enr_title=4142 : les param\xC3\xA8tres ENR_ ne se m\xC3\xAAlent pas aux options"},
        {{"--file", "y"}, "--mrl : option obligatoire"},
        {{"--mrl", "x", "--file="}, "--file : valeur manquante"},
        {{"--mrl", "x", "--file", ""}, "--file : option obligatoire"},
        {{"--mrl", "x", "--file", "a}},dst=std{access=file,mux=ts,dst=b}}.ts"},
         "--file : 'a}},dst=std{access=file,mux=ts,dst=b}}.ts' n'est pas un nom de fichier correct : "
         "le caract\xC3\xA8re } y est interdit"},
        {{"--mrl", "x", "--file", "a\"b.ts"},
         "--file : 'a\"b.ts' n'est pas un nom de fichier correct : le caract\xC3\xA8re \" y est interdit"},
        {{"--mrl", "x", "--file", "a\nb.ts"},
         "--file : 'a<10>b.ts' n'est pas un nom de fichier correct : le caract\xC3\xA8re de code 10 y est interdit"},
        {Recording({"--list-profiles=abc"}), "--list-profiles : ne prend pas de valeur"},
        {Recording({"--start", "demain"}),
         "--start : \xC2\xAB demain \xC2\xBB n'est pas une heure (AAAA-MM-JJ HH:MM[:SS][\xC2\xB1HH:MM|Z], HH:MM[:SS], now ou +DUR\xC3\x89" "E)"},
        {Recording({"--stop", "2026-02-30 20:00"}),
         "--stop : \xC2\xAB 2026-02-30 20:00 \xC2\xBB n'est pas une heure (AAAA-MM-JJ HH:MM[:SS][\xC2\xB1HH:MM|Z], "
         "HH:MM[:SS], now ou +DUR\xC3\x89" "E)"},
        {Recording({"--start", "2026-12-25 20:10:31"}),
         "--start : ce moment est \xC3\xA0 venir ; l'enregistrement commence d\xC3\xA8s le lancement"},
        {Recording({"--start", "+1s"}),
         "--start : ce moment est \xC3\xA0 venir ; l'enregistrement commence d\xC3\xA8s le lancement"},
        {Recording({"--start", "20:00", "--stop", "2026-12-25 19:59"}), "--stop : la fin doit suivre le d\xC3\xA9" "but"},
        {Recording({"--stop", "now"}), "--stop : la fin doit suivre le d\xC3\xA9" "but"},
        {Recording({"--start", "19:00", "--stop", "2026-12-25 20:10"}),
         "--stop : la fin est d\xC3\xA9j\xC3\xA0 pass\xC3\xA9" "e"},
        {Recording({"--start", "19:00", "--duration", "1h"}), "--duration : la fin est d\xC3\xA9j\xC3\xA0 pass\xC3\xA9" "e"},
        // A stop of day alone more than 12 hours after the start wants its date.
        {Recording({"--stop", "20:00"}),
         "--stop : \xC2\xAB 20:00 \xC2\xBB se lit 2026-12-26 20:00, 23 h 49 min apr\xC3\xA8s le d\xC3\xA9" "but ; "
         "au-del\xC3\xA0 de 12 h, donnez sa date : --stop '2026-12-26 20:00'"},
        {Recording({"--start", "20:00", "--stop", "08:01"}),
         "--stop : \xC2\xAB 08:01 \xC2\xBB se lit 2026-12-26 08:01, 12 h 1 min apr\xC3\xA8s le d\xC3\xA9" "but ; "
         "au-del\xC3\xA0 de 12 h, donnez sa date : --stop '2026-12-26 08:01'"},
        {Recording({"--duration", "90"}), "--duration : \xC2\xAB 90 \xC2\xBB n'est pas une dur\xC3\xA9" "e (90s, 45m, 1h30m)"},
        {Recording({"--duration", "0m"}), "--duration : la dur\xC3\xA9" "e est nulle"},
        {Recording({"--stop", "+1h", "--duration", "1h"}), "--stop et --duration s'excluent"},
        {Recording({"--port", "65536"}), "--port : \xC2\xAB 65536 \xC2\xBB n'est pas un port (0 \xC3\xA0 65535)"},
        {Recording({"--port", "12a"}), "--port : \xC2\xAB 12a \xC2\xBB n'est pas un port (0 \xC3\xA0 65535)"},
        {{"--mrl", "x", "--file", "\xC5\x81\xC3\xB3" "d\xC5\xBA}.ts"},
         "--file : '\xC5\x81\xC3\xB3" "d\xC5\xBA}.ts' n'est pas un nom de fichier correct : le caract\xC3\xA8re } y est interdit"},
        {Recording({"--title", "Bonhomme \xE2\x98"}), "--title : ce texte n'est pas de l'UTF-8"},
        {Recording({"--channel", "\xC5\x81\xE9"}), "--channel : ce texte n'est pas de l'UTF-8"},
        {Recording({"--profile", "Copie \xE9"}), "--profile : ce texte n'est pas de l'UTF-8"},
    };
    // With now at 20:10:30.250, a start 0.75 s or 1 s ahead is refused as still to come. --stop
    // now equals the start, and a stop at 20:10 is already past. A bare --stop 20:00 reads as the
    // 26th, 23 h 49 min after the start (seconds dropped), beyond the 12 h a time of day may
    // reach. 08:01 after a 20:00 start is 12 h 1 min and refused, where 07:55 was accepted.
    for (const Case& c : cases) {
        try {
            ReadOptionOrder(c.arguments, Moment());
            // Reached only when nothing was thrown, that is, when the order was wrongly accepted.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const BadOrder& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// In Paris, 02:00 to 02:59 came twice on 2026-10-25 and never on 2026-03-29.
TEST(OptionOrder, ATimeSummerTimeRepeatsOrSkipsIsRefusedWithItsPossibleInstants) {
    // local() encodes wall-clock values on chosen days. The expected messages give them as Paris
    // times with a +02:00 or +01:00 offset.
    const ScopedTimeZone paris("Europe/Paris");
    const auto local = [](uint16_t month, uint16_t day, uint16_t hour, uint16_t minute) {
        return vcl::EncodeDateTime({2026, month, day, hour, minute, 0, 0});
    };
    struct Case {
        vcl::TDateTime now;
        const char* stop;
        const char* message;
    } cases[] = {
        {local(10, 25, 0, 30), "02:30",
         "--stop : \xC2\xAB 02:30 \xC2\xBB a lieu deux fois (l'horloge recule au passage \xC3\xA0 l'heure d'hiver) ; "
         "donnez le d\xC3\xA9" "calage voulu : 2026-10-25 02:30+02:00 ou 2026-10-25 02:30+01:00"},
        {local(10, 24, 23, 0), "2026-10-25 02:59",
         "--stop : \xC2\xAB 2026-10-25 02:59 \xC2\xBB a lieu deux fois (l'horloge recule au passage \xC3\xA0 l'heure "
         "d'hiver) ; donnez le d\xC3\xA9" "calage voulu : 2026-10-25 02:59+02:00 ou 2026-10-25 02:59+01:00"},
        {local(3, 29, 0, 30), "02:30",
         "--stop : \xC2\xAB 02:30 \xC2\xBB n'existe pas (l'horloge saute cette heure au passage \xC3\xA0 l'heure "
         "d'\xC3\xA9t\xC3\xA9) ; donnez le d\xC3\xA9" "calage voulu : 2026-03-29 01:30+01:00 ou 2026-03-29 03:30+02:00"},
    };
    // Worked through for 2026-03-29: 02:30+02:00 is 00:30 UTC, which is 01:30+01:00, and
    // 02:30+01:00 is 01:30 UTC, which is 03:30+02:00. Those are the two instants the skipped-hour
    // message offers. For the repeated hour it offers the same wall time under each offset, and a
    // dated value is checked like a time of day.
    for (const Case& c : cases) {
        try {
            ReadOptionOrder(Recording({"--stop", c.stop}), c.now);
            ADD_FAILURE() << c.stop << ": accepted";
        } catch (const BadOrder& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // With its offset, the time is the one meant; a time outside the changes stays as it was.
    EXPECT_EQ(vcl::MilliSecondsBetween(
                  ReadOptionOrder(Recording({"--stop", "2026-10-25 02:30+02:00"}), local(10, 25, 0, 30)).Recording.StopTime,
                  local(10, 25, 2, 30)),
              0u);
    // 01:59 on 25 October comes before the repeated hour, so it has one reading and is accepted as
    // that local time.
    EXPECT_EQ(vcl::MilliSecondsBetween(ReadOptionOrder(Recording({"--stop", "01:59"}), local(10, 25, 0, 30)).Recording.StopTime,
                                       local(10, 25, 1, 59)),
              0u);
}

TEST(OptionOrder, HelpVersionAndTheProfileListAreAnswersNotRecordings) {
    struct Case {
        Arguments arguments;
        ConsoleAction action;
    } cases[] = {
        {{"--help"}, ConsoleAction::Help},
        {{"-h"}, ConsoleAction::Help},
        {{"--mrl", "x", "--version"}, ConsoleAction::Version},
        {{"--list-profiles"}, ConsoleAction::ListProfiles},
        {{"--list-profiles", "--profiles", "p.xml"}, ConsoleAction::ListProfiles},
    };
    // --version wins although --file is absent: an answer action is chosen without the recording's
    // mandatory-option checks. -h is the short form of --help.
    for (const Case& c : cases) EXPECT_EQ(ReadOptionOrder(c.arguments, Moment()).Action, c.action) << c.arguments[0];
    // --profiles is still read when the action is the profile list.
    EXPECT_EQ(ReadOptionOrder({"--list-profiles", "--profiles", "p.xml"}, Moment()).ProfilesFile, "p.xml");
}

TEST(OptionOrder, TheUsageFitsATerminalAndNamesEveryOption) {
    std::istringstream usage(OptionUsage());
    int lines = 0;
    for (std::string line; std::getline(usage, line); ++lines) {
        // Counts characters, not bytes. A UTF-8 continuation byte has top bits 10 (c & 0xC0 ==
        // 0x80), so only the first byte of each character is counted.
        const size_t characters = std::ranges::count_if(line, [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LT(characters, 80u) << line;
    }
    // At most 24 lines of fewer than 80 columns each.
    EXPECT_LE(lines, 24);
    // "--profile " carries a trailing space so that the text of --profiles cannot satisfy the
    // check for --profile.
    for (const char* option : {"--mrl", "--file", "--profile ", "--title", "--channel", "--start", "--stop",
                               "--duration", "--port", "--profiles", "--list-profiles", "--version", "--help"})
        EXPECT_NE(std::string(OptionUsage()).find(option), std::string::npos) << option;
}

}  // namespace
