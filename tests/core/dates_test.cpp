/*
 * Tests the date helpers that work on dates held as eight-digit integers in year-month-day order:
 * day and month arithmetic, month ends, day differences, legal age, conversion and validity,
 * display forms, short forms, weekdays and era years, and the parsing of typed plain and
 * era-prefixed dates. Most tests build a table of cases and check every row with a message that
 * names the row, so a failure points at its case. A value without eight digits, such as zero or
 * 2008035, is taken as no date and yields zero or an empty string. An eight-digit value that names
 * no real day throws DateError.
 */
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <iterator>

namespace tobira {
namespace {

TEST(Dates, ArithmeticTable) {
    // Each row holds a result computed while the array is built, so any call that throws fails the
    // whole test before any row is compared.
    struct Case {
        const char* what;
        int got;
        int expected;
    };
    // Month arithmetic clamps to the target month's last day: 20080131 plus one month would be 31
    // February, so it becomes 29 in leap 2008 and 28 in 2009. 1900 is not a leap year but 2000 is.
    // The day difference is end minus start, so 1 January to 31 December 2008 gives 365 even
    // though 2008 has 366 days.
    const Case cases[] = {
        {"add days across a month", addDays(20080228, 2), 20080301},
        {"add days backwards across a year", addDays(20090101, -1), 20081231},
        {"add days into a leap day", addDays(20080228, 1), 20080229},
        {"add months clamps to a leap February", addMonths(20080131, 1), 20080229},
        {"add months clamps to a plain February", addMonths(20090131, 1), 20090228},
        {"add months across a year", addMonths(20081115, 3), 20090215},
        {"add months backwards", addMonths(20080331, -1), 20080229},
        {"add months from a leap day a year on", addMonths(20080229, 12), 20090228},
        {"twelve months less a day", addMonthsLessADay(20080101, 12), 20081231},
        {"two months less a day from 1 January", addMonthsLessADay(20100101, 2), 20100228},
        {"two months less a day in a leap year", addMonthsLessADay(20120101, 2), 20120229},
        {"month end of February in a leap year", monthEnd(20080215), 20080229},
        {"month end of February in 1900", monthEnd(19000210), 19000228},
        {"month end of February in 2000", monthEnd(20000210), 20000229},
        {"day difference", dayDifference(20080101, 20081231), 365},
        {"day difference backwards", dayDifference(20090301, 20080301), -365},
        {"year of", yearOf(20080305), 2008},
        {"month of", monthOf(20080305), 3},
        {"day of", dayOf(20080305), 5},
        {"year of a short value", yearOf(2008035), 0},
    };
    // The streamed text appears only when a row fails.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// One's age grows at the end of the day before the birthday (the law on age reckoning): born on
// 1 January, a year older on 31 December; born on 29 February, a year older on 28 February.
TEST(Dates, AgesAsTheLawReckonsThem) {
    // The births sit at the year's edges and on a leap day, so each reference date below tests a
    // birthday eve that falls in a different place.
    const int births[] = {19701231, 19710101, 19710102, 19920229,
                          19930101, 19921231, 19930102, 19930301};
    struct Case {
        int reference;
        // Sized from births so that each row's ages line up with the births column by column.
        int ages[std::size(births)];
    };
    // Trace for the birth 19920229: in 2008 its eve is 28 February, so that day gives 16. In 2009
    // there is no 29 February, and the row for 20090228 gives 17. The birth 19930301 reaches 15 on
    // 20080229 and 16 on 20090228, the eve of 1 March in each year.
    const Case cases[] = {
        {20071231, {37, 37, 36, 15, 15, 15, 14, 14}},
        {20081231, {38, 38, 37, 16, 16, 16, 15, 15}},
        {20061231, {36, 36, 35, 14, 14, 14, 13, 13}},
        // Days inside the year: the birthday's eve counts, the day before it does not.
        {20080227, {37, 37, 37, 15, 15, 15, 15, 14}},
        {20080228, {37, 37, 37, 16, 15, 15, 15, 14}},
        {20080229, {37, 37, 37, 16, 15, 15, 15, 15}},
        {20090227, {38, 38, 38, 16, 16, 16, 16, 15}},
        {20090228, {38, 38, 38, 17, 16, 16, 16, 16}},
        {20071230, {37, 36, 36, 15, 14, 15, 14, 14}},
    };
    for (const Case& c : cases)
        for (size_t b = 0; b < std::size(births); ++b)
            EXPECT_EQ(age(births[b], c.reference), c.ages[b]) << births[b] << " on " << c.reference;
    // Someone born on the reference day itself is 0.
    EXPECT_EQ(age(20081231, 20081231), 0) << "born on the day";
    // A birth date that names no real day throws rather than giving an age.
    EXPECT_THROW(age(20080230, 20081231), DateError);
}

TEST(Dates, ConversionRejectsWhatIsNoDay) {
    // The parentheses keep the braces' commas from splitting the macro's arguments.
    EXPECT_EQ(toCalendarDate(20080305), (CalendarDate{2008, 3, 5}));
    // A seven-digit value is a zero date, not an error. Only an eight-digit value naming no real
    // day throws.
    EXPECT_TRUE(toCalendarDate(2008035).isZero());
    EXPECT_TRUE(toCalendarDate(0).isZero());
    EXPECT_THROW(toCalendarDate(20080230), DateError);
    // Arithmetic checks its input too: month 13 throws before any days are added.
    EXPECT_THROW(addDays(20081301, 1), DateError);
    EXPECT_FALSE(isValidDate(20090229));
    EXPECT_TRUE(isValidDate(20080229));
}

TEST(Dates, DisplayForms) {
    struct Case {
        int date;
        std::string_view kind;
        const char* expected;
    };
    // The forms pad in different ways. Era and YearMonthDay pad month and day to two places,
    // YearMonth and MonthDay pad with a space, and Slash does not pad at all. A zero or short date
    // gives an empty string in every form. The era rows pair each era's last day with the next
    // era's first day.
    const Case cases[] = {
        {20080305, date_form::Era, "平成20年03月05日"},
        {20080305, date_form::YearMonth, "2008年 3月"},
        {20081105, date_form::YearMonth, "2008年11月"},
        {20080305, date_form::Slash, "2008/3/5"},
        {20080305, date_form::YearMonthDay, "2008年 3月 5日"},
        {20081231, date_form::YearMonthDay, "2008年12月31日"},
        {20080305, date_form::MonthDay, " 3月 5日"},
        {0, date_form::Era, ""},
        {0, date_form::YearMonthDay, ""},
        {0, date_form::MonthDay, ""},
        {2008035, date_form::YearMonthDay, ""},
        // Eras begin on their first day, not on 1 January.
        {19890107, date_form::Era, "昭和64年01月07日"},
        {19890108, date_form::Era, "平成01年01月08日"},
        {20190430, date_form::Era, "平成31年04月30日"},
        {20190501, date_form::Era, "令和01年05月01日"},
        {19120729, date_form::Era, "明治45年07月29日"},
        {19120730, date_form::Era, "大正01年07月30日"},
        {19261224, date_form::Era, "大正15年12月24日"},
        {19261225, date_form::Era, "昭和01年12月25日"},
        {20261216, date_form::Era, "令和08年12月16日"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDate(c.date, c.kind), c.expected) << c.date << " " << c.kind;
}

TEST(Dates, ShortFormsWeekdayAndEraYear) {
    // The short form has no padding. spokenMonthDay turns it back into the space-padded month-day
    // form.
    EXPECT_EQ(formatMonthDayShort(20080305), "3/5");
    EXPECT_EQ(formatMonthDayShort(20081231), "12/31");
    EXPECT_EQ(spokenMonthDay("3/5"), " 3月 5日");
    EXPECT_EQ(spokenMonthDay("12/31"), "12月31日");
    EXPECT_EQ(weekday(20080305), "水");
    EXPECT_EQ(weekday(20261216), "水");
    EXPECT_EQ(weekday(20090101), "木");
    // weekday does not throw on an impossible day. It gives an empty string, unlike
    // toCalendarDate.
    EXPECT_EQ(weekday(20080230), "");
    // An era's first day is year 1, so 19890107 is year 64 of one era and the next day is year 1
    // of the next.
    EXPECT_EQ(eraYear(20080101), 20);
    EXPECT_EQ(eraYear(19890107), 64);
    EXPECT_EQ(eraYear(19890108), 1);
    EXPECT_EQ(eraYear(20190501), 1);
    EXPECT_EQ(eraName(20190430), "平成");
}

TEST(Dates, GeneralDateInput) {
    struct Case {
        const char* text;
        int fiscalYear;
        int expected;
    };
    // Up to four digits are read as month and day in the given fiscal year: "315" is 15 March
    // 2008, and "229" is valid in 2008 but not in 2009. A four-digit year, given with separators
    // or as eight digits, takes precedence over the fiscal year. Years from 1801 on are accepted.
    // Full-width digits are read. Two-digit years, six digits and any embedded space are refused.
    // Parts after the day are ignored.
    const Case cases[] = {
        {"315", 2008, 20080315},
        {"0101", 2008, 20080101},
        {"101", 2008, 20080101},
        {"1231", 2008, 20081231},
        {"229", 2008, 20080229},
        {"229", 2009, 0},
        {"1301", 2008, 0},
        {"100", 2008, 0},
        {"1232", 2008, 0},
        {"0", 2008, 0},
        {"", 2008, 0},
        {"230", 2008, 0},
        {"20080315", 2009, 20080315},
        {"2008/3/15", 2009, 20080315},
        {"2008年3月15日", 2009, 20080315},
        {"2008-03-05", 2009, 20080305},
        {"2008/3/5", 2009, 20080305},
        {"２００８年３月５日", 2009, 20080305},
        {"08/3/15", 2008, 0},
        {"12345/1/1", 2008, 0},
        {"2008/2/30", 2008, 0},
        {"2008/13/1", 2008, 0},
        {"20091301", 2009, 0},
        {"2008/3", 2008, 0},
        {"2008/3/", 2008, 0},
        {"2008//3", 2008, 0},
        {"/3/5", 2008, 0},
        {"2008/3/5/7", 2008, 20080305},
        {"200803", 2008, 0},
        {"abc", 2008, 0},
        {"2/30", 2008, 0},
        {"13/1", 2008, 0},
        {"1800/1/1", 2008, 0},
        {"1801/1/1", 2008, 18010101},
        {"20 08/3/5", 2008, 0},
        // Eight characters with a space and no separator: no date, whichever space.
        {"2008 315", 2008, 0},
        {"2008　315", 2008, 0},
        {" 2008315", 2008, 0},
    };
    // The fiscal year matters only for the short forms without a year.
    for (const Case& c : cases)
        EXPECT_EQ(generalDateInput(c.text, c.fiscalYear), c.expected) << c.text;
}

TEST(Dates, EraDateInput) {
    struct Case {
        const char* text;
        int expected;
    };
    // The era letter may be upper or lower case. Year, month and day come either with separators
    // or packed as six digits of two each, as in "h200315". Surrounding spaces are trimmed, and a
    // plain date from 18680101 on is accepted as well. A date outside its era's own range yields
    // 0. For example, "H31/4/30" is accepted but "H31/5/1" and "h310501" are not.
    const Case cases[] = {
        {"H20/3/15", 20080315},
        {"h200315", 20080315},
        {"S450312", 19700312},
        {"s45/3/12", 19700312},
        {"M45/7/29", 19120729},
        {"T15/12/24", 19261224},
        {"T16/1/1", 0},
        {"M46/1/1", 0},
        {"S65/1/1", 0},
        {"H0/1/1", 0},
        {"R1/5/1", 20190501},
        {"r010501", 20190501},
        {"R8/12/16", 20261216},
        {"H20/2/30", 0},
        {"H20/3/", 0},
        {"H20//15", 0},
        {"H20/3", 0},
        {"H2003", 0},
        {"H20031", 0},
        {"Hx0/3/15", 0},
        {" H20/3/15 ", 20080315},
        {"2008/2/30", 0},
        {"2008/2/29", 20080229},
        {"2009/2/29", 0},
        {"18671231", 0},
        {"18680101", 18680101},
        {"19700312", 19700312},
        {"1970/3/", 0},
        {"1970/x/1", 0},
        {"970/3/12", 0},
        {"0/3/15", 0},
        {"", 0},
        {"X20/3/15", 0},
        // Each era holds only its own days.
        {"R1/4/30", 0},
        {"H32/1/1", 0},
        {"H31/4/30", 20190430},
        {"H31/5/1", 0},
        {"S64/1/7", 19890107},
        {"S64/1/8", 0},
        {"H1/1/7", 0},
        {"T1/7/29", 0},
        {"T1/7/30", 19120730},
        {"h310501", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(eraDateInput(c.text), c.expected) << c.text;
}

TEST(Dates, ArithmeticPastFourDigitYearsIsAnError) {
    // Offsets large enough to pass the four-digit year throw rather than wrap. 99991231 is the
    // last day that can be reached.
    EXPECT_THROW(addDays(20080101, 2000000000), DateError);
    EXPECT_THROW(addDays(20080101, -2000000000), DateError);
    EXPECT_THROW(addMonths(20080101, 2000000000), DateError);
    EXPECT_EQ(addDays(99991230, 1), 99991231);
    EXPECT_THROW(addDays(99991231, 1), DateError);
}

} // namespace
} // namespace tobira
