// Realistic years for the benchmarks and the side-by-side comparison: a practice with several
// cash and deposit items, sales, purchases and most expense lines, descriptions from the word
// list, dated over the fiscal year and the two extra months. The same entries can be written as
// a ledger journal, one transaction per entry, accounts named "class:item".
#pragma once

#include <filesystem>

namespace tobira::bench {

struct YearRecipe {
    int entries = 0;
    int year = 2008;
    unsigned seed = 2008;
};

// Writes the year into a fresh home folder (which must not hold a year yet): "SuitouSet.ini",
// the year's tables with the extra items and opening balances, and the entries. With a journal
// path, the same books go there too. shippedData holds "kamokudat.txt" and "tango.txt".
void generateYear(const YearRecipe& recipe, const std::filesystem::path& home,
                  const std::filesystem::path& shippedData,
                  const std::filesystem::path& journal = {});

// A folder holding "home" (the program's home folder with the year) and "journal.ledger", made
// unless a complete one of this recipe is there already: generating a million entries takes a
// while, so the benchmarks and the comparison share one copy.
void ensureGeneratedYear(const YearRecipe& recipe, const std::filesystem::path& folder,
                         const std::filesystem::path& shippedData);
// Where the benchmarks keep their years: $TOBIRA_BENCH_DATA, else "tobira-bench" in the system's
// temporary folder; one folder "year-<entries>" per size.
std::filesystem::path benchYearFolder(int entries);

// The names the generator gives what it adds (the cash item itself is the chart's "現金").
inline constexpr const char* kPettyCashName = "小口現金";
inline constexpr const char* kCurrentAccountName = "当座預金";

} // namespace tobira::bench
