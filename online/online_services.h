// What the on-line entries fetch from the maker's site and decide: the version information of
// "set.ini", the update program that runs only once its signature verifies, and the help text
// out of its archive.
#pragma once

#include "online/http_client.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tobira {

inline constexpr std::string_view kSiteInfoFile = "set.ini";
inline constexpr std::string_view kHomePageFile = "top.htm";
inline constexpr std::string_view kUpdateProgram = "qtzverup_ext.exe";
// The detached signature published beside the update program.
inline constexpr std::string_view kSignatureSuffix = ".sig";

// A step refused for the user's safety or failed; the text says why, for the user.
class OnlineRefusal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SiteInfo {
    int version = 0;
    int helpDate = 0;
};

// "Ver" and "HELP" of the product's section; a missing section or key reads as 0.
SiteInfo readSiteInfo(std::string_view setIniText, std::string_view productTitle);

// Downloads the update program and its signature into folder and checks the signature. Only a
// verified program is left there, under its own name and executable; otherwise nothing is left
// and OnlineRefusal (or SigningKeyError for the setting) says why.
std::filesystem::path fetchVerifiedUpdate(const HttpClient& client, const std::string& baseAddress,
                                          const std::filesystem::path& folder,
                                          const std::string& signingKey);

// The argument text the update program is started with.
std::string updateArguments(std::string_view productTitle, std::string_view productCode,
                            std::string_view archiveName, std::string_view baseAddress);

// Downloads helpBaseName + ".cab" into folder, takes helpBaseName + ".txt" out of it in place
// of target, and deletes the archive whatever happened. ArchiveError or NetworkError leave the
// old help text in place.
void installHelpUpdate(const HttpClient& client, const std::string& baseAddress,
                       const std::string& helpBaseName, const std::filesystem::path& folder,
                       const std::filesystem::path& target);

} // namespace tobira
