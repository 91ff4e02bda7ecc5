#include "cli/report_table.h"

#include "foundation/text.h"

#include <algorithm>

namespace tobira::report {

namespace {

constexpr size_t kFlushAt = 1 << 16;

// Digits into the end of buf, with a comma every three when separated; returns the start.
char* amountDigits(std::int64_t amount, bool separated, char* end) {
    // In unsigned arithmetic, so that the most negative amount is written too.
    std::uint64_t magnitude = amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    char* p = end;
    int digits = 0;
    do {
        if (separated && digits > 0 && digits % 3 == 0) *--p = ',';
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (amount < 0) *--p = '-';
    return p;
}

} // namespace

int displayWidth(std::string_view text) {
    // ASCII is one column and the commonest case; everything else goes by its CP932 width.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return static_cast<int>(text.size());
    return cp932Length(text);
}

std::string separatedAmount(std::int64_t amount) {
    char buf[32];
    char* end = buf + sizeof buf;
    return std::string(amountDigits(amount, true, end), end);
}

TableWriter::TableWriter(Format format, std::string_view title, std::vector<Column> columns,
                         std::function<void(std::string_view)> sink)
    : format_(format), columns_(std::move(columns)), sink_(std::move(sink)) {
    if (format_ == Format::Csv) {
        // The byte-order mark tells a spreadsheet the file is UTF-8.
        buffer_ += "\xEF\xBB\xBF";
    } else {
        if (!title.empty()) buffer_.append(title).push_back('\n');
        for (Column& column : columns_)
            column.width = std::max(column.width, displayWidth(column.header));
        if (!columns_.empty() && !columns_.back().amount) columns_.back().width = 0;
    }
    std::vector<Cell> headers;
    for (const Column& column : columns_) headers.push_back(Cell::of(column.header));
    row(headers);
}

TableWriter::~TableWriter() {
    try {
        flush();
    } catch (...) {
        // Nothing can be told from here; callers flush before they finish.
    }
}

void TableWriter::flush() {
    if (buffer_.empty()) return;
    sink_(buffer_);
    buffer_.clear();
}

void TableWriter::text(std::string_view cell, size_t column) {
    if (format_ == Format::Text) {
        const int pad = columns_[column].width - displayWidth(cell);
        if (columns_[column].amount && pad > 0) buffer_.append(static_cast<size_t>(pad), ' ');
        buffer_ += cell;
        if (!columns_[column].amount && pad > 0) buffer_.append(static_cast<size_t>(pad), ' ');
        return;
    }
    // A spreadsheet would run a cell that begins like a formula: it is kept as text.
    const bool formulaLike = !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
    const bool quoted = formulaLike || cell.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) buffer_ += '"';
    if (formulaLike) buffer_ += '\'';
    for (char c : cell) {
        if (c == '"') buffer_ += '"';
        buffer_ += c;
    }
    if (quoted) buffer_ += '"';
}

void TableWriter::amount(std::int64_t amount, size_t column) {
    char buf[32];
    char* end = buf + sizeof buf;
    const char* start = amountDigits(amount, format_ == Format::Text, end);
    if (format_ == Format::Text) {
        const int pad = columns_[column].width - static_cast<int>(end - start);
        if (pad > 0) buffer_.append(static_cast<size_t>(pad), ' ');
    }
    buffer_.append(start, static_cast<size_t>(end - start));
}

void TableWriter::row(const std::vector<Cell>& cells) {
    const size_t lineStart = buffer_.size();
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (c > 0) buffer_ += format_ == Format::Text ? "  " : ",";
        const Cell cell = c < cells.size() ? cells[c] : Cell::empty();
        switch (cell.kind) {
        case Cell::Kind::Empty: text({}, c); break;
        case Cell::Kind::Text: text(cell.text, c); break;
        case Cell::Kind::Amount: amount(cell.amount, c); break;
        }
    }
    if (format_ == Format::Text) {
        // Blanks at the end of a line are of no use to a reader.
        const size_t last = buffer_.find_last_not_of(' ');
        buffer_.resize(last == std::string::npos || last < lineStart ? lineStart : last + 1);
        buffer_ += '\n';
    } else {
        buffer_ += "\r\n";
    }
    if (buffer_.size() >= kFlushAt) flush();
}

} // namespace tobira::report
