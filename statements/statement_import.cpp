/*
 * Turns a read bank statement into entries of the open year. A CounterItemProposer is built from
 * the year's entries, the remembered choices and the keyword rules. planImport then gives each
 * line a proposed counter item and a state, marking as duplicates the lines the books or earlier
 * imports already hold. importTicked writes the ticked lines and records each new entry's id with
 * the line's fingerprint, which lastImport and undoLastImport read back. The record tables are
 * made only by the first import, so each reader checks for them first; checkBalance compares the
 * statement's closing balance with the books.
 */
#include "statements/statement_import.h"

#include "foundation/dates.h"
#include "foundation/text.h"
#include "store/entries.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

namespace tobira {

namespace {

// The record of imports lives beside the entries in their own file, in tables of its own: the
// entries' table is not changed, and a copy of the year carries its import history along.
constexpr const char* kRecordTablesSql =
    "CREATE TABLE IF NOT EXISTS siwake.StatementImport (ImportNo INTEGER PRIMARY KEY,"
    " Source TEXT, ItemId INTEGER, FileName TEXT, ImportedOn INTEGER);"
    "CREATE TABLE IF NOT EXISTS siwake.StatementImportLine (ImportNo INTEGER NOT NULL,"
    " idNo INTEGER NOT NULL, Fingerprint TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS siwake.StatementImportLineFingerprint"
    " ON StatementImportLine(Fingerprint);";
// Reads the schema of the siwake database, so before any import this yields 0 rather than the
// record queries failing on a missing table.
constexpr const char* kRecordTablesPresentSql =
    "SELECT count(*) FROM siwake.sqlite_master WHERE type='table' AND name='StatementImportLine'";
constexpr const char* kImportedFingerprintsSql =
    "SELECT l.Fingerprint FROM StatementImportLine l JOIN StatementImport i"
    " ON i.ImportNo=l.ImportNo WHERE i.Source=?";
constexpr const char* kAddImportSql =
    "INSERT INTO StatementImport (Source, ItemId, FileName, ImportedOn) VALUES (?, ?, ?, ?)";
constexpr const char* kAddImportLineSql =
    "INSERT INTO StatementImportLine (ImportNo, idNo, Fingerprint) VALUES (?, ?, ?)";
constexpr const char* kLastImportSql =
    "SELECT i.ImportNo, i.Source, i.FileName, (SELECT count(*) FROM StatementImportLine l"
    " WHERE l.ImportNo=i.ImportNo) FROM StatementImport i ORDER BY i.ImportNo DESC LIMIT 1";
// Only rows whose PASSWORDCHK is 0 are deleted; other entries the import added stay, though their
// record rows are removed by the statements after this one.
constexpr const char* kUndoEntriesSql =
    "DELETE FROM SiwakeTable WHERE PASSWORDCHK=0 AND idNo IN"
    " (SELECT idNo FROM StatementImportLine WHERE ImportNo=?)";
constexpr const char* kUndoRecordSql = "DELETE FROM StatementImportLine WHERE ImportNo=?";
constexpr const char* kUndoImportSql = "DELETE FROM StatementImport WHERE ImportNo=?";

// Prefixes banks put before the payee, normalised as the descriptions are.
constexpr std::array<std::string_view, 9> kBankPrefixes{
    "フリコミ", "フリカエ", "カード", "デビット", "デビツト", "振込", "振替", "口座振替", "ＶＩＳＡ"};

// Half-width katakana U+FF61..U+FF9D, full-width.
constexpr std::u32string_view kFullKana =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    U"マミムメモヤユヨラリルレロワン";

// Guards every read of the record tables, since kRecordTablesSql runs only inside importTicked.
bool recordTablesPresent(Connection& db) {
    Statement present = db.prepare(kRecordTablesPresentSql);
    present.step();
    return present.integer(0) > 0;
}

// The sign separates money in from money out, so a 1200 refund and a 1200 purchase on the same day
// differ: "…+1200|…" against "…-1200|…". The occurrence keeps identical lines of one file apart.
std::string fingerprintOf(const BankStatementLine& line, int occurrence) {
    return std::to_string(line.date) + (line.in > 0 ? "+" : "-") +
           std::to_string(line.in > 0 ? line.in : line.out) + "|" +
           normalisedDescription(line.description) + "|" + std::to_string(occurrence);
}

std::string yen(std::int64_t amount) { return formatAmount(amount, true) + "円"; }

} // namespace

std::string normalisedDescription(std::string_view description) {
    std::u32string out;
    for (char32_t c : toUtf32(halfWidthAscii(description))) {
        // Blanks of every width are dropped, so "ﾃﾞﾝｷ ﾀﾞｲ" and "ﾃﾞﾝｷﾀﾞｲ" give the same key.
        if (c == U' ' || c == U'\t' || c == U'\u3000') continue;
        if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
        // Each half-width kana indexes kFullKana by its distance from U+FF61; ｱ (U+FF71) is index
        // 16, ア.
        if (c >= 0xFF61 && c <= 0xFF9D) {
            out += kFullKana[c - 0xFF61];
            continue;
        }
        // The voiced marks join the kana before them: ｶﾞ is ガ, ﾊﾟ is パ, ｳﾞ is ヴ.
        if ((c == 0xFF9E || c == 0xFF9F) && !out.empty()) {
            char32_t& last = out.back();
            // The small ッ stands between ヂ and ツ, so the pairs restart at ツ.
            const bool voiceable = (last >= U'カ' && last <= U'チ' && (last - U'カ') % 2 == 0) ||
                                   (last >= U'ツ' && last <= U'ト' && (last - U'ツ') % 2 == 0) ||
                                   (last >= U'ハ' && last <= U'ホ' && (last - U'ハ') % 3 == 0);
            // ウ has no pair in the rows below, so ｳﾞ is handled on its own.
            if (c == 0xFF9E && last == U'ウ') last = U'ヴ';
            else if (c == 0xFF9E && voiceable) last += 1;
            else if (c == 0xFF9F && last >= U'ハ' && last <= U'ホ' && (last - U'ハ') % 3 == 0)
                last += 2;
            continue;
        }
        out += c;
    }
    std::string text = toUtf8(out);
    // Stripping repeats until no prefix matches, so "ﾌﾘｺﾐ ｶｰﾄﾞ…" loses both prefixes. The size
    // test keeps a description that is nothing but a prefix rather than leaving it empty.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (std::string_view prefix : kBankPrefixes)
            if (text.size() > prefix.size() && text.rfind(prefix, 0) == 0) {
                text.erase(0, prefix.size());
                stripped = true;
            }
    }
    return text;
}

std::string itemPath(const AccountCache& accounts, int itemId) {
    const KamokuType* item = accounts.findItem(itemId);
    if (!item) return {};
    return accounts.classOf(item->classNumber).name + ":" + item->name;
}

// A path without a colon searches every class by the name alone; a name found twice, even within
// one class, gives 0, so an ambiguous rule or choice proposes nothing.
int itemByPath(const AccountCache& accounts, std::string_view path) {
    const size_t colon = path.find(':');
    const std::string_view className = colon == std::string_view::npos ? "" : path.substr(0, colon);
    const std::string_view name = colon == std::string_view::npos ? path : path.substr(colon + 1);
    int found = 0;
    for (int c = 1; c <= kClassCount; ++c) {
        const KamokubunType& cls = accounts.classOf(c);
        if (colon != std::string_view::npos && cls.name != className) continue;
        for (const KamokuType& item : cls.items)
            if (item.name == name) {
                if (found != 0) return 0; // the name alone fits several classes
                found = item.id;
            }
    }
    return found;
}

CounterItemProposer::CounterItemProposer(YearStore& year, int itemId,
                                         const std::vector<KeywordRule>& rules,
                                         const RememberedChoices& choices) {
    // Each later entry overwrites the map, so a description maps to the counter item it was booked
    // against last.
    const FiscalPeriod& period = year.period();
    // By date and entry number: a later use of a description replaces an earlier one.
    readEntriesOfItem(year.db(), period.start, period.extendedEnd, itemId, year.excludedItem(),
                      [&](const EntryView& entry) {
                          const int counter =
                              entry.debitItem == itemId ? entry.creditItem : entry.debitItem;
                          // An entry with no counter item, or booked against the statement's own
                          // item on both sides, teaches nothing.
                          if (counter == 0 || counter == itemId) return;
                          learned_[normalised(entry.description)] = counter;
                      });
    const AccountCache& accounts = year.accounts();
    // Remembered choices and rules name items by path; those naming no item, or the statement's
    // own item, are dropped here, so propose never returns the statement's item from them.
    for (const auto& [description, path] : choices)
        if (const int id = itemByPath(accounts, path); id != 0 && id != itemId)
            remembered_[description] = id;
    for (const KeywordRule& rule : rules) {
        const int id = itemByPath(accounts, rule.item);
        const std::string words = normalisedDescription(rule.words);
        // Empty words are skipped because find("") matches every description.
        if (id != 0 && id != itemId && !words.empty()) rules_.emplace_back(words, id);
    }
}

// The cache is mutable so the const propose can fill it. References into an unordered_map survive
// rehashing, so the returned reference stays valid while later calls add keys.
const std::string& CounterItemProposer::normalised(std::string_view description) const {
    auto found = normalisedCache_.find(std::string(description));
    if (found == normalisedCache_.end())
        found = normalisedCache_
                    .emplace(std::string(description), normalisedDescription(description))
                    .first;
    return found->second;
}

int CounterItemProposer::propose(std::string_view description) const {
    const std::string& key = normalised(description);
    // A description that normalises to nothing, such as one that is only blanks, gets no proposal.
    if (key.empty()) return 0;
    if (auto it = learned_.find(key); it != learned_.end()) return it->second;
    if (auto it = remembered_.find(key); it != remembered_.end()) return it->second;
    // Rules are tried in their given order, and the first whose words occur anywhere in the key
    // wins.
    for (const auto& [words, id] : rules_)
        if (key.find(words) != std::string::npos) return id;
    return 0;
}

ImportPlan planImport(YearStore& year, int itemId, const BankStatement& statement,
                      const CounterItemProposer& proposer) {
    ImportPlan plan;
    plan.itemId = itemId;
    plan.source = itemPath(year.accounts(), itemId);
    plan.malformed = statement.malformed;
    plan.hasBalance = statement.hasBalance();
    Connection& db = year.db();
    const FiscalPeriod& period = year.period();

    std::set<std::string> imported;
    if (recordTablesPresent(db)) {
        Statement query = db.prepare(kImportedFingerprintsSql);
        query.bind(1, plan.source);
        while (query.step()) imported.insert(query.text(0));
    }
    // The books' entries of the item in the statement's days, as (day, side, amount) counts.
    std::map<std::tuple<int, bool, std::int64_t>, int> inBooks;
    int first = 0, last = 0;
    for (const BankStatementLine& line : statement.lines) {
        // first starts at 0 and takes the first date seen, then the smallest; readEntriesOfItem
        // runs only when the statement has lines.
        first = first == 0 ? line.date : std::min(first, line.date);
        last = std::max(last, line.date);
    }
    if (first != 0)
        readEntriesOfItem(db, first, last, itemId, year.excludedItem(), [&](const EntryView& e) {
            if (e.debitItem == itemId) ++inBooks[{e.date, true, e.amount}];
            if (e.creditItem == itemId) ++inBooks[{e.date, false, e.amount}];
        });

    std::map<std::string, int> occurrences;
    for (const BankStatementLine& line : statement.lines) {
        PlannedLine planned;
        planned.line = line;
        const std::string base = fingerprintOf(line, 0);
        // occurrences is keyed by the fingerprint with occurrence 0, so the n-th identical line of
        // this file gets occurrence n-1 and matches only the n-th such line of an earlier import.
        planned.fingerprint = fingerprintOf(line, occurrences[base]++);
        const bool intoItem = line.in > 0;
        auto match = inBooks.find({line.date, intoItem, intoItem ? line.in : line.out});
        const bool booked = match != inBooks.end() && match->second > 0;
        // A matched book entry is used up even when the line falls outside the year, so it cannot
        // also answer for a later line.
        if (booked) --match->second;
        // Outside the year takes precedence over duplicate, since such a line could not be written
        // at all.
        if (line.date < period.start || line.date > period.extendedEnd)
            planned.state = LineState::OutsideYear;
        else if (booked || imported.count(planned.fingerprint))
            planned.state = LineState::Duplicate;
        planned.counterItem = proposer.propose(line.description);
        // Only new lines with a proposal start ticked; duplicates and lines outside the year keep
        // their proposal but stay unticked.
        planned.ticked = planned.state == LineState::New && planned.counterItem != 0;
        plan.lines.push_back(std::move(planned));
    }
    return plan;
}

int importTicked(YearStore& year, const ImportPlan& plan, std::string_view fileName, int today) {
    try {
        // A store error is raised again as StatementImportError, so callers catch one type for
        // every refusal.
        year.requireWritable();
    } catch (const StoreError& error) {
        throw StatementImportError(error.what());
    }
    if (!year.period().editable)
        throw StatementImportError("この年度は編集ができないため、取り込めません。");
    const FiscalPeriod& period = year.period();
    // All ticked lines are checked before the transaction opens, so a bad line throws before
    // anything is written.
    for (const PlannedLine& line : plan.lines) {
        if (!line.ticked) continue;
        const std::string where = std::to_string(line.line.lineNumber) + "行目";
        if (line.counterItem == 0 || line.counterItem == plan.itemId ||
            !year.accounts().findItem(line.counterItem))
            throw StatementImportError(where + "の相手科目が選ばれていません。");
        if (line.line.date < period.start || line.line.date > period.extendedEnd)
            throw StatementImportError(where + "の日付はこの年度の帳簿にありません。");
    }
    Connection& db = year.db();
    Transaction transaction(db);
    // The tables are made inside the same transaction as the first import.
    db.exec(kRecordTablesSql);
    // The import row comes first because its ImportNo, read from lastInsertId, is stored with each
    // line's record.
    db.run(kAddImportSql, {plan.source, plan.itemId, std::string(fileName), today});
    const std::int64_t importNo = db.lastInsertId();
    int count = 0;
    for (const PlannedLine& line : plan.lines) {
        if (!line.ticked) continue;
        const bool intoItem = line.line.in > 0;
        EntryRecord entry;
        entry.date = line.line.date;
        // Money into the account debits the statement's item and credits the counter item: a 5000
        // deposit becomes debit item / credit counter, 5000; a purchase is the reverse.
        entry.debitItem = intoItem ? plan.itemId : line.counterItem;
        entry.creditItem = intoItem ? line.counterItem : plan.itemId;
        entry.amount = intoItem ? line.line.in : line.line.out;
        entry.description = line.line.description;
        const std::int64_t id = insertEntry(db, entry, today);
        // The entry's id is stored with the fingerprint, so undo removes exactly these entries and
        // planImport sees these lines as imported.
        db.run(kAddImportLineSql, {static_cast<long long>(importNo), static_cast<long long>(id),
                                   line.fingerprint});
        ++count;
    }
    if (count == 0) return 0; // nothing ticked: no empty import is recorded
    transaction.commit();
    return count;
}

// Keys are normalised descriptions and values are paths, which itemByPath turns back into ids in
// the proposer; a later line with the same key overwrites an earlier one.
void rememberChoices(RememberedChoices& choices, const AccountCache& accounts,
                     const ImportPlan& plan) {
    for (const PlannedLine& line : plan.lines) {
        if (!line.ticked || line.counterItem == 0) continue;
        const std::string key = normalisedDescription(line.line.description);
        if (!key.empty()) choices[key] = itemPath(accounts, line.counterItem);
    }
}

LastImport lastImport(Connection& db) {
    LastImport last;
    if (!recordTablesPresent(db)) return last;
    // The import with the highest ImportNo is the last one; its entries count is the number of its
    // record rows.
    Statement query = db.prepare(kLastImportSql);
    if (!query.step()) return last;
    last.number = static_cast<int>(query.integer(0));
    last.source = query.text(1);
    last.fileName = query.text(2);
    last.entries = static_cast<int>(query.integer(3));
    return last;
}

int undoLastImport(YearStore& year) {
    // Unlike importTicked, a store error here passes through unchanged.
    year.requireWritable();
    Connection& db = year.db();
    const LastImport last = lastImport(db);
    if (last.number == 0) return 0;
    Transaction transaction(db);
    db.run(kUndoEntriesSql, {last.number});
    // Read straight after the entries' delete, before the record deletes change the count.
    const int removed = db.changes();
    db.run(kUndoRecordSql, {last.number});
    db.run(kUndoImportSql, {last.number});
    transaction.commit();
    return removed;
}

BalanceCheck checkBalance(YearStore& year, int itemId, const BankStatement& statement) {
    BalanceCheck check;
    const BankStatementLine* closing = nullptr;
    // Banks list oldest first or newest first: the closing balance is the last line of the
    // last day in the file's own order.
    const bool newestFirst = statement.lines.size() > 1 &&
                             statement.lines.front().date > statement.lines.back().date;
    for (const BankStatementLine& line : statement.lines) {
        if (!line.balance) continue;
        // Oldest first, a later line of the same day replaces the earlier: balances 900 then 700
        // on the last day give 700. Newest first, the first line of the latest day is kept because
        // an equal date does not replace it.
        if (!closing || line.date > closing->date || (line.date == closing->date && !newestFirst))
            closing = &line;
    }
    // No line has a balance: the check stays unavailable and the item is not looked up.
    if (!closing) return check;
    const KamokuType* item = year.accounts().findItem(itemId);
    if (!item) throw StatementImportError("明細の科目が帳簿にありません。");
    check.available = true;
    check.date = closing->date;
    check.statementBalance = *closing->balance;
    // The balance before the day after the closing day is the balance at the end of the closing
    // day.
    check.booksBalance = balanceBefore(
        year.db(), year.accounts(), addDays(closing->date, 1),
        {item->classNumber, itemId, item->debitSide, year.period().start, year.excludedItem()});
    return check;
}

std::string balanceCheckText(const BalanceCheck& check) {
    if (!check.available) return "明細に残高がないため、残高は確かめていません。";
    const std::string day = formatDate(check.date, date_form::YearMonthDay);
    // The difference is books minus statement: books 10000 and statement 9500 give 500.
    if (check.difference() == 0)
        return day + "の残高は明細と一致しました。" + yen(check.booksBalance) + "です。";
    return day + "の残高が明細と一致しません。帳簿は" + yen(check.booksBalance) + "、明細は" +
           yen(check.statementBalance) + "、差額は" + yen(check.difference()) + "です。";
}

} // namespace tobira
