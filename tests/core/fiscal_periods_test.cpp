/*
 * Checks how the period settings file of a data folder is read into a FiscalPeriod, and what
 * follows from a period: its date bounds, the range a view shows, the list of year folders and the
 * messages shown to the user. Most tests build the folder with writePeriods or raw CP932 bytes,
 * call selectPeriod or startPeriodNumber, and compare fields. The last test uses YearFixture to
 * switch the open year of a store and back.
 */
#include "store/fiscal_periods.h"

#include "support/year_fixture.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using testing::writePeriods;
namespace fs = std::filesystem;

// With two periods the start number is 2. Only the newest period is editable, and it runs past its
// year end to the last day of the following February, 20100228, so 20100301 falls outside it. The
// older period ends at its own year end, 20081231.
TEST(FiscalPeriods, NewestAndClosedPeriodBounds) {
    TempFolder home;
    writePeriods(home.path(), {2008, 2009});
    EXPECT_EQ(startPeriodNumber(home.path()), 2);
    const FiscalPeriod newest = selectPeriod(home.path(), 2);
    EXPECT_EQ(newest.count, 2);
    EXPECT_TRUE(newest.newest);
    EXPECT_TRUE(newest.editable);
    EXPECT_EQ(newest.yearName, "2009");
    EXPECT_EQ(newest.start, 20090101);
    EXPECT_EQ(newest.end, 20091231);
    EXPECT_EQ(newest.extendedEnd, 20100228);
    EXPECT_EQ(newest.eraYear, 21);
    EXPECT_TRUE(periodContains(newest, 20100228));
    EXPECT_FALSE(periodContains(newest, 20081231));
    EXPECT_FALSE(periodContains(newest, 20100301));
    EXPECT_EQ(periodCheckMessage(newest),
              "期間外になりますので移動できません\r\n期間 2009年 1月 1日～2010年 2月28日");

    const FiscalPeriod older = selectPeriod(home.path(), 1);
    EXPECT_FALSE(older.newest);
    EXPECT_FALSE(older.editable);
    EXPECT_EQ(older.extendedEnd, 20081231);
    EXPECT_TRUE(periodContains(older, 20080101));
    EXPECT_TRUE(periodContains(older, 20081231));
    EXPECT_FALSE(periodContains(older, 20090101));
}

// 2012 is a leap year, so the extended end of 2011 falls on the 29th.
TEST(FiscalPeriods, LeapYearExtendedEnd) {
    TempFolder home;
    writePeriods(home.path(), {2011});
    EXPECT_EQ(selectPeriod(home.path(), 1).extendedEnd, 20120229);
}

TEST(FiscalPeriods, DisplayRanges) {
    TempFolder home;
    writePeriods(home.path(), {2008, 2009});
    const FiscalPeriod newest = selectPeriod(home.path(), 2);
    const FiscalPeriod older = selectPeriod(home.path(), 1);
    struct Case {
        const FiscalPeriod* period;
        ViewKind kind;
        int date;
        DisplayRange expected;
    };
    // A Day view pins a date outside the period to the nearer bound: 20100305 becomes 20100228 and
    // 20080601 becomes 20090101. A Year view on a date in the extended months gives 20100101 to
    // 20100228 with inYear false. A date outside the older period gives that period's whole year.
    // Months end on their last day, which is the 29th for February 2008.
    const Case cases[] = {
        {&newest, ViewKind::Day, 20100305, {20100228, 20100228, true}},
        {&newest, ViewKind::Day, 20080601, {20090101, 20090101, true}},
        {&newest, ViewKind::Year, 20100105, {20100101, 20100228, false}},
        {&newest, ViewKind::Year, 20090601, {20090101, 20091231, true}},
        {&newest, ViewKind::Month, 20100215, {20100201, 20100228, true}},
        {&older, ViewKind::Month, 20080215, {20080201, 20080229, true}},
        {&older, ViewKind::Year, 20100105, {20080101, 20081231, true}},
        {&older, ViewKind::Day, 20090105, {20081231, 20081231, true}},
    };
    for (const Case& c : cases) {
        const DisplayRange range = displayRange(*c.period, c.kind, c.date);
        EXPECT_EQ(range.from, c.expected.from) << c.date;
        EXPECT_EQ(range.to, c.expected.to) << c.date;
        EXPECT_EQ(range.inYear, c.expected.inYear) << c.date;
    }
}

// Sections are read as [1], [2] and onward until one is missing, so [3] is never reached. The
// count is 1, and period 1 counts as the newest.
TEST(FiscalPeriods, GapInSectionsStopsTheCount) {
    TempFolder home;
    writeBytes(home / "SuitouSet.ini",
               toCp932("[会計セット]\r\n会期=1\r\n[1]\r\nデータ=2008\r\n更新=可\r\n"
                       "[3]\r\nデータ=2010\r\n更新=可\r\n"));
    const FiscalPeriod period = selectPeriod(home.path(), 1);
    EXPECT_EQ(period.count, 1);
    EXPECT_TRUE(period.newest);
}

// With no settings file the start number is 1, and the period is empty and not editable.
TEST(FiscalPeriods, MissingFileReadsAsEmpty) {
    TempFolder home;
    EXPECT_EQ(startPeriodNumber(home.path()), 1);
    const FiscalPeriod period = selectPeriod(home.path(), 1);
    EXPECT_EQ(period.yearName, "");
    EXPECT_FALSE(period.editable);
    EXPECT_EQ(period.count, 0);
}

// Only the period passed in, number 2, is checked. The list follows the year folders in order and
// stops at the first missing one, so removing 2008 leaves only 2007.
TEST(FiscalPeriods, YearListStopsAtTheFirstMissingFolder) {
    TempFolder home;
    writePeriods(home.path(), {2007, 2008, 2009}, 2);
    fs::create_directories(home / "2007");
    fs::create_directories(home / "2008");
    fs::create_directories(home / "2009");
    const FiscalPeriod current = selectPeriod(home.path(), 2);
    auto years = listYears(home.path(), current);
    ASSERT_EQ(years.size(), 3u);
    EXPECT_EQ(years[0].caption, "2007年度");
    EXPECT_FALSE(years[0].checked);
    EXPECT_TRUE(years[1].checked);
    EXPECT_EQ(years[2].period, 3);
    EXPECT_EQ(switchYearMessage(home.path(), years[0]), "2007年度 この年度は編集ができません。");
    EXPECT_EQ(switchYearMessage(home.path(), years[2]), "2009年度 この年度は編集ができます。");
    fs::remove(home / "2008");
    years = listYears(home.path(), current);
    EXPECT_EQ(years.size(), 1u) << "a deleted year hides every later year";
}

// The bytes are compared whole, including the CRLF line ends and the empty line after the header.
TEST(FiscalPeriods, FirstPeriodFileIsExactlyTheseLines) {
    TempFolder home;
    writeFirstPeriodFile(home / "sinkokudat", 2009);
    EXPECT_EQ(readBytes(home / "sinkokudat/SuitouSet.ini"),
              toCp932("[会計セット]\r\n会期=1\r\n\r\n[1]\r\nデータ=2009\r\n更新=可\r\n期首金額更新=可\r\n"));
    const FiscalPeriod period = selectPeriod(home / "sinkokudat", 1);
    EXPECT_EQ(period.count, 1);
    EXPECT_TRUE(period.editable);
}

TEST(FiscalPeriods, YearNamesTheProgramCannotHoldNameTheirLine) {
    for (const char* name : {"9999", "0999", "1800", "20O8", "../x"}) {
        testing::TempFolder home;
        const auto root = home / "sinkokudat";
        testing::writeBytes(root / "SuitouSet.ini",
                            toCp932(std::string("[会計セット]\r\n会期=1\r\n\r\n[1]\r\nデータ=") + name +
                                    "\r\n更新=可\r\n"));
        try {
            selectPeriod(root, 1);
            FAIL() << name << " was taken for a year";
        } catch (const StoreError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("SuitouSet.ini"), std::string::npos) << message;
            EXPECT_NE(message.find("5行目「データ=" + std::string(name) + "」"), std::string::npos) << message;
        }
        // The year list never offers it either.
        std::filesystem::create_directories(root / name);
        EXPECT_TRUE(listYears(root, FiscalPeriod{}).empty()) << name;
    }
    testing::TempFolder home;
    testing::writePeriods(home / "sinkokudat", {9998});
    EXPECT_EQ(selectPeriod(home / "sinkokudat", 1).extendedEnd, 99990228);
}

// The 2009 entry is gone after switching to period 1, so the store reads the 2008 folder, yet
// startPeriodNumber still gives 2. Once the 2008 entry table holds garbage, switching to it throws
// StoreError, and the store keeps 2009 with its one entry.
TEST(YearStore, SwitchingYearReadsTheOtherFolderAndStaysOnFailure) {
    testing::YearFixture year({2008, 2009});
    const int cash = year.item("現金");
    year.addEntry(20090105, cash, year.item("売上"), 10);
    year.store.switchToYear(1);
    year.store.loadCaches();
    EXPECT_EQ(year.store.period().yearName, "2008");
    EXPECT_EQ(year.store.control().dataYear, 2008);
    EXPECT_TRUE(entriesOfItem(year.db(), 20080101, 20091231, cash, 0).empty());
    // The choice lasts for the run only.
    EXPECT_EQ(startPeriodNumber(year.paths.dataRoot()), 2);

    // A year whose tables cannot be opened leaves the open year as it was.
    year.store.switchToYear(2);
    testing::writeBytes(year.paths.dataRoot() / "2008" / kEntryTableFile, "garbage");
    EXPECT_THROW(year.store.switchToYear(1), StoreError);
    EXPECT_EQ(year.store.period().yearName, "2009");
    EXPECT_EQ(entriesOfItem(year.db(), 20090101, 20091231, cash, 0).size(), 1u);
}

} // namespace
} // namespace tobira
