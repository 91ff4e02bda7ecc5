// The main menu's "カルテ連携" entry with "する" and "しない", and the chart link's step of the
// start: the import of the treatment takings, spoken when it takes more than a moment.
#pragma once

#include "chartlink/treatment_import.h"
#include "ui/window_conventions.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace tobira {

class ChartLinkMenu : public QObject {
    Q_OBJECT
  public:
    // Adds the entry to parentMenu, hidden until a year is open.
    ChartLinkMenu(Program& program, WindowConventions& conventions, QMenu* parentMenu,
                  QWidget* window);

    QMenu* menu() const { return menu_; }
    QAction* onAction() const { return on_; }
    QAction* offAction() const { return off_; }

    // The start-up step: shows the entry when the chart database exists, sets the marks, imports
    // the takings or switches a link without a chart off, and says what happened. The import
    // runs while the window takes no keys; after a moment the user hears that it runs.
    void atStart();
    // Another year is open: the entry follows the chart database, the marks the year's link.
    // Nothing is imported or written.
    void yearOpened();
    // The books are closed.
    void hide();
    // "する" (tag 1) or "しない" (tag 2). Refused in words in a year that cannot be edited.
    void switchLink(int tag);

  private:
    void showMarks();
    // The import on a worker, while the window takes no keys; after a moment the user hears
    // that it runs.
    ChartLinkStart importWhileSpeaking(const ChartSettings& settings, int today);

    Program& program_;
    WindowConventions& conventions_;
    QWidget* window_;
    QMenu* menu_ = nullptr;
    QAction* on_ = nullptr;
    QAction* off_ = nullptr;
};

} // namespace tobira
