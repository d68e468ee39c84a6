#include "scheduler/web/PageServer.h"

#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <semaphore>
#include <stop_token>

#include "scheduler/platform/PrivateFiles.h"
#include "scheduler/readers/RemoteFetch.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/store/ValueChecks.h"
#include "scheduler/messages/Language.h"
#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/LogoStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/usecases/ChannelLinks.h"
#include "scheduler/usecases/Record.h"
#include "scheduler/usecases/Refusal.h"
#include "scheduler/usecases/RuleExists.h"
#include "scheduler/web/AnswerMemory.h"
#include "scheduler/web/ByteRanges.h"
#include "scheduler/web/ConnectionFront.h"
#include "scheduler/web/ConnectionStream.h"
#include "scheduler/web/KeepingAnswers.h"
#include "scheduler/web/LogoFetch.h"
#include "scheduler/web/LoginThrottle.h"
#include "scheduler/web/PageFolder.h"
#include "scheduler/web/PageTexts.h"
#include "scheduler/web/PasswordHash.h"
#include "scheduler/web/Players.h"
#include "scheduler/web/ReaderPool.h"
#include "scheduler/web/RequestBody.h"
#include "scheduler/web/RequestGuard.h"
#include "scheduler/web/ServedFile.h"
#include "scheduler/web/WebQueries.h"

namespace schedule::web {

using nlohmann::json;

namespace {

// The only files of the page that are served, by their address.
const std::map<std::string, std::pair<std::string, std::string>> kPageFiles = {
    {"/", {"index.html", "text/html; charset=utf-8"}},
    {"/app.js", {"app.js", "text/javascript; charset=utf-8"}},
    {"/channels-guide.js", {"channels-guide.js", "text/javascript; charset=utf-8"}},
    {"/keeping.js", {"keeping.js", "text/javascript; charset=utf-8"}},
    {"/safeguards.js", {"safeguards.js", "text/javascript; charset=utf-8"}},
    {"/style.css", {"style.css", "text/css; charset=utf-8"}},
    {"/icon.svg", {"icon.svg", "image/svg+xml"}},
    {"/player.js", {"player.js", "text/javascript; charset=utf-8"}},
    // The player of HLS, from the npm registry (npm ci in the page's folder).
    {"/players/hls.min.js", {"node_modules/hls.js/dist/hls.min.js", "text/javascript; charset=utf-8"}},
};

const httplib::Headers kSecurityHeaders = {
    {"Content-Security-Policy",
     "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; media-src 'self' blob:; "
     "object-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "same-origin"},
    {"Cache-Control", "no-store"},
};

// The JSON body of a request that is not an upload.
constexpr size_t kRequestBodyLimit = 1 << 20;
// How long a client may keep the server waiting for its next bytes, or for room for its answer.
constexpr std::chrono::seconds kClientWait{5};
// Any body before a session: a login's; the connection front reads such a body with the head.
constexpr size_t kBodyBeforeSession = 4 << 10;
constexpr size_t kSmallBody = kBodyBeforeSession;
// The page cache of each of serve's connections to the database: what serve holds stays
// bounded whatever the database's size.
constexpr int kConnectionCacheKiB = 2048;
// How often serve looks for logos not fetched yet, such as those of a list just imported.
constexpr std::chrono::seconds kLogoRound{5};

ConnectionFront::Limits FrontLimits() {
    ConnectionFront::Limits limits;
    limits.SmallBody = kSmallBody;
    return limits;
}

void SendJson(httplib::Response& response, const json& body, int status = 200) {
    response.status = status;
    response.set_content(body.dump(), "application/json; charset=utf-8");
}

void SendError(httplib::Response& response, int status, const std::string& message) {
    SendJson(response, {{"error", message}}, status);
}

// The language of the answer, as the request asked it: every answer of the API says it.
void SetAnswerLanguage(const httplib::Request& request, httplib::Response& response) {
    response.set_header("Content-Language",
                        LanguageTag(LanguageOfAcceptLanguage(request.get_header_value("Accept-Language"))));
}

const Catalogue& TextsOfAnswer(const Catalogues& texts, const httplib::Response& response) {
    return texts.Of(LanguageOfAcceptLanguage(response.get_header_value("Content-Language")));
}

// A use case's refusal in the answer's language, with its code for programs.
void SendRefusal(httplib::Response& response, const Catalogues& texts, const Refusal& refusal) {
    SendJson(response, {{"error", TextsOfAnswer(texts, response).Render(refusal.Said)}, {"code", refusal.Said.Code}},
             StatusOfRefusal(refusal.Kind));
}

// A database error said for what it is: busy (tried again shortly), or damaged (the
// message the commands give); never a bare failure.
void SendDatabaseError(httplib::Response& response, const std::string& databasePath, const SQLite::Exception& error) {
    const int primary = error.getErrorCode() & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        response.set_header("Retry-After", "5");
        return SendError(response, 503, std::string("the schedule database is busy (") + error.what() +
                                            "): another program holds it; try again in a few seconds");
    }
    SendError(response, 500, IsDamage(error) ? DamageMessage(databasePath, error)
                                             : std::string("the schedule database failed: ") + error.what());
}

// The length a request announces for its body; 0 when it announces none.
uint64_t ContentLength(const httplib::Request& request) {
    const std::string text = request.get_header_value("Content-Length");
    uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error == std::errc::result_out_of_range) return UINT64_MAX;
    return error == std::errc() && end == text.data() + text.size() ? length : 0;
}

int64_t IdOf(const httplib::Request& request) { return std::stoll(request.matches[1]); }

// The catalogue of the language the browser asks for.
const Catalogue& TextsFor(const Catalogues& texts, const httplib::Request& request) {
    return texts.Of(LanguageOfAcceptLanguage(request.get_header_value("Accept-Language")));
}

int64_t NumberParameter(const httplib::Request& request, const char* name) {
    try {
        return std::stoll(request.get_param_value(name));
    } catch (const std::exception&) {
        throw RequestError(400, std::string("the parameter \"") + name + "\" is a number");
    }
}

// A file name as a Content-Disposition's filename* carries it: every byte but letters,
// digits and a few marks percent-encoded.
std::string PercentEncoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || (c != 0 && std::strchr("!#$&+-.^_`|~", c))) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// A temporary file of the owner alone that goes away with its holder.
class UploadFile {
public:
    explicit UploadFile(const std::string& folder) {
        std::string pattern = (std::filesystem::path(folder) / "upload-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw RequestError(500, "cannot make a temporary file for the upload");
        close(fd);
        path_ = pattern;
    }
    ~UploadFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The body of an http(s) address, fetched within `limits`, in the file at `path`.
void DownloadTo(const std::string& address, const FetchLimits& limits, const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw RequestError(500, "cannot make a temporary file for the download");
    try {
        FetchInto(file.get(), address, limits);
    } catch (const InputError& error) {
        throw RequestError(502, error.what());
    }
}

}  // namespace

std::string DefaultWebFolder(const std::string& programFolder) {
    const std::filesystem::path installed = std::filesystem::path(programFolder) / ".." / "share" / "velmora" / "web";
    if (std::filesystem::exists(installed / "index.html")) return installed.lexically_normal().string();
    return VELMORA_WEB_SOURCE_DIR;
}

// One of the few password checks allowed at once, for as long as it lives.
class HashingSlot {
public:
    explicit HashingSlot(std::counting_semaphore<2>& slots) : slots_(slots) { slots_.acquire(); }
    ~HashingSlot() { slots_.release(); }
    HashingSlot(const HashingSlot&) = delete;
    HashingSlot& operator=(const HashingSlot&) = delete;

private:
    std::counting_semaphore<2>& slots_;
};

struct PageServer::State {
    explicit State(ServeOptions serveOptions)
        : options(std::move(serveOptions)), folder(PageFolderOf(options.DatabasePath)),
          database(OpenScheduleDatabase(options.DatabasePath)),
          readers(options.DatabasePath, FrontLimits().Workers, kConnectionCacheKiB), pageToken(RandomSecret()),
          texts(options.LocaleFolder) {
        database.exec("PRAGMA cache_size = -" + std::to_string(kConnectionCacheKiB));
        PreparePageFolder(folder);
        PlayerOptions playerOptions;
        playerOptions.Folder = std::filesystem::path(folder.Temporaries) / "players";
        MakePrivateFolders(playerOptions.Folder.string());
        players = std::make_unique<Players>(playerOptions, MakeHelperPrograms(),
                                            [this](const std::function<void(SQLite::Database&)>& read) { read(*readers.Borrow()); });
    }

    ServeOptions options;
    PageFolder folder;
    std::mutex databaseMutex;  // the writer's connection, one request at a time
    std::stop_source stopping;  // asked when the server stops: a download under way ends
    SQLite::Database database;  // the one writer
    ReaderPool readers;         // one for each worker, for the requests that only read
    std::string address;    // the address to open, once bound
    std::string pageToken;  // opens a session when no password is set: only the owner can read it
    Catalogues texts;
    Sessions sessions;
    LoginThrottle logins;
    // Argon2id takes 64 MiB and a good part of a second: a few at a time, never under the
    // database's lock.
    std::counting_semaphore<2> hashing{2};
    SizeSamples samples;
    std::unique_ptr<Players> players;  // ended first: its helpers read the database through `readers`

    // The password's hash as the database holds it now: `passwd` ends the sessions at once.
    std::string PasswordHash() { return StoredPasswordHash(*readers.Borrow()); }

    // The token the request's session holds, or nothing when it may not use the API.
    std::optional<std::string> TokenFor(const httplib::Request& request, const std::string& passwordHash) {
        return sessions.TokenOf(CookieValue(request.get_header_value("Cookie"), kSessionCookie), passwordHash);
    }

    // Opens a session for the password, or, when none is set, for the token of the page's
    // address; both guesses are held back alike.
    json LogIn(const httplib::Request& request, httplib::Response& response) {
        const json body = BodyOf(request.body);
        const std::chrono::seconds wait = logins.Admit(request.remote_addr);
        if (wait.count() > 0) {
            response.set_header("Retry-After", std::to_string(wait.count()));
            throw RequestError(429, "too many wrong tries: try again in " + std::to_string(wait.count()) + " s");
        }
        const std::string passwordHash = PasswordHash();
        bool right = false;
        if (passwordHash.empty()) {
            right = SecretsEqual(Field<std::string>(body, "token").value_or(""), pageToken);
        } else {
            const std::string password = Field<std::string>(body, "password").value_or("");
            const HashingSlot slot(hashing);
            right = PasswordMatches(passwordHash, password);
        }
        if (!right) {
            logins.Failed(request.remote_addr);
            throw RequestError(401, passwordHash.empty()
                                        ? "open the address serve printed (velmora-schedule serve --url)"
                                        : "wrong password");
        }
        logins.Succeeded(request.remote_addr);
        const std::string id = sessions.Open(passwordHash);
        response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + id +
                                              "; Path=/; HttpOnly; SameSite=Strict; Max-Age=2592000");
        return json{{"token", *sessions.TokenOf(id, passwordHash)}};
    }

    // Runs a handler of the API that only reads, on a connection of its own, beside the
    // other readers and the writer; turns refusals into answers.
    void Read(httplib::Response& response, const std::function<json(SQLite::Database&)>& handler) {
        Respond(response, [&] { return handler(*readers.Borrow()); });
    }

    // Runs a handler of the API that writes, on the writer's connection, turning refusals
    // into answers.
    void Answer(httplib::Response& response, const std::function<json()>& handler) {
        Respond(response, [&] {
            const std::lock_guard lock(databaseMutex);
            return handler();
        });
    }

    // Runs a handler that takes the database's lock itself, turning refusals into answers.
    void Respond(httplib::Response& response, const std::function<json()>& handler) {
        try {
            SendJson(response, handler());
            GiveBackAfterAnswer(response.body.size());
        } catch (const RequestError& error) {
            SendError(response, error.Status, error.what());
        } catch (const RuleExists& error) {
            // The page offers to change the rule there instead.
            SendJson(response,
                     {{"error", TextsOfAnswer(texts, response).Render(error.Said)},
                      {"code", error.Said.Code},
                      {"existingRule", {{"id", error.Rule.Id}, {"title", error.Rule.Title}, {"newOnly", error.Rule.NewOnly}}}},
                     409);
        } catch (const Refusal& error) {
            SendRefusal(response, texts, error);
        } catch (const SettingError& error) {
            SendError(response, 400, error.what());
        } catch (const ValueError& error) {
            SendError(response, 400, TextsOfAnswer(texts, response).Render(error.Said));
        } catch (const SQLite::Exception& error) {
            SendDatabaseError(response, options.DatabasePath, error);
        } catch (const std::exception& error) {
            SendError(response, 500, error.what());
        }
    }

    // A channel list or a guide (`kind`, a source_kind) sent as the body, or fetched from the
    // http(s) address of a JSON body {"address": ..., "keep": true}: fetched first, without
    // holding the database, then imported; kept as a source imported each day when asked.
    void Import(const std::string& kind, const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader) {
        UploadFile file(folder.Temporaries);
        if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
            if (!ReceiveUpload(reader, file.Path(), response)) return;
            const Catalogue& answerTexts = TextsOfAnswer(texts, response);
            const std::string shownAs =
                answerTexts.Render({kind == source_kind::Channels ? "import.list-sent" : "import.guide-sent"});
            return Answer(response, [&] { return ImportReceived(database, kind, file.Path(), shownAs, answerTexts); });
        }
        std::string text;
        reader([&](const char* data, size_t length) {
            text.append(data, length);
            return text.size() <= kRequestBodyLimit;
        });
        Respond(response, [&] {
            if (text.size() > kRequestBodyLimit)
                throw RequestError(413, "the body is larger than " + std::to_string(kRequestBodyLimit >> 10) + " KiB");
            const json body = BodyOf(text);
            const std::string address = Field<std::string>(body, "address").value_or("");
            if (!IsAddress(address))
                throw RequestError(400, "\"" + address + "\": only http:// and https:// addresses are fetched");
            FetchLimits limits = StoredFetchLimits(*readers.Borrow());
            // The same limit as an upload's.
            limits.MaxBytes = std::min<int64_t>(limits.MaxBytes, static_cast<int64_t>(options.UploadLimit));
            limits.Stop = stopping.get_token();
            DownloadTo(address, limits, file.Path());
            const std::lock_guard lock(databaseMutex);
            json answer = ImportReceived(database, kind, file.Path(), address, TextsOfAnswer(texts, response));
            if (Field<bool>(body, "keep").value_or(false)) answer["source"] = KeepSource(database, kind, address, Now());
            return answer;
        });
    }

    // Streams a request's body into a file, refusing bodies beyond the limit.
    bool ReceiveUpload(const httplib::ContentReader& reader, const std::string& path, httplib::Response& response) {
        std::ofstream file(path, std::ios::binary);
        size_t received = 0;
        bool tooLarge = false;
        reader([&](const char* data, size_t length) {
            received += length;
            if (received > options.UploadLimit) {
                tooLarge = true;
                return false;
            }
            file.write(data, static_cast<std::streamsize>(length));
            return static_cast<bool>(file);
        });
        if (tooLarge) {
            SendError(response, 413, "the body is larger than " + std::to_string(options.UploadLimit >> 10) + " KiB");
            return false;
        }
        if (!file.flush()) {
            SendError(response, 500, "the upload could not be kept");
            return false;
        }
        return true;
    }

    // The routes, by what they serve.
    void GuardRequests(httplib::Server& server);
    void AddPageFiles(httplib::Server& server);
    void AddSessionRoutes(httplib::Server& server);
    void AddTextsRoute(httplib::Server& server);
    void AddGuideRoutes(httplib::Server& server);
    void AddRecordingRoutes(httplib::Server& server);
    void AddRecordingFileRoute(httplib::Server& server);
    void AddSettingRoutes(httplib::Server& server);
    void AddSourceRoutes(httplib::Server& server);
    void AddRuleRoutes(httplib::Server& server);
    void AddChannelLinkRoutes(httplib::Server& server);
    void AddKeepingRoutes(httplib::Server& server);
    void AddPlayerRoutes(httplib::Server& server);
    void FetchLogosUntilStopped();
    // A recording by channel, date, start and stop (or duration), checked as `add` checks it.
    json RecordByTime(const json& body, const Catalogue& answerTexts);
};

json PageServer::State::RecordByTime(const json& body, const Catalogue& answerTexts) {
    State& state = *this;
    AddRequest request;
    request.Channel = Field<std::string>(body, "channel").value_or("");
    const std::string date = Field<std::string>(body, "date").value_or("");
    const std::string start = Field<std::string>(body, "start").value_or("");
    // A stop of a time of day alone is its first coming after the start, as add reads it.
    request.Start = date.empty() ? start : date + " " + start;
    request.Stop = Field<std::string>(body, "stop").value_or("");
    request.Duration = Field<std::string>(body, "duration").value_or("");
    request.Title = Field<std::string>(body, "title").value_or("");
    request.PreMinutes = Field<int64_t>(body, "pre");
    request.PostMinutes = Field<int64_t>(body, "post");
    request.Profile = Field<std::string>(body, "profile");
    request.Recorder = state.options.Recorder;
    const RecordOutcome outcome = Record(state.database, request, state.options.Environment, Now());
    json notes = json::array();
    for (const Message& note : outcome.Notes) notes.push_back(answerTexts.Render(note));
    return {{"added", outcome.Added},
            {"conflicts", outcome.GivingWay},
            {"notes", notes},
            {"profileKnown", outcome.Choice.ProfileKnown}};
}

// cpp-httplib's routing and answers, for one request the connection front read.
class PageServer::RoutedServer : public httplib::Server {
public:
    // Whether the connection stays open for another request: only when the whole request was
    // received beforehand, so that a body refused unread is never taken for the next request.
    bool AnswerOne(int socket, std::string& received, std::function<void()> waiting) {
        const ConnectionFront::RequestExtent extent = ConnectionFront::CompleteRequest(received, kSmallBody);
        ConnectionStream stream(socket, received, kClientWait, std::move(waiting));
        bool closed = false;
        const bool answered = process_request(stream, false, closed, nullptr);
        const bool sent = stream.Flush();
        stream.SkipTo(extent.End);
        return answered && sent && !closed && extent.WholeBody;
    }

    // Answers are written while the front listens: a content provider stops once it no longer does.
    void Listening(int socket) { svr_sock_ = socket; }
};

// Every request: a session for the API, changes from this server's page, bodies within their limits.
void PageServer::State::GuardRequests(httplib::Server& server) {
    State& state = *this;
    // Every request of the API needs a session, opened with the password or, when none is
    // set, with the token only the owner can read; every request that changes something
    // comes from this server's page, with its session's token.
    server.set_pre_routing_handler([&state](const httplib::Request& request, httplib::Response& response) {
        const bool api = request.path.rfind("/api/", 0) == 0;
        if (api) SetAnswerLanguage(request, response);
        const bool changes = request.method != "GET" && request.method != "HEAD";
        const std::string passwordHash = state.PasswordHash();
        if (passwordHash.empty() && !HostHeaderIsLoopback(request.get_header_value("Host"))) {
            SendError(response, 403, "refused: without a password the page answers only to this machine's own name");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (changes && !IsSameOrigin(request.get_header_value("Host"), request.get_header_value("Origin"),
                                     request.get_header_value("Referer"))) {
            SendError(response, 403, "refused: the request comes from another site");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::optional<std::string> token = state.TokenFor(request, passwordHash);
        // A body beyond its limit is refused before it is read; before a session, any body
        // but a small one of a length said beforehand.
        const bool upload = request.path == "/api/channels" || request.path == "/api/guide";
        const size_t bodyLimit = !token ? kBodyBeforeSession : upload ? state.options.UploadLimit : kRequestBodyLimit;
        const bool chunked = request.has_header("Transfer-Encoding");
        if (ContentLength(request) > bodyLimit || (chunked && (!token || !upload))) {
            SendError(response, 413, "the body is larger than " + std::to_string(bodyLimit >> 10) +
                                         " KiB, or of a length not said beforehand");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!api || request.path == "/api/session" || request.path == "/api/login" || request.path == "/api/texts")
            return httplib::Server::HandlerResponse::Unhandled;
        if (!token) {
            SendError(response, 401, "log in first");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (changes && !SecretsEqual(request.get_header_value("X-Velmora-Token"), *token)) {
            SendError(response, 403, "refused: the request lacks the page's token (X-Velmora-Token)");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

// The page's own files.
void PageServer::State::AddPageFiles(httplib::Server& server) {
    State& state = *this;
    for (const auto& [address, file] : kPageFiles) {
        server.Get(address, [&state, name = file.first, type = file.second](const httplib::Request&,
                                                                          httplib::Response& response) {
            std::ifstream input(std::filesystem::path(state.options.WebFolder) / name, std::ios::binary);
            if (!input) return SendError(response, 500, "the page's file " + name + " is missing");
            response.set_content(std::string(std::istreambuf_iterator<char>(input), {}), type);
        });
    }
}

// Opening and closing a session.
void PageServer::State::AddSessionRoutes(httplib::Server& server) {
    State& state = *this;
    server.Get("/api/session", [&state](const httplib::Request& request, httplib::Response& response) {
        const std::string passwordHash = state.PasswordHash();
        const std::optional<std::string> token = state.TokenFor(request, passwordHash);
        SendJson(response, {{"passwordRequired", !passwordHash.empty()},
                            {"loggedIn", token.has_value()},
                            {"token", token ? json(*token) : json(nullptr)}});
    });
    server.Post("/api/login", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Respond(response, [&] { return state.LogIn(request, response); });
    });
    server.Post("/api/logout", [&state](const httplib::Request& request, httplib::Response& response) {
        state.sessions.Close(CookieValue(request.get_header_value("Cookie"), kSessionCookie));
        response.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        SendJson(response, json::object());
    });
}

// The page's fixed texts in the browser's language, asked before a session (the login form
// needs them). A browser keeps them for each language and asks whether they changed.
void PageServer::State::AddTextsRoute(httplib::Server& server) {
    State& state = *this;
    server.Get("/api/texts", [&state](const httplib::Request& request, httplib::Response& response) {
        const Language language = LanguageOfAcceptLanguage(request.get_header_value("Accept-Language"));
        const std::string body = json{{"language", LanguageTag(language)}, {"texts", PageTexts(state.texts.Of(language))}}.dump();
        const std::string tag = "\"" + std::string(LanguageTag(language)) + "-" + std::to_string(std::hash<std::string>{}(body)) + "\"";
        response.headers.erase("Cache-Control");
        response.set_header("Cache-Control", "no-cache");
        response.set_header("Vary", "Accept-Language");
        response.set_header("ETag", tag);
        if (request.get_header_value("If-None-Match") == tag) {
            response.status = 304;
            return;
        }
        response.set_content(body, "application/json; charset=utf-8");
    });
}

// The guide: a span of it, a search, a programme.
void PageServer::State::AddGuideRoutes(httplib::Server& server) {
    State& state = *this;
    server.Get("/api/guide", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) {
            const int64_t from = NumberParameter(request, "from"), to = NumberParameter(request, "to");
            if (to <= from || to - from > 7 * 86400) throw RequestError(400, "from and to span up to a week");
            LogoAddresses logos;
            for (const auto& [address, id] : KeptLogos(database)) logos[address] = "/api/logos/" + std::to_string(id);
            return GuideBetween(database, FromUnix(from), FromUnix(to), Now(), logos);
        });
    });
    server.Get("/api/search", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) {
            return SearchProgrammes(database, request.get_param_value("q"), Now());
        });
    });
    // A logo serve fetched, from its own folder, by its id alone.
    server.Get(R"(/api/logos/(\d+))", [&state](const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::string> type = KeptLogoType(*state.readers.Borrow(), IdOf(request));
        std::ifstream file(LogoFile(state.folder.Logos, IdOf(request)), std::ios::binary);
        if (!type || !file) return SendError(response, 404, "no such logo");
        response.set_content(std::string(std::istreambuf_iterator<char>(file), {}), *type);
    });
    server.Get(R"(/api/programmes/(\d+))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) { return ProgrammeDetails(database, IdOf(request), Now()); });
    });
}

// The recordings: listed, planned, changed, removed, stopped.
void PageServer::State::AddRecordingRoutes(httplib::Server& server) {
    State& state = *this;
    server.Get("/api/recordings", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) {
            RecordingsAsked asked;
            if (request.has_param("beforeStart"))
                asked.FinishedBefore = ListPosition{FromUnix(NumberParameter(request, "beforeStart")), NumberParameter(request, "beforeId")};
            if (request.has_param("since")) asked.ChangedSince = FromUnix(NumberParameter(request, "since"));
            return RecordingsList(database, state.samples, TextsFor(state.texts, request), Now(), asked);
        });
    });
    server.Post("/api/recordings", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            const json body = BodyOf(request.body);
            if (body.contains("channel")) return state.RecordByTime(body, TextsFor(state.texts, request));
            RecordOrder order;
            order.ProgrammeId = Field<int64_t>(body, "programme").value_or(0);
            const std::string mode = Field<std::string>(body, "mode").value_or("once");
            static const std::map<std::string, RecordMode> kModes{
                {"once", RecordMode::Once}, {"every", RecordMode::Every}, {"new", RecordMode::NewEpisodes}};
            const auto chosen = kModes.find(mode);
            if (chosen == kModes.end()) throw RequestError(400, "mode is \"once\", \"every\" or \"new\"");
            order.Mode = chosen->second;
            order.PreMinutes = Field<int64_t>(body, "pre");
            order.PostMinutes = Field<int64_t>(body, "post");
            order.Profile = Field<std::string>(body, "profile");
            return RecordProgramme(state.database, order, state.options.Recorder, state.options.Environment, Now());
        });
    });
    server.Patch(R"(/api/recordings/(\d+))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            const json body = BodyOf(request.body);
            // The stop: unix seconds, or a time as the page's field gives it.
            const auto stop = body.find("stop");
            const bool stopText = stop != body.end() && stop->is_string();
            ChangeRecording(state.database, IdOf(request),
                            {Field<int64_t>(body, "pre"), Field<int64_t>(body, "post"),
                             stopText ? std::nullopt : Field<int64_t>(body, "stop"),
                             stopText ? Field<std::string>(body, "stop") : std::nullopt});
            return json::object();
        });
    });
    server.Delete(R"(/api/recordings/(\d+))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            RemoveRecordingById(state.database, IdOf(request));
            return json::object();
        });
    });
    // A new priority, for a recording that gives way when tuners run short.
    server.Post(R"(/api/recordings/(\d+)/priority)", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            const std::optional<int64_t> priority = Field<int64_t>(BodyOf(request.body), "priority");
            if (!priority) throw RequestError(400, "priority is a number");
            if (!SetPriority(state.database, IdOf(request), *priority))
                throw RequestError(404, "no recording #" + std::to_string(IdOf(request)));
            return json{{"givesWay", RecordingsThatGiveWay(state.database, Now()).count(IdOf(request)) > 0}};
        });
    });
    server.Post(R"(/api/recordings/(\d+)/stop)", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            StopRecordingById(state.database, IdOf(request));
            return json::object();
        });
    });
}

// A person's link of a channel to a guide channel; an empty guide channel unlinks it.
void PageServer::State::AddChannelLinkRoutes(httplib::Server& server) {
    State& state = *this;
    server.Post("/api/channel-links", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            const json body = BodyOf(request.body);
            const std::string channel = Field<std::string>(body, "channel").value_or("");
            const std::string guideChannel = Field<std::string>(body, "guideChannel").value_or("");
            if (guideChannel.empty()) {
                UnlinkChannel(state.database, channel);
                return json{{"channel", channel}, {"guideId", ""}};
            }
            const ChannelLink link = LinkChannel(state.database, channel, guideChannel);
            return json{{"channel", link.Channel.Entry.Name}, {"guideId", link.GuideChannel.XmltvId}};
        });
    });
}

// Fetches the logos not tried yet now and then, until the server stops.
void PageServer::State::FetchLogosUntilStopped() {
    std::mutex waiting;
    std::condition_variable_any wake;
    const std::stop_token stop = stopping.get_token();
    while (!stop.stop_requested()) {
        try {
            FetchLimits limits = StoredFetchLimits(*readers.Borrow());
            limits.Stop = stop;
            FetchNewLogos(database, databaseMutex, folder.Logos, limits);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "velmora-schedule serve: the channels' logos: %s\n", error.what());
        }
        std::unique_lock lock(waiting);
        wake.wait_for(lock, stop, kLogoRound, [] { return false; });
    }
}

// A recording's file, in the ranges asked.
void PageServer::State::AddRecordingFileRoute(httplib::Server& server) {
    State& state = *this;
    // Only a file the database names for a recording; nothing of the request reaches a path.
    server.Get(R"(/api/recordings/(\d+)/file)", [&state](const httplib::Request& request, httplib::Response& response) {
        std::optional<RecordedFile> recorded;
        {
            const std::lock_guard lock(state.databaseMutex);
            recorded = RecordingFile(state.database, IdOf(request));
        }
        if (!recorded) return SendError(response, 404, "this recording has no file");
        std::optional<ServedFile> served;
        try {
            served = ServedFile::Open(recorded->Path, recorded->Identity);
        } catch (const RequestError& refusal) {
            return SendError(response, refusal.Status, refusal.what());
        }
        const uint64_t size = served->Size();
        if (!request.ranges.empty()) {
            const auto ranges = SatisfiableRanges(request.ranges, size);
            // The library writes the ranges it parsed as they are: they are made absolute and
            // cut at the file's end first, or dropped with the refusal.
            auto& parsed = const_cast<httplib::Ranges&>(request.ranges);
            if (!ranges) {
                parsed.clear();
                response.set_header("Content-Range", "bytes */" + std::to_string(size));
                return SendError(response, 416, "the range asked lies outside the file");
            }
            parsed = *ranges;
        }
        const std::string extension = std::filesystem::path(recorded->Path).extension().string();
        const std::string type = extension == ".ts"    ? "video/mp2t"
                                 : extension == ".mp4" ? "video/mp4"
                                 : extension == ".mkv" ? "video/x-matroska"
                                 : extension == ".mpg" ? "video/mpeg"
                                                       : "application/octet-stream";
        response.set_header("Content-Disposition",
                            "inline; filename*=UTF-8''" + PercentEncoded(std::filesystem::path(recorded->Path).filename().string()));
        response.set_content_provider(
            size, type, [served = *served](size_t offset, size_t length, httplib::DataSink& sink) {
                return served.Send(offset, length, [&](const char* data, size_t got) { return sink.write(data, got); });
            });
    });
}

// The settings and the free space.
void PageServer::State::AddSettingRoutes(httplib::Server& server) {
    State& state = *this;
    server.Get("/api/settings", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) { return SettingsList(database, TextsFor(state.texts, request)); });
    });
    server.Patch("/api/settings", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            ChangeSettings(state.database, BodyOf(request.body));
            return SettingsList(state.database, TextsFor(state.texts, request));
        });
    });
    server.Get("/api/space", [&state](const httplib::Request&, httplib::Response& response) {
        state.Read(response,
                   [&](SQLite::Database& database) { return FreeSpace(database, state.options.Environment); });
    });
}

// Channel lists and guides: imported, kept as sources.
void PageServer::State::AddSourceRoutes(httplib::Server& server) {
    State& state = *this;
    server.Get("/api/channels", [&state](const httplib::Request&, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) { return ChannelsAndLinks(database); });
    });
    server.Post("/api/channels", [&state](const httplib::Request& request, httplib::Response& response,
                                          const httplib::ContentReader& reader) {
        state.Import(source_kind::Channels, request, response, reader);
    });
    server.Post("/api/guide", [&state](const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& reader) {
        state.Import(source_kind::Guide, request, response, reader);
    });
    server.Get("/api/sources", [&state](const httplib::Request&, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) { return SourcesList(database); });
    });
    server.Delete(R"(/api/sources/(\d+))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            RemoveSourceById(state.database, IdOf(request));
            return json::object();
        });
    });
}

// The rules of titles recorded at every airing.
void PageServer::State::AddRuleRoutes(httplib::Server& server) {
    State& state = *this;
    server.Get("/api/rules", [&state](const httplib::Request&, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) { return RulesList(database, Now()); });
    });
    server.Patch(R"(/api/rules/(\d+))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            const json body = BodyOf(request.body);
            return ChangeRule(state.database, IdOf(request),
                              {Field<int64_t>(body, "pre"), Field<int64_t>(body, "post"), Field<std::string>(body, "profile"),
                               Field<bool>(body, "newOnly"), Field<int64_t>(body, "keep"), Field<int64_t>(body, "keepDays")},
                              state.options.Recorder, state.options.Environment, Now());
        });
    });
    server.Delete(R"(/api/rules/(\d+))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            RemoveRule(state.database, IdOf(request));
            return json::object();
        });
    });
}

// What stays of recordings: delete, the history, forget, keep.
void PageServer::State::AddKeepingRoutes(httplib::Server& server) {
    State& state = *this;
    server.Post(R"(/api/recordings/(\d+)/delete)", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            return DeleteRecordingAnswer(state.database, IdOf(request), TextsFor(state.texts, request), Now());
        });
    });
    server.Patch(R"(/api/recordings/(\d+)/keep)", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] {
            const json body = BodyOf(request.body);
            return KeepAnswer(state.database, IdOf(request), Field<bool>(body, "forever").value_or(false),
                              Field<int64_t>(body, "days"));
        });
    });
    server.Get("/api/history", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Read(response, [&](SQLite::Database& database) { return HistoryList(database, TextsFor(state.texts, request)); });
    });
    server.Post(R"(/api/history/(\d+)/forget)", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Answer(response, [&] { return ForgetAnswer(state.database, IdOf(request), Now()); });
    });
}

// The players: a recording played, a channel watched live, and the files ffmpeg writes for them.
void PageServer::State::AddPlayerRoutes(httplib::Server& server) {
    State& state = *this;
    server.Post(R"(/api/recordings/(\d+)/play)", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Respond(response, [&] { return state.players->PlayRecording(IdOf(request)); });
    });
    server.Post(R"(/api/channels/(\d+)/live)", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Respond(response, [&] { return state.players->WatchChannel(IdOf(request)); });
    });
    // Names serve chose, and only the names ffmpeg writes: nothing else of the request reaches a path.
    server.Get(R"(/api/players/([0-9a-f]{32})/([A-Za-z0-9.-]{1,32}))", [&state](const httplib::Request& request,
                                                                           httplib::Response& response) {
        try {
            const std::string name = request.matches[2];
            const std::filesystem::path path = state.players->FileOf(request.matches[1], name);
            const ServedFile file = ServedFile::Open(path.string(), std::nullopt);
            std::string body(file.Size(), '\0');
            size_t at = 0;
            file.Send(0, file.Size(), [&](const char* data, size_t got) {
                std::copy(data, data + got, body.begin() + static_cast<ptrdiff_t>(at));
                at += got;
                return true;
            });
            body.resize(at);
            const bool playlist = name.ends_with(".m3u8");
            response.set_content(std::move(body), playlist ? "application/vnd.apple.mpegurl" : "video/mp4");
        } catch (const RequestError& refusal) {
            SendError(response, refusal.Status, refusal.what());
        } catch (const Refusal& refusal) {
            SendError(response, refusal.Kind == RefusalKind::WrongState ? 410 : StatusOfRefusal(refusal.Kind), refusal.what());
        }
    });
    server.Get(R"(/api/players/([0-9a-f]{32}))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Respond(response, [&] { return state.players->StatusOf(request.matches[1]); });
    });
    server.Delete(R"(/api/players/([0-9a-f]{32}))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.Respond(response, [&] {
            state.players->Close(request.matches[1]);
            return json::object();
        });
    });
}

PageServer::PageServer(ServeOptions options)
    : state_(std::make_unique<State>(std::move(options))), server_(std::make_unique<RoutedServer>()),
      front_(std::make_unique<ConnectionFront>(
          FrontLimits(),
          [server = server_.get()](int socket, std::string& received, std::function<void()> waiting) {
              return server->AnswerOne(socket, received, std::move(waiting));
          })) {
    KeepAnswerMemoryBounded(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    State& state = *state_;
    httplib::Server& server = *server_;
    server.set_default_headers(kSecurityHeaders);
    server.set_payload_max_length(state.options.UploadLimit);
    state.GuardRequests(server);
    state.AddPageFiles(server);
    state.AddSessionRoutes(server);
    state.AddTextsRoute(server);
    state.AddGuideRoutes(server);
    state.AddRecordingRoutes(server);
    state.AddRecordingFileRoute(server);
    state.AddSettingRoutes(server);
    state.AddSourceRoutes(server);
    state.AddRuleRoutes(server);
    state.AddChannelLinkRoutes(server);
    state.AddKeepingRoutes(server);
    state.AddPlayerRoutes(server);
}

PageServer::~PageServer() { Stop(); }

int PageServer::Bind() {
    const ListenAddress& listen = state_->options.Listen;
    if (!IsLoopback(listen.Host) && state_->PasswordHash().empty())
        throw StartRefused("refusing to listen on " + listen.Host +
                           ": other machines could reach the page; set a password first (velmora-schedule passwd)");
    const int port = front_->Bind(listen.Host, listen.Port);
    server_->Listening(front_->ListeningSocket());
    if (port < 0)
        throw StartRefused("cannot listen on " + listen.Host + ":" + std::to_string(listen.Port) +
                           " (taken by another program?); choose another with --listen ADDRESS:PORT");
    state_->address = PageAddress({listen.Host, port});
    if (state_->PasswordHash().empty()) state_->address += "?token=" + state_->pageToken;
    WritePrivateFile(state_->folder.Address, state_->address + "\n");
    return port;
}

const std::string& PageServer::OwnerAddress() const { return state_->address; }

void PageServer::ServeInBackground() {
    thread_ = std::thread([this] { front_->Serve(); });
    logoThread_ = std::thread([this] { state_->FetchLogosUntilStopped(); });
}

void PageServer::Stop() {
    state_->stopping.request_stop();
    server_->Listening(-1);
    front_->Stop();
    if (thread_.joinable()) thread_.join();
    if (logoThread_.joinable()) logoThread_.join();
    if (!state_->address.empty()) std::remove(state_->folder.Address.c_str());
    state_->address.clear();
}

}  // namespace schedule::web
