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

// Copies the books in dataRoot into target (an empty or missing folder). The table files of
// each year folder are copied as they are, enciphered, under one read transaction of the engine,
// so no write of another program falls between them, and under the folder's lock
// (YearFolderLock); every page's seal is checked as it is copied, so a damaged table stops the
// copy;
// journals and lock files stay behind. Every other file is copied as it is, but for what is not
// the books: the program's work folders, and a word list ("tango.txt") directly in the data
// root, which restores of earlier versions left there (a backup's own word list is the home
// folder's). Returns false when progress cancelled; on cancel or failure target is removed
// again.
bool snapshotDataRoot(const std::filesystem::path& dataRoot, const std::filesystem::path& target,
                      const std::string& password, const CopyProgress& progress = {});

// The same snapshot of one year folder into target (an empty or missing folder).
bool snapshotYearFolder(const std::filesystem::path& yearFolder,
                        const std::filesystem::path& target, const std::string& password,
                        const CopyProgress& progress = {});

// Copies the files and folders of source into target (an empty or missing folder) as they are.
// Returns false when progress cancelled; on cancel or failure target is removed again.
bool copyTree(const std::filesystem::path& source, const std::filesystem::path& target,
              const CopyProgress& progress = {});

// Copies one file as it is; target must not exist.
void copyOneFile(const std::filesystem::path& source, const std::filesystem::path& target);

// What checkTables looks at besides each table opening with the password, being there and
// having all its pages: Opens, nothing more (a snapshot just made, whose pages were checked as
// they were copied); Whole, that it is whole and readable (PRAGMA quick_check); WholeAndTotals,
// also that the monthly totals of the entries agree with the entries.
enum class TableCheck { Opens, Whole, WholeAndTotals };

// Opens every table file in the year folders directly under root with the password, as the
// program would, and checks it. BackupError names the first file that fails.
void checkTables(const std::filesystem::path& root, const std::string& password,
                 TableCheck check = TableCheck::Whole);

// True for a folder holding at least one of the four table files.
bool isYearFolder(const std::filesystem::path& folder);

// Tests only: called with each file's source path before it is copied; a throw there fails the
// copy as a failing disk would. An empty function removes the hook.
void setCopyHookForTesting(std::function<void(const std::filesystem::path& source)> hook);

} // namespace tobira
