// Where the page's server listens, and whether that place is this machine alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace schedule::web {

// No common service uses this port by default.
inline constexpr int kDefaultPort = 9470;

struct ListenAddress {
    std::string Host = "127.0.0.1";
    int Port = kDefaultPort;
};

// "ADDRESS:PORT", "[IPv6]:PORT" or ":PORT" (loopback); nothing when malformed.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// Whether only this machine can reach the address (127.0.0.0/8, ::1, localhost).
bool IsLoopback(const std::string& host);

// "http://HOST:PORT/", with brackets around an IPv6 address.
std::string PageAddress(const ListenAddress& address);

}  // namespace schedule::web
