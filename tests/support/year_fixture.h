// A fiscal year in a fresh temporary home, with the shipped chart of accounts, for store tests.
#pragma once

#include "foundation/files.h"
#include "foundation/text.h"
#include "store/entries.h"
#include "store/fiscal_periods.h"
#include "store/year_store.h"
#include "support/temp_folder.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace tobira::testing {

inline std::filesystem::path sourceFolder() { return TOBIRA_SOURCE_DIR; }
inline std::filesystem::path shippedChart() { return sourceFolder() / "data" / "kamokudat.txt"; }
inline constexpr const char* kDefaultTablePassword = "kqxwnpl";

// The first column of the first row of a query.
inline std::int64_t scalar(Connection& db, const std::string& sql) {
    Statement statement = db.prepare(sql);
    statement.step();
    return statement.integer(0);
}

// Writes "SuitouSet.ini" with one section per year; all but the last are closed.
inline void writePeriods(const std::filesystem::path& dataRoot, std::initializer_list<int> years,
                         int selected = 0) {
    std::string text = "[会計セット]\r\n会期=" + std::to_string(selected ? selected : int(years.size())) + "\r\n";
    int n = 0;
    for (int year : years) {
        ++n;
        const bool last = n == static_cast<int>(years.size());
        text += "\r\n[" + std::to_string(n) + "]\r\nデータ=" + std::to_string(year) + "\r\n更新=" +
                (last ? "可" : "不可") + "\r\n期首金額更新=" + (n == 1 ? "可" : "不可") + "\r\n";
    }
    makeFolders(dataRoot);
    writeBytes(dataRoot / "SuitouSet.ini", toCp932(text));
}

class YearFixture {
public:
    // A home with the given years in "SuitouSet.ini" and the newest one open.
    explicit YearFixture(std::initializer_list<int> years = {2008})
        : paths{home.path(), sourceFolder() / "data"},
          store(paths, kDefaultTablePassword) {
        writePeriods(paths.dataRoot(), years);
        store.selectPeriod(static_cast<int>(years.size()));
        store.openSelectedYear();
        store.readControlRow();
        store.loadCaches();
    }

    Connection& db() { return store.db(); }

    // The id of the first cached item with this name.
    int item(std::string_view name) const {
        for (int c = 1; c <= kClassCount; ++c)
            for (const KamokuType& i : store.accounts().classOf(c).items)
                if (i.name == name) return i.id;
        throw std::runtime_error("no item " + std::string(name));
    }

    std::int64_t addEntry(int date, int debit, int credit, std::int64_t amount,
                          std::string description = {}) {
        return insertEntry(db(), {0, date, debit, credit, amount, std::move(description)}, 20080101);
    }

    void setOpeningBalance(int itemId, std::int64_t amount) {
        db().run("UPDATE KamokuTable SET KisyuKingaku1=? WHERE Kamokuid=?", {amount, itemId});
        store.loadCaches();
    }

    TempFolder home;
    ProgramPaths paths;
    YearStore store;
};

} // namespace tobira::testing
