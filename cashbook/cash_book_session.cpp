/*
 * Keeps one class's cash book view: the chosen item, the view kind, the date range, the loaded
 * ledger page, a copy buffer and a stale flag. The constructor builds the item menu, derives the
 * range from today and loads the page. Navigation works out a target date, checks it against the
 * period and goes through setRange into show, which reads the new page before changing any state.
 * Marks live only on the loaded page; delete and paste change the database in a transaction and
 * then reload. The refusal methods return a message, or an empty string when the action is
 * allowed.
 */
#include "cashbook/cash_book_session.h"

#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/text.h"

#include <algorithm>

namespace tobira {

// Order matters: the menu picks item_, the range comes from today, and load needs both.
CashBookSession::CashBookSession(YearStore& store, int classNumber, ViewKind kind, int today)
    : store_(store), classNumber_(classNumber), kind_(kind), today_(today) {
    buildItemMenu();
    range_ = displayRange(store_.period(), kind_, today_);
    load();
}

// Starts from item id 0 (no item) with the class's side. A class with fewer than two items has no
// menu and takes its single item if there is one. Otherwise class 9 offers only shown items, and
// the chart-sales item only with chartLink set. Other classes offer shown items and any item in
// use. The first offered item becomes current.
void CashBookSession::buildItemMenu() {
    const AccountCache& accounts = store_.accounts();
    const auto& items = accounts.classOf(classNumber_).items;
    offered_.clear();
    item_ = {classNumber_, 0, "", accounts.classOf(classNumber_).debitSide};
    auto take = [&](const KamokuType& item) { item_ = {classNumber_, item.id, item.name, item.debitSide}; };
    if (items.size() < 2) {
        if (!items.empty()) take(items.front());
        return;
    }
    // Queried only for classes with two or more items.
    const std::vector<int> used = itemsInUse(store_.db());
    const bool chartLink = store_.control().chartLink;
    for (const KamokuType& item : items) {
        const bool inUse = std::find(used.begin(), used.end(), item.id) != used.end();
        bool offered = false;
        if (classNumber_ == 9)
            offered = item.shown && (chartLink || item.id != accounts.chartSalesItemId());
        else
            offered = item.shown || inUse;
        if (offered) offered_.push_back({item.id, item.name});
    }
    // With nothing offered the class still has items: its first one is shown.
    if (offered_.empty()) {
        take(items.front());
        return;
    }
    take(*std::find_if(items.begin(), items.end(),
                       [&](const KamokuType& i) { return i.id == offered_.front().id; }));
}

// An id not in the class leaves the session unchanged.
void CashBookSession::chooseItem(int id) {
    for (const KamokuType& item : store_.accounts().classOf(classNumber_).items) {
        if (item.id != id) continue;
        show({classNumber_, item.id, item.name, item.debitSide}, kind_, range_);
        return;
    }
}

// Unlike show, this writes page_ directly, so a failing read stops before stale_ is cleared.
void CashBookSession::load() {
    page_ = loadLedgerPage(store_, item_, kind_, range_);
    stale_ = false;
}

void CashBookSession::show(const LedgerItem& item, ViewKind kind, const DisplayRange& range) {
    // Read first: a page that cannot be read leaves the session on the page it had.
    LedgerPage page = loadLedgerPage(store_, item, kind, range);
    item_ = item;
    kind_ = kind;
    range_ = range;
    page_ = std::move(page);
    stale_ = false;
}

void CashBookSession::setRange(const DisplayRange& range) { show(item_, kind_, range); }

// Cycles Day, Month, Year, Day; a period that is not the newest skips Year. The final return
// covers a value outside the three cases.
ViewKind CashBookSession::nextKind() const {
    switch (kind_) {
    case ViewKind::Day: return ViewKind::Month;
    case ViewKind::Month: return store_.period().newest ? ViewKind::Year : ViewKind::Day;
    case ViewKind::Year: return ViewKind::Day;
    }
    return ViewKind::Day;
}

// The word table is indexed by kind minus one, so it relies on Day, Month and Year being 1, 2 and
// 3.
std::string CashBookSession::switchKind(ViewKind kind) {
    show(item_, kind, displayRange(store_.period(), kind, range_.from));
    static const char* const kWords[] = {"ニッカン", "月間", "年間"};
    return std::string(kWords[static_cast<int>(kind) - 1]) + "表示 ";
}

Move CashBookSession::pageMove(bool forward, bool large) {
    const FiscalPeriod& period = store_.period();
    int target = 0;
    std::string prefix;
    switch (kind_) {
    case ViewKind::Day:
        // Moves one day, or seven on a large move. The date prefix is built only when the target
        // is in today's calendar year.
        target = addDays(range_.from, (forward ? 1 : -1) * (large ? 7 : 1));
        if (yearOf(target) == yearOf(today_))
            prefix = formatDate(target, date_form::MonthDay) + " " + weekday(target) + "曜 ";
        break;
    case ViewKind::Month:
        // Moves one month, or twelve on a large move.
        target = addMonths(range_.from, (forward ? 1 : -1) * (large ? 12 : 1));
        break;
    case ViewKind::Year:
        // Only the newest period's year view has a second page: its two extra months.
        if (period.newest && !large && forward && range_.inYear) target = addDays(period.end, 1);
        else if (period.newest && !large && !forward && !range_.inYear) target = period.start;
        else return {false, std::string(cashbook_words::OutOfPeriod), {}, {}};
        break;
    }
    // A target outside the period returns the period message and leaves the range as it was.
    if (!periodContains(period, target)) return {false, periodCheckMessage(period), {}, {}};
    setRange(displayRange(period, kind_, target));
    return {true, {}, {}, prefix};
}

Move CashBookSession::dataDate(bool up) {
    // With no item there is nothing to search. Searching up looks before the range's first day;
    // searching down looks after its last day.
    const std::optional<int> found =
        item_.id == 0 ? std::nullopt
        : up          ? previousEntryDate(store_.db(), item_.id, range_.from)
                      : nextEntryDate(store_.db(), item_.id, range_.to);
    if (!found) return {false, {}, std::string(cashbook_words::NoMoreData), {}};
    const FiscalPeriod& period = store_.period();
    int target = *found;
    if (kind_ == ViewKind::Year) {
        // In the year view the date only picks the page.
        target = period.newest && yearOf(target) != period.year() ? addDays(period.end, 1)
                                                                  : period.start;
    }
    setRange(displayRange(period, kind_, target));
    return {true, {}, {}, {}};
}

Move CashBookSession::jumpTo(int date) {
    const FiscalPeriod& period = store_.period();
    if (!periodContains(period, date)) return {false, periodCheckMessage(period), {}, {}};
    setRange(displayRange(period, kind_, date));
    return {true, {}, {}, {}};
}

bool CashBookSession::isChartSalesItem() const {
    // Id 0 never counts, even if the chart has no sales item.
    return item_.id != 0 && item_.id == store_.accounts().chartSalesItemId();
}

std::string CashBookSession::chartSalesRefusal() const {
    return isChartSalesItem() ? item_.name + std::string(cashbook_words::ChartSalesOnly) : std::string();
}

std::string CashBookSession::editRefusal() const {
    return store_.readOnly() ? std::string(kReadOnlyYearMessage) : std::string();
}

// The checks run in this order and the first one that fails wins. For example, a month view of the
// chart-sales item reports the day-view message, not the chart-sales one.
std::string CashBookSession::addRefusal() const {
    if (kind_ != ViewKind::Day) return std::string(cashbook_words::AddOnlyInDayView);
    if (isChartSalesItem()) return chartSalesRefusal();
    if (!store_.period().editable) return std::string(cashbook_words::ClosedPeriod);
    if (store_.readOnly()) return editRefusal();
    if (!hasItem()) return std::string(cashbook_words::NoItems);
    return {};
}

// Rows whose counter item is the chart-sales item can never be corrected or marked.
bool CashBookSession::correctionEnabled(int row) const {
    return page_.entryCount() > 0 && page_.isEntryRow(row) && store_.period().editable &&
           page_.entryAt(row).record.counterItem != store_.accounts().chartSalesItemId();
}

std::optional<bool> CashBookSession::toggleMark(int row) {
    if (!correctionEnabled(row)) return std::nullopt;
    const bool marked = !page_.entryAt(row).marked;
    page_.setMarked(row, marked);
    return marked;
}

// Takes the entry rows as 2 through entryCount()+1; with three entries that is rows 2, 3 and 4.
void CashBookSession::markAll() {
    const int chartSales = store_.accounts().chartSalesItemId();
    for (int row = 2; row <= page_.entryCount() + 1; ++row)
        if (page_.entryAt(row).record.counterItem != chartSales) page_.setMarked(row, true);
}

void CashBookSession::unmarkAll() {
    for (int row = 2; row <= page_.entryCount() + 1; ++row) page_.setMarked(row, false);
}

bool CashBookSession::markAllEnabled() const {
    // Rows of the chart-sales item are never marked: mark all is done when the others are.
    const bool unmarkedLeft = page_.markCount() < page_.markableCount();
    return unmarkedLeft && page_.entryCount() > 0 && store_.period().editable && !isChartSalesItem();
}

// Replaces the buffer each time instead of adding to it; returns how many entries were copied.
int CashBookSession::copyMarked() {
    buffer_.clear();
    for (const LedgerPage::EntryRow& row : page_.entries())
        if (row.marked)
            buffer_.push_back({row.record.debitItem, row.record.creditItem, row.record.amount,
                               row.record.description});
    return static_cast<int>(buffer_.size());
}

// All deletions share one transaction. The stale flag is set before it, so an exception leaves
// stale_ true and the page marked as possibly out of date.
int CashBookSession::deleteMarked() {
    int count = 0;
    // Until the page is read again it may show entries that are gone.
    stale_ = true;
    {
        Transaction transaction(store_.db());
        for (const LedgerPage::EntryRow& row : page_.entries()) {
            if (!row.marked) continue;
            deleteEntry(store_.db(), row.record.entryId);
            ++count;
        }
        transaction.commit();
    }
    load();
    return count;
}

// Every buffered entry is dated at the first day of the range and recorded with the clock's date.
// The buffer is kept, so the same entries can be pasted again.
int CashBookSession::paste() {
    stale_ = true;
    {
        Transaction transaction(store_.db());
        const int today = todayDateInt();
        for (const CopiedEntry& copied : buffer_)
            insertEntry(store_.db(),
                        {0, range_.from, copied.debitItem, copied.creditItem, copied.amount,
                         copied.description},
                        today);
        transaction.commit();
    }
    load();
    return static_cast<int>(buffer_.size());
}

// Changes only the loaded page's row; no store call is made here. debitAndCredit places the item
// and the counter item on the debit and credit sides according to side.
void CashBookSession::applyCorrection(int row, int side, int counterItem, std::int64_t amount,
                                      const std::string& description) {
    EntryRowRecord record = page_.entryAt(row).record;
    const auto [debit, credit] = debitAndCredit(side, item_, counterItem);
    record.debitItem = debit;
    record.creditItem = credit;
    record.counterItem = counterItem;
    record.side = side;
    record.amount = amount;
    // As stored: cut to the column's width.
    record.description = cutToBytes(description, kDescriptionBytes);
    page_.replaceEntry(row, record);
}

} // namespace tobira
