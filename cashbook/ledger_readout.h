// What the cash book says: the caption, a row from a column on, and each cursor move with its
// edge words.
#pragma once

#include "cashbook/ledger_page.h"

#include <string>
#include <string_view>

namespace tobira {

// The date part of the caption: "2008年 3月 5日 水曜 ", "2008年 3月度 ", or both ends of the year.
std::string periodText(const LedgerPage& page);
// periodText + entry count + "件 ": what announcements begin with.
std::string captionText(const LedgerPage& page);
// captionText + item name + " - " + title.
std::string windowCaption(const LedgerPage& page, std::string_view title);

// prefix + " " + the row from startColumn on.
std::string rowReadout(const LedgerPage& page, std::string_view prefix, int row, int startColumn);

struct CursorReading {
    int row = 1;
    int column = 0;
    // The whole announcement.
    std::string text;
};

CursorReading readUpDown(const LedgerPage& page, int row, int column, bool up);
CursorReading readLeftRight(const LedgerPage& page, int row, int column, bool left);
// Home: the left edge of the row; Ctrl+Home: the carried-forward row.
CursorReading readHome(const LedgerPage& page, int row);
CursorReading readCtrlHome(const LedgerPage& page);
// End: the last cell of the row; Ctrl+End: the last cell of the last row.
CursorReading readEnd(const LedgerPage& page, int row);
CursorReading readCtrlEnd(const LedgerPage& page);

} // namespace tobira
