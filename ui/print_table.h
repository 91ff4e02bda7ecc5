// The table of a table printout, read a cell at a time as each page is drawn: a year's ledger of
// a busy item is most of a million rows, so a printout copies nothing of it.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tobira {

class PrintTable {
  public:
    virtual ~PrintTable() = default;
    // Row 0 holds the captions.
    virtual int rowCount() const = 0;
    // The widest row.
    virtual int columnCount() const = 0;
    // The text as shown; empty outside the table.
    virtual std::string cell(int row, int column) const = 0;
};

// A table held as its texts.
class TextPrintTable : public PrintTable {
  public:
    explicit TextPrintTable(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {
        for (const auto& row : rows_)
            columns_ = std::max(columns_, static_cast<int>(row.size()));
    }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int columnCount() const override { return columns_; }
    std::string cell(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0) return {};
        const auto& cells = rows_[static_cast<size_t>(row)];
        return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)]
                                                          : std::string();
    }

  private:
    std::vector<std::vector<std::string>> rows_;
    int columns_ = 0;
};

} // namespace tobira
