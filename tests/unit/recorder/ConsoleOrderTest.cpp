/*
 * Tests how the recorder's arguments become an order. Arguments come in two styles that must not
 * be mixed: NAME=hex launch parameters, whose values are Windows-1252 bytes written in
 * hexadecimal, and dash options, which UsesOptions tells apart. ReadConsoleOrder throws BadOrder
 * when the two are mixed, while ReadOrderOrRefusal returns either the order or the refusal line as
 * text. Every call gets the fixed moment from Moment() as now, so durations and past stops are
 * judged against it.
 */
#include <gtest/gtest.h>

#include "recorder/console/ConsoleOrder.h"
#include "vcl/rtl/SysUtils.h"

namespace {

// A function, not a constant: the date unit sets itself up during static initialisation too.
vcl::TDateTime Moment() { return vcl::EncodeDateTime({2026, 12, 25, 20, 10, 30, 0}); }

TEST(ConsoleOrder, OptionsAreInUseOnceAnArgumentBeginsWithADash) {
    struct Case {
        std::vector<std::string> arguments;
        bool options;
    } cases[] = {
        {{}, false},
        {{"ENR_TITLE=4142", "ENR_PORT=-1"}, false},
        {{"ENR_TITLE=4142", "-"}, true},
        {{"--help"}, true},
        {{"ENR_TITLE=4142", "--mrl", "x"}, true},
    };
    // A single argument starting with a dash, even a bare "-", switches to options; a NAME=value
    // argument with a negative value does not.
    for (const Case& c : cases) EXPECT_EQ(UsesOptions(c.arguments), c.options) << c.arguments.size();
}

TEST(ConsoleOrder, LaunchParametersAreReadAsTheWindowReadsThem) {
    const ConsoleOrder order =
        ReadConsoleOrder({"enr_title=4142", "ENR_TITLE=4344", "sans-egal", "ENR_START=200712251830",
                          "ENR_STOP=200712252000", "ENR_PORT=abc"},
                         Moment());
    // The expected title comes from the lower-case enr_title rather than the later ENR_TITLE; the
    // argument with no = and the unreadable port are passed over, leaving RtpPort at 0.
    EXPECT_EQ(order.Action, ConsoleAction::Record);
    EXPECT_EQ(order.Recording.Title, "AB");
    EXPECT_EQ(order.Recording.RtpPort, 0);
    // From 18:30 to 20:00 on the same day is 90 minutes, or 5,400,000 ms.
    EXPECT_EQ(vcl::MilliSecondsBetween(order.Recording.StartTime, order.Recording.StopTime), 90u * 60000u);
    EXPECT_TRUE(order.ProfilesFile.empty());
}

// The hexadecimal texts are Windows-1252 bytes, as on Windows; the order carries them in UTF-8.
TEST(ConsoleOrder, LaunchParametersKeepTheirWindows1252Meaning) {
    const RecordingOrder order = ReadConsoleOrder({"ENR_TITLE=54E96CE9", "ENR_CHANNEL=8061", "ENR_FILENAME=E92E7473",
                                                   "ENR_MRL=C3A9", "ENR_PROFILE=C9"},
                                                  Moment())
                                     .Recording;
    EXPECT_EQ(order.Title, "T\xC3\xA9l\xC3\xA9");
    EXPECT_EQ(order.Channel, "\xE2\x82\xAC" "a");
    EXPECT_EQ(order.FileName, "\xC3\xA9.ts");
    EXPECT_EQ(order.Mrl, "\xC3\x83\xC2\xA9");  // two Windows-1252 characters, whatever UTF-8 they look like
    EXPECT_EQ(order.ProfileName, "\xC3\x89");
}

// What the scheduler asks before it plans a recording: the recorder's own answer, without recording.
TEST(ConsoleOrder, AnOrderIsReadOrRefusedWithTheLineTheRecorderPrints) {
    // --title=--help is a title that only looks like an option, while --title followed by --help
    // is refused as a missing value. A stop at 20:00 falls before the 20:10 of Moment(), so it is
    // refused as past.
    struct Case {
        std::vector<std::string> arguments;
        const char* refusal;  // empty for an order
    } cases[] = {
        {{"--mrl", "x", "--file", "TVP \xC5\x81\xC3\xB3" "d\xC5\xBA.ts", "--title=--help", "--duration", "3m"}, ""},
        {{"ENR_TITLE=4142", "ENR_FILENAME=612E7473"}, ""},
        {{"--mrl", "x"}, "--file : option obligatoire."},
        {{"--mrl", "x", "--file", "y", "--start", "2026-12-25 19:00", "--stop", "2026-12-25 20:00"}, "--stop : la fin est d\xC3\xA9j\xC3\xA0 pass\xC3\xA9" "e."},
        {{"--mrl", "x", "--file", "y", "--title", "--help"}, "--title : valeur manquante."},
        {{"ENR_TITLE=41G1"}, "'0xG1' n'est pas une valeur enti\xC3\xA8re correcte."},
        {{"ENR_FILENAME=E97D2E7473"},
         "'\xC3\xA9}.ts' n'est pas un nom de fichier correct : le caract\xC3\xA8re } y est interdit."},
        {{"ENR_START=200713251830"},
         "''2007/13/25 18:30:0.0'' ne correspond pas \xC3\xA0 une date et une heure correctes."},
    };
    for (const Case& c : cases) {
        // A refusal is returned as text rather than thrown, and exactly one of Refusal and Order
        // is set.
        const OrderReading reading = ReadOrderOrRefusal(c.arguments, Moment());
        EXPECT_EQ(reading.Refusal, c.refusal) << c.arguments.front();
        EXPECT_EQ(reading.Order.has_value(), std::string(c.refusal).empty()) << c.arguments.front();
    }
    // --duration 3m counts from the moment passed in: the stop is Moment() plus 180000 ms.
    EXPECT_EQ(ReadOrderOrRefusal({"--mrl", "x", "--file", "y", "--duration", "3m"}, Moment()).Order->Recording.StopTime,
              vcl::IncMilliSecond(Moment(), 180000));
}

TEST(ConsoleOrder, LaunchParametersAndOptionsDoNotMix) {
    // Mixing is refused in either order, and Enr_Mrl is recognised as a launch parameter despite
    // its case.
    EXPECT_THROW(ReadConsoleOrder({"ENR_TITLE=4142", "--mrl", "x", "--file", "y"}, Moment()), BadOrder);
    EXPECT_THROW(ReadConsoleOrder({"--mrl", "x", "--file", "y", "Enr_Mrl=78"}, Moment()), BadOrder);
}

}  // namespace
