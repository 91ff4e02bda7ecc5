// File, folder and mount helpers shared by the program and the installer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tobira {

namespace fs = std::filesystem;

// Raised when a file operation fails; the text names the file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder of the running executable.
fs::path programFolder();
// The path text with a trailing "/" added when it lacks one.
std::string withTrailingSeparator(std::string_view path);
// Creates the folder and any missing parents.
void makeFolders(const fs::path& folder);
// Names directly in folder, sorted, joined by ","; empty for an empty or missing folder.
std::string folderEntries(const fs::path& folder);

// FileError when the file cannot be opened or read (a folder in its place included).
std::string readFileBytes(const fs::path& file);
// Modes of the files the program creates: settings and data, and those that hold a key or a
// password (readable by their owner alone).
inline constexpr fs::perms kSharedFilePerms = fs::perms(0644);
inline constexpr fs::perms kOwnerOnlyFilePerms = fs::perms(0600);
// Writes a temporary file beside the target, flushes it to disk and renames it over the target,
// so a crash leaves either the old or the new file, never half of one. An existing file keeps
// its mode and owner; a new one gets newFilePerms. A symbolic link is written through: the file
// it names is replaced and the link stays.
void atomicWriteFile(const fs::path& file, std::string_view bytes,
                     fs::perms newFilePerms = kSharedFilePerms);

// Called with bytes copied so far and the total; returning false cancels the copy.
using CopyProgress = std::function<bool(std::uintmax_t done, std::uintmax_t total)>;
// Copies the contents of source into target (created when missing). Everything is first copied
// into a staging folder beside target and moved into place only when every file arrived, so a
// cancelled or failed copy never leaves a half-done target. Returns false when cancelled.
bool copyFolderContents(const fs::path& source, const fs::path& target,
                        const CopyProgress& progress = {});
// Deletes a file or a whole folder without asking.
void deleteFiles(const fs::path& path);
// Last-modification day of the file as yyyymmdd; 0 when it is missing.
int fileDate(const fs::path& file);

// One line per mounted file system: the mount point, a blank and a type word ("リムーバブルデスク",
// "ハードデスク", "ネットワークデスク", "ＣＤＲＯＭデスク", "ラムデスク", or none), joined by CR LF.
std::string driveList();
// True when text occurs in some line of the drive list.
bool drivePresent(std::string_view text);

} // namespace tobira
