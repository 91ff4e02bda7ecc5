/*
 * Presents a GridText as a flat Qt table. The grid's row 0 serves as the horizontal header, and
 * the data rows follow one model row lower. Text, check state, alignment and accessible text are
 * looked up for each cell when the view asks, the last two through the callbacks given at
 * construction.
 */
#include "ui/text_grid_model.h"

namespace tobira {

TextGridModel::TextGridModel(Alignment alignment, Reading reading, QObject* parent)
    : QAbstractTableModel(parent), alignment_(std::move(alignment)), reading_(std::move(reading)) {}

void TextGridModel::setGrid(const GridText* grid) {
    // A reset makes views drop every index they hold, because the row and column counts may differ
    // for the new grid.
    beginResetModel();
    grid_ = grid;
    endResetModel();
}

void TextGridModel::refresh() {
    // Rows come and go with adding and clearing: the view starts again from the grid.
    beginResetModel();
    endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    // The header row is left out, so a grid of 5 rows gives 4 model rows; with no grid the table
    // is empty.
    return parent.isValid() || grid_ == nullptr ? 0 : grid_->rowCount() - 1;
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || grid_ == nullptr ? 0 : grid_->columnCount();
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (grid_ == nullptr || !index.isValid()) return {};
    const int row = index.row() + 1;
    const int column = index.column();
    const bool check = grid_->isCheckColumn(column);
    switch (role) {
    // A check column shows no text, only the box that CheckStateRole provides.
    case Qt::DisplayRole: return check ? QString() : QString::fromStdString(grid_->cell(row, column));
    case Qt::CheckStateRole:
        if (!check) return {};
        // Any text other than kCheckMark counts as unchecked.
        return grid_->cell(row, column) == kCheckMark ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole: return QString::fromStdString(reading_(row, column));
    case Qt::TextAlignmentRole: return int(alignment_(row, column));
    default: return {};
    }
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (grid_ == nullptr || orientation != Qt::Horizontal) return {};
    switch (role) {
    case Qt::DisplayRole:
        // The shown headers cover only the first columns they list; any later column falls back to
        // the grid's own header.
        return section < shownHeaders_.size() ? shownHeaders_[section]
                                              : QString::fromStdString(grid_->header(section));
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    // The shared grid reading says a check column's state.
    case Qt::UserRole: return grid_->isCheckColumn(section) ? QStringLiteral("check") : QVariant();
    default: return {};
    }
}

} // namespace tobira
