// What the file and folder chooser shows and says: the entries of a folder, read as a list, and
// the paths the user types, made whole. Plain C++, so that tests reach it without a window.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

namespace chooser_words {
inline constexpr std::string_view Up = "上のフォルダ";
inline constexpr std::string_view FolderMark = "　フォルダ";
inline constexpr std::string_view EmptyFolder = "空のフォルダ";
inline constexpr std::string_view Folders = "フォルダ";
inline constexpr std::string_view Files = "ファイル";
inline constexpr std::string_view Count = "件";
inline constexpr std::string_view CannotRead = "このフォルダは開けません。";
inline constexpr std::string_view NoSuchFolder = "そのフォルダはありません。";
inline constexpr std::string_view NoFolderForFile = "保存先のフォルダがありません。";
inline constexpr std::string_view NoName = "ファイル名を入れてください";
inline constexpr std::string_view AtTop = "一番上のフォルダです";
} // namespace chooser_words

// A folder that cannot be listed (no permission, gone, not a folder); the text names it.
class FolderReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ChooserEntry {
    enum class Kind { Up, Folder, File };
    Kind kind;
    std::string name;
};

struct FolderListing {
    std::filesystem::path folder;
    std::vector<ChooserEntry> entries;
    int folders = 0;
    int files = 0;
};

// The entries of a folder: "上のフォルダ" first unless it is the root, then its folders, then,
// when files are asked for, its files (only those ending in one of the extensions when any is
// given, ".csv", compared without regard to case); each group sorted by name. Hidden entries
// (a name starting with ".") are left out. FolderReadError when the folder cannot be read.
FolderListing listFolder(const std::filesystem::path& folder, bool withFiles,
                         const std::vector<std::string>& extensions = {});

// How an entry is read: "上のフォルダ", "名前　フォルダ", or a file's name.
std::string entryReading(const ChooserEntry& entry);
// "フォルダ2件　ファイル1件", "フォルダ1件", or "空のフォルダ".
std::string listingSummary(const FolderListing& listing, bool withFiles);
// The last name of a folder's path; "/" for the root.
std::string folderName(const std::filesystem::path& folder);

// A path as typed: "~" and "~/…" in the user's home, a relative path inside base; made
// absolute and normal, without a trailing separator. Empty for an empty text.
std::filesystem::path typedPath(std::string_view typed, const std::filesystem::path& base);
// The folder itself when it exists, else its nearest existing parent; fallback when none.
std::filesystem::path nearestFolder(const std::filesystem::path& folder,
                                    const std::filesystem::path& fallback);
// A file name as typed, with the extension added when the name has none.
std::filesystem::path withDefaultExtension(std::filesystem::path file, std::string_view extension);

} // namespace tobira
