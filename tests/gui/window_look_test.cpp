// The look every window takes from the colour scheme and the zoom step, checked on what is
// drawn: each window in each scheme rendered, its texts measured against their backgrounds.

#include "accounts/account_items_window.h"
#include "accounts/initial_settings_window.h"
#include "accounts/opening_balances_window.h"
#include "backup/backup_window.h"
#include "cashbook/cash_book_window.h"
#include "cashbook/entry_form_window.h"
#include "cashbook/one_field_input_dialog.h"
#include "closing/business_records_window.h"
#include "closing/record_entry_dialogs.h"
#include "closing/settlement_window.h"
#include "closing/year_update_window.h"
#include "foundation/settings.h"
#include "gui_tests.h"
#include "help/help_window.h"
#include "reports/aggregation_list_window.h"
#include "reports/income_statement_window.h"
#include "shell/window_registry.h"
#include "store/entries.h"
#include "support/gui_support.h"
#include "ui/display_settings.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <cmath>
#include <functional>

namespace tobira::testing {

namespace {

// Turns an 8-bit channel into linear light: values up to 0.03928 scale by 1/12.92, larger ones
// follow the 2.4 power curve; 0 gives 0.0 and 255 gives 1.0.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weighs the three linear channels by how bright each looks, so full green adds 0.7152 but full
// blue only 0.0722; white gives 1.0 and black 0.0.
double luminance(QRgb rgb) {
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// Ratio of the lighter luminance to the darker, each raised by 0.05 so black never divides by
// zero, and the order of a and b does not matter. White against black gives 1.05 / 0.05 = 21 and
// equal colours give 1, so every result lies from 1 to 21.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text drawn in an area: the background is the area's commonest colour, the
// text the colour farthest from it (the core of a glyph's stem; its smoothed edges lie between).
double textContrast(const QImage& image, QRect area, QString* colours = nullptr) {
    // Clipping to the image keeps pixel() inside it when a caller's area reaches past the grabbed
    // widget; an area wholly outside leaves the counts empty and the result 1.0.
    area = area.intersected(image.rect());
    // Each colour is counted with its alpha forced to full, so one colour at two alphas is not
    // split into two keys.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    // The commonest colour becomes the background; with the strict comparison, a tie goes to
    // whichever colour the hash happens to list first.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // Starting at 1.0 with the ink equal to the background means a one-colour area reports 1.0.
    // Otherwise the colour with the highest ratio wins: black text on white with grey smoothed
    // edges gives 21, not the grey's lower ratio.
    double best = 1.0;
    QRgb ink = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (contrast(it.key(), background) > best) {
            best = contrast(it.key(), background);
            ink = it.key();
        }
    // Gives the two colours as hex names, ink first, for the failure message.
    if (colours) *colours = QColor(ink).name() + QStringLiteral(" on ") + QColor(background).name();
    return best;
}

// Searches classes 1 to kClassCount in order and returns the id of the first item with that exact
// name; 0 when no class holds it.
int itemId(Program& program, std::string_view name) {
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : program.store.accounts().classOf(c).items)
            if (item.name == name) return item.id;
    return 0;
}

// A year with entries on 5 March 2008 and the proprietor's records filled in.
void fillYear(GuiProgram& gui) {
    // The year is opened before the lookups, since itemId reads the accounts of the program's
    // store.
    openYears(gui.program, {2008});
    registerWindows(gui.program);
    Connection& db = gui.program.store.db();
    const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
    const int supplies = itemId(gui.program, "消耗品費");
    // A sale of 500 from cash to sales and supplies of 200 paid in cash, both dated 5 March 2008,
    // so the cash book and lists have rows to measure.
    insertEntry(db, {0, 20080305, cash, sales, 500, "売上"}, 20080301);
    insertEntry(db, {0, 20080305, supplies, cash, 200, "タオル"}, 20080301);
}

// One window under test: the name printed in failure messages and a factory that sets the program
// state the window reads and then builds it.
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(GuiProgram&)> make;
};

// Each factory runs on a program just filled by fillYear, so the state one case sets is not seen
// by the next.
std::vector<WindowCase> windowCases() {
    return {
        {"cash book", [](GuiProgram& gui) {
             gui.program.state.ledgerClass = 1;
             return std::make_unique<CashBookWindow>(gui.program);
         }},
        {"entry form", [](GuiProgram& gui) {
             // The entry form opens on the cash item for 5 March 2008, the day the entries fall
             // on.
             EntryFormRequest request;
             request.item = {1, itemId(gui.program, "現金"), "現金", true};
             request.date = 20080305;
             return std::make_unique<EntryFormWindow>(gui.program, request);
         }},
        {"initial settings", [](GuiProgram& gui) { return std::make_unique<InitialSettingsWindow>(gui.program); }},
        {"account items", [](GuiProgram& gui) { return std::make_unique<AccountItemsWindow>(gui.program); }},
        {"opening balances", [](GuiProgram& gui) { return std::make_unique<OpeningBalancesWindow>(gui.program); }},
        {"aggregation list", [](GuiProgram& gui) {
             gui.program.state.selectionNumber = 9;
             gui.program.state.transferText = "売上";
             return std::make_unique<AggregationListWindow>(gui.program);
         }},
        {"income statement", [](GuiProgram& gui) { return std::make_unique<IncomeStatementWindow>(gui.program); }},
        {"business settings", [](GuiProgram& gui) {
             // Only selectionNumber differs between this case and the next, so the same window
             // class is measured in both states that number gives.
             gui.program.state.selectionNumber = 1;
             return std::make_unique<BusinessRecordsWindow>(gui.program);
         }},
        {"dependants", [](GuiProgram& gui) {
             gui.program.state.selectionNumber = 2;
             return std::make_unique<BusinessRecordsWindow>(gui.program);
         }},
        {"dependant dialog", [](GuiProgram& gui) {
             return std::make_unique<DependantEntryDialog>(gui.program, DependantValues{"山田花子", "妻", 19800101, false});
         }},
        {"settlement", [](GuiProgram& gui) { return std::make_unique<SettlementWindow>(gui.program); }},
        {"year update", [](GuiProgram& gui) { return std::make_unique<YearUpdateWindow>(gui.program); }},
        {"date jump", [](GuiProgram& gui) {
             // The one-field dialog takes its mode and starting text from the state, so its field
             // has text to measure.
             gui.program.state.modeText = "年月日指定ジャンプ";
             gui.program.state.transferText = "20080305";
             return std::make_unique<OneFieldInputDialog>(gui.program);
         }},
        {"backup", [](GuiProgram& gui) { return std::make_unique<BackupWindow>(gui.program); }},
        {"help", [](GuiProgram& gui) { return std::make_unique<HelpWindow>(gui.program); }},
    };
}

// What fails in one window: each control whose text is too faint, and an unmarked focus.
QStringList unreadable(QWidget* window) {
    // One message per fault is collected, not just the first, so a failing scheme reports every
    // faint control at once.
    QStringList faults;
    // Each control is grabbed on its own and the area is in its own coordinates. Hidden controls
    // and areas under 4 pixels either way are skipped, as too little is drawn to tell text from
    // ground; under 4.5:1 the fault names both colours and the ratio to two decimals.
    auto check = [&](QWidget* widget, const QRect& area, const QString& what) {
        if (!widget->isVisible() || area.width() < 4 || area.height() < 4) return;
        QString colours;
        const double measured = textContrast(widget->grab().toImage(), area, &colours);
        if (measured < 4.5) faults << QStringLiteral("%1 %2 (%3:1)").arg(what, colours).arg(measured, 0, 'f', 2);
    };
    // Blank labels are skipped: with nothing drawn, their one colour would measure 1:1.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().trimmed().isEmpty()) check(label, label->rect(), QStringLiteral("label 「%1」").arg(label->text()));
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        // Line edits owned by a combo or spin box are measured through their owner below, not
        // twice.
        if (qobject_cast<QComboBox*>(field->parentWidget()) || qobject_cast<QAbstractSpinBox*>(field->parentWidget())) continue;
        // The 4-pixel inset keeps the frame out of the area, so its colour cannot be taken for the
        // text's.
        if (!field->text().isEmpty())
            check(field, field->rect().adjusted(4, 4, -4, -4), QStringLiteral("field 「%1」").arg(field->text()));
        // An unfocused field shows where it is: a frame against the window around it.
        if (field->isVisible() && !field->hasFocus()) {
            // Compares the pixel on the left edge at mid height with one 6 pixels in; under 3:1
            // the frame does not stand out from the inside.
            const QImage picture = field->grab().toImage();
            const QRgb edge = picture.pixel(0, picture.height() / 2), inside = picture.pixel(6, picture.height() / 2);
            if (contrast(edge, inside) < 3.0) faults << QStringLiteral("frameless field 「%1」").arg(field->accessibleName());
        }
    }
    // Cutting a strip as wide as the control is high off the right end leaves out the arrow part,
    // so only the current text is measured.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (!combo->currentText().isEmpty())
            check(combo, combo->rect().adjusted(4, 4, -combo->height(), -4), QStringLiteral("combo 「%1」").arg(combo->currentText()));
    // Spin boxes are checked whatever their text, cut the same way, and reported as dates.
    for (QAbstractSpinBox* spin : window->findChildren<QAbstractSpinBox*>())
        check(spin, spin->rect().adjusted(4, 4, -spin->height(), -4), QStringLiteral("date 「%1」").arg(spin->text()));
    // The focused button is skipped here, as its focus mark changes its look; focus is checked on
    // its own at the end.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (!button->hasFocus() && !button->text().isEmpty())
            check(button, button->rect().adjusted(4, 4, -4, -4), QStringLiteral("button 「%1」").arg(button->text()));
    // At most the first six rows of each visible table are measured. Hidden columns, empty cells
    // and the current and selected cells, drawn in highlight colours, are skipped; each cell is
    // cropped from the viewport's grab with a 2-pixel inset to leave out grid lines.
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisible()) continue;
        QAbstractItemModel* model = grid->model();
        for (int row = 0; row < std::min(model->rowCount(), 6); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (grid->isColumnHidden(column) || index == grid->currentIndex() ||
                    grid->selectionModel()->isSelected(index) || model->data(index).toString().trimmed().isEmpty())
                    continue;
                check(grid->viewport(), grid->visualRect(index).adjusted(2, 2, -2, -2),
                      QStringLiteral("cell 「%1」").arg(model->data(index).toString()));
            }
        // Each header section is measured from the header's grab, at its viewport position and
        // inset by 2 on every side.
        QHeaderView* header = grid->horizontalHeader();
        if (header->isVisible())
            for (int column = 0; column < model->columnCount(); ++column) {
                if (header->isSectionHidden(column) || model->headerData(column, Qt::Horizontal).toString().trimmed().isEmpty())
                    continue;
                check(header, QRect(header->sectionViewportPosition(column) + 2, 2, header->sectionSize(column) - 4, header->height() - 4),
                      QStringLiteral("header 「%1」").arg(model->headerData(column, Qt::Horizontal).toString()));
            }
    }
    // Lists follow the table rules with one column; a combo box's pop-up list is left out.
    for (QListView* list : window->findChildren<QListView*>()) {
        if (!list->isVisible() || qobject_cast<QComboBox*>(list->parentWidget())) continue;
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < std::min(model->rowCount(), 6); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index == list->currentIndex() || list->selectionModel()->isSelected(index)) continue;
            check(list->viewport(), list->visualRect(index).adjusted(2, 2, -2, -2),
                  QStringLiteral("list item 「%1」").arg(model->data(index).toString()));
        }
    }
    // The focused control is marked: drawn otherwise than without the focus, strongly.
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window) {
        // The focused control is grabbed with its focus and again without, then given the focus
        // back so the window is left as it was. Only the area both pictures share is compared, and
        // the strongest pixel difference must reach 3:1.
        const QImage marked = focused->grab().toImage();
        focused->clearFocus();
        const QImage plain = focused->grab().toImage();
        focused->setFocus();
        double strongest = 1.0;
        for (int y = 0; y < std::min(marked.height(), plain.height()); ++y)
            for (int x = 0; x < std::min(marked.width(), plain.width()); ++x)
                strongest = std::max(strongest, contrast(marked.pixel(x, y), plain.pixel(x, y)));
        if (strongest < 3.0)
            faults << QStringLiteral("focus on %1 unmarked").arg(QString::fromLatin1(focused->metaObject()->className()));
    }
    return faults;
}

} // namespace

// Checks every window in every scheme, a scheme switched in an open window, column widths at each
// zoom step, and the opening-balance headers.
class WindowLookTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowIsReadableInEveryScheme() {
        for (const WindowCase& windowCase : windowCases()) {
            for (int scheme = 1; scheme <= kColourSchemes; ++scheme) {
                // A new program for each window and scheme, so one run's settings and entries
                // cannot colour the next.
                GuiProgram gui(20080305);
                fillYear(gui);
                // The scheme is stored in the settings and set on the state before the window is
                // built, so it draws with that scheme from its first paint.
                writeSetting(gui.program.zuzadIni(), zuzad::ColourScheme, std::to_string(scheme));
                gui.program.state.setColourScheme(scheme);
                std::unique_ptr<QWidget> window = windowCase.make(gui);
                // A fixed 1000 by 700 size gives every run the same layout.
                window->resize(1000, 700);
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window.get()));
                settleAnnouncements();
                const QStringList faults = unreadable(window.get());
                // The message names the window, the scheme's menu caption and every fault, joined
                // by commas.
                QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 in %2: %3")
                                                          .arg(QString::fromLatin1(windowCase.name),
                                                               QString::fromStdString(schemeMenuCaption(scheme)),
                                                               faults.join(QStringLiteral(", ")))));
                // A yes is readied on the prompter before the close, for any question closing
                // asks.
                gui.prompter.expect(Answer::Yes);
                window->close();
            }
        }
    }

    // Switches the scheme through the open window's color1, color2 and further actions; each must
    // set the state's scheme and leave the whole window readable without reopening it.
    void aSchemeChosenInAnOpenCashBookRepaintsTheWholeWindow() {
        GuiProgram gui(20080305);
        fillYear(gui);
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        // Focus on the grid gives unreadable's focus check a control to test.
        book.grid()->setFocus();
        for (int scheme = 1; scheme <= kColourSchemes; ++scheme) {
            book.action(QStringLiteral("color%1").arg(scheme))->trigger();
            QCOMPARE(gui.program.state.colourScheme, scheme);
            // The short wait lets the repaint happen before the controls are grabbed.
            QTest::qWait(20);
            const QStringList faults = unreadable(&book);
            QVERIFY2(faults.isEmpty(), qPrintable(QString::fromStdString(schemeMenuCaption(scheme)) + QStringLiteral(": ") +
                                                  faults.join(QStringLiteral(", "))));
        }
    }

    // Steps through every zoom step with the kakudai actions; at each step where all columns fit,
    // every line of every single-column cell must fit its column with 6 pixels to spare.
    void everyCashBookColumnFitsItsWidestTextAtEveryZoomStep() {
        GuiProgram gui(20080305);
        fillYear(gui);
        gui.program.state.ledgerClass = 1;
        {
            // The user once dragged a column at 通常画面: widths are stored for that step only.
            CashBookWindow first(gui.program);
            first.show();
            QVERIFY(QTest::qWaitForWindowActive(&first));
            // Widening column 0 by 10 pixels gives the stored widths something that differs from
            // the default.
            first.grid()->horizontalHeader()->resizeSection(0, first.grid()->columnWidth(0) + 10);
            QTest::qWait(400);
            first.close();
        }
        // The second window is built after the first is closed, so it opens with whatever the
        // first left stored.
        CashBookWindow book(gui.program);
        book.show();
        QVERIFY(QTest::qWaitForWindowActive(&book));
        // A 3000 by 900 window leaves room for the columns, so few steps are skipped by the fit
        // test below.
        book.resize(3000, 900);
        book.grid()->setFocus();
        for (int step = 1; step <= kZoomSteps; ++step) {
            book.action(QStringLiteral("kakudai%1").arg(step))->trigger();
            QCOMPARE(gui.program.state.zoomStep, step);
            // The metrics are taken after each step, from the grid's font, which the zoom changes.
            const QFontMetrics metrics(book.grid()->font());
            QAbstractItemModel* model = book.grid()->model();
            int total = 0;
            for (int column = 0; column < model->columnCount(); ++column) total += book.grid()->columnWidth(column);
            // The window has room for every column: none is cut.
            if (total > book.grid()->viewport()->width()) continue;
            for (int column = 0; column < model->columnCount(); ++column)
                for (int row = 0; row < model->rowCount(); ++row) {
                    // A carried-forward or totals label spans several columns.
                    if (book.grid()->columnSpan(row, column) > 1) continue;
                    // A cell of several lines is measured line by line. The message labels the
                    // step with step - 1, so the first step shows as 拡大0.
                    for (const QString& line : model->data(model->index(row, column)).toString().split(QLatin1Char('\n')))
                        QVERIFY2(metrics.horizontalAdvance(line) + 6 <= book.grid()->columnWidth(column),
                                 qPrintable(QStringLiteral("拡大%1: 「%2」 in column %3 (%4 of %5)")
                                                .arg(step - 1)
                                                .arg(line)
                                                .arg(column)
                                                .arg(metrics.horizontalAdvance(line))
                                                .arg(book.grid()->columnWidth(column))));
                }
        }
    }

    // The debit and credit amount columns must be equally wide and drawn differently, each with
    // readable text, while each keeps its own header word in the model.
    void openingBalancesShowOneHeaderOverBothAmountColumns() {
        GuiProgram gui(20080305);
        fillYear(gui);
        OpeningBalancesWindow window(gui.program);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QHeaderView* header = window.grid()->horizontalHeader();
        // One grab of the whole header; section crops out one column's picture inset by 2 on every
        // side, as in unreadable.
        const QImage picture = header->grab().toImage();
        auto section = [&](int column) {
            return picture.copy(header->sectionViewportPosition(column) + 2, 2, header->sectionSize(column) - 4,
                                header->height() - 4);
        };
        // Equal widths make the two crops the same size, so the inequality below compares
        // drawings, not sizes.
        QCOMPARE(header->sectionSize(kBalanceDebit), header->sectionSize(kBalanceCredit));
        // Twice the same word would draw the two sections alike; one word over both cuts it in two.
        QVERIFY(section(kBalanceDebit) != section(kBalanceCredit));
        QVERIFY(textContrast(picture, QRect(header->sectionViewportPosition(kBalanceDebit), 0,
                                            header->sectionSize(kBalanceDebit), header->height())) >= 4.5);
        QVERIFY(textContrast(picture, QRect(header->sectionViewportPosition(kBalanceCredit), 0,
                                            header->sectionSize(kBalanceCredit), header->height())) >= 4.5);
        // What is spoken stays the word of each column.
        QCOMPARE(window.grid()->model()->headerData(kBalanceCredit, Qt::Horizontal).toString(), QStringLiteral("期首残高"));
    }
};

// Registers the class under its name with the GUI test runner.
static RegisterGuiTest<WindowLookTest> registerWindowLookTest("WindowLookTest");

} // namespace tobira::testing

#include "window_look_test.moc"
