// A year of random but realistic entries in a temporary home, built once per size.
#pragma once

#include "foundation/dates.h"
#include "foundation/files.h"
#include "store/entries.h"
#include "store/year_store.h"

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tobira::bench {

class GeneratedYear {
public:
    static GeneratedYear& ofSize(int entries) {
        static std::map<int, std::unique_ptr<GeneratedYear>> years;
        auto& year = years[entries];
        if (!year) year.reset(new GeneratedYear(entries));
        return *year;
    }
    ~GeneratedYear() {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

    YearStore& store() { return *store_; }
    int cash() const { return cash_; }
    const std::filesystem::path& home() const { return home_; }

private:
    explicit GeneratedYear(int entries) {
        home_ = std::filesystem::temp_directory_path() / ("tobira-bench-" + std::to_string(entries));
        std::filesystem::remove_all(home_);
        const std::filesystem::path data = std::filesystem::path(TOBIRA_SOURCE_DIR) / "data";
        store_ = std::make_unique<YearStore>(ProgramPaths{home_, data}, "kqxwnpl");
        writeFirstPeriodFile(home_ / "sinkokudat", 2008);
        store_->selectPeriod(1);
        store_->openSelectedYear();
        store_->readControlRow();
        store_->loadCaches();

        const AccountCache& accounts = store_->accounts();
        cash_ = accounts.classOf(1).items.at(0).id;
        const int bank = accounts.classOf(2).items.at(0).id;
        std::vector<int> income, expenses;
        for (const auto& item : accounts.classOf(9).items) income.push_back(item.id);
        for (const auto& item : accounts.classOf(13).items) expenses.push_back(item.id);

        std::mt19937 random(2008);
        std::uniform_int_distribution<int> day(0, 365);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> yen(1, 2000);
        const char* words[] = {"現金売上", "自費診療", "電気代", "消耗品", "タオル クリーニング代", ""};
        Connection& db = store_->db();
        Transaction transaction(db);
        for (int i = 0; i < entries; ++i) {
            const int date = addDays(20080101, day(random));
            const int p = percent(random);
            EntryRecord entry{0, date, 0, 0, static_cast<std::int64_t>(yen(random)) * 10,
                              words[static_cast<size_t>(p % 6)]};
            // Most takings and expenses go through the cash item, some through the bank.
            const int account = p < 85 ? cash_ : bank;
            if (p % 2 == 0) {
                entry.debitItem = account;
                entry.creditItem = income[static_cast<size_t>(p) % income.size()];
            } else {
                entry.debitItem = expenses[static_cast<size_t>(p) % expenses.size()];
                entry.creditItem = account;
            }
            insertEntry(db, entry, date);
        }
        transaction.commit();
    }

    std::filesystem::path home_;
    std::unique_ptr<YearStore> store_;
    int cash_ = 0;
};

} // namespace tobira::bench
