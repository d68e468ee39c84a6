// What the page's server reads from a request before any handler, as bytes: the end of a
// request's head and small body, the byte ranges asked of a file, the Host, Origin, Referer
// and Cookie headers, and a JSON body's fields. Never a crash; ranges served stay inside the
// file, in order, apart, and never add up to more than it.
//
// The input is lines: a raw request, then "Host", "Origin", "Referer" and "Cookie" values,
// then a JSON body; the bytes of the raw request also give the ranges and the file's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "scheduler/web/ByteRanges.h"
#include "scheduler/web/ConnectionFront.h"
#include "scheduler/web/RequestBody.h"
#include "scheduler/web/RequestGuard.h"

namespace {

using namespace schedule::web;

std::string_view NextLine(std::string_view& rest) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

void CheckRanges(std::string_view bytes) {
    if (bytes.size() < 2) return;
    const uint64_t size = static_cast<unsigned char>(bytes[0]) * 64 + static_cast<unsigned char>(bytes[1]);
    std::vector<AskedRange> asked;
    for (size_t at = 2; at + 4 <= bytes.size() && asked.size() <= kMostRanges + 1; at += 4) {
        int16_t first, last;
        std::memcpy(&first, bytes.data() + at, 2);
        std::memcpy(&last, bytes.data() + at + 2, 2);
        asked.emplace_back(first < -1 ? -1 : first, last < -1 ? -1 : last);
    }
    const auto served = SatisfiableRanges(asked, size);
    if (!served) return;
    uint64_t total = 0;
    ssize_t previousLast = -2;
    for (const auto& [first, last] : *served) {
        if (first < 0 || last < first || static_cast<uint64_t>(last) >= size) std::abort();
        if (first <= previousLast + 1) std::abort();  // overlapping, touching or out of order
        previousLast = last;
        total += static_cast<uint64_t>(last - first + 1);
    }
    if (total > size) std::abort();
}

void CheckBody(const std::string& text) {
    try {
        const nlohmann::json body = BodyOf(text);
        Field<int>(body, "pre");
        Field<int64_t>(body, "stop");
        Field<std::string>(body, "password");
        Field<bool>(body, "keep");
    } catch (const RequestError& refused) {
        if (refused.Status != 400) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string request(NextLine(rest));
    const std::string whole = request + "\r\n\r\n" + request;
    const auto extent = ConnectionFront::CompleteRequest(whole, 4096);
    if (extent.End > whole.size() || (extent.End == 0 && extent.WholeBody)) std::abort();
    CheckRanges(request);

    const std::string_view host = NextLine(rest), origin = NextLine(rest), referer = NextLine(rest),
                           cookie = NextLine(rest);
    IsSameOrigin(host, origin, referer);
    HostHeaderIsLoopback(host);
    const std::string value = CookieValue(cookie, kSessionCookie);
    if (!value.empty() && cookie.find(value) == std::string_view::npos) std::abort();
    CheckBody(std::string(rest));
    return 0;
}
