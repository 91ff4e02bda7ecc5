// Restoring a backup: the data root and the word list given back as the backup took them, never
// losing the data that were there.
#pragma once

#include "backup/data_copy.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tobira {

// The stages of a restore, in order; the request's beforeStep is called as each begins.
// ExchangeHalfWay comes only where the file system cannot exchange two folders in one step,
// between taking the old data out and putting the new in.
enum class RestoreStep { Copy, Check, Exchange, ExchangeHalfWay, WordList, Keep };

struct RestoreRequest {
    // The backup folder ("yyyymmddhhnn") to restore.
    std::filesystem::path backup;
    std::filesystem::path dataRoot;
    // The home folder's word list, where the backup's "tango.txt" goes back to.
    std::filesystem::path wordList;
    // Where the data replaced are kept as one more backup, under the restore's minute.
    std::filesystem::path keepIn;
    std::string password;
    std::string stamp;
    CopyProgress progress;
    // Called as each stage begins (tests stop the restore there).
    std::function<void(RestoreStep)> beforeStep;
};

enum class RestoreOutcome { Restored, Cancelled };

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Restored;
    // Where the data that were replaced went; empty when there were none.
    std::filesystem::path keptData;
    // Said after the restore when what follows it (the word list, keeping the replaced data)
    // could not be done: the restore itself is complete, and the next start tries again.
    std::string unfinished;
};

// Copies the backup's books into a work folder beside the data root (in the folder that holds
// the data root itself, when "sinkokudat" is a link to another disk) and checks that every table
// in it opens with the password; only then exchanges it with the data root in one step (under
// the year folders' locks). The backup's word list then replaces the home folder's; a backup
// without one leaves the home folder's as it is. The data replaced, with the home folder's word
// list of that moment, are kept as a backup of their own: in keepIn under the stamp when that
// name is free, otherwise beside the data root. A failed or cancelled restore leaves the data
// root and the word list as they were. BackupError says what failed.
RestoreResult restoreBackup(const RestoreRequest& request);

// Finishes restores cut short (a crash, a kill) beside this data root: one that had not yet
// exchanged the data is undone (its copy goes), one that had is completed (the word list put
// back, the replaced data kept). Returns what the user is told, one text each.
std::vector<std::string> finishInterruptedRestores(const std::filesystem::path& dataRoot);

// Tests only: false makes the restore act as on a file system that cannot exchange two folders.
void setFolderExchangeForTesting(bool available);

} // namespace tobira
