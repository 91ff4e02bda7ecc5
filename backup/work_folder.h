// Folders the program builds something in before it puts it in place: a backup, a restored data
// root, a new year. A work folder lies in the file system its result goes to, so that putting the
// result in place is a rename; it is hidden (".tobira-<kind>-XXXXXX") and never listed, counted
// or copied as the user's data. Its program holds it through an flock on its lock file from
// before the folder has its name until the work ends, and the system drops that lock when the
// program ends, however it ends: so a later start tells work cut short (by a crash, a kill or a
// power cut) from work another copy of the program is still doing, and finishes or undoes it
// from the folder's journal.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tobira {

class YearFolderLock;

// How far a piece of work got, as names and values; kept in the work folder's journal.
using WorkJournal = std::map<std::string, std::string>;

class WorkFolder {
  public:
    // Makes a new work folder of this kind in parent and takes it. FileError when it cannot.
    WorkFolder(const std::filesystem::path& parent, std::string_view kind);
    // Removes the folder with everything in it, unless keep() was called.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the journal and flushes it to disk before returning, so that what it says holds
    // for whatever comes next.
    void record(const WorkJournal& journal);
    // Leaves the folder in place at the end: it holds what must not be lost.
    void keep() { kept_ = true; }

  private:
    std::filesystem::path path_;
    std::unique_ptr<YearFolderLock> lock_;
    bool kept_ = false;
};

// The journal of a work folder; empty when it has none.
WorkJournal readWorkJournal(const std::filesystem::path& folder);

// Calls finish for every work folder of this kind in parent whose program has ended, holding
// its lock meanwhile; the folder is removed afterwards when finish returns true. Work of a copy
// of the program that is still running is left alone, and so is a folder finish keeps.
void finishAbandonedWork(const std::filesystem::path& parent, std::string_view kind,
                         const std::function<bool(const std::filesystem::path& folder,
                                                  const WorkJournal& journal)>& finish);

// A file or folder's identity on its file system ("device:inode"), to know it again after a
// rename; empty when it is missing.
std::string fileIdentity(const std::filesystem::path& path);

// Renames from to `to` unless something of that name is there already: false then (from stays).
// FileError for any other failure.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (a rename into or out of it) to disk.
void syncFolder(const std::filesystem::path& folder);

} // namespace tobira
