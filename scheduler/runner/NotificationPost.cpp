/*
 * Sends one notification as a single blocking libcurl POST with a JSON content type, and boils the
 * result down to an error text or nothing. The connect and whole-transfer limits bound how long
 * one call can hold its caller; trying again is left to the caller.
 */
#include "scheduler/runner/NotificationPost.h"

#include <curl/curl.h>

#include <memory>

namespace schedule {

namespace {

// A server that neither answers nor refuses is given up this soon; the retries try again.
constexpr long kConnectSeconds = 5;
constexpr long kWholeSeconds = 15;

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeadersFree {
    void operator()(curl_slist* headers) const { curl_slist_free_all(headers); }
};

// The answer's body is not wanted.
size_t Ignore(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

std::optional<std::string> PostNotification(const Notification& notification) {
    // A function-local static runs curl_global_init only once, even across threads. A failed init
    // is remembered, so every later call returns the same error.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) return "libcurl did not start";
    const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return "libcurl did not start";
    // Both handles are freed by their deleters on every return, the early error ones included.
    const std::unique_ptr<curl_slist, HeadersFree> headers(
        curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"));
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl.get(), CURLOPT_URL, notification.Address.c_str());
    // Only http and https are allowed, so an address with any other scheme fails before anything
    // is sent.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    // libcurl reads the body from this buffer without copying it, so the string must outlive
    // curl_easy_perform, as it does here.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, notification.Body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(notification.Body.size()));
    // An HTTP status of 400 or above becomes an error rather than a success.
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    // libcurl then uses no signals for its timeouts, as a multi-threaded program needs.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kWholeSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "velmora-schedule");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Ignore);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(curl.get());
    if (result == CURLE_OK) return std::nullopt;
    // The error buffer's detailed text is preferred; when libcurl left it empty, the generic text
    // for the result code is used.
    return std::string(error[0] ? error : curl_easy_strerror(result));
}

}  // namespace schedule
