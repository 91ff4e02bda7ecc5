// The drawing routines every printout is made of, on a page canvas: frames, ruled lines, texts in
// boxes (one line, or wrapped with Japanese line breaking) and vertical writing.
#pragma once

#include "printing/page_canvas.h"

#include <string>
#include <string_view>
#include <vector>

namespace tobira {

inline constexpr int kThinPen = 1;
inline constexpr int kThickPen = 2;
// Wrapped lines follow each other at the font height plus this.
inline constexpr int kWrappedLineGap = 10;

// The lines a wrapped text box shows: the text split at its line breaks and wrapped to the
// width, as many lines as begin within the box's height.
std::vector<std::string> wrappedBoxLines(PageCanvas& canvas, std::string_view text, int width,
                                         int height, const PageFont& font);

class PageDrawer {
public:
    explicit PageDrawer(PageCanvas& canvas) : canvas_(canvas) {}

    PageCanvas& canvas() { return canvas_; }
    // The outline from (x, y) to (x + width, y + height).
    void frame(int x, int y, int width, int height, int pen) { canvas_.rectangle(x, y, width, height, pen); }
    // From (x, y) to (x + length, y).
    void horizontalLine(int x, int y, int length, int pen) { canvas_.line(x, y, x + length, y, pen); }
    // From (x, y1) to (x, y2).
    void verticalLine(int x, int y1, int y2, int pen) { canvas_.line(x, y1, x, y2, pen); }
    // One line in the box from (x, y), width wide and the font's height high.
    void text(int x, int y, int width, std::string_view text, TextAlign align, int fontHeight,
              std::string_view fontName = {});
    // Lines from y down at a pitch of the font height + 10, left-aligned in the box; a line that
    // would begin below y + height is not drawn.
    void wrappedText(int x, int y, int width, int height, std::string_view text, int fontHeight,
                     std::string_view fontName = {});
    // Vertical writing in the named font, the column's right edge at x.
    void verticalText(int x, int y, std::string_view text, std::string_view fontName, int fontHeight);

private:
    PageCanvas& canvas_;
};

} // namespace tobira
