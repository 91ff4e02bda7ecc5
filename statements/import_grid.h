// The import window's grid as it is shown and read: one row per statement line, with the tick,
// the day, the description, the amounts, the proposed counter item and the line's state.
#pragma once

#include "statements/statement_import.h"
#include "ui/grid_reading.h"

namespace tobira {

class ImportGrid : public GridText {
  public:
    enum Column { Tick, Date, Description, In, Out, Counter, State, ColumnCount };

    ImportGrid(const ImportPlan& plan, const AccountCache& accounts)
        : plan_(plan), accounts_(accounts) {}

    int rowCount() const override { return static_cast<int>(plan_.lines.size()) + 1; }
    int columnCount() const override { return ColumnCount; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;
    bool isCheckColumn(int column) const override { return column == Tick; }

  private:
    const ImportPlan& plan_;
    const AccountCache& accounts_;
};

// The words of a line's state ("重複", "期間外", "科目なし", or "" for a line ready to go).
std::string_view stateWords(const PlannedLine& line);

// How many lines are ticked.
int tickedCount(const ImportPlan& plan);

} // namespace tobira
