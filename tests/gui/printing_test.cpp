// The print preview and the printouts as they reach paper: the preview's buttons, keys, words
// and display colours; printing and PDF files checked with poppler's tools; the windows that
// print; the form images against their layout file.
#include "cashbook/cash_book_window.h"
#include "cashbook/ledger_readout.h"
#include "closing/settlement_window.h"
#include "foundation/settings.h"
#include "gui_tests.h"
#include "help/help_window.h"
#include "printing/form_facsimile.h"
#include "printing/form_printout.h"
#include "printing/jpeg_image.h"
#include "printing/pdf_file_dialog.h"
#include "printing/print_preview_window.h"
#include "printing/qt_page_canvas.h"
#include "printing/recording_canvas.h"
#include "reports/aggregation_list_window.h"
#include "reports/income_statement_window.h"
#include "shell/window_registry.h"
#include "store/entries.h"
#include "support/gui_support.h"
#include "support/pdf_tools.h"
#include "support/print_fixture.h"
#include "ui/qt_translations.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <cmath>

namespace tobira::testing {

namespace {

// The shipped lambda captures the program by reference, so the context must not outlive it.
PrintContext contextOf(Program& program) {
    PrintContext context;
    context.tradeName = program.state.tradeName;
    context.today = todayDateInt();
    // Resolves shipped file names through the program's paths at the moment a printout asks for
    // them.
    context.shipped = [&program](std::string_view name) { return program.paths.shipped(name); };
    return context;
}

// A preview of the request, shown and active, its opening words spoken. Printing goes to a PDF
// file through the scripted print dialog.
struct OpenPreview {
    // The trade name is set before the printout is made, because the context copies it; the
    // request is moved into program state and the printout is built from that copy.
    OpenPreview(GuiProgram& gui, PrintRequest request) : gui(gui) {
        gui.program.state.tradeName = "とびら治療院";
        gui.program.state.printRequest = std::move(request);
        window = std::make_unique<PrintPreviewWindow>(
            gui.program, makePrintout(gui.program.state.printRequest, contextOf(gui.program)));
        // Stands in for the print dialog: it records the page count and the preset range in
        // offered, cancels when no answer is set, and otherwise prints the chosen pages into
        // printed.pdf.
        window->setPrinterChoice([this](QPrinter& printer, int pageCount, int& from, int& to) {
            offered = {pageCount, from, to};
            // Returning false is a cancel, which the tests expect to be spoken as 印刷を取り消しました.
            if (!printerAnswer) return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(printed().string()));
            // Overwrites the preset range with the scripted one, which the window then prints.
            from = printerAnswer->first;
            to = printerAnswer->second;
            return true;
        });
        window->show();
        (void)QTest::qWaitForWindowActive(window.get());
        // Lets the opening announcement finish, so a test's first speech check reads the words
        // spoken on opening.
        settleAnnouncements();
    }
    std::string spoken() { return spokenAfterDelay(gui.speech); }
    // The offscreen platform does not give the window back its activation when a dialog it
    // opened closes, as a desktop does.
    bool backFromDialog() {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
    // The scripted dialog always writes to this one path, so a later print replaces an earlier
    // file.
    std::filesystem::path printed() const { return gui.home / "printed.pdf"; }
    QWidget* focus() const { return QApplication::focusWidget(); }

    GuiProgram& gui;
    std::unique_ptr<PrintPreviewWindow> window;
    // What the print dialog was shown with: page count, from, to.
    std::array<int, 3> offered{};
    // The pages the scripted dialog chooses; none cancels it.
    std::optional<std::pair<int, int>> printerAnswer;
};

// The number of entries sets the page count: 50 give three pages, 30 give two.
PrintRequest ledgerRequest(int entries) {
    return tableRequest("元帳", ledgerGrid(entries, true, false), "現金,2008年 3月度");
}

// The darkest grey in a square of the picture around a page point (tenths of a millimetre).
int darkestNear(const QImage& page, double scale, double x, double y, int radius) {
    // Starting at 255 lets a square clipped wholly off the image read as white. The scale turns
    // tenths of a millimetre into pixels, dpi/254: at 50 dpi the point 195,375 lands on pixel
    // 38,74. Each pixel is read as one byte of its scan line, so the image must hold one byte of
    // grey per pixel.
    int darkest = 255;
    const int cx = static_cast<int>(std::lround(x * scale)), cy = static_cast<int>(std::lround(y * scale));
    for (int py = std::max(0, cy - radius); py <= std::min(page.height() - 1, cy + radius); ++py)
        for (int px = std::max(0, cx - radius); px <= std::min(page.width() - 1, cx + radius); ++px)
            darkest = std::min<int>(darkest, page.constScanLine(py)[px]);
    return darkest;
}

// The darkest and lightest grey in a box of the page (tenths of a millimetre).
std::pair<int, int> greysIn(const QImage& page, double scale, double x1, double y1, double x2, double y2) {
    // A box lying wholly outside the image gives 255 and 0, so a "darkest below" check fails and a
    // "darkest above" check passes.
    int darkest = 255, lightest = 0;
    const int top = std::max(0, static_cast<int>(std::lround(y1 * scale)));
    const int bottom = std::min(page.height() - 1, static_cast<int>(std::lround(y2 * scale)));
    const int left = std::max(0, static_cast<int>(std::lround(x1 * scale)));
    const int right = std::min(page.width() - 1, static_cast<int>(std::lround(x2 * scale)));
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px) {
            darkest = std::min<int>(darkest, page.constScanLine(py)[px]);
            lightest = std::max<int>(lightest, page.constScanLine(py)[px]);
        }
    return {darkest, lightest};
}

// Where a text's ink lies: its measured width placed in the box by its alignment.
QRectF inkOf(const DrawCall& text) {
    // The width is measured in the page font; the height is the font height, not a measured one.
    const double width = QFontMetricsF(pageFont(text.font)).horizontalAdvance(QString::fromStdString(text.text));
    double x = text.x;
    // Centre adds half the spare width and Right adds all of it: in a box 400 wide, text 100 wide
    // starts 150 in when centred and 300 in when right-aligned.
    if (text.align == TextAlign::Centre) x += (text.width - width) / 2;
    else if (text.align == TextAlign::Right) x += text.width - width;
    return QRectF(x, text.y, width, text.font.height);
}

// Searches every class from 1 to kClassCount and returns the first item with that name, or 0 when
// none has it.
int itemId(Program& program, std::string_view name) {
    for (int c = 1; c <= kClassCount; ++c)
        for (const KamokuType& item : program.store.accounts().classOf(c).items)
            if (item.name == name) return item.id;
    return 0;
}

} // namespace

class PrintPreviewTest : public QObject {
    Q_OBJECT
private slots:
    // A one-page statement: the opening speech is the window name followed by the focused print
    // button, and neither page button is enabled.
    void aOnePagePrintoutOpensOnPrintWithThePageButtonsOff() {
        GuiProgram gui;
        OpenPreview preview(gui, tableRequest("収支計算書", statementGrid(), ",2008年 1月～2008年12月"));
        PrintPreviewWindow& window = *preview.window;
        QCOMPARE(gui.speech.lastSpoken(), std::string("印刷プレビュー印刷の　確認"));
        QCOMPARE(preview.focus(), window.printButton());
        QCOMPARE(window.windowTitle(), QStringLiteral("収支計算書の印刷　1/1ページ - とびらの白色申告"));
        QVERIFY(!window.nextButton()->isEnabled());
        QVERIFY(!window.previousButton()->isEnabled());
        QVERIFY(window.statusText().startsWith(QStringLiteral("1 / 1ページ")));
        // Tab goes round the buttons that are tab stops and enabled; the title is said once.
        press(Qt::Key_Tab);
        // Disabled page buttons are skipped, so Tab goes from 印刷 to PDF保存 to 終了 and back to 印刷.
        QCOMPARE(preview.focus(), window.pdfButton());
        QCOMPARE(preview.spoken(), std::string("PDF保存の　確認"));
        press(Qt::Key_Tab);
        QCOMPARE(preview.focus(), window.exitButton());
        QCOMPARE(preview.spoken(), std::string("終了の　確認"));
        press(Qt::Key_Tab);
        QCOMPARE(preview.spoken(), std::string("印刷の　確認"));
        // The zoom buttons take no focus, which is why Tab never lands on them.
        QCOMPARE(window.zoomInButton()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(window.zoomOutButton()->focusPolicy(), Qt::NoFocus);
        QVERIFY(!window.nextButton()->isEnabled());
        // Enter on 終了 closes.
        press(Qt::Key_Tab, Qt::ShiftModifier);
        // Shift+Tab from 印刷 goes back to 終了, and Enter there closes the preview.
        press(Qt::Key_Return);
        QVERIFY(!window.isVisible());
    }

    void pageMovesAnnounceThePageOfTheCount() {
        GuiProgram gui;
        // Fifty ledger entries fill three pages, so 次ページ starts enabled and 前ページ disabled.
        OpenPreview preview(gui, ledgerRequest(50));
        PrintPreviewWindow& window = *preview.window;
        QCOMPARE(window.printout().pageCount(), 3);
        QVERIFY(window.nextButton()->isEnabled());
        QVERIFY(!window.previousButton()->isEnabled());
        // The view lays out the page shown and no other: long printouts open at once.
        QCOMPARE(window.pageView()->pageCount(), 1);
        const QImage firstPage = window.pageView()->grab().toImage();
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        // With 次ページ enabled it follows PDF保存 in the tab order, two Tabs from 印刷.
        QCOMPARE(preview.focus(), window.nextButton());
        press(Qt::Key_Return);
        // A page move says only the page of the count while the focus stays where it is.
        QCOMPARE(preview.spoken(), std::string("2ページ分の3ページ"));
        QCOMPARE(window.currentPage(), 2);
        QVERIFY(window.pageView()->grab().toImage() != firstPage);
        QVERIFY(window.previousButton()->isEnabled());
        QCOMPARE(window.windowTitle(), QStringLiteral("現金印刷 2/3ページ - とびらの白色申告"));
        // Space presses the focused button just as Return does.
        press(Qt::Key_Space);
        // The last page: 次ページ goes off, the focus goes to 前ページ and is said with the page.
        QCOMPARE(preview.spoken(), std::string("3ページ分の3ページ 前ページの　確認"));
        QCOMPARE(window.currentPage(), 3);
        QVERIFY(!window.nextButton()->isEnabled());
        QCOMPARE(preview.focus(), window.previousButton());
        // Clicking the disabled 次ページ leaves the page at 3.
        window.nextButton()->click();
        QCOMPARE(window.currentPage(), 3);
        press(Qt::Key_Return);
        QCOMPARE(preview.spoken(), std::string("2ページ分の3ページ"));
        press(Qt::Key_Return);
        QCOMPARE(preview.spoken(), std::string("1ページ分の3ページ 次ページの　確認"));
        QVERIFY(!window.previousButton()->isEnabled());
        QCOMPARE(preview.focus(), window.nextButton());
        QVERIFY(window.statusText().startsWith(QStringLiteral("1 / 3ページ")));
        // Back on page 1, the view draws the same picture as when it opened.
        QCOMPARE(window.pageView()->grab().toImage(), firstPage);
    }

    void arrowKeysNeitherMoveTheFocusNorScrollThePage() {
        GuiProgram gui;
        OpenPreview preview(gui, ledgerRequest(30));
        PrintPreviewWindow& window = *preview.window;
        // Zoomed in, the page could scroll every way.
        for (int i = 0; i < 4; ++i) window.zoomInButton()->click();
        // Each zoom step is spoken with words beginning "拡大 ".
        QCOMPARE(preview.spoken().rfind("拡大 ", 0), 0u);
        auto* view = window.pageView()->findChild<QGraphicsView*>();
        QVERIFY(view != nullptr);
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        // Scrolls to the middle, so any arrow key that scrolled would change a value in some
        // direction.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
        const int vertical = view->verticalScrollBar()->value(), horizontal = view->horizontalScrollBar()->value();
        // Checked both on a button that prints and on a page button, since a page button could
        // take arrows as page moves.
        for (QWidget* focus : {static_cast<QWidget*>(window.printButton()), static_cast<QWidget*>(window.nextButton())}) {
            focus->setFocus();
            // The short wait lets the focus change take effect before speech is cleared, so its
            // announcement is not counted against the arrow keys.
            QTest::qWait(20);
            gui.speech.clear();
            for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) press(key);
            QCOMPARE(preview.focus(), focus);
            QCOMPARE(view->verticalScrollBar()->value(), vertical);
            QCOMPARE(view->horizontalScrollBar()->value(), horizontal);
            QCOMPARE(window.currentPage(), 1);
            // Arrow keys say nothing at all.
            QVERIFY(gui.speech.spoken().empty());
        }
        // The page view itself never takes the focus.
        QCOMPARE(view->focusPolicy(), Qt::NoFocus);
        // Home shows the whole page again.
        press(Qt::Key_Home);
        QCOMPARE(preview.spoken(), std::string("全体表示"));
        // Home returns the view to fitting the whole page, spoken as 全体表示.
        QCOMPARE(window.pageView()->zoomMode(), QPrintPreviewWidget::FitInView);
    }

    void theInvertedDisplayIsKeptAndNeverReachesPaper() {
        GuiProgram gui;
        {
            // The first preview lives only in this block, so the colour choice must reach the next
            // one through the settings file.
            OpenPreview preview(gui, ledgerRequest(3));
            PrintPreviewWindow& window = *preview.window;
            QVERIFY(!window.inverted());
            QVERIFY(window.action(QStringLiteral("normalColours"))->isChecked());
            QVERIFY(window.colourMenu()->menuAction()->isVisible());
            // The shown page is drawn white at its corner in normal colours and black once
            // inverted.
            QCOMPARE(window.renderShownPage(210).pixelColor(5, 5), QColor(Qt::white));
            window.action(QStringLiteral("invertedColours"))->trigger();
            QCOMPARE(preview.spoken(), std::string("白黒反転"));
            QVERIFY(window.action(QStringLiteral("invertedColours"))->isChecked());
            // The choice is written to the settings at once, as 反転.
            QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::PrintColours), std::string("反転"));
            QCOMPARE(window.renderShownPage(210).pixelColor(5, 5), QColor(Qt::black));
        }
        // The next preview opens inverted; printing it still puts black on white paper.
        OpenPreview preview(gui, ledgerRequest(30));
        PrintPreviewWindow& window = *preview.window;
        QVERIFY(window.inverted());
        QVERIFY(window.action(QStringLiteral("invertedColours"))->isChecked());
        // The centre of the view is dark because the inverted setting was read on opening.
        QVERIFY(window.pageView()->grab().toImage().pixelColor(window.pageView()->width() / 2, window.pageView()->height() / 2).lightness() < 60);
        preview.printerAnswer = std::make_pair(1, 2);
        press(Qt::Key_Return);
        // Thirty entries give two pages; opened on page 1, the dialog is preset to print page 1 to
        // 1.
        QCOMPARE(preview.offered, (std::array<int, 3>{2, 1, 1}));
        QCOMPARE(preview.spoken(), std::string("1ページから2ページまでを印刷しました"));
        QCOMPARE(pdfPageCount(preview.printed()), 2);
        const std::vector<QImage> pages = pdfPages(preview.printed(), 50);
        QCOMPARE(pages.size(), size_t{2});
        // At 50 dpi the printed corner is white and ink near the point 195,375 is dark, so
        // inversion did not reach the PDF.
        QCOMPARE(pages[0].pixelColor(5, 5), QColor(Qt::white));
        QVERIFY(darkestNear(pages[0], 50 / 254.0, 195, 375, 2) < 128);
        // Back to normal, written down again.
        window.action(QStringLiteral("normalColours"))->trigger();
        // Choosing normal writes 白黒 back to the same setting.
        QCOMPARE(readSetting(gui.program.zuzadIni(), zuzad::PrintColours), std::string("白黒"));
        QVERIFY(!window.inverted());
    }

    void printingTakesTheChosenRangeAndACancelPrintsNothing() {
        GuiProgram gui;
        OpenPreview preview(gui, ledgerRequest(50));
        // On page 2 the dialog is preset to page 2.
        preview.window->nextButton()->setFocus();
        // The wait lets the focus change settle before Return is pressed.
        QTest::qWait(20);
        press(Qt::Key_Return);
        preview.window->printButton()->setFocus();
        QTest::qWait(20);
        press(Qt::Key_Return);
        // Three pages, and the dialog is preset to the current page, 2 to 2.
        QCOMPARE(preview.offered, (std::array<int, 3>{3, 2, 2}));
        QCOMPARE(preview.spoken(), std::string("印刷を取り消しました"));
        // A cancel writes no file at all.
        QVERIFY(!std::filesystem::exists(preview.printed()));
        preview.printerAnswer = std::make_pair(2, 3);
        // The menu action prints just as the button does.
        preview.window->action(QStringLiteral("print"))->trigger();
        QCOMPARE(preview.spoken(), std::string("2ページから3ページまでを印刷しました"));
        QCOMPARE(pdfPageCount(preview.printed()), 2);
        // Pages 2 to 3 were printed, so the text of the last page is in the file.
        QVERIFY(runTool(QStringLiteral("pdftotext"), {QString::fromStdString(preview.printed().string()), QStringLiteral("-")})
                    .contains(QStringLiteral("ページ3")));
    }

    void savingAsPdfAsksForTheFileAndSaysWhereItWent() {
        // The program's date, 20080315, makes up the suggested file name along with the ledger's
        // first text.
        GuiProgram gui(20080315);
        OpenPreview preview(gui, ledgerRequest(30));
        const std::filesystem::path suggested = gui.home / "現金_20080315.pdf";
        QString offered;
        std::string heard;
        // Checked after the dialog has closed: a failed check inside would leave it open.
        whenModal<PdfFileDialog>([&](PdfFileDialog* dialog) {
            offered = dialog->field()->text();
            heard = spokenAfterDelay(gui.speech);
            press(Qt::Key_Return);
        });
        press(Qt::Key_Tab);
        QCOMPARE(preview.focus(), preview.window->pdfButton());
        press(Qt::Key_Return);
        QCOMPARE(offered, QString::fromStdString(suggested.string()));
        // The dialog's opening words end with the suggested path.
        QCOMPARE(heard, "保存するPDFファイルの　文字入力 " + suggested.string());
        QCOMPARE(preview.spoken(), "PDFファイルを保存しました " + suggested.string());
        QCOMPARE(pdfPageCount(suggested), 2);
        // The status line also shows where the file went.
        QVERIFY(preview.window->statusText().contains(QString::fromStdString(suggested.string())));

        // The same name again: asked before it is replaced; No keeps the file.
        const auto written = std::filesystem::last_write_time(suggested);
        // Back from the dialog, the focus is on the button again.
        QVERIFY(preview.backFromDialog());
        QCOMPARE(preview.focus(), preview.window->pdfButton());
        // The answer is queued before the overwrite question comes up.
        gui.prompter.expect(Answer::No);
        whenModal<PdfFileDialog>([](PdfFileDialog*) { press(Qt::Key_Return); });
        press(Qt::Key_Return);
        // The question puts the path first and the words on a new line after \r\n.
        QCOMPARE(gui.prompter.lastText(), QString::fromStdString(suggested.string()) + QStringLiteral("\r\nはすでにあります。上書きしますか"));
        QCOMPARE(preview.spoken(), std::string("保存を取り消しました"));
        QCOMPARE(std::filesystem::last_write_time(suggested), written);
        QVERIFY(preview.backFromDialog());

        // A bare name goes to the home folder and gets its extension; a missing folder is said.
        whenModal<PdfFileDialog>([](PdfFileDialog* dialog) {
            // Japanese comes through the input method, not as key presses.
            dialog->field()->setText(QStringLiteral("控え"));
            press(Qt::Key_Return);
        });
        // A bare name is saved in the home folder with .pdf added.
        press(Qt::Key_Return);
        QVERIFY(std::filesystem::exists(gui.home / "控え.pdf"));
        QVERIFY(preview.backFromDialog());
        whenModal<PdfFileDialog>([&](PdfFileDialog* dialog) {
            dialog->field()->setText(QString::fromStdString((gui.home / "ない" / "a.pdf").string()));
            press(Qt::Key_Return);
        });
        press(Qt::Key_Return);
        // A folder that does not exist is reported and nothing is saved.
        QVERIFY(gui.prompter.lastText().startsWith(QStringLiteral("保存先のフォルダがありません。")));
        QVERIFY(preview.backFromDialog());
        // Esc in the dialog saves nothing.
        bool selected = true;
        whenModal<PdfFileDialog>([&](PdfFileDialog* dialog) {
            // Read before Esc, so the dialog is still open when its field is checked.
            selected = dialog->field()->hasSelectedText();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        QCOMPARE(preview.spoken(), std::string("保存を取り消しました"));
        // The name is not selected, so typing adds to it rather than replacing it.
        QVERIFY(!selected);
        QVERIFY(preview.window->isVisible());
        // After every save and cancel, no file in the home folder has ".part" in its name.
        for (const auto& entry : std::filesystem::directory_iterator(gui.home.path()))
            QVERIFY2(entry.path().string().find(".part") == std::string::npos, entry.path().c_str());
    }

    void escAndHelpStopTheSpeechFirst() {
        GuiProgram gui;
        // Registering the windows lets F1 open the help window.
        registerWindows(gui.program);
        OpenPreview preview(gui, ledgerRequest(3));
        gui.speech.clear();
        // The handler closes the help window as soon as it is modal, so F1 returns to the preview.
        auto helped = whenModal<HelpWindow>([](HelpWindow* help) { help->close(); });
        press(Qt::Key_F1);
        QVERIFY(*helped);
        // The first speech event after F1 stops what was being said.
        QCOMPARE(gui.speech.events().front().kind, SpeechEvent::Stop);
        QVERIFY(preview.window->isVisible());
        gui.speech.clear();
        press(Qt::Key_Escape);
        // Esc closes the preview, and stopping the speech again comes first.
        QVERIFY(!preview.window->isVisible());
        QCOMPARE(gui.speech.events().front().kind, SpeechEvent::Stop);
    }

    void theSettlementPreviewHasNoDisplayColours() {
        GuiProgram gui;
        // Inverted is chosen in the settings before the preview opens, to show a form ignores it.
        writeSetting(gui.program.zuzadIni(), zuzad::PrintColours, "反転");
        OpenPreview preview(gui, formRequest(shippedFormLayout(), 2, fullFormValues()));
        PrintPreviewWindow& window = *preview.window;
        // Form previews hide the colour menu altogether.
        QVERIFY(!window.colourMenu()->menuAction()->isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("決算_裏の印刷 1/2ページ - とびらの白色申告"));
        QVERIFY(window.nextButton()->isEnabled());
        // The form's own white paper, whatever the display setting.
        QVERIFY(window.renderShownPage(297).pixelColor(5, 5).lightness() > 240);
        window.nextButton()->setFocus();
        QTest::qWait(20);
        press(Qt::Key_Return);
        QCOMPARE(window.windowTitle(), QStringLiteral("決算_裏の印刷 2/2ページ - とびらの白色申告"));
        // Two pages: on page 2 the focus moves to 前ページ and is said after the page words.
        QCOMPARE(preview.spoken(), std::string("2ページ分の2ページ 前ページの　確認"));
    }

    void aPageButtonThatGoesOffHandsTheFocusToTheOther() {
        // Every settlement side is two pages: Enter on 次ページ and Enter again must page back,
        // never land on 終了 and close the preview. A screen reader says the new focus itself.
        for (const bool screenReader : {false, true}) {
            // A new program each round, so one round's speech cannot reach the next.
            GuiProgram gui;
            gui.voice.setScreenReaderActive(screenReader);
            OpenPreview preview(gui, formRequest(shippedFormLayout(), 1, fullFormValues()));
            PrintPreviewWindow& window = *preview.window;
            QCOMPARE(window.printout().pageCount(), 2);
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            QCOMPARE(preview.focus(), window.nextButton());
            // With a screen reader active, the preview leaves the focus words out and says only
            // the page.
            const std::string focusWords = screenReader ? "" : " 前ページの　確認";
            const std::string backWords = screenReader ? "" : " 次ページの　確認";
            for (int round = 0; round < 2; ++round) {
                settleAnnouncements();
                gui.speech.clear();
                // Round 0 uses Return and round 1 Space, so both keys hand the focus on.
                press(round == 0 ? Qt::Key_Return : Qt::Key_Space);
                QCOMPARE(window.currentPage(), 2);
                QCOMPARE(preview.focus(), window.previousButton());
                settleAnnouncements();
                // Heard once, whole: no focus sentence of its own before or after.
                QCOMPARE(gui.speech.spoken(),
                         std::vector<std::string>{"2ページ分の2ページ" + focusWords});
                gui.speech.clear();
                press(round == 0 ? Qt::Key_Return : Qt::Key_Space);
                QCOMPARE(window.currentPage(), 1);
                QCOMPARE(preview.focus(), window.nextButton());
                settleAnnouncements();
                QCOMPARE(gui.speech.spoken(),
                         std::vector<std::string>{"1ページ分の2ページ" + backWords});
                QVERIFY(window.isVisible());
            }
            QVERIFY(!window.previousButton()->isEnabled());
            QVERIFY(window.nextButton()->isEnabled());
        }
    }

    void thePrintDialogIsJapaneseAndNamesItsFileWithoutASlash() {
        // Without the translations installed, Qt's own texts stay English and the checks below
        // cannot pass.
        QVERIFY2(installQtTranslations(),
                 "qt6-translations-l10n must be installed: scripts/deps.sh");
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // A stock button box shows whether the translations were loaded into this process.
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        GuiProgram gui(20080315);
        gui.program.state.tradeName = "とびら治療院";
        gui.program.state.printRequest = ledgerRequest(50);
        // The platform's own print dialog, as a user meets it.
        PrintPreviewWindow window(
            gui.program, makePrintout(gui.program.state.printRequest, contextOf(gui.program)));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.nextButton()->setFocus();
        QTest::qWait(20);
        press(Qt::Key_Return);
        QCOMPARE(window.windowTitle(), QStringLiteral("現金印刷 2/3ページ - とびらの白色申告"));
        window.printButton()->setFocus();
        QTest::qWait(20);
        QString docName;
        QStringList buttons;
        // The handler copies the document name and every push button's text, then presses Esc.
        auto shown = whenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            docName = dialog->printer()->docName();
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                buttons << button->text();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        QVERIFY(*shown);
        // The name PDF保存 offers, which the dialog takes for printing to a file.
        QCOMPARE(docName, QStringLiteral("現金_20080315.pdf"));
        QVERIFY2(buttons.contains(QStringLiteral("キャンセル")),
                 qPrintable(buttons.join(QLatin1Char(','))));
        // No button is left untranslated.
        QVERIFY2(!buttons.contains(QStringLiteral("Cancel")) &&
                     !buttons.contains(QStringLiteral("&Cancel")),
                 qPrintable(buttons.join(QLatin1Char(','))));
        // Esc in the real dialog counts as a cancel, just as with the scripted one.
        QCOMPARE(spokenAfterDelay(gui.speech), std::string("印刷を取り消しました"));
        QVERIFY(window.isVisible());
    }

    void aFormThatCannotBeMadeIsReportedAndNothingOpens() {
        GuiProgram gui;
        std::string layout = readFileBytes(shippedFormFolder() / "format.ini");
        // Replaces the first "T=460" with "T=4-6", five characters for five, so one field gets a
        // position that cannot be read.
        layout.replace(layout.find("T=460"), 5, "T=4-6");
        // The copy in the home folder is where the preview reads the layout, as the reported path
        // shows.
        writeBytes(gui.home / "印刷画像/1/format.ini", layout);
        gui.program.state.printRequest = formRequest(shippedFormLayout(), 1, fullFormValues());
        try {
            // Opening must throw instead of showing a window.
            openPrintPreview(gui.program, nullptr);
            QFAIL("the preview opened");
        } catch (const PrintError& e) {
            const QString what = QString::fromUtf8(e.what());
            // The error names the field and its bad value, and also the file.
            QVERIFY2(what.contains(QStringLiteral("(金額欄1)の「T=4-6」")), qPrintable(what));
            QVERIFY2(what.contains(QString::fromStdString((gui.home / "印刷画像/1/format.ini").string())), qPrintable(what));
        }
        // No modal window is left behind after the failure.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

class PrintingWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void theCashBookPrintsItsLedgerWithCtrlP() {
        GuiProgram gui(20080305);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        // Entries go straight into the database, behind the cash book's back.
        Connection& db = gui.program.store.db();
        const int cash = itemId(gui.program, "現金"), sales = itemId(gui.program, "売上");
        // Class 1 is the one holding 現金, as the printed request's first text shows.
        gui.program.state.ledgerClass = 1;
        CashBookWindow book(gui.program);
        book.show();
        (void)QTest::qWaitForWindowActive(&book);
        book.grid()->setFocus();
        settleAnnouncements();
        // No entries: nothing to print.
        QVERIFY(!book.action(QStringLiteral("print"))->isEnabled());
        // With print disabled, Ctrl+P should open nothing: a timer looks every 5 ms for a preview
        // and closes any it finds.
        bool opened = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* preview = qobject_cast<PrintPreviewWindow*>(QApplication::activeModalWidget())) {
                opened = true;
                preview->close();
            }
        });
        watcher.start(5);
        press(Qt::Key_P, Qt::ControlModifier);
        // 100 ms is how long a preview is given to appear.
        QTest::qWait(100);
        watcher.stop();
        QVERIFY(!opened);

        insertEntry(db, {0, 20080305, cash, sales, 500, "売上"}, 20080301);
        insertEntry(db, {0, 20080305, cash, sales, 700, "夕方の,売上"}, 20080301);
        // PageDown and PageUp make the cash book read the entries inserted behind it.
        press(Qt::Key_PageDown);
        press(Qt::Key_PageUp);
        QVERIFY(book.action(QStringLiteral("print"))->isEnabled());
        // A marked row shows its mark on screen, never on paper.
        book.setCursor(2, 0);
        // Space marks the row; its first cell shows 1C on screen.
        press(Qt::Key_Space);
        QCOMPARE(book.session().page().cell(2, 0), std::string("1C"));
        book.setCursor(3, 2);
        PrintRequest seen;
        std::string caption;
        // The handler copies the request while the preview is still open, because closing it
        // releases the table.
        auto shown = whenModal<PrintPreviewWindow>([&](PrintPreviewWindow* w) {
            seen = gui.program.state.printRequest;
            caption = w->windowTitle().toStdString();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(*shown);
        // Closed, the preview lets go of the table, which reads the cash book's own rows.
        QVERIFY(!gui.program.state.printRequest.table);
        QCOMPARE(seen.kind, std::string("元帳"));
        QCOMPARE(seen.texts, std::string("現金,2008年 3月 5日 水曜"));
        // Five rows: the header, the entry rows and the total.
        QCOMPARE(rowsOf(seen).size(), size_t{5});
        QCOMPARE(rowsOf(seen)[0],
                 (std::vector<std::string>{"No", "相手科目", "摘要", "入金", "出金", "残高"}));
        // The marked row prints as plain 1, without its mark.
        QCOMPARE(rowsOf(seen)[2][0], std::string("1"));
        // A comma inside a summary stays part of one cell.
        QCOMPARE(rowsOf(seen)[3][2], std::string("夕方の,売上"));
        QCOMPARE(rowsOf(seen)[4][0], std::string("集計金額"));
        QCOMPARE(caption, std::string("現金印刷 1/1ページ - とびらの白色申告"));
        // Back in the cash book: its caption, then the row from the cursor.
        QCOMPARE(spokenAfterDelay(gui.speech), rowReadout(book.session().page(), book.windowTitle().toStdString() + " ", 3, 2));
        QVERIFY(gui.speech.lastSpoken().find("夕方の,売上") != std::string::npos);
        // The menu entry does the same.
        auto again = whenModal<PrintPreviewWindow>([](PrintPreviewWindow* w) { w->close(); });
        book.action(QStringLiteral("print"))->trigger();
        QVERIFY(*again);
    }

    void theAggregationListPrintsItsPeriod() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        // One expense, so the list has something to total.
        insertEntry(gui.program.store.db(), {0, 20080320, itemId(gui.program, "雑費"), itemId(gui.program, "現金"), 1500, ""}, 20080101);
        // Selection 13 with the transfer text picks the list whose title is 経費・集計.
        gui.program.state.selectionNumber = 13;
        gui.program.state.transferText = "経費・集計";
        AggregationListWindow list(gui.program);
        list.show();
        (void)QTest::qWaitForWindowActive(&list);
        list.grid()->setFocus();
        settleAnnouncements();
        PrintRequest seen;
        int pages = 0;
        auto shown = whenModal<PrintPreviewWindow>([&](PrintPreviewWindow* w) {
            seen = gui.program.state.printRequest;
            pages = w->printout().pageCount();
            press(Qt::Key_Escape);
        });
        list.action(QStringLiteral("print"))->trigger();
        QVERIFY(*shown);
        QCOMPARE(seen.kind, std::string("種別集計年間"));
        QCOMPARE(seen.texts, std::string("経費・集計,2008年 1月～2008年12月"));
        // The year table has fourteen rows, the last one 月合計, and fits on one page.
        QCOMPARE(rowsOf(seen).size(), size_t{14});
        QCOMPARE(rowsOf(seen)[13][0], std::string("月合計"));
        QCOMPARE(pages, 1);
        QCOMPARE(spokenAfterDelay(gui.speech), aggregationRowReading(list.table(), "", 1, 0));
        // A month prints the daily table.
        list.changePeriod(4);
        auto month = whenModal<PrintPreviewWindow>([&](PrintPreviewWindow* w) {
            seen = gui.program.state.printRequest;
            w->close();
        });
        list.action(QStringLiteral("print"))->trigger();
        QVERIFY(*month);
        QCOMPARE(seen.kind, std::string("種別集計月別"));
        QCOMPARE(rowsOf(seen).size(), size_t{33});
    }

    void theSettlementPrintsEachSideOnTheFormImages() {
        // The filing day falls in 2009, so the form shows both the era of 2008 and the era of the
        // filing day.
        GuiProgram gui(20090310);
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        gui.program.state.tradeName = "とびら治療院";
        insertEntry(gui.program.store.db(), {0, 20080110, itemId(gui.program, "現金"), itemId(gui.program, "売上"), 3000000, ""}, 20080110);
        SettlementWindow settlement(gui.program);
        settlement.show();
        (void)QTest::qWaitForWindowActive(&settlement);
        settleAnnouncements();
        // The special circumstances as typed (not stored yet) go on the form: Japanese through the
        // input method, Enter for a new line.
        settlement.memo()->setFocus();
        // The newline part is sent as Enter, while the Japanese parts go in as committed input
        // method events.
        for (const QString& part : {QStringLiteral("台風で4月は休業"), QStringLiteral("\n"), QStringLiteral("5月に再開")}) {
            if (part == QStringLiteral("\n")) {
                press(Qt::Key_Return);
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(part);
            QApplication::sendEvent(keyTarget(), &commit);
        }
        // The memo holds the two lines joined by a newline before anything is printed.
        QCOMPARE(settlement.memo()->toPlainText(), QStringLiteral("台風で4月は休業\n5月に再開"));
        for (const int side : {1, 2}) {
            gui.prompter.clear();
            PrintRequest seen;
            std::string caption;
            bool colours = true;
            int pages = 0;
            // Records page 1 as drawn for a printer, to check where things land.
            RecordingCanvas page;
            auto shown = whenModal<PrintPreviewWindow>([&](PrintPreviewWindow* w) {
                seen = gui.program.state.printRequest;
                caption = w->windowTitle().toStdString();
                colours = w->colourMenu()->menuAction()->isVisible();
                pages = w->printout().pageCount();
                w->printout().drawPage(1, page, PageColours::Printer);
                press(Qt::Key_Escape);
            });
            // printFront prints side 1 and printBack side 2.
            settlement.action(side == 1 ? QStringLiteral("printFront") : QStringLiteral("printBack"))->trigger();
            QVERIFY(*shown);
            // The note on the two copies comes first.
            QCOMPARE(gui.prompter.shown().front().text,
                     QString::fromStdString(formPrintNotice(side)));
            QCOMPARE(seen.kind, std::string("決算"));
            QCOMPARE(seen.formSide, side);
            // Each side prints two pages, and the colour menu is hidden.
            QCOMPARE(pages, 2);
            QVERIFY(!colours);
            if (side == 1) {
                QCOMPARE(item(seen.formFields, 3), std::string("日付"));
                QVERIFY(seen.texts.find("屋号=T=") != std::string::npos);
                QVERIFY(seen.texts.find(",D=とびら治療院\r\n") != std::string::npos);
                QVERIFY(seen.texts.find("\r\n1=,3000000\r\n") != std::string::npos);
                // The newline splits the memo into 特殊事情1 and 特殊事情2, taken as typed though not yet
                // saved.
                QVERIFY(seen.texts.find("\r\n特殊事情1=台風で4月は休業\r\n特殊事情2=5月に再開\r\n") != std::string::npos);
                QCOMPARE(caption, std::string("決算_表_の印刷 1/2ページ - とびらの白色申告"));
                // On the page: the memo in its box, the eras of 2008 and of the filing day.
                const std::vector<LayoutLine> layout = layoutLines(shippedFormLayout());
                auto at = [&](std::string_view name) { return parseFieldLayout(findLayoutLine(layout, name)->value); };
                const auto memoLine = page.findText("台風で4月は休業");
                QVERIFY(memoLine.has_value());
                // The first memo line starts at the left and top of the 特殊事情 field in the shipped
                // layout.
                QCOMPARE(memoLine->x, at("特殊事情").left);
                QCOMPARE(memoLine->y, at("特殊事情").top);
                QVERIFY(page.findText("5月に再開").has_value());
                const std::vector<DrawCall> eras = page.findTexts("平成");
                // Exactly two texts are 平成, one at each era field's position.
                QCOMPARE(eras.size(), size_t{2});
                for (const std::string_view era : {kYearEraField, kFilingEraField})
                    QVERIFY(std::any_of(eras.begin(), eras.end(), [&](const DrawCall& c) {
                        return c.x == at(era).left && c.y == at(era).top;
                    }));
            } else {
                QCOMPARE(item(seen.formFields, 1), std::string("収入上記以外"));
                // The back's income total carries its layout values and the 3000000 entered.
                QVERIFY(seen.texts.find("収入計=T=507,L=1010,W=410,F=36,A=2,D=3000000\r\n") != std::string::npos);
                QCOMPARE(caption, std::string("決算_裏の印刷 1/2ページ - とびらの白色申告"));
            }
            // The settlement is activated again before the next side's action runs.
            settlement.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&settlement));
        }
    }

    void theStatementPrintsOnOnePage() {
        GuiProgram gui;
        openYears(gui.program, {2008});
        registerWindows(gui.program);
        IncomeStatementWindow statement(gui.program);
        statement.show();
        (void)QTest::qWaitForWindowActive(&statement);
        statement.grid()->setFocus();
        settleAnnouncements();
        PrintRequest seen;
        std::string caption;
        auto shown = whenModal<PrintPreviewWindow>([&](PrintPreviewWindow* w) {
            seen = gui.program.state.printRequest;
            caption = w->windowTitle().toStdString();
            press(Qt::Key_Escape);
        });
        statement.action(QStringLiteral("print"))->trigger();
        QVERIFY(*shown);
        QCOMPARE(seen.kind, std::string("収支計算書"));
        // The statement's texts start with an empty first part, then the year's range.
        QCOMPARE(seen.texts, std::string(",2008年 1月～2008年12月"));
        QCOMPARE(rowsOf(seen).size(), size_t{37});
        // With no entries this cell reads 0.
        QCOMPARE(rowsOf(seen)[10][3], std::string("0"));
        QCOMPARE(caption, std::string("収支計算書の印刷　1/1ページ - とびらの白色申告"));
    }
};

class PrintoutPdfTest : public QObject {
    Q_OBJECT
private slots:
    void everyPrintoutPutsInkWhereItsLayoutDoes() {
        GuiProgram gui;
        bool toolsThere = false;
        // The third argument reports whether the tool could be run at all.
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}, &toolsThere);
        QVERIFY2(toolsThere, "poppler-utils (pdfinfo, pdftoppm, pdffonts) must be installed: scripts/deps.sh --test");
        const std::string layout = shippedFormLayout();
        const std::vector<std::pair<const char*, PrintRequest>> requests = {
            {"ledger", ledgerRequest(50)},
            {"expense ledger", tableRequest("元帳", ledgerGrid(5, false, true), "消耗品費,2008年 3月 5日 水曜")},
            {"year", tableRequest("種別集計年間", aggregationGrid(30, 12, true), "経費・集計,2008年 1月～2008年12月")},
            {"month", tableRequest("種別集計月別", aggregationGrid(8, 31, false), "経費・集計,2008年 3月度")},
            {"statement", tableRequest("収支計算書", statementGrid(), "累計 ,2008年 1月～2008年 3月")},
            {"front", formRequest(layout, 1, fullFormValues())},
            {"back", formRequest(layout, 2, fullFormValues())},
        };
        PrintContext context = contextOf(gui.program);
        context.tradeName = "とびら治療院";
        // 127 dpi is half a pixel per tenth of a millimetre: a page 2100 tenths wide must come out
        // 1049 to 1051 pixels wide.
        const double dpi = 127, scale = dpi / 254.0;
        for (const auto& [name, request] : requests) {
            const auto printout = makePrintout(request, context);
            const std::filesystem::path pdf = gui.home / (std::string(name) + ".pdf");
            // Every printout is written with writePdf and then read back with poppler's tools.
            writePdf(*printout, pdf, QString::fromUtf8(name));
            QCOMPARE(pdfPageCount(pdf), printout->pageCount());
            const std::vector<QImage> pages = pdfPages(pdf, static_cast<int>(dpi));
            QCOMPARE(static_cast<int>(pages.size()), printout->pageCount());
            for (int p = 1; p <= printout->pageCount(); ++p) {
                const QImage& page = pages[static_cast<size_t>(p - 1)];
                QVERIFY(std::abs(page.width() - printout->pageWidth() * scale) < 1.5);
                RecordingCanvas layoutOf;
                // The printer drawing of the page gives the positions where ink is expected.
                printout->drawPage(p, layoutOf, PageColours::Printer);
                const QString where = QStringLiteral("%1 page %2").arg(QString::fromUtf8(name)).arg(p);
                int checked = 0;
                for (const DrawCall& call : layoutOf.calls()) {
                    if (call.kind == DrawCall::Kind::Line) {
                        // A line is checked at its midpoint, within one pixel either way.
                        const int darkest = darkestNear(page, scale, (call.x + call.x2) / 2.0, (call.y + call.y2) / 2.0, 1);
                        QVERIFY2(darkest < 200, qPrintable(where + QStringLiteral(" line at %1,%2").arg(call.x).arg(call.y)));
                        ++checked;
                    } else if (call.kind == DrawCall::Kind::Rectangle) {
                        // A rectangle is checked at the middle of its left and right edges.
                        QVERIFY2(darkestNear(page, scale, call.x, call.y + call.height / 2.0, 1) < 160, qPrintable(where));
                        QVERIFY2(darkestNear(page, scale, call.x + call.width, call.y + call.height / 2.0, 1) < 160, qPrintable(where));
                        ++checked;
                    } else if (call.kind == DrawCall::Kind::Text && call.text != " ") {
                        const QRectF ink = inkOf(call);
                        const auto [darkest, lightest] = greysIn(page, scale, ink.left(), ink.top(), ink.right(), ink.bottom());
                        QVERIFY2(darkest < 140, qPrintable(where + QStringLiteral(" text %1 at %2,%3 (%4)")
                                                                  .arg(QString::fromStdString(call.text)).arg(call.x).arg(call.y).arg(darkest)));
                        ++checked;
                    } else if (call.kind == DrawCall::Kind::VerticalText) {
                        // Upright characters in a column left of x, one square each.
                        const auto [darkest, lightest] = greysIn(page, scale, call.x - call.font.height, call.y, call.x, call.y + call.font.height);
                        QVERIFY2(darkest < 140, qPrintable(where + QStringLiteral(" vertical text")));
                        ++checked;
                    }
                }
                // Table printouts, which follow the display colours, must check more than 20
                // drawings per page; forms more than 10.
                QVERIFY2(checked > (printout->followsDisplayColours() ? 20 : 10), qPrintable(where));
                if (printout->followsDisplayColours()) {
                    // The paper's margins stay white.
                    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                             {30, 30}, {printout->pageWidth() - 30, 30}, {30, printout->pageHeight() - 30},
                             {printout->pageWidth() - 30, printout->pageHeight() - 30}})
                        QVERIFY2(darkestNear(page, scale, x, y, 3) > 245, qPrintable(where));
                }
            }
            // Japanese text is embedded as fonts, and comes back out as text.
            const QString fonts = runTool(QStringLiteral("pdffonts"), {QString::fromStdString(pdf.string())});
            // The first two lines of pdffonts output are its heading and rule, so they are
            // dropped.
            const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
            QVERIFY2(!rows.isEmpty(), qPrintable(fonts));
            bool ipa = false;
            for (const QString& row : rows) {
                ipa = ipa || row.contains(QStringLiteral("IPA"));
                // name type encoding emb sub uni object ID: every font embedded.
                const QStringList columns = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // The emb column is counted from the end, because font names and types can contain
                // spaces.
                QVERIFY2(columns.size() >= 5 && columns[columns.size() - 5] == QStringLiteral("yes"), qPrintable(row));
            }
            // At least one font's row mentions IPA.
            QVERIFY2(ipa, qPrintable(fonts));
            const QString text = runTool(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
            // Both ledgers fall through to 経費・集計 here and are then given 印刷日 on the next line.
            const char* expected = std::string(name) == "front" ? "とびら治療院" : std::string(name) == "back" ? "12,345,678"
                                   : std::string(name) == "statement" ? "収支計算書" : "経費・集計";
            if (std::string(name).find("ledger") != std::string::npos) expected = "印刷日";
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(name) + text.left(200)));
        }
    }
};

class FormImagesTest : public QObject {
    Q_OBJECT
private slots:
    void theShippedImagesAreWhatTheGeneratorDrawsFromTheLayout() {
        const std::string layout = shippedFormLayout();
        for (const int side : {1, 2}) {
            for (const bool copy : {false, true}) {
                // formImageFile gives a path under 印刷画像/1/; that prefix is cut off to find the
                // file in the shipped form folder.
                const std::filesystem::path file = shippedFormFolder() / formImageFile(side, copy).substr(std::string("印刷画像/1/").size());
                const RasterImage shipped = decodeJpegFile(file);
                const QImage drawn = drawFormFacsimile(side, copy, layout);
                QCOMPARE(shipped.width, drawn.width());
                QCOMPARE(shipped.height, drawn.height());
                double difference = 0;
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = 0; x < drawn.width(); ++x)
                        difference += std::abs(int(drawn.constScanLine(y)[x]) -
                                               int(shipped.pixels[static_cast<size_t>((y * shipped.width + x) * 4)]));
                // The mean difference per pixel must stay under 1.5 grey levels: a total of 3000
                // over 2000 pixels fails.
                difference /= static_cast<double>(drawn.width()) * drawn.height();
                QVERIFY2(difference < 1.5, qPrintable(QStringLiteral("%1 differs by %2 on average: run the form_images target")
                                                          .arg(QString::fromStdString(file.filename().string())).arg(difference)));
            }
        }
        // Only the user's copy is marked.
        const QImage a = drawFormFacsimile(1, false, layout), b = drawFormFacsimile(1, true, layout);
        // The same box is near white on one image and dark on the other.
        QVERIFY(greysIn(a, kFormImageScale, 2710, 15, 2900, 50).first > 240);
        QVERIFY(greysIn(b, kFormImageScale, 2710, 15, 2900, 50).first < 100);
    }

    void everyFieldPrintsIntoABlankFramedBoxOfItsImage() {
        const std::string layout = shippedFormLayout();
        for (const int side : {1, 2}) {
            const PrintRequest request = formRequest(layout, side, fullFormValues());
            const QImage image = drawFormFacsimile(side, false, layout);
            // A one-pixel white image goes in for both backgrounds; only the drawn texts are
            // checked.
            RasterImage blank{1, 1, {255, 255, 255, 0}};
            const FormPrintout printout(request.texts, request.formFields, side, blank, blank);
            RecordingCanvas canvas;
            printout.drawPage(1, canvas, PageColours::Printer);
            const double s = kFormImageScale;
            // The special circumstances fill a box of several lines: its frame is above the first
            // line and below the last, not near each.
            const FieldLayout memo = parseFieldLayout(findLayoutLine(layoutLines(layout), "特殊事情")->value);
            int fields = 0, memoLines = 0;
            for (const DrawCall& text : canvas.texts()) {
                if (text.text == " ") continue;
                ++fields;
                const QRectF ink = inkOf(text);
                const QString what = QStringLiteral("side %1: %2 at %3,%4").arg(side).arg(QString::fromStdString(text.text)).arg(text.x).arg(text.y);
                // Nothing printed on the form where the value goes.
                QVERIFY2(greysIn(image, s, ink.left() + 2, ink.top() + 3, ink.right() - 2, ink.bottom() - 3).first > 215, qPrintable(what));
                // A frame or ruled line near it on every side (within 9 mm).
                const double middleY = ink.center().y(), middleX = ink.center().x(), near = 90;
                // The right edge is whichever lies further right, the ink or the field's box.
                const double right = std::max<double>(ink.right(), text.x + text.width);
                QVERIFY2(greysIn(image, s, std::min<double>(ink.left(), text.x) - near, middleY, ink.left() + 1, middleY).first < 200,
                         qPrintable(what + " left"));
                QVERIFY2(greysIn(image, s, right - 4, middleY, right + near, middleY).first < 200, qPrintable(what + " right"));
                // A memo line lies in the memo's column and between its top and bottom; its frame
                // is looked for 30 tenths beyond the box, not beside the line.
                if (side == 1 && text.x == memo.left && text.y >= memo.top && text.y < memo.top + memo.height) {
                    ++memoLines;
                    QVERIFY2(text.y + text.font.height <= memo.top + memo.height, qPrintable(what + " inside"));
                    QVERIFY2(greysIn(image, s, middleX, memo.top - 30, middleX, memo.top).first < 200, qPrintable(what + " frame above"));
                    QVERIFY2(greysIn(image, s, middleX, memo.top + memo.height, middleX, memo.top + memo.height + 30).first < 200,
                             qPrintable(what + " frame below"));
                    continue;
                }
                // Every other field needs a line within 9 mm above its top and within 9 mm below
                // its bottom.
                QVERIFY2(greysIn(image, s, middleX, text.y - near, middleX, text.y + 2).first < 200, qPrintable(what + " above"));
                QVERIFY2(greysIn(image, s, middleX, text.y + text.font.height - 2, middleX, text.y + text.font.height + near).first < 200,
                         qPrintable(what + " below"));
            }
            // Side 1 must print more than 300 fields and side 2 more than 10.
            QVERIFY(fields > (side == 1 ? 300 : 10));
            if (side == 1) QVERIFY(memoLines >= 4);
        }
    }
};

// Each class is registered under its own name.
static RegisterGuiTest<PrintPreviewTest> registerPrintPreviewTest("PrintPreviewTest");
static RegisterGuiTest<PrintingWindowsTest> registerPrintingWindowsTest("PrintingWindowsTest");
static RegisterGuiTest<PrintoutPdfTest> registerPrintoutPdfTest("PrintoutPdfTest");
static RegisterGuiTest<FormImagesTest> registerFormImagesTest("FormImagesTest");

} // namespace tobira::testing

#include "printing_test.moc"
