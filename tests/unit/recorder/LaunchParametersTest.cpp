/*
 * Checks launch-parameter parsing against the class library's conversion rules: hex decoding,
 * integer and compact date conversion, the TVMOConfig NAME=value reader and command-line
 * splitting. Conversion failures are checked by their EConvertError message, which quotes the text
 * that was tried.
 */
#include <gtest/gtest.h>

#include "recorder/TextLines.h"
#include "recorder/uVMOConfig.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/SysUtils.h"

namespace {

vcl::DateTimeParts Parts(vcl::TDateTime value) { return vcl::DecodeDateTime(value); }

TVMOConfig Loaded(std::string_view text) {
    TVMOConfig config;
    config.LoadFromText(text);
    return config;
}

// Pairs become bytes in either letter case. A digit left over after whole pairs becomes a byte of
// its own, as 414 shows, yet one digit alone decodes to nothing.
TEST(HexDecode, DecodesPairsAndAnOddLastDigit) {
    EXPECT_EQ(HexDecode("4142"), "AB");
    EXPECT_EQ(HexDecode("414"), std::string("A\x04", 2));
    EXPECT_EQ(HexDecode("4"), "");
    EXPECT_EQ(HexDecode(""), "");
    EXPECT_EQ(HexDecode("00"), std::string(1, '\0'));
    EXPECT_EQ(HexDecode("e9E9ff"), "\xE9\xE9\xFF");
}

// The message quotes the failing pair behind 0x; a lone last digit that fails, as in 41-, is
// quoted alone.
TEST(HexDecode, NamesTheBadPairInItsMessage) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"41G1", "'0xG1' n'est pas une valeur enti\xE8re correcte"},
        {"4 41", "'0x4 ' n'est pas une valeur enti\xE8re correcte"},
        {"414z", "'0x4z' n'est pas une valeur enti\xE8re correcte"},
        {"41-", "'0x-' n'est pas une valeur enti\xE8re correcte"},
    };
    for (const Case& c : cases) {
        try {
            HexDecode(c.text);
            ADD_FAILURE() << c.text << " decoded";
        } catch (const vcl::EConvertError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

// Leading spaces, a sign and a $, 0x or X prefix are read. Trailing spaces, a space after the
// sign, decimals and values past 32 bits fail, though hex up to $FFFFFFFF wraps, giving -1.
TEST(IntegerConversion, FollowsTheClassLibraryRules) {
    struct Case {
        const char* text;
        bool converts;
        int32_t value;
    } cases[] = {
        {"554", true, 554},        {"  -12", true, -12},       {"+7", true, 7},
        {"$1F", true, 31},         {"0x1f", true, 31},         {"X10", true, 16},
        {"-$10", true, -16},       {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"$FFFFFFFF", true, -1},
        {"2147483648", false, 0},  {"", false, 0},             {"abc", false, 0},
        {"12 ", false, 0},         {" ", false, 0},            {"0x", false, 0},
        {"1.5", false, 0},         {"- 1", false, 0},          {"$100000000", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(vcl::TryStrToInt(c.text, value), c.converts) << c.text;
        if (c.converts) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Pieces are year, month, day, hour and minute. A missing or unreadable piece takes its default,
// as 2007xx25 keeps day 25 with month 1, and digits for seconds are ignored.
TEST(CompactToDateTime, ReadsPiecesWithTheirDefaults) {
    struct Case {
        const char* text;
        int year, month, day, hour, minute;
    } cases[] = {
        {"200712251830", 2007, 12, 25, 18, 30},
        {"2007", 2007, 1, 1, 0, 0},
        {"20071225183059", 2007, 12, 25, 18, 30},
        {"2007xx25", 2007, 1, 25, 0, 0},
        {"2008022923", 2008, 2, 29, 23, 0},
    };
    for (const Case& c : cases) {
        vcl::DateTimeParts p = Parts(CompactToDateTime(c.text));
        EXPECT_EQ(p.Year, c.year) << c.text;
        EXPECT_EQ(p.Month, c.month) << c.text;
        EXPECT_EQ(p.Day, c.day) << c.text;
        EXPECT_EQ(p.Hour, c.hour) << c.text;
        EXPECT_EQ(p.Minute, c.minute) << c.text;
        EXPECT_EQ(p.Second, 0) << c.text;
    }
    vcl::DateTimeParts empty = Parts(CompactToDateTime(""));
    EXPECT_EQ(empty.Year, vcl::CurrentYear());
    EXPECT_EQ(empty.Month, 1);
    EXPECT_EQ(empty.Day, 1);
}

TEST(CompactToDateTime, RejectsImpossibleDatesWithTheFieldsTried) {
    // Fixed separators make the quoted fields predictable; they are reset at the end so later
    // tests see the defaults.
    vcl::FormatSettings() = {'/', ':', ','};
    struct Case {
        const char* text;
        const char* tried;
    } cases[] = {
        {"200713251830", "2007/13/25 18:30:0,0"},
        {"200702300000", "2007/2/30 0:0:0,0"},
        {"200702290000", "2007/2/29 0:0:0,0"},
        {"200712252400", "2007/12/25 24:0:0,0"},
        {"200712251860", "2007/12/25 18:60:0,0"},
        {"2007-1", "2007/65535/1 0:0:0,0"},
        {"0000", "0/1/1 0:0:0,0"},
    };
    for (const Case& c : cases) {
        try {
            CompactToDateTime(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const vcl::EConvertError& error) {
            EXPECT_EQ(error.Message(),
                      std::string("''") + c.tried + "'' ne correspond pas \xE0 une date et une heure correctes");
        }
    }
    vcl::FormatSettings() = {};
}

TEST(TVMOConfig, FindsTheFirstLineByNameWithoutRegardToCase) {
    // Line ends may be CRLF, LF or a lone CR. Names match in any case, the first duplicate wins,
    // the value starts after the first equals sign, and a line without one matches nothing.
    TVMOConfig config = Loaded("enr_title=4142\r\nENR_PORT=1\nENR_PORT=2\rENR_X=a=b\r\nNOEQUALS\r\n = x");
    EXPECT_EQ(config.ReadHexString("ENR_TITLE", ""), "AB");
    EXPECT_EQ(config.ReadInteger("ENR_PORT", 0), 1);
    EXPECT_EQ(config.ReadString("ENR_X", ""), "a=b");
    EXPECT_EQ(config.ReadString("NOEQUALS", "d"), "d");
    EXPECT_EQ(config.ReadString(" ", "d"), " x");
    EXPECT_EQ(config.Lines().size(), 6u);
}

TEST(TVMOConfig, AbsentAndEmptyValues) {
    // Only an absent name gives the default. An empty value gives empty text, 0 or the empty
    // compact date, and an unreadable integer also gives 0.
    TVMOConfig config = Loaded("ENR_E=\r\nENR_PORT=abc\r\n");
    EXPECT_EQ(config.ReadString("ENR_E", "d"), "");
    EXPECT_EQ(config.ReadHexString("ENR_E", "d"), "");
    EXPECT_EQ(config.ReadInteger("ENR_E", 9), 0);
    vcl::DateTimeParts p = Parts(config.ReadDateTime("ENR_E", 0));
    EXPECT_EQ(p.Year, vcl::CurrentYear());
    EXPECT_EQ(p.Month, 1);
    EXPECT_EQ(p.Day, 1);
    EXPECT_EQ(config.ReadInteger("ENR_PORT", 7), 0);
    EXPECT_EQ(config.ReadInteger("ENR_ABSENT", 7), 7);
    EXPECT_EQ(config.ReadHexString("ENR_ABSENT", "4142"), "4142");
    EXPECT_EQ(config.ReadDateTime("ENR_ABSENT", 1234.5), 1234.5);
}

// Loading replaces all earlier lines and reads only up to the first NUL.
TEST(TVMOConfig, LoadingReplacesLinesAndStopsAtNul) {
    TVMOConfig config = Loaded("A=1\r\nB=2");
    config.LoadFromText(std::string_view("C=3\0D=4", 7));
    EXPECT_EQ(config.Lines(), std::vector<std::string>{"C=3"});
    config.LoadFromText("");
    EXPECT_TRUE(config.Lines().empty());
}

// The program name is dropped, quotes group text and vanish even mid-word, tabs separate, and a
// backslash before a quote stays while the quote is dropped. JoinLines ends each line, the last
// one too, with CRLF.
TEST(CommandLine, SplitsLikeTheClassLibrary) {
    EXPECT_EQ(ParamsAfterProgram(R"("C:\Prog Files\rec.exe" ENR_X="a b" ENR_Y=1)"),
              (std::vector<std::string>{"ENR_X=a b", "ENR_Y=1"}));
    EXPECT_EQ(ParamsAfterProgram("rec.exe\tA=1  \"B=\"2\"\" C=\\\"x"),
              (std::vector<std::string>{"A=1", "B=2", "C=\\x"}));
    EXPECT_TRUE(ParamsAfterProgram("rec.exe").empty());
    EXPECT_EQ(JoinLines({"A=1", "B=2"}), "A=1\r\nB=2\r\n");
}

}  // namespace
