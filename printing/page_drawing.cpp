/*
 * Draws text in boxes on a page canvas. Each character of a wrapped text is measured on the canvas
 * in the given font, and only the lines that begin inside the box are kept. The drawer builds a
 * PageFont from the height and name and passes each call on.
 */
#include "printing/page_drawing.h"

#include "foundation/text.h"
#include "printing/line_breaking.h"

namespace tobira {

std::vector<std::string> wrappedBoxLines(PageCanvas& canvas, std::string_view text, int width,
                                         int height, const PageFont& font) {
    std::vector<std::string> lines = wrapLines(
        text, width, [&canvas, &font](char32_t c) { return canvas.textWidth(toUtf8(c), font); });
    const int pitch = font.height + kWrappedLineGap;
    // Line k begins at k × pitch below the top.
    const size_t fitting = height < 0 ? 0 : static_cast<size_t>(height / pitch) + 1;
    if (lines.size() > fitting) lines.resize(fitting);
    return lines;
}

void PageDrawer::text(int x, int y, int width, std::string_view text, TextAlign align,
                      int fontHeight, std::string_view fontName) {
    // An empty text draws nothing on the canvas.
    if (text.empty()) return;
    canvas_.text(x, y, width, text, align, PageFont{std::string(fontName), fontHeight});
}

void PageDrawer::wrappedText(int x, int y, int width, int height, std::string_view text,
                             int fontHeight, std::string_view fontName) {
    const PageFont font{std::string(fontName), fontHeight};
    int top = y;
    for (const std::string& line : wrappedBoxLines(canvas_, text, width, height, font)) {
        // An empty line is not drawn but still moves the next one down, so blank lines of the text
        // keep their space.
        if (!line.empty()) canvas_.text(x, top, width, line, TextAlign::Left, font);
        top += fontHeight + kWrappedLineGap;
    }
}

void PageDrawer::verticalText(int x, int y, std::string_view text, std::string_view fontName,
                              int fontHeight) {
    if (text.empty()) return;
    canvas_.verticalText(x, y, text, PageFont{std::string(fontName), fontHeight});
}

} // namespace tobira
