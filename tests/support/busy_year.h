// A year with a few hundred entries of the cash item, made the same way every time: takings,
// purchases, expenses, bank moves and drawings, amounts from one yen to billions, descriptions
// empty, long, with commas, quotes, formula-like starts and half-width kana. Outputs drawn from
// it are compared with the ones the program made before a change to how they are made.
#pragma once

#include "support/year_fixture.h"

#include <array>
#include <cstdint>
#include <string>

namespace tobira::testing {

inline void fillBusyYear(YearFixture& year, int entries) {
    const int cash = year.item("現金"), bank = year.item("普通預金"), sales = year.item("売上");
    const int rent = year.item("地代家賃"), stock = year.item("仕入"),
              owner = year.item("事業主貸");
    const int payable = year.item("買掛金");
    year.setOpeningBalance(cash, 125000);
    const std::array<std::string, 10> words{
        "",
        "現金売上",
        "家賃,共益費込み",
        "\"特別\"セール",
        "=SUM(A1)",
        "-返品",
        "ｶﾞｿﾘﾝﾀﾞｲ ﾚｼｰﾄ",
        "消耗品（文具）",
        "摘要の長い説明が続く場合でも一行に収まる長さの文章です",
        "A&B 商店"};
    const std::array<std::pair<int, int>, 7> pairs{{{cash, sales},
                                                    {rent, cash},
                                                    {stock, cash},
                                                    {bank, cash},
                                                    {cash, bank},
                                                    {owner, cash},
                                                    {payable, cash}}};
    std::uint32_t seed = 20080101;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    year.db().run("BEGIN");
    for (int k = 0; k < entries; ++k) {
        // Dates rising through the year and on into the next February, several on one day.
        const int dayOfYear = k * 420 / entries;
        const int month = dayOfYear / 30 + 1;
        const int date = month <= 12 ? 20080000 + month * 100 + dayOfYear % 28 + 1
                                     : 20090000 + (month - 12) * 100 + dayOfYear % 28 + 1;
        const auto [debit, credit] = pairs[next() % pairs.size()];
        const std::uint32_t size = next() % 8;
        const std::int64_t amount = size == 0   ? 1
                                    : size == 7 ? std::int64_t{1234567890} * (1 + next() % 9)
                                                : static_cast<std::int64_t>(next() % 100000) * 10;
        year.addEntry(date, debit, credit, amount, words[next() % words.size()]);
    }
    year.db().run("COMMIT");
}

} // namespace tobira::testing
