/*
 * Asks the recorder's own option reader whether it would accept an order. It builds the same
 * arguments the runner would pass and reads them as of the local launch time. Any refusal text is
 * handed back as the reader gave it.
 */
#include "scheduler/planning/RecorderCheck.h"

#include <ctime>

#include "recorder/console/ConsoleOrder.h"
#include "vcl/rtl/DateTime.h"

namespace schedule {

namespace {

// The class library's local date-time of an instant, to the second.
vcl::TDateTime LocalDateTime(TimePoint time) {
    const std::time_t seconds = ToUnix(time);
    std::tm local{};
    // localtime_r applies the system time zone; tm_year counts from 1900 and tm_mon from zero,
    // hence the offsets below, and milliseconds are left at zero.
    localtime_r(&seconds, &local);
    return vcl::EncodeDateTime({static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                                static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
                                static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec), 0});
}

}  // namespace

std::optional<std::string> RecorderRefusal(const RecorderOrder& order, TimePoint launch) {
    OrderReading reading = ReadOrderOrRefusal(RecorderArguments(order), LocalDateTime(launch));
    if (reading.Order) return std::nullopt;
    return std::move(reading.Refusal);
}

}  // namespace schedule
