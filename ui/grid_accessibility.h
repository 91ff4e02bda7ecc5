// A grid whose moves the program reads itself, as a screen reader sees it.
//
// The program speaks each grid move (the row with its headers, the caption after a page move).
// QTableView also tells the accessibility bus of every cell that becomes current or selected,
// and Orca then read the same row again in five or six fragments 65-80 ms later. This grid keeps
// its accessible tree (a reader can still explore the cells, which carry the program's
// read-out) but sends no per-cell focus and selection events: one voice per move.
#pragma once

#include <QTableView>

namespace tobira {

class ReadOutGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

} // namespace tobira
