#include "closing/year_update.h"

#include "closing/records_store.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "reports/entry_sums.h"
#include "store/control_row.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"
#include "ui/error_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace tobira {

namespace {

namespace fs = std::filesystem;

constexpr int kLastBalanceSheetClass = 8;
constexpr std::string_view kUnchangedNote = "データと会計期間の設定は元のままです。";

std::string yearText(int date) { return formatDate(date, date_form::YearMonthDay); }

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames a folder into place unless something of that name is already there.
void moveIntoPlace(const fs::path& from, const fs::path& to, const YearUpdatePlan& plan) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: check, then rename.
        std::error_code ec;
        if (fs::exists(to, ec)) error = EEXIST;
        else if (::rename(from.c_str(), to.c_str()) == 0) return;
        else error = errno;
    }
    if (error == EEXIST || error == ENOTEMPTY) throw YearFolderExistsError(yearFolderExistsMessage(plan));
    throw FileError("年度フォルダを置けません: " + to.string() + " (" + std::strerror(error) + ")");
}

// A staging folder of our own beside the data root, removed with everything in it at the end.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& dataRoot) {
        std::string pattern = (dataRoot.parent_path() / ".sinkokudat-nendokousin-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw FileError("作業用のフォルダを作れません: " + pattern + " (" + std::strerror(errno) + ")");
        path_ = pattern;
    }
    ~StagingFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::int64_t count(Connection& db, const std::string& sql, const SqlParams& params = {}) {
    Statement statement = db.prepare(sql);
    statement.bindAll(params);
    statement.step();
    return statement.integer(0);
}

// The staged year must open and hold what the update wrote, before anyone sees it.
void checkStagedYear(const fs::path& folder, const YearUpdateRequest& request,
                     const YearUpdateResult& result) {
    const YearUpdatePlan& plan = request.plan;
    const int newYear = std::stoi(plan.newYearName);
    YearDatabase staged(folder, request.tablePassword, newYear, request.chartFile);
    Connection& db = staged.connection();
    auto fail = [](const std::string& what) {
        throw StoreError("新しい年度のデータを正しく作れませんでした（" + what + "）。");
    };
    const ControlValues control = readControlRow(db);
    if (count(db, "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=1") != 1 || control.dataYear != newYear)
        fail("管理行");
    if (!control.storedPassword.empty() || control.chartLink) fail("管理行の設定");
    if (count(db, "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0 AND Hizuke<?", {plan.newStart}) != 0)
        fail("前の年度の仕訳");
    if (count(db, "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0") != result.keptEntries)
        fail("仕訳の件数");
    for (const auto& [id, balance] : result.openingBalances)
        if (count(db, "SELECT IFNULL(KisyuKingaku1,0) FROM KamokuTable WHERE Kamokuid=?", {id}) != balance)
            fail("期首金額");
    if (count(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK=0 AND Kamokubun>? AND"
                  " IFNULL(KisyuKingaku1,0)<>0",
              {kLastBalanceSheetClass}) != 0)
        fail("損益の科目の期首金額");
}

void writeNewPeriod(const fs::path& dataRoot, const YearUpdatePlan& plan) {
    const fs::path file = periodFile(dataRoot);
    IniFile ini = IniFile::load(file);
    const std::string closed = std::to_string(plan.oldPeriod);
    ini.write(closed, "更新", kClosed);
    ini.write(closed, "期首金額更新", kClosed);
    const std::string added = std::to_string(plan.newPeriod);
    ini.write(added, "データ", plan.newYearName);
    ini.write(added, "更新", kEditable);
    ini.write(added, "期首金額更新", kClosed);
    ini.write("会計セット", "会期", added);
    ini.save(file);
}

} // namespace

YearUpdatePlan planYearUpdate(const FiscalPeriod& current) {
    YearUpdatePlan plan;
    plan.oldPeriod = current.count;
    plan.oldYearName = current.yearName;
    plan.oldStart = current.start;
    plan.oldEnd = current.end;
    plan.newPeriod = current.count + 1;
    plan.newYearName = std::to_string(current.year() + 1);
    plan.newStart = addDays(current.end, 1);
    plan.newEnd = addMonthsLessADay(plan.newStart, 12);
    return plan;
}

std::string yearUpdateMemo(const YearUpdatePlan& plan) {
    const std::string lines[] = {"年度更新",
                                 "現在の会計期間",
                                 " " + yearText(plan.oldStart) + "～" + yearText(plan.oldEnd),
                                 "",
                                 "※実行ボタンをクリックすると、下の期間に更新されます",
                                 "",
                                 "更新後の会計期間",
                                 " " + yearText(plan.newStart) + "～" + yearText(plan.newEnd),
                                 ""};
    std::string text = lines[0];
    for (size_t i = 1; i < std::size(lines); ++i) text += "\r\n" + lines[i];
    return text;
}

bool updateIsMidPeriod(const YearUpdatePlan& plan, int today) { return today <= plan.oldEnd; }

bool newYearFolderExists(const fs::path& dataRoot, const YearUpdatePlan& plan) {
    std::error_code ec;
    return fs::exists(dataRoot / plan.newYearName, ec);
}

std::string yearFolderExistsMessage(const YearUpdatePlan& plan) {
    return "年度更新のフォルダ(" + plan.newYearName + ")がありますので更新が出来ません";
}

std::string yearUpdateDoneMessage(const YearUpdatePlan& plan) {
    return "年度更新が終わりました。\r\n更新後の会計期間 " + yearText(plan.newStart) + "～" +
           yearText(plan.newEnd);
}

std::map<int, std::int64_t> closingBalances(Connection& db, const AccountCache& accounts, int from,
                                            int to, int excludedItem) {
    std::map<int, std::int64_t> balances;
    std::map<int, bool> debitSide;
    for (int number = 1; number <= kLastBalanceSheetClass; ++number)
        for (const KamokuType& item : accounts.classOf(number).items) {
            balances[item.id] = item.openingBalance;
            debitSide[item.id] = item.debitSide;
        }
    auto apply = [&](int id, std::int64_t amount, bool debit) {
        const auto found = balances.find(id);
        if (found == balances.end()) return;
        const std::int64_t change = debit == debitSide[id] ? amount : -amount;
        if (__builtin_add_overflow(found->second, change, &found->second))
            throw StoreError(std::string(kAmountOutOfRangeMessage));
    };
    for (const PairSum& sum : entrySums(db, from, to, SumGrouping::Month)) {
        if (excludedItem != 0 && (sum.debitItem == excludedItem || sum.creditItem == excludedItem))
            continue;
        apply(sum.debitItem, sum.amount, true);
        apply(sum.creditItem, sum.amount, false);
    }
    return balances;
}

YearUpdateResult runYearUpdate(const YearUpdateRequest& request) {
    const YearUpdatePlan& plan = request.plan;
    const fs::path target = request.dataRoot / plan.newYearName;
    if (newYearFolderExists(request.dataRoot, plan)) throw YearFolderExistsError(yearFolderExistsMessage(plan));
    auto step = [&](YearUpdateStep s) {
        if (request.beforeStep) request.beforeStep(s);
    };
    try {
        const StagingFolder staging(request.dataRoot);
        const fs::path stagedYear = staging.path() / plan.newYearName;
        const int newYear = std::stoi(plan.newYearName);

        step(YearUpdateStep::Copy);
        {
            // No backup, restore or other copy of the program changes the year while it is copied.
            const YearFolderLock lock(request.dataRoot / plan.oldYearName);
            if (!copyFolderContents(request.dataRoot / plan.oldYearName, stagedYear, request.progress))
                throw YearUpdateCancelled("年度更新を中止しました。" + std::string(kUnchangedNote));
        }

        YearUpdateResult result;
        {
            YearDatabase staged(stagedYear, request.tablePassword, newYear, request.chartFile);
            Connection& db = staged.connection();
            AccountCache accounts;
            accounts.load(db);
            const ControlValues control = readControlRow(db);
            const int excluded = control.chartLink ? 0 : accounts.chartSalesItemId();

            step(YearUpdateStep::Balances);
            result.openingBalances = closingBalances(db, accounts, plan.oldStart, plan.oldEnd, excluded);
            result.keptEntries = count(db, "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0 AND Hizuke>=?",
                                       {plan.newStart});

            step(YearUpdateStep::NewYear);
            Transaction transaction(db);
            db.run("DELETE FROM SiwakeTable WHERE Hizuke<? OR PASSWORDCHK=1", {plan.newStart});
            db.run("UPDATE KamokuTable SET KisyuKingaku1=0 WHERE PASSWORDCHK=0");
            db.run("INSERT INTO SiwakeTable (Hizuke, PASSWORDCHK) VALUES (?, 1)", {newYear});
            for (const auto& [id, balance] : result.openingBalances)
                db.run("UPDATE KamokuTable SET KisyuKingaku1=? WHERE Kamokuid=?", {balance, id});
            // The filing date and the memo belong to the year they were written for.
            db.run("DELETE FROM EtcSetTable WHERE syuno=?", {kSettlementKind});
            transaction.commit();
        }

        step(YearUpdateStep::Check);
        checkStagedYear(stagedYear, request, result);

        step(YearUpdateStep::Move);
        moveIntoPlace(stagedYear, target, plan);
        syncFolder(request.dataRoot);
        try {
            step(YearUpdateStep::Settings);
            writeNewPeriod(request.dataRoot, plan);
        } catch (...) {
            // The settings do not name the new year: it goes, so a later update finds no folder.
            if (::rename(target.c_str(), stagedYear.c_str()) != 0)
                throw YearUpdateError("年度更新ができませんでした。会計期間の設定は元のままですが、新しい年度のフォルダ「" +
                                      target.string() +
                                      "」を取り除けませんでした。このフォルダを削除してから、もう一度年度更新をしてください。\r\n" +
                                      errorReport(std::current_exception()).text);
            syncFolder(request.dataRoot);
            throw;
        }
        return result;
    } catch (const YearUpdateError&) {
        throw;
    } catch (...) {
        throw YearUpdateError("年度更新ができませんでした。" + std::string(kUnchangedNote) + "\r\n" +
                              errorReport(std::current_exception()).text);
    }
}

} // namespace tobira
