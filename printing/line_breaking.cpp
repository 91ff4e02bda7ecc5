/*
 * Breaks text into lines for a box of a given width. The text is first cut at its line breaks, and
 * each part is filled greedily with characters as measured by the caller. The line's end is then
 * moved back past any pair that Japanese line breaking forbids.
 */
#include "printing/line_breaking.h"

#include "foundation/text.h"

namespace tobira {

namespace {

constexpr std::u32string_view kNoStart =
    U"、。，．・：；？！゛゜ヽヾゝゞ々〻ー―‐～）〕］｝〉》」』】〙〗〟’”"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    U"!),.:;?]}%％｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ";
constexpr std::u32string_view kNoEnd = U"（〔［｛〈《「『【〘〖〝‘“([{｢";

// Starts with one empty part, so an empty text gives one empty part and a trailing break gives a
// trailing empty one; CR LF counts as one break.
std::vector<std::u32string> paragraphs(std::u32string_view text) {
    std::vector<std::u32string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

// Precondition: at ≥ 1, since the break falls between part[at − 1] and part[at].
bool breakAllowed(const std::u32string& part, size_t at) {
    return !mayNotStartLine(part[at]) && !mayNotEndLine(part[at - 1]);
}

} // namespace

bool mayNotStartLine(char32_t c) { return kNoStart.find(c) != std::u32string_view::npos; }
bool mayNotEndLine(char32_t c) { return kNoEnd.find(c) != std::u32string_view::npos; }

std::vector<std::string> wrapLines(std::string_view text, double width,
                                   const std::function<double(char32_t)>& charWidth) {
    std::vector<std::string> lines;
    for (const std::u32string& part : paragraphs(toUtf32(text))) {
        if (part.empty()) {
            lines.emplace_back();
            continue;
        }
        size_t start = 0;
        while (start < part.size()) {
            // As many characters as fit, at least one.
            size_t end = start;
            double used = 0;
            while (end < part.size()) {
                const double w = charWidth(part[end]);
                // The end > start test lets a character wider than the box fill a line alone
                // instead of looping forever.
                if (end > start && used + w > width) break;
                used += w;
                ++end;
            }
            // A forbidden break moves characters to the next line while the line keeps one.
            if (end < part.size()) {
                size_t at = end;
                while (at > start + 1 && !breakAllowed(part, at)) --at;
                if (breakAllowed(part, at)) end = at;
            }
            lines.push_back(toUtf8(std::u32string_view(part).substr(start, end - start)));
            start = end;
        }
    }
    return lines;
}

} // namespace tobira
