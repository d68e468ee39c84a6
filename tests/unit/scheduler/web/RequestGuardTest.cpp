/*
 * Table-driven checks of the web server's guards. They cover whether a change request's Origin or
 * Referer names the host it was sent to, and whether a Host header names this machine. They also
 * cover how the session cookie is picked out of a Cookie header, how random secrets compare, how
 * sessions expire or end, and how a listen address is parsed and judged loopback. Each failure
 * message prints the row's inputs so the failing case can be found.
 */
#include <gtest/gtest.h>

#include "scheduler/web/ListenAddress.h"
#include "scheduler/web/RequestGuard.h"

using namespace schedule::web;

TEST(RequestGuard, ChangesComeFromThePageOfTheHostTheRequestWasSentTo) {
    // Each case holds the Host header, the Origin and Referer headers (empty when absent), and
    // whether the request counts as coming from that host's own page.
    struct Case {
        const char *host, *origin, *referer;
        bool same;
    };
    // Matching is exact on host and port. A longer port such as 94701 is refused, as is a host
    // name that merely begins with the address. The literal origin null is refused. A request with
    // neither header passes, but an empty Host never does.
    const Case cases[] = {
        {"127.0.0.1:9470", "http://127.0.0.1:9470", "", true},
        {"127.0.0.1:9470", "", "http://127.0.0.1:9470/#recordings", true},
        {"127.0.0.1:9470", "", "", true},  // curl and other programs
        {"127.0.0.1:9470", "http://evil.example", "", false},
        {"127.0.0.1:9470", "http://127.0.0.1:9471", "", false},
        {"127.0.0.1:9470", "http://127.0.0.1:9470.evil.example", "", false},
        {"127.0.0.1:9470", "null", "", false},
        {"127.0.0.1:9470", "", "http://evil.example/127.0.0.1:9470/", false},
        {"127.0.0.1:9470", "", "http://127.0.0.1:94701/", false},
        {"127.0.0.1:9470", "http://evil.example", "http://127.0.0.1:9470/", false},  // the Origin decides
        {"", "", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameOrigin(c.host, c.origin, c.referer), c.same)
            << "host " << c.host << ", origin " << c.origin << ", referer " << c.referer;
}

TEST(RequestGuard, WithoutAPasswordOnlyThisMachinesNamesAreAnswered) {
    // Every 127.x.y.z address counts, with or without a port, as do localhost and a bracketed ::1.
    for (const char* host : {"127.0.0.1:9470", "localhost:9470", "127.0.0.1", "[::1]:9470", "127.1.2.3:80"})
        EXPECT_TRUE(HostHeaderIsLoopback(host)) << host;
    for (const char* host : {"evil.example:9470", "192.168.1.2:9470", "", "[::1", "localhost.evil.example", "0.0.0.0:9470"})
        EXPECT_FALSE(HostHeaderIsLoopback(host)) << host;
}

TEST(RequestGuard, CookieValueIsTheNamedCookieOnly) {
    EXPECT_EQ(CookieValue("a=1; velmora_session=abc; b=2", kSessionCookie), "abc");
    EXPECT_EQ(CookieValue("velmora_session=abc", kSessionCookie), "abc");
    // The cookie name must match whole: a name that merely ends in the session cookie's name
    // yields the empty string.
    EXPECT_EQ(CookieValue("xvelmora_session=abc; other=1", kSessionCookie), "");
    EXPECT_EQ(CookieValue("", kSessionCookie), "");
}

TEST(RequestGuard, SecretsEqualRefusesEmptyAndDifferentSecrets) {
    const std::string secret = RandomSecret();
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_NE(secret, RandomSecret());
    EXPECT_TRUE(SecretsEqual(secret, std::string(secret)));
    // Only the last character is changed, so a difference at the very end is still caught.
    EXPECT_FALSE(SecretsEqual(secret, secret.substr(0, 63) + (secret.back() == '0' ? "1" : "0")));
    // A prefix of the secret is refused, so a shorter value never matches on the length the two
    // share.
    EXPECT_FALSE(SecretsEqual(secret, secret.substr(0, 10)));
    // Two empty secrets are unequal, so an unset secret cannot be matched by sending nothing.
    EXPECT_FALSE(SecretsEqual("", ""));
}

TEST(Sessions, ASessionHasItsOwnTokenUntilItExpiresOrCloses) {
    // Sessions here last one hour; Open takes the password hash in force and the time of opening,
    // and TokenOf checks both again.
    Sessions sessions(std::chrono::hours(1));
    const auto start = std::chrono::steady_clock::now();
    // Two sessions opened under the same hash at the same moment still get different tokens.
    const std::string first = sessions.Open("hash", start), second = sessions.Open("hash", start);
    ASSERT_TRUE(sessions.TokenOf(first, "hash", start));
    EXPECT_NE(*sessions.TokenOf(first, "hash", start), *sessions.TokenOf(second, "hash", start));
    EXPECT_FALSE(sessions.TokenOf("guessed", "hash", start));
    // Two hours after opening is past the one-hour life, so the session is refused.
    EXPECT_FALSE(sessions.TokenOf(first, "hash", start + std::chrono::hours(2)));
    EXPECT_FALSE(sessions.TokenOf(first, "hash", start)) << "an expired session stays closed";
    sessions.Close(second);
    EXPECT_FALSE(sessions.TokenOf(second, "hash", start));
}

TEST(Sessions, ANewPasswordEndsEverySessionOpenedBeforeIt) {
    Sessions sessions(std::chrono::hours(1));
    // These use the overloads without a time, opening one session under the empty hash and one
    // under old.
    const std::string underToken = sessions.Open(""), underOld = sessions.Open("old");
    // Asking under a hash other than the one a session opened with refuses it, even a session
    // opened with no password at all.
    EXPECT_FALSE(sessions.TokenOf(underToken, "new"));
    EXPECT_FALSE(sessions.TokenOf(underOld, "new"));
    EXPECT_FALSE(sessions.TokenOf(underOld, "old")) << "a session ended stays ended";
    const std::string underNew = sessions.Open("new");
    EXPECT_TRUE(sessions.TokenOf(underNew, "new"));
}

TEST(ListenAddress, ParsesAddressAndPort) {
    // Each case holds the text, whether it parses, and the host and port expected when it does.
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1:9470", true, "127.0.0.1", 9470}, {"0.0.0.0:8000", true, "0.0.0.0", 8000},
        {"[::1]:9470", true, "::1", 9470},           {":9471", true, "127.0.0.1", 9471},
        {"127.0.0.1", false, "", 0},                 {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},           {"127.0.0.1:80x", false, "", 0},
        {"a b:80", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto address = ParseListenAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (!address) continue;
        EXPECT_EQ(address->Host, c.host) << c.text;
        EXPECT_EQ(address->Port, c.port) << c.text;
    }
}

TEST(ListenAddress, LoopbackIsThisMachineAlone) {
    for (const char* host : {"127.0.0.1", "127.9.9.9", "::1", "localhost"}) EXPECT_TRUE(IsLoopback(host)) << host;
    for (const char* host : {"0.0.0.0", "::", "192.168.0.10", "128.0.0.1", "example.org", ""})
        EXPECT_FALSE(IsLoopback(host)) << host;
}
