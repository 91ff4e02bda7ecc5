// A bank or card statement as the bank hands it out: a CSV file in CP932 or UTF-8, a header row
// whose names say which column holds what, one line per movement, perhaps a total at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

// The file cannot be read as a statement at all (no line with a date and an amount column).
class StatementFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Said when the header names give no date or amount column.
inline constexpr std::string_view kUnknownColumnsMessage =
    "明細の見出しから日付と金額の列がわかりません。見出しの行に「日付」「お取引日」「ご利用日」などの日付の列と、"
    "「お支払金額」「お預り金額」「出金」「入金」「ご利用金額」などの金額の列が要ります。";

// Which column (0-based) holds what; -1 for none.
struct ColumnMapping {
    int date = -1;
    int description = -1;
    int in = -1;  // money into the account (a refund on a card)
    int out = -1; // money out of the account (a purchase on a card)
    int balance = -1;
    bool usable() const { return date >= 0 && (in >= 0 || out >= 0); }
    friend bool operator==(const ColumnMapping&, const ColumnMapping&) = default;
};

// One movement of the statement.
struct BankStatementLine {
    int lineNumber = 0; // in the file, from 1
    int date = 0;
    std::string description;
    std::int64_t in = 0;
    std::int64_t out = 0;
    std::optional<std::int64_t> balance;
};

// A line that was left out, and why, in the user's words.
struct MalformedLine {
    int lineNumber = 0;
    std::string reason;
};

struct BankStatement {
    std::vector<std::string> header; // the header row's cells; empty when none was found
    int headerLine = 0;              // its number in the file; 0 when none
    ColumnMapping mapping;
    std::vector<BankStatementLine> lines;
    std::vector<MalformedLine> malformed;
    bool hasBalance() const { return mapping.balance >= 0; }
};

// UTF-8 of the file's bytes: a byte-order mark is dropped; bytes that are valid UTF-8 are taken
// as such, anything else as CP932.
std::string decodeStatementText(std::string_view bytes);

// The records of a CSV text with their line numbers: quoted fields may hold commas, doubled
// quotes and line breaks.
struct CsvRecord {
    int lineNumber = 0;
    std::vector<std::string> cells;
};
std::vector<CsvRecord> parseCsv(std::string_view text);

// Full-width digits, letters and signs made half-width; other characters kept.
std::string halfWidthAscii(std::string_view text);

// 2026/01/05, 2026-1-5, 2026.1.5, 20260105, 2026年1月5日, 令和8年1月5日, R8.1.5, H31.4.30 (full-width
// digits too); 0 when the text is no calendar day.
int parseStatementDate(std::string_view text);

// "1,200", "1200円", "￥1,200", "１２００", "-300", "△300"; nullopt for an empty cell; throws
// StatementFileError with the words why for anything else.
std::optional<std::int64_t> parseStatementAmount(std::string_view text);

// The role a header name usually stands for ("日付", "お支払金額" …).
enum class ColumnRole { None, Date, Description, In, Out, Balance };
ColumnRole roleOfHeader(std::string_view name);
// The mapping the header names give; unknown names map to nothing.
ColumnMapping mappingFromHeader(const std::vector<std::string>& header);

// Reads a statement. The header row is the first record whose names give a usable mapping;
// with `given` (a saved profile or the user's choice) that mapping is used and the header row
// is the first record whose date cell is no date followed by one that is. Lines before the
// header are the bank's notes and are skipped; blank lines and a total line ("合計") are
// skipped; any other line that cannot be read is named in `malformed` and left out.
BankStatement readStatement(std::string_view bytes,
                            const std::optional<ColumnMapping>& given = std::nullopt);

} // namespace tobira
