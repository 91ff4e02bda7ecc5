// Journal entries of SiwakeTable: the queries the ledger makes and the writes of one entry.
#pragma once

#include "store/account_cache.h"
#include "store/sqlite.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

namespace tobira {

// Tekiyou holds at most this many CP932 bytes.
inline constexpr int kDescriptionBytes = 100;

inline constexpr std::string_view kEntryWithoutItemMessage =
    "科目が選ばれていないため登録できません。\r\n"
    "この科目分類には選べる科目がありません。別の科目分類を選ぶか、科目設定で科目を表示にしてください。";

// An entry without a debit or a credit item cannot be written.
class EntryWithoutItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EntryRecord {
    std::int64_t id = 0;
    int date = 0;
    int debitItem = 0;  // karikata
    int creditItem = 0; // kasikata
    std::int64_t amount = 0;
    std::string description;
    friend bool operator==(const EntryRecord&, const EntryRecord&) = default;
};

// Entries dated from..to in which the item is the debit or the credit item, by date then entry
// number. With excludedItem != 0, entries that involve that item are left out (the chart-sales
// item while the chart link is off).
std::vector<EntryRecord> entriesOfItem(Connection& db, int from, int to, int itemId,
                                       int excludedItem);

// What balanceBefore needs to know about the item and the year.
struct BalanceQuery {
    int classNumber = 0;
    int itemId = 0;
    bool debitSide = true;
    int periodStart = 0;
    // Entries involving this item do not count (0: none excluded).
    int excludedItem = 0;
};
// The item's balance at the start of the day: its opening balance plus the movements dated from
// the period start up to the day before. DatabaseError with kAmountOutOfRangeMessage when a sum
// leaves the amount range.
std::int64_t balanceBefore(Connection& db, const AccountCache& accounts, int date,
                           const BalanceQuery& query);

// The latest date before `before` (or the earliest after `after`) with an entry of the item.
std::optional<int> previousEntryDate(Connection& db, int itemId, int before);
std::optional<int> nextEntryDate(Connection& db, int itemId, int after);

// The ids of items that occur as debit or credit item in any entry.
std::vector<int> itemsInUse(Connection& db);
// The number of entries in which the item is the debit or the credit item.
int entryCountOfItem(Connection& db, int itemId);

// Writes; the description is cut to the width of Tekiyou without splitting a character. An
// entry whose debit or credit item is 0 raises EntryWithoutItemError.
std::int64_t insertEntry(Connection& db, const EntryRecord& entry, int today);
void updateEntry(Connection& db, const EntryRecord& entry, int today);
void deleteEntry(Connection& db, std::int64_t id);
// Removes entries that lack a debit or a credit item; returns how many. Writes only when there
// is one.
int deleteEntriesWithoutItems(Connection& db);

} // namespace tobira
