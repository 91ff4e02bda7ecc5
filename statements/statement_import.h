// From a read statement to entries of the open year: the counter item proposed for each line,
// lines already in the books marked, the ticked lines written in one transaction and recorded
// so that the last import can be taken back, and the statement's balance checked against the
// books.
#pragma once

#include "statements/statement_file.h"
#include "statements/statement_settings.h"
#include "store/year_store.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tobira {

namespace bank_statement_words {
inline constexpr std::string_view Duplicate = "重複";
inline constexpr std::string_view OutsideYear = "期間外";
inline constexpr std::string_view NoItem = "科目なし";
inline constexpr std::string_view Ticked = "取込";
inline constexpr std::string_view NotTicked = "取り込まない";
} // namespace bank_statement_words

// An import that cannot be done as asked; the message says why.
class StatementImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The description as the proposals compare it: full-width letters and digits half-width,
// half-width katakana full-width, no blanks, letters capital, without the bank's prefixes
// ("ﾌﾘｺﾐ", "カード" …).
std::string normalisedDescription(std::string_view description);

// "分類:科目" of an item; empty when the cache has none with the id.
std::string itemPath(const AccountCache& accounts, int itemId);
// The item named "分類:科目" (or by its name alone when that is unique); 0 when none.
int itemByPath(const AccountCache& accounts, std::string_view path);

// Proposes the counter item of a statement line: the item last used in the books against the
// statement's item with the same description, then a choice confirmed at an earlier import,
// then the first keyword rule whose words the description holds; else 0.
class CounterItemProposer {
  public:
    CounterItemProposer(YearStore& year, int itemId, const std::vector<KeywordRule>& rules,
                        const RememberedChoices& choices);
    int propose(std::string_view description) const;

  private:
    const std::string& normalised(std::string_view description) const;

    std::unordered_map<std::string, int> learned_;
    std::unordered_map<std::string, int> remembered_;
    std::vector<std::pair<std::string, int>> rules_;
    mutable std::unordered_map<std::string, std::string> normalisedCache_;
};

enum class LineState { New, Duplicate, OutsideYear };

struct PlannedLine {
    BankStatementLine line;
    LineState state = LineState::New;
    int counterItem = 0;
    bool ticked = false;
    // What identifies the line among imports from the same source.
    std::string fingerprint;
};

struct ImportPlan {
    int itemId = 0;
    std::string source; // "分類:科目" of the item
    std::vector<PlannedLine> lines;
    std::vector<MalformedLine> malformed;
    bool hasBalance = false;
};

// The statement's lines with their proposed items and states. A line is a duplicate when the
// books hold an entry of the item on the same day with the same amount on the same side (each
// entry answers for one line), or when an earlier import from the same source took it. New
// lines with a proposed item are ticked.
ImportPlan planImport(YearStore& year, int itemId, const BankStatement& statement,
                      const CounterItemProposer& proposer);

// Writes the ticked lines as entries in one transaction, recorded as one import; returns how
// many. StatementImportError when a ticked line has no counter item (or the statement's own),
// lies outside the year, or the year cannot be written; nothing is stored then.
int importTicked(YearStore& year, const ImportPlan& plan, std::string_view fileName, int today);

// The ticked lines' choices, kept for the next import.
void rememberChoices(RememberedChoices& choices, const AccountCache& accounts,
                     const ImportPlan& plan);

struct LastImport {
    int number = 0;
    std::string source;
    std::string fileName;
    int entries = 0;
};
// The import that undo would take back; number 0 when there is none.
LastImport lastImport(Connection& db);
// Removes exactly the entries the last import added, and its record, in one transaction;
// returns how many entries went. 0 when there is no import to undo.
int undoLastImport(YearStore& year);

struct BalanceCheck {
    bool available = false; // the statement has balances
    int date = 0;           // its last day
    std::int64_t statementBalance = 0;
    std::int64_t booksBalance = 0;
    std::int64_t difference() const { return booksBalance - statementBalance; }
};
// The item's balance in the books at the end of the statement's last day against the
// statement's balance on that day.
BalanceCheck checkBalance(YearStore& year, int itemId, const BankStatement& statement);
// What the program says about the check.
std::string balanceCheckText(const BalanceCheck& check);

} // namespace tobira
