// Japanese line breaking (禁則処理) for texts wrapped into a box: no line starts with a closing
// bracket, a small kana, a long-vowel mark or a punctuation mark, and none ends with an opening
// bracket. Such a character takes its neighbour with it to the next line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

bool mayNotStartLine(char32_t c);
bool mayNotEndLine(char32_t c);

// The text split at its line breaks (CR LF, LF or CR), each part broken into lines no wider than
// width as measured by charWidth. A single character wider than the box gets a line of its own;
// an empty part stays one empty line.
std::vector<std::string> wrapLines(std::string_view text, double width,
                                   const std::function<double(char32_t)>& charWidth);

} // namespace tobira
