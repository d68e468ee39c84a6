// The console's message loop meets errors of its ticks as the window's does.
#include <gtest/gtest.h>

#include <string>

#include "vcl/Forms.h"
#include "vcl/Timer.h"
#include "vcl/rtl/SysUtils.h"

namespace {

TEST(ApplicationLoop, AnErrorRaisedInATickIsShownAndTheLoopGoesOn) {
    vcl::TApplication application;
    int ticks = 0;
    vcl::TTimer failing;
    failing.SetInterval(5);
    failing.OnTimer = [&](vcl::TObject*) {
        // Terminate is called before the throw, so the loop still shows the third error and then
        // stops.
        if (++ticks == 3) application.Terminate();
        throw vcl::EFCreateError("Impossible de cr\xE9" "er le fichier /x/1234.m3u");
    };

    testing::internal::CaptureStderr();
    application.Run();
    const std::string shown = testing::internal::GetCapturedStderr();

    EXPECT_EQ(ticks, 3);
    std::string expected;
    // Each message is shown once per tick with a point added, and the Latin-1 é arrives in UTF-8
    // on standard error.
    for (int i = 0; i < 3; ++i) expected += "Impossible de cr\xC3\xA9" "er le fichier /x/1234.m3u.\n";
    EXPECT_EQ(shown, expected);
}

TEST(ApplicationLoop, AnErrorInOneTickLetsTheOtherTimersFire) {
    vcl::TApplication application;
    int otherTicks = 0;
    vcl::TTimer failing;
    failing.SetInterval(5);
    // This timer throws on every tick and never stops the loop; only the other timer does.
    failing.OnTimer = [](vcl::TObject*) { throw vcl::Exception("panne"); };
    vcl::TTimer other;
    other.SetInterval(5);
    other.OnTimer = [&](vcl::TObject*) {
        if (++otherTicks == 3) application.Terminate();
    };

    testing::internal::CaptureStderr();
    application.Run();
    const std::string shown = testing::internal::GetCapturedStderr();

    EXPECT_EQ(otherTicks, 3);
    // Uses find because the failing timer may fire any number of times before the other timer
    // reaches three.
    EXPECT_NE(shown.find("panne."), std::string::npos);
}

}  // namespace
