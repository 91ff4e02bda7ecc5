/*
 * Reads a bank or card statement file into dated lines with one amount each. readStatement decodes
 * the bytes (UTF-8 with BOM, plain UTF-8 or CP932) and splits them with parseCsv. It finds the
 * columns from a given mapping or from the first row whose headers form a usable set, then turns
 * each later record into a line or a malformed entry with its line number. parseStatementDate and
 * parseStatementAmount both fold full-width ASCII first; amount errors are thrown as
 * StatementFileError and caught line by line.
 */
#include "statements/statement_file.h"

#include "foundation/dates.h"
#include "foundation/text.h"

#include <algorithm>
#include <array>

namespace tobira {

namespace {

bool validUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        int follow = 0;
        if (c < 0x80) follow = 0;
        else if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3;
        else return false;
        // The last continuation byte sits at index i + follow, so that index must lie inside the
        // text.
        if (follow > 0 && i + follow >= bytes.size()) return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

// Leading and trailing blanks, the full-width space included.
std::string trimmed(std::string_view text) {
    // Works on code points so the three-byte U+3000 is trimmed as one blank.
    std::u32string chars = toUtf32(text);
    auto blank = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; };
    size_t first = 0, last = chars.size();
    while (first < last && blank(chars[first])) ++first;
    while (last > first && blank(chars[last - 1])) --last;
    return toUtf8(std::u32string_view(chars).substr(first, last - first));
}

// A header name without blanks or a unit in brackets: "お支払金額（円）" reads "お支払金額".
std::string headerKey(std::string_view name) {
    std::string key;
    // Folding first turns the full-width brackets of （円） into '(', where the key stops.
    for (char32_t c : toUtf32(halfWidthAscii(name))) {
        if (c == U'(' || c == U'[' || c == U'【') break;
        if (c == U' ' || c == U'\t' || c == U'\u3000' || c == U'"') continue;
        key += toUtf8(c);
    }
    return key;
}

struct HeaderName {
    std::string_view name;
    ColumnRole role;
};
// Keys are compared whole after headerKey, so 出金金額 and 出金 each need their own entry.
constexpr std::array<HeaderName, 24> kHeaderNames{{
    {"日付", ColumnRole::Date},
    {"お取引日", ColumnRole::Date},
    {"取引日", ColumnRole::Date},
    {"ご利用日", ColumnRole::Date},
    {"利用日", ColumnRole::Date},
    {"年月日", ColumnRole::Date},
    {"摘要", ColumnRole::Description},
    {"お取引内容", ColumnRole::Description},
    {"取引内容", ColumnRole::Description},
    {"ご利用店名", ColumnRole::Description},
    {"利用店名", ColumnRole::Description},
    {"ご利用先", ColumnRole::Description},
    {"内容", ColumnRole::Description},
    {"お支払金額", ColumnRole::Out},
    {"出金", ColumnRole::Out},
    {"出金金額", ColumnRole::Out},
    {"お引出し", ColumnRole::Out},
    {"お引出し金額", ColumnRole::Out},
    {"ご利用金額", ColumnRole::Out},
    {"お預り金額", ColumnRole::In},
    {"入金", ColumnRole::In},
    {"入金金額", ColumnRole::In},
    {"お預入れ", ColumnRole::In},
    {"残高", ColumnRole::Balance},
}};

// Consulted only for records whose date does not parse, so a dated line that mentions 合計 is still
// read.
bool isTotalLine(const std::vector<std::string>& cells) {
    for (const std::string& cell : cells)
        if (cell.find("合計") != std::string::npos || cell.find("総額") != std::string::npos)
            return true;
    return false;
}

bool isBlank(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(),
                       [](const std::string& c) { return trimmed(c).empty(); });
}

// Unmapped roles hold a negative column and short records lack later cells; both read as empty
// text.
std::string cellAt(const std::vector<std::string>& cells, int column) {
    if (column < 0 || column >= static_cast<int>(cells.size())) return {};
    return trimmed(cells[column]);
}

bool hasDateCell(const std::vector<std::string>& cells) {
    return std::any_of(cells.begin(), cells.end(),
                       [](const std::string& c) { return parseStatementDate(c) != 0; });
}

} // namespace

std::string decodeStatementText(std::string_view bytes) {
    // A BOM is taken as UTF-8 without further checks; text that fails the UTF-8 check is read as
    // CP932, while pure ASCII passes it.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (validUtf8(bytes)) return std::string(bytes);
    return fromCp932(bytes);
}

std::vector<CsvRecord> parseCsv(std::string_view text) {
    std::vector<CsvRecord> records;
    // Each record carries the 1-based line it starts on; a quoted cell with line breaks pushes
    // later records further down.
    CsvRecord record{1, {}};
    std::string cell;
    bool quoted = false, cellStarted = false;
    int line = 1;
    auto endCell = [&] {
        record.cells.push_back(std::move(cell));
        cell.clear();
        cellStarted = false;
    };
    auto endRecord = [&] {
        endCell();
        records.push_back(std::move(record));
        // The next record starts on the line after the break that ended this one; the caller
        // raises line itself right after.
        record = CsvRecord{line + 1, {}};
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote; a single quote ends the quoting,
            // but the cell goes on to the next comma or line break.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                // CR inside a quoted cell is dropped, so a quoted CR LF becomes LF.
                if (c != '\r') cell += c;
            }
            continue;
        }
        // A quote opens quoting only before any non-space character; leading spaces stay in the
        // cell and cellAt trims them later.
        if (c == '"' && !cellStarted) {
            quoted = cellStarted = true;
        } else if (c == ',') {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break, and a lone CR or LF counts as one too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord();
            ++line;
        } else {
            cell += c;
            if (c != ' ') cellStarted = true;
        }
    }
    // A last line without a break is still a record, while a text ending in a break adds no empty
    // one.
    if (!cell.empty() || !record.cells.empty() || quoted) endRecord();
    return records;
}

std::string halfWidthAscii(std::string_view text) {
    std::u32string chars = toUtf32(text);
    for (char32_t& c : chars) {
        // FF01..FF5E maps onto ASCII 21..7E in order, so '２' (U+FF12) becomes '2'.
        if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
        else if (c == 0x3000) c = U' ';
        else if (c == 0x2212 || c == 0x2010 || c == 0x2015) c = U'-';
    }
    return toUtf8(chars);
}

int parseStatementDate(std::string_view text) {
    std::string s = trimmed(halfWidthAscii(text));
    // An era first: its year counts from the year before the era's first.
    struct Era {
        std::string_view prefix;
        int base;
        int lastYear; // the era's years run 1..lastYear
    };
    // Kanji names are tried first, then letters in both cases; base plus era year gives the
    // western year, so H31 is 1988 + 31 = 2019.
    constexpr std::array<Era, 9> kEras{{{"令和", 2018, 99}, {"平成", 1988, 31}, {"昭和", 1925, 64},
                                        {"R", 2018, 99}, {"H", 1988, 31}, {"S", 1925, 64},
                                        {"r", 2018, 99}, {"h", 1988, 31}, {"s", 1925, 64}}};
    const Era* era = nullptr;
    for (const Era& e : kEras)
        if (s.rfind(e.prefix, 0) == 0) {
            era = &e;
            s = s.substr(e.prefix.size());
            break;
        }
    // 元年 is year 1.
    if (era) s = replaceAll(s, "元", "1");
    std::vector<std::string> numbers;
    std::string current;
    std::string separators;
    // Each non-digit byte is kept as a separator, so a three-byte 年 adds three bytes, which the
    // removal below takes out whole.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            current += c;
            continue;
        }
        if (!current.empty()) numbers.push_back(std::move(current));
        current.clear();
        separators += c;
    }
    if (!current.empty()) numbers.push_back(std::move(current));
    // Only separators a date uses: "/", "-", ".", "年", "月", "日".
    std::string rest = separators;
    for (std::string_view word : {"年", "月", "日"}) rest = replaceAll(rest, word, "");
    // '2024年4月1日' leaves nothing and passes; '1日(月)' leaves '()' and fails.
    if (rest.find_first_not_of("/-.") != std::string::npos) return 0;
    int year = 0, month = 0, day = 0;
    // A lone eight-digit number reads as YYYYMMDD, as in '20240401'; era dates never take that
    // form.
    if (numbers.size() == 1 && numbers[0].size() == 8 && !era) {
        year = std::stoi(numbers[0].substr(0, 4));
        month = std::stoi(numbers[0].substr(4, 2));
        day = std::stoi(numbers[0].substr(6, 2));
    } else if (numbers.size() == 3 && numbers[1].size() <= 2 && numbers[2].size() <= 2) {
        if (era) {
            if (numbers[0].size() > 2) return 0;
            const int eraYear = std::stoi(numbers[0]);
            if (eraYear < 1 || eraYear > era->lastYear) return 0;
            // Example: 'R6.4.1' gives 2018 + 6 = 2024, April 1.
            year = era->base + eraYear;
        } else {
            if (numbers[0].size() != 4) return 0;
            year = std::stoi(numbers[0]);
        }
        month = std::stoi(numbers[1]);
        day = std::stoi(numbers[2]);
    } else {
        return 0;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    const int date = makeDate(year, month, day);
    if (!isValidDate(date)) return 0;
    // An era's first and last days bound its dates (H31.5.1 is R1.5.1, never written so).
    if (era && era->base == 1988 && date > 20190430) return 0;
    if (era && era->base == 2018 && date < 20190501) return 0;
    // These bounds read the date as a YYYYMMDD number: Showa stops at 19890107.
    if (era && era->base == 1925 && date > 19890107) return 0;
    return date;
}

// Example: '(1,200円)' gives -1200, '▲500' gives -500, and an empty or blank cell gives no value.
std::optional<std::int64_t> parseStatementAmount(std::string_view text) {
    std::string s = halfWidthAscii(text);
    bool negative = false;
    std::string digits;
    bool bracketed = false;
    for (char32_t c : toUtf32(s)) {
        if (c >= U'0' && c <= U'9') {
            digits += static_cast<char>(c);
        } else if (c == U',' || c == U' ' || c == U'\t' || c == U'円' || c == U'¥' ||
                   c == U'\uFFE5' || c == U'\\' || c == U'+') {
            // separators and the currency
        } else if ((c == U'-' || c == U'▲' || c == U'△') && digits.empty() && !negative) {
            negative = true;
        } else if (c == U'(' && digits.empty() && !negative) {
            negative = bracketed = true;
        } else if (c == U')' && bracketed) {
            bracketed = false;
        } else {
            throw StatementFileError("金額「" + trimmed(text) + "」が読めません");
        }
    }
    if (digits.empty()) {
        if (negative) throw StatementFileError("金額「" + trimmed(text) + "」が読めません");
        return std::nullopt;
    }
    if (bracketed) throw StatementFileError("金額「" + trimmed(text) + "」が読めません");
    // Leading zeros go but one digit stays: '000' becomes '0', '0012' becomes '12'.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // At most fifteen digits keeps the value well inside what stoll can return.
    if (digits.size() > 15) throw StatementFileError("金額「" + trimmed(text) + "」が大きすぎます");
    const std::int64_t value = std::stoll(digits);
    return negative ? -value : value;
}

ColumnRole roleOfHeader(std::string_view name) {
    // Names not in the table, blank ones included, have no role.
    const std::string key = headerKey(name);
    for (const HeaderName& known : kHeaderNames)
        if (key == known.name) return known.role;
    return ColumnRole::None;
}

ColumnMapping mappingFromHeader(const std::vector<std::string>& header) {
    ColumnMapping mapping;
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        int* slot = nullptr;
        switch (roleOfHeader(header[i])) {
        case ColumnRole::Date: slot = &mapping.date; break;
        case ColumnRole::Description: slot = &mapping.description; break;
        case ColumnRole::In: slot = &mapping.in; break;
        case ColumnRole::Out: slot = &mapping.out; break;
        case ColumnRole::Balance: slot = &mapping.balance; break;
        case ColumnRole::None: break;
        }
        // The first column of a role wins (a card's 2nd "ご利用金額" is often the month's share).
        if (slot && *slot < 0) *slot = i;
    }
    return mapping;
}

BankStatement readStatement(std::string_view bytes, const std::optional<ColumnMapping>& given) {
    const std::vector<CsvRecord> records = parseCsv(decodeStatementText(bytes));
    BankStatement statement;
    // Left at records.size() when no data line is found, so the line loop below reads nothing.
    size_t first = records.size(); // the first record after the header
    if (given) {
        statement.mapping = *given;
        for (size_t r = 0; r < records.size(); ++r)
            if (parseStatementDate(cellAt(records[r].cells, given->date)) != 0) {
                first = r;
                break;
            }
        if (first > 0 && first < records.size()) {
            statement.header = records[first - 1].cells;
            statement.headerLine = records[first - 1].lineNumber;
        }
    } else {
        for (size_t r = 0; r < records.size(); ++r) {
            // Without one, the first record whose headers give a usable mapping is the header, and
            // the data start right after it.
            const ColumnMapping mapping = mappingFromHeader(records[r].cells);
            if (mapping.usable()) {
                statement.mapping = mapping;
                statement.header = records[r].cells;
                statement.headerLine = records[r].lineNumber;
                first = r + 1;
                break;
            }
        }
        if (!statement.mapping.usable()) {
            // The user chooses the columns: offer the row above the first line with a date.
            for (size_t r = 0; r < records.size(); ++r)
                if (hasDateCell(records[r].cells)) {
                    if (r > 0) {
                        statement.header = records[r - 1].cells;
                        statement.headerLine = records[r - 1].lineNumber;
                    } else {
                        // A date in the very first record leaves no row above, so a header of
                        // empty names as wide as that record is offered.
                        statement.header.assign(records[r].cells.size(), std::string());
                    }
                    break;
                }
            // Returned with no lines and an unusable mapping, so the caller can ask the user for
            // the columns.
            return statement;
        }
    }
    const ColumnMapping& m = statement.mapping;
    for (size_t r = first; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // Blank records are skipped without a report.
        if (isBlank(record.cells)) continue;
        BankStatementLine line;
        line.lineNumber = record.lineNumber;
        const std::string dateText = cellAt(record.cells, m.date);
        line.date = parseStatementDate(dateText);
        if (line.date == 0) {
            // Undated total rows are dropped quietly; any other undated record is reported by its
            // line number.
            if (isTotalLine(record.cells)) continue;
            statement.malformed.push_back(
                {record.lineNumber, dateText.empty() ? std::string("日付がありません")
                                                     : "日付「" + dateText + "」が読めません"});
            continue;
        }
        line.description = cellAt(record.cells, m.description);
        try {
            const auto in = m.in >= 0 ? parseStatementAmount(cellAt(record.cells, m.in))
                                      : std::nullopt;
            const auto out = m.out >= 0 ? parseStatementAmount(cellAt(record.cells, m.out))
                                        : std::nullopt;
            // A balance that cannot be read also makes the whole line malformed.
            if (m.balance >= 0) line.balance = parseStatementAmount(cellAt(record.cells, m.balance));
            // A line keeps only the net of in and out: with in empty and out '-300', net is 0 -
            // (-300) = 300, booked as 300 in.
            const std::int64_t net = in.value_or(0) - out.value_or(0);
            // Both cells empty, or amounts that cancel out such as 500 in and 500 out, leave
            // nothing to book.
            if ((!in && !out) || net == 0) {
                statement.malformed.push_back({record.lineNumber, "金額がありません"});
                continue;
            }
            // A negative purchase is a refund: money comes back.
            if (net > 0) line.in = net;
            else line.out = -net;
        } catch (const StatementFileError& error) {
            // The message names the amount as it was written.
            statement.malformed.push_back({record.lineNumber, error.what()});
            continue;
        }
        statement.lines.push_back(std::move(line));
    }
    return statement;
}

} // namespace tobira
