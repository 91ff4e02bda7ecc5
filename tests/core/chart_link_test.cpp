// The chart link at start: the patient-chart database, generated for each case, read strictly
// read-only; the year's chart-sales entries replaced by daily totals per patient name in one
// transaction, or left as they were with the reason in words naming the chart folder.
#include "chartlink/chart_database.h"
#include "chartlink/sample_chart.h"
#include "chartlink/treatment_import.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "store/control_row.h"
#include "support/as_ordinary_user.h"
#include "support/child_process.h"
#include "support/year_fixture.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace tobira {
namespace {

using testing::AsOrdinaryUser;
using testing::ChildProcess;
using testing::lockHelperPath;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using testing::YearFixture;
namespace fs = std::filesystem;

constexpr const char* kPassword = "kqxwnpl";

// Every file of a folder with its bytes and modification time.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // A sorted map, so two snapshots are equal only when the same file names hold the same bytes
    // and times, whatever order the directory listing gives.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat status {};
        ::stat(entry.path().c_str(), &status);
        // The bytes and the nanosecond modification time are joined into one string, so a file
        // rewritten with identical bytes still differs from its earlier snapshot by its time part.
        files[entry.path().filename().string()] = readBytes(entry.path()) + "@" +
                                                  std::to_string(status.st_mtim.tv_sec) + "." +
                                                  std::to_string(status.st_mtim.tv_nsec);
    }
    return files;
}

// An entry as the checks compare it.
struct Entry {
    // A yyyymmdd integer, for example 20080305.
    int date = 0;
    std::string description;
    std::int64_t amount = 0;
    // The registration day (Tourokubi) as yyyymmdd; chartSalesEntries also checks that it equals
    // the update day.
    int registered = 0;
    // The defaulted equality compares all four members, which the EXPECT_EQ on whole vectors of
    // entries relies on.
    friend bool operator==(const Entry&, const Entry&) = default;
    // Lets gtest print the entries of a failed vector comparison readably.
    friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
        return out << e.date << " " << e.description << " " << e.amount << " (" << e.registered
                   << ")";
    }
};

// Only the id and the name are set; the remaining two members stay empty and zero. A nullopt name
// stands for a patient without a name, whose takings the cases expect under an empty description.
ChartPatient patient(int id, std::optional<std::string> name) {
    return {id, std::move(name), {}, 0};
}
// fee2 and fee3 default to absent, so most cases give one fee. An absent fee counts as zero in a
// day's total: 3000, none and 500 give 3500.
ChartTreatment treatment(int patient, int date, std::optional<std::int64_t> fee1,
                         std::optional<std::int64_t> fee2 = {},
                         std::optional<std::int64_t> fee3 = {}) {
    return {patient, date, fee1, fee2, fee3};
}

// A practice's year with a chart folder in its home: a sale and one earlier import on record.
class ChartYear {
  public:
    // With closedYear the years are 2008 and 2009, the newest; otherwise 2008 alone.
    explicit ChartYear(bool closedYear = false)
        : year(closedYear ? std::initializer_list<int>{2008, 2009}
                          : std::initializer_list<int>{2008}) {
        // Item ids are looked up by account name; cash is the debit side that chartSalesEntries
        // expects on every chart-sales row.
        cash = year.item("現金");
        sales = year.item("売上");
        chartSales = year.store.accounts().chartSalesItemId();
        // The one non-chart entry. otherEntries must still count exactly one row after every case.
        year.addEntry(20080110, cash, sales, 1000, "店頭売上");
        // The earlier import, equal to kPrevious. It is what a case expects whenever the import
        // fails, is skipped or is off.
        year.addEntry(20080201, cash, chartSales, 7000, "前回の取り込み");
        // The chart folder is kartedat in the year's home, opened with kPassword, the same folder
        // and password readChartSettings gives with no settings.
        settings = {year.home / "kartedat", kPassword};
    }

    // Opens the selected period in a store of its own, as the next start does.
    void reopen(int period) {
        // A new store on the same paths and password, so each start reads the control row and the
        // caches from disk, not from a store that is already open.
        store = std::make_unique<YearStore>(year.paths, kPassword);
        store->selectPeriod(period);
        store->openSelectedYear();
        store->readControlRow();
        store->loadCaches();
    }
    // Uses the fixture's own store until reopen has run once, so the setup before the first start
    // can write through it.
    YearStore& current() { return store ? *store : year.store; }

    std::vector<Entry> chartSalesEntries() {
        std::vector<Entry> entries;
        // Only live rows (PASSWORDCHK=0) credited to the chart-sales item, in idNo order. The
        // expected vectors therefore list entries in the order the import inserted them.
        Statement rows = current().db().prepare(
            "SELECT Hizuke, Tekiyou, Kingaku, Tourokubi, Kousinbi, karikata FROM SiwakeTable"
            " WHERE kasikata=? AND PASSWORDCHK=0 ORDER BY idNo");
        rows.bind(1, chartSales);
        while (rows.step()) {
            // Columns 3 and 4 are the registration and update days. An entry written by the import
            // must carry the start day in both.
            EXPECT_EQ(rows.integer(3), rows.integer(4)) << "registered and updated on one day";
            EXPECT_EQ(rows.integer(5), cash) << "paid into cash";
            entries.push_back({static_cast<int>(rows.integer(0)), rows.text(1), rows.integer(2),
                               static_cast<int>(rows.integer(3))});
        }
        return entries;
    }
    // Counts live rows credited to anything other than chart sales. In this fixture that is only
    // the shop sale, so touching any other row moves the count away from 1.
    std::int64_t otherEntries() {
        return testing::scalar(current().db(), "SELECT count(*) FROM SiwakeTable WHERE kasikata<>" +
                                                   std::to_string(chartSales) +
                                                   " AND PASSWORDCHK=0");
    }

    YearFixture year;
    // Null until the first reopen; current() prefers it from then on.
    std::unique_ptr<YearStore> store;
    // Copied per case; OtherPasswordSet replaces its password before the start.
    ChartSettings settings;
    int cash = 0, sales = 0, chartSales = 0;
};

// How the chart folder stands at start.
enum class Chart {
    // The chart is written from the case's contents with kPassword and left alone.
    Good,
    None,             // no chart folder at all
    Locked,           // the chart program writes and holds its treatments past the busy wait
    Writing,          // the chart program is in the middle of a write it has not committed
    Damaged,          // the patients file is garbage
    Truncated,        // the treatments file lost its end
    OtherPassword,    // written with the chart program's own password
    OtherPasswordSet, // the same, with that password in [カルテ連携] パスワード
    // The patients file is removed; the treatments file stays.
    NoPatientFile,
    NoPatientTable,  // a file of the right password without the table
    NoFeeColumn,     // the treatments without num3: the reading fails after the chart opened
    UnfinishedWrite, // the chart program stopped in the middle of a commit: its journal is left
};

// The earlier import every year starts with.
const Entry kPrevious{20080201, "前回の取り込み", 7000, 20080101};

// kStartCases uses designated initialisers, which must follow this member order. A case names only
// what differs from the defaults: a good chart, link on, a writable open year, one start on
// 20080315.
struct StartCase {
    const char* name = "";
    ChartContents chart = {};
    std::vector<Entry> expected = {}; // the chart-sales entries after the start(s)
    Chart state = Chart::Good;
    // Each string must occur in the failure text. When the list is empty the failure must be
    // empty, and imported is expected unless the entries end as only kPrevious.
    std::vector<std::string> heard = {}; // in the failure's words; none when empty
    bool closedYear = false;             // 2008 opened after the update to 2009
    bool linkOn = true;
    bool readOnly = false;
    // The days of successive starts; only the last start's result is checked.
    std::vector<int> starts = {20080315};
    // The chart-link flag expected afterwards, both in memory and as stored.
    bool linkAfter = true;
    bool entryShown = true;
};

// One patient with fees 3000, none and 500 on 20080305 gives one entry of 3500, registered on the
// start day 20080315.
const ChartContents kOnePatient{{patient(1, "佐藤　花子")},
                                {treatment(1, 20080305, 3000, std::nullopt, 500)}};
const Entry kOnePatientEntry{20080305, "佐藤　花子", 3500, 20080315};

// In the second case, patients 2 and 3 share a name, so 3000 + 2500 + 300 = 5800 make one entry.
// The nameless patient 5 gives an entry with an empty description, and patient 9's takings, a
// patient absent from the patients table, appear in no entry. In the overflow case each fee fits
// in int64, but two of 5000000000000000000 sum past its maximum.
const std::vector<StartCase> kStartCases = {
    {.name = "fees 3000, null and 500 make one entry with the patient's name",
     .chart = kOnePatient,
     .expected = {kOnePatientEntry}},
    {.name =
         "two patients of one name on one day are one entry; other names apart, in reading order",
     .chart = {{patient(1, "阿部　花子"), patient(2, "佐藤　一郎"), patient(3, "佐藤　一郎"),
                patient(4, "さくら"), patient(5, std::nullopt)},
               {treatment(2, 20080401, 3000), treatment(3, 20080401, 2500, 300),
                treatment(1, 20080401, 4000), treatment(4, 20080401, 1500),
                treatment(5, 20080401, 800), treatment(2, 20080402, 3000),
                treatment(9, 20080401, 9999)}},
     .expected = {{20080401, "", 800, 20080315},
                  {20080401, "さくら", 1500, 20080315},
                  {20080401, "阿部　花子", 4000, 20080315},
                  {20080401, "佐藤　一郎", 5800, 20080315},
                  {20080402, "佐藤　一郎", 3000, 20080315}}},
    {.name = "only the period from its start to the extended end is taken",
     .chart = {{patient(1, "鈴木　誠")},
               {treatment(1, 20071231, 1000), treatment(1, 20080101, 2000),
                treatment(1, 20090228, 3000), treatment(1, 20090301, 4000)}},
     .expected = {{20080101, "鈴木　誠", 2000, 20080315}, {20090228, "鈴木　誠", 3000, 20080315}}},
    {.name = "nothing is imported in a closed period",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .closedYear = true},
    {.name = "every start gives the same entries again, registered that day",
     .chart = kOnePatient,
     .expected = {{20080305, "佐藤　花子", 3500, 20080316}},
     .starts = {20080315, 20080316}},
    {.name = "with the link off nothing is imported",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .linkOn = false,
     .linkAfter = false},
    {.name = "a locked chart keeps the old entries and says so",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::Locked,
     .heard = {"kartedat", "使用中", "前回取り込んだときのまま"}},
    {.name = "the chart program's uncommitted write is not taken, its committed takings are",
     .chart = kOnePatient,
     .expected = {kOnePatientEntry},
     .state = Chart::Writing},
    {.name = "a damaged chart keeps the old entries and says so",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::Damaged,
     .heard = {"kartedat", "UserTable.dat", "壊れています", "前回取り込んだときのまま"}},
    {.name = "a truncated chart keeps the old entries and says so",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::Truncated,
     .heard = {"kartedat", "sejyutuTable.dat", "壊れています"}},
    {.name = "a chart of another password is reported as such",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::OtherPassword,
     .heard = {"kartedat", "パスワードが違います", "［カルテ連携］パスワード"}},
    {.name = "the chart's own password in the settings opens it",
     .chart = kOnePatient,
     .expected = {kOnePatientEntry},
     .state = Chart::OtherPasswordSet},
    {.name = "a missing patients file is named",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::NoPatientFile,
     .heard = {"kartedat", "UserTable.dat", "ファイルがありません"}},
    {.name = "a patients file without its table is named",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::NoPatientTable,
     .heard = {"UserTable.dat", "表「UserTable」がありません"}},
    {.name = "a treatments table without a fee column keeps the old entries and says so",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::NoFeeColumn,
     .heard = {"num3", "表の形が違います", "前回取り込んだときのまま"}},
    {.name =
         "takings past the amount range keep the old entries: the half-done replacement is undone",
     .chart = {{patient(1, "鈴木　誠"), patient(2, "田中　恵子")},
               {treatment(1, 20080305, 5000000000000000000),
                treatment(2, 20080306, 5000000000000000000)}},
     .expected = {kPrevious},
     .heard = {"金額の合計が扱える範囲", "前回取り込んだときのまま"}},
    {.name = "no chart: the link is switched off and stored off, the entries stay",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::None,
     .linkAfter = false,
     .entryShown = false},
    {.name = "no chart in a closed year: the link stays as stored",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::None,
     .closedYear = true,
     .entryShown = false},
    {.name = "a read-only year is not imported into",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .readOnly = true},
    {.name = "no chart in a read-only year: nothing is written",
     .chart = kOnePatient,
     .expected = {kPrevious},
     .state = Chart::None,
     .readOnly = true,
     .entryShown = false},
};

// Every case runs in sequence in one test; SCOPED_TRACE labels each failure with the case's name.
TEST(ChartLinkAtStart, ImportsOrKeepsTheEntriesAndSaysWhy) {
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no file, row or setting carries over between cases.
        ChartYear books(c.closedYear);
        // Period 1 is 2008 in both layouts. With closedYear it is the older year, closed by the
        // update to 2009.
        const int period = 1;
        if (c.closedYear) {
            // The older year as it was closed: it too had its entries and its link.
            books.reopen(period);
            // The reopened older year gets the same two live entries the fixture's year starts
            // with, so the later checks hold for either layout.
            books.current().db().run("DELETE FROM SiwakeTable WHERE PASSWORDCHK=0");
            insertEntry(books.current().db(),
                        {0, 20080110, books.cash, books.sales, 1000, "店頭売上"}, 20080101);
            insertEntry(books.current().db(),
                        {0, 20080201, books.cash, books.chartSales, 7000, "前回の取り込み"},
                        20080101);
        }
        // The link flag goes into the control row before any start reads it.
        writeChartLink(books.current().db(), c.linkOn);
        const fs::path folder = books.settings.folder;
        // With Chart::None no chart folder is written at all.
        if (c.state != Chart::None) {
            const bool other =
                c.state == Chart::OtherPassword || c.state == Chart::OtherPasswordSet;
            // Both password cases write the chart under another key; only OtherPasswordSet then
            // puts that key in the settings.
            writeChartDatabase(folder, other ? "karte-no-pw" : kPassword, c.chart);
            if (c.state == Chart::OtherPasswordSet) books.settings.password = "karte-no-pw";
            if (c.state == Chart::Damaged)
                writeBytes(folder / kPatientTableFile, std::string(8192, 'x'));
            if (c.state == Chart::Truncated) {
                const std::string bytes = readBytes(folder / kTreatmentTableFile);
                // Only the first half of the treatments file is kept. The patients file stays
                // intact, so the failure must name the treatments file.
                writeBytes(folder / kTreatmentTableFile, bytes.substr(0, bytes.size() / 2));
            }
            if (c.state == Chart::NoPatientFile) fs::remove(folder / kPatientTableFile);
            if (c.state == Chart::NoPatientTable) {
                fs::remove(folder / kPatientTableFile);
                // A new patients file with the right password but holding only an unrelated table.
                // It opens, but it lacks the table the reader asks for.
                Connection maker;
                maker.run("ATTACH DATABASE ? AS chart KEY ?",
                          {(folder / kPatientTableFile).string(), kPassword});
                maker.exec("CREATE TABLE chart.Kanja (kkid INTEGER)");
            }
            if (c.state == Chart::UnfinishedWrite) {
                // A copy of the folder taken in the middle of the chart program's write, its
                // journal marked complete as a crash during the commit leaves it.
                const fs::path copy = books.year.home / "karte-copy";
                {
                    Connection writer;
                    writer.run("ATTACH DATABASE ? AS chart KEY ?",
                               {(folder / kTreatmentTableFile).string(), kPassword});
                    writer.exec("BEGIN IMMEDIATE; INSERT INTO chart.sejyutuTable (kkid, timeline,"
                                " num1) VALUES (1, 20080306, 99999)");
                    // Copied while the write transaction is open, so the copy holds the journal
                    // file next to the treatments file.
                    fs::copy(folder, copy);
                    // The rollback affects only the original folder, which is then replaced by the
                    // copy.
                    writer.exec("ROLLBACK");
                }
                fs::remove_all(folder);
                fs::rename(copy, folder);
                const fs::path journal = folder / (std::string(kTreatmentTableFile) + "-journal");
                ASSERT_TRUE(fs::exists(journal));
                // Opened for both reading and writing so the file is not truncated; only its first
                // bytes are overwritten.
                std::fstream file(journal, std::ios::binary | std::ios::in | std::ios::out);
                const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
                file.write(reinterpret_cast<const char*>(magic), sizeof magic);
            }
            if (c.state == Chart::NoFeeColumn) {
                fs::remove(folder / kTreatmentTableFile);
                // The treatments file is rebuilt with num1 and num2 but no num3, holding one row.
                // The chart opens, and reading the fees is what fails.
                Connection maker;
                maker.run("ATTACH DATABASE ? AS chart KEY ?",
                          {(folder / kTreatmentTableFile).string(), kPassword});
                maker.exec("CREATE TABLE chart.sejyutuTable (kkid INTEGER, timeline INTEGER, num1 "
                           "LARGEINT,"
                           " num2 LARGEINT); INSERT INTO chart.sejyutuTable VALUES (1, 20080305, "
                           "3000, NULL)");
            }
        }
        // Each start opens the year afresh, as the user without write permission opens it.
        auto start = [&] {
            // The guard lives only for the reopen. The year is opened without write permission,
            // while the test keeps its own rights for setup and cleanup.
            std::optional<AsOrdinaryUser> ordinary;
            if (c.readOnly) ordinary.emplace();
            books.reopen(period);
        };
        // Files 0444 and the folder 0555 before the first start, so the store must open the year
        // read-only. The folder's mode is restored at the end of the case.
        if (c.readOnly) {
            const fs::path yearFolder = books.current().yearFolder();
            for (const auto& entry : fs::directory_iterator(yearFolder))
                ::chmod(entry.path().c_str(), 0444);
            ::chmod(yearFolder.c_str(), 0555);
        }
        start();
        // Confirms the read-only setup took effect before the link is tried.
        ASSERT_EQ(books.current().readOnly(), c.readOnly);
        // Taken after the first open and before any link start, as the baseline the chart folder
        // must still match afterwards.
        const auto chartBefore =
            c.state == Chart::None ? decltype(snapshot(folder)){} : snapshot(folder);

        ChartLinkStart result;
        {
            std::optional<ChildProcess> holder;
            std::optional<Connection> writer;
            // The helper holds the treatments file until it is destroyed at the end of this block.
            // Waiting for its "locked" line makes sure the lock is held before the first start.
            if (c.state == Chart::Locked) {
                holder.emplace(std::vector<std::string>{
                    lockHelperPath(), "hold", (folder / kTreatmentTableFile).string(), kPassword});
                ASSERT_EQ(holder->readLine(), "locked");
            }
            // This connection's write stays uncommitted during the starts, so its 99999 fee must
            // not appear and the expected entry stays 3500. It is rolled back after the starts.
            if (c.state == Chart::Writing) {
                writer.emplace();
                writer->run("ATTACH DATABASE ? AS chart KEY ?",
                            {(folder / kTreatmentTableFile).string(), kPassword});
                writer->exec(
                    "BEGIN IMMEDIATE; INSERT INTO chart.sejyutuTable (kkid, timeline, num1)"
                    " VALUES (1, 20080306, 99999)");
            }
            // Each day reopens the store before starting the link, so the second start on 20080316
            // sees what the first one stored. Its entry replaces the first one's, registered on
            // the new day.
            for (int day : c.starts) {
                start();
                result = startChartLink(books.current(), books.settings, day);
            }
            if (writer) writer->exec("ROLLBACK");
        }

        EXPECT_EQ(books.chartSalesEntries(), c.expected);
        EXPECT_EQ(books.otherEntries(), 1) << "other entries are never touched";
        EXPECT_EQ(result.entryShown, c.entryShown);
        // Imported exactly when there is no failure and the entries differ from the untouched
        // kPrevious. Closed, link-off and read-only cases therefore expect false.
        EXPECT_EQ(result.imported, c.heard.empty() && c.expected != std::vector<Entry>{kPrevious});
        // The skip is reported only when a chart folder exists in a read-only year.
        EXPECT_EQ(result.readOnlySkipped, c.readOnly && c.state != Chart::None);
        for (const std::string& words : c.heard)
            EXPECT_NE(result.failure.find(words), std::string::npos)
                << words << " not in: " << result.failure;
        if (c.heard.empty()) {
            EXPECT_EQ(result.failure, "");
        } else {
            // rfind at position 0 checks that the failure text begins with the ImportFailed words.
            EXPECT_EQ(result.failure.rfind(chartlink_words::ImportFailed, 0), 0u);
        }
        // Checked in memory here, then again after rereading the control row. A switch-off that
        // was only applied, or only written, fails one of the two checks.
        EXPECT_EQ(books.current().control().chartLink, c.linkAfter);
        books.current().readControlRow();
        EXPECT_EQ(books.current().control().chartLink, c.linkAfter) << "as stored";
        // In this table only the no-chart case in a writable, open year starts with the link on
        // and ends with it off.
        EXPECT_EQ(result.switchedOff, c.linkOn && !c.linkAfter);
        if (c.state != Chart::None) {
            // Skipped with no chart, since no folder exists to compare.
            EXPECT_EQ(snapshot(folder), chartBefore)
                << "the chart is only read: no file written or added";
        }
        // Restores the folder's mode so the temporary home can be cleaned up.
        if (c.readOnly) ::chmod(books.current().yearFolder().c_str(), 0755);
    }
}

TEST(ChartLinkAtStart, NoChartSalesItemImportsNothing) {
    ChartYear books;
    writeChartDatabase(books.settings.folder, kPassword, kOnePatient);
    writeChartLink(books.year.db(), true);
    // With KarteUriageChk cleared on every account, the reopened store finds no chart-sales item.
    // chartSales keeps the id read in the constructor, so kPrevious can still be found afterwards.
    books.year.db().run("UPDATE KamokuTable SET KarteUriageChk=0");
    books.reopen(1);
    const ChartLinkStart result = startChartLink(books.current(), books.settings, 20080315);
    EXPECT_NE(result.failure.find("治療費売上の科目がない"), std::string::npos) << result.failure;
    EXPECT_EQ(books.chartSalesEntries(), std::vector<Entry>{kPrevious});
}

TEST(ChartLinkAtStart, ABusyYearKeepsItsEntries) {
    ChartYear books;
    writeChartDatabase(books.settings.folder, kPassword, kOnePatient);
    writeChartLink(books.year.db(), true);
    books.reopen(1);
    // A helper process holds the year's entry table file, with the extra argument "reserved",
    // while the link starts. The empty line is sent before the entries are checked.
    ChildProcess other({lockHelperPath(), "hold",
                        (books.current().yearFolder() / kEntryTableFile).string(), kPassword,
                        "reserved"});
    ASSERT_EQ(other.readLine(), "locked");
    const ChartLinkStart result = startChartLink(books.current(), books.settings, 20080315);
    EXPECT_NE(result.failure.find("使用中"), std::string::npos) << result.failure;
    other.send("");
    EXPECT_EQ(books.chartSalesEntries(), std::vector<Entry>{kPrevious});
}

TEST(ChartLinkSettings, FolderAndPasswordFollowTheSettings) {
    TempFolder home;
    // Both program paths are the temporary home, so the default chart folder is home/kartedat.
    const ProgramPaths paths{home.path(), home.path()};
    ChartSettings settings = readChartSettings(paths);
    EXPECT_EQ(settings.folder, home / "kartedat");
    EXPECT_EQ(settings.password, kPassword) << "the table password's default";
    // A table password in the settings file becomes the chart password too, until a chart password
    // of its own is set.
    writeSetting(paths.zuzadIni(), zuzad::TablePassword, "own-table-pw");
    EXPECT_EQ(readChartSettings(paths).password, "own-table-pw") << "the table password";
    writeSetting(paths.zuzadIni(), zuzad::ChartPassword, "karte-pw");
    writeSetting(paths.zuzadIni(), zuzad::ChartFolder, "charts/karte");
    settings = readChartSettings(paths);
    EXPECT_EQ(settings.password, "karte-pw");
    // A relative folder setting is joined to the home folder; the absolute one that follows is
    // used as it stands.
    EXPECT_EQ(settings.folder, home / "charts/karte") << "a relative folder is in the home folder";
    writeSetting(paths.zuzadIni(), zuzad::ChartFolder, "/srv/karte");
    EXPECT_EQ(readChartSettings(paths).folder, fs::path("/srv/karte"));
}

TEST(ChartDatabaseReading, ColumnsItLacksAreNamed) {
    TempFolder home;
    const fs::path folder = home / "kartedat";
    writeChartDatabase(folder, kPassword, kOnePatient);
    fs::remove(folder / kTreatmentTableFile);
    {
        Connection maker;
        maker.run("ATTACH DATABASE ? AS chart KEY ?",
                  {(folder / kTreatmentTableFile).string(), kPassword});
        // num1 and num2 are present as INTEGER; only num3 is missing, and the message must name it
        // together with the chart folder's path.
        maker.exec("CREATE TABLE chart.sejyutuTable (kkid INTEGER, timeline INTEGER, num1 INTEGER, "
                   "num2 INTEGER)");
    }
    ChartDatabase chart(folder, kPassword);
    try {
        // Reading the takings must throw ChartReadError; FAIL catches a read that returns
        // normally.
        chart.dailyTakings(20080101, 20081231);
        FAIL() << "read a table without num3";
    } catch (const ChartReadError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("表の形が違います"), std::string::npos) << message;
        EXPECT_NE(message.find("num3"), std::string::npos) << message;
        EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
    }
}

TEST(SampleChart, RealisticAndRepeatable) {
    SampleChartOptions options;
    options.patients = 30;
    options.days = 90;
    // 90 days ending 20090314 begin on 20081215, which is the range checked for every treatment
    // below.
    options.lastDay = 20090314;
    const ChartContents chart = sampleChart(options);
    // Only the treatment counts of two runs with the same options are compared.
    EXPECT_EQ(sampleChart(options).treatments.size(), chart.treatments.size())
        << "one seed, one chart";
    ASSERT_EQ(chart.patients.size(), 30u);
    EXPECT_EQ(chart.patients.front().name, chart.patients.back().name)
        << "two patients of one name";
    int nullFees = 0, sundays = 0;
    for (const ChartTreatment& t : chart.treatments) {
        // The negated optionals are added as integers, counting from 0 to 3 absent fees per
        // treatment.
        nullFees += !t.fee1 + !t.fee2 + !t.fee3;
        sundays += weekday(t.date) == "日";
        EXPECT_GE(t.date, 20081215);
        EXPECT_LE(t.date, 20090314);
        EXPECT_TRUE(t.fee1 || t.fee3) << "every visit is paid for";
    }
    EXPECT_GT(nullFees, 0);
    EXPECT_EQ(sundays, 0) << "closed on Sundays";
    EXPECT_GT(chart.treatments.size(), 300u);

    // Written and read back, it gives its own sums; a chart already there is never replaced.
    TempFolder home;
    writeChartDatabase(home / "kartedat", kPassword, chart);
    const auto written = snapshot(home / "kartedat");
    // Exactly two files: the writer leaves no journal or other file behind.
    EXPECT_EQ(written.size(), 2u) << "the two tables and nothing else";
    // Writing into a folder that already holds a chart throws FileError, and the snapshot after it
    // shows that no file changed.
    EXPECT_THROW(writeChartDatabase(home / "kartedat", kPassword, {}), FileError);
    EXPECT_EQ(snapshot(home / "kartedat"), written);
    std::int64_t fees = 0, imported = 0;
    // Only treatments from 20090101 on are summed; the sample ends 20090314, inside the read range
    // of 20090101 to 20100228, so both sums cover the same days.
    for (const ChartTreatment& t : chart.treatments)
        if (t.date >= 20090101)
            fees += t.fee1.value_or(0) + t.fee2.value_or(0) + t.fee3.value_or(0);
    ChartDatabase reader(home / "kartedat", kPassword);
    for (const DailyTakings& day : reader.dailyTakings(20090101, 20100228))
        imported += day.total;
    EXPECT_EQ(imported, fees);
}

} // namespace
} // namespace tobira
