// A text grid of the report and closing windows (row 0 headers, data rows from 1) as a table
// model: cells read from the core's grid on demand, a check column shown as a check box, and
// each cell's accessible text the program's own read-out of it.
#pragma once

#include "ui/grid_reading.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <string>

namespace tobira {

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Alignment = std::function<Qt::Alignment(int row, int column)>;
    using Reading = std::function<std::string(int row, int column)>;

    TextGridModel(Alignment alignment, Reading reading, QObject* parent = nullptr);

    // Model row r is grid row r + 1. The grid must outlive the model's use of it.
    void setGrid(const GridText* grid);
    // After the grid's rows or texts changed.
    void refresh();
    // Header texts to show instead of the grid's own (which are what is spoken).
    void setShownHeaders(const QStringList& headers) { shownHeaders_ = headers; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const GridText* grid_ = nullptr;
    Alignment alignment_;
    Reading reading_;
    QStringList shownHeaders_;
};

} // namespace tobira
