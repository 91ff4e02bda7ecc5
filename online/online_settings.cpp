/*
 * Reads the on-line and mail settings from zuzad.ini one key at a time with readSetting. Both
 * kinds share the network part, the timeout and certificate file, read by one helper. Every value
 * is taken as stored except the timeout, which is checked before use.
 */
#include "online/online_settings.h"

#include "foundation/text.h"

namespace tobira {

namespace {

// Starts from the NetworkSettings defaults, and only a positive number replaces the timeout, so
// "0" or "-5" keep the default. An empty certificate file leaves curl's own authorities, since
// newRequest sets CAINFO only when one is given.
NetworkSettings readNetworkSettings(const std::filesystem::path& zuzadIni) {
    NetworkSettings network;
    try {
        const int seconds = numberFromText(readSetting(zuzadIni, zuzad::NetworkTimeout));
        if (seconds > 0) network.timeoutSeconds = seconds;
    } catch (const ConversionError&) {
        // A hand-edited value that is no number keeps the default.
    }
    network.certificateFile = readSetting(zuzadIni, zuzad::CertificateFile);
    return network;
}

} // namespace

OnlineSettings readOnlineSettings(const std::filesystem::path& zuzadIni) {
    OnlineSettings settings;
    settings.updateAddress = readSetting(zuzadIni, zuzad::UpdateAddress);
    // An empty key makes versionUp refuse before anything is downloaded.
    settings.signingKey = readSetting(zuzadIni, zuzad::UpdateSigningKey);
    settings.network = readNetworkSettings(zuzadIni);
    return settings;
}

MailSettings readMailSettings(const std::filesystem::path& zuzadIni) {
    MailSettings settings;
    settings.server = readSetting(zuzadIni, zuzad::MailServer);
    settings.contactAddress = readSetting(zuzadIni, zuzad::ContactAddress);
    settings.user = readSetting(zuzadIni, zuzad::MailUser);
    settings.attachmentPassword = readSetting(zuzadIni, zuzad::AttachmentPassword);
    settings.network = readNetworkSettings(zuzadIni);
    return settings;
}

} // namespace tobira
