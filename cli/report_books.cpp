/*
 * Builds tobira-report's register and balance list from the open year. Both check the requested
 * days against booksRange and raise ReportError for days outside it. writeRegister takes its rows
 * from loadLedgerPage and writes them straight into the TableWriter's row buffer, with the counter
 * items' cells prepared in advance. writeBalances asks balanceBefore for each item's balance at
 * the start of the next day. findItem turns the name a user types into the LedgerItem that the
 * register needs.
 */
#include "cli/report_books.h"

#include "foundation/dates.h"
#include "store/entries.h"

#include <algorithm>

namespace tobira::report {

namespace {

std::string rangeText(int from, int to) {
    return formatDate(from, date_form::YearMonthDay) + "～" +
           formatDate(to, date_form::YearMonthDay);
}

void requireInBooks(const DisplayRange& books, int from, int to) {
    // Bounds are checked before order. A day outside the books gets the first message even when
    // the order is also wrong, and a reversed pair inside the books gets the second.
    if (from < books.from || to > books.to)
        throw ReportError("日付が年度の期間（" + rangeText(books.from, books.to) + "）の外です。");
    if (from > to) throw ReportError("開始日が終了日より後です。");
}

// "2008/03/05" without a formatter: a register writes one per row.
void slashDate(int date, char (&text)[11]) {
    // Digits are written from the right end of each field, so short values get leading zeros.
    // 2008, 3 and 5 give "2008/03/05": ten characters and a terminating zero, which fill the
    // 11-byte buffer.
    const int parts[] = {yearOf(date), monthOf(date), dayOf(date)};
    const int digits[] = {4, 2, 2};
    char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) *p++ = '/';
        for (int d = digits[i] - 1, value = parts[i]; d >= 0; --d, value /= 10)
            p[d] = static_cast<char>('0' + value % 10);
        p += digits[i];
    }
    *p = '\0';
}

} // namespace

LedgerItem findItem(const AccountCache& accounts, std::string_view name) {
    std::string_view className, itemName = name;
    // Only the first ASCII colon splits the name. "a:b" looks for item b in class a only. A
    // leading colon leaves the class empty, so every class is searched.
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
        className = name.substr(0, colon);
        itemName = name.substr(colon + 1);
    }
    std::vector<LedgerItem> found;
    std::string list;
    for (int c = 1; c <= kClassCount; ++c) {
        const KamokubunType& cls = accounts.classOf(c);
        if (!className.empty() && cls.name != className) continue;
        for (const KamokuType& item : cls.items) {
            // Unnamed items never match, so an empty item name finds nothing.
            if (item.name.empty() || item.name != itemName) continue;
            found.push_back({c, item.id, item.name, item.debitSide});
            list += "  " + cls.name + ":" + item.name + "\n";
        }
    }
    if (found.empty())
        throw ReportError("科目「" + std::string(name) + "」はこの年度にありません。");
    // Each match is listed as class:item, the form that picks exactly one of them.
    if (found.size() > 1)
        throw ReportError("科目「" + std::string(name) +
                          "」は複数あります。「分類:科目」の形で指定してください:\n" + list);
    return found.front();
}

DisplayRange booksRange(const FiscalPeriod& period) {
    return {period.start, period.newest ? period.extendedEnd : period.end, true};
}

void writeRegister(YearStore& store, const LedgerItem& item, int from, int to, Format format,
                   const std::function<void(std::string_view)>& sink) {
    const DisplayRange books = booksRange(store.period());
    // A bound of 0 stands for the books' own bound, and the result is checked like a given day.
    const DisplayRange range{from != 0 ? from : books.from, to != 0 ? to : books.to, true};
    requireInBooks(books, range.from, range.to);
    const LedgerPage page = loadLedgerPage(store, item, ViewKind::Year, range);
    const AccountCache& accounts = store.accounts();

    // Counter items by id, with their widths, measured once.
    struct Counter {
        std::string_view className, itemName;
        int classWidth = 0, itemWidth = 0;
    };
    std::vector<Counter> counters;
    int classWidth = 0, itemWidth = 0;
    for (int c = 1; c <= kClassCount; ++c) {
        const KamokubunType& cls = accounts.classOf(c);
        for (const KamokuType& other : cls.items) {
            // Ids index the vector directly, so it grows to the largest id, and unused slots keep
            // empty names. Negative ids get no slot. Widths are taken over every item of the year,
            // not only those on the page.
            if (other.id < 0) continue;
            if (static_cast<size_t>(other.id) >= counters.size()) counters.resize(other.id + 1);
            Counter& counter = counters[static_cast<size_t>(other.id)];
            counter = {cls.name, other.name, displayWidth(cls.name), displayWidth(other.name)};
            classWidth = std::max(classWidth, counter.classWidth);
            itemWidth = std::max(itemWidth, counter.itemWidth);
        }
    }
    const int amountWidth = displayWidth(page.widestAmountText());
    const bool single = singleAmountColumn(item.classNumber);
    std::vector<Column> columns{
        {"日付", false, 10}, {"相手分類", false, classWidth}, {"相手科目", false, itemWidth}};
    if (single)
        columns.push_back({"金額", true, amountWidth});
    else
        columns.insert(columns.end(), {{"入金", true, amountWidth}, {"出金", true, amountWidth}});
    columns.push_back({"残高", true, amountWidth});
    columns.push_back({"摘要", false, 0});
    const std::string title = item.name + " " + rangeText(range.from, range.to) + " " +
                              std::to_string(page.entryCount()) + "件";
    TableWriter writer(format, title, std::move(columns), sink);

    // Cell layout is 0 date, 1 and 2 the counter, then one or two amounts, the balance and the
    // description. The first row fills only the balance with the carried-forward amount and the
    // description with its label: cells 4 and 5 with one amount column, cells 5 and 6 with two.
    const size_t amounts = single ? 1 : 2;
    std::vector<Cell> cells(5 + amounts);
    cells[3 + amounts] = Cell::of(page.carriedForward());
    cells[4 + amounts] = Cell::of(kCarriedForwardLabel);
    writer.row(cells);

    // The entry rows, most of a million for a busy item: each formatted straight into the
    // writer's buffer, the counter's two cells made once per item.
    const std::string_view separator = format == Format::Text ? "  " : ",";
    auto counterCells = [&](std::string_view className, int classTextWidth,
                            std::string_view itemName, int itemTextWidth) {
        // Each prepared counter text begins with the separator, so it is appended right after the
        // date.
        std::string cells(separator);
        appendTextCell(cells, format, className, classTextWidth, writer.width(1), false);
        cells += separator;
        appendTextCell(cells, format, itemName, itemTextWidth, writer.width(2), false);
        return cells;
    };
    const std::string noCounter = counterCells({}, 0, {}, 0);
    std::vector<std::string> counterText(counters.size());
    for (size_t id = 0; id < counters.size(); ++id)
        if (!counters[id].className.empty() || !counters[id].itemName.empty())
            counterText[id] = counterCells(counters[id].className, counters[id].classWidth,
                                           counters[id].itemName, counters[id].itemWidth);
    // writer.width(0) can exceed the ten date characters; the difference is padded in text only,
    // and CSV gets none.
    const int datePad = format == Format::Text ? writer.width(0) - 10 : 0;
    // Every amount column, the balance included, is declared with amountWidth and a two-character
    // heading, so column 3's width is used for each.
    const int amountPad = writer.width(3);
    char date[11];
    // The page's entries are viewed as rows 2 to entryCount()+1, after the carried-forward row
    // already written.
    for (int row = 2; row <= page.entryCount() + 1; ++row) {
        const LedgerPage::RowView record = page.view(row);
        std::string& out = writer.rowBuffer();
        const size_t lineStart = out.size();
        slashDate(record.date, date);
        out.append(date, 10);
        if (datePad > 0) out.append(static_cast<size_t>(datePad), ' ');
        // A negative counter item becomes a huge size_t and fails the bound test, as does an id
        // with no names. Both get empty counter cells.
        const auto id = static_cast<size_t>(record.counterItem);
        out += id < counterText.size() && !counterText[id].empty() ? counterText[id] : noCounter;
        out += separator;
        if (single) {
            // With one column, side 0 is shown positive and side 1 negated: 500 on side 1 shows
            // -500.
            appendAmountCell(out, format, record.side == 0 ? record.amount : -record.amount,
                             amountPad);
        } else {
            // With two columns, side 0 goes under 入金 and side 1 under 出金. The other column gets an
            // empty cell padded to the same width.
            if (record.side == 0)
                appendAmountCell(out, format, record.amount, amountPad);
            else
                appendTextCell(out, format, {}, 0, amountPad, true);
            out += separator;
            if (record.side == 1)
                appendAmountCell(out, format, record.amount, amountPad);
            else
                appendTextCell(out, format, {}, 0, amountPad, true);
        }
        out += separator;
        appendAmountCell(out, format, record.balance, amountPad);
        out += separator;
        appendTextCell(out, format, record.description, -1, 0, false);
        // lineStart tells the writer where this row began in its shared buffer.
        writer.endRow(lineStart);
    }
    writer.flush();
}

void writeBalances(YearStore& store, int date, Format format,
                   const std::function<void(std::string_view)>& sink) {
    const DisplayRange books = booksRange(store.period());
    // Without a day: the year's last day, also in the newest year whose books run on into the
    // next year's February.
    const int day = date != 0 ? date : store.period().end;
    requireInBooks(books, day, day);
    const AccountCache& accounts = store.accounts();
    struct Line {
        const KamokubunType* cls;
        const KamokuType* item;
        std::int64_t balance;
    };
    std::vector<Line> lines;
    const int next = addDays(day, 1);
    for (int c = 1; c <= kClassCount; ++c) {
        const KamokubunType& cls = accounts.classOf(c);
        for (const KamokuType& item : cls.items) {
            // The balance at the end of the day is where the next day's page starts.
            const std::int64_t balance = balanceBefore(
                store.db(), accounts, next,
                {c, item.id, item.debitSide, store.period().start, store.excludedItem()});
            // Only nonzero balances are listed. Line keeps pointers into the account cache, which
            // must stay unchanged until the rows are written.
            if (balance != 0) lines.push_back({&cls, &item, balance});
        }
    }
    // Widths come only from the listed lines, so a long name on an item with a zero balance does
    // not widen the table.
    int classWidth = 0, amountWidth = 0;
    for (const Line& line : lines) {
        classWidth = std::max(classWidth, displayWidth(line.cls->name));
        amountWidth = std::max(amountWidth, displayWidth(separatedAmount(line.balance)));
    }
    int itemWidth = 0;
    for (const Line& line : lines)
        itemWidth = std::max(itemWidth, displayWidth(line.item->name));
    TableWriter writer(
        format, "残高 " + formatDate(day, date_form::YearMonthDay) + "現在",
        {{"分類", false, classWidth}, {"科目", false, itemWidth}, {"残高", true, amountWidth}},
        sink);
    for (const Line& line : lines)
        writer.row({Cell::of(line.cls->name), Cell::of(line.item->name), Cell::of(line.balance)});
    writer.flush();
}

} // namespace tobira::report
