// What the file and folder chooser lists and says, and the paths a user types into it.
#include "support/as_ordinary_user.h"
#include "support/temp_folder.h"
#include "ui/folder_listing.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

using testing::TempFolder;
using testing::writeBytes;
namespace fs = std::filesystem;

// The entries as the list reads them.
std::vector<std::string> readings(const FolderListing& listing) {
    // Each entry becomes the text the list gives for it, so the tests compare what the user is
    // offered rather than raw entry fields.
    std::vector<std::string> out;
    for (const ChooserEntry& entry : listing.entries)
        out.push_back(entryReading(entry));
    return out;
}

class FolderListingTest : public ::testing::Test {
  protected:
    // The fixture holds three visible folders and four visible files in mixed case. It also holds
    // one hidden folder and one hidden file, which no listing may show.
    void SetUp() override {
        for (const char* folder : {"usb", "Bank", "apple", ".hidden"})
            fs::create_directories(temp / folder);
        for (const char* file : {"b.csv", "A.CSV", "memo.txt", ".profile", "noext"})
            writeBytes(temp / file, "x");
    }
    TempFolder temp;
};

TEST_F(FolderListingTest, FoldersThenFilesEachSortedHiddenLeftOut) {
    struct Case {
        bool withFiles;
        std::vector<std::string> extensions;
        std::vector<std::string> expected;
        std::string summary;
    };
    // After the up entry come the folders, then the files, each group sorted without regard to
    // case (apple, Bank, usb). A folder reads as its name, a full-width space and the folder word.
    // The summary counts folders and, when files are listed, files; the .csv filter therefore
    // gives 2.
    const std::vector<Case> cases = {
        {false,
         {},
         {"上のフォルダ", "apple　フォルダ", "Bank　フォルダ", "usb　フォルダ"},
         "フォルダ3件"},
        {true,
         {},
         {"上のフォルダ", "apple　フォルダ", "Bank　フォルダ", "usb　フォルダ", "A.CSV", "b.csv",
          "memo.txt", "noext"},
         "フォルダ3件　ファイル4件"},
        // Extensions match without regard to case; folders are always there to go into.
        {true,
         {".csv"},
         {"上のフォルダ", "apple　フォルダ", "Bank　フォルダ", "usb　フォルダ", "A.CSV", "b.csv"},
         "フォルダ3件　ファイル2件"},
        {true,
         {".pdf"},
         {"上のフォルダ", "apple　フォルダ", "Bank　フォルダ", "usb　フォルダ"},
         "フォルダ3件　ファイル0件"},
    };
    for (const Case& c : cases) {
        const FolderListing listing = listFolder(temp.path(), c.withFiles, c.extensions);
        EXPECT_EQ(readings(listing), c.expected);
        EXPECT_EQ(listingSummary(listing, c.withFiles), c.summary);
    }
}

// An empty folder still lists the up entry but is summed up as empty. At the root no up entry
// comes first. folderName keeps "/" as it is and otherwise takes the last name of the path,
// whether or not a trailing slash follows.
TEST_F(FolderListingTest, AnEmptyFolderAndTheRoot) {
    const FolderListing empty = listFolder(temp / "usb", true);
    EXPECT_EQ(readings(empty), std::vector<std::string>{"上のフォルダ"});
    EXPECT_EQ(listingSummary(empty, true), "空のフォルダ");
    // Nothing above the root.
    const FolderListing root = listFolder("/", false);
    ASSERT_FALSE(root.entries.empty());
    EXPECT_NE(root.entries.front().kind, ChooserEntry::Kind::Up);
    EXPECT_EQ(folderName("/"), "/");
    EXPECT_EQ(folderName(temp / "usb"), "usb");
    EXPECT_EQ(folderName(fs::path((temp / "usb").string() + "/")), "usb");
}

// A missing path, a plain file and a folder with every permission removed each throw
// FolderReadError. Its text is the fixed message, CRLF, then the path as given.
TEST_F(FolderListingTest, AFolderThatCannotBeReadSaysWhichOne) {
    fs::create_directories(temp / "locked");
    fs::permissions(temp / "locked", fs::perms::none);
    const std::vector<fs::path> unreadable = {temp / "gone", temp / "memo.txt", temp / "locked"};
    testing::AsOrdinaryUser user;
    for (const fs::path& folder : unreadable) {
        try {
            listFolder(folder, true);
            ADD_FAILURE() << folder << " was listed";
        } catch (const FolderReadError& e) {
            EXPECT_EQ(std::string(e.what()), "このフォルダは開けません。\r\n" + folder.string());
        }
    }
}

// Blank input gives an empty path. Other input is trimmed and a leading ~ is taken from HOME. A
// relative path is joined to the base folder, and .. and trailing slashes are resolved as text, so
// "../other/" from /base/folder gives /base/other.
TEST(TypedPathTest, MadeWholeAndNormal) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const struct {
        const char* typed;
        fs::path expected;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {"/media/usb/", "/media/usb"},
        {"/media/usb/../disk", "/media/disk"},
        {"sub", "/base/folder/sub"},
        {"../other/", "/base/other"},
        {"..", "/base"},
        {" ~/書類 ", fs::path(home) / "書類"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typedPath(c.typed, "/base/folder"), c.expected) << c.typed;
}

// nearestFolder climbs from a missing path to its closest existing ancestor and uses the fallback
// only for an empty path. withDefaultExtension adds the extension only when the name has none, so
// .PDF and .txt stay as they are.
TEST(TypedPathTest, NearestFolderAndExtension) {
    TempFolder temp;
    fs::create_directories(temp / "a/b");
    EXPECT_EQ(nearestFolder(temp / "a/b", "/fallback"), temp / "a/b");
    EXPECT_EQ(nearestFolder(temp / "a/b/gone/deeper", "/fallback"), temp / "a/b");
    EXPECT_EQ(nearestFolder("", "/fallback"), fs::path("/fallback"));
    EXPECT_EQ(withDefaultExtension("/x/控え", ".pdf"), fs::path("/x/控え.pdf"));
    EXPECT_EQ(withDefaultExtension("/x/控え.PDF", ".pdf"), fs::path("/x/控え.PDF"));
    EXPECT_EQ(withDefaultExtension("/x/a.txt", ".pdf"), fs::path("/x/a.txt"));
}

} // namespace
} // namespace tobira
