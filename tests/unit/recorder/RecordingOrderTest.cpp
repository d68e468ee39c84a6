/*
 * Checks how ReadRecordingOrder builds a RecordingOrder from the ENR_ keys of a TVMOConfig. It
 * also checks how ComposeRecordingOptions turns an order and a profile file into engine options.
 * Text values travel as hex, which Hex produces, so tests can feed any byte, control codes
 * included. File names holding characters that would break the sout chain are refused, and bad hex
 * or impossible dates raise EConvertError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "recorder/RecordingOrder.h"
#include "recorder/uVelmoraProfils.h"
#include "vcl/rtl/SysUtils.h"

namespace {

// Loads raw key=value lines into a fresh config, the only input ReadRecordingOrder takes.
TVMOConfig Loaded(const std::string& text) {
    TVMOConfig config;
    config.LoadFromText(text);
    return config;
}

TEST(RecordingOrder, NoArgumentStartsNowForOneMinute) {
    const vcl::TDateTime before = vcl::Now();
    const RecordingOrder order = ReadRecordingOrder(Loaded(""));
    // Start and stop come from the clock, so the checks allow two seconds of slack.
    EXPECT_LE(vcl::MilliSecondsBetween(order.StartTime, before), 2000u);
    EXPECT_NEAR(static_cast<double>(vcl::MilliSecondsBetween(order.StartTime, order.StopTime)), 60000.0, 2000.0);
    EXPECT_EQ(order.FileName, "");
    EXPECT_EQ(order.Title, "");
    EXPECT_EQ(order.Mrl, "");
    EXPECT_EQ(order.RtpPort, 0);
    EXPECT_EQ(order.Mode, "REC");
}

TEST(RecordingOrder, ReadsEveryParameter) {
    // Dates are yyyymmddhhmm, the port is decimal and the other text values are hex. The
    // lower-case enr_mode still sets Mode, and its value is taken as it stands.
    const RecordingOrder order = ReadRecordingOrder(
        Loaded("ENR_START=200712251830\r\nENR_STOP=200712252000\r\nENR_FILENAME=612E7473\r\nENR_TITLE=4A54\r\n"
               "ENR_CHANNEL=4632\r\nENR_MRL=646476623A2F2F\r\nENR_PROFILE=5453\r\nENR_PORT=554\r\nenr_mode=ts\r\n"));
    EXPECT_EQ(vcl::FormatHourMinute(order.StartTime).substr(0, 2), "18");
    EXPECT_EQ(vcl::MilliSecondsBetween(order.StartTime, order.StopTime), 90u * 60000u);
    EXPECT_EQ(order.FileName, "a.ts");
    EXPECT_EQ(order.Title, "JT");
    EXPECT_EQ(order.Channel, "F2");
    EXPECT_EQ(order.Mrl, "ddvb://");
    EXPECT_EQ(order.ProfileName, "TS");
    EXPECT_EQ(order.RtpPort, 554);
    EXPECT_EQ(order.Mode, "ts");
}

TEST(RecordingOrder, BadValuesRaise) {
    // A non-hex digit and the non-existent 30 February both raise.
    EXPECT_THROW(ReadRecordingOrder(Loaded("ENR_TITLE=41G1")), vcl::EConvertError);
    EXPECT_THROW(ReadRecordingOrder(Loaded("ENR_STOP=200702300000")), vcl::EConvertError);
}

std::string Hex(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Two lower-case digits per byte, high nibble first: byte 0x1F becomes 1f.
    for (unsigned char c : text) hex += std::string{kDigits[c >> 4], kDigits[c & 15]};
    return hex;
}

TEST(RecordingOrder, AFileNameThatWouldRewriteTheChainIsRefused) {
    struct Case {
        std::string fileName;
        const char* message;
    } cases[] = {
        {"rec/a\"b}c,d.ts", "'rec/a\"b}c,d.ts' n'est pas un nom de fichier correct : le caract\xE8re \" y est interdit"},
        {"rec/a}},dst=std{access=file,mux=ts,dst=x}}.ts",
         "'rec/a}},dst=std{access=file,mux=ts,dst=x}}.ts' n'est pas un nom de fichier correct : le caract\xE8re } y "
         "est interdit"},
        {"a.ts\rsout-keep", "'a.ts<13>sout-keep' n'est pas un nom de fichier correct : le caract\xE8re de code 13 y "
                            "est interdit"},
        // A NUL would end the text the error box shows: the name is shown whole, with every code.
        {std::string("ab\0.ts\x1f}", 8), "'ab<0>.ts<31>}' n'est pas un nom de fichier correct : le caract\xE8re de code 0 y est interdit"},
    };
    // Only the first forbidden character is reported: a quote, a closing brace or any control
    // code. Control codes appear in the shown name as <n>.
    for (const Case& c : cases) {
        try {
            ReadRecordingOrder(Loaded("ENR_FILENAME=" + Hex(c.fileName)));
            ADD_FAILURE() << "accepted: " << c.fileName;
        } catch (const vcl::EConvertError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

TEST(RecordingOrder, FileNamesWithAccentsApostrophesAndBackslashesAreAccepted) {
    // Accented bytes, apostrophes, backslashes, commas, an opening brace and the empty name all
    // come back unchanged.
    for (const char* fileName : {"\xE9mission sp\xE9" "ciale \x80.ts", "C:\\Enregistrements\\L'\xE9t\xE9, {1.mpg", ""})
        EXPECT_EQ(ReadRecordingOrder(Loaded("ENR_FILENAME=" + Hex(fileName))).FileName, fileName);
}

TEST(RecordingOrder, OptionsFromTheProfilesFolder) {
    const auto folder = std::filesystem::temp_directory_path() / "velmora-order-profiles";
    std::filesystem::create_directories(folder);
    // A single profile named TS whose enc sets the mux.
    std::ofstream(folder / "profils.xml") << "<profil nom=\"TS\" enc=\"TS\" zoom=\"1\"/>";
    RecordingOrder order;
    order.ProfileName = "TS";
    order.FileName = "out.ts";
    order.RtpPort = 554;

    TVMOListeProfils profiles;
    const std::vector<std::string> options = ComposeRecordingOptions(profiles, folder.string() + "/", order);
    // The file name is quoted inside the chain, and the port comes last as its own option.
    EXPECT_EQ(options.front(), "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"out.ts\"}}");
    EXPECT_EQ(options.back(), "rtp-client-port=554");
    EXPECT_EQ(profiles.FileName, (folder / "profils.xml").string());

    TVMOListeProfils untouched;
    // Without a profile file the mux falls back to PS, and the list records no file name.
    const std::vector<std::string> withoutFile = ComposeRecordingOptions(untouched, folder.string() + "/missing/", order);
    EXPECT_EQ(withoutFile.front(), "sout=#duplicate{dst=std{access=file,mux=PS,dst=\"out.ts\"}}");
    EXPECT_TRUE(untouched.FileName.empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
