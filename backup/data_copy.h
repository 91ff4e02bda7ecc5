// Copying the books: a consistent snapshot of the data root for a backup, a plain copy of a
// backup for a restore, and the check that every copied table opens with the table password.
#pragma once

#include "foundation/files.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace tobira {

// A backup or restore that could not be made; the text names what failed, for the user.
class BackupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How long a copy waits for a year folder another program is creating tables in.
inline constexpr std::chrono::milliseconds kYearLockWait{5000};

// Copies everything in dataRoot into target (an empty or missing folder). The tables of each
// year folder are copied through the engine as one snapshot under one read transaction, so no
// write of another program falls between them, and under the folder's lock (YearFolderLock);
// journals and lock files stay behind. Every other file is copied as it is. Returns false when
// progress cancelled; on cancel or failure target is removed again.
bool snapshotDataRoot(const std::filesystem::path& dataRoot, const std::filesystem::path& target,
                      const std::string& password, const CopyProgress& progress = {});

// Copies the files and folders of source into target (an empty or missing folder) as they are.
// Returns false when progress cancelled; on cancel or failure target is removed again.
bool copyTree(const std::filesystem::path& source, const std::filesystem::path& target,
              const CopyProgress& progress = {});

// Copies one file as it is; target must not exist.
void copyOneFile(const std::filesystem::path& source, const std::filesystem::path& target);

// Opens every table file in the year folders directly under root with the password, as the
// program would, and checks that it is whole. BackupError names the first file that fails.
void checkTables(const std::filesystem::path& root, const std::string& password);

// True for a folder holding at least one of the four table files.
bool isYearFolder(const std::filesystem::path& folder);

// Tests only: called with each file's source path before it is copied; a throw there fails the
// copy as a failing disk would. An empty function removes the hook.
void setCopyHookForTesting(std::function<void(const std::filesystem::path& source)> hook);

} // namespace tobira
