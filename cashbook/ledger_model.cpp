/*
 * Presents a LedgerPage through Qt's table-model interface without copying it: each text,
 * alignment and screen-reader readout is fetched from the page when a view asks. The page's grid
 * row 0 holds the headers, so model row r is page row r + 1 and the headers come from headerData
 * instead. setPage resets the model. refresh and refreshRow only emit dataChanged, so the page
 * must already hold the new values when they are called. The model does not own the page; the page
 * must stay alive until another page, or null, is set.
 */
#include "cashbook/ledger_model.h"

#include "cashbook/ledger_readout.h"

namespace tobira {

void LedgerModel::setPage(const LedgerPage* page) {
    // The reset brackets the pointer swap so attached views drop their cached rows and indexes
    // before the row count changes.
    beginResetModel();
    page_ = page;
    endResetModel();
}

void LedgerModel::refresh() {
    if (page_ == nullptr || rowCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void LedgerModel::refreshRow(int gridRow) {
    // gridRow is a page row. Page row 1, the carried-forward line, is model row 0. Page row 0 and
    // rows past the last are ignored.
    if (page_ == nullptr || gridRow < 1 || gridRow > rowCount()) return;
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, columnCount() - 1));
}

int LedgerModel::rowCount(const QModelIndex& parent) const {
    // One page row, the headers, is not shown. An empty page has rows 0 and 1, so the model shows
    // only the carried-forward row. A page with 5 entries has 8 rows, giving 7 model rows.
    return parent.isValid() || page_ == nullptr ? 0 : page_->rowCount() - 1;
}

int LedgerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || page_ == nullptr ? 0 : page_->columnCount();
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const {
    if (page_ == nullptr || !index.isValid()) return {};
    const int row = index.row() + 1;
    const int column = index.column();
    // A screen reader hears the cell as the program reads it: the row from this column on.
    if (role == Qt::AccessibleTextRole) return QString::fromStdString(rowReadout(*page_, "", row, column));
    if (role == Qt::DisplayRole) {
        // Two lines in one cell: class name over item name.
        return QString::fromStdString(page_->cell(row, column)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    if (role == Qt::TextAlignmentRole) {
        // The carried-forward row centres its label and right-aligns the amount in the last
        // column.
        if (page_->isCarriedForwardRow(row))
            return column == 0 ? int(Qt::AlignCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
        if (page_->isTotalsRow(row))
            return column < 3 ? int(Qt::AlignCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
        switch (page_->columns()[static_cast<size_t>(column)]) {
        case ColumnKey::Kari:
        case ColumnKey::Kasi:
        case ColumnKey::Kingaku:
        case ColumnKey::Zan: return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColumnKey::Tukihi: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (page_ == nullptr) return {};
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) return QString::fromStdString(page_->header(section));
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    }
    return {};
}

} // namespace tobira
