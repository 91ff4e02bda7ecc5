/*
 * Works out the entry form's lists and its register step apart from any widget. classLines and
 * itemLines turn the account cache into caption lines with one preselected index, and
 * accessKeySearch moves within those lines by a typed key. registerRefusal and saveEntry check and
 * write one entry. Both list builders leave out the cash book's own item, and both let the last
 * counter item through the shown filter.
 */
#include "cashbook/entry_form_logic.h"

#include "foundation/text.h"

#include <cctype>

namespace tobira {

namespace {

bool selectable(const KamokuType& item, bool correcting, int lastCounterItem) {
    return item.shown || (correcting && item.id == lastCounterItem);
}

// Changes ASCII letters only and returns every other character as it is, so access keys ignore
// case just for a–z.
char32_t upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

} // namespace

ListChoice classLines(const AccountCache& accounts, int currentItem, bool correcting,
                      int lastCounterItem) {
    ListChoice choice;
    choice.selected = -1;
    for (int number = 1; number <= kClassCount; ++number) {
        const KamokubunType& cls = accounts.classOf(number);
        if (!cls.shown) continue;
        bool anySelectable = false;
        int editable = 0;
        const KamokuType* editableItem = nullptr;
        bool holdsLastCounter = false;
        for (const KamokuType& item : cls.items) {
            if (item.id == currentItem) continue;
            if (selectable(item, correcting, lastCounterItem)) anySelectable = true;
            if (item.editable) {
                ++editable;
                editableItem = &item;
            }
            if (item.id == lastCounterItem) holdsLastCounter = true;
        }
        // A class whose one editable item is hidden stays out, even with other items.
        const bool hasLine = editable == 1 ? selectable(*editableItem, correcting, lastCounterItem)
                                           : anySelectable;
        if (!hasLine) continue;
        if (correcting && holdsLastCounter && choice.selected < 0)
            choice.selected = static_cast<int>(choice.lines.size());
        choice.lines.push_back({number, 0, "", cls.name});
    }
    if (choice.selected < 0) choice.selected = choice.lines.empty() ? -1 : 0;
    return choice;
}

ListChoice itemLines(const AccountCache& accounts, int classNumber, int currentItem,
                     int lastCounterItem) {
    ListChoice choice;
    choice.selected = -1;
    for (const KamokuType& item : accounts.classOf(classNumber).items) {
        if (item.id == currentItem || item.chartSales) continue;
        if (!item.shown && item.id != lastCounterItem) continue;
        // This preselection does not depend on correcting: any nonzero last counter item that
        // passes the filter starts selected.
        if (item.id == lastCounterItem && lastCounterItem != 0)
            choice.selected = static_cast<int>(choice.lines.size());
        choice.lines.push_back({classNumber, item.id, item.accessKey, item.name});
    }
    if (choice.selected < 0) choice.selected = choice.lines.empty() ? -1 : 0;
    return choice;
}

int accessKeySearch(const std::vector<ListLine>& lines, int selected, char32_t typed) {
    const char32_t wanted = upper(typed);
    auto matches = [&](const ListLine& line) {
        // A key counts only when it is a single character after trimming: " a " matches a typed
        // 'A', but "AB" never matches.
        const std::u32string key = toUtf32(trim(line.accessKey));
        return key.size() == 1 && upper(key[0]) == wanted;
    };
    // The search includes the selected line, so a match there is returned as it is; the second
    // loop covers the lines above it.
    const int start = selected < 0 ? 0 : selected;
    for (int i = start; i < static_cast<int>(lines.size()); ++i)
        if (matches(lines[static_cast<size_t>(i)])) return i;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (matches(lines[static_cast<size_t>(i)])) return i;
    return -1;
}

std::string registerRefusal(const EntryInput& input) {
    return input.counterItem == 0 ? std::string(kEntryWithoutItemMessage) : std::string();
}

std::int64_t saveEntry(Connection& db, const LedgerItem& item, const EntryInput& input, int today) {
    // Only the digits of the typed text make the amount. Debit and credit come from the side, the
    // cash book's item and the counter item.
    const std::string digits = digitsText(input.amountText);
    const std::int64_t amount = amountFromText(digits);
    const auto [debit, credit] = debitAndCredit(input.side, item, input.counterItem);
    const EntryRecord entry{input.entryId, input.date, debit, credit, amount, input.description};
    if (input.adding) insertEntry(db, entry, today);
    else updateEntry(db, entry, today);
    return amount;
}

} // namespace tobira
