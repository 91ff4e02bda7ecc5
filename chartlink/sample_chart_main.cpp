// tobira-sample-chart: writes a patient-chart database in the chart program's format, to try the
// chart link without the chart program.
//   tobira-sample-chart FOLDER [--patients N] [--days D] [--until YYYYMMDD] [--visits V]
//                              [--password P] [--seed S]
#include "chartlink/sample_chart.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "foundation/text.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace tobira;

// This is printed to standard output for --help, and after the problem on standard error
// otherwise.
constexpr const char* kUsage =
    "使いかた: tobira-sample-chart フォルダ [--patients 人数] [--days 日数] [--until 最後の日]\n"
    "                                       [--visits 一日の来院数] [--password パスワード] "
    "[--seed 数]\n"
    "とびらのカルテの形式で、見本の患者と施術のデータベースをフォルダに作ります。\n"
    "  --patients  患者の人数（既定 40）\n"
    "  --days      最後の日までの日数（既定 60、日曜と 1月1日～3日は休み）\n"
    "  --until     最後の日 20090314 か 2009-03-14（既定 今日）\n"
    "  --visits    開いている日の平均の来院数（既定 患者の 4 分の 1）\n"
    "  --password  暗号化のパスワード（既定 テーブルパスワードの既定値）\n"
    "  --seed      乱数の種（同じ種からは同じデータ）\n";

std::optional<long> wholeNumber(const std::string& text, long low, long high) {
    // At most nine digits keeps the value below 10^9, so stol cannot overflow a long. The range
    // check is inclusive at both ends.
    if (text.empty() || !allDigits(text) || text.size() > 9) return std::nullopt;
    const long value = std::stol(text);
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<int> dateArgument(std::string text) {
    // Dashes and slashes are dropped, so 2009-03-14 and 2009/03/14 both become 20090314. Digits
    // alone must then form a real calendar date.
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '-' || c == '/'; }),
        text.end());
    const auto value = wholeNumber(text, 18010101, 99981231);
    if (!value || !isValidDate(static_cast<int>(*value))) return std::nullopt;
    return static_cast<int>(*value);
}

// Every misuse ends with exit status 2, after the problem and the usage text.
int usage(const std::string& problem) {
    std::cerr << "tobira-sample-chart: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    SampleChartOptions options;
    // The last day is fixed here, not left at 0, so the range printed at the end names the same
    // days sampleChart used.
    options.lastDay = todayDateInt();
    std::string password(zuzad::TablePassword.fallback);
    std::optional<std::string> folder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Any argument beginning with "--" takes the next argument as its value. This happens even
        // for an unknown option, which is rejected only after its value is taken.
        if (argument.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return usage(argument + " の値がありません。");
            const std::string value = argv[++i];
            if (argument == "--patients" || argument == "--days" || argument == "--visits" ||
                argument == "--seed") {
                // The seed may be 0, but the other numbers must be at least 1. Days may go up to
                // 36500, and the others up to 100000000.
                const auto number = wholeNumber(value, argument == "--seed" ? 0 : 1,
                                                argument == "--days" ? 36500 : 100000000);
                if (!number) return usage(argument + " の「" + value + "」は使えません。");
                if (argument == "--patients")
                    options.patients = static_cast<int>(*number);
                else if (argument == "--days")
                    options.days = static_cast<int>(*number);
                else if (argument == "--visits")
                    options.visitsPerDay = static_cast<int>(*number);
                else
                    options.seed = static_cast<unsigned>(*number);
            } else if (argument == "--until") {
                const auto date = dateArgument(value);
                if (!date) return usage("--until の「" + value + "」は日付として読めません。");
                options.lastDay = *date;
            } else if (argument == "--password") {
                if (value.empty()) return usage("--password が空です。");
                password = value;
            } else {
                return usage("「" + argument + "」は知らないオプションです。");
            }
        } else if (!folder) {
            folder = argument;
        } else {
            return usage("フォルダは一つだけ指定します。");
        }
    }
    if (!folder) return usage("フォルダを指定してください。");
    try {
        const ChartContents chart = sampleChart(options);
        writeChartDatabase(*folder, password, chart);
        std::int64_t total = 0;
        // Null fees count as 0, as the chart link's takings count them. The total is the sum the
        // import would bring in for these days.
        for (const ChartTreatment& t : chart.treatments)
            total += t.fee1.value_or(0) + t.fee2.value_or(0) + t.fee3.value_or(0);
        std::cout << "とびらのカルテの見本を作りました: " << *folder << "\n患者 "
                  << chart.patients.size() << " 人、施術 " << chart.treatments.size() << " 件（"
                  << formatDate(addDays(options.lastDay, 1 - options.days), date_form::YearMonthDay)
                  << "～" << formatDate(options.lastDay, date_form::YearMonthDay)
                  << "）、料金の合計 " << formatAmount(total, true) << " 円\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "tobira-sample-chart: " << error.what() << "\n";
        return 1;
    }
}
