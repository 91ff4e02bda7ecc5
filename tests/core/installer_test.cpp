/*
 * Checks the installer. It reads a medium's application folders and Shortcut.ini into
 * InstallSettings, works out the target folder, and copies the program folder into the target by
 * calendar day, obeying an exclusion list and the dictionary version. It also makes settings files
 * writable, writes desktop launchers, and enciphers and reads the exclusion list, including
 * through the separate tool. Install gives each copy test a fresh program folder and target inside
 * one temporary folder, and it collects failure messages through report.failed.
 */
#include "foundation/text.h"
#include "installer/exclusion_list.h"
#include "installer/install_settings.h"
#include "installer/install_steps.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <spawn.h>
#include <sys/wait.h>

using namespace tobira;
using namespace tobira::installer;
using namespace tobira::testing;
namespace fs = std::filesystem;

namespace {

// Two hex digits at a time become one byte. A lone final digit is ignored, and std::stoi throws on
// a pair that is not hex.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// A file written with a last-write time at noon, local time, on the given day.
void writeOnDay(const fs::path& file, std::string_view bytes, int yyyymmdd, int hour = 12) {
    writeBytes(file, bytes);
    std::tm local{};
    local.tm_year = yyyymmdd / 10000 - 1900;
    local.tm_mon = yyyymmdd / 100 % 100 - 1;
    local.tm_mday = yyyymmdd % 100;
    local.tm_hour = hour;
    // -1 lets mktime decide whether daylight saving applies on that day, so the stored time is the
    // asked-for local hour.
    local.tm_isdst = -1;
    const auto system = std::chrono::system_clock::from_time_t(std::mktime(&local));
    // from_sys turns the system time into the file clock that last_write_time takes.
    fs::last_write_time(file, std::chrono::file_clock::from_sys(system));
}

// Members are set up in declaration order, so folder exists before program and target are built
// from it. Only program is created; the install itself makes target.
struct Install {
    TempFolder folder;
    fs::path program = folder / "medium/cashbook/Program";
    fs::path target = folder / "home/tobira";
    InstallReport report;
    std::vector<std::string> failures;
    Install() {
        fs::create_directories(program);
        report.failed = [this](const std::string& message) { failures.push_back(message); };
    }
    void run(const ExclusionList& excluded = {}) { installProgram(program, target, excluded, report); }
};

} // namespace

TEST(LauncherTest, ApplicationFoldersSortIgnoringCaseAndKeepWholeNames) {
    TempFolder medium;
    for (const char* name : {"b", "A", "c", "名前, \"引用\" 付き", ".hidden"})
        writeBytes(medium / name / "Shortcut.ini", "[AppPh]\r\n");
    fs::create_directories(medium / "NoSettings");
    writeBytes(medium / "Shortcut.ini", "not a folder");
    EXPECT_EQ(applicationFolders(medium.path()),
              (std::vector<std::string>{"A", "b", "c", "名前, \"引用\" 付き"}));

    TempFolder empty;
    fs::create_directories(empty / "Program");
    EXPECT_TRUE(applicationFolders(empty.path()).empty());
}

TEST(LauncherTest, ShortcutIniEdgeCases) {
    struct Case {
        const char* name;
        const char* text;
        const char* standardFolder;
        const char* subPath;
        std::array<bool, 3> shown;
        bool custom;
        const char* agreement;
    };
    // The shown array runs desktop, start menu, program group, and only ChkBox=1 under that exact
    // key ticks a place. Key 0 of [AppPh] is the standard folder and also begins the sub path;
    // later keys join with '/', and a line without '=' is a value. After [END] a second [AppPh] is
    // ignored, while [カスタム] and the licence still count. The agreement is the text after a licence
    // header in any case, with leading empty lines dropped and CRLF ends. Without such a header it
    // is the whole file.
    const Case cases[] = {
        {"place check boxes", "[スタートメニュー]\nChkBox=1\n[デスクトップ]\nChkBox=0\n[END]\n",
         "", "", {false, true, false}, false, "[スタートメニュー]\r\nChkBox=1\r\n[デスクトップ]\r\nChkBox=0\r\n[END]"},
        {"unknown header keeps the section", "[AppPh]\n1=a\n[unknown]\n2=b\n[END]\n[lisence]\nL",
         "", "a/b", {}, false, "L"},
        {"key 0 is folder and first part", "[AppPh]\n0=D:\\apps\n1=sub\n[lisence]\nL",
         "D:\\apps", "D:\\apps/sub", {}, false, "L"},
        {"custom after END", "[AppPh]\n1=x\n[END]\n[カスタム]\nSET=1\n[lisence]\nL", "", "x", {}, true, "L"},
        {"licence header any case, leading empty lines gone",
         "[AppPh]\n1=x\n[LISENCE]\n\n\n本文\n\n二行目", "", "x", {}, false, "本文\r\n\r\n二行目"},
        {"no licence header: the whole file", "\n[AppPh]\n1=x\n", "", "x", {}, false, "[AppPh]\r\n1=x"},
        {"header case ignored, lines after END ignored", "[appph]\n1=x\n[END]\n[AppPh]\n2=y\n[lisence]\nL",
         "", "x", {}, false, "L"},
        {"line without = is a value", "[AppPh]\ntobira\n[lisence]\nL", "", "tobira", {}, false, "L"},
        {"ChkBox is case-sensitive", "[デスクトップ]\nchkbox=1\n[lisence]\nL", "", "", {}, false, "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstallSettings settings = parseInstallSettings(c.text);
        EXPECT_EQ(settings.standardFolder, c.standardFolder);
        EXPECT_EQ(settings.subPath, c.subPath);
        EXPECT_EQ(settings.placeShown, c.shown);
        EXPECT_EQ(settings.customOffered, c.custom);
        EXPECT_EQ(settings.agreementText, c.agreement);
    }
}

// The [除外一覧] section after [END] supplies listKey; without that section listKey stays empty.
TEST(LauncherTest, ListKeyIsASettingOfTheMedium) {
    EXPECT_EQ(parseInstallSettings("[AppPh]\n1=x\n[END]\n[除外一覧]\n鍵=別の鍵\n[lisence]\nL").listKey, "別の鍵");
    const InstallSettings plain = parseInstallSettings("[AppPh]\n1=x\n[END]\n[lisence]\nL");
    EXPECT_EQ(plain.listKey, "");
    EXPECT_EQ(plain.subPath, "x");
}

// The file is decoded from CP932. A missing file gives empty settings that still carry the given
// application name.
TEST(LauncherTest, ShortcutIniReadInCp932AndMissingFileLeavesSettingsEmpty) {
    TempFolder medium;
    writeBytes(medium / "app/Shortcut.ini", toCp932("[カスタム]\r\nSET=1\r\n[lisence]\r\n使用許諾\r\n"));
    const InstallSettings settings = readInstallSettings(medium / "app", "app");
    EXPECT_TRUE(settings.customOffered);
    EXPECT_EQ(settings.agreementText, "使用許諾");
    EXPECT_EQ(settings.applicationName, "app");

    const InstallSettings missing = readInstallSettings(medium / "gone", "gone");
    EXPECT_EQ(missing.agreementText, "");
    EXPECT_EQ(missing.subPath, "");
    EXPECT_FALSE(missing.customOffered);
}

// With no chosen folder the target is home plus subPath. A chosen folder replaces that whole path
// and subPath is not added; a drive letter is dropped, backslashes become slashes under home, and
// ~ is expanded. customTarget always appends subPath and tolerates a trailing slash. pathTooLong
// flags a part over 255 bytes and a path of over 4200 bytes.
TEST(InstallTargetTest, StandardAndCustomTargets) {
    const fs::path home = "/home/user";
    InstallSettings settings;
    settings.subPath = "A/B";
    EXPECT_EQ(standardTarget("", settings, home), "/home/user/A/B");
    EXPECT_EQ(standardTarget("C:\\tobira\\cashbook", settings, home), "/home/user/tobira/cashbook");
    EXPECT_EQ(standardTarget("~/apps", settings, home), "/home/user/apps");
    EXPECT_EQ(standardTarget("/opt/chosen", settings, home), "/opt/chosen");
    settings.subPath = "X/Y";
    EXPECT_EQ(customTarget("/media/usb", settings), "/media/usb/X/Y");
    EXPECT_EQ(customTarget("/media/usb/", settings), "/media/usb/X/Y");
    settings.subPath.clear();
    EXPECT_EQ(customTarget("/srv/tools", settings), "/srv/tools");

    EXPECT_FALSE(pathTooLong("/home/user/" + std::string(255, 'a')));
    EXPECT_TRUE(pathTooLong("/home/user/" + std::string(256, 'a')));
    std::string deep = "/home";
    while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
    EXPECT_TRUE(pathTooLong(deep));
}

// Only the calendar day is compared. same.txt is newer by hours on the same day and older.txt is a
// day older, so both keep the installed text. newer.txt is a day newer and cashbook is absent,
// which gives filesCopied 2. The copy keeps the delivered day.
TEST(InstallTest, CopyWhenNewerByCalendarDay) {
    Install install;
    // The same day at a later hour, an older delivered file, a newer delivered file, a new one.
    writeOnDay(install.program / "same.txt", "delivered", 20130314, 18);
    writeOnDay(install.target / "same.txt", "installed", 20130314, 8);
    writeOnDay(install.program / "older.txt", "delivered", 20130301);
    writeOnDay(install.target / "older.txt", "installed", 20130310);
    writeOnDay(install.program / "newer.txt", "delivered", 20130314);
    writeOnDay(install.target / "newer.txt", "installed", 20130313);
    writeOnDay(install.program / "cashbook", "program", 20130314);
    install.run();
    EXPECT_EQ(readBytes(install.target / "same.txt"), "installed");
    EXPECT_EQ(readBytes(install.target / "older.txt"), "installed");
    EXPECT_EQ(readBytes(install.target / "newer.txt"), "delivered");
    EXPECT_EQ(readBytes(install.target / "cashbook"), "program");
    EXPECT_EQ(dayOfFile(install.target / "newer.txt"), 20130314);
    EXPECT_EQ(install.report.filesCopied, 2);
    EXPECT_TRUE(install.failures.empty());
}

// Listed names match in any case, and an existing file whose name differs only in case blocks the
// copy. A listed file the target lacks is copied once and left alone after that. kamokudat.txt is
// not listed, so it is replaced.
TEST(InstallTest, ExcludedNamesInAnyCaseAreNeverReplaced) {
    Install install;
    writeOnDay(install.program / "zuzad.INI", "delivered", 20130314);
    writeOnDay(install.program / "tango.txt", "delivered", 20130314);
    writeOnDay(install.program / "kamokudat.txt", "delivered", 20130314);
    writeOnDay(install.target / "Zuzad.ini", "mine", 20120101);
    writeOnDay(install.target / "kamokudat.txt", "old", 20120101);
    const ExclusionList excluded = ExclusionList::fromPlainBytes(toCp932("Zuzad.ini\r\nTANGO.TXT,"));
    install.run(excluded);
    EXPECT_EQ(readBytes(install.target / "Zuzad.ini"), "mine");
    EXPECT_FALSE(fs::exists(install.target / "zuzad.INI"));
    EXPECT_EQ(readBytes(install.target / "kamokudat.txt"), "delivered");
    // A first install brings a listed file the target lacks; the next one leaves it.
    EXPECT_EQ(readBytes(install.target / "tango.txt"), "delivered");
    writeOnDay(install.target / "tango.txt", "my words", 20120101);
    install.run(excluded);
    EXPECT_EQ(readBytes(install.target / "tango.txt"), "my words");
}

// Delivered files replace or join target files at any depth, and a file only the target holds
// stays.
TEST(InstallTest, SubFolderMergedFileByFile) {
    Install install;
    writeOnDay(install.program / "印刷画像/front.jpg", "new front", 20130314);
    writeOnDay(install.program / "印刷画像/deeper/part.txt", "new part", 20130314);
    writeOnDay(install.program / "help/a.txt", "a", 20130314);
    writeOnDay(install.target / "印刷画像/front.jpg", "old front", 20120101);
    writeOnDay(install.target / "印刷画像/mine.jpg", "mine", 20120101);
    install.run();
    EXPECT_EQ(readBytes(install.target / "印刷画像/front.jpg"), "new front");
    EXPECT_EQ(readBytes(install.target / "印刷画像/mine.jpg"), "mine");
    EXPECT_EQ(readBytes(install.target / "印刷画像/deeper/part.txt"), "new part");
    EXPECT_EQ(readBytes(install.target / "help/a.txt"), "a");
}

// The dic folder is judged by the hizuke date in ver.ini, not by file days, so the older delivered
// words.dat still replaces the installed one unless the dates are equal. An earlier or unreadable
// installed date deletes the folder first, and extra.dat goes. With no installed ver.ini the files
// are copied over and extra.dat stays.
TEST(InstallTest, DictionaryByVersionDay) {
    struct Case {
        const char* name;
        const char* installedVer; // null: the installed dic has no ver.ini
        bool replaced;            // the installed words were replaced by the delivered ones
        bool extraKept;           // a file only the installed dic held is still there
    };
    const Case cases[] = {
        {"earlier: deleted and replaced", "[郵便番号]\r\nhizuke=2012/01/01\r\n", true, false},
        {"equal: nothing happens", "[郵便番号]\r\nhizuke=2013/03/14\r\n", false, true},
        {"no ver.ini: copied over without a delete", nullptr, true, true},
        {"unreadable value counts as 0: replaced", "[郵便番号]\r\nhizuke=\r\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install install;
        writeBytes(install.program / "dic/ver.ini", toCp932("[郵便番号]\r\nhizuke=2013/03/14\r\n"));
        writeOnDay(install.program / "dic/words.dat", "delivered", 20110101);
        writeOnDay(install.target / "dic/words.dat", "installed", 20130101);
        writeBytes(install.target / "dic/extra.dat", "extra");
        if (c.installedVer) writeBytes(install.target / "dic/ver.ini", toCp932(c.installedVer));
        install.run();
        EXPECT_EQ(readBytes(install.target / "dic/words.dat"), c.replaced ? "delivered" : "installed");
        EXPECT_EQ(fs::exists(install.target / "dic/extra.dat"), c.extraKept);
    }
}

TEST(InstallTest, EmptyProgramFolderCopiesNothing) {
    Install install;
    // target is made here so that is_empty has a folder to check.
    fs::create_directories(install.target);
    install.run();
    EXPECT_TRUE(fs::is_empty(install.target));
    EXPECT_EQ(install.report.filesCopied, 0);
}

// A link to a file and a link to a folder outside the target are both refused rather than
// followed. Each refusal counts as not copied and is reported, 2 in all.
TEST(InstallTest, NeverWritesThroughALinkOutOfTheTarget) {
    Install install;
    TempFolder elsewhere;
    writeOnDay(elsewhere / "victim.txt", "untouched", 20000101);
    fs::create_directories(elsewhere / "outside");
    writeOnDay(install.program / "victim.txt", "delivered", 20130314);
    writeOnDay(install.program / "sub/file.txt", "delivered", 20130314);
    fs::create_directories(install.target);
    fs::create_symlink(elsewhere / "victim.txt", install.target / "victim.txt");
    fs::create_symlink(elsewhere / "outside", install.target / "sub");
    install.run();
    EXPECT_EQ(readBytes(elsewhere / "victim.txt"), "untouched");
    EXPECT_FALSE(fs::exists(elsewhere / "outside/file.txt"));
    EXPECT_EQ(install.report.filesNotCopied, 2);
    EXPECT_EQ(install.failures.size(), 2u);
}

TEST(InstallTest, FailedCopyIsReportedAndTheInstallGoesOn) {
    Install install;
    writeOnDay(install.program / "a.txt", "a", 20130314);
    writeOnDay(install.program / "b.txt", "b", 20130314);
    fs::create_directories(install.target / "a.txt"); // a folder where the file should go
    install.run();
    EXPECT_EQ(install.report.filesNotCopied, 1);
    ASSERT_EQ(install.failures.size(), 1u);
    EXPECT_EQ(install.failures[0], "a.txt をコピーできませんでした");
    EXPECT_EQ(readBytes(install.target / "b.txt"), "b");
}

// Every file starts owner-read only. Zuzad.ini, data.DAT and tango.txt at the top level gain owner
// write, while program and sub/inner.ini do not.
TEST(InstallTest, SettingsFilesMadeWritableAtTheTopLevelOnly) {
    TempFolder target;
    for (const char* name : {"Zuzad.ini", "data.DAT", "tango.txt", "program", "sub/inner.ini"}) {
        writeBytes(target / name, "x");
        fs::permissions(target / name, fs::perms::owner_read);
    }
    makeSettingsWritable(target.path());
    const auto writable = [&](const char* name) {
        return (fs::status(target / name).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    EXPECT_TRUE(writable("Zuzad.ini"));
    EXPECT_TRUE(writable("data.DAT"));
    EXPECT_TRUE(writable("tango.txt"));
    EXPECT_FALSE(writable("program"));
    EXPECT_FALSE(writable("sub/inner.ini"));
}

// Only ticked places are written, and a ShortCut line after an empty line is not used. In [プログラム]
// the numbered keys give the subfolder とびら/帳簿, and the entries with a ".." name or target are
// skipped, so two files are written. Each launcher has a quoted Exec, Path set to the target, and
// owner execute.
TEST(ShortcutTest, LaunchersInTickedPlaces) {
    TempFolder home;
    const fs::path target = home / "tobira";
    const ShortcutPlaces places = userShortcutPlaces(home / "Desktop", home.path(), home / "data");
    const std::string ini = "[デスクトップ]\nChkBox=1\nShortCut=とびら,cashbook\n\nShortCut=after empty,cashbook\n"
                            "[スタートメニュー]\nShortCut=とびら,cashbook\n\n"
                            "[プログラム]\n1=とびら\n2=帳簿\nShortCut=帳簿,cashbook\nShortCut=../escape,cashbook\n"
                            "ShortCut=outside,../../bin/sh\n";
    const auto written = addShortcuts(ini, target, {false, true, true}, places);
    EXPECT_FALSE(fs::exists(home / "Desktop/とびら.desktop")) << "unticked";
    EXPECT_EQ(written, (std::vector<fs::path>{home / "data/applications/とびら.desktop",
                                              home / "data/applications/とびら/帳簿/帳簿.desktop"}));
    const std::string entry = readBytes(home / "data/applications/とびら.desktop");
    EXPECT_NE(entry.find("Name=とびら\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"" + (target / "cashbook").string() + "\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Path=" + target.string() + "\n"), std::string::npos);
    EXPECT_EQ(fs::status(written[0]).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    const auto desktop = addShortcuts(ini, target, {true, false, false}, places);
    EXPECT_EQ(desktop, std::vector<fs::path>{home / "Desktop/とびら.desktop"}) << "not the one after the empty line";
}

// Inside the quoted Exec value, $ and " get a backslash, which the value's own escaping doubles,
// and % becomes %%.
TEST(ShortcutTest, ExecQuotesSpecialCharacters) {
    const std::string entry = desktopEntry("a", "/home/u/my $dir/\"x\"/100%", "/home/u", "");
    EXPECT_NE(entry.find("Exec=\"/home/u/my \\\\$dir/\\\\\"x\\\\\"/100%%\"\n"), std::string::npos) << entry;
}

// A fixed pair is checked both ways. The round trips cover empty text, part of a block, exactly
// one 8-byte block and tails after whole blocks. Texts that differ only in their first block give
// different tails, so the tail is not enciphered on its own.
TEST(ExclusionListTest, DecipherKnownVectorAndRoundTrip) {
    const std::string plain = fromHex("3044ED6E45A496F5F635A2EB3D1A5DD6CB1D09822DBDF560C2B858A191F981B1");
    const std::string cipher = fromHex("1971cacd2b9c8529da8147b7ebce16c6910e1dc840123e3570edbc964c13d0b8");
    EXPECT_EQ(blowfishEncipher("TCipher_Blowfish", plain), cipher);
    EXPECT_EQ(blowfishDecipher("TCipher_Blowfish", cipher), plain);
    for (size_t length : {0, 1, 7, 8, 13, 100}) {
        const std::string text(length, 'z');
        EXPECT_EQ(blowfishDecipher(kDefaultListKey, blowfishEncipher(kDefaultListKey, text)), text);
    }
    // The tail bytes depend on the whole blocks before them.
    EXPECT_NE(blowfishEncipher("k", "12345678abc").substr(8), blowfishEncipher("k", "87654321abc").substr(8));
}

// The plain list may be CP932, UTF-8 with a BOM, or UTF-16 in the byte order its BOM gives. Names
// split at commas and line ends, and empty names are dropped. Reading with another key throws
// nothing but does not exclude Zuzad.ini, while a missing file throws ExclusionListError.
TEST(ExclusionListTest, TextEncodingsAndWrongKey) {
    const std::string utf16le = std::string("\xFF\xFE", 2) + std::string("a\0,\0B\0\r\0\n\0c\0", 12);
    const std::string utf16be = std::string("\xFE\xFF", 2) + std::string("\0a\0,\0B", 6);
    struct Case { const char* name; std::string bytes; std::vector<std::string> names; };
    const Case cases[] = {
        {"CP932 lines and commas", toCp932("Zuzad.ini,tango.txt\r\n設定.dat"), {"Zuzad.ini", "tango.txt", "設定.dat"}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" "設定.dat,", {"設定.dat"}},
        {"UTF-16 LE", utf16le, {"a", "B", "c"}},
        {"UTF-16 BE", utf16be, {"a", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExclusionList::fromPlainBytes(c.bytes).names(), c.names);
    }

    TempFolder folder;
    writeBytes(folder / "setupteigi.dat", blowfishEncipher(kDefaultListKey, "Zuzad.ini,"));
    EXPECT_TRUE(ExclusionList::read(folder / "setupteigi.dat", kDefaultListKey).excludes("ZUZAD.INI"));
    EXPECT_FALSE(ExclusionList::read(folder / "setupteigi.dat", "other").excludes("Zuzad.ini"));
    EXPECT_THROW(ExclusionList::read(folder / "missing.dat", kDefaultListKey), ExclusionListError);
}

// The tool is run with --key, the key, the input and the output, using the test's environment, and
// it must exit with status 0. Its output must differ from the plain file and read back with the
// same key to the two names.
TEST(ExclusionListTest, ToolEnciphersWhatTheInstallReads) {
    TempFolder folder;
    writeBytes(folder / "plain.txt", toCp932("Zuzad.ini\r\ntango.txt\r\n"));
    const std::string tool = EXCLUSION_TOOL;
    const std::string in = (folder / "plain.txt").string(), out = (folder / "setupteigi.dat").string();
    char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("--key"), const_cast<char*>("鍵"),
                    const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(readBytes(folder / "setupteigi.dat"), readBytes(folder / "plain.txt"));
    const ExclusionList list = ExclusionList::read(folder / "setupteigi.dat", "鍵");
    EXPECT_EQ(list.names(), (std::vector<std::string>{"Zuzad.ini", "tango.txt"}));
}
