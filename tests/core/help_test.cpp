/*
 * Checks the help reader. parseHelpText splits CP932 help text into major sections (■ lines) and
 * minor sections (◆ lines) with their body text, and readHelpFile loads that text from disk.
 * helpTopicOf maps each window to a heading. HelpContentsGrid lays the sections out as a
 * two-column table and builds the text said on focus and on each cursor move. Test text is written
 * in UTF-8 and goes through toCp932 first; the parsed text compares equal to UTF-8 literals.
 */
#include "foundation/text.h"
#include "help/help_contents.h"
#include "help/help_text.h"
#include "help/help_topics.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tobira {
namespace {

// The help text as a user writes it (UTF-8 here), in CP932 as it is stored.
HelpContents parse(std::string_view utf8) { return parseHelpText(toCp932(utf8)); }

std::vector<std::string> majorNames(const HelpContents& contents) {
    std::vector<std::string> names;
    for (const HelpMajorSection& major : contents.majors) names.push_back(major.name);
    return names;
}

std::vector<std::string> minorTitles(const HelpContents& contents) {
    std::vector<std::string> titles;
    for (const HelpMinorSection& minor : contents.minors) titles.push_back(minor.title);
    return titles;
}

using Names = std::vector<std::string>;

// The first line is the title and is never parsed, and text before the first ■ belongs to no
// section. A ■ name loses its surrounding blanks, while a ◆ title keeps the blank after the mark,
// giving " 起動". ● lines and empty lines are dropped, and the remaining body lines are joined with
// CRLF. A minor's major field is the index of the ■ section above it.
TEST(HelpText, LineKindsAndWhereTextGoes) {
    const HelpContents contents = parse(
        "とびらの白色申告 ヘルプ\r\n"
        "見出しの前の文\r\n"
        "■  はじめに  \r\n"
        "大目次の文\r\n"
        "● 書き手へのメモ\r\n"
        "\r\n"
        "◆ 起動\r\n"
        "一段落目\r\n"
        "\r\n"
        "\r\n"
        "二段落目\r\n"
        "◆終了\n" // a bare LF ends a line too
        "■見出しだけ\r\n"
        "小目次のない大目次の文\r\n"
        "■現金出納帳\r\n"
        "◆キー\r\n"
        "F2 追加");
    EXPECT_EQ(majorNames(contents), (Names{"はじめに", "見出しだけ", "現金出納帳"}));
    EXPECT_EQ(minorTitles(contents), (Names{" 起動", "終了", "キー"})) << "a minor title keeps its blank";
    EXPECT_EQ(contents.majors[0].text, "大目次の文") << "text before the first minor heading; no ● line, no text before it";
    EXPECT_EQ(contents.minors[0].text, "一段落目\r\n二段落目") << "empty lines are dropped";
    EXPECT_EQ(contents.minors[1].text, "");
    EXPECT_EQ(contents.majors[1].text, "小目次のない大目次の文");
    EXPECT_EQ(contents.minors[2].text, "F2 追加") << "the last line needs no line end";
    EXPECT_EQ(contents.minors[0].major, 0);
    EXPECT_EQ(contents.minors[2].major, 2);
    EXPECT_FALSE(contents.hadInvalidBytes);
}

// A ■ on the first line is taken as the title. A ◆ before any ■ is dropped together with its text,
// and the loop checks that the text 迷子 never reaches a kept minor.
TEST(HelpText, FilesWithoutAUsableSection) {
    struct Case {
        const char* name;
        const char* text;
        Names majors;
        Names minors;
    };
    const Case cases[] = {
        {"empty file", "", {}, {}},
        {"title only", "ヘルプ\r\n", {}, {}},
        {"a heading on the first line is never read", "■はじめに\r\n◆起動\r\n文\r\n", {}, {}},
        {"minor headings before any major heading belong nowhere",
         "題\r\n◆迷子\r\n迷子の文\r\n■はじめに\r\n◆起動\r\n", {"はじめに"}, {"起動"}},
        {"major headings without minor ones", "題\r\n■一\r\n文\r\n■二\r\n", {"一", "二"}, {}},
    };
    for (const Case& c : cases) {
        const HelpContents contents = parse(c.text);
        EXPECT_EQ(majorNames(contents), c.majors) << c.name;
        EXPECT_EQ(minorTitles(contents), c.minors) << c.name;
        for (const HelpMinorSection& minor : contents.minors)
            EXPECT_EQ(minor.text.find("迷子"), std::string::npos) << c.name;
    }
}

// The line alternates one-byte and two-byte CP932 characters, 25000 of each and 75000 bytes in
// all. It must come back whole, joined to the next line by CRLF.
TEST(HelpText, VeryLongLineIsKeptWhole) {
    std::string line;
    for (int i = 0; i < 50000; ++i) line += i % 2 ? "あ" : "a";
    const HelpContents contents = parse("題\r\n■長い\r\n◆一行\r\n" + line + "\r\n次の行\r\n");
    ASSERT_EQ(contents.minors.size(), 1u);
    EXPECT_EQ(contents.minors[0].text, line + "\r\n次の行");
}

// The bad bytes set hadInvalidBytes, and U+FFFD, written as EF BF BD in UTF-8, appears in their
// place. "ab" before them and "ef" after them survive, and the next section parses as usual.
TEST(HelpText, BytesThatAreNotCp932AreMarkedAndTheRestIsKept) {
    // 0x82 0x20: a lead byte without its trail byte; 0xFF: no character at all.
    const std::string bytes = toCp932("題\r\n■はじめに\r\n◆壊れた行\r\n") + "ab\x82 cd\xFF" + toCp932("ef\r\n◆次\r\n文\r\n");
    const HelpContents contents = parseHelpText(bytes);
    EXPECT_TRUE(contents.hadInvalidBytes);
    EXPECT_EQ(minorTitles(contents), (Names{"壊れた行", "次"}));
    const std::string& broken = contents.minors[0].text;
    EXPECT_EQ(broken.substr(0, 2), "ab");
    EXPECT_NE(broken.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD stands for the bad bytes";
    EXPECT_EQ(broken.substr(broken.size() - 2), "ef");
    EXPECT_EQ(contents.minors[1].text, "文");
}

// A missing file throws std::runtime_error rather than giving empty contents.
TEST(HelpText, ReadsTheFileAndReportsAMissingOne) {
    testing::TempFolder home;
    testing::writeBytes(home / "sinkokuhelp_w.txt", toCp932("題\r\n■一\r\n◆二\r\n三\r\n"));
    const HelpContents contents = readHelpFile(home / "sinkokuhelp_w.txt");
    EXPECT_EQ(minorTitles(contents), (Names{"二"}));
    EXPECT_THROW(readHelpFile(home / "none.txt"), std::runtime_error);
}

// F1 in each window opens the shipped manual where it describes that window: a heading renamed
// in the manual, or a window given a heading that is not there, would open it at the top.
TEST(HelpTopics, EveryWindowsHeadingStandsInTheShippedManual) {
    // TOBIRA_SOURCE_DIR is joined to the literal, so the manual in the source tree is read. Each
    // window class, and for OneFieldInputDialog each caption, must map to a non-empty heading
    // found among the major names or the minor titles. The namespaced class name must map too, and
    // an unknown class gives "".
    const HelpContents manual = readHelpFile(TOBIRA_SOURCE_DIR "/data/sinkokuhelp_w.txt");
    const Names chapters = majorNames(manual);
    const Names sections = minorTitles(manual);
    const std::pair<const char*, const char*> windows[] = {
        {"MainMenuWindow", ""},          {"CashBookWindow", ""},
        {"EntryFormWindow", ""},         {"OneFieldInputDialog", "日にち指定ジャンプ"},
        {"OneFieldInputDialog", "科目設定"}, {"AccountItemsWindow", ""},
        {"OpeningBalancesWindow", ""},   {"SettlementWindow", ""},
        {"BackupWindow", ""},            {"RestoreWindow", ""},
        {"PrintPreviewWindow", ""},      {"FileChooserDialog", ""},
        {"StatementImportWindow", ""},   {"ContactMailWindow", ""},
        {"NetworkWaitDialog", ""},       {"InstallWizard", ""},
        {"tobira::CashBookWindow", ""},
    };
    for (const auto& [windowClass, caption] : windows) {
        SCOPED_TRACE(windowClass);
        const std::string heading(helpTopicOf(windowClass, caption));
        ASSERT_FALSE(heading.empty());
        EXPECT_TRUE(std::count(chapters.begin(), chapters.end(), heading) +
                        std::count(sections.begin(), sections.end(), heading) > 0)
            << heading;
    }
    EXPECT_EQ(helpTopicOf("SomeNewWindow", ""), "");
}

// Majors A (two minors), B (none: no row), C (one minor).
class HelpContentsReading : public ::testing::Test {
protected:
    // text is declared before grid, so it is parsed before grid is built from it.
    HelpContentsReading()
        : text(parse("題\r\n■A\r\nAの文\r\n◆a1\r\na1の文\r\n◆a2\r\na2の文\r\n■B\r\nBの文\r\n■C\r\n◆c1\r\nc1の文\r\n")),
          grid(text) {}
    HelpContents text;
    HelpContentsGrid grid;
};

// Rows are minor sections, 3 here. Groups cover only majors that have minors, so B is skipped and
// the second group starts at row 2 with major index 2. Column 0 shows the major text of the row's
// group and column 1 the minor text; C has no text before c1, so cell (2,0) is empty.
TEST_F(HelpContentsReading, RowsGroupsAndTheTextShown) {
    ASSERT_EQ(grid.rows(), 3);
    ASSERT_EQ(grid.groups().size(), 2u);
    EXPECT_EQ(grid.groups()[0].firstRow, 0);
    EXPECT_EQ(grid.groups()[0].rowCount, 2);
    EXPECT_EQ(grid.groups()[1].firstRow, 2);
    EXPECT_EQ(grid.groups()[1].major, 2) << "B has no row";
    EXPECT_EQ(grid.sectionText(1, 0), "Aの文");
    EXPECT_EQ(grid.sectionText(1, 1), "a2の文");
    EXPECT_EQ(grid.sectionText(2, 0), "");
    EXPECT_EQ(grid.sectionText(2, 1), "c1の文");
    EXPECT_EQ(grid.openingText(), "ヘルプ 大目次　A");
    EXPECT_EQ(grid.focusText(2, 0), "大目次　C");
    EXPECT_EQ(grid.focusText(2, 1), "小目次　c1");
}

// In column 1, Up and Down move one row and add the major name only when the group changes. In
// column 0 they jump to the first row of the next or previous group. Up from row 1 stays on row 1,
// because A is already the first group. At an edge the cursor stays put and an edge word comes
// first. Left and Right join the column word and the cell with an ASCII space, where Up and Down
// use a full-width one.
TEST_F(HelpContentsReading, MovesAndWhatTheySay) {
    struct Case {
        const char* key;
        int row, column;
        int toRow, toColumn;
        const char* said;
    };
    const Case cases[] = {
        // Column 1: row by row; the major name only when another major section begins.
        {"Down", 0, 1, 1, 1, "a2"},
        {"Down", 1, 1, 2, 1, "大目次　C c1"},
        {"Down", 2, 1, 2, 1, "ｼﾀﾊｼ 小目次　c1"},
        {"Up", 2, 1, 1, 1, "大目次　A a2"},
        {"Up", 0, 1, 0, 1, "ｳｴﾊｼ 小目次　a1"},
        // Column 0: one merged cell per major section, each name said once.
        {"Down", 0, 0, 2, 0, "大目次　C"},
        {"Down", 1, 0, 2, 0, "大目次　C"},
        {"Down", 2, 0, 2, 0, "ｼﾀﾊｼ 大目次　C"},
        {"Up", 2, 0, 0, 0, "大目次　A"},
        {"Up", 1, 0, 1, 0, "ｳｴﾊｼ 大目次　A"},
        // Left and Right: the column word and the cell.
        {"Left", 1, 1, 1, 0, "大目次 A"},
        {"Left", 1, 0, 1, 0, "ﾋﾀﾞﾘﾊｼ 大目次 A"},
        {"Right", 1, 0, 1, 1, "小目次 a2"},
        {"Right", 2, 1, 2, 1, "ﾐｷﾞﾊｼ 小目次 c1"},
    };
    for (const Case& c : cases) {
        const std::string key = c.key;
        const HelpMove move = key == "Up" || key == "Down" ? grid.upDown(c.row, c.column, key == "Up")
                                                           : grid.leftRight(c.row, c.column, key == "Left");
        const std::string where = key + " from " + std::to_string(c.row) + "," + std::to_string(c.column);
        EXPECT_EQ(move.row, c.toRow) << where;
        EXPECT_EQ(move.column, c.toColumn) << where;
        EXPECT_EQ(move.text, c.said) << where;
    }
}

// A file whose only major section has no minor gives a grid with no rows. Every read-out then says
// there are no contents, and sectionText gives "" even for (0,0).
TEST(HelpContentsEmpty, SaysThereIsNothingToRead) {
    const HelpContents text = parse("題\r\n■見出しだけ\r\n文\r\n");
    const HelpContentsGrid grid(text);
    EXPECT_TRUE(grid.empty());
    EXPECT_TRUE(grid.groups().empty());
    EXPECT_EQ(grid.openingText(), "ヘルプ 目次がありません");
    EXPECT_EQ(grid.upDown(0, 0, false).text, "目次がありません");
    EXPECT_EQ(grid.leftRight(0, 0, true).text, "目次がありません");
    EXPECT_EQ(grid.sectionText(0, 0), "");
}

} // namespace
} // namespace tobira
