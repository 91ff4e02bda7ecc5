/*
 * Checks and sends contact mail. formProblem and sendQuestion judge the form, mailText builds the
 * body, and makeAttachment turns a year folder into an enciphered archive. sendMail delivers
 * through libcurl over SMTP, with the contact address as both sender and recipient, an ISO-2022-JP
 * text part and a base64 attachment part. hostOf is shared by serverIsLocal and smtpAddress.
 * encryptionRequired decides whether TLS is demanded or only tried.
 */
#include "contact/contact_mail.h"

#include "backup/data_copy.h"
#include "contact/iso2022jp.h"
#include "online/cabinet.h"
#include "store/enciphered_copy.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

namespace tobira {

// The position in this list is the index runningSystemIndex returns: 8 is "Linux", 0 is "不明".
const std::vector<std::string>& operatingSystems() {
    static const std::vector<std::string> systems = {
        "不明",       "Windows 98",    "Windows 98SE", "Windows Me",
        "Windows Xp", "Windows 2000",  "Windows NT",   "Windows Vista",
        "Linux",      "Windows 10/11", "macOS"};
    return systems;
}

int runningSystemIndex() {
#if defined(__linux__)
    return 8;
#else
    return 0;
#endif
}

// An empty result means the form can be sent. Name and mail are always needed; subject and text
// only when no year folder is attached.
std::string formProblem(const ContactForm& form) {
    if (form.name.empty() || form.mail.empty()) return std::string(contact_words::NeedNameAndMail);
    if (form.yearFolder.empty() && (form.subject.empty() || form.text.empty()))
        return std::string(contact_words::NeedSubjectAndText);
    return {};
}

std::string_view sendQuestion(const ContactForm& form) {
    return form.yearFolder.empty() ? contact_words::AskMail : contact_words::AskWithData;
}

std::string mailText(const ContactForm& form, std::string_view userName,
                     std::string_view productTitle, int version) {
    std::string text = std::string(userName) + "\r\n";
    text += "ソフト名 " + std::string(productTitle) + "\r\n";
    text += "バージョン " + std::to_string(version) + "\r\n";
    text += "名前 " + form.name + "\r\n";
    text += "E_Mail " + form.mail + "\r\n";
    text += "OS " + form.operatingSystem + "\r\n";
    // The memo's lines, each ending in CR LF whatever the window used.
    std::string line;
    // CR LF, a lone CR or a lone LF each end one line, so "a\r\nb\nc" gives "a", "b", "c". Blank
    // lines in the middle are kept, but a trailing newline adds no empty line.
    for (size_t i = 0; i < form.text.size(); ++i) {
        const char c = form.text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < form.text.size() && form.text[i + 1] == '\n') ++i;
            text += line + "\r\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) text += line + "\r\n";
    return text;
}

void makeAttachment(const std::filesystem::path& yearFolder, const std::string& tablePassword,
                    const std::filesystem::path& archive, const std::string& password) {
    // The snapshot folder sits beside the archive, named by the steady clock's tick count.
    const std::filesystem::path snapshot =
        archive.parent_path() /
        (".teat-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The destructor removes the snapshot on every exit from this function, thrown errors
    // included.
    struct RemoveSnapshot {
        std::filesystem::path path;
        ~RemoveSnapshot() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{snapshot};
    snapshotYearFolder(yearFolder, snapshot, tablePassword);
    makeCabinet(snapshot, archive);
    // When enciphering fails, the archive is removed so that no unenciphered archive stays behind.
    if (!encipherFile(archive, password, false)) {
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
        throw MailError("添付ファイルを暗号化できません");
    }
}

namespace {

std::string hostOf(std::string_view server) {
    for (std::string_view scheme : {"smtp://", "smtps://"})
        if (server.substr(0, scheme.size()) == scheme) server.remove_prefix(scheme.size());
    const size_t slash = server.find('/');
    if (slash != std::string_view::npos) server = server.substr(0, slash);
    if (!server.empty() && server.front() == '[') {
        const size_t close = server.find(']');
        return std::string(server.substr(1, close == std::string_view::npos ? close : close - 1));
    }
    const size_t colon = server.find(':');
    if (colon != std::string_view::npos && server.find(':', colon + 1) == std::string_view::npos)
        server = server.substr(0, colon);
    return std::string(server);
}

// Day and month names are fixed English whatever the locale. tm_gmtoff is in seconds and becomes
// minutes, so an offset of 540 minutes prints "+0900" and -330 prints "-0530".
std::string rfc5322Date() {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

// An address goes into a header and the envelope only without line breaks or angle brackets.
void requirePlainAddress(const std::string& address) {
    // The address is placed inside "<...>" in the envelope and the From and To headers, so an
    // empty address, a line break or an angle bracket is refused before anything is sent.
    if (address.empty() || address.find_first_of("\r\n<>") != std::string::npos)
        throw MailError("問い合わせ先のアドレスが正しくありません");
}

} // namespace

bool serverIsLocal(std::string_view server) {
    const std::string host = hostOf(server);
    // 127.x.x.x only as an address: "127.example.jp" is a name anywhere.
    const bool ipv4 = !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
    return host == "localhost" || host == "::1" || (ipv4 && host.rfind("127.", 0) == 0);
}

bool encryptionRequired(const OutgoingMail& mail) {
    // For example, a plain text mail with no login to a remote server only tries TLS, while one
    // with an attachment or a login must use it.
    return (!mail.attachment.empty() || !mail.user.empty()) && !serverIsLocal(mail.server);
}

std::string smtpAddress(const OutgoingMail& mail) {
    const bool implicitTls = mail.server.rfind("smtps://", 0) == 0;
    std::string host = hostOf(mail.server);
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    // The smtps scheme is kept only when the server was given with it; otherwise the connection
    // starts plain and uses STARTTLS.
    return std::string(implicitTls ? "smtps://" : "smtp://") + host + ":" + mail.port;
}

namespace {
int watchCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer.
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}
} // namespace

void sendMail(const OutgoingMail& mail, const NetworkSettings& network,
              const std::atomic<bool>* cancel) {
    requirePlainAddress(mail.contactAddress);
    static std::once_flag once;
    // curl_global_init runs once per process, however many threads send.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw MailError("通信の準備ができません");
    CURL* h = curl.get();
    const std::string url = smtpAddress(mail);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS whenever the server offers it; required where the data or a login goes out.
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     static_cast<long>(encryptionRequired(mail) ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!network.certificateFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, network.certificateFile.c_str());
    // The whole transfer may take four times the connect timeout.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, network.timeoutSeconds * 4);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, network.timeoutSeconds);
    // Timeouts then use no signals, which matters when this runs off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (!mail.user.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, mail.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, mail.password.c_str());
    }
    const std::string envelope = "<" + mail.contactAddress + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, envelope.c_str());
    // The recipient list and the header list are owned here so they outlive curl_easy_perform.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, envelope.c_str()), &curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());

    const std::string headers[] = {
        "Date: " + rfc5322Date(),
        "From: " + std::string(contact_words::SenderName) + " " + envelope,
        "To: " + envelope,
        "Subject: " + encodedWords(mail.subject),
    };
    curl_slist* headerList = nullptr;
    for (const std::string& header : headers)
        headerList = curl_slist_append(headerList, header.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerOwner(headerList,
                                                                            &curl_slist_free_all);
    // For a MIME mail, libcurl sends this list as the mail's own top-level headers.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList);

    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(h), &curl_mime_free);
    curl_mimepart* body = curl_mime_addpart(mime.get());
    const std::string encodedText = toIso2022Jp(mail.text);
    curl_mime_data(body, encodedText.data(), encodedText.size());
    curl_mime_type(body, "text/plain; charset=ISO-2022-JP");
    curl_mime_encoder(body, "7bit");
    if (!mail.attachment.empty()) {
        curl_mimepart* file = curl_mime_addpart(mime.get());
        // An unreadable attachment stops the send before any connection is made.
        if (curl_mime_filedata(file, mail.attachment.c_str()) != CURLE_OK)
            throw MailError("添付ファイルを読めません: " + mail.attachment.string());
        curl_mime_filename(file, mail.attachment.filename().c_str());
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

    // The cancel flag is polled only when the caller passes one; progress callbacks are otherwise
    // left off.
    if (cancel != nullptr) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchCancel);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, cancel);
    }
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK)
        throw MailError(errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
}

} // namespace tobira
