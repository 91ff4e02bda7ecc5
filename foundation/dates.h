// Calendar days as yyyymmdd integers, their arithmetic, display forms and the two date parsers.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tobira {

// Raised when a date integer that is not a real calendar day is converted (20080230).
class DateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool isZero() const { return year == 0 && month == 0 && day == 0; }
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// Display kinds of formatDate, exactly as callers name them.
namespace date_form {
inline constexpr std::string_view Era = "元号年月日";      // 平成20年03月05日
inline constexpr std::string_view YearMonth = "年月";      // 2008年 3月
inline constexpr std::string_view Slash = "/";             // 2008/3/5
inline constexpr std::string_view YearMonthDay = "年月日"; // 2008年 3月 5日
inline constexpr std::string_view MonthDay = "月日";       //  3月 5日
} // namespace date_form

// The message every date parser's caller shows for a rejected input.
inline constexpr std::string_view kDateInputError = "日付入力エラー";

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// True when the decimal text of d has exactly 8 characters.
bool hasEightDigits(int d);
// True when d is a real calendar day.
bool isValidDate(int d);
int makeDate(int year, int month, int day);

// The zero date for a value that is not 8 digits; DateError for 8 digits that are no day.
CalendarDate toCalendarDate(int d);
int toDateInt(const CalendarDate& date);

int addDays(int d, int n);
// A day beyond the end of the target month becomes its last day.
int addMonths(int d, int n);
// The last day of an n-month span starting on d.
int addMonthsLessADay(int d, int n);
int monthEnd(int d);
int dayDifference(int a, int b);
int yearOf(int d);
int monthOf(int d);
int dayOf(int d);
// The age on the reference day, as the law on age reckoning counts it: a year older at the end
// of the day before each birthday (born 1 January 1993: 15 on 31 December 2007). DateError for
// a date that is no calendar day.
int age(int birth, int reference);

std::string formatDate(int d, std::string_view kind);
std::string formatMonthDayShort(int d); // 3/5
std::string weekday(int d);             // one character, 日 … 土; empty when invalid
// "3/5" becomes " 3月 5日", the way a grid's date column is read aloud.
std::string spokenMonthDay(std::string_view monthDaySlash);
// Era year of d (平成20 for 2008); 0 before the first era or for an invalid date.
int eraYear(int d);
std::string eraName(int d);

// What the user typed in a date field: "315", "2008/3/15", "2008年3月15日", "20080315".
// A month-day alone is taken in fiscalYear. Returns 0 for anything that is not a date.
int generalDateInput(std::string_view text, int fiscalYear);
// Birth dates: "H20/3/15", "h200315", "R1/5/1", "1970/3/12", "19700312". Returns 0 for an
// invalid input; the caller then shows kDateInputError.
int eraDateInput(std::string_view text);

} // namespace tobira
