/*
 * Caches the account classes and their items from the database, held in classes_ and indexed by
 * class numbers 1..kClassCount, and answers lookups from that cache. loadClasses fills each slot's
 * class fields. loadItems clears and refills every slot's item list, then sorts each class by
 * placedBefore. Rows whose class number is out of range are dropped. Lookups with an out-of-range
 * class number get the empty none_ slot instead of failing.
 */
#include "store/account_cache.h"

#include "foundation/field_value.h"

#include <algorithm>

namespace tobira {

namespace {

bool inRange(int number) { return number >= 1 && number <= kClassCount; }

} // namespace

// Orders items by class number, then by statement line, with items that have no statement line
// first. Within the same place, stored items come in id order and unstored ones (id 0) come last.
bool placedBefore(const ItemPlace& a, const ItemPlace& b) {
    if (a.classNumber != b.classNumber) return a.classNumber < b.classNumber;
    if (a.statementLine != b.statementLine)
        return !a.statementLine || (b.statementLine && *a.statementLine < *b.statementLine);
    // Not stored yet: after every stored item of its place.
    if ((a.id == 0) != (b.id == 0)) return b.id == 0;
    return a.id < b.id;
}

ItemPlace placeOf(const KamokuType& item) {
    return {item.classNumber,
            item.hasStatementLine ? std::optional<int>(item.statementLine) : std::nullopt, item.id};
}

void AccountCache::loadClasses(Connection& db) {
    Statement rows = db.prepare("SELECT Kamokubun, KamokubunName, Taisyaku, HyoujiChk"
                                " FROM KamokuBunTable ORDER BY Kamokubun");
    while (rows.step()) {
        // A null class number reads as 0, which is out of range, so that row is skipped.
        const int number = static_cast<int>(fieldInteger(rows.value(0), 0));
        if (!inRange(number)) continue;
        KamokubunType& slot = classes_[static_cast<size_t>(number)];
        slot.number = number;
        slot.name = fieldText(rows.value(1));
        slot.debitSide = fieldBoolean(rows.value(2));
        slot.shown = fieldBoolean(rows.value(3));
    }
}

void AccountCache::loadItems(Connection& db) {
    // The lists are cleared first, so loading again replaces the items instead of adding
    // duplicates.
    for (KamokubunType& slot : classes_) slot.items.clear();
    Statement rows = db.prepare(
        "SELECT Kamokubun, Kamokuid, KamokuName, KisyuKingaku1, Taisyaku, HyoujiChk,"
        " HyoujiHenkoChk, \"Key\", HensyuChk, KoteiChk, KarteUriageChk, sinkokusyo, siyochk"
        " FROM KamokuTable WHERE Kamokubun IS NOT NULL AND PASSWORDCHK=0");
    while (rows.step()) {
        KamokuType item;
        item.classNumber = static_cast<int>(fieldInteger(rows.value(0)));
        item.id = static_cast<int>(fieldInteger(rows.value(1)));
        item.name = fieldText(rows.value(2));
        item.openingBalance = fieldAmount(rows.value(3));
        item.debitSide = fieldBoolean(rows.value(4));
        item.shown = fieldBoolean(rows.value(5));
        item.displayChangeable = fieldBoolean(rows.value(6));
        item.accessKey = fieldText(rows.value(7));
        item.editable = fieldBoolean(rows.value(8));
        item.fixed = fieldBoolean(rows.value(9));
        item.chartSales = fieldBoolean(rows.value(10));
        // A null statement line clears hasStatementLine; placeOf then ignores the statementLine
        // value read next.
        item.hasStatementLine = !rows.isNull(11);
        item.statementLine = static_cast<int>(fieldInteger(rows.value(11)));
        item.inUse = fieldBoolean(rows.value(12));
        // The range check comes after reading, so chartSalesItemId_ is set only from kept items;
        // when several are marked, the last one read wins.
        if (!inRange(item.classNumber)) continue;
        if (item.chartSales) chartSalesItemId_ = item.id;
        classes_[static_cast<size_t>(item.classNumber)].items.push_back(std::move(item));
    }
    // One order everywhere: the lists, the grids, the reports and 科目設定 all take it from here.
    for (KamokubunType& slot : classes_)
        std::stable_sort(slot.items.begin(), slot.items.end(),
                         [](const KamokuType& a, const KamokuType& b) {
                             return placedBefore(placeOf(a), placeOf(b));
                         });
}

const KamokubunType& AccountCache::classOf(int number) const {
    return inRange(number) ? classes_[static_cast<size_t>(number)] : none_;
}

KamokubunType& AccountCache::classOf(int number) {
    if (inRange(number)) return classes_[static_cast<size_t>(number)];
    // none_ is reset on every out-of-range call, so writes made through an earlier returned
    // reference do not carry over into later lookups.
    none_ = {};
    return none_;
}

// Scans every class in order and returns the first item with this id; 0 or an unknown id gives
// nullptr.
const KamokuType* AccountCache::findItem(int id) const {
    for (int number = 1; number <= kClassCount; ++number)
        for (const KamokuType& item : classes_[static_cast<size_t>(number)].items)
            if (item.id == id) return &item;
    return nullptr;
}

std::string AccountCache::itemCaption(int id) const {
    const KamokuType* item = findItem(id);
    if (item == nullptr) return {};
    // Joins the class name and the item name with CRLF; an unknown id gives an empty string.
    return classOf(item->classNumber).name + "\r\n" + item->name;
}

// Gives the item's 1-based position in its class's sorted list, or 0 when the class does not hold
// that id.
int AccountCache::itemPosition(int classNumber, int id) const {
    const auto& items = classOf(classNumber).items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id) return static_cast<int>(i + 1);
    return 0;
}

// Gives 0 when the item is not found, which looks the same as a real zero balance.
std::int64_t AccountCache::openingBalance(int classNumber, int id) const {
    for (const KamokuType& item : classOf(classNumber).items)
        if (item.id == id) return item.openingBalance;
    return 0;
}

} // namespace tobira
