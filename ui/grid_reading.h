// The readings of a grid cursor: a row from the cursor column on (GridYmiage), a move up or
// down (GridUpDown) and a move left or right (GridLeftRigth), with the edge words.
#pragma once

#include <string>
#include <string_view>

namespace tobira {

inline constexpr std::string_view kTopEdge = "ｳｴﾊｼ ";
inline constexpr std::string_view kBottomEdge = "ｼﾀﾊｼ ";
inline constexpr std::string_view kLeftEdge = "ﾋﾀﾞﾘﾊｼ ";
inline constexpr std::string_view kRightEdge = "ﾐｷﾞﾊｼ ";
inline constexpr std::string_view kChecked = "ﾁｪｯｸ ";
inline constexpr std::string_view kUnchecked = "ﾁｪｯｸ ﾅｼ ";
// A cell showing this counts as ticked.
inline constexpr std::string_view kCheckMark = "●";

// A grid as it is read: row 0 holds the headers, data rows start at 1.
class GridText {
public:
    virtual ~GridText() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual std::string header(int column) const = 0;
    virtual std::string cell(int row, int column) const = 0;
    virtual bool isCheckColumn(int) const { return false; }
};

// The cursor after a key and what to announce.
struct GridReading {
    int row = 0;
    int column = 0;
    std::string text;
};

// One step of a cursor between first and last: at an edge it stays and names the edge.
struct EdgeStep {
    int target = 0;
    std::string_view edge; // empty unless the cursor stayed at an edge
};
EdgeStep stepWithin(int position, int first, int last, bool backward, std::string_view firstEdge,
                    std::string_view lastEdge);

// A check-box cell reads as its state, never as the raw cell.
std::string spokenCell(const GridText& grid, int row, int column);
// prefix + " " + (" " + header + " " + cell) for every column from `column` to the last.
std::string gridYmiage(const GridText& grid, std::string_view prefix, int row, int column);
GridReading gridUpDown(const GridText& grid, int row, int column, bool up);
GridReading gridLeftRigth(const GridText& grid, int row, int column, bool left);

} // namespace tobira
