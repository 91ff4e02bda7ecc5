// The account classes and items of the open year, loaded once and read by every window for
// names, order and the side on which amounts count.
#pragma once

#include "store/sqlite.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tobira {

inline constexpr int kClassCount = 19;

// One account item (科目).
struct KamokuType {
    int classNumber = 0;
    int id = 0;
    std::string name;
    std::int64_t openingBalance = 0;
    bool debitSide = false;
    bool shown = false;
    bool displayChangeable = false;
    std::string accessKey;
    bool editable = false;
    bool fixed = false;
    bool chartSales = false;
    // Filled by the settlement and the year update, never loaded.
    std::int64_t yearTotal = 0;
    int statementLine = 0; // 0 also when the item has none (sinkokusyo empty)
    bool hasStatementLine = false;
    bool inUse = false;
};

// Where an account item stands in every list, grid and report, 科目設定 included: by class, then
// by statement line, an item without one (one the user added) first, then by id, the order in
// which the items were added; an item not stored yet (id 0) after the stored ones.
struct ItemPlace {
    int classNumber = 0;
    std::optional<int> statementLine;
    int id = 0;
};
bool placedBefore(const ItemPlace& a, const ItemPlace& b);
ItemPlace placeOf(const KamokuType& item);

// One account class (科目分類) with its items in the order of placedBefore.
struct KamokubunType {
    int number = 0;
    std::string name;
    std::vector<KamokuType> items;
    bool debitSide = false;
    bool shown = false;
};

class AccountCache {
public:
    // Fills the class slots from KamokuBunTable; numbers outside 1–19 are skipped and slots
    // without a row keep what they had.
    void loadClasses(Connection& db);
    // Rebuilds every class's items; the chart-sales item id keeps its value when no item has
    // the flag.
    void loadItems(Connection& db);
    void load(Connection& db) {
        loadClasses(db);
        loadItems(db);
    }

    // Class 1–19; an empty class for any other number.
    const KamokubunType& classOf(int number) const;
    KamokubunType& classOf(int number);
    // The cached item with this id, searched class by class; nullptr when absent.
    const KamokuType* findItem(int id) const;
    // Class name, CR LF, item name; empty when no cached item has the id.
    std::string itemCaption(int id) const;
    // 1-based position of the item in its class; 0 when absent.
    int itemPosition(int classNumber, int id) const;
    std::int64_t openingBalance(int classNumber, int id) const;
    // The item that receives the chart program's takings; 0 until one is loaded.
    int chartSalesItemId() const { return chartSalesItemId_; }

private:
    std::array<KamokubunType, kClassCount + 1> classes_{};
    KamokubunType none_{};
    int chartSalesItemId_ = 0;
};

} // namespace tobira
