// The year update (年度更新): the next fiscal year made from the current one. The new year
// folder is built aside, in a work folder inside the data root (on the data root's own file
// system): the current year is copied there as one snapshot, as a backup copies it, so that
// another copy of the program saving meanwhile is wholly in or wholly out; the closing balances
// of the balance-sheet items (classes 1–8) become the new opening balances, entries dated before
// the new year and the old control row go, a new control row (the new year, no start-up
// password, chart link off) comes in, and the settlement's row of the old year (filing date and
// memo) is left behind. The staged year is opened again and checked (every table whole, the
// monthly totals agreeing with the entries, the new values in place); only then is it moved into
// the data root (never over an existing folder) and "SuitouSet.ini" updated in one atomic write.
// Any failure before that write leaves the data root and the settings exactly as they were; a
// failure of the write itself moves the new folder out again, and so does the next start after
// a crash between the two (finishInterruptedYearUpdates).
#pragma once

#include "foundation/files.h"
#include "store/account_cache.h"
#include "store/fiscal_periods.h"
#include "store/store_errors.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

namespace year_update_words {
inline constexpr std::string_view Caption = "年度更新";
inline constexpr std::string_view Run = "更新";
inline constexpr std::string_view Cancel = "キャンセル";
inline constexpr std::string_view MidPeriodQuestion = "期間途中ですが,年度更新してもいいですか";
inline constexpr std::string_view MidPeriodCaption = "更新確認";
inline constexpr std::string_view RunQuestion = "年度更新を実行しますか";
inline constexpr std::string_view RunCaption = "実行確認";
inline constexpr std::string_view Copying = "年度更新のためにデータをコピーしています";
} // namespace year_update_words

// The current period and the one the update makes.
struct YearUpdatePlan {
    int oldPeriod = 0; // the newest period, whose section is closed
    std::string oldYearName;
    int oldStart = 0;
    int oldEnd = 0;
    int newPeriod = 0; // the section appended
    std::string newYearName;
    int newStart = 0; // the day after the old end
    int newEnd = 0;   // twelve months later, less a day
};
YearUpdatePlan planYearUpdate(const FiscalPeriod& current);
// The window's text, lines joined by CR LF.
std::string yearUpdateMemo(const YearUpdatePlan& plan);
// True while today is not after the old end: the update asks first.
bool updateIsMidPeriod(const YearUpdatePlan& plan, int today);
bool newYearFolderExists(const std::filesystem::path& dataRoot, const YearUpdatePlan& plan);
// "年度更新のフォルダ(" + year + ")がありますので更新が出来ません"
std::string yearFolderExistsMessage(const YearUpdatePlan& plan);
// Said when the update is done.
std::string yearUpdateDoneMessage(const YearUpdatePlan& plan);

// Each balance-sheet item's balance at the end of from..to: its opening balance, plus the
// movements on its own side, minus those on the other. Entries of the excluded item (the
// chart-sales item while the chart link is off) count as they count in the cash book: not at
// all. StoreError with kAmountOutOfRangeMessage when a balance leaves the amount range.
std::map<int, std::int64_t> closingBalances(Connection& db, const AccountCache& accounts, int from,
                                            int to, int excludedItem);

// The update failed; the message says what, and that the data and settings are as they were.
class YearUpdateError : public StoreError {
public:
    using StoreError::StoreError;
};
// The user stopped the copy.
class YearUpdateCancelled : public YearUpdateError {
public:
    using YearUpdateError::YearUpdateError;
};
// The new year's folder is there already.
class YearFolderExistsError : public YearUpdateError {
public:
    using YearUpdateError::YearUpdateError;
};

// The stages of the update, in order; the request's beforeStep is called as each begins.
enum class YearUpdateStep { Copy, Balances, NewYear, Check, Move, Settings };

struct YearUpdateRequest {
    std::filesystem::path dataRoot;
    std::string tablePassword;
    std::filesystem::path chartFile;
    YearUpdatePlan plan;
    // Progress of the copy; returning false cancels the update.
    CopyProgress progress;
    // Called as each stage begins; an error thrown here fails the update there (tests use it).
    std::function<void(YearUpdateStep)> beforeStep;
};

struct YearUpdateResult {
    // The opening balances written into the new year, by item id (classes 1–8).
    std::map<int, std::int64_t> openingBalances;
    // Entries dated after the old year, kept in the new one.
    std::int64_t keptEntries = 0;
};
YearUpdateResult runYearUpdate(const YearUpdateRequest& request);

// Cleans up after year updates cut short (a crash, a kill) in this data root: a new year already
// in place that the settings do not name goes out again, so the data are as before the update.
// Returns what the user is told, one text each.
std::vector<std::string> finishInterruptedYearUpdates(const std::filesystem::path& dataRoot);

} // namespace tobira
