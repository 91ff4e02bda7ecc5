// A generated year for the benchmarks, opened once per size. The year itself is kept on disk
// between runs (see year_generator.h); it is generated the first time a size is asked for.
#pragma once

#include "year_generator.h"

#include "store/entries.h"
#include "store/year_store.h"

#include <map>
#include <memory>

namespace tobira::bench {

class GeneratedYear {
  public:
    static GeneratedYear& ofSize(int entries) {
        static std::map<int, std::unique_ptr<GeneratedYear>> years;
        auto& year = years[entries];
        if (!year) year.reset(new GeneratedYear(entries));
        return *year;
    }

    YearStore& store() { return *store_; }
    // The cash item (in about 84 % of the entries) and the ordinary deposit item (about 1 in 10).
    int cash() const { return cash_; }
    int bank() const { return bank_; }
    const std::filesystem::path& home() const { return home_; }
    int entries() const { return entries_; }

  private:
    explicit GeneratedYear(int entries) : entries_(entries) {
        const std::filesystem::path folder = benchYearFolder(entries);
        const std::filesystem::path data = std::filesystem::path(TOBIRA_SOURCE_DIR) / "data";
        ensureGeneratedYear({entries}, folder, data);
        home_ = folder / "home";
        store_ = std::make_unique<YearStore>(ProgramPaths{home_, data}, "kqxwnpl");
        store_->selectPeriod(1);
        store_->openSelectedYear();
        store_->readControlRow();
        store_->loadCaches();
        cash_ = store_->accounts().classOf(1).items.at(0).id;
        bank_ = store_->accounts().classOf(2).items.at(0).id;
    }

    int entries_;
    std::filesystem::path home_;
    std::unique_ptr<YearStore> store_;
    int cash_ = 0;
    int bank_ = 0;
};

} // namespace tobira::bench
