/*
 * Checks the text helpers used on UTF-8 strings: routines that count a multibyte character as one
 * and measure widths in CP932 bytes without splitting a character. It also covers 1-based comma
 * lists, reading numbers and formatting yen amounts, conversion to and from CP932, and defaults
 * for database field values.
 */
#include "foundation/field_value.h"
#include "foundation/text.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

// cutToBytes and rightPart count CP932 bytes and drop a character that would not fit whole: "aあ"
// cut to 2 keeps only "a", and the last 3 bytes of "abc現金" give only "金". charCopy is 1-based, and
// starting past the end gives "". replaceAll does not rescan what it inserted, and allDigits is
// true for "" and accepts only ASCII digits.
TEST(Text, CharacterRoutinesKeepDoubleByteCharactersWhole) {
    EXPECT_EQ(charCount("現金abc"), 5u);
    EXPECT_EQ(charCopy("現金出納帳", 2, 2), "金出");
    EXPECT_EQ(charCopy("現金出納帳", 3), "出納帳");
    EXPECT_EQ(charCopy("現金", 5), "");
    // Ten double-byte characters cut to 15 bytes keep seven (14 bytes).
    EXPECT_EQ(cutToBytes("あいうえおかきくけこ", 15), "あいうえおかき");
    EXPECT_EQ(cutToBytes("ｱｲｳｴｵ", 3), "ｱｲｳ");
    EXPECT_EQ(cutToBytes("aあ", 2), "a");
    EXPECT_EQ(cp932Length("①～ｱa髙"), 2 + 2 + 1 + 1 + 2);
    EXPECT_EQ(rightPart("abc現金", 4), "現金");
    EXPECT_EQ(rightPart("abc現金", 3), "金");
    EXPECT_EQ(repeat("ab", 3), "ababab");
    EXPECT_EQ(replaceAll("a\r\nb\r\n", "\r\n", "・"), "a・b・");
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(removeZeros("10203"), "123");
    EXPECT_TRUE(allDigits(""));
    EXPECT_TRUE(allDigits("0123"));
    EXPECT_FALSE(allDigits("12a"));
    EXPECT_FALSE(allDigits("１２"));
}

// The width counts from the right, so 123 at width 2 loses its first digit.
TEST(Text, PadLeftKeepsTheLastCharacters) {
    EXPECT_EQ(padLeft(5, "0", 2), "05");
    EXPECT_EQ(padLeft(5, " ", 2), " 5");
    EXPECT_EQ(padLeft(123, "0", 2), "23");
    EXPECT_EQ(padLeft(12, "0", 4), "0012");
}

// Positions are 1-based and any position out of range gives "". A blank list has no items, and
// itemPosition is case-sensitive and gives 0 when nothing matches. sumOfItems adds an inclusive
// range and gives 0 when the range is reversed or runs past the end.
TEST(Text, CommaLists) {
    EXPECT_EQ(itemCount("a,,b"), 3);
    EXPECT_EQ(item("a,,b", 2), "");
    EXPECT_EQ(item("a,,b", 3), "b");
    EXPECT_EQ(itemCount(" "), 0);
    EXPECT_EQ(itemCount(""), 0);
    EXPECT_EQ(item("a,b,c", 4), "");
    EXPECT_EQ(item("a,b,c", 0), "");
    EXPECT_EQ(item("a,b,", 3), "");
    EXPECT_EQ(itemPosition("b", "a,b,c"), 2);
    EXPECT_EQ(itemPosition("B", "a,b,c"), 0);
    EXPECT_EQ(itemPosition("d", "a,b,c"), 0);
    EXPECT_EQ(sumOfItems("1,2,3"), 6);
    EXPECT_EQ(sumOfItems("1,2,3", 2, 3), 5);
    EXPECT_EQ(sumOfItems("1,2,3", 2, 4), 0);
    EXPECT_EQ(sumOfItems("1,2,3", 3, 2), 0);
    EXPECT_EQ(itemCount("現金,預金"), 2);
    EXPECT_EQ(item("現金,預金", 2), "預金");
}

// Eleven nines is too many for numberFromText while amountFromText accepts thirteen digits, so the
// two functions have different ranges.
TEST(Text, NumbersFromText) {
    EXPECT_EQ(numberFromText("12円"), 12);
    EXPECT_EQ(numberFromText(""), 0);
    EXPECT_EQ(numberFromText("円"), 0);
    EXPECT_EQ(numberFromText("-35"), -35);
    EXPECT_EQ(numberFromText("1,234"), 1234);
    EXPECT_THROW(numberFromText("1-2"), ConversionError);
    EXPECT_THROW(numberFromText("-"), ConversionError);
    EXPECT_THROW(numberFromText("99999999999"), ConversionError);
    EXPECT_EQ(amountFromText("1,234,567円"), 1234567);
    EXPECT_EQ(amountFromText("-500"), -500);
    EXPECT_EQ(amountFromText(""), 0);
    EXPECT_EQ(amountFromText("9999999999999"), 9999999999999);
    EXPECT_THROW(amountFromText("5-5"), ConversionError);
    EXPECT_EQ(digitsText("abc"), "0");
    EXPECT_EQ(digitsText("-1,000"), "-1000");
}

// Zero is blank unless zeroShown is set. INT64_MIN, which cannot be negated in int64, still gets
// all its digits.
TEST(Text, FormattingAmountsAndNumbers) {
    struct Case {
        std::int64_t value;
        bool zeroShown;
        const char* expected;
    };
    const Case cases[] = {
        {1234567, false, "1,234,567"}, {-500, false, "-500"},   {-1234, true, "-1,234"},
        {0, false, ""},                {0, true, "0"},          {999, false, "999"},
        {1000, false, "1,000"},        {100000, true, "100,000"}, {12000, true, "12,000"},
        {-12345, true, "-12,345"},     {1234567890, true, "1,234,567,890"},
        {INT64_MIN, true, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatAmount(c.value, c.zeroShown), c.expected) << c.value;
    EXPECT_EQ(formatNumber(0, false), "");
    EXPECT_EQ(formatNumber(0, true), "0");
    EXPECT_EQ(ceiling(2.0), 2);
    EXPECT_EQ(ceiling(2.1), 3);
    EXPECT_EQ(ceiling(0.0), 0);
}

TEST(Text, Cp932RoundTripAndInvalidBytes) {
    const std::string text = "ｶﾞｲｼﾞ①～髙";
    EXPECT_EQ(fromCp932(toCp932(text)), text);
    EXPECT_EQ(toCp932("～"), "\x81\x60");
    EXPECT_THROW(toCp932("😀"), EncodingError);
    bool invalid = false;
    // 0x81 0x20 is a lead byte without a trail byte; 0xA0 is unused in CP932.
    EXPECT_EQ(fromCp932("a\x81 b", &invalid), "a\xEF\xBF\xBD b");
    EXPECT_TRUE(invalid);
    EXPECT_EQ(fromCp932("x\x81", &invalid), "x\xEF\xBF\xBD");
    EXPECT_TRUE(invalid);
    // A clean decode clears the flag that the earlier calls left set.
    EXPECT_EQ(fromCp932("ok", &invalid), "ok");
    EXPECT_FALSE(invalid);
}

TEST(FieldValues, NullGivesTheDefault) {
    const FieldValue null;
    EXPECT_EQ(fieldText(null, "x"), "x");
    EXPECT_EQ(fieldInteger(null, 7), 7);
    EXPECT_EQ(fieldAmount(null, 9), 9);
    EXPECT_TRUE(fieldBoolean(null, true));
    EXPECT_EQ(fieldText(FieldValue{std::int64_t{12}}), "12");
    EXPECT_EQ(fieldInteger(FieldValue{std::string("34")}), 34);
    // Halves round away from zero in both directions.
    EXPECT_EQ(fieldAmount(FieldValue{2.5}), 3);
    EXPECT_EQ(fieldAmount(FieldValue{-2.5}), -3);
    EXPECT_TRUE(fieldBoolean(FieldValue{std::string("True")}));
    EXPECT_FALSE(fieldBoolean(FieldValue{std::string("False")}, true));
    EXPECT_TRUE(fieldBoolean(FieldValue{std::int64_t{1}}));
    EXPECT_FALSE(fieldBoolean(FieldValue{std::int64_t{0}}, true));
}

// A sum past the int64 range throws instead of wrapping, on both the positive and the negative
// side. A range covering only the first item never adds the 1.
TEST(Text, SumOfItemsPastTheAmountRangeIsAnError) {
    EXPECT_EQ(sumOfItems("9223372036854775806,1"), 9223372036854775807);
    EXPECT_THROW(sumOfItems("9223372036854775807,1"), ConversionError);
    EXPECT_THROW(sumOfItems("-9223372036854775807,-1,-1"), ConversionError);
    EXPECT_EQ(sumOfItems("9223372036854775807,1,5", 1, 1), 9223372036854775807);
}

} // namespace
} // namespace tobira
