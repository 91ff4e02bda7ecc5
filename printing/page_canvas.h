// The page every printout draws on: A4 in tenths of a millimetre, origin at the top-left corner
// of the paper, x to the right and y downwards; font heights and pen widths in the same unit.
// The Qt canvas takes the drawing to the screen, the printer and PDF files; the recording canvas
// keeps it for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

inline constexpr int kA4Width = 2100;
inline constexpr int kA4Height = 2970;

enum class TextAlign { Left = 0, Centre = 1, Right = 2 };

// A font by name and character height; an empty name is the page's default Japanese font.
struct PageFont {
    std::string name;
    int height = 35;
    friend bool operator==(const PageFont&, const PageFont&) = default;
};

// The fixed-pitch gothic of the aggregation printouts, and its vertical form.
inline constexpr std::string_view kGothicFont = "ＭＳ ゴシック";
inline constexpr std::string_view kVerticalGothicFont = "@ＭＳ ゴシック";

enum class Ink { Black, White };

// A decoded picture: rows of four-byte pixels (blue, green, red, unused), top row first.
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

class PageCanvas {
public:
    virtual ~PageCanvas() = default;
    // The whole page in one colour.
    virtual void fillPage(Ink colour) = 0;
    // The colour of the lines and texts drawn from now on.
    virtual void setInk(Ink colour) = 0;
    // The outline from (x, y) to (x + width, y + height).
    virtual void rectangle(int x, int y, int width, int height, int pen) = 0;
    virtual void line(int x1, int y1, int x2, int y2, int pen) = 0;
    // One line of text in the box from (x, y), width wide and font.height high, on a
    // transparent background.
    virtual void text(int x, int y, int width, std::string_view text, TextAlign align,
                      const PageFont& font) = 0;
    // Vertical writing: the characters upright, one under another from y downwards, in a
    // column font.height wide whose right edge is x.
    virtual void verticalText(int x, int y, std::string_view text, const PageFont& font) = 0;
    // The picture stretched over the box, whatever its proportions.
    virtual void image(int x, int y, int width, int height, const RasterImage& picture) = 0;
    // How wide the text is in the font.
    virtual double textWidth(std::string_view text, const PageFont& font) = 0;
};

} // namespace tobira
