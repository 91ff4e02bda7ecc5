/*
 * Reads a folder into the chooser's list and turns typed text into paths, using std::filesystem
 * only. listFolder keeps folders and files apart, sorts each group with nameBefore and fills a
 * FolderListing whose counts listingSummary reads; entryReading gives each entry its spoken text.
 * typedPath, nearestFolder and folderName all pass paths through withoutTrailingSeparator first,
 * so "/a/b/" and "/a/b" name the same folder.
 */
#include "ui/folder_listing.h"

#include "foundation/text.h"

#include <algorithm>
#include <cstdlib>

namespace tobira {

namespace fs = std::filesystem;

namespace {

bool hasExtension(const fs::path& file, const std::vector<std::string>& extensions) {
    // An empty list lets every file through; otherwise the whole extension is matched with its
    // dot, because fs::path::extension keeps the dot, so ".csv" matches and "csv" never does.
    if (extensions.empty()) return true;
    const std::string extension = asciiLowered(file.extension().string());
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& e) { return asciiLowered(e) == extension; });
}

// Names as a reader expects them: letters without regard to case, then as they are.
bool nameBefore(const std::string& a, const std::string& b) {
    const std::string la = asciiLowered(a), lb = asciiLowered(b);
    // Ties on the lowered name fall back to the exact bytes, so "a.txt" and "A.txt" still get a
    // fixed order, with "A.txt" first.
    return la != lb ? la < lb : a < b;
}

std::string countWords(std::string_view kind, int count) {
    return std::string(kind) + std::to_string(count) + std::string(chooser_words::Count);
}

fs::path withoutTrailingSeparator(fs::path path) {
    path = path.lexically_normal();
    if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
    return path;
}

} // namespace

FolderListing listFolder(const fs::path& folder, bool withFiles,
                         const std::vector<std::string>& extensions) {
    FolderListing listing;
    listing.folder = folder;
    const std::string cannotRead =
        std::string(chooser_words::CannotRead) + "\r\n" + folder.string();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) throw FolderReadError(cannotRead);
    std::vector<std::string> folders, files;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        // kindError only keeps is_directory from throwing; an entry whose kind cannot be read
        // counts as a file and is listed if its extension fits.
        std::error_code kindError;
        // A link to a folder is entered like the folder it names.
        if (it->is_directory(kindError))
            folders.push_back(name);
        else if (withFiles && hasExtension(it->path(), extensions))
            files.push_back(name);
    }
    // A folder that stops answering half way (a disk pulled out) is not shown half listed.
    if (ec) throw FolderReadError(cannotRead);
    std::sort(folders.begin(), folders.end(), nameBefore);
    std::sort(files.begin(), files.end(), nameBefore);
    // Only a path with a relative part has a parent; for "/" no Up entry is added, so the list
    // starts with the first folder.
    if (folder.has_relative_path())
        listing.entries.push_back({ChooserEntry::Kind::Up, std::string(chooser_words::Up)});
    for (std::string& name : folders)
        listing.entries.push_back({ChooserEntry::Kind::Folder, std::move(name)});
    for (std::string& name : files)
        listing.entries.push_back({ChooserEntry::Kind::File, std::move(name)});
    listing.folders = static_cast<int>(folders.size());
    listing.files = static_cast<int>(files.size());
    return listing;
}

std::string entryReading(const ChooserEntry& entry) {
    switch (entry.kind) {
    case ChooserEntry::Kind::Up:
        return std::string(chooser_words::Up);
    case ChooserEntry::Kind::Folder:
        return entry.name + std::string(chooser_words::FolderMark);
    case ChooserEntry::Kind::File:
        break;
    }
    return entry.name;
}

std::string listingSummary(const FolderListing& listing, bool withFiles) {
    if (listing.folders == 0 && listing.files == 0) return std::string(chooser_words::EmptyFolder);
    std::string words = countWords(chooser_words::Folders, listing.folders);
    if (withFiles) words += "　" + countWords(chooser_words::Files, listing.files);
    return words;
}

std::string folderName(const fs::path& folder) {
    const fs::path normal = withoutTrailingSeparator(folder);
    return normal.has_relative_path() ? normal.filename().string() : normal.string();
}

fs::path typedPath(std::string_view typed, const fs::path& base) {
    const std::string text = trim(typed);
    if (text.empty()) return {};
    fs::path path;
    // Only "~" alone or a leading "~/" means home; for "~", substr(1) is empty, so HOME gets a
    // trailing separator that the final step drops, and without HOME the root is used.
    if (text == "~" || text.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        path =
            fs::path(home != nullptr ? home : "/") / text.substr(std::min<size_t>(2, text.size()));
    } else {
        path = fs::path(text);
        if (path.is_relative()) path = base / path;
    }
    return withoutTrailingSeparator(path);
}

fs::path nearestFolder(const fs::path& folder, const fs::path& fallback) {
    fs::path candidate = withoutTrailingSeparator(folder);
    while (!candidate.empty()) {
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return candidate;
        // The root is checked once and then ends the walk, since its parent_path is itself; a
        // relative path whose parents run out also ends on the fallback.
        if (!candidate.has_relative_path()) break;
        candidate = candidate.parent_path();
    }
    return fallback;
}

fs::path withDefaultExtension(fs::path file, std::string_view extension) {
    // Example: "book" with ".csv" becomes "book.csv", while "book.txt" stays as it is.
    if (!file.has_extension() && !extension.empty()) file += std::string(extension);
    return file;
}

} // namespace tobira
