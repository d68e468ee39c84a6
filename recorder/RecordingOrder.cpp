#include "recorder/RecordingOrder.h"

#include "platform/Files.h"
#include "recorder/OptionText.h"
#include "vcl/rtl/SysUtils.h"

namespace {

bool IsControl(unsigned char code) { return code < 0x20; }

// The name as the message quotes it: a control character as its code, "<0>" for
// a NUL, which would otherwise end the text shown, and "<13>" for a CR.
std::string Shown(const std::string& fileName) {
    std::string shown;
    for (char c : fileName) {
        const auto code = static_cast<unsigned char>(c);
        shown += IsControl(code) ? "<" + std::to_string(code) + ">" : std::string(1, c);
    }
    return shown;
}

}  // namespace

// The file name goes between the double quotes of the stream-output chain. A
// double quote would end it there, today's engine ends the chain's output
// part at a closing brace even between quotes, and a line break would start
// an option line of its own: with any of them a file name could rewrite the
// chain.
std::optional<std::string> FileNameFault(const std::string& fileName) {
    for (char c : fileName) {
        const auto code = static_cast<unsigned char>(c);
        if (c != '"' && c != '}' && !IsControl(code)) continue;
        const std::string character = IsControl(code) ? "de code " + std::to_string(code) : std::string(1, c);
        return "'" + Shown(fileName) + "' n'est pas un nom de fichier correct : le caract\xE8re " + character +
               " y est interdit";
    }
    return std::nullopt;
}

RecordingOrder ReadRecordingOrder(const TVMOConfig& config) {
    RecordingOrder order;
    order.StartTime = config.ReadDateTime("ENR_START", vcl::Now());
    order.StopTime = config.ReadDateTime("ENR_STOP", vcl::IncMilliSecond(vcl::Now(), 60000));
    order.FileName = config.ReadHexString("ENR_FILENAME", "");
    if (const std::optional<std::string> fault = FileNameFault(order.FileName)) throw vcl::EConvertError(*fault);
    order.Title = config.ReadHexString("ENR_TITLE", "");
    order.Channel = config.ReadHexString("ENR_CHANNEL", "");
    order.Mrl = config.ReadHexString("ENR_MRL", "");
    order.ProfileName = config.ReadHexString("ENR_PROFILE", "");
    order.RtpPort = config.ReadInteger("ENR_PORT", 0);
    order.Mode = config.ReadString("ENR_MODE", "REC");
    return order;
}

std::vector<std::string> ComposeRecordingOptions(TVMOListeProfils& profiles, const std::string& profilesDir,
                                                 const RecordingOrder& order) {
    const std::string path = profilesDir + "profils.xml";
    if (platform::FileExists(path)) profiles.LoadFromFile(path);
    return RecordingOptionLines(profiles, order);
}

std::vector<std::string> RecordingOptionLines(const TVMOListeProfils& profiles, const RecordingOrder& order) {
    return ComposeOptionText(profiles.GetSoutChain(order.ProfileName), order.FileName, order.RtpPort);
}
