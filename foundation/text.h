// Character-aware text routines on UTF-8, with byte widths counted as CP932 bytes, comma lists,
// numbers and amounts, and the CP932 codec used for every file the program reads or writes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

// Raised by numberFromText / amountFromText when the kept characters form no number ("1-2").
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when text cannot be written in CP932.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- UTF-8 and CP932 ---
std::u32string toUtf32(std::string_view utf8);
std::string toUtf8(std::u32string_view text);
std::string toUtf8(char32_t c);
// CP932 bytes of the text; EncodingError when a character has no CP932 form.
std::string toCp932(std::string_view utf8);
// UTF-8 of CP932 bytes; bytes that are not CP932 become U+FFFD and set *hadInvalid.
std::string fromCp932(std::string_view bytes, bool* hadInvalid = nullptr);
// Bytes of one character in CP932 (1 or 2); 2 for a character CP932 lacks.
int cp932Width(char32_t c);
int cp932Length(std::string_view utf8);

// --- text ---
std::string trim(std::string_view s);
// ASCII letters made small; other bytes (UTF-8 included) kept as they are.
std::string asciiLowered(std::string_view s);
size_t charCount(std::string_view s);
// count characters from character position `from` (1-based); count 0 means to the end.
std::string charCopy(std::string_view s, size_t from, size_t count = 0);
// The longest prefix of whole characters whose CP932 length is at most maxBytes.
std::string cutToBytes(std::string_view s, int maxBytes);
// The longest suffix of whole characters whose CP932 length is at most nBytes.
std::string rightPart(std::string_view s, int nBytes);
std::string repeat(std::string_view s, int n);
// The pieces joined in one allocation. Used where a literal would stand before a temporary string:
// GCC 12 at -O2 misreads that operator's insert at the front as an overlapping copy and warns
// with -Wrestrict (GCC bug 105329), though the code is sound.
std::string concat(std::initializer_list<std::string_view> pieces);
// The pad text repeated width times, the number after it, then its last width characters.
std::string padLeft(long long number, std::string_view pad, int width);
std::string replaceAll(std::string_view s, std::string_view find, std::string_view replacement);
std::string removeZeros(std::string_view s);
// True when every character is one of "0123456789"; true for an empty text.
bool allDigits(std::string_view s);

// The lines of a text (or of raw file bytes), without their CR LF or LF ends; a final line end
// does not start another line.
std::vector<std::string> splitLines(std::string_view text);

// --- comma lists ---
int itemCount(std::string_view list);
// The n-th item (1-based); empty when n exceeds the count.
std::string item(std::string_view list, int n);
// 1-based position of the first item equal to text; 0 when absent.
int itemPosition(std::string_view text, std::string_view list);
std::vector<std::string> splitItems(std::string_view list);
std::string joinItems(const std::vector<std::string>& items);
// ConversionError when an item is no number or the sum leaves the amount range.
std::int64_t sumOfItems(std::string_view list);
std::int64_t sumOfItems(std::string_view list, int first, int last);

// --- numbers ---
// Keeps "0123456789-" and reads a 32-bit integer; 0 when nothing is left.
int numberFromText(std::string_view s);
// Keeps "1234567890-" and reads whole yen; 0 when nothing is left.
std::int64_t amountFromText(std::string_view s);
// Keeps "-0123456789"; "0" when nothing is left.
std::string digitsText(std::string_view s);
// 1234567 → "1,234,567"; empty for 0 unless zeroShown.
std::string formatAmount(std::int64_t amount, bool zeroShown);
// "#,##0" with zero, "#,###" without.
std::string formatNumber(std::int64_t n, bool withZero);
long long ceiling(double x);

} // namespace tobira
