// Restoring a backup: the data root replaced by the backup's contents, never losing the data
// that were there.
#pragma once

#include "backup/data_copy.h"

#include <filesystem>
#include <string>

namespace tobira {

struct RestoreRequest {
    // The backup folder ("yyyymmddhhnn") to restore.
    std::filesystem::path backup;
    std::filesystem::path dataRoot;
    // Where the data replaced are kept as one more backup, under the restore's minute.
    std::filesystem::path keepIn;
    std::string password;
    std::string stamp;
    CopyProgress progress;
};

enum class RestoreOutcome { Restored, Cancelled };

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Restored;
    // Where the data that were replaced went; empty when there were none.
    std::filesystem::path keptData;
};

// Copies the backup into a folder beside the data root and checks that every table in it opens
// with the password; only then takes the place of the data root in one step (under the year
// folders' locks). The data replaced are kept, in keepIn under the stamp when that name is
// free, otherwise beside the data root. A failed or cancelled restore leaves the data root as
// it was. BackupError says what failed.
RestoreResult restoreBackup(const RestoreRequest& request);

} // namespace tobira
