/*
 * Runs a modal cash-book dialog that shows the LedgerPage held by a CashBookSession in a grid and
 * speaks each result through conventions_.announce. Menu entries and keys, the latter through
 * keyHook, call the session first; the window then calls rebuild, which sets the model's page,
 * spans, row heights, widths, title and menu states, and then reads a row or caption aloud. The
 * session must exist before buildMenus, since the menus read its view kind and offered items.
 * Several values are shared through program_.state: the zoom step, the colour scheme, the last
 * counter item, and the fields a child dialog reads and fills. idle_ is false while a command or
 * child dialog runs and true again when it ends.
 */
#include "cashbook/cash_book_window.h"

#include "ui/display_settings.h"
#include "cashbook/entry_form_window.h"
#include "cashbook/one_field_input_dialog.h"
#include "cashbook/ledger_readout.h"
#include "foundation/clock.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "printing/printout.h"
#include "statements/statement_import_window.h"

#include <QAction>
#include <QActionGroup>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tobira {

namespace {

// Converts a std::string to a QString with QString::fromStdString, so the bytes are read as UTF-8.
QString q(const std::string& text) { return QString::fromStdString(text); }

// The four amount keys, whose widths never drop below amountColumnWidth in setBuiltInWidths and
// neededWidths.
bool isAmountColumn(ColumnKey key) {
    return key == ColumnKey::Kari || key == ColumnKey::Kasi || key == ColumnKey::Kingaku ||
           key == ColumnKey::Zan;
}

// A value that is not a number throws ConversionError, and any number outside 1..3 also falls
// through, so both give the day view. For example, "x" or "4" opens the day view.
ViewKind storedViewKind(const std::filesystem::path& zuzad) {
    try {
        const int kind = numberFromText(readSetting(zuzad, zuzad::ViewKind));
        // Only a hand-edited file holds another number: the day view then.
        if (kind >= 1 && kind <= 3) return static_cast<ViewKind>(kind);
    } catch (const ConversionError&) {
    }
    return ViewKind::Day;
}

// Any text that numberFromText cannot convert gives the fallback instead. The constructor uses
// this for the colour scheme with a fallback of 2.
int storedNumber(const std::filesystem::path& zuzad, const SettingKey& key, int fallback) {
    try {
        return numberFromText(readSetting(zuzad, key));
    } catch (const ConversionError&) {
        return fallback;
    }
}

// name is the object name that frame_.action looks up. day, month and year are the captions for
// each view kind.
struct DateEntry {
    const char* name;
    const char* day;
    const char* month;
    const char* year;
};

// The date menu's entries per view kind; nullptr hides an entry in that view.
const DateEntry kDateEntries[] = {
    {"relative", "何日前後(&P)     マイナスで前　プラスで後に移動", nullptr, nullptr},
    {"jump", "日付ジャンプ(&J)      CTrl+J", nullptr, nullptr},
    {"today", "本日へ戻る(&H)  Ctrl+Shift+Home", "本月へ戻る(&H)  Ctrl+Shift+Home",
     "本年へ戻る(&H)  Ctrl+Shift+Home"},
    {"back", "１日前へ(&E)　　　　PageUp", "１ヶ月前へ(&E)　　　　PageUp", "前の年度へ(&E)   PageUp"},
    {"forward", "１日後へ(&L)　　　　PageDown", "１ヶ月後へ(&L)　　　　PageDown", "次年度へ(&L)     PageDown"},
    {"weekBack", "１週間前へ(&U)　　　 Ctrl+PageUp", nullptr, nullptr},
    {"weekForward", "１週間後へ(&D)　　　 Ctrl+PageDown", nullptr, nullptr},
    {"previousData", "前のデータ登録日へ(&B)    Ctrl+上矢印キー", "前のデータ登録月へ(&B)    Ctrl+上矢印キー", nullptr},
    {"nextData", "次のデータ登録日へ(&T)    Ctrl+下矢印キー", "次のデータ登録月へ(&T)    Ctrl+下矢印キー", nullptr},
};

} // namespace

CashBookWindow::CashBookWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program), model_(new LedgerModel(this)),
      frame_(this, program, conventions_, model_, GridRows::Window, QAbstractItemView::ExtendedSelection),
      grid_(frame_.grid()) {
    // The dialog is modal, and openCashBook runs it with exec until it closes.
    setModal(true);
    // The window's name, not its title (which carries the page's date and count, spoken by the
    // program as the page opens): a screen reader says it as the window opens.
    const int ledgerClass = program_.state.ledgerClass;
    // Class 1 has a fixed name. Every other class takes its name from the accounts' class table.
    setAccessibleName(ledgerClass == 1 ? QStringLiteral("現金出納帳")
                                       : q(program_.store.accounts().classOf(ledgerClass).name));
    // Cells may hold several lines separated by "\r\n", which neededWidths measures line by line.
    grid_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    // Widths are written once the user has finished dragging a column edge.
    frame_.keepWidths([this] { saveColumnWidths(); });
    // "データ訂正" and the other entries follow the current row, however it moved.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateMenus(); });
    // After a failed command the window shows what is stored.
    conventions_.setRecovery([this] {
        // The page is read again only when the last write left it unread. rebuild then runs in
        // every case, so the grid matches the session.
        if (session_->stale()) session_->load();
        rebuild();
    });

    const ProgramState& state = program_.state;
    const auto zuzad = program_.zuzadIni();
    // The session is built before buildMenus and setDateMenu, because both read its kind, its
    // offered items and its period.
    session_ = std::make_unique<CashBookSession>(program_.store, state.ledgerClass,
                                                 storedViewKind(zuzad), todayDateInt());
    buildMenus();
    layout->setMenuBar(frame_.menuBar());
    // This needs the date actions that buildMenus registered, because it finds them by name.
    setDateMenu();
    // The scheme is set in state before applyLookToGrid, which draws with it and checks its menu
    // entry.
    program_.state.setColourScheme(storedNumber(zuzad, zuzad::ColourScheme, 2));
    applyLookToGrid();
    // rebuild applies stored widths once. The built-in widths then overwrite every column, and
    // applyColumnWidths lays the stored widths over them again and widens short columns.
    rebuild();
    setBuiltInWidths();
    applyColumnWidths();
    // The handler is installed only after the session, menus and grid are complete, because
    // keyHook uses all of them.
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    conventions_.setEditAnnouncements(false);
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 700);
}

CashBookWindow::~CashBookWindow() {
    // The grid outlives the session while the dialog goes: it must not read a freed page.
    model_->setPage(nullptr);
}

void CashBookWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The body runs only while idle_ is false. Because it sets idle_, a show event that arrives
    // while the window is idle moves nothing and says nothing.
    if (idle_) return;
    grid_->setFocus();
    // Row 1 is the first grid row, because setCursor takes 1-based rows, and column 0 is the first
    // column.
    setCursor(1, 0);
    readOutCaption();
    idle_ = true;
}

void CashBookWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Stored widths are trimmed against grid_->width(), and widening depends on the viewport's
    // room, so both must be worked out again at the new size.
    conventions_.guard([this] { applyColumnWidths(); });
}

QAction* CashBookWindow::action(const QString& name) const { return frame_.action(name); }

int CashBookWindow::currentRow() const { return frame_.currentRow(); }

int CashBookWindow::currentColumn() const { return frame_.currentColumn(); }

// Rows are 1-based and columns 0-based. For example, with 5 rows, setCursor(9, 2) clamps to row 5
// and sets model index (4, 2). A grid with no rows keeps its cursor.
void CashBookWindow::setCursor(int row, int column) {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    row = std::clamp(row, 1, rows);
    column = std::clamp(column, 0, model_->columnCount() - 1);
    // The menus follow through currentChanged, once per move.
    grid_->setCurrentIndex(model_->index(row - 1, column));
}

// ---- building ----

void CashBookWindow::buildMenus() {
    // Each command is registered under a name, and action(name), updateMenus and setDateMenu find
    // it later by that name.
    QMenuBar* bar = frame_.menuBar();
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, std::function<void()> handler) {
        return frame_.addCommand(menu, name, caption, std::move(handler));
    };
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    add(file, QStringLiteral("print"), QStringLiteral("一覧表印刷(&P)\tCtrl+P"), [this] { printLedger(); });
    add(file, QStringLiteral("importStatement"), QStringLiteral("明細取り込み(&I)"), [this] { importStatement(); });
    add(file, QStringLiteral("undoStatementImport"), QStringLiteral("明細取り込みの取り消し(&Z)"),
        [this] { undoImport(); });
    add(file, QStringLiteral("exit"), QStringLiteral("終了(&X)"), [this] { close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("データ編集(&E)"));
    add(edit, QStringLiteral("add"), QStringLiteral("データ追加(&A)        F2"), [this] { addEntry(); });
    add(edit, QStringLiteral("correct"), QStringLiteral("データ訂正(&U)        F3"), [this] { correctEntry(); });
    add(edit, QStringLiteral("cut"), QStringLiteral("データ切り取り(&T)\tCtrl+X"), [this] { cutMarked(); });
    add(edit, QStringLiteral("copy"), QStringLiteral("データコピー(&C)\tCtrl+C"), [this] { copyMarked(); });
    add(edit, QStringLiteral("paste"), QStringLiteral("データ貼り付け(&P)\tCtrl+V"), [this] { pasteBuffer(); });
    add(edit, QStringLiteral("delete"), QStringLiteral("データ削除(&D)\tCtrl+D"), [this] { deleteMarked(); });
    add(edit, QStringLiteral("markAll"), QStringLiteral("データ全選択(&S)\tCtrl+A"), [this] { markAll(); });
    add(edit, QStringLiteral("unmarkAll"), QStringLiteral("データ全選択解除(&K)"), [this] { unmarkAll(); });

    dateMenu_ = bar->addMenu(QStringLiteral("日付操作(&J)"));
    // Every date entry starts with its day caption. setDateMenu then swaps the captions and hides
    // entries to suit the view kind. The handler chooses its command by comparing the entry's
    // name.
    for (const DateEntry& entry : kDateEntries) {
        const QString name = QString::fromUtf8(entry.name);
        add(dateMenu_, name, QString::fromUtf8(entry.day), [this, name] {
            if (name == "relative") jumpDialog(true);
            else if (name == "jump") jumpDialog(false);
            else if (name == "today") backToToday();
            else if (name == "back") pageMove(false, false);
            else if (name == "forward") pageMove(true, false);
            else if (name == "weekBack") pageMove(false, true);
            else if (name == "weekForward") pageMove(true, true);
            else if (name == "previousData") dataDate(true);
            else if (name == "nextData") dataDate(false);
        });
    }

    // The item menu's entries are made by buildItemMenu and again on each call to it. The group
    // keeps one entry checked at a time.
    itemMenu_ = bar->addMenu(QStringLiteral("科目切替(&A)"));
    itemGroup_ = new QActionGroup(this);
    buildItemMenu();

    QMenu* view = bar->addMenu(QStringLiteral("表示(&V)"));
    QMenu* kinds = view->addMenu(QStringLiteral("表示形式(&T)        Ctrl+F1"));
    auto* kindGroup = new QActionGroup(this);
    const char* kindCaptions[] = {"日間 表示(&D)", "月間 表示(&M)", "年間 表示(&Y)"};
    // The loop index k is the integer value of the ViewKind, 1 to 3, and the action sits at index
    // k-1. Choosing the kind that is already shown only re-checks its entry.
    for (int k = 1; k <= 3; ++k) {
        QAction* action = add(kinds, QStringLiteral("kind%1").arg(k), QString::fromUtf8(kindCaptions[k - 1]),
                              [this, k] {
                                  if (static_cast<int>(session_->kind()) != k) switchKind(static_cast<ViewKind>(k));
                                  else kindActions_[static_cast<size_t>(k - 1)]->setChecked(true);
                              });
        action->setCheckable(true);
        kindGroup->addAction(action);
        kindActions_.push_back(action);
    }
    QMenu* zoom = view->addMenu(QStringLiteral("拡大率切替(&K)          F6"));
    auto* zoomGroup = new QActionGroup(this);
    // Steps run from 1 to kZoomSteps. A menu pick passes fromMenu=true, so choosing the current
    // step only reads the caption again.
    for (int step = 1; step <= kZoomSteps; ++step) {
        QAction* action = add(zoom, QStringLiteral("kakudai%1").arg(step), q(zoomMenuCaption(step)),
                              [this, step] { setZoom(step, true); });
        action->setCheckable(true);
        zoomGroup->addAction(action);
        zoomActions_.push_back(action);
    }
    QMenu* colours = view->addMenu(QStringLiteral("表示色変更(&C)"));
    auto* colourGroup = new QActionGroup(this);
    for (int scheme = 1; scheme <= kColourSchemes; ++scheme) {
        QAction* action = add(colours, QStringLiteral("color%1").arg(scheme), q(schemeMenuCaption(scheme)),
                              [this, scheme] { setScheme(scheme); });
        action->setCheckable(true);
        colourGroup->addAction(action);
        schemeActions_.push_back(action);
    }
    // The kind and zoom entries are checked here, and the scheme entries in applyLookToGrid. A
    // zoom step outside 1..kZoomSteps leaves every zoom entry unchecked.
    const int kind = static_cast<int>(session_->kind());
    kindActions_[static_cast<size_t>(kind - 1)]->setChecked(true);
    const int step = program_.state.zoomStep;
    if (step >= 1 && step <= kZoomSteps) zoomActions_[static_cast<size_t>(step - 1)]->setChecked(true);
}

void CashBookWindow::buildItemMenu() {
    // Both the menu and the group are emptied first, so no entry from an earlier build remains.
    itemMenu_->clear();
    for (QAction* action : itemGroup_->actions()) itemGroup_->removeAction(action);
    int n = 0;
    for (const OfferedItem& offered : session_->offeredItems()) {
        QAction* action = itemMenu_->addAction(q(offered.name));
        // The names kamoku1, kamoku2 and so on follow the order of offeredItems. chooseItem finds
        // the action to check by counting the same order.
        action->setObjectName(QStringLiteral("kamoku%1").arg(++n));
        action->setCheckable(true);
        action->setChecked(offered.id == session_->item().id);
        itemGroup_->addAction(action);
        const int id = offered.id;
        connect(action, &QAction::triggered, this, conventions_.command([this, id] { chooseItem(id); }));
    }
    // With one item or none, the whole 科目切替 menu is hidden.
    itemMenu_->menuAction()->setVisible(session_->itemMenuVisible());
}

void CashBookWindow::setDateMenu() {
    const ViewKind kind = session_->kind();
    const bool newest = session_->period().newest;
    for (const DateEntry& entry : kDateEntries) {
        QAction* item = action(QString::fromUtf8(entry.name));
        // In the month view, for example, relative, jump, weekBack and weekForward have no caption
        // and are hidden. The other five show their month texts.
        const char* caption = kind == ViewKind::Day ? entry.day : kind == ViewKind::Month ? entry.month : entry.year;
        bool visible = caption != nullptr;
        // The year view pages only in the newest period.
        const QString name = QString::fromUtf8(entry.name);
        // In the year view of the newest period, only today, back and forward are visible. Every
        // other entry has no year caption.
        if (kind == ViewKind::Year && (name == "back" || name == "forward")) visible = newest;
        item->setVisible(visible);
        // An entry that is hidden keeps its old text, because only non-null captions are written.
        if (caption != nullptr) item->setText(QString::fromUtf8(caption));
    }
    // The year view outside the newest period hides the whole date menu.
    dateMenu_->menuAction()->setVisible(!(kind == ViewKind::Year && !newest));
}

void CashBookWindow::checkMenus() {
    // A menu entry checks itself as it is chosen; after a failed command the marks show again
    // the view, zoom step and scheme there are.
    const size_t kind = static_cast<size_t>(session_->kind()) - 1;
    // A value of 0 becomes the largest size_t after subtracting 1, so it fails the size test below
    // and checks nothing.
    const size_t step = static_cast<size_t>(program_.state.zoomStep) - 1;
    const size_t scheme = static_cast<size_t>(program_.state.colourScheme) - 1;
    if (kind < kindActions_.size()) kindActions_[kind]->setChecked(true);
    if (step < zoomActions_.size()) zoomActions_[step]->setChecked(true);
    if (scheme < schemeActions_.size()) schemeActions_[scheme]->setChecked(true);
}

void CashBookWindow::applyLookToGrid() {
    const ProgramState& state = program_.state;
    // frame_.applyLook styles the grid from program_.state. The loop then checks the entry of the
    // current scheme and unchecks the others.
    frame_.applyLook();
    for (size_t i = 0; i < schemeActions_.size(); ++i)
        schemeActions_[i]->setChecked(static_cast<int>(i + 1) == state.colourScheme);
}

int CashBookWindow::rowHeight() const { return zoomRowHeight(grid_, program_.state); }

// Columns, widths, rows and caption for the page the session holds now.
void CashBookWindow::rebuild() {
    // The cursor is saved before the model changes. setCursor clamps it back into the new page's
    // rows.
    const int row = currentRow(), column = currentColumn();
    const LedgerPage& page = session_->page();
    // The entry rows' height is set while the grid has no rows: set on a grid with rows, it
    // would be reported row by row, most of a million times for a year of the cash item.
    const int height = rowHeight();
    if (grid_->verticalHeader()->defaultSectionSize() != height * 2) {
        // Detaching the page empties the grid, so the new default height is set while no rows
        // exist.
        model_->setPage(nullptr);
        grid_->verticalHeader()->setDefaultSectionSize(height * 2);
    }
    model_->setPage(&page);
    grid_->clearSpans();
    const int columns = page.columnCount();
    // Row 0 spans every column but the last. When there are entries, the last row spans all but
    // the last three columns. For example, 8 columns give a span of 7 on row 0 and 5 on the last
    // row. page.lastRow() is 1-based, hence the -1.
    if (columns > 1) grid_->setSpan(0, 0, 1, columns - 1);
    if (page.entryCount() > 0 && columns > 3) grid_->setSpan(page.lastRow() - 1, 0, 1, columns - 3);
    // Row 0 and the last row take a single height. Entry rows use the doubled default.
    grid_->setRowHeight(0, height);
    if (page.entryCount() > 0) grid_->setRowHeight(page.lastRow() - 1, height);
    applyColumnWidths();
    // The title comes from windowCaption. pageMove replaces it with its own form after a move.
    setWindowTitle(q(windowCaption(page, program_.state.productTitle)));
    checkMenus();
    // A screen reader names the grid by the item it shows.
    grid_->setAccessibleName(q(session_->hasItem() ? session_->item().name : std::string(cashbook_words::NoItems)));
    // After the restore, updateMenus sets the enabled entries for the page and row that are
    // current now.
    setCursor(row, column);
    updateMenus();
}

int CashBookWindow::amountColumnWidth() const {
    const QFontMetrics metrics(grid_->font());
    // The widest amount of the page, with room for the cell's margins on both sides.
    return metrics.horizontalAdvance(q(session_->page().widestAmountText())) +
           metrics.horizontalAdvance(QStringLiteral("00"));
}

std::vector<int> CashBookWindow::neededWidths() const {
    const LedgerPage& page = session_->page();
    const QFontMetrics metrics(grid_->font());
    const QFontMetrics headerMetrics(grid_->horizontalHeader()->font());
    // Padding is two "0" widths. A header's text plus this padding is the smallest width any
    // column gets.
    const int padding = metrics.horizontalAdvance(QStringLiteral("0")) * 2;
    std::vector<int> widths;
    for (int c = 0; c < page.columnCount(); ++c) {
        const ColumnKey key = page.columns()[static_cast<size_t>(c)];
        int width = headerMetrics.horizontalAdvance(q(page.header(c))) + padding;
        if (isAmountColumn(key)) {
            widths.push_back(std::max(width, amountColumnWidth()));
            continue;
        }
        // The longest lines by bytes are the only ones measured: a year holds 100,000 rows.
        std::vector<std::string> longest;
        // Entry rows are 2 to entryCount+1 in the page's numbering.
        for (int row = 2; row <= page.entryCount() + 1; ++row) {
            const std::string text = page.cell(row, c);
            // Each cell splits at "\r\n". find returns npos past the last line, which min turns
            // into size(), and start = end + 2 then ends the loop. For example, "A\r\nBC" gives
            // "A" and "BC", and an empty cell gives one empty line.
            for (size_t start = 0; start <= text.size();) {
                const size_t end = std::min(text.find("\r\n", start), text.size());
                std::string line = text.substr(start, end - start);
                // Up to eight lines are kept. After that, a longer line by byte count replaces the
                // shortest kept line. Only these eight are measured in pixels.
                if (longest.size() < 8) longest.push_back(std::move(line));
                else {
                    auto shortest = std::min_element(longest.begin(), longest.end(),
                                                     [](const auto& a, const auto& b) { return a.size() < b.size(); });
                    if (line.size() > shortest->size()) *shortest = std::move(line);
                }
                start = end + 2;
            }
        }
        for (const std::string& line : longest) width = std::max(width, metrics.horizontalAdvance(q(line)) + padding);
        widths.push_back(width);
    }
    return widths;
}

void CashBookWindow::setBuiltInWidths() {
    // Widths that fit the texts at the zoom step's font, until the user sets and stores others.
    const LedgerPage& page = session_->page();
    // em is the width of the full-width zero in the grid font.
    const int em = QFontMetrics(grid_->font()).horizontalAdvance(QStringLiteral("０"));
    frame_.settingWidths([&] {
        for (int c = 0; c < page.columnCount(); ++c) {
            const ColumnKey key = page.columns()[static_cast<size_t>(c)];
            // The width in ems is 4 for No, 5 for Tukihi, 9 for Aite, 14 for Tekiyo and 8 for the
            // rest. With em = 16, for example, Tekiyo is 224 pixels wide.
            const int chars = key == ColumnKey::No ? 4 : key == ColumnKey::Tukihi ? 5
                              : key == ColumnKey::Aite ? 9 : key == ColumnKey::Tekiyo ? 14 : 8;
            // Amount columns also never fall below the widest amount of the page.
            const int width = isAmountColumn(key) ? std::max(em * chars, amountColumnWidth()) : em * chars;
            grid_->setColumnWidth(c, width);
        }
    });
}

void CashBookWindow::applyColumnWidths() {
    const LedgerPage& page = session_->page();
    const std::string keys = columnKeyList(page.columns());
    // Widths are stored per list of column keys and per zoom step. A day view and a month view
    // with other columns, or another zoom step, therefore each have their own list.
    const std::vector<std::string> widths =
        splitItems(readGridWidths(program_.paths.gridSizeFile(), kGridStoreName, keys, program_.state.zoomStep));
    frame_.settingWidths([&] {
        const int gridWidth = grid_->width();
        for (int c = 0; c < page.columnCount(); ++c) {
            int width = 0;
            if (static_cast<size_t>(c) < widths.size()) {
                try {
                    // A missing or unreadable entry counts as 0 and leaves the column's width as
                    // it is.
                    width = numberFromText(widths[static_cast<size_t>(c)]);
                } catch (const ConversionError&) {
                    width = 0;
                }
            }
            if (width > 0) {
                // A stored width within 20 pixels of the grid's width, or beyond it, loses 20. For
                // example, in a grid 800 wide, 790 becomes 770.
                if (width > gridWidth - 20) width -= 20;
                grid_->setColumnWidth(c, width);
            } else if (isAmountColumn(page.columns()[static_cast<size_t>(c)])) {
                // Nothing stored: the column keeps its width, widened when this page's amounts
                // would not fit.
                grid_->setColumnWidth(c, std::max(grid_->columnWidth(c), amountColumnWidth()));
            }
        }
        // Whatever width a column was given, it shows its widest text while the grid has room:
        // a width stored at another zoom step cut 相手科目 to 「消耗…」 at 拡大2.
        const std::vector<int> needed = neededWidths();
        int total = 0;
        for (int c = 0; c < page.columnCount(); ++c) total += grid_->columnWidth(c);
        const int room = grid_->viewport()->width();
        for (int c = 0; c < page.columnCount(); ++c) {
            const int missing = needed[static_cast<size_t>(c)] - grid_->columnWidth(c);
            // Columns are widened left to right only while the total stays within the viewport.
            // For example, with room 900 and a total of 850, a column 30 short grows (880). A
            // later column 40 short is left as it is, because 920 would exceed 900.
            if (missing <= 0 || total + missing > room) continue;
            grid_->setColumnWidth(c, needed[static_cast<size_t>(c)]);
            total += missing;
        }
    });
}

void CashBookWindow::saveColumnWidths() {
    const LedgerPage& page = session_->page();
    std::vector<std::string> widths;
    // Widths are saved under the same key list and zoom step that applyColumnWidths reads.
    for (int c = 0; c < page.columnCount(); ++c) widths.push_back(std::to_string(grid_->columnWidth(c)));
    try {
        writeGridWidths(program_.paths.gridSizeFile(), kGridStoreName, columnKeyList(page.columns()),
                        joinItems(widths), program_.state.zoomStep);
    } catch (const std::exception&) {
        // Widths are a comfort; a read-only home never interrupts the work.
    }
}

void CashBookWindow::updateMenus() {
    const CashBookSession& s = *session_;
    const int row = currentRow();
    action(QStringLiteral("print"))->setEnabled(printEnabled());
    // Correction depends on the current row. Cut, copy and delete need at least one mark. Paste
    // needs a non-empty copy buffer.
    action(QStringLiteral("correct"))->setEnabled(s.correctionEnabled(row));
    action(QStringLiteral("cut"))->setEnabled(s.cutCopyDeleteEnabled());
    action(QStringLiteral("copy"))->setEnabled(s.cutCopyDeleteEnabled());
    action(QStringLiteral("delete"))->setEnabled(s.cutCopyDeleteEnabled());
    action(QStringLiteral("paste"))->setEnabled(s.pasteEnabled());
    action(QStringLiteral("markAll"))->setEnabled(s.markAllEnabled());
    action(QStringLiteral("unmarkAll"))->setEnabled(s.unmarkAllEnabled());
}

// ---- speech ----

void CashBookWindow::announce(const std::string& text) { conventions_.announce(q(text)); }

void CashBookWindow::readOut(const std::string& prefix, int row, int column) {
    // rowReadout builds the row's spoken text from the page, the prefix, and the 1-based row and
    // column.
    announce(rowReadout(session_->page(), prefix, row, column));
}

void CashBookWindow::readOutCaption(const std::string& prefix) {
    const LedgerPage& page = session_->page();
    std::string text = prefix + captionText(page);
    // Without an item, only the caption and the NoItems words are said, and no row is read.
    if (!session_->hasItem()) {
        announce(text + std::string(cashbook_words::NoItems));
        return;
    }
    readOut(text, currentRow(), currentColumn());
}

// ---- keys ----

bool CashBookWindow::keyHook(QKeyEvent* event, QWidget*) {
    const int key = event->key();
    // The keypad flag is removed, so keypad keys count as plain keys. Alt takes precedence: ctrl
    // is false whenever Alt is down. none means no modifier at all.
    const Qt::KeyboardModifiers raw = event->modifiers() & ~Qt::KeypadModifier;
    const bool alt = raw & Qt::AltModifier;
    const bool ctrl = !alt && (raw & Qt::ControlModifier);
    const bool shift = raw & Qt::ShiftModifier;
    const bool none = raw == Qt::NoModifier;
    const LedgerPage& page = session_->page();
    auto move = [this](const CursorReading& reading) {
        setCursor(reading.row, reading.column);
        announce(reading.text);
    };
    switch (key) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Space: toggleMark(); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool forward = key == Qt::Key_PageDown;
        // Alt+PageDown zooms up and Alt+PageUp zooms down. Otherwise Ctrl makes the larger step,
        // the week entries of the date menu.
        if (alt) setZoom(forward ? zoomUp(program_.state.zoomStep) : zoomDown(program_.state.zoomStep), false);
        else pageMove(forward, ctrl);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Ctrl+Up goes to the previous data date, as the previousData entry does. Alt with an
        // arrow key is consumed and does nothing.
        if (ctrl) dataDate(key == Qt::Key_Up);
        else if (none || shift) move(readUpDown(page, currentRow(), currentColumn(), key == Qt::Key_Up));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        move(readLeftRight(page, currentRow(), currentColumn(), key == Qt::Key_Left));
        return true;
    case Qt::Key_Home:
        // Ctrl+Shift+Home goes to today, Ctrl+Home and Home move within the page, and any other
        // mix is swallowed.
        if (ctrl && shift) backToToday();
        else if (ctrl) move(readCtrlHome(page));
        else if (none) move(readHome(page, currentRow()));
        return true;
    case Qt::Key_End:
        if (ctrl) move(readCtrlEnd(page));
        else if (none) move(readEnd(page, currentRow()));
        return true;
    case Qt::Key_Delete:
        // Only Ctrl+Delete with marks deletes. Delete alone is consumed and does nothing.
        if (ctrl && session_->cutCopyDeleteEnabled()) deleteMarked();
        return true;
    case Qt::Key_F1:
        if (ctrl) {
            // Ctrl+F1 goes to the kind given by nextKind. F1 alone opens help and then reads the
            // current row from column 0.
            switchKind(session_->nextKind());
        } else if (none) {
            conventions_.openHelp();
            readOut("", currentRow(), 0);
        }
        return true;
    case Qt::Key_F2: addEntry(); return true;
    case Qt::Key_F3:
        if (session_->correctionEnabled(currentRow())) correctEntry();
        return true;
    case Qt::Key_F6: setZoom(zoomUp(program_.state.zoomStep), false); return true;
    default: break;
    }
    // The Ctrl shortcuts check the same conditions updateMenus uses, so a key never runs a command
    // whose menu entry is greyed.
    if (ctrl && !shift) {
        switch (key) {
        case Qt::Key_J: jumpDialog(false); return true;
        case Qt::Key_X: if (session_->cutCopyDeleteEnabled()) cutMarked(); return true;
        case Qt::Key_C: if (session_->cutCopyDeleteEnabled()) copyMarked(); return true;
        case Qt::Key_V: if (session_->pasteEnabled()) pasteBuffer(); return true;
        case Qt::Key_D: if (session_->cutCopyDeleteEnabled()) deleteMarked(); return true;
        case Qt::Key_A: if (session_->markAllEnabled()) markAll(); return true;
        case Qt::Key_P: if (printEnabled()) printLedger(); return true;
        default: break;
        }
    }
    // Typing in the grid would move the cursor without a word: keys without a command do nothing.
    return typedCharacter(event);
}

// ---- commands ----

void CashBookWindow::showMove(const Move& move) {
    // A message comes first, then an announcement. Either one means the session did not move, so
    // the grid is not rebuilt.
    if (!move.message.empty()) {
        conventions_.message(q(move.message));
        return;
    }
    if (!move.announcement.empty()) {
        announce(move.announcement);
        return;
    }
    rebuild();
    const LedgerPage& page = session_->page();
    // An empty prefix means the read-out starts with the caption text.
    readOut(move.prefix.empty() ? captionText(page) : move.prefix, currentRow(), currentColumn());
}

void CashBookWindow::pageMove(bool forward, bool large) {
    const Move move = session_->pageMove(forward, large);
    showMove(move);
    // After a move, the title changes to the caption, the item name and the product title,
    // replacing the one rebuild set.
    if (move.moved)
        setWindowTitle(q(captionText(session_->page()) + " " + session_->item().name + " - " +
                         program_.state.productTitle));
}

void CashBookWindow::dataDate(bool up) { showMove(session_->dataDate(up)); }

void CashBookWindow::jump(int date) { showMove(session_->jumpTo(date)); }

// The date is read from the clock on each call, not taken from the session's today.
void CashBookWindow::backToToday() { jump(todayDateInt()); }

void CashBookWindow::jumpDialog(bool relative) {
    // The request goes through program_.state. modeText picks the dialog's wording, transferText
    // starts as the page's first day, and dialogResult reports OK.
    idle_ = false;
    ProgramState& state = program_.state;
    state.modeText = relative ? "日にち指定ジャンプ" : "年月日指定ジャンプ";
    state.transferText = std::to_string(session_->page().range().from);
    state.dialogResult = false;
    {
        // The dialog lives only inside this block, so it is gone before the jump rebuilds the
        // grid.
        OneFieldInputDialog input(program_, this);
        input.exec();
    }
    idle_ = true;
    if (state.dialogResult) {
        try {
            // Text that is not a number is ignored and nothing moves.
            jump(numberFromText(state.transferText));
        } catch (const ConversionError&) {
        }
    }
}

void CashBookWindow::switchKind(ViewKind kind) {
    const std::string prefix = session_->switchKind(kind);
    // The order matters: the date menu is set for the new kind, then rebuild runs for the new
    // columns, then the built-in widths and finally the stored ones.
    kindActions_[static_cast<size_t>(static_cast<int>(kind) - 1)]->setChecked(true);
    setDateMenu();
    rebuild();
    setBuiltInWidths();
    applyColumnWidths();
    readOut(prefix + captionText(session_->page()), currentRow(), currentColumn());
    // Kept for the next opening; the view has switched whether or not this can be written.
    writeSetting(program_.zuzadIni(), zuzad::ViewKind, std::to_string(static_cast<int>(kind)));
}

void CashBookWindow::setZoom(int step, bool fromMenu) {
    ProgramState& state = program_.state;
    // A menu pick of the current step only reads the caption. A key press always applies the step
    // again.
    if (fromMenu && step == state.zoomStep) {
        readOut(captionText(session_->page()), currentRow(), 0);
        return;
    }
    // The setting is written first. The look changes before setBuiltInWidths, because those widths
    // are measured in the new font, and rebuild sets the row heights for the new step.
    writeSetting(program_.zuzadIni(), zuzad::ZoomStep, std::to_string(step));
    state.setZoomStep(step);
    if (step >= 1 && step <= kZoomSteps) zoomActions_[static_cast<size_t>(step - 1)]->setChecked(true);
    applyLookToGrid();
    setBuiltInWidths();
    rebuild();
    readOut(zoomWord(step) + captionText(session_->page()), currentRow(), 0);
}

void CashBookWindow::setScheme(int scheme) {
    ProgramState& state = program_.state;
    // Choosing the current scheme writes nothing and only re-checks its entry. The caption is read
    // in both cases.
    if (scheme != state.colourScheme) {
        writeSetting(program_.zuzadIni(), zuzad::ColourScheme, std::to_string(scheme));
        state.setColourScheme(scheme);
        applyScheme(this, state);
        applyLookToGrid();
    } else {
        schemeActions_[static_cast<size_t>(scheme - 1)]->setChecked(true);
    }
    readOut(captionText(session_->page()), currentRow(), 0);
}

void CashBookWindow::chooseItem(int id) {
    session_->chooseItem(id);
    // Every entry is unchecked first. The chosen one is found as kamokuN by its place in
    // offeredItems.
    for (QAction* entry : itemGroup_->actions()) entry->setChecked(false);
    int n = 0;
    for (const OfferedItem& offered : session_->offeredItems()) {
        ++n;
        if (offered.id == id) action(QStringLiteral("kamoku%1").arg(n))->setChecked(true);
    }
    rebuild();
    readOut(captionText(session_->page()), currentRow(), 0);
}

void CashBookWindow::addEntry() {
    idle_ = false;
    // The refusal comes before the form. For example, the month and year views refuse with
    // AddOnlyInDayView.
    const std::string refusal = session_->addRefusal();
    if (!refusal.empty()) {
        conventions_.message(q(refusal));
        idle_ = true;
        return;
    }
    EntryFormRequest request;
    request.adding = true;
    request.item = session_->item();
    // A new entry starts on the page's first day, on side 0, with the counter item used last.
    request.date = session_->page().range().from;
    request.side = 0;
    request.lastCounterItem = program_.state.lastCounterItem;
    bool saved = false;
    {
        EntryFormWindow form(program_, request, this);
        form.exec();
        saved = form.result().saved;
    }
    // The page is read again only after a save. A cancelled form leaves it as it is.
    if (saved) {
        session_->load();
        rebuild();
    }
    readOut("", currentRow(), currentColumn());
    idle_ = true;
}

void CashBookWindow::importStatement() {
    idle_ = false;
    const bool imported = importStatementInto(program_, session_->item(), this);
    if (imported) {
        session_->load();
        rebuild();
    }
    readOut("", currentRow(), currentColumn());
    idle_ = true;
}

void CashBookWindow::undoImport() {
    idle_ = false;
    // Nothing is read aloud after undoing, whatever the outcome.
    if (undoStatementImport(program_, conventions_)) {
        session_->load();
        rebuild();
    }
    idle_ = true;
}

void CashBookWindow::correctEntry() {
    const int row = currentRow();
    // This is checked again because the menu path does not test the row the way F3 does.
    if (!session_->correctionEnabled(row)) return;
    idle_ = false;
    std::string refusal = session_->chartSalesRefusal();
    // The chart-sales refusal takes precedence over the closed-period one.
    if (refusal.empty()) refusal = session_->editRefusal();
    if (!refusal.empty()) {
        conventions_.message(q(refusal));
        idle_ = true;
        return;
    }
    // record gives the entry's id, date, side, counter item, amount and description for the form.
    const EntryRowRecord record = session_->page().record(row);
    EntryFormRequest request;
    request.adding = false;
    request.item = session_->item();
    request.entryId = record.entryId;
    request.date = record.date;
    request.side = record.side;
    request.lastCounterItem = record.counterItem;
    // Handed over counts as last used, saved or not.
    program_.state.lastCounterItem = record.counterItem;
    request.amount = record.amount;
    request.description = record.description;
    EntryFormResult result;
    {
        EntryFormWindow form(program_, request, this);
        form.exec();
        result = form.result();
    }
    if (result.saved) {
        // Only this row and the balances change; the page is not read again.
        session_->applyCorrection(row, result.side, result.counterItem, result.amount, result.description);
        model_->refresh();
    }
    readOut("", currentRow(), currentColumn());
    idle_ = true;
}

void CashBookWindow::toggleMark() {
    const int row = currentRow();
    const std::optional<bool> marked = session_->toggleMark(row);
    // No value means the row cannot take a mark, so nothing changes and nothing is said.
    if (!marked) return;
    // Only this row is redrawn, and the cut, copy and delete entries follow the new mark count.
    model_->refreshRow(row);
    updateMenus();
    announce(std::string(*marked ? cashbook_words::Marked : cashbook_words::Unmarked));
}

void CashBookWindow::markAll() {
    session_->markAll();
    model_->refresh();
    updateMenus();
    announce(std::string(cashbook_words::AllMarked));
}

void CashBookWindow::unmarkAll() {
    session_->unmarkAll();
    model_->refresh();
    updateMenus();
    announce(std::string(cashbook_words::AllUnmarked));
}

void CashBookWindow::copyMarked() {
    const int count = session_->copyMarked();
    updateMenus();
    // The count handled by copyMarked is spoken, for example "3件のコピー".
    announce(std::to_string(count) + "件のコピー");
}

void CashBookWindow::cutMarked() {
    if (const std::string refusal = session_->editRefusal(); !refusal.empty()) {
        conventions_.message(q(refusal));
        return;
    }
    const QString question = QStringLiteral("選択された %1件のデータを 切り取りますか").arg(session_->markCount());
    if (conventions_.ask(question, Buttons::YesNo, QStringLiteral("切り取り確認")) != Answer::Yes) {
        readOut("", currentRow(), 0);
        return;
    }
    // Copying comes before deleting, because the delete removes the marks that the copy reads. The
    // spoken count is the buffer's size after the copy.
    session_->copyMarked();
    session_->deleteMarked();
    rebuild();
    announce(std::to_string(session_->copyBuffer().size()) + "件の 切り取り");
}

void CashBookWindow::pasteBuffer() {
    if (const std::string refusal = session_->editRefusal(); !refusal.empty()) {
        conventions_.message(q(refusal));
        return;
    }
    // The count comes from the buffer before pasting, so the question and the read-out use the
    // same number.
    const int count = static_cast<int>(session_->copyBuffer().size());
    std::string prefix;
    if (conventions_.ask(QStringLiteral("%1件のデータを貼り付けますか").arg(count), Buttons::YesNo) == Answer::Yes) {
        session_->paste();
        prefix = std::to_string(count) + "件の　貼り付け ";
    }
    // The page is read again either way: the marks go.
    session_->load();
    rebuild();
    readOut(prefix, currentRow(), 0);
}

void CashBookWindow::deleteMarked() {
    if (const std::string refusal = session_->editRefusal(); !refusal.empty()) {
        conventions_.message(q(refusal));
        return;
    }
    // The count is taken before deleting, because deleteMarked reloads the page and the marks are
    // gone afterwards.
    const int count = session_->markCount();
    const QString question = QStringLiteral("選択された %1件のデータを 削除しますか\r※削除されたデータは　元に戻せなくなります").arg(count);
    if (conventions_.ask(question, Buttons::YesNo, QStringLiteral("削除確認")) != Answer::Yes) {
        readOut("", currentRow(), 0);
        return;
    }
    session_->deleteMarked();
    rebuild();
    readOut(std::to_string(count) + "件の　削除 ", currentRow(), 0);
}

// Printing needs an item and at least one entry on the page.
bool CashBookWindow::printEnabled() const { return session_->hasItem() && session_->page().entryCount() >= 1; }

void CashBookWindow::printLedger() {
    if (!printEnabled()) return;
    idle_ = false;
    // Idle again however the preview ends, a printout that could not be made included.
    struct Idle {
        bool& flag;
        ~Idle() { flag = true; }
    } idleAgain{idle_};
    const LedgerPage& page = session_->page();
    PrintRequest& request = program_.state.printRequest;
    // The shared request is reset before it is filled, so nothing from an earlier print is carried
    // over.
    request = PrintRequest{};
    request.kind = std::string(print_kinds::Ledger);
    request.table = ledgerPrintTable(page);
    request.texts = printTexts(session_->item().name, trim(periodText(page)));
    program_.open(WindowId::PrintPreview, this);
    // After the preview, the window title is read first, then the current row.
    readOut(windowTitle().toStdString() + " ", currentRow(), currentColumn());
}

void openCashBook(Program& program, QWidget* parent) {
    // The window lives on the stack for the length of exec, and its destructor detaches the
    // model's page as it goes.
    CashBookWindow window(program, parent);
    window.exec();
}

} // namespace tobira
