/*
 * Checks the single-field input logic. A mode found by its name decides how typed text is checked
 * and turned into a value or a message. confirmOneField takes that mode, the text and a context.
 * The context carries the transfer text and the fiscal year, and for item names also the database
 * and item id, so it can refuse to clear a name in use. Captions and initial texts also come from
 * the mode.
 */
#include "cashbook/one_field_input.h"
#include "support/year_fixture.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

// The context gets the transfer text and a fiscal year, 2008 unless given.
OneFieldOutcome enter(std::string_view mode, std::string_view text, std::string_view transfer = {},
                      int fiscalYear = 2008) {
    const OneFieldMode* found = oneFieldMode(mode);
    EXPECT_NE(found, nullptr) << mode;
    OneFieldContext context;
    context.transferText = transfer;
    context.fiscalYear = fiscalYear;
    return confirmOneField(*found, text, context);
}

TEST(OneFieldInput, ModesAndTheirChecks) {
    struct Case {
        const char* mode;
        const char* text;
        const char* transfer;
        bool confirmed;
        const char* value;
        const char* message;
    };
    // A day jump adds signed days to the transfer date: 20080305 - 5 = 20080229 in the leap year,
    // and + 3 = 20080308. Empty text is neither confirmed nor an error. "315" is read as month 3,
    // day 15 of the fiscal year, while "1301" fails because there is no month 13. Employee months
    // accept only 0 to 12. An opening amount may be negative or empty, and a name of only blanks
    // is refused.
    const Case cases[] = {
        {"日にち指定ジャンプ", "-5", "20080305", true, "20080229", ""},
        {"日にち指定ジャンプ", "3", "20080305", true, "20080308", ""},
        {"日にち指定ジャンプ", "", "20080305", false, "", ""},
        {"日にち指定ジャンプ", "1-2", "20080305", false, "", "日付入力エラー"},
        {"日にち指定ジャンプ", "2000000000", "20080305", false, "", "日付入力エラー"},
        {"日にち指定ジャンプ", "-2000000000", "20080305", false, "", "日付入力エラー"},
        {"年月日指定ジャンプ", "2008 315", "", false, "", "日付入力エラー"},
        {"年月日指定ジャンプ", "315", "", true, "20080315", ""},
        {"年月日指定ジャンプ", "1301", "", false, "", "日付入力エラー"},
        {"年月日指定ジャンプ", "", "", false, "", ""},
        {"申請日", "2009/3/15", "", true, "20090315", ""},
        {"専従者", "0", "", true, "0", ""},
        {"専従者", "6", "", true, "6", ""},
        {"専従者", "12", "", true, "12", ""},
        {"専従者", "1", "", true, "1", ""},
        {"専従者", "3", "", true, "3", ""},
        {"専従者", "13", "", false, "", "0もしくは1～12迄で入力してください"},
        {"専従者", "1-2", "", false, "", "0もしくは1～12迄で入力してください"},
        {"期首金額", "-5000", "", true, "-5000", ""},
        {"期首金額", "", "", true, "", ""},
        {"科目設定", "通信費", "", true, "通信費", ""},
        {"科目設定", "  ", "", false, "", "空欄(何も入力していない状態)及び空白は登録できません"},
    };
    for (const Case& c : cases) {
        const OneFieldOutcome outcome = enter(c.mode, c.text, c.transfer);
        EXPECT_EQ(outcome.confirmed, c.confirmed) << c.mode << " " << c.text;
        EXPECT_EQ(outcome.value, c.value) << c.mode << " " << c.text;
        EXPECT_EQ(outcome.message, c.message) << c.mode << " " << c.text;
    }
    // An impossible date such as February 30 sets the date-check caption.
    EXPECT_EQ(enter("年月日指定ジャンプ", "2/30").caption, "日付確認");
    EXPECT_EQ(oneFieldMode("ない"), nullptr);
}

TEST(OneFieldInput, CaptionsAndInitialTexts) {
    // A caption is the mode's title, " - ", and the given name. A date's initial text has its
    // month padded to two places, while the jump mode starts empty.
    EXPECT_EQ(oneFieldCaption(*oneFieldMode("専従者"), "とびら"), "専従者月数 - とびら");
    EXPECT_EQ(oneFieldCaption(*oneFieldMode("期首金額"), "とびら"), "期首金額 - とびら");
    EXPECT_EQ(oneFieldInitialText(*oneFieldMode("申請日"), "20090315"), "2009年 3月15日");
    EXPECT_EQ(oneFieldInitialText(*oneFieldMode("年月日指定ジャンプ"), "20080305"), "");
    EXPECT_EQ(oneFieldInitialText(*oneFieldMode("科目設定"), "通信費"), "通信費");
    EXPECT_EQ(oneFieldMode("科目設定")->maxLength, 16);
    EXPECT_EQ(oneFieldMode("専従者")->filter, KeyFilter::Digits);
    EXPECT_EQ(oneFieldMode("期首金額")->filter, KeyFilter::DigitsAndMinus);
}

// Clearing an expense name is refused while an entry uses the item, and restoreInitial asks for
// the old text back. An item no entry uses can be cleared to an empty value.
TEST(OneFieldInput, ClearingAnExpenseNameInUseIsRefused) {
    testing::YearFixture year;
    const int postage = year.item("通信費"), repairs = year.item("修繕費");
    year.addEntry(20080301, postage, year.item("現金"), 80);
    const OneFieldMode& mode = *oneFieldMode("科目設定");
    OneFieldContext context;
    context.expenseMode = "経費";
    context.db = &year.db();
    context.itemId = postage;
    const OneFieldOutcome used = confirmOneField(mode, "", context);
    EXPECT_FALSE(used.confirmed);
    EXPECT_EQ(used.message, "この科目は登録データがあるためクリアできません。");
    EXPECT_TRUE(used.restoreInitial);
    context.itemId = repairs;
    const OneFieldOutcome unused = confirmOneField(mode, "", context);
    EXPECT_TRUE(unused.confirmed);
    EXPECT_EQ(unused.value, "");
}

} // namespace
} // namespace tobira
