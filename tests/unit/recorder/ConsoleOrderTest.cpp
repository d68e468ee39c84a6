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
    for (const Case& c : cases) EXPECT_EQ(UsesOptions(c.arguments), c.options) << c.arguments.size();
}

TEST(ConsoleOrder, LaunchParametersAreReadAsTheWindowReadsThem) {
    const ConsoleOrder order =
        ReadConsoleOrder({"enr_title=4142", "ENR_TITLE=4344", "sans-egal", "ENR_START=200712251830",
                          "ENR_STOP=200712252000", "ENR_PORT=abc"},
                         Moment());
    EXPECT_EQ(order.Action, ConsoleAction::Record);
    EXPECT_EQ(order.Recording.Title, "AB");
    EXPECT_EQ(order.Recording.RtpPort, 0);
    EXPECT_EQ(vcl::MilliSecondsBetween(order.Recording.StartTime, order.Recording.StopTime), 90u * 60000u);
    EXPECT_TRUE(order.ProfilesFile.empty());
    EXPECT_THROW(ReadConsoleOrder({"ENR_TITLE=41G1"}, Moment()), vcl::EConvertError);
}

TEST(ConsoleOrder, LaunchParametersAndOptionsDoNotMix) {
    EXPECT_THROW(ReadConsoleOrder({"ENR_TITLE=4142", "--mrl", "x", "--file", "y"}, Moment()), BadOrder);
    EXPECT_THROW(ReadConsoleOrder({"--mrl", "x", "--file", "y", "Enr_Mrl=78"}, Moment()), BadOrder);
}

}  // namespace
