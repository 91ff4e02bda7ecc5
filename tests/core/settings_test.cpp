/*
 * Exercises the INI settings layer: readSetting and writeSetting on Zuzad.ini, the IniFile parser
 * through fromBytes, load and read, readSectionText on text in memory, window memory in Form.ini,
 * and per-zoom-step grid column widths in suitoGridSize.dat. Each test makes its own TempFolder,
 * so every file starts absent. Writes are checked byte for byte with readBytes, which fixes the
 * CP932 encoding, the CR LF line ends, where new keys and sections go, and that unrelated lines
 * survive. The error tests check that a refused write throws and leaves the file's bytes
 * unchanged.
 */
#include "foundation/ini_file.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tobira {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// With no file present, each key reads back its built-in default, and reading never creates the
// file, as the last check shows.
TEST(Settings, AbsentZuzadReadsAsDefaults) {
    TempFolder home;
    const auto ini = home / "Zuzad.ini";
    EXPECT_EQ(readSetting(ini, zuzad::ColourScheme), "2");
    EXPECT_EQ(readSetting(ini, zuzad::ZoomStep), "1");
    EXPECT_EQ(readSetting(ini, zuzad::ViewKind), "1");
    EXPECT_EQ(readSetting(ini, zuzad::AutoBackup), "する");
    // PrintColours defaults to an empty string, so an empty read here is still the default.
    EXPECT_EQ(readSetting(ini, zuzad::PrintColours), "");
    EXPECT_EQ(readSetting(ini, zuzad::BackupListReading), "1");
    EXPECT_EQ(readSetting(ini, zuzad::MailPort), "587");
    EXPECT_EQ(readSetting(ini, zuzad::MailOs), "0");
    EXPECT_EQ(readSetting(ini, zuzad::TablePassword), "kqxwnpl");
    EXPECT_FALSE(std::filesystem::exists(ini));
}

// The raw bytes must hold the CP932 form of the key line and of the section header, so the value
// is stored in CP932 and not in UTF-8.
TEST(Settings, RoundTripThroughRealCp932File) {
    TempFolder home;
    const auto ini = home / "Zuzad.ini";
    // Half-width katakana, a circled digit and a full-width tilde all survive.
    const std::string name = "ﾄﾋﾞﾗ治療院①～";
    writeSetting(ini, zuzad::SenderName, name);
    writeSetting(ini, zuzad::ColourScheme, "5");
    EXPECT_EQ(readSetting(ini, zuzad::SenderName), name);
    EXPECT_EQ(readSetting(ini, zuzad::ColourScheme), "5");
    const std::string bytes = readBytes(ini);
    EXPECT_NE(bytes.find(toCp932("Name=" + name) + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(toCp932("[表示設定]") + "\r\n"), std::string::npos);
    // Compares the first LF with the first CR LF plus one, so the two are equal only when the
    // first line break is a full CR LF.
    EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n", 0) + 1) << "every line ends with CR LF";
}

// Section and key names match whatever their case, and the spaces around the key and the value are
// stripped. A missing key or a missing section gives the default passed in.
TEST(Settings, ReadsAreCaseInsensitiveAndTrimmed) {
    const IniFile ini = IniFile::fromBytes("[Mail]\r\n  NAME =  tanaka  \r\nport=25\r\n");
    EXPECT_EQ(ini.read("mail", "name"), "tanaka");
    EXPECT_EQ(ini.read("MAIL", "Port"), "25");
    EXPECT_EQ(ini.read("mail", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.read("other", "name", "dflt"), "dflt");
}

// A key that is present but has an empty value reads as the given default, "2" here, and not as an
// empty string.
TEST(Settings, EmptyValueReadsAsDefault) {
    const IniFile ini = IniFile::fromBytes("[表示設定]\r\n色設定=\r\n");
    // Takes the section and key from the ColourScheme descriptor, so the test follows its
    // definition.
    const std::string section(zuzad::ColourScheme.section), key(zuzad::ColourScheme.key);
    EXPECT_EQ(ini.read(section, key, "2"), "2");
}

// The expected bytes show three rules. An existing key is changed in place. A new key in an
// existing section goes after that section's last key, before the blank line. A new section is
// added at the end after a blank line. Comments and all other lines stay as they were.
TEST(Settings, WriteKeepsUnrelatedLinesAndComments) {
    TempFolder home;
    const auto ini = home / "Zuzad.ini";
    const std::string before = toCp932("; 利用者のメモ\r\n[表示設定]\r\n色設定=3\r\n; 拡大の説明\r\n"
                                       "拡大設定=2\r\n\r\n[発信設定]\r\nName=山田\r\n");
    writeBytes(ini, before);
    writeSetting(ini, zuzad::ColourScheme, "4");
    writeSetting(ini, zuzad::ViewKind, "2");
    writeSetting(ini, zuzad::AutoBackup, "しない");
    const std::string expected =
        toCp932("; 利用者のメモ\r\n[表示設定]\r\n色設定=4\r\n; 拡大の説明\r\n拡大設定=2\r\nタイプ設定=2\r\n"
                "\r\n[発信設定]\r\nName=山田\r\n\r\n[自動バックアップ]\r\nAutoBackUp=しない\r\n");
    EXPECT_EQ(readBytes(ini), expected);
}

// The file mixes an invalid CP932 sequence, a line of only '=', a lone '[' and a stray lead byte
// with no line end after it. Reading must still find 拡大設定=4 in its section.
TEST(Settings, BytesThatAreNotCp932NeverStopTheReading) {
    TempFolder home;
    const auto ini = home / "Zuzad.ini";
    // A broken line, a line of garbage and a stray lead byte at the very end.
    const std::string broken = "\x81\x20\xFF garbage\r\n";
    const std::string bytes = toCp932("[表示設定]\r\n") + broken + "===\r\n[\r\n" +
                              toCp932("拡大設定=4\r\n") + "\x82";
    writeBytes(ini, bytes);
    EXPECT_EQ(readSetting(ini, zuzad::ZoomStep), "4");
    // ColourScheme is absent from the file, so it reads the default "2".
    EXPECT_EQ(readSetting(ini, zuzad::ColourScheme), "2");
    writeSetting(ini, zuzad::ColourScheme, "7");
    const std::string after = readBytes(ini);
    // After the rewrite, the line that could not be decoded must appear unchanged in the raw
    // bytes.
    EXPECT_NE(after.find(broken), std::string::npos) << "the unreadable line is kept byte for byte";
    EXPECT_EQ(readSetting(ini, zuzad::ColourScheme), "7");
    EXPECT_EQ(readSetting(ini, zuzad::ZoomStep), "4");
}

// An emoji has no CP932 form, so the write throws EncodingError and the file keeps its earlier
// bytes.
TEST(Settings, WriteRefusesTextWithoutCp932FormAndKeepsTheFile) {
    TempFolder home;
    const auto ini = home / "Zuzad.ini";
    writeSetting(ini, zuzad::SenderName, "山田");
    const std::string before = readBytes(ini);
    EXPECT_THROW(writeSetting(ini, zuzad::SenderName, "😀"), EncodingError);
    EXPECT_EQ(readBytes(ini), before);
}

// Counting the folder's entries after one write shows that only Zuzad.ini is left.
TEST(Settings, WriteLeavesNoTemporaryFileBehind) {
    TempFolder home;
    writeSetting(home / "Zuzad.ini", zuzad::ZoomStep, "3");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.path())) ++files;
    EXPECT_EQ(files, 1);
}

// readSectionText takes the header with its brackets. It does not pick the Ver key from the
// earlier section, and a missing key or section gives the default.
TEST(Settings, SectionTextReadsDownloadedFiles) {
    const std::string text = "[other]\r\nVer=1\r\n[とびらの白色申告]\r\nVer=1037\r\nHELP=20080901\r\n";
    EXPECT_EQ(readSectionText(text, "[とびらの白色申告]", "Ver", "0"), "1037");
    EXPECT_EQ(readSectionText(text, "[とびらの白色申告]", "HELP", "0"), "20080901");
    EXPECT_EQ(readSectionText(text, "[とびらの白色申告]", "Missing", "0"), "0");
    EXPECT_EQ(readSectionText(text, "[absent]", "Ver", "0"), "0");
}

// Values with CR, LF or both throw SettingsError and leave the file unchanged, so a value cannot
// add a line or a section. The first case would otherwise have written a table password entry.
TEST(Settings, ValuesWithLineEndsAreRefusedAndTheFileKept) {
    TempFolder home;
    const auto ini = home / "Zuzad.ini";
    writeSetting(ini, zuzad::TablePassword, "secret");
    const std::string before = readBytes(ini);
    for (const char* value : {"x\r\n[データベース]\r\nテーブルパスワード=abc", "x\ny", "x\ry"}) {
        EXPECT_THROW(writeSetting(ini, zuzad::SenderName, value), SettingsError) << value;
        EXPECT_EQ(readBytes(ini), before);
    }
    // In this overload the section and key are given as text, and a line break in the section name
    // is refused in the same way.
    EXPECT_THROW(writeSetting(ini, "a\r\nb", "key", "v"), SettingsError);
    EXPECT_EQ(readSetting(ini, zuzad::TablePassword), "secret");
}

// mode masks st_mode to the permission and special bits. A new Zuzad.ini is expected at 0600, and
// a mode the user has changed is kept on rewrite. A write through a symlink updates the target and
// leaves the link in place.
TEST(Settings, ZuzadIsMadeOwnerOnlyAndAnExistingModeIsKept) {
    TempFolder home;
    const auto ini = home / "Zuzad.ini";
    auto mode = [](const std::filesystem::path& file) {
        struct stat status {};
        ::stat(file.c_str(), &status);
        return status.st_mode & 07777;
    };
    writeSetting(ini, zuzad::ColourScheme, "3");
    EXPECT_EQ(mode(ini), 0600u) << "it holds the table password";
    ::chmod(ini.c_str(), 0640);
    writeSetting(ini, zuzad::ColourScheme, "4");
    EXPECT_EQ(mode(ini), 0640u);
    // Through a link to the user's own copy.
    const auto elsewhere = home / "dotfiles" / "Zuzad.ini";
    writeBytes(elsewhere, toCp932("[表示設定]\r\n色設定=5\r\n"));
    std::filesystem::remove(ini);
    std::filesystem::create_symlink(elsewhere, ini);
    // The target already holds 色設定=5. The write must add 拡大設定 without losing it, and reading the
    // target path confirms both.
    writeSetting(ini, zuzad::ZoomStep, "2");
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(readSetting(elsewhere, zuzad::ZoomStep), "2");
    EXPECT_EQ(readSetting(elsewhere, zuzad::ColourScheme), "5");
}

// Runs with and without a UTF-8 byte order mark. The LF-only UTF-8 file is read as UTF-8. After
// one write the whole file is CP932 with CR LF line ends and no mark, and the new key sits after
// 色設定.
TEST(Settings, Utf8FileIsReadAsUtf8AndWrittenBackInCp932) {
    for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string()}) {
        TempFolder home;
        const auto ini = home / "Zuzad.ini";
        // As an editor on this system saves it.
        writeBytes(ini, mark + "; 自分で書いた設定\n[データベース]\nテーブルパスワード=ひみつ\n[表示設定]\n色設定=4\n");
        EXPECT_EQ(readSetting(ini, zuzad::TablePassword), "ひみつ") << mark.size();
        EXPECT_EQ(readSetting(ini, zuzad::ColourScheme), "4");
        writeSetting(ini, zuzad::ZoomStep, "3");
        const std::string bytes = readBytes(ini);
        EXPECT_EQ(bytes, toCp932("; 自分で書いた設定\r\n[データベース]\r\nテーブルパスワード=ひみつ\r\n"
                                 "[表示設定]\r\n色設定=4\r\n拡大設定=3\r\n"))
            << "one encoding, no mark";
        EXPECT_EQ(readSetting(ini, zuzad::TablePassword), "ひみつ");
    }
    // Shift-JIS stays Shift-JIS, plain ASCII is either.
    EXPECT_FALSE(IniFile::fromBytes(toCp932("[表示設定]\r\n色設定=4\r\n")).readAsUtf8());
    EXPECT_FALSE(IniFile::fromBytes("[a]\r\nb=c\r\n").readAsUtf8());
}

// The first two fields, 30 and 50, come back as top and left but are stored under Left and Top.
// readWindowMemory swaps them back, so the round trip is exact. The height is stored under the key
// Heigth.
TEST(WindowMemory, StoredCrosswiseAndRestoredCorrectly) {
    TempFolder home;
    const auto form = home / "Form.ini";
    writeWindowMemory(form, "select", {30, 50, 400, 300, false});
    const IniFile ini = IniFile::load(form);
    EXPECT_EQ(ini.read("select", "Left"), "30");
    EXPECT_EQ(ini.read("select", "Top"), "50");
    EXPECT_EQ(ini.read("select", "Heigth"), "300");
    const WindowMemory back = readWindowMemory(form, "select", {1, 2, 3, 4, false});
    EXPECT_EQ(back.top, 30);
    EXPECT_EQ(back.left, 50);
    EXPECT_EQ(back.width, 400);
    EXPECT_EQ(back.height, 300);
    EXPECT_FALSE(back.maximised);
    writeWindowMemory(form, "select", {30, 50, 400, 300, true});
    // An empty default is enough here, because only maximised is checked after writing true.
    EXPECT_TRUE(readWindowMemory(form, "select", {}).maximised);
}

// Heigth is missing, so every field comes from the given current geometry. maximised comes back
// false even though both Max=1 and the default are true.
TEST(WindowMemory, MissingKeyGivesTheCurrentGeometry) {
    TempFolder home;
    const auto form = home / "Form.ini";
    writeBytes(form, "[select]\r\nLeft=30\r\nTop=50\r\nWidth=400\r\nMax=1\r\n");
    const WindowMemory back = readWindowMemory(form, "select", {1, 2, 3, 4, true});
    EXPECT_EQ(back.top, 1);
    EXPECT_EQ(back.left, 2);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 4);
    EXPECT_FALSE(back.maximised);
}

// A first write at step 3 fills all eight zoom steps with the same width. Keys can be asked for in
// any order and as any subset. The store is a blank line, the bare grid name, one comma list per
// key, and then [END].
TEST(GridWidths, NewGridFillsEveryZoomStep) {
    TempFolder home;
    const auto store = home / "suitoGridSize.dat";
    EXPECT_EQ(readGridWidths(store, "mototyo", "no,aite", 3), "") << "no store: built-in widths";
    writeGridWidths(store, "mototyo", "no,aite,zan", "40,200,120", 3);
    EXPECT_EQ(readGridWidths(store, "mototyo", "no,aite,zan", 3), "40,200,120");
    EXPECT_EQ(readGridWidths(store, "mototyo", "no,aite,zan", 1), "40,200,120");
    // Step 8 reads the eighth entry of each list, and "zan,no" returns the widths in the order
    // asked for: 120, then 40.
    EXPECT_EQ(readGridWidths(store, "mototyo", "zan,no", 8), "120,40");
    EXPECT_EQ(readGridWidths(store, "other", "no", 1), "");
    EXPECT_EQ(readBytes(store), "\r\nmototyo\r\nno=40,40,40,40,40,40,40,40\r\n"
                                "aite=200,200,200,200,200,200,200,200\r\n"
                                "zan=120,120,120,120,120,120,120,120\r\n[END]\r\n");
}

// The first write filled every step with 40,200. The later writes at steps 5 and 6 change only
// their own entry in each list, so steps 1, 2 and 8 still read the first widths.
TEST(GridWidths, ZoomStepsAreIndependent) {
    TempFolder home;
    const auto store = home / "suitoGridSize.dat";
    writeGridWidths(store, "mototyo", "no,aite", "40,200", 1);
    writeGridWidths(store, "mototyo", "no,aite", "80,400", 5);
    writeGridWidths(store, "mototyo", "no,aite", "90,450", 6);
    struct Case {
        int step;
        const char* expected;
    };
    const Case cases[] = {{1, "40,200"}, {2, "40,200"}, {5, "80,400"}, {6, "90,450"}, {8, "40,200"}};
    for (const Case& c : cases)
        EXPECT_EQ(readGridWidths(store, "mototyo", "no,aite", c.step), c.expected) << c.step;
}

// A key added to an existing grid at a later step gets its width only at that step. Its other
// steps, and keys never written at all, read 64.
TEST(GridWidths, AddedKeyAndShortListsAndMissingKeys) {
    TempFolder home;
    const auto store = home / "suitoGridSize.dat";
    writeGridWidths(store, "mototyo", "no", "40", 1);
    // A key added to an existing section at step 4 reads 64 at every other step.
    writeGridWidths(store, "mototyo", "no,zan", "40,130", 4);
    EXPECT_EQ(readGridWidths(store, "mototyo", "zan", 4), "130");
    EXPECT_EQ(readGridWidths(store, "mototyo", "zan", 1), "64");
    EXPECT_EQ(readGridWidths(store, "mototyo", "zan", 8), "64");
    EXPECT_EQ(readGridWidths(store, "mototyo", "absent", 1), "64");

    // In this hand-written store, step 2 reads the second entry, 20. Step 3 lies past the
    // two-entry list, and kingaku has an empty list; both read 100.
    writeBytes(store, "mototyo\r\nno=10,20\r\n\r\nkingaku=\r\n[END]\r\n");
    EXPECT_EQ(readGridWidths(store, "mototyo", "no", 2), "20");
    EXPECT_EQ(readGridWidths(store, "mototyo", "no", 3), "100") << "list shorter than the step";
    EXPECT_EQ(readGridWidths(store, "mototyo", "kingaku", 1), "100");
}

// kin must not match the kingaku line by its prefix. Writing to mototyo leaves hinmokuset where it
// was, and the new grid follows an empty line.
TEST(GridWidths, KeyIsMatchedWholeAndOtherGridsStay) {
    TempFolder home;
    const auto store = home / "suitoGridSize.dat";
    writeGridWidths(store, "hinmokuset", "bun,namae", "50,150", 1);
    writeGridWidths(store, "mototyo", "kingaku", "100", 2);
    writeGridWidths(store, "mototyo", "kin", "30", 2);
    EXPECT_EQ(readGridWidths(store, "mototyo", "kingaku,kin", 2), "100,30");
    EXPECT_EQ(readGridWidths(store, "hinmokuset", "bun,namae", 2), "50,150");
    const std::string text = readBytes(store);
    EXPECT_LT(text.find("hinmokuset"), text.find("mototyo"));
    EXPECT_EQ(text.find("\r\n\r\nmototyo\r\n") != std::string::npos, true)
        << "a new section follows an empty line";
}

// A line in another grid that is not valid CP932 blocks neither adding a new grid nor updating it,
// and it is written back unchanged.
TEST(GridWidths, BadBytesInAnotherLineNeverBlockTheWrite) {
    TempFolder home;
    const auto store = home / "suitoGridSize.dat";
    const std::string foreign = "\x81\x20" "broken=\xff\xfe";
    writeBytes(store, "\r\nother\r\n" + foreign + "\r\n[END]\r\n");
    writeGridWidths(store, "mototyo", "tukihi,kingaku", "80,120", 2);
    EXPECT_EQ(readGridWidths(store, "mototyo", "tukihi,kingaku", 2), "80,120");
    writeGridWidths(store, "mototyo", "tukihi,kingaku", "90,130", 2);
    EXPECT_EQ(readGridWidths(store, "mototyo", "tukihi,kingaku", 2), "90,130");
    EXPECT_NE(readBytes(store).find(foreign + "\r\n"), std::string::npos) << "kept byte for byte";
}

} // namespace
} // namespace tobira
