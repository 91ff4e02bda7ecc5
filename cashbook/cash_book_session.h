// The cash book without its window: which item is shown, the view kind and the page, the moves
// between dates, marks and the copy buffer, and the editing commands with their refusals. The
// window turns keys into these calls and speaks what they return.
#pragma once

#include "cashbook/ledger_page.h"

#include <optional>
#include <string>
#include <vector>

namespace tobira {

// An entry of the 科目切替 menu.
struct OfferedItem {
    int id = 0;
    std::string name;
};

// One entry in the copy buffer.
struct CopiedEntry {
    int debitItem = 0;
    int creditItem = 0;
    std::int64_t amount = 0;
    std::string description;
};

namespace cashbook_words {
inline constexpr std::string_view OutOfPeriod = "期間外になりますので移動できません";
inline constexpr std::string_view NoMoreData = "これより先はありません";
inline constexpr std::string_view AddOnlyInDayView = "月間、年間表示の時は追加が出来ません";
inline constexpr std::string_view ChartSalesOnly = "はカルテからの転記だけですので\r\n編集が出来ません";
inline constexpr std::string_view ClosedPeriod = "この年度は編集ができません。";
inline constexpr std::string_view NoItems = "この科目分類には科目がありません";
inline constexpr std::string_view Marked = "ﾁｪｯｸ ";
inline constexpr std::string_view Unmarked = "ﾁｪｯｸ ﾅｼ ";
inline constexpr std::string_view AllMarked = "全行選択";
inline constexpr std::string_view AllUnmarked = "全行選択解除";
} // namespace cashbook_words

// Where a move went: nowhere (with the message to show or the word to say), or to a new page
// with the prefix its read-out starts with.
struct Move {
    bool moved = false;
    std::string message;      // shown in a message box; nothing changed
    std::string announcement; // said instead of a read-out; nothing changed
    std::string prefix;       // the read-out's prefix after a move ("" = the caption text)
};

class CashBookSession {
public:
    CashBookSession(YearStore& store, int classNumber, ViewKind kind, int today);

    // The 科目切替 menu: offered items in cache order, visible with more than one.
    const std::vector<OfferedItem>& offeredItems() const { return offered_; }
    bool itemMenuVisible() const { return offered_.size() > 1; }
    bool hasItem() const { return item_.id != 0; }
    const LedgerItem& item() const { return item_; }
    void chooseItem(int id);

    ViewKind kind() const { return kind_; }
    const LedgerPage& page() const { return page_; }
    const FiscalPeriod& period() const { return store_.period(); }
    int today() const { return today_; }
    // Reloads the page for the present range.
    void load();
    // True after a write whose page has not been read again (the read failed).
    bool stale() const { return stale_; }

    // View kind: the next one for Ctrl+F1 (the year view only in the newest period), and the
    // switch itself, around the page's first day. Returns the read-out prefix.
    ViewKind nextKind() const;
    std::string switchKind(ViewKind kind);

    Move pageMove(bool forward, bool large);
    Move dataDate(bool up);
    Move jumpTo(int date);

    // Refusal texts; empty when the command may run.
    std::string addRefusal() const;
    std::string chartSalesRefusal() const;
    // Every command that writes (add, correct, cut, paste, delete): the words for a year that
    // can only be viewed.
    std::string editRefusal() const;
    bool correctionEnabled(int row) const;
    bool isChartSalesItem() const;

    // Marks.
    std::optional<bool> toggleMark(int row);
    void markAll();
    void unmarkAll();
    int markCount() const { return page_.markCount(); }
    bool cutCopyDeleteEnabled() const { return markCount() > 0; }
    bool pasteEnabled() const { return !buffer_.empty(); }
    bool markAllEnabled() const;
    bool unmarkAllEnabled() const { return markCount() > 0; }

    // The copy buffer lives as long as the window; each command returns the count it handled.
    const std::vector<CopiedEntry>& copyBuffer() const { return buffer_; }
    int copyMarked();
    // Deletes the marked entries in one transaction and reloads.
    int deleteMarked();
    // Writes the buffer again, dated on the page's first day, in one transaction, and reloads.
    int paste();

    // A correction the entry form saved: the row shows the new values, the balances follow.
    void applyCorrection(int row, int side, int counterItem, std::int64_t amount,
                         const std::string& description);

private:
    void buildItemMenu();
    // Shows another page; the session changes only once the page was read.
    void show(const LedgerItem& item, ViewKind kind, const DisplayRange& range);
    void setRange(const DisplayRange& range);

    YearStore& store_;
    int classNumber_;
    ViewKind kind_;
    int today_;
    LedgerItem item_;
    std::vector<OfferedItem> offered_;
    DisplayRange range_;
    LedgerPage page_;
    std::vector<CopiedEntry> buffer_;
    bool stale_ = false;
};

} // namespace tobira
