/*
 * Writes the open year's entries out in two shapes: a plain-text journal and a table of every
 * entry. Both run the same query over the period's days, ordered by date and number, and look item
 * ids up in a map of class, item and account names built once per call. writeJournal drops entries
 * that touch the excluded item or an unknown item, and hands its text to the sink in blocks.
 * writeEntries keeps every row and writes it through a TableWriter.
 */
#include "cli/journal_export.h"

#include "foundation/dates.h"
#include "foundation/text.h"

#include <unordered_map>

namespace tobira::report {

namespace {

// Columns by index are 0 number, 1 date, 2 debit item, 3 credit item, 4 amount and 5 description.
// Only rows with PASSWORDCHK 0 and a date between the two bound days, both included, are read.
constexpr const char* kEntriesSql =
    "SELECT idNo, Hizuke, karikata, kasikata, Kingaku, Tekiyou FROM SiwakeTable"
    " WHERE PASSWORDCHK=0 AND Hizuke>=? AND Hizuke<=? ORDER BY Hizuke, idNo";
// Account of the single posting that brings opening balances to zero when they do not balance by
// themselves.
constexpr const char* kOpeningDifferenceAccount = "期首残高:差額";
// Pieces go to the sink in blocks of about this size.
constexpr size_t kBlock = 1 << 16;

// Blanks of every kind as one space, no line ends or tabs, none at either end.
std::string oneLine(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char32_t c : toUtf32(text)) {
        if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\u3000') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += toUtf8(c);
    }
    return out;
}

// The payee of a transaction: "*", "!" and "(" at its start would read as a mark or a code.
std::string journalPayee(std::string_view description) {
    std::string payee = oneLine(description);
    if (payee.empty()) return "摘要なし";
    // payee[0] is a byte, but '*', '!' and '(' are single bytes in UTF-8, so the test cannot match
    // part of a wider character.
    if (payee[0] == '*') payee.replace(0, 1, "＊");
    else if (payee[0] == '!') payee.replace(0, 1, "！");
    else if (payee[0] == '(') payee.replace(0, 1, "（");
    return payee;
}

struct Names {
    std::string cls;
    std::string item;
    std::string account;
};

std::unordered_map<int, Names> itemNames(const AccountCache& accounts) {
    std::unordered_map<int, Names> names;
    for (int c = 1; c <= kClassCount; ++c) {
        const KamokubunType& cls = accounts.classOf(c);
        for (const KamokuType& item : cls.items) {
            // An unnamed item gets a name from its id: id 12 becomes "科目12". A later item with the
            // same id overwrites an earlier one in the map.
            const std::string name = item.name.empty() ? "科目" + std::to_string(item.id) : item.name;
            names[item.id] = {cls.name, name, journalAccount(cls.name, name)};
        }
    }
    return names;
}

void posting(std::string& out, const std::string& account, std::int64_t amount) {
    // Two blanks end the account name in the journal, so a name may hold single blanks; the amount
    // is signed.
    out += "    ";
    out += account;
    out += "  ";
    out += std::to_string(amount);
    out += " JPY\n";
}

} // namespace

std::string journalAccount(std::string_view className, std::string_view itemName) {
    // Each part is flattened to one line and its colons replaced before the two parts are joined
    // by the separating colon.
    auto part = [](std::string_view name) { return replaceAll(oneLine(name), ":", "："); };
    return part(className) + ":" + part(itemName);
}

void writeJournal(YearStore& store, const std::function<void(std::string_view)>& sink) {
    const AccountCache& accounts = store.accounts();
    const FiscalPeriod& period = store.period();
    const std::unordered_map<int, Names> names = itemNames(accounts);
    const int excluded = store.excludedItem();
    std::string out;
    out += "; とびらの白色申告 " + std::to_string(yearOf(period.start)) + "年度\n\n";

    char date[16];
    // Each result is a view into the one date buffer and is overwritten by the next call, so it is
    // appended before dateText runs again.
    auto dateText = [&date](int d) {
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", yearOf(d), monthOf(d), dayOf(d));
        return std::string_view(date);
    };
    std::string opening;
    std::int64_t openingSum = 0;
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : accounts.classOf(c).items) {
            if (item.openingBalance == 0 || item.id == excluded) continue;
            // Debit-side balances are positive and others negated: cash 100000 and a credit-side
            // item of 80000 give 100000 and -80000, which sum to 20000.
            const std::int64_t amount = item.debitSide ? item.openingBalance : -item.openingBalance;
            posting(opening, names.at(item.id).account, amount);
            openingSum += amount;
        }
    if (!opening.empty()) {
        out += dateText(period.start);
        out += " 期首残高\n" + opening;
        // With that sum the difference posting is -20000, so the transaction balances. A zero sum
        // writes no difference posting.
        if (openingSum != 0) posting(out, kOpeningDifferenceAccount, -openingSum);
        out += '\n';
    }

    Statement entries = store.db().prepare(kEntriesSql);
    entries.bind(1, period.start).bind(2, period.extendedEnd);
    while (entries.step()) {
        const int debit = static_cast<int>(entries.integer(2));
        const int credit = static_cast<int>(entries.integer(3));
        // An excluded item of 0 means nothing is left out, so the test is skipped.
        if (excluded != 0 && (debit == excluded || credit == excluded)) continue;
        const auto d = names.find(debit), k = names.find(credit);
        // An entry without a known item on both sides counts in no item's balance.
        if (d == names.end() || k == names.end()) continue;
        const std::int64_t amount = entries.integer(4);
        out += dateText(static_cast<int>(entries.integer(1)));
        out += ' ';
        out += journalPayee(entries.textView(5));
        out += '\n';
        posting(out, d->second.account, amount);
        posting(out, k->second.account, -amount);
        out += '\n';
        // Flushing at kBlock bounds the buffer for a large year. The final sink call after the
        // loop may pass an empty piece.
        if (out.size() >= kBlock) {
            sink(out);
            out.clear();
        }
    }
    sink(out);
}

void writeEntries(YearStore& store, Format format,
                  const std::function<void(std::string_view)>& sink) {
    const FiscalPeriod& period = store.period();
    const std::unordered_map<int, Names> names = itemNames(store.accounts());
    TableWriter writer(format, std::to_string(yearOf(period.start)) + "年度の仕訳",
                       {{"番号", true, 7},
                        {"日付", false, 10},
                        {"借方分類", false, 16},
                        {"借方科目", false, 20},
                        {"貸方分類", false, 16},
                        {"貸方科目", false, 20},
                        {"金額", true, 14},
                        {"摘要", false, 0}},
                       sink);
    Statement entries = store.db().prepare(kEntriesSql);
    entries.bind(1, period.start).bind(2, period.extendedEnd);
    // An entry whose debit or credit item is not in the map still gets a row, with empty class and
    // item names.
    const Names unknown;
    char date[16];
    while (entries.step()) {
        const int d = static_cast<int>(entries.integer(1));
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", yearOf(d), monthOf(d), dayOf(d));
        const auto debit = names.find(static_cast<int>(entries.integer(2)));
        const auto credit = names.find(static_cast<int>(entries.integer(3)));
        const Names& dn = debit == names.end() ? unknown : debit->second;
        const Names& cn = credit == names.end() ? unknown : credit->second;
        writer.row({Cell::of(entries.integer(0)), Cell::of(date), Cell::of(dn.cls),
                    Cell::of(dn.item), Cell::of(cn.cls), Cell::of(cn.item),
                    Cell::of(entries.integer(4)), Cell::of(entries.textView(5))});
    }
    writer.flush();
}

} // namespace tobira::report
