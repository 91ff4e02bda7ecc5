// A table written as it is made, row by row, as aligned text or as CSV: a register of a busy
// item is most of a million rows, so no row is kept once written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira::report {

enum class Format { Text, Csv };

struct Column {
    std::string header;
    // Amounts: right-aligned in text, plain whole numbers in CSV.
    bool amount = false;
    // Text: the display width the cells are padded to (a double-byte character counts two). A
    // text column at the end of the line is never padded.
    int width = 0;
};

// One cell: a text, an amount or nothing.
struct Cell {
    enum class Kind { Empty, Text, Amount } kind = Kind::Empty;
    std::string_view text;
    std::int64_t amount = 0;
    // The text's display width when the caller knows it already; -1 to have it measured.
    int width = -1;
    static Cell empty() { return {}; }
    static Cell of(std::string_view text, int width = -1) { return {Kind::Text, text, 0, width}; }
    static Cell of(std::int64_t amount) { return {Kind::Amount, {}, amount, -1}; }
};

class TableWriter {
  public:
    // Writes the title (text only) and the header row; everything goes to sink in pieces.
    TableWriter(Format format, std::string_view title, std::vector<Column> columns,
                std::function<void(std::string_view)> sink);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    void row(const std::vector<Cell>& cells);
    // Hands what is still buffered to the sink.
    void flush();

    // For a writer of many rows that formats them itself with the cell functions below: the
    // buffer the next row goes to, and the end of a row begun at lineStart (as row() ends one).
    std::string& rowBuffer() { return buffer_; }
    void endRow(size_t lineStart);
    // A column's width as the text rows are padded to it (the header's included).
    int width(size_t column) const { return columns_[column].width; }

  private:
    void text(std::string_view cell, int width, size_t column);
    void amount(std::int64_t amount, size_t column);

    Format format_;
    std::vector<Column> columns_;
    std::function<void(std::string_view)> sink_;
    std::string buffer_;
};

// One cell as a row holds it, appended to out. Text: padded to padTo (0: not at all) from its
// display width (-1: measured), on the left for an amount column; CSV: quoted where needed.
void appendTextCell(std::string& out, Format format, std::string_view text, int width, int padTo,
                    bool amountColumn);
// An amount: in text with separators, right-aligned to padTo; in CSV a plain whole number.
void appendAmountCell(std::string& out, Format format, std::int64_t amount, int padTo);

// Display width of a text in a Japanese terminal: two for a double-byte character.
int displayWidth(std::string_view text);
// The amount with thousands separators ("-1,234,567").
std::string separatedAmount(std::int64_t amount);

} // namespace tobira::report
