/*
 * Generates a reproducible test year of bookings in a fresh store and can also write the same
 * books as a ledger journal. generateYear writes the period file, opens the year, adds a petty
 * cash item and a current account item, and reloads the caches. It then looks up every item it
 * books to by name and sets the opening amounts. Next it draws entries by weighted kind from a
 * seeded generator, sorts them by date and inserts them in one transaction. ensureGeneratedYear
 * reuses a folder only when its mark file matches the recipe, and benchYearFolder picks where that
 * folder lives.
 */
#include "year_generator.h"

#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "store/year_store.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tobira::bench {

namespace {

namespace fs = std::filesystem;

// Raise whenever the recipe below changes what is written.
constexpr int kGeneratorVersion = 2;

// One booking as drawn, held in memory until all are sorted and inserted; date is in the store's
// integer date form.
struct Entry {
    int date;
    int debit;
    int credit;
    std::int64_t amount;
    int word; // index into the word list; -1 for no description
};

// What happens in a practice's books, per thousand entries: takings into the till and the
// bank, purchases, expenses paid from the till, the petty cash and the banks, and the moves
// between them. The cash item is in about 84 % of the entries: the heaviest ledger there is.
enum class Kind {
    // Declared in the same order as kShares, which the weighted pick walks.
    CashSales, BankSales, OtherIncome, OwnUse, CashPurchase, CreditPurchase, PayCreditor,
    CashExpense, PettyExpense, BankExpense, Deposit, Withdrawal, TopUpPetty, Drawing, OwnerLoan
};
// A kind's weight out of 1000 and the inclusive yen range its amounts are drawn from.
struct Share {
    Kind kind;
    int perThousand;
    int minYen;
    int maxYen;
};
// The weights add up to exactly 1000, so any pick in 0..999 lands in some share; changing one
// weight needs another changed to keep that sum.
constexpr Share kShares[] = {
    {Kind::CashSales, 350, 1000, 30000},    {Kind::BankSales, 40, 10000, 300000},
    {Kind::OtherIncome, 10, 100, 20000},    {Kind::OwnUse, 5, 500, 5000},
    {Kind::CashPurchase, 80, 500, 20000},   {Kind::CreditPurchase, 30, 5000, 200000},
    {Kind::PayCreditor, 10, 10000, 300000}, {Kind::CashExpense, 345, 100, 10000},
    {Kind::PettyExpense, 50, 100, 3000},    {Kind::BankExpense, 40, 1000, 150000},
    {Kind::Deposit, 20, 50000, 250000},     {Kind::Withdrawal, 5, 10000, 100000},
    {Kind::TopUpPetty, 5, 5000, 30000},     {Kind::Drawing, 5, 10000, 100000},
    {Kind::OwnerLoan, 5, 10000, 100000},
};

// Item ids resolved once from the chart, so the entry loop books by id and never by name.
struct Items {
    int cash, petty, bank, current, receivable, payable, capital, sales, otherIncome, ownUse,
        purchases, drawings, ownerLoan;
    std::vector<int> expenses;
};

// Returns the first item of the class with that exact name; a chart without it stops generation
// with an exception, not with a zero id.
const KamokuType& named(const AccountCache& accounts, int classNumber, const std::string& name) {
    for (const KamokuType& item : accounts.classOf(classNumber).items)
        if (item.name == name) return item;
    throw std::runtime_error("the chart has no item " + name);
}

// The new item is not in the account cache until loadCaches runs again.
void addItem(Connection& db, int classNumber, const std::string& name, bool debitSide) {
    db.run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, HyoujiChk, KoteiChk,"
           " HensyuChk, HyoujiHenkoChk, sinkokusyo, siyochk, KarteUriageChk, PASSWORDCHK)"
           " VALUES (?, ?, ?, 1, 0, 1, 1, 0, 1, 0, 0)",
           {classNumber, name, debitSide});
}

void setOpening(Connection& db, int item, std::int64_t amount) {
    db.run("UPDATE KamokuTable SET KisyuKingaku1=? WHERE Kamokuid=?", {amount, item});
}

// Decodes the CP932 word list, trims each line and drops blank ones. It throws when nothing is
// left, because the entry loop draws indexes in 0..size-1.
std::vector<std::string> readWords(const fs::path& file) {
    std::vector<std::string> words;
    for (const std::string& line : splitLines(fromCp932(readFileBytes(file)))) {
        const std::string word = trim(line);
        if (!word.empty()) words.push_back(word);
    }
    if (words.empty()) throw std::runtime_error("no words in " + file.string());
    return words;
}

// A journal account name: "class:item", with the characters a journal gives a meaning to
// (runs of spaces end an account name) left out.
std::string accountName(const AccountCache& accounts, int id) {
    const KamokuType* item = accounts.findItem(id);
    std::string name = accounts.classOf(item->classNumber).name + ":" + item->name;
    // Removes every space and tab, so an item "通信 費" in class "経費" becomes "経費:通信費".
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }),
               name.end());
    return name;
}

std::string isoDate(int date) {
    char text[16];
    // Sixteen bytes hold "yyyy-mm-dd" and its terminator.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", yearOf(date), monthOf(date), dayOf(date));
    return text;
}

} // namespace

void generateYear(const YearRecipe& recipe, const fs::path& home, const fs::path& shippedData,
                  const fs::path& journal) {
    YearStore store(ProgramPaths{home, shippedData}, "kqxwnpl");
    // Refuses to write over an existing year folder for the recipe's year.
    if (fs::exists(store.dataRoot() / std::to_string(recipe.year)))
        throw std::runtime_error("a year is already in " + home.string());
    writeFirstPeriodFile(store.dataRoot(), recipe.year);
    store.selectPeriod(1);
    store.openSelectedYear();
    Connection& db = store.db();
    // The caches are loaded again after the two items are added (see below), so the lookups can
    // find the new items by name.
    store.loadCaches();
    {
        // Both new items go in as one transaction, so either both exist afterwards or neither
        // does.
        Transaction transaction(db);
        addItem(db, 1, kPettyCashName, true);
        addItem(db, 2, kCurrentAccountName, true);
        transaction.commit();
    }
    store.loadCaches();
    const AccountCache& accounts = store.accounts();
    Items items{};
    items.cash = named(accounts, 1, "現金").id;
    items.petty = named(accounts, 1, kPettyCashName).id;
    items.bank = named(accounts, 2, "普通預金").id;
    items.current = named(accounts, 2, kCurrentAccountName).id;
    items.receivable = named(accounts, 3, "売掛金").id;
    items.payable = named(accounts, 6, "買掛金").id;
    items.capital = named(accounts, 8, "元入金").id;
    items.sales = named(accounts, 9, "売上").id;
    items.otherIncome = named(accounts, 9, "雑収入").id;
    items.ownUse = named(accounts, 9, "家事消費").id;
    items.purchases = named(accounts, 10, "仕入").id;
    items.drawings = named(accounts, 15, "事業主貸").id;
    items.ownerLoan = named(accounts, 14, "事業主借").id;
    // Expense candidates are the shown, named items of class 13, leaving out the two names listed.
    for (const KamokuType& item : accounts.classOf(13).items)
        if (item.shown && !item.name.empty() && item.name != "減価償却費" && item.name != "貸倒金")
            items.expenses.push_back(item.id);

    struct Opening {
        int item;
        std::int64_t amount;
    };
    // The debit-side openings add up to 300000 + 30000 + 2000000 + 500000 = 2830000, the capital
    // amount, so the opening balances balance.
    const Opening openings[] = {{items.cash, 300000},
                                {items.petty, 30000},
                                {items.bank, 2000000},
                                {items.current, 500000},
                                {items.capital, 2830000}};
    for (const Opening& opening : openings) setOpening(db, opening.item, opening.amount);

    const std::vector<std::string> words = readWords(shippedData / "tango.txt");
    const FiscalPeriod& period = store.period();
    // Adds one so the range is inclusive. Dates run from the period start to the extended end,
    // which covers the extra months as well as the year.
    const int days = dayDifference(period.start, period.extendedEnd) + 1;
    std::mt19937 random(recipe.seed);
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(recipe.entries));
    for (int i = 0; i < recipe.entries; ++i) {
        // Walks the shares and subtracts each weight until the pick falls inside one. For example,
        // 395 passes CashSales (45 left) and BankSales (5 left), then lands in OtherIncome because
        // 5 < 10.
        int pick = uniform(0, 999);
        const Share* share = &kShares[0];
        for (const Share& s : kShares) {
            if (pick < s.perThousand) {
                share = &s;
                break;
            }
            pick -= s.perThousand;
        }
        // The braced initializer draws in order: date, then amount, then description. An amount is
        // a whole multiple of 10, so CashSales gives uniform(100, 3000) * 10 yen. One entry in 20
        // has no description.
        Entry entry{addDays(period.start, uniform(0, days - 1)), 0, 0,
                    static_cast<std::int64_t>(uniform(share->minYen / 10, share->maxYen / 10)) * 10,
                    uniform(0, 19) == 0 ? -1 : uniform(0, static_cast<int>(words.size()) - 1)};
        // Drawn for every entry, even kinds that do not use it, so the sequence of draws depends
        // only on the kinds picked and the seed.
        const int expense = items.expenses[static_cast<size_t>(uniform(0, static_cast<int>(items.expenses.size()) - 1))];
        switch (share->kind) {
        case Kind::CashSales: entry.debit = items.cash, entry.credit = items.sales; break;
        case Kind::BankSales: entry.debit = items.bank, entry.credit = items.sales; break;
        case Kind::OtherIncome: entry.debit = items.cash, entry.credit = items.otherIncome; break;
        case Kind::OwnUse: entry.debit = items.drawings, entry.credit = items.ownUse; break;
        case Kind::CashPurchase: entry.debit = items.purchases, entry.credit = items.cash; break;
        case Kind::CreditPurchase: entry.debit = items.purchases, entry.credit = items.payable; break;
        case Kind::PayCreditor: entry.debit = items.payable, entry.credit = items.current; break;
        case Kind::CashExpense: entry.debit = expense, entry.credit = items.cash; break;
        case Kind::PettyExpense: entry.debit = expense, entry.credit = items.petty; break;
        // A further draw splits bank expenses between the deposit and current accounts.
        case Kind::BankExpense: entry.debit = expense, entry.credit = uniform(0, 1) ? items.bank : items.current; break;
        case Kind::Deposit: entry.debit = items.bank, entry.credit = items.cash; break;
        case Kind::Withdrawal: entry.debit = items.cash, entry.credit = items.bank; break;
        case Kind::TopUpPetty: entry.debit = items.petty, entry.credit = items.cash; break;
        case Kind::Drawing: entry.debit = items.drawings, entry.credit = items.cash; break;
        case Kind::OwnerLoan: entry.debit = items.cash, entry.credit = items.ownerLoan; break;
        }
        entries.push_back(entry);
    }
    // Books are mostly written day by day.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.date < b.date; });

    {
        Transaction transaction(db);
        // ?1 fills the two record dates and the entry date with the same value.
        Statement insert = db.prepare(
            "INSERT INTO SiwakeTable (Tourokubi, Kousinbi, karikata, kasikata, Kingaku, Hizuke,"
            " PASSWORDCHK, Tekiyou) VALUES (?1, ?1, ?2, ?3, ?4, ?1, 0, ?5)");
        for (const Entry& entry : entries) {
            insert.bind(1, entry.date).bind(2, entry.debit).bind(3, entry.credit).bind(4, entry.amount);
            // An entry without a description is stored with an empty string.
            insert.bind(5, entry.word < 0 ? std::string() : words[static_cast<size_t>(entry.word)]);
            insert.step();
            // Resets the one prepared statement so the next entry can reuse it.
            insert.reset();
        }
        transaction.commit();
    }

    // With no journal path, only the store is written.
    if (journal.empty()) return;
    std::ofstream out(journal, std::ios::binary);
    out << "; " << recipe.entries << " entries of the fiscal year " << recipe.year
        << ", as the benchmark year generator wrote them\n\n";
    out << isoDate(period.start) << " 期首残高\n";
    for (const Opening& opening : openings) {
        // Credit-side items get a negative amount, so the opening transaction's postings sum to
        // zero.
        const std::int64_t amount = accounts.findItem(opening.item)->debitSide ? opening.amount : -opening.amount;
        out << "    " << accountName(accounts, opening.item) << "  " << amount << "\n";
    }
    out << "\n";
    // Each entry gives two postings. The credit posting carries no amount, so ledger takes it as
    // the balancing amount.
    for (const Entry& entry : entries) {
        // A transaction needs a payee; the entries without a description get a word of their own.
        out << isoDate(entry.date) << ' '
            << (entry.word < 0 ? std::string("摘要なし") : words[static_cast<size_t>(entry.word)]) << "\n    "
            << accountName(accounts, entry.debit) << "  " << entry.amount << "\n    "
            << accountName(accounts, entry.credit) << "\n\n";
    }
    // Checks the stream once at the end; any failed write before this leaves it in a failed state.
    if (!out) throw std::runtime_error("cannot write " + journal.string());
}

// Regenerates the folder unless its mark file holds exactly this recipe's text.
void ensureGeneratedYear(const YearRecipe& recipe, const fs::path& folder, const fs::path& shippedData) {
    // The recipe is part of the mark: a changed generator never reuses an older year.
    const std::string mark = "entries=" + std::to_string(recipe.entries) + " year=" +
                             std::to_string(recipe.year) + " seed=" + std::to_string(recipe.seed) +
                             " generator=" + std::to_string(kGeneratorVersion) + "\n";
    const fs::path markFile = folder / "complete";
    std::error_code ec;
    // The error_code form makes an unreadable folder count as absent instead of throwing.
    if (fs::exists(markFile, ec) && readFileBytes(markFile) == mark) return;
    // Clears anything left over, including a run that stopped halfway, before generating again.
    fs::remove_all(folder);
    fs::create_directories(folder);
    generateYear(recipe, folder / "home", shippedData, folder / "journal.ledger");
    // The mark is written last, so an interrupted generation leaves no mark and is redone on the
    // next call.
    std::ofstream(markFile, std::ios::binary) << mark;
}

fs::path benchYearFolder(int entries) {
    const char* root = std::getenv("TOBIRA_BENCH_DATA");
    // An unset or empty variable both fall back to the temporary folder.
    const fs::path base = root != nullptr && *root != '\0' ? fs::path(root)
                                                            : fs::temp_directory_path() / "tobira-bench";
    return base / ("year-" + std::to_string(entries));
}

} // namespace tobira::bench
