/*
 * Wraps libcurl easy handles for HttpClient. newRequest builds one handle per request with
 * protocol, redirect, certificate and time limits, and points both the body callback and the
 * progress callback at a Transfer on the caller's stack. writeBody sends the bytes to a string or
 * an open file, watchCancel polls the shared cancel flag, and checkResult turns the curl code and
 * HTTP status into a NetworkError kind. probe, fetchText and download differ only in which
 * Transfer fields they fill and in whether any status counts as success.
 */
#include "online/http_client.h"

#include "foundation/files.h"

#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>

namespace tobira {

namespace {

// The first request from any thread runs the global libcurl setup exactly once; later calls return
// at once.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets a unique_ptr release the handle on every path, including when checkResult throws after the
// transfer.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

// A null text or file means the body is dropped, as in probe. curl keeps the address of this
// struct, so it must outlive curl_easy_perform.
struct Transfer {
    const std::atomic<bool>* cancel = nullptr;
    std::string* text = nullptr;
    std::ofstream* file = nullptr;
};

// Returning fewer bytes than were handed in makes curl stop with a write error, which checkResult
// reports as Failed. For example, size 1 and count 16384 give 16384 on success and 0 once the file
// stream fails.
size_t writeBody(char* data, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    if (transfer->text != nullptr) transfer->text->append(data, bytes);
    if (transfer->file != nullptr) {
        transfer->file->write(data, static_cast<std::streamsize>(bytes));
        if (!*transfer->file) return 0; // a full disk ends the transfer
    }
    return bytes;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which checkResult maps to
// Kind::Cancelled. curl calls this periodically even while no data flows, so a stalled connection
// still sees the flag.
int watchCancel(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<Transfer*>(userdata);
    return transfer->cancel != nullptr && transfer->cancel->load() ? 1 : 0;
}

// errorText must hold CURL_ERROR_SIZE bytes, and both it and transfer must stay alive until the
// returned handle has performed.
Curl newRequest(const std::string& url, const NetworkSettings& settings, Transfer& transfer,
                char* errorText) {
    initialiseCurl();
    Curl curl(curl_easy_init());
    if (!curl) throw NetworkError(NetworkError::Kind::Failed, "通信の準備ができません");
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // A hostile address or answer never reaches a file, an LDAP server or plain text by a
    // redirect: http and https only, and a redirect only to https.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A sixth redirect ends the request with a curl error, reported as Failed.
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Certificate checks stay on; a certificate file only adds authorities to trust.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the host name to match the certificate, not just a valid chain.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.certificateFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, settings.certificateFile.c_str());
    // This limit covers the whole transfer, body included, so a large download slower than
    // timeoutSeconds ends as TimedOut.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, settings.timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, settings.timeoutSeconds);
    // Keeps curl's timeouts from using signals, which matters because the requests run on a worker
    // thread, not the GUI thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Progress callbacks are off unless NOPROGRESS is 0, so this line is what lets watchCancel
    // run.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchCancel);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // Cleared so that checkResult can tell whether curl wrote a message and otherwise fall back to
    // curl_easy_strerror.
    errorText[0] = '\0';
    return curl;
}

// Throws for a transfer that did not complete or an answer that is not a success.
void checkResult(CURL* h, CURLcode code, const char* errorText, const std::string& url,
                 bool anyStatus) {
    // Transport results are checked before the status. For example, 404 gives NotFound and 500
    // gives Failed with "HTTP 500: " and the address. anyStatus skips the status check for probe.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        throw NetworkError(NetworkError::Kind::Cancelled, "中止しました");
    if (code == CURLE_OPERATION_TIMEDOUT)
        throw NetworkError(NetworkError::Kind::TimedOut, "応答がありません: " + url);
    if (code != CURLE_OK)
        throw NetworkError(
            NetworkError::Kind::Failed,
            std::string(errorText[0] != '\0' ? errorText : curl_easy_strerror(code)) + ": " + url);
    if (anyStatus) return;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw NetworkError(status == 404 ? NetworkError::Kind::NotFound
                                         : NetworkError::Kind::Failed,
                           "HTTP " + std::to_string(status) + ": " + url);
}

} // namespace

HttpClient::HttpClient(NetworkSettings settings, const std::atomic<bool>* cancel)
    : settings_(std::move(settings)), cancel_(cancel) {}

bool HttpClient::probe(const std::string& url) const {
    // Neither text nor file is set and NOBODY asks for headers only, so nothing of a body is kept.
    Transfer transfer{cancel_};
    char errorText[CURL_ERROR_SIZE];
    Curl curl = newRequest(url, settings_, transfer, errorText);
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(curl.get());
    try {
        checkResult(curl.get(), code, errorText, url, true);
    } catch (const NetworkError& error) {
        // Only cancelling escapes. A timeout, a refused connection or a certificate failure all
        // read as "no answer", and since anyStatus is true any HTTP status, even 500, counts as an
        // answer.
        if (error.kind() == NetworkError::Kind::Cancelled) throw;
        return false;
    }
    return true;
}

// The whole body is kept in memory, so this suits small files such as set.ini and signatures.
std::string HttpClient::fetchText(const std::string& url) const {
    std::string text;
    Transfer transfer{cancel_, &text};
    char errorText[CURL_ERROR_SIZE];
    Curl curl = newRequest(url, settings_, transfer, errorText);
    const CURLcode code = curl_easy_perform(curl.get());
    checkResult(curl.get(), code, errorText, url, false);
    return text;
}

void HttpClient::download(const std::string& url, const std::filesystem::path& file) const {
    std::error_code ignored;
    // Errors are ignored, for example when there is no old file yet.
    std::filesystem::remove(file, ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw FileError("ファイルを作れません: " + file.string());
    Transfer transfer{cancel_, nullptr, &out};
    char errorText[CURL_ERROR_SIZE];
    Curl curl = newRequest(url, settings_, transfer, errorText);
    const CURLcode code = curl_easy_perform(curl.get());
    // Closing flushes the last bytes, so a write that fails only at the flush still shows in !out.
    // It also releases the file before the cleanup below may remove it.
    out.close();
    try {
        checkResult(curl.get(), code, errorText, url, false);
        if (!out) throw FileError("ファイルを書けません: " + file.string());
    } catch (...) {
        // Any failure, cancellation included, deletes the partial file before the exception goes
        // on.
        std::filesystem::remove(file, ignored);
        throw;
    }
}

std::string folderAddress(std::string address) {
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

} // namespace tobira
