// A page canvas that keeps every drawing call, for tests of the page layouts. Texts are measured
// as a fixed-pitch font: a full-width character is as wide as the font is high, a half-width one
// half of that.
#pragma once

#include "printing/page_canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace tobira {

struct DrawCall {
    enum class Kind { Fill, Ink, Rectangle, Line, Text, VerticalText, Image };
    Kind kind = Kind::Text;
    // Rectangle, text and image: the box; line: from (x, y) to (x2, y2).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int x2 = 0;
    int y2 = 0;
    int pen = 0;
    std::string text;
    TextAlign align = TextAlign::Left;
    PageFont font;
    Ink ink = Ink::Black;
    // Image: the picture's own size.
    int imageWidth = 0;
    int imageHeight = 0;
};

class RecordingCanvas : public PageCanvas {
public:
    void fillPage(Ink colour) override;
    void setInk(Ink colour) override;
    void rectangle(int x, int y, int width, int height, int pen) override;
    void line(int x1, int y1, int x2, int y2, int pen) override;
    void text(int x, int y, int width, std::string_view text, TextAlign align,
              const PageFont& font) override;
    void verticalText(int x, int y, std::string_view text, const PageFont& font) override;
    void image(int x, int y, int width, int height, const RasterImage& picture) override;
    double textWidth(std::string_view text, const PageFont& font) override;

    const std::vector<DrawCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    std::vector<DrawCall> ofKind(DrawCall::Kind kind) const;
    std::vector<DrawCall> texts() const { return ofKind(DrawCall::Kind::Text); }
    // The first text call that draws exactly this text.
    std::optional<DrawCall> findText(std::string_view text) const;
    // Every text call that draws exactly this text.
    std::vector<DrawCall> findTexts(std::string_view text) const;
    // True when a line runs from (x1, y1) to (x2, y2) with the pen.
    bool hasLine(int x1, int y1, int x2, int y2, int pen) const;
    bool hasRectangle(int x, int y, int width, int height, int pen) const;

private:
    std::vector<DrawCall> calls_;
};

} // namespace tobira
