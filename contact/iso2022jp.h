// Text for a Japanese mail: ISO-2022-JP (JIS X 0208) after mapping the characters CP932 has and
// JIS X 0208 lacks, and the subject as RFC 2047 encoded words.
#pragma once

#include <string>
#include <string_view>

namespace tobira {

// The text with every character ISO-2022-JP cannot carry replaced: half-width katakana by
// full-width (voiced marks joined: ｶﾞ → ガ), circled numbers ① → (1), Roman numerals Ⅳ → IV,
// ～ (U+FF5E) → 〜 (U+301C), the CP932 forms of ‖ − ¢ £ ¬ by their JIS forms, 髙 → 高, ㈱ →
// (株), № → No., ℡ → TEL, units ㎝ → cm, era marks ㍻ → 平成; anything else it lacks → 〓.
std::string mapForIso2022Jp(std::string_view utf8);
// The mapped text in ISO-2022-JP, ending in ASCII (the closing ESC ( B when it left ASCII).
std::string toIso2022Jp(std::string_view utf8);
// The text as an unfolded sequence of encoded words "=?ISO-2022-JP?B?…?=" separated by CR LF
// and a space, each short enough for a header line; CR and LF in the text are dropped first.
// Plain ASCII text without CR or LF is returned as it is.
std::string encodedWords(std::string_view utf8);

} // namespace tobira
