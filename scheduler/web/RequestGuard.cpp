/*
 * Checks where a changing request comes from, reads Host headers and cookies, compares and makes
 * secrets with libsodium, and keeps the page's sessions. Each session is a random id mapped to its
 * own random token, the password it was opened under and its end time, all behind one mutex.
 */
#include "scheduler/web/RequestGuard.h"

#include <sodium.h>

#include <stdexcept>

#include "scheduler/web/ListenAddress.h"

namespace schedule::web {

namespace {

// "http://HOST" or "https://HOST" followed by nothing (an Origin) or by `rest`.
bool NamesHost(std::string_view url, std::string_view host, bool pathAllowed) {
    // A URL with neither scheme names no host.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.substr(0, scheme.size()) != scheme) continue;
        const std::string_view after = url.substr(scheme.size());
        if (after.substr(0, host.size()) != host) return false;
        const std::string_view rest = after.substr(host.size());
        return rest.empty() || (pathAllowed && rest.front() == '/');
    }
    return false;
}

}  // namespace

// An empty Host never passes. Origin is judged before Referer, and a request with neither counts
// as coming from a program.
bool IsSameOrigin(std::string_view host, std::string_view origin, std::string_view referer) {
    if (host.empty()) return false;
    if (!origin.empty()) return NamesHost(origin, host, false);
    if (!referer.empty()) return NamesHost(referer, host, true);
    return true;
}

bool HostHeaderIsLoopback(std::string_view host) {
    std::string_view name = host;
    // A bracketed IPv6 host like "[::1]:9470" gives "::1". Without a closing bracket the header is
    // refused.
    if (!name.empty() && name.front() == '[') {
        const size_t close = name.find(']');
        if (close == std::string_view::npos) return false;
        name = name.substr(1, close - 1);
    } else if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
        name = name.substr(0, colon);
    }
    return !name.empty() && IsLoopback(std::string(name));
}

bool SecretsEqual(std::string_view a, std::string_view b) {
    // Secrets of different lengths, and empty ones, never match. Only the length is learnt from
    // the timing.
    if (a.size() != b.size() || a.empty()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RandomSecret() {
    // sodium_init may be called more than once and fails only with a negative result.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // Two hexadecimal digits per byte and the terminating zero: 65 characters for 32 bytes.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// Pairs are split at ';' and leading spaces dropped. The first pair whose name matches exactly
// wins, and a pair without '=' is skipped. From "a=1; velmora_session=xy", the name
// velmora_session gives "xy".
std::string CookieValue(std::string_view cookieHeader, std::string_view name) {
    while (!cookieHeader.empty()) {
        const size_t end = cookieHeader.find(';');
        std::string_view pair = cookieHeader.substr(0, end);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return std::string(pair.substr(equals + 1));
        if (end == std::string_view::npos) break;
        cookieHeader.remove_prefix(end + 1);
    }
    return {};
}

// Expired sessions are swept on each opening, so the map holds only live ones plus those that
// ended since. The token is a second random secret, apart from the id.
std::string Sessions::Open(const std::string& password, Clock::time_point now) {
    std::string id = RandomSecret();
    const std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second.Expires <= now; });
    sessions_[id] = Session{RandomSecret(), password, now + lifetime_};
    return id;
}

// A session found expired, or opened under another password, is erased. Its id stays refused even
// if the password returns.
std::optional<std::string> Sessions::TokenOf(const std::string& id, const std::string& password, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find(id);
    if (found == sessions_.end()) return std::nullopt;
    if (found->second.Expires <= now || found->second.Password != password) {
        sessions_.erase(found);
        return std::nullopt;
    }
    return found->second.Token;
}

void Sessions::Close(const std::string& id) {
    const std::lock_guard lock(mutex_);
    sessions_.erase(id);
}

}  // namespace schedule::web
