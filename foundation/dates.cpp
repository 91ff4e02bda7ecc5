/*
 * Handles dates as yyyymmdd ints: checks, arithmetic, Japanese era forms and two parsers for typed
 * input. The arithmetic takes a date checked by requireDate, turns it into a count of days or
 * months, keeps the result within years 1–9999 and turns it back. It throws DateError on an
 * invalid date or a result out of range. The parsers return 0 for any input that names no day,
 * rather than throwing. kEras is searched by date, taking the latest era already begun, and by
 * letter.
 */
#include "foundation/dates.h"

#include "foundation/text.h"

#include <array>
#include <charconv>
#include <optional>

namespace tobira {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(int y, int m, int d) {
    // The year is counted from March, so the leap day falls at its end. For example 2000-02-15 is
    // computed with y = 1999.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: March gives 0 and January gives (153·10+2)/5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era·146097 + doe is 719468, so that date gives 0. Likewise 2000-03-01 gives
    // 11017.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CalendarDate civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

// Both 0 (no eight digits, so a zero date) and an impossible eight-digit date throw.
CalendarDate requireDate(int d) {
    const CalendarDate date = toCalendarDate(d);
    if (date.isZero()) throw DateError("not a date: " + std::to_string(d));
    return date;
}

struct Era {
    std::string_view name;
    char letter;  // upper-case input letter
    int offset;   // Western year = era year + offset
    int firstDay; // the era begins on this day
    int lastDay;  // and ends on this one; 0: not ended
};

// Eras begin and end on their own days, not on 1 January: "R1/4/30" and "H32/1/1" name no day.
constexpr std::array<Era, 5> kEras{{
    {"明治", 'M', 1867, 18680101, 19120729},
    {"大正", 'T', 1911, 19120730, 19261224},
    {"昭和", 'S', 1925, 19261225, 19890107},
    {"平成", 'H', 1988, 19890108, 20190430},
    {"令和", 'R', 2018, 20190501, 0},
}};

// Dates the arithmetic hands back stay within four-digit years, so yyyymmdd fits an int.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// kEras must stay in ascending order: the last era whose first day is reached wins. lastDay is not
// checked, and days before 18680101 find none.
const Era* eraOfDate(int d) {
    const Era* found = nullptr;
    for (const Era& era : kEras)
        if (era.firstDay <= d) found = &era;
    return found;
}

// Matches the letter in either case, 'H' or 'h'.
const Era* eraOfLetter(char32_t c) {
    for (const Era& era : kEras)
        if (c == static_cast<char32_t>(era.letter) ||
            c == static_cast<char32_t>(era.letter - 'A' + 'a'))
            return &era;
    return nullptr;
}

std::optional<int> parseSmallNumber(std::string_view digits) {
    // Nine characters at most keeps the value below 10^9, inside an int. The end check rejects any
    // trailing non-digit.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Full-width digits and spaces typed with the input method read as their ASCII forms.
std::u32string narrowDigits(std::u32string text) {
    for (char32_t& c : text) {
        if (c >= U'０' && c <= U'９') c = U'0' + (c - U'０');
        else if (c == U'　') c = U' ';
    }
    return text;
}

std::string twoDigits(int n) { return padLeft(n, "0", 2); }
std::string twoSpaced(int n) { return padLeft(n, " ", 2); }

int composeIfValid(int year, int month, int day) {
    // The year itself is not checked: (2023, 2, 29) gives 0.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return 0;
    return makeDate(year, month, day);
}

// "a/b/c" after a prefix: the three parts, or nothing when the second "/" is missing.
struct SlashParts {
    std::u32string first, month, day;
};
std::optional<SlashParts> splitSlashes(const std::u32string& text, size_t begin) {
    const size_t slash1 = text.find(U'/', begin);
    if (slash1 == std::u32string::npos) return std::nullopt;
    const size_t slash2 = text.find(U'/', slash1 + 1);
    if (slash2 == std::u32string::npos) return std::nullopt;
    // "R1/4/30" from index 1 gives "1", "4", "30". A further slash stays in the day part, "3/4",
    // which partValue reads as 0.
    return SlashParts{text.substr(begin, slash1 - begin), text.substr(slash1 + 1, slash2 - slash1 - 1),
                      text.substr(slash2 + 1)};
}

// A part that is missing or not all digits reads as 0, which no check accepts.
int partValue(const std::u32string& part) {
    for (char32_t c : part)
        if (!isAsciiDigit(c)) return 0;
    return parseSmallNumber(toUtf8(part)).value_or(0);
}

} // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Eight digits means the year is 1000 or later.
bool hasEightDigits(int d) { return d >= 10000000 && d <= 99999999; }

bool isValidDate(int d) {
    if (!hasEightDigits(d)) return false;
    const int y = d / 10000, m = d / 100 % 100, day = d % 100;
    return m >= 1 && m <= 12 && day >= 1 && day <= daysInMonth(y, m);
}

int makeDate(int year, int month, int day) { return year * 10000 + month * 100 + day; }

CalendarDate toCalendarDate(int d) {
    // Fewer or more digits give a zero date; an eight-digit impossible date throws.
    if (!hasEightDigits(d)) return {};
    if (!isValidDate(d)) throw DateError("not a date: " + std::to_string(d));
    return {d / 10000, d / 100 % 100, d % 100};
}

int toDateInt(const CalendarDate& date) { return makeDate(date.year, date.month, date.day); }

int addDays(int d, int n) {
    const CalendarDate date = requireDate(d);
    const long long days = daysFromCivil(date.year, date.month, date.day) + n;
    // For example 20240131 plus 1 gives 20240201.
    if (days < daysFromCivil(kFirstYear, 1, 1) || days > daysFromCivil(kLastYear, 12, 31))
        throw DateError("date out of range: " + std::to_string(d) + " + " + std::to_string(n));
    return toDateInt(civilFromDays(days));
}

int addMonths(int d, int n) {
    const CalendarDate date = requireDate(d);
    // Months are counted from year 0: year·12 + month − 1.
    const long long monthIndex = date.year * 12LL + (date.month - 1) + n;
    if (monthIndex < kFirstYear * 12LL || monthIndex > kLastYear * 12LL + 11)
        throw DateError("date out of range: " + std::to_string(d) + " + " + std::to_string(n) +
                        " months");
    const int year = static_cast<int>(monthIndex / 12), month = static_cast<int>(monthIndex % 12) + 1;
    // The day is clamped to the month's length: 20230131 plus one month gives 20230228.
    return makeDate(year, month, std::min(date.day, daysInMonth(year, month)));
}

// For example 20230401 with 1 gives 20230501, then 20230430.
int addMonthsLessADay(int d, int n) { return addDays(addMonths(d, n), -1); }

int monthEnd(int d) {
    const CalendarDate date = requireDate(d);
    return makeDate(date.year, date.month, daysInMonth(date.year, date.month));
}

int dayDifference(int a, int b) {
    const CalendarDate x = requireDate(a), y = requireDate(b);
    // Positive when b is later than a.
    return static_cast<int>(daysFromCivil(y.year, y.month, y.day) -
                            daysFromCivil(x.year, x.month, x.day));
}

int yearOf(int d) { return hasEightDigits(d) ? d / 10000 : 0; }
int monthOf(int d) { return hasEightDigits(d) ? d / 100 % 100 : 0; }
int dayOf(int d) { return hasEightDigits(d) ? d % 100 : 0; }

int age(int birth, int reference) {
    const CalendarDate born = requireDate(birth), day = requireDate(reference);
    // By the law on age reckoning one's age grows at the end of the day before the birthday,
    // so the day that counts is the one after the reference: someone born on 1 January is a
    // year older on 31 December, someone born on 29 February on 28 February.
    CalendarDate next = day;
    // The day after the month's last day is the 1st of the next month, and after 31 December it is
    // 1 January.
    if (day.day < daysInMonth(day.year, day.month))
        ++next.day;
    else if (day.month < 12)
        next = {day.year, day.month + 1, 1};
    else
        next = {day.year + 1, 1, 1};
    const bool birthdayReached =
        next.month > born.month || (next.month == born.month && next.day >= born.day);
    return next.year - born.year - (birthdayReached ? 0 : 1);
}

std::string formatDate(int d, std::string_view kind) {
    if (d == 0) return {};
    if (kind == date_form::YearMonth) {
        // Built from the digits alone, without a date check.
        const std::string digits = std::to_string(d);
        if (digits.size() < 6) return {};
        // Reads characters 4–5 as the month with no check, so both 202403 and 20240315 give "2024年
        // 3月".
        const int month = std::stoi(digits.substr(4, 2));
        return digits.substr(0, 4) + "年" + twoSpaced(month) + "月";
    }
    if (!hasEightDigits(d)) return {};
    const int y = d / 10000, m = d / 100 % 100, day = d % 100;
    if (kind == date_form::Era) {
        requireDate(d);
        const Era* era = eraOfDate(d);
        // Days before the first era keep the Western year.
        if (era == nullptr) return std::to_string(y) + "年" + twoDigits(m) + "月" + twoDigits(day) + "日";
        // The era year is padded to two digits: 20190501 gives 令和01年05月01日.
        return std::string(era->name) + twoDigits(y - era->offset) + "年" + twoDigits(m) + "月" +
               twoDigits(day) + "日";
    }
    if (kind == date_form::Slash)
        return std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(day);
    if (kind == date_form::YearMonthDay)
        return std::to_string(y) + "年" + twoSpaced(m) + "月" + twoSpaced(day) + "日";
    if (kind == date_form::MonthDay) return twoSpaced(m) + "月" + twoSpaced(day) + "日";
    return {};
}

std::string formatMonthDayShort(int d) {
    if (!hasEightDigits(d)) return {};
    return std::to_string(d / 100 % 100) + "/" + std::to_string(d % 100);
}

std::string weekday(int d) {
    if (!isValidDate(d)) return {};
    static constexpr std::array<std::string_view, 7> kNames{"木", "金", "土", "日", "月", "火", "水"};
    const long long days = daysFromCivil(d / 10000, d / 100 % 100, d % 100); // 1970-01-01 was a Thursday
    // The modulo is brought back to 0–6 for days before 1970: 19691231 is day -1, which gives
    // index 6, 水.
    return std::string(kNames[static_cast<size_t>(((days % 7) + 7) % 7)]);
}

std::string spokenMonthDay(std::string_view monthDaySlash) {
    const size_t slash = monthDaySlash.find('/');
    if (slash == std::string_view::npos) return std::string(monthDaySlash);
    const auto month = parseSmallNumber(monthDaySlash.substr(0, slash));
    const auto day = parseSmallNumber(monthDaySlash.substr(slash + 1));
    if (!month || !day) return std::string(monthDaySlash);
    // "3/5" gives " 3月 5日"; text without a slash or with a non-number part comes back unchanged.
    return twoSpaced(*month) + "月" + twoSpaced(*day) + "日";
}

int eraYear(int d) {
    if (!isValidDate(d)) return 0;
    const Era* era = eraOfDate(d);
    // Gives 0 for an invalid date or a day before the first era.
    return era ? d / 10000 - era->offset : 0;
}

std::string eraName(int d) {
    if (!isValidDate(d)) return {};
    const Era* era = eraOfDate(d);
    return era ? std::string(era->name) : std::string();
}

int generalDateInput(std::string_view input, int fiscalYear) {
    const std::u32string text = narrowDigits(toUtf32(input));

    bool digitsOnly = true;
    for (char32_t c : text)
        if (!isAsciiDigit(c)) digitsOnly = false;
    // Up to four digits read as month and day in fiscalYear. "315" gives 15 March, while "1",
    // "100" and "1232" give 0.
    if (digitsOnly && text.size() <= 4) {
        // A month-day in the fiscal year: 315 is 15 March.
        const int value = text.empty() ? 0 : *parseSmallNumber(toUtf8(text));
        if (value <= 100 || value >= 1232) return 0;
        return composeIfValid(fiscalYear, value / 100, value % 100);
    }

    std::array<std::optional<int>, 3> parts; // year, month, day
    size_t filled = 0;
    std::u32string current;
    bool sawSeparator = false;
    // Takes the digits gathered so far as the next part. An empty part, as in "2024//15", fails
    // and the whole input gives 0.
    auto take = [&]() -> bool {
        std::string digits;
        for (char32_t c : current)
            if (c != U' ') digits += static_cast<char>(c);
        // Spaces may pad a number but never split one.
        const std::u32string trimmed = toUtf32(trim(toUtf8(current)));
        if (trimmed.find(U' ') != std::u32string::npos) return false;
        const auto value = parseSmallNumber(digits);
        if (!value) return false;
        parts[filled++] = value;
        return true;
    };
    for (char32_t c : text) {
        // Any character other than a digit or a space separates parts. Each part holds at most
        // four characters, spaces included, and text after the third part is ignored.
        if (isAsciiDigit(c) || c == U' ') {
            current += c;
            continue;
        }
        sawSeparator = true;
        if (current.size() > 4 || !take()) return 0;
        current.clear();
        if (filled == 3) break;
    }
    if (!sawSeparator) {
        // Eight digits and nothing else: a space ("2008 315") makes it no date.
        if (text.size() != 8) return 0;
        const std::optional<int> value = parseSmallNumber(toUtf8(text));
        if (!value) return 0;
        // For example "20240315" is accepted; a year of 1800 or earlier is refused.
        return isValidDate(*value) && *value / 10000 > 1800 ? *value : 0;
    }
    if (filled == 2) {
        // The day may end the text without a separator after it.
        if (current.size() > 4 || !take()) return 0;
    }
    // Fewer than three parts, or a year of 1800 or earlier, gives 0.
    if (filled != 3) return 0;
    const int year = *parts[0], month = *parts[1], day = *parts[2];
    if (year <= 1800) return 0;
    return composeIfValid(year, month, day);
}

int eraDateInput(std::string_view input) {
    const std::u32string text = narrowDigits(toUtf32(trim(input)));
    if (text.empty()) return 0;
    const char32_t first = text.front();
    const bool hasSlash = text.find(U'/') != std::u32string::npos;

    if (const Era* era = eraOfLetter(first)) {
        int eraYearValue = 0, month = 0, day = 0;
        if (hasSlash) {
            const auto parts = splitSlashes(text, 1);
            if (!parts) return 0;
            eraYearValue = partValue(parts->first);
            month = partValue(parts->month);
            day = partValue(parts->day);
        } else {
            // The compact form is the letter and six digits: "H310430" is Heisei year 31, month
            // 04, day 30, giving 20190430.
            if (text.size() != 7) return 0;
            for (size_t i = 1; i < 7; ++i)
                if (!isAsciiDigit(text[i])) return 0;
            eraYearValue = partValue(text.substr(1, 2));
            month = partValue(text.substr(3, 2));
            day = partValue(text.substr(5, 2));
        }
        // The upper limit keeps the Western year at 9999 or below.
        if (eraYearValue < 1 || eraYearValue > kLastYear - era->offset) return 0;
        const int date = composeIfValid(eraYearValue + era->offset, month, day);
        // The day must fall within the era: "R010430" gives 20190430, which lies before Reiwa
        // began, so the result is 0.
        if (date < era->firstDay || (era->lastDay != 0 && date > era->lastDay)) return 0;
        return date;
    }

    // A leading "0" is the old yearless month/day form, which no caller can use.
    if (first == U'0') return 0;

    int year = 0, month = 0, day = 0;
    if (hasSlash) {
        // The slash form needs a four-digit year before the first slash, as in "2024/3/5".
        if (text.size() < 5 || text[4] != U'/') return 0;
        for (size_t i = 0; i < 4; ++i)
            if (!isAsciiDigit(text[i])) return 0;
        const auto parts = splitSlashes(text, 0);
        if (!parts) return 0;
        year = partValue(parts->first);
        month = partValue(parts->month);
        day = partValue(parts->day);
    } else {
        if (text.size() != 8) return 0;
        for (char32_t c : text)
            if (!isAsciiDigit(c)) return 0;
        // Eight digits split as yyyymmdd, for example 20240315 gives 2024, 3 and 15.
        const int value = partValue(text);
        year = value / 10000;
        month = value / 100 % 100;
        day = value % 100;
    }
    // Years before the first era are refused.
    if (year < 1868) return 0;
    return composeIfValid(year, month, day);
}

} // namespace tobira
