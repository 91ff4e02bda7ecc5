// The entry form's lists and its register step, without the form: which classes and items can
// be picked, the access-key search, and the write of one entry.
#pragma once

#include "cashbook/ledger_page.h"

#include <string>
#include <vector>

namespace tobira {

// A line of the class list (itemId 0) or of the item list.
struct ListLine {
    int classNumber = 0;
    int itemId = 0;
    std::string accessKey;
    std::string caption;
};

struct ListChoice {
    std::vector<ListLine> lines;
    int selected = 0; // index of the preselected line; -1 for an empty list
};

// Classes whose own shown flag is set and that hold a selectable item (shown, or the last
// counter item when correcting), never counting the cash book's current item.
ListChoice classLines(const AccountCache& accounts, int currentItem, bool correcting,
                      int lastCounterItem);
// Items of the class, skipping the current item and the chart-sales item; shown ones and the
// last counter item. The last counter item is preselected when present.
ListChoice itemLines(const AccountCache& accounts, int classNumber, int currentItem,
                     int lastCounterItem);
// The line whose access key equals the typed character, searched from the selected line (or
// the first) and then again from the top; -1 when none has it.
int accessKeySearch(const std::vector<ListLine>& lines, int selected, char32_t typed);

// What the form's fields hold: the form asks before closing whenever they differ from what it
// opened with.
struct EntryFormFields {
    std::string date;
    int side = 0;
    int classLine = -1;
    int itemLine = -1;
    std::string description;
    std::string amount;
    friend bool operator==(const EntryFormFields&, const EntryFormFields&) = default;
};

// What the entry form saves.
struct EntryInput {
    bool adding = true;
    std::int64_t entryId = 0;
    int date = 0;
    int side = 0; // 0 入金, 1 出金
    int counterItem = 0;
    std::string amountText; // as typed
    std::string description;
};

// The words that refuse registering; empty when it may go ahead. An entry needs a counter item:
// one saved without would be deleted without a word at the next start.
std::string registerRefusal(const EntryInput& input);
// Inserts or updates the entry for the cash book's item: the description cut to the column's
// width, the amount from the field's digits, today as registration or update date. Returns the
// amount written; EntryWithoutItemError without a counter item.
std::int64_t saveEntry(Connection& db, const LedgerItem& item, const EntryInput& input, int today);

} // namespace tobira
