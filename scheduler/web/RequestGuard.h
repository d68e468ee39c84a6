// The rules a request must keep: changes come from the page itself (same origin and
// the page's token), and, when the server needs a password, from an open session.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace schedule::web {

// A changing request may come from a program (no Origin nor Referer) or from a page of
// this server: its Origin, else its Referer, names the host the request was sent to.
bool IsSameOrigin(std::string_view host, std::string_view origin, std::string_view referer);

// Whether a Host header ("127.0.0.1:9470", "localhost", "[::1]:9470") names this machine
// itself: a page served without a password answers no other name, so that a site whose
// name leads to 127.0.0.1 cannot read it.
bool HostHeaderIsLoopback(std::string_view host);

// Compares two secrets in a time that does not depend on where they differ.
bool SecretsEqual(std::string_view a, std::string_view b);

// A random secret of 32 bytes, as hexadecimal text.
std::string RandomSecret();

// The value of one cookie of a Cookie header; empty when absent.
std::string CookieValue(std::string_view cookieHeader, std::string_view name);

inline constexpr char kSessionCookie[] = "velmora_session";

// The open sessions of the page, each with its own token for changing requests. A session
// belongs to the password it was opened under (its hash; empty for the page address's
// token): once the password changes, the sessions opened before it end.
class Sessions {
public:
    using Clock = std::chrono::steady_clock;

    explicit Sessions(std::chrono::seconds lifetime = std::chrono::hours(24 * 30)) : lifetime_(lifetime) {}

    // A new session; returns its id (the cookie's value).
    std::string Open(const std::string& password, Clock::time_point now = Clock::now());
    // The token of a session still open under `password`, or nothing.
    std::optional<std::string> TokenOf(const std::string& id, const std::string& password,
                                       Clock::time_point now = Clock::now());
    void Close(const std::string& id);

private:
    struct Session {
        std::string Token, Password;
        Clock::time_point Expires;
    };
    std::chrono::seconds lifetime_;
    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
};

}  // namespace schedule::web
