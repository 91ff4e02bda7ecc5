#include "closing/year_update.h"

#include "backup/data_copy.h"
#include "backup/work_folder.h"
#include "closing/records_store.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "reports/entry_sums.h"
#include "store/control_row.h"
#include "store/year_database.h"
#include "ui/error_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace tobira {

namespace {

namespace fs = std::filesystem;

constexpr int kLastBalanceSheetClass = 8;
constexpr std::string_view kUnchangedNote = "データと会計期間の設定は元のままです。";

std::string yearText(int date) { return formatDate(date, date_form::YearMonthDay); }

constexpr std::string_view kWorkKind = "nendokousin";

// Renames the staged year into place unless something of that name is already there.
void moveIntoPlace(const fs::path& from, const fs::path& to, const YearUpdatePlan& plan) {
    if (!renameNoReplace(from, to)) throw YearFolderExistsError(yearFolderExistsMessage(plan));
}

// True when "SuitouSet.ini" names the year as one of its periods.
bool periodsName(const fs::path& dataRoot, const std::string& yearName) {
    const int count = selectPeriod(dataRoot, 1).count;
    for (int n = 1; n <= count; ++n)
        if (selectPeriod(dataRoot, n).yearName == yearName) return true;
    return false;
}

// An update stopped after its new year was put in place but before the settings named it: the
// year is taken out again, so the data are as before and the update can be run again. Returns
// what the user is told; nothing when the update had not got that far, or had finished.
std::optional<std::string> undoUnnamedYear(const fs::path& dataRoot, const fs::path& work,
                                           const WorkJournal& journal) {
    const auto stage = journal.find("stage");
    const auto year = journal.find("year");
    const auto staged = journal.find("staged");
    if (stage == journal.end() || stage->second != "moving" || year == journal.end() ||
        staged == journal.end() || year->second.find('/') != std::string::npos)
        return std::nullopt;
    const fs::path placed = dataRoot / year->second;
    if (fileIdentity(placed) != staged->second) return std::nullopt;
    try {
        if (periodsName(dataRoot, year->second)) return std::nullopt;
        if (!renameNoReplace(placed, work / year->second))
            throw FileError("フォルダを移せません: " + placed.string());
        syncFolder(dataRoot);
        return "前回の年度更新は途中で終わったため、行われていません。" +
               std::string(kUnchangedNote);
    } catch (...) {
        return "前回の年度更新は途中で終わりましたが、作りかけの年度フォルダ「" + placed.string() +
               "」を片付けられませんでした。このフォルダを削除してから、もう一度年度更新をしてくだ"
               "さい。\r\n" +
               errorReport(std::current_exception()).text;
    }
}

std::int64_t count(Connection& db, const std::string& sql, const SqlParams& params = {}) {
    Statement statement = db.prepare(sql);
    statement.bindAll(params);
    statement.step();
    return statement.integer(0);
}

// The staged year must open and hold what the update wrote, before anyone sees it: every table
// whole, the monthly totals agreeing with the entries, and the new year's own values in place.
void checkStagedYear(const fs::path& folder, const YearUpdateRequest& request,
                     const YearUpdateResult& result) {
    checkTables(folder.parent_path(), request.tablePassword, TableCheck::WholeAndTotals);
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
                                 concat({" ", yearText(plan.oldStart), "～", yearText(plan.oldEnd)}),
                                 "",
                                 "※実行ボタンをクリックすると、下の期間に更新されます",
                                 "",
                                 "更新後の会計期間",
                                 concat({" ", yearText(plan.newStart), "～", yearText(plan.newEnd)}),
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

std::vector<std::string> finishInterruptedYearUpdates(const fs::path& dataRoot) {
    std::vector<std::string> messages;
    finishAbandonedWork(dataRoot, kWorkKind, [&](const fs::path& folder, const WorkJournal& work) {
        if (std::optional<std::string> said = undoUnnamedYear(dataRoot, folder, work))
            messages.push_back(std::move(*said));
        return true;
    });
    return messages;
}

YearUpdateResult runYearUpdate(const YearUpdateRequest& request) {
    const YearUpdatePlan& plan = request.plan;
    const fs::path target = request.dataRoot / plan.newYearName;
    if (newYearFolderExists(request.dataRoot, plan)) throw YearFolderExistsError(yearFolderExistsMessage(plan));
    auto step = [&](YearUpdateStep s) {
        if (request.beforeStep) request.beforeStep(s);
    };
    try {
        // Inside the data root, so that the new year is put in place by a rename on its own file
        // system wherever the data root lies (a link to another disk, a mounted folder).
        WorkFolder staging(request.dataRoot, kWorkKind);
        const fs::path stagedYear = staging.path() / plan.newYearName;
        const int newYear = std::stoi(plan.newYearName);

        step(YearUpdateStep::Copy);
        // The year as of one moment, as a backup takes it: another copy of the program saving
        // meanwhile is wholly in the copy or wholly out of it.
        if (!snapshotYearFolder(request.dataRoot / plan.oldYearName, stagedYear,
                                request.tablePassword, request.progress))
            throw YearUpdateCancelled("年度更新を中止しました。" + std::string(kUnchangedNote));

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
        // A start after a crash from here on takes the year out again unless the settings
        // name it.
        staging.record({{"stage", "moving"},
                        {"year", plan.newYearName},
                        {"staged", fileIdentity(stagedYear)}});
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
