// Cabinet archives through libgcab: the help archive from the maker's site, read so that no name
// in it can place a file anywhere but where the program puts it, and the contact mail's archive
// of a year folder.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tobira {

// An archive that cannot be read or holds what the program does not take; the text says why.
class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Names stored in the archive, as stored.
std::vector<std::string> cabinetNames(const std::filesystem::path& archive);

// True for a name that is one plain file name: no folder part ("/" or "\"), not absolute, no
// drive ("C:"), not "." or "..", no control characters.
bool plainArchiveName(const std::string& name);

// Takes the one file named fileName out of the archive and puts it in place of target in one
// rename. ArchiveError, with target untouched, when the archive is damaged, lacks the file, or
// holds any name that is not plain (a hostile archive is refused whole). Other plain names are
// left in the archive.
void extractOneFile(const std::filesystem::path& archive, const std::string& fileName,
                    const std::filesystem::path& target);

// Writes an MSZIP cabinet of the regular files directly in folder, names without a folder part,
// each with its modification time. The archive is replaced only when complete.
void makeCabinet(const std::filesystem::path& folder, const std::filesystem::path& archive);

// Writes an MSZIP cabinet of the given names and contents, each name stored exactly as given
// (the maker's side, and tests that need archives no honest archiver makes).
void writeCabinet(const std::filesystem::path& archive,
                  const std::vector<std::pair<std::string, std::string>>& files);

} // namespace tobira
