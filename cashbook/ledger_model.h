// The cash book page as a table model: the grid shows it, nothing is copied per cell.
#pragma once

#include "cashbook/ledger_page.h"

#include <QAbstractTableModel>

namespace tobira {

class LedgerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Model row r is grid row r + 1 (grid row 0 is the header).
    void setPage(const LedgerPage* page);
    // After marks or a correction: the texts of every row may have changed.
    void refresh();
    // After a mark of one row: only its texts changed.
    void refreshRow(int gridRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const LedgerPage* page_ = nullptr;
};

} // namespace tobira
