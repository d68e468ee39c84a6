/*
 * Fetches an http(s) address into a stdio file with libcurl. Limits from FetchLimits cover time,
 * size and cancellation. OnBody writes each chunk and enforces the byte limit, and OnProgress
 * aborts when a stop is requested through the shared stop_token. Each failure is mapped to one
 * InputError message. FetchToTemporaryFile wraps FetchInto with a temporary file, rewound for
 * reading.
 */
#include "scheduler/readers/RemoteFetch.h"

#include <curl/curl.h>

#include <memory>

namespace schedule {

namespace {

// State shared with OnBody for one transfer: the target file, the bytes written so far and the
// limit.
struct Download {
    std::FILE* file;
    int64_t written = 0, limit;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* state) {
    auto* download = static_cast<Download*>(state);
    const size_t bytes = size * count;
    // Returning any count other than bytes makes libcurl end the transfer with a write error;
    // tooLarge records that the limit was the reason.
    if (download->written + static_cast<int64_t>(bytes) > download->limit) {
        download->tooLarge = true;
        return 0;  // ends the transfer
    }
    download->written += static_cast<int64_t>(bytes);
    return std::fwrite(data, 1, bytes, download->file);
}

// Called by libcurl during a transfer: non-zero ends it.
int OnProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The progress callback receives the address of limits.Stop, which outlives curl_easy_perform.
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void FetchInto(std::FILE* file, const std::string& address, const FetchLimits& limits) {
    // The static local runs curl_global_init once; a failed result is kept and reported on every
    // later call.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) throw InputError("cannot fetch " + address + ": libcurl did not start");
    const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) throw InputError("cannot fetch " + address + ": libcurl did not start");

    Download download{file, 0, limits.MaxBytes};
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    // Both the first request and any redirect are limited to http and https.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    // HTTP statuses of 400 and above become errors, so an error page is never taken for the body.
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    // libcurl uses no signals for its time-outs.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(limits.Timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.ConnectTimeout.count()));
    // A server that announces a larger size is refused before any body arrives; OnBody covers the
    // case where no size is announced.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBytes));
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "velmora-schedule");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &limits.Stop);
    // The progress callback, and with it the stop check, runs only when progress is enabled.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(curl.get());
    const std::string failed = "cannot fetch " + address + ": ";
    // The limit is checked first because OnBody's refusal reaches here as a write error.
    if (download.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw InputError(failed + "larger than the limit of " + std::to_string(limits.MaxBytes) + " bytes");
    if (result == CURLE_ABORTED_BY_CALLBACK) throw InputError(failed + "stopped before its end");
    if (result == CURLE_OPERATION_TIMEDOUT)
        throw InputError(failed + "no complete answer within " + std::to_string(limits.Timeout.count()) + " s");
    if (result != CURLE_OK) throw InputError(failed + (error[0] ? error : curl_easy_strerror(result)));
    if (std::fflush(file) != 0) throw InputError(failed + "the file could not be written");
}

std::FILE* FetchToTemporaryFile(const std::string& address, const FetchLimits& limits) {
    std::unique_ptr<std::FILE, FileClose> file(std::tmpfile());
    if (!file) throw InputError("cannot fetch " + address + ": no temporary file");
    FetchInto(file.get(), address, limits);
    // The file is rewound so the reader starts at the body's first byte; release hands the open
    // FILE to the caller, who closes it.
    std::rewind(file.get());
    return file.release();
}

}  // namespace schedule
