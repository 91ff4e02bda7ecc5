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
    // A further backup to remove once the new one is complete (the automatic backup's oldest).
    std::optional<std::string> alsoRemove;
};

enum class BackupOutcome {
    Made,      // the new backup is in place and checked
    Cancelled, // stopped by the user: nothing changed
    Kept,      // a backup of this minute exists and stays
};

struct BackupResult {
    BackupOutcome outcome = BackupOutcome::Made;
    std::string name;
    // Old backups removed by the three-entry rule.
    std::vector<std::string> removed;
    // Old backups that could not be removed: the new backup is complete all the same.
    std::string pruneFailure;
};

// Copies into a work folder inside the location, checks that every copied table opens with the
// password, and only then puts it in place under its name and applies the three-entry rule:
// a failed or cancelled copy leaves no folder and removes no backup. BackupError (or the file
// error) says what failed; NoDataToBackUp when the data root is empty or missing.
BackupResult makeBackup(const BackupRequest& request);

// The automatic backup at program end, into the automatic location: the oldest backup goes when
// three or more are there, nothing is copied when one of this minute exists, and otherwise a
// backup is made as above (the oldest then goes only once the new one is complete).
BackupResult makeAutomaticBackup(const ProgramPaths& paths, const std::string& password,
                                 const std::string& stamp, const CopyProgress& progress = {});

// Removes work folders left in a location by copies of the program that ended mid-copy.
void removeStaleWork(const std::filesystem::path& location);

} // namespace tobira
