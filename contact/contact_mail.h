// The contact mail to the maker: the form's checks and question, the six head lines, the
// enciphered archive of one year folder, and the sending over SMTP with libcurl.
#pragma once

#include "online/online_settings.h"

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

namespace contact_words {
inline constexpr std::string_view Caption = "開発元に問い合わせ";
inline constexpr std::string_view NoAttachment = "添付しない";
inline constexpr std::string_view NeedNameAndMail =
    "名前とメールアドレスは返信のとき必要ですので入力してください";
inline constexpr std::string_view NeedSubjectAndText = "件名と本文を入力してください";
inline constexpr std::string_view AskWithData =
    "データを開発元に送りますか（データは暗号化しています）";
inline constexpr std::string_view AskMail = "開発元にメールを送りますか";
inline constexpr std::string_view Sent = "メールの送信が完了しました";
inline constexpr std::string_view ErrorPrefix = "Error: ";
inline constexpr std::string_view SenderName = "tobirano";
inline constexpr std::string_view AttachmentFile = "teat.cab";
inline constexpr std::string_view NoServer =
    "開発元のメールサーバーと問い合わせ先が設定されていません。\r\n"
    "Zuzad.ini の [発信設定] サーバー と 問い合わせ先 に設定してください。";
inline constexpr std::string_view PasswordPrompt = "メールサーバーのパスワード";
} // namespace contact_words

// The operating-system entries of the form, their stored indices the positions; the entries
// after "Windows Vista" are this platform's.
const std::vector<std::string>& operatingSystems();
// The entry preselected when "OS" was never stored: the running system's.
int runningSystemIndex();

struct ContactForm {
    std::string name;
    std::string mail;
    std::string subject;
    std::string text;
    std::string operatingSystem;
    // The chosen year folder's name; empty for "添付しない".
    std::string yearFolder;
};

// The message that stops the sending, or empty when the form may be sent.
std::string formProblem(const ContactForm& form);
// The question asked before sending.
std::string_view sendQuestion(const ContactForm& form);

// The six head lines, each ending in CR LF, then the form's text with CR LF line ends.
std::string mailText(const ContactForm& form, std::string_view userName,
                     std::string_view productTitle, int version);

// Makes the attachment: a consistent snapshot of the year folder (its tables as the program
// stores them), packed as an MSZIP cabinet into archive and enciphered in place with password.
void makeAttachment(const std::filesystem::path& yearFolder, const std::string& tablePassword,
                    const std::filesystem::path& archive, const std::string& password);

// An SMTP failure; the text is the reason, shown after "Error: ".
class MailError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OutgoingMail {
    // The server setting: "host", "smtp://host" or "smtps://host".
    std::string server;
    std::string port;
    std::string contactAddress;
    std::string user;
    std::string password;
    std::string subject;
    std::string text;
    // Empty for none.
    std::filesystem::path attachment;
};

// True for a server on this machine: "localhost", 127.x.x.x, ::1.
bool serverIsLocal(std::string_view server);
// True when the mail may go only over an encrypted connection: it carries the user's data or a
// login, and the server is not on this machine.
bool encryptionRequired(const OutgoingMail& mail);
// The SMTP address libcurl is given.
std::string smtpAddress(const OutgoingMail& mail);

// Sends the mail: From and To the contact address, the sender name "tobirano", subject and text
// in ISO-2022-JP, the attachment in base64. MailError with the reason on any failure; setting
// cancel (when given) ends the sending with one.
void sendMail(const OutgoingMail& mail, const NetworkSettings& network,
              const std::atomic<bool>* cancel = nullptr);

} // namespace tobira
