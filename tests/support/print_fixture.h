// Print requests for tests: ledger, aggregation and statement tables as their windows show them,
// and the form data text of a settlement as the settlement window builds it from a layout file.
#pragma once

#include "foundation/files.h"
#include "foundation/text.h"
#include "printing/form_layout.h"
#include "printing/printout.h"
#include "support/year_fixture.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tobira::testing {

using PrintGrid = std::vector<std::vector<std::string>>;

// A ledger as the cash book shows it: captions, the carried-forward row, the entries, totals.
// Dated: with 月日; expense: one 金額 column instead of 入金 and 出金.
inline PrintGrid ledgerGrid(int entries, bool dated, bool expense) {
    std::vector<std::string> captions{"No"};
    if (dated) captions.push_back("月日");
    captions.insert(captions.end(), {"相手科目", "摘要"});
    if (expense) captions.push_back("金額");
    else captions.insert(captions.end(), {"入金", "出金"});
    captions.push_back("残高");
    const size_t columns = captions.size();
    PrintGrid grid{captions};
    std::vector<std::string> carried(columns);
    carried[0] = "繰越金額";
    carried[columns - 1] = "12,000";
    grid.push_back(carried);
    for (int k = 1; k <= entries; ++k) {
        std::vector<std::string> row{std::to_string(k)};
        if (dated) row.push_back("3/" + std::to_string(1 + k % 28));
        row.insert(row.end(), {"収入\r\n売上", "摘要" + std::to_string(k)});
        if (expense) row.push_back(std::to_string(100 * k));
        else row.insert(row.end(), {std::to_string(100 * k), ""});
        row.push_back(formatAmount(12000 + 100 * k, true));
        grid.push_back(row);
    }
    if (entries > 0) {
        std::vector<std::string> totals(columns);
        totals[0] = "集計金額";
        totals[columns - 1] = "99,999";
        totals[columns - 2] = "0";
        grid.push_back(totals);
    }
    return grid;
}

// An aggregation with the given number of item columns ("合計" the last of them).
inline PrintGrid aggregationGrid(int itemColumns, int periodRows, bool year) {
    std::vector<std::string> captions{""};
    for (int c = 1; c < itemColumns; ++c) captions.push_back("科目の名前です" + std::to_string(c));
    captions.push_back("合計");
    PrintGrid grid{captions};
    for (int r = 1; r <= periodRows + 1; ++r) {
        std::vector<std::string> row{r <= periodRows ? std::to_string(r) + (year ? "月" : "日")
                                                     : std::string(year ? "月合計" : "日合計")};
        for (int c = 1; c <= itemColumns; ++c) row.push_back(c % 2 ? formatAmount(1000 * r + c, false) : "");
        grid.push_back(row);
    }
    return grid;
}

// The income statement's 36 lines: group, name, symbol, amount.
inline PrintGrid statementGrid() {
    PrintGrid grid{{"", "科目", "記号", "金額"}};
    for (int n = 1; n <= 36; ++n) {
        const std::string group = n <= 4 ? "収入金額" : n <= 9 ? "売上原価" : n == 10 ? "差引金額(④-⑨)"
                                  : n <= 35 ? "経費" : "収支合計";
        const std::string name = n == 10 ? "差引金額(④-⑨)" : n == 36 ? "収支合計" : "行" + std::to_string(n);
        grid.push_back({group, name, "S" + std::to_string(n), formatAmount(1000 * n, true)});
    }
    return grid;
}

inline PrintRequest tableRequest(std::string kind, PrintGrid grid, std::string texts) {
    PrintRequest request;
    request.kind = std::move(kind);
    request.table = std::make_shared<TextPrintTable>(std::move(grid));
    request.texts = std::move(texts);
    return request;
}

// The texts of a request's table, for tests that look at them.
inline PrintGrid rowsOf(const PrintRequest& request) {
    PrintGrid rows;
    for (int row = 0; request.table && row < request.table->rowCount(); ++row) {
        std::vector<std::string> cells;
        for (int c = 0; c < request.table->columnCount(); ++c)
            cells.push_back(request.table->cell(row, c));
        rows.push_back(std::move(cells));
    }
    return rows;
}

inline std::filesystem::path shippedFormFolder() { return sourceFolder() / "data" / "印刷画像" / "1"; }
inline std::string shippedFormLayout() { return fromCp932(readFileBytes(shippedFormFolder() / "format.ini")); }

// The values of a settlement that reach the form.
struct FormValues {
    std::string filingDate = "200315"; // era year, month, day
    std::string eraYear = "20";
    std::string yearEra = "平成";   // the era of 年分
    std::string filingEra = "平成"; // the era of the filing date
    std::string memo;               // 本年中における特殊事情, lines separated by "\n"
    std::array<std::string, 6> business{"東京都千代田区千代田1-1", "鍼灸業", "とびら治療院", "扉太郎",
                                        "03-1111-2222", "03-3333-4444"};
    std::map<int, std::string> amounts;   // line → digits and minus sign
    std::map<int, std::string> lineNames; // lines 28–32
    std::vector<std::array<std::string, 4>> employees; // name, age, relationship, months
    std::string income;    // line ④
    std::string purchases; // line ⑥
    std::vector<std::array<std::string, 6>> rents; // landlord, address, property, key money, rent, expense
};

// The form data text and field list of one side, built the way the settlement window builds it.
inline PrintRequest formRequest(std::string_view layout, int side, const FormValues& v) {
    PrintRequest request;
    request.kind = std::string(print_kinds::Settlement);
    request.formSide = side;
    std::string text;
    std::vector<std::string> names;
    const std::vector<LayoutLine> all = layoutLines(layout);
    int i = 0;
    for (const LayoutLine& field : layoutSide(layout, side)) {
        ++i;
        names.push_back(field.name);
        std::string line = field.name + "=" + findLayoutLine(all, field.name)->value;
        if (side == 1 && i == 3) line += ",D=" + v.filingDate;
        if (side == 1 && i == 4) line += ",D=" + v.eraYear;
        if (side == 1 && i >= 5 && i <= 10) line += ",D=" + v.business[static_cast<size_t>(i - 5)];
        if (side == 2 && i <= 2 && !v.income.empty()) line += ",D=" + v.income;
        if (side == 2 && (i == 3 || i == 4) && !v.purchases.empty()) line += ",D=" + v.purchases;
        if (field.name == kYearEraField) line += ",D=" + v.yearEra;
        if (field.name == kFilingEraField) line += ",D=" + v.filingEra;
        text += line + "\r\n";
    }
    if (side == 1) {
        for (int n = 1; n <= 38; ++n) {
            const auto amount = v.amounts.find(n);
            const auto name = v.lineNames.find(n);
            text += std::to_string(n) + "=" + (name != v.lineNames.end() ? name->second : "") + "," +
                    (amount != v.amounts.end() ? amount->second : "") + "\r\n";
        }
        const char* letters[] = {"A", "B", "C"};
        for (size_t j = 0; j < v.employees.size() && j < 3; ++j) {
            const auto& e = v.employees[j];
            text += std::string(letters[j]) + "=" + e[0] + "," + e[1] + "," + e[2] + "," + e[3] + "\r\n";
        }
        int n = 0;
        for (const std::string& memoLine : splitLines(v.memo))
            if (!v.memo.empty()) text += memoLineName(++n) + "=" + memoLine + "\r\n";
    } else {
        const char* letters[] = {"A", "B"};
        for (size_t j = 0; j < v.rents.size() && j < 2; ++j) {
            const auto& r = v.rents[j];
            text += std::string(letters[j]) + "=" + r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] +
                    "," + r[5] + "\r\n";
        }
    }
    request.texts = text;
    request.formFields = joinItems(names);
    return request;
}

// Every box of the form filled: ten-digit amounts, names on the free lines, three employees
// and two rents.
inline FormValues fullFormValues() {
    FormValues v;
    for (int n = 1; n <= 38; ++n) v.amounts[n] = "1234567890";
    for (int n = 28; n <= 32; ++n) v.lineNames[n] = n == 28 ? "研修費と図書の費用" : "研修費";
    v.employees = {{"扉花子", "45", "妻", "12"}, {"扉一郎", "20", "長男", "12"}, {"扉次郎", "17", "次男", "6"}};
    v.income = "12345678";
    v.purchases = "-2500";
    v.rents = {{"大家一郎", "東京都千代田区1-2", "店舗", "100000", "1200000", "1200000"},
               {"大家次郎", "東京都港区3-4", "駐車場", "", "240000", "240000"}};
    v.memo = "4月から6月まで、店舗の改装のため休業しました。\n"
             "休業中も家賃と水道光熱費の基本料金は支払っていますので、経費に算入しています。\n"
             "7月に再開しました。";
    return v;
}

} // namespace tobira::testing
