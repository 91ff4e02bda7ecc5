/*
 * Each drawing call appends one DrawCall to calls_, filling only the fields its kind uses and
 * leaving the rest at their defaults. Nothing is drawn, merged or dropped, so calls_ holds the
 * page's calls in the order they were made. The query methods scan that list in the same order,
 * which lets a test find a text, a line or a rectangle by its exact values after a page has been
 * drawn on this canvas.
 */
#include "printing/recording_canvas.h"

#include "foundation/text.h"

#include <algorithm>

namespace tobira {

void RecordingCanvas::fillPage(Ink colour) {
    DrawCall call;
    call.kind = DrawCall::Kind::Fill;
    call.ink = colour;
    calls_.push_back(call);
}

void RecordingCanvas::setInk(Ink colour) {
    DrawCall call;
    call.kind = DrawCall::Kind::Ink;
    call.ink = colour;
    calls_.push_back(call);
}

void RecordingCanvas::rectangle(int x, int y, int width, int height, int pen) {
    DrawCall call;
    call.kind = DrawCall::Kind::Rectangle;
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    call.pen = pen;
    calls_.push_back(call);
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2, int pen) {
    DrawCall call;
    call.kind = DrawCall::Kind::Line;
    call.x = x1;
    call.y = y1;
    call.x2 = x2;
    call.y2 = y2;
    call.pen = pen;
    calls_.push_back(call);
}

void RecordingCanvas::text(int x, int y, int width, std::string_view text, TextAlign align,
                           const PageFont& font) {
    DrawCall call;
    call.kind = DrawCall::Kind::Text;
    call.x = x;
    call.y = y;
    call.width = width;
    // The box height is taken from the font height, so a test can check a text's size from the
    // recorded box alone.
    call.height = font.height;
    call.text = std::string(text);
    call.align = align;
    call.font = font;
    calls_.push_back(call);
}

void RecordingCanvas::verticalText(int x, int y, std::string_view text, const PageFont& font) {
    DrawCall call;
    call.kind = DrawCall::Kind::VerticalText;
    call.x = x;
    call.y = y;
    call.text = std::string(text);
    call.font = font;
    calls_.push_back(call);
}

void RecordingCanvas::image(int x, int y, int width, int height, const RasterImage& picture) {
    DrawCall call;
    call.kind = DrawCall::Kind::Image;
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    // Only the picture's own dimensions are kept, not its pixels, so tests can compare sizes but
    // not content.
    call.imageWidth = picture.width;
    call.imageHeight = picture.height;
    calls_.push_back(call);
}

double RecordingCanvas::textWidth(std::string_view text, const PageFont& font) {
    // Each unit of cp932Length is half the font height: a length of 4 with a font 35 high measures
    // 4 × 35 / 2 = 70.
    return cp932Length(text) * font.height / 2.0;
}

// Copies the matching calls in recording order; the result is empty when none match.
std::vector<DrawCall> RecordingCanvas::ofKind(DrawCall::Kind kind) const {
    std::vector<DrawCall> found;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                 [kind](const DrawCall& call) { return call.kind == kind; });
    return found;
}

// Only Text calls are searched, so a vertical text with the same string is never returned; the
// first match in recording order wins.
std::optional<DrawCall> RecordingCanvas::findText(std::string_view text) const {
    for (const DrawCall& call : calls_)
        if (call.kind == DrawCall::Kind::Text && call.text == text) return call;
    return std::nullopt;
}

std::vector<DrawCall> RecordingCanvas::findTexts(std::string_view text) const {
    std::vector<DrawCall> found;
    for (const DrawCall& call : calls_)
        if (call.kind == DrawCall::Kind::Text && call.text == text) found.push_back(call);
    return found;
}

// All five values must match exactly, so a line recorded with its ends swapped does not count.
bool RecordingCanvas::hasLine(int x1, int y1, int x2, int y2, int pen) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DrawCall& call) {
        return call.kind == DrawCall::Kind::Line && call.x == x1 && call.y == y1 && call.x2 == x2 &&
               call.y2 == y2 && call.pen == pen;
    });
}

// The kind is checked as well, so a Text or Image call with the same box never counts as a
// rectangle.
bool RecordingCanvas::hasRectangle(int x, int y, int width, int height, int pen) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DrawCall& call) {
        return call.kind == DrawCall::Kind::Rectangle && call.x == x && call.y == y &&
               call.width == width && call.height == height && call.pen == pen;
    });
}

} // namespace tobira
