/*
 * Converts UTF-8 text to ISO-2022-JP for mail in two stages: mapped() rewrites the characters the
 * encoding lacks, then an iconv converter from UTF-32LE produces the bytes. mapped() tries
 * half-width kana, circled numbers, Roman numerals and the replacement table in turn. Anything
 * else is checked by converting that one character on its own, and a character that fails becomes
 * 〓. encodedWords cuts header text into eight-character pieces and sends each through toIso2022Jp.
 */
#include "contact/iso2022jp.h"

#include "foundation/text.h"
#include "online/update_signature.h"

#include <iconv.h>

#include <cerrno>

#include <map>
#include <stdexcept>

namespace tobira {

namespace {

// Half-width katakana U+FF61–U+FF9F as full-width.
constexpr char32_t kFullWidthKana[] = {
    U'。', U'「', U'」', U'、', U'・', U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ャ', U'ュ',
    U'ョ', U'ッ', U'ー', U'ア', U'イ', U'ウ', U'エ', U'オ', U'カ', U'キ', U'ク', U'ケ', U'コ',
    U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ', U'チ', U'ツ', U'テ', U'ト', U'ナ', U'ニ', U'ヌ',
    U'ネ', U'ノ', U'ハ', U'ヒ', U'フ', U'ヘ', U'ホ', U'マ', U'ミ', U'ム', U'メ', U'モ', U'ヤ',
    U'ユ', U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン', U'゛', U'゜'};

// The table is built once, on first use, as a function-local static.
const std::map<char32_t, std::u32string_view>& replacements() {
    static const std::map<char32_t, std::u32string_view> table = {
        {U'～', U"〜"},   {U'∥', U"‖"},     {U'－', U"−"},  {U'￠', U"¢"},    {U'￡', U"£"},
        {U'￢', U"¬"},    {U'髙', U"高"},   {U'﨑', U"崎"}, {U'㈱', U"(株)"}, {U'㈲', U"(有)"},
        {U'㈹', U"(代)"}, {U'№', U"No."},   {U'℡', U"TEL"}, {U'㍻', U"平成"}, {U'㍼', U"昭和"},
        {U'㍽', U"大正"}, {U'㍾', U"明治"}, {U'㎜', U"mm"}, {U'㎝', U"cm"},   {U'㎞', U"km"},
        {U'㎎', U"mg"},   {U'㎏', U"kg"},   {U'㏄', U"cc"}, {U'㎡', U"m2"},   {U'￤', U"|"},
        {U'＇', U"'"},    {U'＂', U"\""}};
    return table;
}

class Iconv {
  public:
    // iconv_open reports failure as (iconv_t)-1, not as a null handle.
    Iconv() : handle_(iconv_open("ISO-2022-JP", "UTF-32LE")) {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("ISO-2022-JP に変換できません");
    }
    ~Iconv() { iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The whole text, state reset at the start and flushed at the end; false when a character
    // cannot be converted.
    bool convert(std::u32string_view text, std::string& out) {
        // A call with null input resets the shift state, so an escape left open by an earlier text
        // does not carry over.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string input;
        // Each code point becomes four little-endian bytes to match UTF-32LE. For example U+3042
        // gives 42 30 00 00.
        for (char32_t c : text)
            for (int shift = 0; shift < 32; shift += 8)
                input += static_cast<char>((c >> shift) & 0xFF);
        char* in = input.data();
        size_t inLeft = input.size();
        out.clear();
        char buffer[4096];
        while (true) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            // Once the input is used up, the null-input call writes any closing escape back to
            // ASCII.
            const size_t done = inLeft > 0 ? iconv(handle_, &in, &inLeft, &outPtr, &outLeft)
                                           : iconv(handle_, nullptr, nullptr, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (done == static_cast<size_t>(-1)) {
                // E2BIG only means the buffer filled up. Its bytes are already appended, so the
                // loop goes on; any other error, such as an unconvertible character, returns
                // false.
                if (errno == E2BIG) continue;
                return false;
            }
            // Done only when the input is empty and a flush call added nothing.
            if (inLeft == 0 && outPtr == buffer) return true;
        }
    }

  private:
    iconv_t handle_;
};

std::u32string mapped(std::string_view utf8) {
    const std::u32string text = toUtf32(utf8);
    std::u32string result;
    // One converter serves every trial; convert resets its state each time.
    Iconv check;
    std::string ignored;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xFF61 && c <= 0xFF9F) {
            // Indexed from U+FF61. For example ｶ (U+FF76) is index 21, which is カ, and the marks ﾞ
            // and ﾟ are indices 61 and 62.
            char32_t full = kFullWidthKana[c - 0xFF61];
            const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
            // A voiced or semi-voiced mark joins the kana before it where JIS has the pair.
            static constexpr std::u32string_view kVoiceable =
                U"カキクケコサシスセソタチツテトハヒフヘホ";
            static constexpr std::u32string_view kSemiVoiceable = U"ハヒフヘホ";
            // In Unicode the voiced kana directly follows the plain one (カ+1 = ガ), and the
            // semi-voiced one follows two after (ハ+2 = パ). ++i consumes the mark. ヴ is not ウ+1, so
            // it has its own branch. A mark after any other kana stays a separate full-width ゛ or
            // ゜.
            if (next == 0xFF9E && kVoiceable.find(full) != std::u32string_view::npos) {
                full += 1;
                ++i;
            } else if (next == 0xFF9E && full == U'ウ') {
                full = U'ヴ';
                ++i;
            } else if (next == 0xFF9F && kSemiVoiceable.find(full) != std::u32string_view::npos) {
                full += 2;
                ++i;
            }
            result += full;
            continue;
        }
        // ① to ⑳ are consecutive: ⑦ gives "(7)".
        if (c >= U'①' && c <= U'⑳') {
            // Appended piece by piece: GCC 12 misreads a literal before a temporary string as
            // an overlapping copy (-Wrestrict, GCC bug 105329).
            result += U"(";
            result += toUtf32(std::to_string(c - U'①' + 1));
            result += U")";
            continue;
        }
        static constexpr std::u32string_view kRoman[] = {U"I",  U"II",  U"III",  U"IV", U"V",
                                                         U"VI", U"VII", U"VIII", U"IX", U"X"};
        if (c >= U'Ⅰ' && c <= U'Ⅹ') {
            result += kRoman[c - U'Ⅰ'];
            continue;
        }
        // Lower-case numerals reuse the upper-case table shifted to ASCII lower case: ⅳ gives
        // "iv".
        if (c >= U'ⅰ' && c <= U'ⅹ') {
            for (char32_t r : kRoman[c - U'ⅰ'])
                result += r - U'A' + U'a';
            continue;
        }
        const auto replacement = replacements().find(c);
        if (replacement != replacements().end()) {
            result += replacement->second;
            continue;
        }
        // CR, LF and tab are kept without a trial; any other character is kept only if iconv
        // converts it alone.
        if (c == U'\r' || c == U'\n' || c == U'\t' || check.convert(std::u32string(1, c), ignored))
            result += c;
        else
            result += U'〓';
    }
    return result;
}

} // namespace

std::string mapForIso2022Jp(std::string_view utf8) {
    return toUtf8(mapped(utf8));
}

std::string toIso2022Jp(std::string_view utf8) {
    std::string out;
    Iconv converter;
    if (!converter.convert(mapped(utf8), out))
        throw std::runtime_error("ISO-2022-JP に変換できません");
    return out;
}

std::string encodedWords(std::string_view utf8) {
    std::u32string text;
    for (char32_t c : toUtf32(utf8))
        if (c != U'\r' && c != U'\n') text += c;
    bool ascii = true;
    for (char32_t c : text)
        ascii = ascii && c >= 0x20 && c < 0x7F;
    // This also returns an empty result for empty input.
    if (ascii) return toUtf8(text);
    // Each word stands alone (it opens and closes its own escape), so a reader may fold the
    // header between words.
    constexpr size_t kCharactersPerWord = 8;
    std::string words;
    // For example 20 characters give words of 8, 8 and 4 characters.
    for (size_t start = 0; start < text.size(); start += kCharactersPerWord) {
        if (!words.empty()) words += "\r\n ";
        const std::string part = toUtf8(text.substr(start, kCharactersPerWord));
        words += "=?ISO-2022-JP?B?" + encodeBase64(toIso2022Jp(part)) + "?=";
    }
    return words;
}

} // namespace tobira
