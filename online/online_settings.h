// Where the on-line services and the contact mail go: every endpoint is a setting of "Zuzad.ini".
#pragma once

#include "foundation/settings.h"

#include <filesystem>
#include <string>

namespace tobira {

namespace zuzad {
// The maker's web folder, ending in "/soft/seihin/"; empty: the on-line entries say so.
inline constexpr SettingKey UpdateAddress{"オンライン", "更新アドレス", ""};
// The Ed25519 key that signs the update program: 32 bytes in base64.
inline constexpr SettingKey UpdateSigningKey{"オンライン", "署名公開鍵", ""};
// Seconds a request may take, connecting included.
inline constexpr SettingKey NetworkTimeout{"オンライン", "タイムアウト", "30"};
// A PEM file of certificate authorities trusted besides the system's; empty: the system's alone.
inline constexpr SettingKey CertificateFile{"オンライン", "証明書ファイル", ""};
// The maker's SMTP server as "host" or "smtp://host" / "smtps://host"; the port is the window's.
inline constexpr SettingKey MailServer{"発信設定", "サーバー", ""};
inline constexpr SettingKey ContactAddress{"発信設定", "問い合わせ先", ""};
// The login name at the mail server; empty: the server takes mail without a login.
inline constexpr SettingKey MailUser{"発信設定", "ユーザー名", ""};
// The password the attached data is enciphered with; the maker deciphers with the same value.
inline constexpr SettingKey AttachmentPassword{"発信設定", "添付パスワード", "pwmzcvbsq"};
} // namespace zuzad

struct NetworkSettings {
    long timeoutSeconds = 30;
    // Extra certificate authorities (PEM); empty for the system's alone.
    std::string certificateFile;
};

struct OnlineSettings {
    std::string updateAddress;
    std::string signingKey;
    NetworkSettings network;
};

struct MailSettings {
    std::string server;
    std::string contactAddress;
    std::string user;
    std::string attachmentPassword;
    NetworkSettings network;
};

OnlineSettings readOnlineSettings(const std::filesystem::path& zuzadIni);
MailSettings readMailSettings(const std::filesystem::path& zuzadIni);

} // namespace tobira
