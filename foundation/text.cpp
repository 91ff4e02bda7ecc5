/*
 * Text helpers for a program that works in UTF-8 internally and stores CP932. Conversions go
 * through one iconv handle per direction and thread. Field widths are counted in the bytes each
 * character takes in CP932. Character positions are 1-based. Comma lists keep empty items. Numbers
 * are parsed from text with everything but digits and '-' dropped, then formatted with thousands
 * separators.
 */
#include "foundation/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <limits>

namespace tobira {

namespace {

// One converter per direction and thread; iconv_open is too slow to call per character.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        // iconv_open reports failure as (iconv_t)-1.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw EncodingError(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible; on an invalid or unconvertible sequence calls onBad with the
    // remaining input and the output so far, and continues after the bytes it says to skip.
    template <typename OnBad> std::string convert(std::string_view in, OnBad onBad) {
        std::string out;
        // The handle is reused across calls, so its shift state is reset before each conversion.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char buffer[4096];
        while (true) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            // With the input used up, a final call with no input flushes any closing shift
            // sequence. The loop ends only when a call succeeds with nothing left.
            const size_t rc = inLeft == 0 ? iconv(handle_, nullptr, nullptr, &outPtr, &outLeft)
                                          : iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1)) {
                if (inLeft == 0) break;
                continue;
            }
            // The buffer is full; what it held is already appended, so the loop simply calls again
            // with an empty buffer.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a truncated sequence at the end).
            const size_t skip = onBad(std::string_view(inPtr, inLeft), out);
            inPtr += skip;
            inLeft -= skip;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t handle_;
};

Converter& toCp932Converter() {
    // thread_local gives each thread its own stateful handle, opened on first use in that thread.
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}
Converter& fromCp932Converter() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
size_t utf8SequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    // A continuation byte or an invalid lead counts as a one-byte character.
    return 1;
}

// Byte offsets where each character starts, plus the end.
std::vector<size_t> characterOffsets(std::string_view s) {
    std::vector<size_t> offsets;
    size_t i = 0;
    while (i < s.size()) {
        offsets.push_back(i);
        // The minimum keeps a truncated last sequence inside the string: "aé" (61 C3 A9) gives
        // offsets 0, 1, 3.
        i = std::min(s.size(), i + utf8SequenceLength(static_cast<unsigned char>(s[i])));
    }
    offsets.push_back(s.size());
    return offsets;
}

std::string keepOnly(std::string_view s, std::string_view allowed) {
    std::string kept;
    for (char c : s)
        if (allowed.find(c) != std::string_view::npos) kept += c;
    return kept;
}

template <typename T> T parseWhole(const std::string& digits) {
    T value{};
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must parse: "12-3" stops at '-' and throws, as does a number outside T's
    // range.
    if (ec != std::errc() || end != digits.data() + digits.size())
        throw ConversionError("「" + digits + "」は数値ではありません");
    return value;
}

std::string groupThousands(std::int64_t n) {
    const bool negative = n < 0;
    // Work on the unsigned magnitude so that the most negative value is shown too.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    // lead is the size of the first group. For 1234567, lead is 1 and commas come before indices 1
    // and 4, giving "1,234,567". For 123456, lead is 0, and i != 0 prevents a leading comma.
    const size_t lead = digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && i >= lead && (i - lead) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

} // namespace

std::u32string toUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const size_t len = utf8SequenceLength(b);
        if (len == 1 || i + len > s.size()) {
            // A stray byte or a sequence cut off at the end becomes U+FFFD, one per byte.
            out += b < 0x80 ? static_cast<char32_t>(b) : U'\uFFFD';
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte (0x1F, 0x0F, 0x07 for 2, 3, 4 bytes).
        // For C3 A9, (0x03 << 6) | 0x29 gives U+00E9.
        char32_t c = b & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += len;
    }
    return out;
}

std::string toUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out += toUtf8(c);
    return out;
}

std::string toCp932(std::string_view utf8) {
    return toCp932Converter().convert(utf8, [](std::string_view rest, const std::string&) -> size_t {
        // The first character with no CP932 form aborts the conversion, and the message names that
        // character's bytes.
        const size_t len = std::min(rest.size(), utf8SequenceLength(static_cast<unsigned char>(rest[0])));
        throw EncodingError("「" + std::string(rest.substr(0, len)) +
                            "」はShift-JIS(CP932)で保存できない文字です");
    });
}

std::string fromCp932(std::string_view bytes, bool* hadInvalid) {
    if (hadInvalid) *hadInvalid = false;
    return fromCp932Converter().convert(bytes, [&](std::string_view, std::string& out) -> size_t {
        // Each byte that does not decode becomes U+FFFD, and the optional flag records that it
        // happened.
        if (hadInvalid) *hadInvalid = true;
        out += "\xEF\xBF\xBD"; // U+FFFD
        return 1;
    });
}

int cp932Width(char32_t c) {
    // ASCII and half-width katakana (U+FF61–FF9F) take one byte. Other characters are measured by
    // converting them, and a character CP932 lacks counts as 2.
    if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) return 1;
    const std::string utf8 = toUtf8(c);
    try {
        return static_cast<int>(toCp932(utf8).size());
    } catch (const EncodingError&) {
        return 2;
    }
}

int cp932Length(std::string_view utf8) {
    int length = 0;
    for (char32_t c : toUtf32(utf8)) length += cp932Width(c);
    return length;
}

std::string trim(std::string_view s) {
    // Only space, tab, CR and LF are trimmed; a full-width space stays.
    const char* spaces = " \t\r\n";
    const size_t first = s.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(spaces);
    return std::string(s.substr(first, last - first + 1));
}

std::string asciiLowered(std::string_view s) {
    std::string out(s);
    // The unsigned char cast keeps tolower defined for bytes from 0x80 up; the result follows the
    // current C locale.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The offsets include the end position, hence the minus one.
size_t charCount(std::string_view s) { return characterOffsets(s).size() - 1; }

std::string charCopy(std::string_view s, size_t from, size_t count) {
    const std::vector<size_t> offsets = characterOffsets(s);
    const size_t chars = offsets.size() - 1;
    // from is 1-based and clamped to at least 1; a count of 0 means to the end. "abcde" from 2,
    // count 2 gives "bc".
    if (from < 1) from = 1;
    if (from > chars) return {};
    const size_t begin = from - 1;
    const size_t end = count == 0 ? chars : std::min(chars, begin + count);
    return std::string(s.substr(offsets[begin], offsets[end] - offsets[begin]));
}

std::string cutToBytes(std::string_view s, int maxBytes) {
    std::string out;
    int used = 0;
    for (char32_t c : toUtf32(s)) {
        const int width = cp932Width(c);
        // Stops at the first character that does not fit, so with maxBytes 2, "aあ" gives "a".
        if (used + width > maxBytes) break;
        used += width;
        out += toUtf8(c);
    }
    return out;
}

std::string rightPart(std::string_view s, int nBytes) {
    const std::u32string chars = toUtf32(s);
    int used = 0;
    size_t begin = chars.size();
    // Walks back from the end and stops at the first character that would pass nBytes.
    while (begin > 0) {
        const int width = cp932Width(chars[begin - 1]);
        if (used + width > nBytes) break;
        used += width;
        --begin;
    }
    return toUtf8(std::u32string_view(chars).substr(begin));
}

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string concat(std::initializer_list<std::string_view> pieces) {
    size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view piece : pieces) out += piece;
    return out;
}

std::string padLeft(long long number, std::string_view pad, int width) {
    const std::string padded = repeat(pad, width) + std::to_string(number);
    const size_t chars = charCount(padded);
    // Keeps the last width characters. For 42 with pad "0" and width 5, "0000042" gives "00042".
    // Longer numbers lose their leading digits: 123456 at width 3 gives "456".
    return charCopy(padded, chars - static_cast<size_t>(width) + 1);
}

std::string replaceAll(std::string_view s, std::string_view find, std::string_view replacement) {
    // An empty search string would match at every position, so the text comes back unchanged.
    if (find.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t hit = s.find(find, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + find.size();
    }
    out.append(s.substr(pos));
    return out;
}

// Drops every '0', not just leading ones: "1020" becomes "12".
std::string removeZeros(std::string_view s) { return replaceAll(s, "0", ""); }

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Only one CR before each LF is removed, and a lone CR does not split. A final "\n" adds
        // no empty line, but "a\n\nb" keeps the empty middle line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

int itemCount(std::string_view list) {
    // A blank list has no items; otherwise the count is commas plus one, so "a,,b" counts 3.
    if (trim(list).empty()) return 0;
    int count = 1;
    for (char c : list)
        if (c == ',') ++count;
    return count;
}

std::vector<std::string> splitItems(std::string_view list) {
    std::vector<std::string> items;
    // Items are neither trimmed nor dropped when empty: " a,,b" gives " a", "", "b". A list of
    // only spaces gives none.
    if (trim(list).empty()) return items;
    size_t pos = 0;
    while (true) {
        const size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos) {
            items.emplace_back(list.substr(pos));
            break;
        }
        items.emplace_back(list.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return items;
}

std::string joinItems(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ',';
        out += items[i];
    }
    return out;
}

std::string item(std::string_view list, int n) {
    const std::vector<std::string> items = splitItems(list);
    // n is 1-based; anything out of range gives an empty item.
    if (n < 1 || static_cast<size_t>(n) > items.size()) return {};
    return items[static_cast<size_t>(n - 1)];
}

int itemPosition(std::string_view text, std::string_view list) {
    const std::vector<std::string> items = splitItems(list);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i + 1);
    return 0;
}

std::int64_t sumOfItems(std::string_view list) { return sumOfItems(list, 1, itemCount(list)); }

std::int64_t sumOfItems(std::string_view list, int first, int last) {
    const std::vector<std::string> items = splitItems(list);
    // An invalid range sums to 0 rather than throwing.
    if (last > static_cast<int>(items.size()) || last < first || first < 1) return 0;
    std::int64_t sum = 0;
    for (int i = first; i <= last; ++i) {
        // A sum past the amount range is an error, never a wrapped value.
        if (__builtin_add_overflow(sum, amountFromText(items[static_cast<size_t>(i - 1)]), &sum))
            throw ConversionError("合計が金額の範囲を超えます");
    }
    return sum;
}

int numberFromText(std::string_view s) {
    // Every other character is dropped: "1,234円" reads 1234. A lone "-" or "1-2" is no number and
    // throws, and so does a value beyond int's range.
    const std::string kept = keepOnly(s, "0123456789-");
    if (kept.empty()) return 0;
    return parseWhole<int>(kept);
}

std::int64_t amountFromText(std::string_view s) {
    const std::string kept = keepOnly(s, "1234567890-");
    if (kept.empty()) return 0;
    return parseWhole<std::int64_t>(kept);
}

std::string digitsText(std::string_view s) {
    const std::string kept = keepOnly(s, "-0123456789");
    // Keeps digits and '-' without checking their order; an empty result becomes "0".
    return kept.empty() ? "0" : kept;
}

std::string formatAmount(std::int64_t amount, bool zeroShown) {
    // Zero gives an empty string unless zeroShown asks for "0".
    if (amount == 0 && !zeroShown) return {};
    return groupThousands(amount);
}

std::string formatNumber(std::int64_t n, bool withZero) { return formatAmount(n, withZero); }

long long ceiling(double x) {
    // Rounds up: 2.1 gives 3, and -2.1 gives -2 because it lies above its floor, -3.
    const double whole = std::floor(x);
    return static_cast<long long>(x > whole ? whole + 1 : whole);
}

} // namespace tobira
