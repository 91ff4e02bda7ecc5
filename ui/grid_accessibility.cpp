#include "ui/grid_accessibility.h"

namespace tobira {

// QTableView's versions send an accessibility event for the cell and then call these; the cell's
// repaint, scrolling and editor handling are all in QAbstractItemView.
void ReadOutGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
}

void ReadOutGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace tobira
