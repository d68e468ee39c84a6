/*
 * Reads the console recorder's order from its arguments. If any argument starts with '-', option
 * parsing takes them all; otherwise each argument is a launch-parameter line read as on Windows.
 * Conversion errors become BadOrder with a UTF-8 message, and ReadOrderOrRefusal turns that into
 * an error line.
 */
#include "recorder/console/ConsoleOrder.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "recorder/TextLines.h"
#include "recorder/console/OptionOrder.h"
#include "recorder/uVMOConfig.h"
#include "vcl/rtl/SysUtils.h"

namespace {

// The launch parameters keep the meaning they have on Windows: Windows-1252
// texts, here and in their messages.
RecordingOrder ReadLaunchParameters(const std::vector<std::string>& arguments) {
    TVMOConfig config;
    // Each argument becomes one configuration line.
    config.LoadFromText(JoinLines(arguments));
    try {
        RecordingOrder order = ReadRecordingOrder(config);
        // The texts are converted only after reading succeeds, so the file-name check runs on the
        // Windows-1252 bytes.
        for (std::string* text : {&order.FileName, &order.Title, &order.Channel, &order.Mrl, &order.ProfileName})
            *text = platform::Windows1252ToUtf8(*text);
        return order;
    } catch (const vcl::EConvertError& error) {
        throw BadOrder(platform::Windows1252ToUtf8(error.what()));
    }
}

}  // namespace

bool UsesOptions(const std::vector<std::string>& arguments) {
    // One argument starting with '-', anywhere, sends the whole command line to option parsing.
    return std::ranges::any_of(arguments, [](const std::string& argument) { return argument.starts_with('-'); });
}

ConsoleOrder ReadConsoleOrder(const std::vector<std::string>& arguments, vcl::TDateTime now) {
    if (UsesOptions(arguments)) return ReadOptionOrder(arguments, now);
    ConsoleOrder order;
    order.Recording = ReadLaunchParameters(arguments);
    return order;
}

OrderReading ReadOrderOrRefusal(const std::vector<std::string>& arguments, vcl::TDateTime now) {
    try {
        // An order that was read goes with an empty text; only BadOrder is caught, and other
        // exceptions pass through.
        return {ReadConsoleOrder(arguments, now), ""};
    } catch (const BadOrder& refusal) {
        return {std::nullopt, ErrorLine(refusal)};
    }
}

std::string ErrorLine(const std::exception& error) { return platform::AnsiToUtf8(vcl::WithFullStop(error.what())); }
