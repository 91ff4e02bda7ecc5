#include "cli/report_table.h"

#include "foundation/text.h"

#include <algorithm>

namespace tobira::report {

namespace {

// A register of a busy item is most of 100 MB: written in few, large pieces.
constexpr size_t kFlushAt = 1 << 20;

// Digits into the end of buf, with a comma every three when separated; returns the start.
char* amountDigits(std::int64_t amount, bool separated, char* end) {
    // In unsigned arithmetic, so that the most negative amount is written too.
    std::uint64_t magnitude =
        amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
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
    // A terminal shows a CP932 single-byte character one column wide and a double-byte one two.
    // Kana and kanji are double-byte and half-width kana single: decided here without a
    // conversion; the rare characters below U+3000 outside ASCII go by their CP932 form.
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0xFF >> (length + 1));
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F))
            width += 1;
        else if (c < 0x3000)
            width += cp932Width(c);
        else
            width += 2;
        i += length;
    }
    return width;
}

std::string separatedAmount(std::int64_t amount) {
    char buf[32];
    char* end = buf + sizeof buf;
    return std::string(amountDigits(amount, true, end), end);
}

TableWriter::TableWriter(Format format, std::string_view title, std::vector<Column> columns,
                         std::function<void(std::string_view)> sink)
    : format_(format), columns_(std::move(columns)), sink_(std::move(sink)) {
    buffer_.reserve(kFlushAt + (1 << 12));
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
    for (const Column& column : columns_)
        headers.push_back(Cell::of(column.header));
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

void appendTextCell(std::string& out, Format format, std::string_view cell, int width, int padTo,
                    bool amountColumn) {
    if (format == Format::Text) {
        // The last text column is never padded: nothing to measure.
        const int pad = padTo == 0 ? 0 : padTo - (width >= 0 ? width : displayWidth(cell));
        if (amountColumn && pad > 0) out.append(static_cast<size_t>(pad), ' ');
        out += cell;
        if (!amountColumn && pad > 0) out.append(static_cast<size_t>(pad), ' ');
        return;
    }
    // A spreadsheet would run a cell that begins like a formula: it is kept as text.
    const bool formulaLike =
        !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
    const size_t special = cell.find_first_of(",\"\r\n");
    if (!formulaLike && special == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    if (formulaLike) out += '\'';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendAmountCell(std::string& out, Format format, std::int64_t amount, int padTo) {
    char buf[32];
    char* end = buf + sizeof buf;
    const char* start = amountDigits(amount, format == Format::Text, end);
    if (format == Format::Text) {
        const int pad = padTo - static_cast<int>(end - start);
        if (pad > 0) out.append(static_cast<size_t>(pad), ' ');
    }
    out.append(start, static_cast<size_t>(end - start));
}

void TableWriter::text(std::string_view cell, int width, size_t column) {
    appendTextCell(buffer_, format_, cell, width, columns_[column].width, columns_[column].amount);
}

void TableWriter::amount(std::int64_t amount, size_t column) {
    appendAmountCell(buffer_, format_, amount, columns_[column].width);
}

void TableWriter::row(const std::vector<Cell>& cells) {
    const size_t lineStart = buffer_.size();
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (c > 0) buffer_ += format_ == Format::Text ? "  " : ",";
        const Cell cell = c < cells.size() ? cells[c] : Cell::empty();
        switch (cell.kind) {
        case Cell::Kind::Empty:
            text({}, 0, c);
            break;
        case Cell::Kind::Text:
            text(cell.text, cell.width, c);
            break;
        case Cell::Kind::Amount:
            amount(cell.amount, c);
            break;
        }
    }
    endRow(lineStart);
}

void TableWriter::endRow(size_t lineStart) {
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
