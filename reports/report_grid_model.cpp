/*
 * Presents a GridText as a Qt table whose row 0, the grid's header row, becomes the horizontal
 * header, so view row r shows grid row r + 1. Display text, spoken text and alignment are all
 * asked by grid row, of the grid or of the callbacks given at construction.
 */
#include "reports/report_grid_model.h"

namespace tobira {

ReportGridModel::ReportGridModel(Alignment alignment, Reading reading, QObject* parent)
    : QAbstractTableModel(parent), alignment_(std::move(alignment)), reading_(std::move(reading)) {}

// The reset makes views drop their indexes; a null grid shows an empty table.
void ReportGridModel::setGrid(const GridText* grid) {
    beginResetModel();
    grid_ = grid;
    endResetModel();
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
    // E.g. a grid of 37 rows, header included, gives 36 view rows.
    return parent.isValid() || grid_ == nullptr ? 0 : grid_->rowCount() - 1;
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || grid_ == nullptr ? 0 : grid_->columnCount();
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (grid_ == nullptr || !index.isValid()) return {};
    const int row = index.row() + 1;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(grid_->cell(row, column));
    case Qt::AccessibleTextRole: return QString::fromStdString(reading_(row, column));
    case Qt::TextAlignmentRole: return int(alignment_(row, column));
    default: return {};
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (grid_ == nullptr || orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole)
        return section < shownHeaders_.size() ? shownHeaders_[section]
                                              : QString::fromStdString(grid_->header(section));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

} // namespace tobira
