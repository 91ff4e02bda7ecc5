// The install itself: where it goes, what is copied (newer by calendar day, never a listed name,
// the dictionary by its version day), the settings files made writable, and the shortcuts as
// desktop launchers. Nothing here writes outside the install target or the shortcut folders.
#pragma once

#include "installer/exclusion_list.h"
#include "installer/install_settings.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tobira::installer {

namespace fs = std::filesystem;

// A path the platform cannot hold (a name over 255 bytes, the whole over 4095).
bool pathTooLong(const fs::path& path);

// A target as "Shortcut.ini" writes it, made a path here: a drive root ("C:\") or "~" stands for
// the home folder, "\" separates folders, and a relative path lies in the home folder.
fs::path targetPath(std::string_view written, const fs::path& home);
// The standard install's target: the current target, or the standard folder, or home + sub-path.
fs::path standardTarget(const std::string& currentTarget, const InstallSettings& settings,
                        const fs::path& home);
// The custom install's target inside the chosen folder: chosen/sub-path.
fs::path customTarget(const fs::path& chosen, const InstallSettings& settings);

// Last-write day of a file in local time as yyyymmdd; -1 when there is no such file.
int dayOfFile(const fs::path& file);
// Version day of a dictionary's "ver.ini" ([郵便番号] hizuke, its digits); 0 when unreadable.
int dictionaryDay(const fs::path& verIni);

struct InstallReport {
    // Called at once for each copy or delete that failed, with the words to say.
    std::function<void(const std::string& message)> failed;
    int filesCopied = 0;
    int filesNotCopied = 0;
};

// Copies the contents of program (an application's "Program" folder) into target as an install
// does; a listed name is copied only where the target lacks it. Failures are reported one by one and the install goes on. Throws ExclusionListError when
// the list cannot be read, before anything is copied.
void installProgram(const fs::path& program, const fs::path& target, const ExclusionList& excluded,
                    InstallReport& report);
// Every "*.ini", "*.dat" and "*.txt" directly in target becomes writable by its owner.
void makeSettingsWritable(const fs::path& target);

// The folders the places stand for on this desktop.
struct ShortcutPlaces {
    std::array<fs::path, kPlaceCount> folders;
};
// The current user's: the desktop folder given (from xdg-user-dir), the menu's applications
// folder for the start menu and for its programs.
ShortcutPlaces userShortcutPlaces(const fs::path& desktop, const fs::path& home,
                                  const fs::path& dataHome);

// A freedesktop launcher for program, started in folder; icon may be empty.
std::string desktopEntry(const std::string& name, const fs::path& program, const fs::path& folder,
                         const fs::path& icon);
// The launchers "Shortcut.ini" asks for in the ticked places; returns the files written.
// A line that names a file outside its folder is left out, as is any launcher that fails.
std::vector<fs::path> addShortcuts(const std::string& shortcutIniText, const fs::path& target,
                                   const std::array<bool, kPlaceCount>& ticked,
                                   const ShortcutPlaces& places);

} // namespace tobira::installer
