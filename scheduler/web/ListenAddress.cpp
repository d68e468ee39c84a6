/*
 * Reads the `ADDRESS:PORT` text the server listens on, tells whether a host is loopback, and
 * writes the page's address back out with IPv6 brackets.
 */
#include "scheduler/web/ListenAddress.h"

#include <arpa/inet.h>

#include <charconv>

namespace schedule::web {

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
    // Splitting at the last colon keeps IPv6 colons in the host. Example: "[::1]:8080" gives host
    // "::1" and port 8080.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The whole port text must be a number from 1 to 65535, so "host:0" and "host:80a" are
    // refused.
    if (error != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
        return std::nullopt;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // A bracket left after the stripping, a slash or a space makes the text malformed.
    if (host.find_first_of("[]/ ") != std::string_view::npos) return std::nullopt;
    ListenAddress address;
    address.Host = host.empty() ? "127.0.0.1" : std::string(host);
    address.Port = port;
    return address;
}

bool IsLoopback(const std::string& host) {
    // Only the literal name "localhost" counts; any other name answers false.
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::string PageAddress(const ListenAddress& address) {
    const bool v6 = address.Host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address.Host + "]" : address.Host) + ":" + std::to_string(address.Port) + "/";
}

}  // namespace schedule::web
