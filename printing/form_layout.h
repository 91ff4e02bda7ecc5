// The layout file of the form images, "印刷画像/1/format.ini": one field a line, "name=layout",
// in sides that begin at a line "[1]" (front) or "[2]" (back) and end at "[END]" or at the end
// of the file. A layout is a comma list of items, each a key letter, "=" and a value:
//   T y of the field's first row    L x of its first box    W width of each text box
//   F font height                   P pitch of the character boxes (0: one box)
//   A alignment 0 left, 1 centre, 2 right                   G distance between rows
//   D the data (the text after the item's first "=")
//   S, E first and last line of an amount column            O x of a line's name box
//   K the digit box the last character of an amount falls into
//   H height of a box that holds several lines (特殊事情)
// Every value but D is the integer of the item's digits and minus signs ("T=1520" → 1520,
// none → 0); a later item with the same key replaces an earlier one; other items are ignored.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

inline constexpr std::string_view kFormLayoutFile = "印刷画像/1/format.ini";
// An amount row has ten digit boxes; a digit past the tenth is never drawn.
inline constexpr int kAmountBoxes = 10;

// The era words of the front, printed from the dates rather than carried by the image: the era
// of the year's return (before 年分) and the era of the filing date (before its boxes).
inline constexpr std::string_view kYearEraField = "年分元号";
inline constexpr std::string_view kFilingEraField = "提出日元号";
// A field whose name holds this is the box of the year's special circumstances; its text comes in
// the form data's lines "特殊事情1", "特殊事情2" …, one line of the text each.
inline constexpr std::string_view kMemoFieldWord = "特殊事情";
std::string memoLineName(int n);

// "印刷画像/1/決算" + side + "A" (the copy to hand in) or "B" (the user's copy) + ".jpg".
std::string formImageFile(int side, bool usersCopy);

struct FieldLayout {
    int top = 0;        // T
    int left = 0;       // L
    int width = 0;      // W
    int font = 0;       // F
    int pitch = 0;      // P
    int align = 0;      // A
    int rowGap = 0;     // G
    std::string data;   // D
    int firstLine = 0;  // S
    int lastLine = 0;   // E
    int nameLeft = 0;   // O
    int digitBoxes = 0; // K
    int height = 0;     // H
};

// An item whose digits and minus signs make no integer ("T=15-20").
class LayoutNumberError : public std::runtime_error {
public:
    explicit LayoutNumberError(std::string item)
        : std::runtime_error("malformed layout number: " + item), item_(std::move(item)) {}
    const std::string& item() const { return item_; }

private:
    std::string item_;
};

FieldLayout parseFieldLayout(std::string_view layout);

// A "name=value" line: the name is the text before the first "=".
struct LayoutLine {
    std::string name;
    std::string value;
    int lineNumber = 0; // 1-based, in the file or text it came from
};

// Every line of a text that holds "=", in order.
std::vector<LayoutLine> layoutLines(std::string_view text);
// The lines of side 1 or 2; without the side's "[1]" or "[2]" line, the lines from the top to
// the first "[END]".
std::vector<LayoutLine> layoutSide(std::string_view text, int side);
// The first line whose name equals name, ignoring letter case; nullptr when there is none.
const LayoutLine* findLayoutLine(const std::vector<LayoutLine>& lines, std::string_view name);

// The layout file (CP932) as text; PrintError naming the file when it is missing or unreadable.
std::string readLayoutFile(const std::filesystem::path& file);
// Every field line of both sides parses, and an amount column's K stays within the ten boxes;
// otherwise PrintError naming the file, the line and the item.
void checkLayoutFile(std::string_view text, const std::filesystem::path& file);

} // namespace tobira
