/*
 * Implements the steps that deal with the site: decoding set.ini and reading the product's Ver and
 * HELP, downloading and verifying the update program, building its argument text, and fetching and
 * unpacking the help archive. Downloads go to working names in the target folder and are removed
 * on any exception, so a failed step leaves no partial download behind.
 */
#include "online/online_services.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "online/cabinet.h"
#include "online/update_signature.h"

namespace tobira {

namespace {

// Text that is no number reads as 0. A garbled Ver therefore makes the site version 0, which
// versionUp treats as up to date for any local version of 0 or more.
int numberOr0(const std::string& text) {
    try {
        return numberFromText(text);
    } catch (const ConversionError&) {
        return 0;
    }
}

void removeQuietly(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

} // namespace

SiteInfo readSiteInfo(std::string_view setIniText, std::string_view productTitle) {
    // The site's file is CP932, as every settings file of the program; UTF-8 is taken as it is.
    std::string decoded;
    // Text that is not UTF-8 is converted from CP932. decoded holds the bytes the view then points
    // to, so it must live until the reads below.
    if (!IniFile::fromBytes(setIniText).readAsUtf8()) {
        decoded = fromCp932(setIniText);
        setIniText = decoded;
    }
    // For example the product title "Foo" gives the section "[Foo]".
    const std::string section = concat({"[", productTitle, "]"});
    SiteInfo info;
    info.version = numberOr0(readSectionText(setIniText, section, "Ver", "0"));
    info.helpDate = numberOr0(readSectionText(setIniText, section, "HELP", "0"));
    return info;
}

std::filesystem::path fetchVerifiedUpdate(const HttpClient& client, const std::string& baseAddress,
                                          const std::filesystem::path& folder,
                                          const std::string& signingKey) {
    const std::string name(kUpdateProgram);
    const std::filesystem::path final = folder / name;
    // Downloaded under a name nothing starts; it takes its own name only once verified.
    const std::filesystem::path pending = folder / (name + ".download");
    // The signature is fetched from this same address with kSignatureSuffix appended.
    const std::string address = folderAddress(baseAddress) + name;
    std::string signature;
    try {
        client.download(address, pending);
        try {
            signature = client.fetchText(address + std::string(kSignatureSuffix));
        } catch (const NetworkError& error) {
            // A signature missing on the site (404) is reported as a refusal rather than as a
            // network failure.
            if (error.kind() == NetworkError::Kind::NotFound)
                throw OnlineRefusal("署名ファイルがありません");
            throw;
        }
        if (!signatureVerifies(pending, signature, signingKey))
            throw OnlineRefusal("署名が一致しません");
        // The old program is removed first so the rename puts the verified file in its place.
        removeQuietly(final);
        std::filesystem::rename(pending, final);
        // replace sets exactly owner read, write and execute, dropping any other permission bits.
        std::filesystem::permissions(final,
                                     std::filesystem::perms::owner_exec |
                                         std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
    } catch (...) {
        // Also runs when verification, the rename or the permission change fails, so the
        // unverified download never stays.
        removeQuietly(pending);
        throw;
    }
    return final;
}

std::string updateArguments(std::string_view productTitle, std::string_view productCode,
                            std::string_view archiveName, std::string_view baseAddress) {
    return std::string(productTitle) + "," + std::string(productCode) + "," +
           std::string(archiveName) + "," + std::string(baseAddress);
}

void installHelpUpdate(const HttpClient& client, const std::string& baseAddress,
                       const std::string& helpBaseName, const std::filesystem::path& folder,
                       const std::filesystem::path& target) {
    const std::filesystem::path archive = folder / (helpBaseName + ".cab");
    try {
        // The archive has the same base name as the help text; it is removed on success below and
        // on failure above.
        client.download(folderAddress(baseAddress) + helpBaseName + ".cab", archive);
        extractOneFile(archive, helpBaseName + ".txt", target);
    } catch (...) {
        removeQuietly(archive);
        throw;
    }
    removeQuietly(archive);
}

} // namespace tobira
