/*
 * Carries out an install: copies a delivered Program folder into the target, works out where the
 * target is, and writes desktop-entry shortcuts. installProgram walks the delivered entries,
 * skipping hidden ones and links, and hands each to copyWhenNewer, mergeFolder, updateDictionary
 * or, for listed names, a copy made only on first install. Every copy goes through copyFile, which
 * checks with staysInside that the destination resolves under the target and counts each result in
 * the InstallReport. Paths taken from settings files pass through targetPath, relativeInside or
 * singleName before use. addShortcuts reads the place sections of the settings text and writes a
 * .desktop file for each ShortCut line under every ticked place's folder.
 */
#include "installer/install_steps.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"

#include <algorithm>
#include <climits>

namespace tobira::installer {
namespace {

// Matches "C:" or "C:/..." once backslashes have become slashes; a letter and colon followed by
// other text is not a root.
bool isDriveRoot(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path.size() == 2 || path[2] == '/');
}

// A name from a settings file that must stay one entry inside its folder.
bool singleName(std::string_view name) {
    // Both separators are rejected, so the name can never add a level, whichever convention the
    // file was written with.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

// A relative path from a settings file that must stay inside its folder.
std::optional<fs::path> relativeInside(std::string_view written) {
    // Normalising first folds "a/./b" and "a/x/../b" into "a/b"; any ".." still left after that
    // would climb out, so it is refused below.
    const fs::path path = fs::path(replaceAll(written, "\\", "/")).lexically_normal();
    if (path.empty() || path.is_absolute() || isDriveRoot(path.string())) return std::nullopt;
    for (const auto& part : path)
        if (part == "..") return std::nullopt;
    return path;
}

// True when path, with its links resolved, lies inside root: a link planted in the target
// must not carry a copy elsewhere.
bool staysInside(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return false;
    // The prefix test compares whole path elements: root /home/u/t accepts /home/u/t/dic but not
    // /home/u/tobira, which a plain string prefix would accept.
    auto b = base.begin(), r = resolved.begin();
    for (; b != base.end(); ++b, ++r)
        if (r == resolved.end() || *b != *r) return false;
    return true;
}

// The entries an install looks at: hidden ones and links are not delivered files.
std::vector<fs::directory_entry> deliveredEntries(const fs::path& folder, InstallReport& report) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // Links are skipped, so nothing is ever copied through a link or descended into one.
        if (entry.path().filename().string().starts_with(".") || entry.is_symlink(ec)) continue;
        entries.push_back(entry);
    }
    // Only an error still set after the loop is reported, and only when the report has a failed
    // callback.
    if (ec && report.failed) report.failed(folder.filename().string() + " を読めませんでした");
    return entries;
}

// Whether folder has an entry of that name in any letter case, as the list's names match.
bool holdsIgnoringCase(const fs::path& folder, const std::string& name) {
    const std::string lowered = asciiLowered(name);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (asciiLowered(entry.path().filename().string()) == lowered) return true;
    return false;
}

void notCopied(InstallReport& report, const fs::path& file) {
    ++report.filesNotCopied;
    if (report.failed) report.failed(file.filename().string() + " をコピーできませんでした");
}

// Copies beside the destination first and renames it into place, so a failed copy leaves the
// installed file as it was; the delivered file's time goes with it, as the system's copy keeps it.
void copyFile(const fs::path& source, const fs::path& destination, const fs::path& root,
              InstallReport& report) {
    if (!staysInside(root, destination)) return notCopied(report, destination);
    // The partial copy is hidden by its leading dot and named after the destination, for example
    // ".tobira.ini.part".
    const fs::path part = destination.parent_path() / concat({".", destination.filename().string(), ".part"});
    std::error_code ec;
    fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
    // Each step runs only if the one before it succeeded; on any failure the partial file is
    // removed and the destination stays as it was.
    if (!ec) fs::last_write_time(part, fs::last_write_time(source, ec), ec);
    if (!ec) fs::rename(part, destination, ec);
    if (ec) {
        fs::remove(part, ec);
        return notCopied(report, destination);
    }
    ++report.filesCopied;
}

void copyWhenNewer(const fs::path& source, const fs::path& destination, const fs::path& root,
                   InstallReport& report) {
    // A destination that is not a regular file gives -1 from dayOfFile, so it is copied unless the
    // source gives -1 too; equal values mean no copy.
    if (dayOfFile(destination) >= dayOfFile(source)) return;
    copyFile(source, destination, root, report);
}

enum class Replace { WhenNewer, Always };

// A delivered folder into the target's folder of the same name, file by file; what only the
// target holds stays.
void mergeFolder(const fs::path& source, const fs::path& destination, const fs::path& root,
                 Replace replace, InstallReport& report) {
    std::error_code ec;
    // The folder itself is checked before it is created, so a link in its place stops the whole
    // subtree.
    if (!staysInside(root, destination)) return notCopied(report, destination);
    fs::create_directories(destination, ec);
    if (ec) return notCopied(report, destination);
    for (const auto& entry : deliveredEntries(source, report)) {
        const fs::path to = destination / entry.path().filename();
        // Subfolders recurse with the same replace rule and the same root, so every level is
        // checked against one target.
        if (entry.is_directory(ec)) mergeFolder(entry.path(), to, root, replace, report);
        else if (replace == Replace::Always) copyFile(entry.path(), to, root, report);
        else copyWhenNewer(entry.path(), to, root, report);
    }
}

// The dictionary is replaced whole when a newer one is delivered.
void updateDictionary(const fs::path& program, const fs::path& target, InstallReport& report) {
    const int delivered = dictionaryDay(program / "dic" / "ver.ini");
    std::error_code ec;
    const fs::path installedVer = target / "dic" / "ver.ini";
    const int installed = fs::is_regular_file(installedVer, ec) ? dictionaryDay(installedVer) : -1;
    // With delivered 7 and installed 5 the dictionary is replaced; with installed 7 or more it is
    // kept. A target without ver.ini gives -1 and always takes the delivered dictionary, merged
    // into whatever dic already holds.
    if (installed >= delivered) return;
    if (installed >= 0) {
        if (!staysInside(target, target / "dic")) return notCopied(report, target / "dic");
        // The old dictionary is removed whole so files that are no longer delivered do not remain;
        // a removal error is reported, but the merge still runs.
        fs::remove_all(target / "dic", ec);
        if (ec && report.failed) report.failed("dic を削除できませんでした");
    }
    // Replace::Always ignores file times, since ver.ini has already decided that the dictionary is
    // newer.
    mergeFolder(program / "dic", target / "dic", target, Replace::Always, report);
}

// Escapes backslash, newline, carriage return and tab the way desktop entry string values spell
// them.
std::string escapedValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// One argument of Exec, quoted as the desktop entry format asks.
std::string execArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // Inside the double quotes these four characters take a backslash, and '%' is doubled so
        // it is not read as a field code. escapedValue then doubles the backslashes again, so a$b
        // becomes "a\$b" and then "a\\$b" in the file.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

bool pathTooLong(const fs::path& path) {
    // Checks the whole path against PATH_MAX and each element against NAME_MAX.
    if (path.string().size() >= PATH_MAX) return true;
    for (const auto& part : path)
        if (part.string().size() > NAME_MAX) return true;
    return false;
}

fs::path targetPath(std::string_view written, const fs::path& home) {
    const std::string path = replaceAll(written, "\\", "/");
    // A drive root maps to home: "C:\tobira" becomes home/tobira, and "C:" or "C:\" becomes home
    // itself.
    if (isDriveRoot(path)) return (home / (path.size() > 3 ? path.substr(3) : "")).lexically_normal();
    if (path == "~") return home;
    if (path.starts_with("~/")) return (home / path.substr(2)).lexically_normal();
    if (path.starts_with("/")) return fs::path(path).lexically_normal();
    // Any other relative path is placed under home, while absolute paths stay as written,
    // normalised.
    return (home / path).lexically_normal();
}

fs::path standardTarget(const std::string& currentTarget, const InstallSettings& settings,
                        const fs::path& home) {
    // A target the user has already entered wins; only an empty one falls back to the settings'
    // subPath.
    if (!currentTarget.empty()) return targetPath(currentTarget, home);
    return targetPath(settings.subPath, home);
}

fs::path customTarget(const fs::path& chosen, const InstallSettings& settings) {
    if (settings.subPath.empty()) return chosen;
    // The settings' subPath is added under the folder the user chose, with backslashes turned into
    // slashes.
    return (chosen / replaceAll(settings.subPath, "\\", "/")).lexically_normal();
}

int dayOfFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return -1;
    return fileDate(file);
}

int dictionaryDay(const fs::path& verIni) {
    std::string digits;
    try {
        // Only the digits of the value are kept, so "12-34" gives 1234. More than nine digits give
        // 0, which keeps stoi within int range, and a missing or unreadable file also gives 0.
        for (char c : IniFile::load(verIni).read("郵便番号", "hizuke"))
            if (c >= '0' && c <= '9') digits += c;
    } catch (const std::exception&) {
        return 0;
    }
    if (digits.empty() || digits.size() > 9) return 0;
    return std::stoi(digits);
}

void installProgram(const fs::path& program, const fs::path& target, const ExclusionList& excluded,
                    InstallReport& report) {
    std::error_code ec;
    for (const auto& entry : deliveredEntries(program, report)) {
        const std::string name = entry.path().filename().string();
        const fs::path to = target / name;
        if (entry.is_directory(ec)) {
            // Only a folder named exactly "dic" goes through the dictionary update; every other
            // folder is merged file by file by time.
            if (name == "dic") updateDictionary(program, target, report);
            else mergeFolder(entry.path(), to, target, Replace::WhenNewer, report);
        } else if (!excluded.excludes(name)) {
            // Files not on the list are updated when the delivered one is newer. A listed file is
            // copied only when the target has no entry of that name in any letter case.
            copyWhenNewer(entry.path(), to, target, report);
        } else if (!holdsIgnoringCase(target, name)) {
            // A listed file is the user's once installed: it is never replaced, but a first
            // install brings it, or the program would start without its word list.
            copyFile(entry.path(), to, target, report);
        }
    }
}

void makeSettingsWritable(const fs::path& target) {
    std::error_code ec;
    // Only the target's top level is touched, and only regular files that are not links; owner
    // read and write are added, and no permission is taken away.
    for (const auto& entry : fs::directory_iterator(target, ec)) {
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) continue;
        const std::string extension = asciiLowered(entry.path().extension().string());
        if (extension == ".ini" || extension == ".dat" || extension == ".txt")
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
    }
}

ShortcutPlaces userShortcutPlaces(const fs::path& desktop, const fs::path& home,
                                  const fs::path& dataHome) {
    // Empty desktop or data-home values fall back to home/Desktop and home/.local/share; the start
    // menu and program places share one applications folder.
    const fs::path applications = (dataHome.empty() ? home / ".local" / "share" : dataHome) / "applications";
    return {{desktop.empty() ? home / "Desktop" : desktop, applications, applications}};
}

std::string desktopEntry(const std::string& name, const fs::path& program, const fs::path& folder,
                         const fs::path& icon) {
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    entry += "Name=" + escapedValue(name) + "\n";
    // The program path is quoted for Exec, and the quoted form is then escaped again as a value.
    entry += "Exec=" + escapedValue(execArgument(program.string())) + "\n";
    entry += "Path=" + escapedValue(folder.string()) + "\n";
    if (!icon.empty()) entry += "Icon=" + escapedValue(icon.string()) + "\n";
    entry += "Terminal=false\nCategories=Office;Finance;\n";
    return entry;
}

std::vector<fs::path> addShortcuts(const std::string& shortcutIniText, const fs::path& target,
                                   const std::array<bool, kPlaceCount>& ticked,
                                   const ShortcutPlaces& places) {
    std::vector<fs::path> written;
    const std::vector<std::string> lines = splitLines(shortcutIniText);
    std::error_code ec;
    fs::path icon;
    // An SVG icon is preferred over a PNG; with neither, the entry has no Icon line.
    for (const char* name : {"tobira.svg", "tobira.png"})
        if (icon.empty() && fs::is_regular_file(target / name, ec)) icon = target / name;
    for (int place = 0; place < kPlaceCount; ++place) {
        if (!ticked[place]) continue;
        const auto header = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return asciiLowered(line) == asciiLowered(kPlaceHeaders[place]);
        });
        if (header == lines.end()) continue;
        fs::path folder = places.folders[place];
        // A place's block runs from its header to the first empty line; the header itself matches
        // neither branch.
        for (auto line = header; line != lines.end() && !line->empty(); ++line) {
            if ((*line)[0] >= '1' && (*line)[0] <= '9') {
                // Level lines nest: "1=Tools" then "2=Sub" make the folder place/Tools/Sub, since
                // the text after the first two characters is appended.
                const std::string sub = line->size() > 2 ? line->substr(2) : std::string();
                // A level that would leave the place's folder ends this place's shortcuts.
                if (!singleName(sub)) break;
                folder /= sub;
            } else if (line->find("ShortCut") != std::string::npos) {
                const size_t equals = line->find('=');
                const std::string value = equals == std::string::npos ? std::string() : line->substr(equals + 1);
                // Item 1 of the value is the link name and item 2 the program path relative to the
                // target; an entry with a bad name or a path leaving the target is skipped on its
                // own.
                const std::string linkName = item(value, 1);
                const auto program = relativeInside(item(value, 2));
                if (!singleName(linkName) || !program) continue;
                const fs::path file = folder / (linkName + ".desktop");
                // A failure to make the folder is not checked here; the write below then fails and
                // is caught.
                fs::create_directories(folder, ec);
                try {
                    atomicWriteFile(file, desktopEntry(linkName, target / *program, target, icon),
                                    fs::perms(0755));
                    // The mode is set again after the write, and an error there is ignored.
                    fs::permissions(file, fs::perms(0755), ec);
                    written.push_back(file);
                } catch (const std::exception&) {
                    // A shortcut that cannot be made is left out, as the original did.
                }
            }
        }
    }
    return written;
}

} // namespace tobira::installer
