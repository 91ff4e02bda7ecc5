#include "help/help_window.h"

#include "help/help_topics.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>

namespace tobira {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Design width of each contents column; wider when a name needs it at the zoom step's font.
constexpr int kColumnWidth = 120;

std::filesystem::path helpFile(const Program& program) {
    return program.paths.shipped(program.state.helpBaseName + ".txt");
}

} // namespace

HelpContentsModel::HelpContentsModel(const HelpContentsGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int HelpContentsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.rows(); }

int HelpContentsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant HelpContentsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DisplayRole) return q(column == 0 ? grid_.majorName(row) : grid_.title(row));
    // A screen reader hears a cell with its column word, as the viewer says it.
    if (role == Qt::AccessibleTextRole) return q(grid_.header(column) + " " + grid_.cell(row + 1, column));
    return {};
}

HelpWindow::HelpWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program), helpText_(readHelpFile(helpFile(program))),
      contents_(helpText_) {
    setModal(true);
    setWindowTitle(q(std::string(help_words::Caption)));
    const ProgramState& state = program_.state;

    model_ = new HelpContentsModel(contents_, this);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    grid_->setTabKeyNavigation(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setGridStyle(Qt::SolidLine);
    grid_->setAccessibleName(QStringLiteral("ヘルプの目次"));
    for (const HelpGroup& group : contents_.groups())
        if (group.rowCount > 1) grid_->setSpan(group.firstRow, 0, group.rowCount, 1);

    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    // Read-only, yet the caret moves by keyboard so the text can be read line by line.
    memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo_->setTabChangesFocus(true);
    memo_->setAttribute(Qt::WA_InputMethodEnabled, false);
    memo_->setAccessibleName(QStringLiteral("ヘルプの本文"));

    const QFont font = programFont(state.fontSize);
    applySchemeColours(grid_, state, QStringLiteral("QTableView { gridline-color: silver; }"));
    applySchemeColours(memo_, state);
    grid_->setFont(font);
    memo_->setFont(font);
    grid_->verticalHeader()->setDefaultSectionSize(std::max(state.rowHeight, QFontMetrics(font).height() + 4));
    grid_->setWordWrap(true);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(font);
    for (int column = 0; column < 2; ++column) {
        int width = kColumnWidth;
        for (int row = 0; row < contents_.rows(); ++row)
            width = std::max(width, metrics.horizontalAdvance(model_->index(row, column).data().toString()) + 16);
        fitWidths_[column] = width;
    }
    // No wider than its names; at a large zoom step the text keeps the larger share.
    grid_->setMaximumWidth(fitWidths_[0] + fitWidths_[1] + 2 * grid_->frameWidth() +
                           grid_->verticalScrollBar()->sizeHint().width());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid_, 2);
    layout->addWidget(memo_, 3);

    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showSection(); });
    conventions_.onFocusChange([this](QWidget* now) { focusChanged(now); });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    // The chapter of the window F1 was pressed in; Up and Down go on to every other one.
    if (contents_.rows() > 0) {
        std::string_view topic;
        if (const QWidget* from = parent != nullptr ? parent->window() : nullptr)
            topic = helpTopicOf(from->metaObject()->className(), from->windowTitle().toStdString());
        const auto [row, column] = contents_.placeOf(topic);
        grid_->setCurrentIndex(model_->index(row, column));
    }
    showSection();
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 700);
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitColumns();
}

void HelpWindow::fitColumns() {
    // Both columns stay in sight: when the names do not fit, they wrap within the list's width.
    const int available = grid_->viewport()->width();
    int major = fitWidths_[0], minor = fitWidths_[1];
    if (major + minor > available) {
        major = std::min(major, available * 2 / 5);
        minor = std::max(kColumnWidth, available - major);
    }
    grid_->setColumnWidth(0, major);
    grid_->setColumnWidth(1, minor);
    const int least = grid_->verticalHeader()->defaultSectionSize();
    grid_->resizeRowsToContents();
    for (int row = 0; row < contents_.rows(); ++row)
        if (grid_->rowHeight(row) < least) grid_->setRowHeight(row, least);
}

int HelpWindow::currentRow() const {
    const QModelIndex index = grid_->currentIndex();
    return index.isValid() ? index.row() : 0;
}

int HelpWindow::currentColumn() const {
    const QModelIndex index = grid_->currentIndex();
    return index.isValid() ? index.column() : 0;
}

void HelpWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    opened_ = true;
    openingFocus_ = true;
    grid_->setFocus();
    conventions_.announce(q(contents_.openingText(currentRow(), currentColumn())));
}

void HelpWindow::showSection() {
    // The file's lines are joined with CR LF; the pane takes one line break.
    memo_->setPlainText(q(contents_.sectionText(currentRow(), currentColumn())).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void HelpWindow::focusChanged(QWidget* now) {
    // The opening sentence stands for the list's first focus.
    const bool opening = openingFocus_;
    openingFocus_ = false;
    if (now == grid_ && !opening) {
        conventions_.announceControl(q(contents_.focusText(currentRow(), currentColumn())));
    } else if (now == memo_) {
        conventions_.announce(memo_->toPlainText());
    }
}

void HelpWindow::moveTo(const HelpMove& move) {
    if (contents_.rows() > 0) grid_->setCurrentIndex(model_->index(move.row, move.column));
    conventions_.announce(q(move.text));
}

bool HelpWindow::gridKey(QKeyEvent* event) {
    const int row = currentRow(), column = currentColumn();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: moveTo(contents_.upDown(row, column, event->key() == Qt::Key_Up)); return true;
    case Qt::Key_Left:
    case Qt::Key_Right: moveTo(contents_.leftRight(row, column, event->key() == Qt::Key_Left)); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        memo_->moveCursor(QTextCursor::Start);
        memo_->setFocus();
        return true;
    // The list moves only as it is read: no silent jumps.
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: break;
    }
    // Typing would search the list and move the cursor without a word.
    return typedCharacter(event);
}

bool HelpWindow::keyHook(QKeyEvent* event, QWidget* focus) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        // The manual is already open: say where the user is in it.
        conventions_.announce(q(contents_.focusText(currentRow(), currentColumn())));
        return true;
    }
    if (focus == memo_) {
        if (key == Qt::Key_Escape) {
            // A selection is cleared first (the window kit says so); then back to the list.
            if (memo_->textCursor().hasSelection()) return false;
            grid_->setFocus();
            return true;
        }
        // The text cannot change: no cut or paste to announce.
        if (modifiers == Qt::ControlModifier && (key == Qt::Key_X || key == Qt::Key_V)) return true;
        return false;
    }
    if (focus == grid_) return gridKey(event);
    return false;
}

void openHelpWindow(Program& program, QWidget* parent) {
    HelpWindow window(program, parent);
    window.exec();
}

} // namespace tobira
