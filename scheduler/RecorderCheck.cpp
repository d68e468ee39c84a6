/*
 * Checks a recorder order ahead of time: it builds the arguments the recorder would receive and
 * runs them through the recorder's own option reader, with the launch time as its clock. A
 * refusal's message arrives in Windows-1252 and is returned as UTF-8, and no message means the
 * order is accepted.
 */
#include "scheduler/RecorderCheck.h"

#include <ctime>

#include "platform/CodePage.h"
#include "recorder/console/OptionOrder.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/SysUtils.h"

namespace schedule {

namespace {

// The class library's local date-time of an instant, to the second.
vcl::TDateTime LocalDateTime(TimePoint time) {
    const std::time_t seconds = ToUnix(time);
    std::tm local{};
    // localtime_r uses the machine's time zone; the milliseconds are set to zero.
    localtime_r(&seconds, &local);
    return vcl::EncodeDateTime({static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                                static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
                                static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec), 0});
}

}  // namespace

std::optional<std::string> RecorderRefusal(const RecorderOrder& order, TimePoint launch) {
    try {
        // Only the refusal matters: whatever the reader returns is dropped.
        ReadOptionOrder(RecorderArguments(order), LocalDateTime(launch));
        return std::nullopt;
    } catch (const BadOrder& refusal) {
        // The recorder speaks its code page.
        return platform::Windows1252ToUtf8(refusal.what());
    } catch (const vcl::EConvertError& refusal) {
        return platform::Windows1252ToUtf8(refusal.what());
    }
}

}  // namespace schedule
