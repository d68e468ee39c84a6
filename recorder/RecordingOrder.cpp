#include "recorder/RecordingOrder.h"

#include "platform/Files.h"
#include "recorder/OptionText.h"
#include "recorder/uVelmoraProfils.h"

RecordingOrder ReadRecordingOrder(const TVMOConfig& config) {
    RecordingOrder order;
    order.StartTime = config.ReadDateTime("ENR_START", vcl::Now());
    order.StopTime = config.ReadDateTime("ENR_STOP", vcl::IncMilliSecond(vcl::Now(), 60000));
    order.FileName = config.ReadHexString("ENR_FILENAME", "");
    order.Title = config.ReadHexString("ENR_TITLE", "");
    order.Channel = config.ReadHexString("ENR_CHANNEL", "");
    order.Mrl = config.ReadHexString("ENR_MRL", "");
    order.ProfileName = config.ReadHexString("ENR_PROFILE", "");
    order.RtpPort = config.ReadInteger("ENR_PORT", 0);
    order.Mode = config.ReadString("ENR_MODE", "REC");
    return order;
}

std::string ComposeRecordingOptions(const std::string& profilesDir, const RecordingOrder& order) {
    const std::string profiles = profilesDir + "profils.xml";
    if (platform::FileExists(profiles)) ListeProfils->LoadFromFile(profiles);
    return ComposeOptionText(ListeProfils->GetSoutChain(order.ProfileName), order.FileName, order.RtpPort);
}
