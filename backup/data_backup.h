// Making a backup: a new "yyyymmddhhnn" folder in a location holding a checked copy of the data
// root and the word list, then the three-entry rule; and the automatic backup at program end.
#pragma once

#include "backup/data_copy.h"
#include "foundation/home.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tobira {

struct BackupRequest {
    std::filesystem::path location;
    std::filesystem::path dataRoot;
    // The word list, copied when it exists.
    std::filesystem::path wordList;
    std::string password;
    // "yyyymmddhhnn" of the backup.
    std::string stamp;
    CopyProgress progress;
    // Asked when a backup of the same minute is there: true replaces it with the new copy once
    // that is complete. Without it the existing backup stays.
    std::function<bool(const std::string& stamp)> replaceSameMinute;
};

enum class BackupOutcome {
    Made,      // the new backup is in place and checked
    Cancelled, // stopped by the user: nothing changed
    Kept,      // a backup of this minute exists and stays; nothing was removed
};

struct BackupResult {
    BackupOutcome outcome = BackupOutcome::Made;
    std::string name;
    // Old backups removed by the three-backup rule.
    std::vector<std::string> removed;
    // Old backups that could not be removed: the new backup is complete all the same.
    std::string pruneFailure;
};

// Copies the books and the word list into a work folder inside the location, checks that every
// copied table opens with the password, and only then puts it in place under its name and
// applies the three-backup rule (retentionVictims): a failed or cancelled copy leaves no folder
// and removes no backup, and old backups go only when a new one was made. BackupError (or the
// file error) says what failed; NoDataToBackUp when the data root is empty or missing.
BackupResult makeBackup(const BackupRequest& request);

// The automatic backup at program end, into the automatic location: nothing is copied, and
// nothing removed, when a backup of this minute exists; otherwise a backup is made as above,
// after which the three newest backups remain.
BackupResult makeAutomaticBackup(const ProgramPaths& paths, const std::string& password,
                                 const std::string& stamp, const CopyProgress& progress = {});

// Finishes what backups cut short (a crash, a kill) left in a location: a backup of the same
// minute that was being replaced goes back under its name, and the work folder goes.
void finishInterruptedBackups(const std::filesystem::path& location);

} // namespace tobira
