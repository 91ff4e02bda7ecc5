// The help viewer's contents list without its window: one row per minor section, the major
// name in column 0 (one merged cell for the rows of a major section) and the minor title in
// column 1; what each cursor move says, and which text the reading pane shows.
#pragma once

#include "help/help_text.h"
#include "ui/grid_reading.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tobira {

namespace help_words {
inline constexpr std::string_view Caption = "ヘルプ";
// Column names: spoken after a move between the columns.
inline constexpr std::string_view Major = "大目次";
inline constexpr std::string_view Minor = "小目次";
// Spoken before a heading on opening, on focus and after a move between rows.
inline constexpr std::string_view MajorHeading = "大目次　";
inline constexpr std::string_view MinorHeading = "小目次　";
inline constexpr std::string_view Opening = "ヘルプ ";
// Said instead of a heading when the help text has no minor section at all.
inline constexpr std::string_view NoContents = "目次がありません";
} // namespace help_words

// The rows of one major section: the span of its merged cell in column 0.
struct HelpGroup {
    int major = 0;
    int firstRow = 0;
    int rowCount = 0;
};

// Where the cursor goes and what is announced. Rows and columns are those of the contents list
// (row 0 is the first minor section; there is no header row).
struct HelpMove {
    int row = 0;
    int column = 0;
    std::string text;
};

// The contents list as a grid: header row 0 names the two columns ("大目次", "小目次"), so the
// shared grid readings say the column words; grid row r is contents row r − 1.
class HelpContentsGrid : public GridText {
public:
    explicit HelpContentsGrid(const HelpContents& contents);

    const HelpContents& contents() const { return contents_; }
    int rows() const { return static_cast<int>(contents_.minors.size()); }
    bool empty() const { return contents_.minors.empty(); }
    const std::string& majorName(int row) const;
    const std::string& title(int row) const;
    const std::vector<HelpGroup>& groups() const { return groups_; }
    // The group holding the row.
    int groupOf(int row) const;

    // What the reading pane shows: the major section's text in column 0, the minor section's
    // text in column 1.
    const std::string& sectionText(int row, int column) const;

    // "ヘルプ 大目次　" + the major name of row 0.
    std::string openingText() const;
    // "ヘルプ " + the focus sentence of the place the viewer opens on.
    std::string openingText(int row, int column) const;
    // Where a heading stands: a chapter (major name) on its first row in column 0, a section
    // (minor title) on its row in column 1. Row 0, column 0 for a heading the text lacks.
    std::pair<int, int> placeOf(std::string_view heading) const;
    // The sentence when the focus enters the list: "大目次　" + major name, "小目次　" + title.
    std::string focusText(int row, int column) const;
    // Up and Down. Column 0 moves from one major section (its merged cell) to the next, so each
    // major name is said once; column 1 moves one row and names the major section only when the
    // move enters another one. At an edge the cursor stays and the edge word comes first.
    HelpMove upDown(int row, int column, bool up) const;
    // Left and Right: the column word and the cell reached, with the edge word at an edge.
    HelpMove leftRight(int row, int column, bool left) const;

    int rowCount() const override { return rows() + 1; }
    int columnCount() const override { return 2; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;

private:
    const HelpContents& contents_;
    std::vector<HelpGroup> groups_;
    std::vector<int> groupOfRow_;
};

} // namespace tobira
