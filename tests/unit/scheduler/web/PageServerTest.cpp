// The page server on a port of its own, asked by a real HTTP client.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/platform/PrivateFiles.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/web/PageFolder.h"
#include "scheduler/web/PageServer.h"
#include "scheduler/web/PasswordHash.h"
#include "scheduler/web/WebQueries.h"
#include "tests/unit/TemporaryFolder.h"
#include "tests/unit/scheduler/web/RawConnection.h"

using namespace schedule;
using namespace schedule::web;

namespace {

// Answers no variable for any name, so the server's options see an empty environment.
const char* NoEnvironment(const char*) { return nullptr; }

// Each test gets its own temporary folder, which holds the database, the page files and the
// recordings' files. Start binds to a port the system picks and opens the owner's session when the
// owner's address carries a token.
class PageServerTest : public testing::Test {
protected:
    TemporaryFolder folder;
    std::string databasePath = folder / "schedule.db";
    // Stays null until Start, so tests that only call Bind never serve.
    std::unique_ptr<PageServer> server;
    // Set by Start to the port Bind returned. The fixture's clients connect to it.
    int port = 0;

    // Port 0 lets the system pick a free port. An upload limit of 4096 bytes is what the upload
    // and import tests exceed with lists grown past 5000 bytes.
    ServeOptions Options(const std::string& host = "127.0.0.1") {
        ServeOptions options{databasePath, {host, 0}, folder.Path(), NoEnvironment, ""};
        options.LocaleFolder = VELMORA_LOCALE_BUILD_DIR;
        options.UploadLimit = 4096;
        return options;
    }

    std::string sessionCookie;  // the owner's, opened with the address's token when no password is set
    // The page token from the login answer's body. Tests fetch it again through PageToken.
    std::string sessionToken;

    // Bind must come before ServeInBackground, and OwnerAddress is read after both. When the
    // address holds no "?token=", the session stays empty, and a stranger's and the owner's
    // clients are alike.
    void Start(ServeOptions options) {
        server = std::make_unique<PageServer>(std::move(options));
        port = server->Bind();
        server->ServeInBackground();
        const std::string address = server->OwnerAddress();
        const size_t token = address.find("?token=");
        if (token == std::string::npos) return;
        const auto login = Stranger().Post(
            "/api/login", nlohmann::json{{"token", address.substr(token + 7)}}.dump(), "application/json");
        ASSERT_TRUE(login);
        ASSERT_EQ(login->status, 200) << login->body;
        const std::string cookie = login->get_header_value("Set-Cookie");
        // Keeps only "name=value" before the first ';', dropping attributes such as HttpOnly, so
        // the value can be sent back as a Cookie header.
        sessionCookie = cookie.substr(0, cookie.find(';'));
        sessionToken = nlohmann::json::parse(login->body)["token"];
    }

    // A client without a session: anyone on the machine.
    httplib::Client Stranger() { return httplib::Client("127.0.0.1", port); }

    // The owner's client, with the session the page's address opened.
    httplib::Client Client() {
        httplib::Client client("127.0.0.1", port);
        // Without a session, the client sends no Cookie header, as a stranger would.
        if (!sessionCookie.empty()) client.set_default_headers({{"Cookie", sessionCookie}});
        return client;
    }

    // A recording of the database, in `state`, whose file holds `content`.
    int64_t AddRecording(const std::string& state, const std::string& content) {
        // A connection of its own, closed when the function returns, before any server is started
        // by the test.
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        ImportChannels(database, {{"Loop", "", "", "", "http://127.0.0.1:9/live.ts"}});
        RecordingPlan plan;
        // A fresh database holds just the one channel imported above, so front() is it.
        plan.ChannelId = ListChannels(database).front().Id;
        plan.Title = "Film";
        plan.Start = Now();
        plan.Stop = plan.Start + std::chrono::minutes(1);
        // The file's name follows the state: "done" gives film-done.ts, which later tests resize
        // or replace by a link.
        plan.File = folder.Write("film-" + state + ".ts", content);
        RecordingWriter writer(database);
        const int64_t id = *writer.Insert(plan);
        // The state is written straight in SQL, so a recording can be "done" or "scheduled"
        // without a recorder running.
        SQLite::Statement update(database, "UPDATE recordings SET state = :state WHERE id = :id");
        update.bind(":state", state);
        update.bind(":id", id);
        update.exec();
        return id;
    }

    // The token returned by /api/session for the client's session. A change must carry it in the
    // token header. The answer is parsed without checking its status.
    std::string PageToken(httplib::Client& client, const httplib::Headers& headers = {}) {
        const auto answer = client.Get("/api/session", headers);
        return nlohmann::json::parse(answer->body)["token"].get<std::string>();
    }
};

}  // namespace

// The first four cases fail: an Origin or Referer of another site refuses a change even with the
// right token, and a same-site Origin is refused with no token or with one a character too long.
// Only the last two, the exact token with a same-site Origin or with no Origin, write the setting,
// so it ends as "3".
TEST_F(PageServerTest, AChangeIsRefusedFromAnotherSiteOrWithoutThePagesToken) {
    Start(Options());
    httplib::Client client = Client();
    const std::string token = PageToken(client);
    const std::string body = R"({"max-parallel":"3"})";
    struct Case {
        httplib::Headers headers;
        int status;
    };
    const Case cases[] = {
        {{{"Origin", "http://evil.example"}, {"X-Velmora-Token", token}}, 403},
        {{{"Referer", "http://evil.example/page"}, {"X-Velmora-Token", token}}, 403},
        {{{"Origin", "http://127.0.0.1:" + std::to_string(port)}}, 403},
        {{{"Origin", "http://127.0.0.1:" + std::to_string(port)}, {"X-Velmora-Token", token + "0"}}, 403},
        {{{"Origin", "http://127.0.0.1:" + std::to_string(port)}, {"X-Velmora-Token", token}}, 200},
        {{{"X-Velmora-Token", token}}, 200},
    };
    for (const Case& c : cases) {
        const auto answer = client.Patch("/api/settings", c.headers, body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
    }
    SQLite::Database database = OpenScheduleDatabase(databasePath);
    // The value is stored as the string the request sent.
    EXPECT_EQ(database.execAndGet("SELECT value FROM settings WHERE name = 'max-parallel'").getString(), "3");
}

// A Host header naming another host is answered with 403 and without the session's token in the
// body, though the client holds the owner's cookie.
TEST_F(PageServerTest, WithoutAPasswordASiteNamedAfterAnotherHostIsNotAnswered) {
    Start(Options());
    httplib::Client client = Client();
    const auto answer = client.Get("/api/session", {{"Host", "rebound.evil.example:" + std::to_string(port)}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403);
    EXPECT_EQ(answer->body.find("token\":\""), std::string::npos);
}

TEST_F(PageServerTest, AnAddressOthersReachNeedsAPassword) {
    // Listening on every interface without a stored password makes Bind throw StartRefused.
    EXPECT_THROW(PageServer(Options("0.0.0.0")).Bind(), StartRefused);
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        // The hash is stored, and this connection closed, before the second server is made.
        StorePasswordHash(database, HashPassword("long enough"));
    }
    PageServer withPassword(Options("0.0.0.0"));
    // With a password, the same address binds and Bind returns the chosen port.
    EXPECT_GT(withPassword.Bind(), 0);
}

TEST_F(PageServerTest, WithAPasswordTheApiNeedsASessionCookieThatScriptsCannotRead) {
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        StorePasswordHash(database, HashPassword("long enough"));
    }
    Start(Options());
    httplib::Client client = Client();
    // Start opened no session, since an address with a password has no token, so the API answers
    // 401.
    EXPECT_EQ(client.Get("/api/recordings")->status, 401);
    // Without a session, the session answer's token is null.
    EXPECT_EQ(nlohmann::json::parse(client.Get("/api/session")->body)["token"], nullptr);
    // A wrong password is 401, and it counts as one failure toward the throttle.
    EXPECT_EQ(client.Post("/api/login", R"({"password":"wrong one"})", "application/json")->status, 401);

    const auto login = client.Post("/api/login", R"({"password":"long enough"})", "application/json");
    ASSERT_EQ(login->status, 200) << login->body;
    const std::string cookie = login->get_header_value("Set-Cookie");
    // HttpOnly keeps the cookie from page scripts, and SameSite=Strict keeps it off requests
    // started by other sites.
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
    const std::string session = cookie.substr(0, cookie.find(';'));
    const std::string token = nlohmann::json::parse(login->body)["token"];

    EXPECT_EQ(client.Get("/api/recordings", {{"Cookie", session}})->status, 200);
    // A made-up session value is not accepted.
    EXPECT_EQ(client.Get("/api/recordings", {{"Cookie", "velmora_session=guessed"}})->status, 401);
    // The cookie alone does not allow a change: without the page token, the answer is 403.
    EXPECT_EQ(client.Patch("/api/settings", {{"Cookie", session}}, "{}", "application/json")->status, 403);
    EXPECT_EQ(client.Patch("/api/settings", {{"Cookie", session}, {"X-Velmora-Token", token}}, "{}", "application/json")->status, 200);
    // The session answer gives the same token as the login's body.
    EXPECT_EQ(PageToken(client, {{"Cookie", session}}), token);
}

TEST_F(PageServerTest, RepeatedWrongPasswordsHoldTheAddressBackEvenWithTheRightOne) {
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        StorePasswordHash(database, HashPassword("long enough"));
    }
    Start(Options());
    httplib::Client client = Client();
    // Each wrong password is 401. The fifth is one beyond the four free ones, so it starts the
    // address's first wait.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(client.Post("/api/login", R"({"password":"guess"})", "application/json")->status, 401);
    const auto refused = client.Post("/api/login", R"({"password":"long enough"})", "application/json");
    // While the address waits, even the right password gets 429 and no session cookie.
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Set-Cookie"), "");
    // Retry-After is in whole seconds, at most the 30 s of the first wait.
    const int retryAfter = std::stoi(refused->get_header_value("Retry-After"));
    EXPECT_GT(retryAfter, 0);
    EXPECT_LE(retryAfter, 30);
}

TEST_F(PageServerTest, ARecordingsFileIsServedInTheRangesAsked) {
    std::string content;
    // Byte i holds 'a' + i % 26, so each range's bytes can be checked against content.
    for (int i = 0; i < 1000; ++i) content += static_cast<char>('a' + i % 26);
    const int64_t id = AddRecording("done", content);
    Start(Options());
    httplib::Client client = Client();
    const std::string address = "/api/recordings/" + std::to_string(id) + "/file";
    struct Case {
        const char* range;
        int status;
        std::string body;
    };
    // "bytes=-5" is the last five bytes, 995 to 999. An end past the file is cut to byte 999. Two
    // ranges give a 206 whose body holds both parts. A start past the end, or after the range's
    // end, gives 416.
    const Case cases[] = {
        {"", 200, content},
        {"bytes=10-19", 206, content.substr(10, 10)},
        {"bytes=990-", 206, content.substr(990)},
        {"bytes=-5", 206, content.substr(995)},
        {"bytes=990-2000", 206, content.substr(990)},
        {"bytes=0-1,998-", 206, ""},
        {"bytes=2000-2100", 416, ""},
        {"bytes=5-2", 416, ""},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        // An empty range sends no Range header, which asks for the whole file.
        if (*c.range) headers.emplace("Range", c.range);
        const auto answer = client.Get(address, headers);
        ASSERT_TRUE(answer) << c.range;
        EXPECT_EQ(answer->status, c.status) << c.range;
        // Bodies of two ranges and of refusals are not compared whole.
        if (!c.body.empty()) {
            EXPECT_EQ(answer->body, c.body) << c.range;
        }
    }
    EXPECT_EQ(client.Get(address, {{"Range", "bytes=10-19"}})->get_header_value("Content-Range"), "bytes 10-19/1000");
    EXPECT_EQ(client.Get(address, {{"Range", "bytes=2000-"}})->get_header_value("Content-Range"), "bytes */1000");
    const auto both = client.Get(address, {{"Range", "bytes=0-1,998-"}});
    EXPECT_NE(both->body.find("ab"), std::string::npos);
    // 998 % 26 is 10, so bytes 998 and 999 are 'k' and 'l'.
    EXPECT_NE(both->body.find("kl"), std::string::npos) << "bytes 998 and 999";
}

// The scheduled recording's file exists but is not served, and neither is id 999, nor paths with
// "..", plain or percent-encoded, nor secret.txt beside the page's own files. Each answer is 404,
// and its body has no "secret".
TEST_F(PageServerTest, OnlyAFileTheDatabaseNamesForARecordingIsServed) {
    const int64_t scheduled = AddRecording("scheduled", "not yet recorded");
    folder.Write("index.html", "<p>page</p>");
    folder.Write("secret.txt", "secret");
    Start(Options());
    httplib::Client client = Client();
    for (const std::string& address :
         {"/api/recordings/" + std::to_string(scheduled) + "/file", std::string("/api/recordings/999/file"),
          std::string("/api/recordings/1/../../secret.txt/file"), std::string("/secret.txt"),
          std::string("/../secret.txt"), std::string("/api/recordings/%2e%2e%2fsecret.txt/file")}) {
        const auto answer = client.Get(address);
        ASSERT_TRUE(answer) << address;
        EXPECT_EQ(answer->status, 404) << address;
        EXPECT_EQ(answer->body.find("secret"), std::string::npos) << address;
    }
    // The folder's index.html is served at "/", so the folder is served, but only as the page.
    EXPECT_EQ(client.Get("/")->body, "<p>page</p>");
}

TEST_F(PageServerTest, AnUploadBeyondTheLimitIsRefusedAndNothingIsImported) {
    Start(Options());
    httplib::Client client = Client();
    const std::string token = PageToken(client);
    std::string list = "#EXTM3U\n";
    while (list.size() < 5000) list += "#EXTINF:-1,Channel " + std::to_string(list.size()) + "\nhttp://127.0.0.1:9/x.ts\n";
    const auto refused = client.Post("/api/channels", {{"X-Velmora-Token", token}}, list, "application/octet-stream");
    ASSERT_TRUE(refused);
    // An upload over the limit is refused with 413.
    EXPECT_EQ(refused->status, 413);
    const std::string small = "#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n#EXTINF:-1,Two\nhttp://127.0.0.1:9/2.ts\n";
    const auto accepted = client.Post("/api/channels", {{"X-Velmora-Token", token}}, small, "application/octet-stream");
    EXPECT_EQ(accepted->status, 200) << accepted->body;
    SQLite::Database database = OpenScheduleDatabase(databasePath);
    // Only the two channels of the small list are stored: the refused upload imported none.
    EXPECT_EQ(ListChannels(database).size(), 2u);
}

// A second HTTP server on its own port serves the lists. The page server imports from it, refuses
// schemes other than http and https, and keeps one source however often the same address is
// imported.
TEST_F(PageServerTest, AListIsImportedFromAnHttpAddressWithinTheUploadLimitAndKeptOnceAsASource) {
    httplib::Server remote;
    const std::string list = "#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n";
    std::string large = "#EXTM3U\n";
    while (large.size() < 5000) large += "#EXTINF:-1,Channel " + std::to_string(large.size()) + "\nhttp://127.0.0.1:9/x.ts\n";
    // While the page fetches the list, the page still answers: the fetch holds no lock on the database.
    std::vector<int> answeredDuringFetch;
    // Runs while the page server fetches the list. It asks the page for its sources with the
    // owner's session and records the status, or 0 if no answer comes within 10 s.
    remote.Get("/list.m3u", [&](const httplib::Request&, httplib::Response& response) {
        httplib::Client page = Client();
        page.set_read_timeout(10);
        const auto answer = page.Get("/api/sources");
        answeredDuringFetch.push_back(answer ? answer->status : 0);
        response.set_content(list, "audio/x-mpegurl");
    });
    // The large list is served in full, so the page's own limit is what refuses it.
    remote.Get("/large.m3u", [&](const httplib::Request&, httplib::Response& response) { response.set_content(large, "audio/x-mpegurl"); });
    const int remotePort = remote.bind_to_any_port("127.0.0.1");
    // Serves on another thread until stop() and join() at the test's end.
    std::thread serving([&] { remote.listen_after_bind(); });
    const std::string remoteAddress = "http://127.0.0.1:" + std::to_string(remotePort);

    Start(Options());
    httplib::Client client = Client();
    const httplib::Headers headers = {{"X-Velmora-Token", PageToken(client)}};
    const auto import = [&](const std::string& address) {
        return client.Post("/api/channels", headers, nlohmann::json{{"address", address}, {"keep", true}}.dump(),
                           "application/json");
    };
    struct Refused {
        std::string address;
        int status;
        const char* reason;
    };
    // Schemes other than http and https are 400 before any fetch. A list over 4096 bytes, and a
    // 404 from the remote server, are 502 with the reason in the body.
    const Refused refused[] = {
        {"file:///etc/hosts", 400, "only http:// and https://"},
        {"/etc/hosts", 400, "only http:// and https://"},
        {"ftp://127.0.0.1/list.m3u", 400, "only http:// and https://"},
        {remoteAddress + "/large.m3u", 502, "larger than the limit of 4096 bytes"},
        {remoteAddress + "/missing.m3u", 502, "404"},
    };
    for (const Refused& c : refused) {
        const auto answer = import(c.address);
        ASSERT_TRUE(answer) << c.address;
        EXPECT_EQ(answer->status, c.status) << c.address << ": " << answer->body;
        EXPECT_NE(answer->body.find(c.reason), std::string::npos) << answer->body;
    }
    // With "keep" true, the refused imports still left no source.
    EXPECT_EQ(nlohmann::json::parse(client.Get("/api/sources")->body), nlohmann::json::array()) << "nothing kept";
    httplib::Headers otherSite = headers;
    otherSite.emplace("Origin", "http://evil.example");
    // The same import from another site's Origin is refused with 403 before any fetch, so the
    // handler above never runs and its list stays empty.
    const auto crossSite = client.Post("/api/channels", otherSite,
                                       nlohmann::json{{"address", remoteAddress + "/list.m3u"}}.dump(), "application/json");
    EXPECT_EQ(crossSite->status, 403);
    EXPECT_TRUE(answeredDuringFetch.empty()) << "another site's page made the server fetch";

    // The same address imported twice. Each answer names the address it came from.
    for (int time = 0; time < 2; ++time) {
        const auto answer = import(remoteAddress + "/list.m3u");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        EXPECT_NE(answer->body.find("from " + remoteAddress + "/list.m3u"), std::string::npos) << answer->body;
    }
    // Both fetches saw the page answer with 200 while they were under way.
    EXPECT_EQ(answeredDuringFetch, (std::vector<int>{200, 200}));
    const nlohmann::json sources = nlohmann::json::parse(client.Get("/api/sources")->body);
    // The second import kept no second source.
    ASSERT_EQ(sources.size(), 1u) << sources;
    EXPECT_EQ(sources[0]["kind"], "channels");
    EXPECT_EQ(sources[0]["location"], remoteAddress + "/list.m3u");
    // lastSuccess is a number and lastFailure null, since both imports succeeded.
    EXPECT_TRUE(sources[0]["lastSuccess"].is_number()) << "imported just now";
    EXPECT_EQ(sources[0]["lastFailure"], nullptr);
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        EXPECT_EQ(ListChannels(database).size(), 1u);
        // The page and the store read the same source table.
        EXPECT_EQ(ListSources(database).size(), 1u) << "the page and source list read the same store";
    }

    const std::string source = "/api/sources/" + sources[0]["id"].dump();
    EXPECT_EQ(client.Delete(source, headers)->status, 200);
    // A second delete of the same source is 404.
    EXPECT_EQ(client.Delete(source, headers)->status, 404);
    EXPECT_EQ(nlohmann::json::parse(client.Get("/api/sources")->body), nlohmann::json::array());
    // stop() ends listen_after_bind, so the serving thread can be joined.
    remote.stop();
    serving.join();
}

// The remote guide server holds its answer until released. Stopping the page server must end the
// import's download at once, with 502, rather than wait for the remote server or for the 20 s
// fetch time-out.
TEST_F(PageServerTest, StoppingTheServerEndsAnImportsDownloadUnderWay) {
    httplib::Server remote;
    std::atomic<bool> fetching = false, release = false;
    // fetching tells the test that the download has begun, and the loop keeps the answer back
    // until release is set.
    remote.Get("/guide.xml", [&](const httplib::Request&, httplib::Response& response) {
        fetching = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response.set_content("<tv/>", "text/xml");
    });
    const int remotePort = remote.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { remote.listen_after_bind(); });
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        // An import that waited for this time-out would take 20 s.
        WriteSetting(database, "fetch-timeout", "20");
    }
    Start(Options());
    httplib::Client client = Client();
    // Longer than the fetch time-out, so the client gets whatever answer the server sends.
    client.set_read_timeout(60);
    const httplib::Headers headers = {{"X-Velmora-Token", PageToken(client)}};
    std::optional<httplib::Result> answer;
    std::thread importing([&] {
        answer.emplace(client.Post("/api/guide", headers,
                             nlohmann::json{{"address", "http://127.0.0.1:" + std::to_string(remotePort) + "/guide.xml"}}.dump(),
                             "application/json"));
    });
    // Waits up to ten seconds, in tenths, for the download to reach the remote server.
    for (int tenth = 0; tenth < 100 && !fetching; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fetching);
    // Stop is called while the remote handler still blocks.
    server->Stop();
    importing.join();
    // Release comes only after the import's answer arrived, so that answer cannot have come from
    // the remote server finishing.
    release = true;
    remote.stop();
    serving.join();
    ASSERT_TRUE(answer && *answer) << "no answer";
    EXPECT_EQ((*answer)->status, 502);
    // The body names the download as stopped before its end.
    EXPECT_NE((*answer)->body.find("stopped before its end"), std::string::npos)
        << "the stop waited for the fetch's time-out: " << (*answer)->body;
}

// A stranger, with no cookie and a guessed token, gets 401 on every API path listed, reads a null
// token from the session answer, and cannot log in with a made-up token. Only the owner's session,
// opened by the address's token in Start, reaches a recording's file.
TEST_F(PageServerTest, WithoutAPasswordOnlyTheAddressesTokenOpensASessionAndEveryApiPathNeedsOne) {
    const int64_t id = AddRecording("done", "recorded");
    Start(Options());
    httplib::Client stranger = Stranger();
    const std::string recording = "/api/recordings/" + std::to_string(id);
    struct Case {
        const char* method;
        std::string path;
    };
    // One case for each API route and method, from reads to changes and logout.
    const Case cases[] = {
        {"GET", "/api/guide?from=0&to=3600"}, {"GET", "/api/search?q=film"}, {"GET", "/api/programmes/1"},
        {"GET", "/api/recordings"}, {"POST", "/api/recordings"}, {"PATCH", recording}, {"DELETE", recording},
        {"GET", recording + "/file"}, {"GET", "/api/settings"}, {"PATCH", "/api/settings"}, {"GET", "/api/space"},
        {"GET", "/api/channels"}, {"POST", "/api/channels"}, {"POST", "/api/guide"}, {"GET", "/api/sources"},
        {"DELETE", "/api/sources/1"}, {"GET", "/api/rules"}, {"PATCH", "/api/rules/1"}, {"DELETE", "/api/rules/1"},
        {"POST", "/api/logout"},
    };
    for (const Case& c : cases) {
        httplib::Request request;
        request.method = c.method;
        request.path = c.path;
        // Each request has a JSON body and a page token header, so a refusal comes from the
        // missing session, not from a missing body or token.
        request.body = R"({"folder":"/tmp"})";
        request.set_header("Content-Type", "application/json");
        request.set_header("X-Velmora-Token", "guessed");
        const auto answer = stranger.send(request);
        ASSERT_TRUE(answer) << c.method << " " << c.path;
        EXPECT_EQ(answer->status, 401) << c.method << " " << c.path << ": " << answer->body;
    }
    EXPECT_EQ(nlohmann::json::parse(stranger.Get("/api/session")->body)["token"], nullptr);
    const auto guessed = stranger.Post("/api/login", R"({"token":"0123"})", "application/json");
    // A made-up token at login is 401 and sets no cookie.
    EXPECT_EQ(guessed->status, 401);
    EXPECT_EQ(guessed->get_header_value("Set-Cookie"), "");
    EXPECT_EQ(Client().Get(recording + "/file")->body, "recorded") << "the owner's session, opened by the token";
}

// A password stored by another connection while the server runs makes the owner's session, opened
// without a password, get 401 at its next request.
TEST_F(PageServerTest, APasswordSetWhileServingEndsTheOpenSessionsAtOnce) {
    Start(Options());
    httplib::Client owner = Client();
    ASSERT_EQ(owner.Get("/api/recordings")->status, 200);
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        StorePasswordHash(database, HashPassword("long enough"));
    }
    EXPECT_EQ(owner.Get("/api/recordings")->status, 401);
    const auto session = nlohmann::json::parse(owner.Get("/api/session")->body);
    // The session answer then asks for a password and shows the owner as logged out.
    EXPECT_EQ(session["passwordRequired"], true);
    EXPECT_EQ(session["loggedIn"], false);
}

// With a password set, a request without a session may bring only a small body. One announced with
// Content-Length is refused by its length, and a chunked one is refused as its first chunk
// arrives. A login's short body still passes.
TEST_F(PageServerTest, BeforeASessionNoBodyBeyondAFewKiBIsTaken) {
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        StorePasswordHash(database, HashPassword("long enough"));
    }
    Start(Options());
    // 64 KiB, far beyond a few KiB.
    const std::string large(64 << 10, 'x');
    httplib::Client stranger = Stranger();
    const auto announced = stranger.Post("/api/login", large, "application/json");
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->status, 413);
    // A body of a length not said beforehand (chunked) is refused before any of it is read.
    const int fd = RawConnection(port);
    const std::string head =
        "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" +
        std::string(0x400, 'x') + "\r\n";
    ASSERT_EQ(send(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    char answer[64] = {};
    ASSERT_GT(recv(fd, answer, sizeof answer - 1, 0), 0);
    // "HTTP/1.1 413" is the answer's first 12 characters.
    EXPECT_EQ(std::string(answer).substr(0, 12), "HTTP/1.1 413") << answer;
    close(fd);
    const auto small = stranger.Post("/api/login", R"({"password":"long enough"})", "application/json");
    // The refusals before did not hold back this address's login.
    EXPECT_EQ(small->status, 200) << "a login's body is well within the few KiB";
}

// A hundred connections each send a request head without the blank line that ends it. The page and
// the API still answer within 3 s.
TEST_F(PageServerTest, ConnectionsThatNeverFinishTheirHeadHoldNoWorker) {
    Start(Options());
    std::vector<int> stalled;
    folder.Write("index.html", "<p>page</p>");
    for (int i = 0; i < 100; ++i) {
        const int fd = RawConnection(port);
        // No final empty line, so the head is never complete.
        const std::string partial = "GET /api/recordings HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_EQ(send(fd, partial.data(), partial.size(), 0), static_cast<ssize_t>(partial.size()));
        stalled.push_back(fd);
    }
    httplib::Client owner = Client();
    // Well below the time a stalled connection is given for its head.
    owner.set_connection_timeout(3);
    owner.set_read_timeout(3);
    // The static page and an API path are both asked.
    for (const char* path : {"/", "/api/recordings"}) {
        const auto answer = owner.Get(path);
        ASSERT_TRUE(answer) << path << ": no answer while 100 connections stall";
        EXPECT_EQ(answer->status, 200) << path;
    }
    // Closed only after the checks, so every connection stalls while the owner is served.
    for (const int fd : stalled) close(fd);
}

// More downloads than workers, whose clients never read: the page still answers at once.
TEST_F(PageServerTest, DownloadsNobodyReadsHoldNoWorker) {
    // Twelve raw connections ask for a 64 MiB file and never read. After a pause, the owner's
    // request is still answered within 2 s.
    const int64_t id = AddRecording("done", "G");
    // resize_file pads with zero bytes, so the file grows from its one byte to 64 MiB.
    std::filesystem::resize_file(folder / "film-done.ts", 64 << 20);  // beyond any socket's buffers
    Start(Options());
    std::vector<int> neverReading;
    for (int i = 0; i < 12; ++i) {
        const int fd = RawConnection(port);
        // Each raw request carries the owner's session cookie from Start, so each download is
        // allowed and begins.
        const std::string request = "GET /api/recordings/" + std::to_string(id) + "/file HTTP/1.1\r\n"
                                    "Host: 127.0.0.1\r\nCookie: " + sessionCookie + "\r\n\r\n";
        ASSERT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
        neverReading.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every worker is sending by now
    httplib::Client owner = Client();
    // Well below the 5 s a worker waits for a client that takes nothing.
    owner.set_read_timeout(2);
    // Answered while every download waits for a client that does not read.
    const auto answer = owner.Get("/api/recordings");
    ASSERT_TRUE(answer) << "no answer while downloads wait for their clients";
    EXPECT_EQ(answer->status, 200);
    for (const int fd : neverReading) close(fd);
}

// A file left in the temporaries' folder before Start is gone once the server starts. The
// database, the folders and the address file are the owner's alone by their mode bits, and the
// address file is removed when the server stops.
TEST_F(PageServerTest, TheOwnersFilesAreForTheOwnerAloneAndADeadServesTemporariesGo) {
    // The page's folder, its temporaries and its address file are all found from the database
    // path.
    const PageFolder page = PageFolderOf(databasePath);
    MakePrivateFolders(page.Temporaries);
    WritePrivateFile(page.Temporaries + "/upload-left", "a dead serve's upload");
    Start(Options());
    const auto mode = [](const std::string& path) {
        struct stat info{};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        // Only the permission bits are compared. lstat reads a link itself, not its target.
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode(databasePath), 0600u);
    EXPECT_EQ(mode(page.Folder), 0700u);
    EXPECT_EQ(mode(page.Temporaries), 0700u);
    EXPECT_EQ(mode(page.Address), 0600u);
    // The address file holds the owner's address of the running server.
    EXPECT_EQ(RunningPageAddress(page), server->OwnerAddress());
    // Removed as the server started.
    EXPECT_FALSE(std::filesystem::exists(page.Temporaries + "/upload-left"));
    server->Stop();
    // RunningPageAddress finds no address after Stop.
    EXPECT_FALSE(RunningPageAddress(page)) << "no address is left once serve stops";
}

// The recording's file is replaced by a link to another file. Its download is 404, and the body
// holds none of that file.
TEST_F(PageServerTest, ARecordingsFileIsNeverServedThroughALink) {
    const int64_t id = AddRecording("done", "recorded");
    const std::string secret = folder.Write("secret.txt", "the owner's secret");
    std::filesystem::remove(folder / "film-done.ts");
    std::filesystem::create_symlink(secret, folder / "film-done.ts");
    Start(Options());
    const auto answer = Client().Get("/api/recordings/" + std::to_string(id) + "/file");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body.find("secret"), std::string::npos);
}

// A value that would lose a recording later is refused with a 400 and its reason, whichever
// request brings it, and nothing of the request is stored.
TEST_F(PageServerTest, ValuesThatWouldLoseARecordingAreRefusedAndNothingIsStored) {
    // A scheduled recording, with an empty file.
    const int64_t id = AddRecording("scheduled", "");
    Start(Options());
    httplib::Client client = Client();
    const httplib::Headers headers{{"X-Velmora-Token", PageToken(client)}};
    const std::string recording = "/api/recordings/" + std::to_string(id);
    struct Case {
        bool post;
        std::string path, body, reason;
    } cases[] = {
        {false, recording, R"({"post": 35791395})", "a padding is 0 to 1440 minutes"},
        {false, recording, R"({"pre": -1})", "a padding is 0 to 1440 minutes"},
        {false, recording, R"({"post": 4294967356})", "a padding is 0 to 1440 minutes"},  // 2^32 + 60
        {false, recording, R"({"post": 1.5})", "\"post\" is a whole number"},
        {false, recording, R"({"stop": 9223372036854775807})", "a recording's times lie between 2000 and 2199"},
        {false, recording, R"({"stop": 253402300800})", "a recording's times lie between 2000 and 2199"},  // year 10000
        {false, recording, R"({"stop": "25:00"})", "expected YYYY-MM-DD HH:MM"},
        {false, "/api/settings", R"({"name-pattern": "../%title%"})", "it must stay inside the folder"},
        {false, "/api/settings", R"({"name-pattern": "/tmp/%title%"})", "it must stay inside the folder"},
        {false, "/api/settings", R"({"default-post": "99999999999"})", "not a padding of 0 to 1440 minutes"},
        {false, "/api/settings", R"({"max-parallel": "1000"})", "not a whole number from 1 to 64"},
        {false, "/api/settings", R"({"fetch-timeout": "9999999"})", "not a whole number from 1 to 86400"},
        {false, "/api/rules/1", R"({"post": 35791395})", "a padding is 0 to 1440 minutes"},
        {true, "/api/recordings", R"({"programme": 1, "post": 35791395})", "a padding is 0 to 1440 minutes"},
    };
    // Each case is outside the range named by its reason, or of the wrong kind. The recording is
    // read before and after, to check that no refused value reached it.
    SQLite::Database database = OpenScheduleDatabase(databasePath);
    const Recording before = *FindRecording(database, id);
    for (const Case& c : cases) {
        const auto answer = c.post ? client.Post(c.path, headers, c.body, "application/json")
                                   : client.Patch(c.path, headers, c.body, "application/json");
        ASSERT_TRUE(answer) << c.body;
        EXPECT_EQ(answer->status, 400) << c.path << " " << c.body;
        // The reason is looked for in the JSON "error" field.
        EXPECT_NE(nlohmann::json::parse(answer->body).value("error", "").find(c.reason), std::string::npos)
            << c.body << ": " << answer->body;
    }
    const Recording after = *FindRecording(database, id);
    EXPECT_EQ(after.Pre, before.Pre);
    EXPECT_EQ(after.Post, before.Post);
    EXPECT_EQ(after.Stop, before.Stop);
    // A fresh database has no settings, and no refused change added one.
    EXPECT_EQ(database.execAndGet("SELECT count(*) FROM settings").getInt(), 0);
    // The refused POST created no second recording.
    EXPECT_EQ(database.execAndGet("SELECT count(*) FROM recordings").getInt(), 1);
}

// A database found damaged while the page is served is said for what it is, with the
// message the commands give, rather than as a bare failure.
TEST_F(PageServerTest, ADatabaseDamagedWhileServedIsNamedAsSuch) {
    // The recordings table's root page is found, the server is started, and the first byte of that
    // page is overwritten. The next read answers 500 with the message the commands give for a
    // damaged database.
    AddRecording("done", "x");
    int64_t page = 0, pageSize = 0;
    {
        SQLite::Database database = OpenScheduleDatabase(databasePath);
        // SQLite numbers pages from 1, so page p begins at byte (p - 1) × page size. With a page
        // size of 4096, page 3 begins at byte 8192.
        page = database.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'recordings'").getInt64();
        pageSize = database.execAndGet("PRAGMA page_size").getInt64();
    }
    Start(Options());
    {
        // The stream is closed at the block's end, so the byte is in the file before the request.
        std::fstream file(databasePath, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((page - 1) * pageSize);
        file.put('\0');  // no kind of page
    }
    httplib::Client client = Client();
    const auto answer = client.Get("/api/recordings");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_NE(answer->body.find("is damaged or is not a schedule database"), std::string::npos) << answer->body;
}


// While a change waits for the database (another program holds a write transaction), the
// requests that only read are answered: they have connections of their own.
TEST_F(PageServerTest, ReadsAreAnsweredWhileAChangeWaitsForTheDatabase) {
    // Another program's write transaction blocks the page's change. Reads made meanwhile are
    // answered with 200, and the change completes once the transaction commits.
    Start(Options());
    httplib::Client owner = Client();
    const std::string token = PageToken(owner);
    SQLite::Database otherProgram = OpenScheduleDatabase(databasePath);
    // IMMEDIATE takes the write lock when the transaction begins, so the change must wait for it.
    SQLite::Transaction holding(otherProgram, SQLite::TransactionBehavior::IMMEDIATE);
    std::optional<httplib::Result> change;
    std::thread changing([&] {
        httplib::Client writer = Client();
        // 120 s, so the client does not give up while the change waits for the lock.
        writer.set_read_timeout(120);
        change.emplace(writer.Patch("/api/settings", {{"X-Velmora-Token", token}}, R"({"max-parallel":"3"})",
                                    "application/json"));
    });
    // Time for the change to reach the database and wait there; the reads below are answered
    // whether it has or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Each read must be answered within 10 s while the change still waits.
    owner.set_read_timeout(10);
    for (const char* path : {"/api/session", "/api/recordings", "/api/settings", "/api/guide?from=0&to=3600"}) {
        const auto answer = owner.Get(path);
        EXPECT_EQ(answer ? answer->status : 0, 200) << path << ": no answer while a change waits";
    }
    // The commit releases the lock, and the waiting change then writes its setting.
    holding.commit();
    changing.join();
    ASSERT_TRUE(change && *change);
    EXPECT_EQ((*change)->status, 200) << (*change)->body;
}

// The page's texts come before a session, in the browser's language, and a browser that
// holds them for that language is told they have not changed.
TEST_F(PageServerTest, ThePagesTextsAreSentInTheBrowsersLanguageBeforeASession) {
    // A stranger, with no session, gets the texts in the language chosen from Accept-Language.
    // English is used when none is given.
    Start(Options());
    httplib::Client stranger = Stranger();
    struct Case {
        const char* acceptLanguage;
        const char* language;
        const char* logIn;
        const char* doneState;
    };
    // fr-FR prefers French. en-GB puts English first although French is also listed. An empty
    // header gives English.
    const Case cases[] = {
        {"fr-FR,fr;q=0.9,en;q=0.8", "fr", "Se connecter", "termin\u00e9"},
        {"en-GB,fr;q=0.5", "en", "Log in", "done"},
        {"", "en", "Log in", "done"},
    };
    for (const Case& c : cases) {
        const auto answer = stranger.Get("/api/texts", {{"Accept-Language", c.acceptLanguage}});
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << c.acceptLanguage << ": " << answer->body;
        const nlohmann::json body = nlohmann::json::parse(answer->body);
        EXPECT_EQ(body["language"], c.language);
        EXPECT_EQ(body["texts"]["logIn"], c.logIn) << c.acceptLanguage;
        EXPECT_EQ(body["texts"]["states"]["done"], c.doneState) << c.acceptLanguage;
        // Vary tells caches that the answer depends on Accept-Language.
        EXPECT_EQ(answer->get_header_value("Vary"), "Accept-Language");
        // There is exactly one Cache-Control header.
        EXPECT_EQ(answer->get_header_value_count("Cache-Control"), 1u);
        EXPECT_NE(answer->get_header_value("Cache-Control"), "no-store") << "the texts are kept by the browser";
        const std::string tag = answer->get_header_value("ETag");
        ASSERT_FALSE(tag.empty());
        const auto again = stranger.Get("/api/texts", {{"Accept-Language", c.acceptLanguage}, {"If-None-Match", tag}});
        // Sending back the ETag for the same language gets 304 with no body.
        EXPECT_EQ(again->status, 304) << c.acceptLanguage;
    }
    const auto english = stranger.Get("/api/texts", {{"Accept-Language", "en"}});
    const auto french = stranger.Get("/api/texts", {{"Accept-Language", "fr"}, {"If-None-Match", english->get_header_value("ETag")}});
    // Each language has its own ETag, so an English tag sent with French asked gets the full
    // French texts.
    EXPECT_EQ(french->status, 200) << "the English texts' tag does not stand for the French ones";
}

// A use case's refusal is told in the browser's language, with its code for programs.
TEST_F(PageServerTest, ARefusalIsToldInTheBrowsersLanguageWithItsCode) {
    // Deleting a recording that does not exist gives 404. The error's sentence follows the
    // browser's language, while its code is the same in both.
    Start(Options());
    httplib::Client owner = Client();
    const std::string token = PageToken(owner);
    struct Case {
        const char* acceptLanguage;
        const char* error;
    };
    const Case cases[] = {
        {"fr-FR,fr;q=0.9", "aucun enregistrement n\u00b0999"},
        {"en-GB", "no recording #999"},
    };
    for (const Case& c : cases) {
        // No recording 999 exists in a fresh database.
        const auto answer = owner.Delete("/api/recordings/999", {{"X-Velmora-Token", token}, {"Accept-Language", c.acceptLanguage}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        const nlohmann::json body = nlohmann::json::parse(answer->body);
        EXPECT_EQ(body["error"], c.error);
        EXPECT_EQ(body["code"], "refusal.no-recording");
        // Content-Language is the first two letters of Accept-Language: "fr-FR,fr;q=0.9" gives
        // "fr", and "en-GB" gives "en".
        EXPECT_EQ(answer->get_header_value("Content-Language"), std::string(c.acceptLanguage).substr(0, 2));
    }
}
