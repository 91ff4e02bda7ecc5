/*
 * Builds the modal print preview around one Printout it owns: a menu bar, a button bar, a
 * QPrintPreviewWidget that paints only the current page, and a status line. Every button and menu
 * entry runs its command through conventions_.command, and results are spoken through
 * conventions_.announce. A page move goes nextPage or previousPage, then pageMoved, then
 * setPageButtons and showPage, which refreshes the view, the caption and the status. print and
 * savePdf hand the whole printout to printPages or writePdf in Printer colours, while the screen
 * draws in displayColours. openPrintPreview makes the printout from the program's print request
 * and clears that request when it returns or throws.
 */
#include "printing/print_preview_window.h"

#include "foundation/clock.h"
#include "foundation/settings.h"
#include "printing/pdf_file_dialog.h"
#include "printing/qt_page_canvas.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobira {

namespace {

// Uses the view's explicit length, so the text need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The factor applied on each zoom press: two presses from a factor of 1.0 give 1.25 × 1.25 =
// 1.5625, announced as 156%.
constexpr double kZoomStep = 1.25;

// The platform's print dialog, the page range preset to the current page.
bool standardPrintDialog(QWidget* parent, QPrinter& printer, int pageCount, int& from, int& to) {
    // The dialog is given the printer, so the choices made in it land on that QPrinter, and the
    // code below reads them from there.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The range fields allow pages 1 to pageCount and start at the caller's from and to, which
    // print() sets to the current page; the selection itself starts at all pages.
    dialog.setMinMax(1, pageCount);
    dialog.setFromTo(from, to);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Turns the printer's chosen range back into from and to. With 12 pages and page 3 shown: a
    // page range takes the dialog's numbers, the current page keeps the preset 3 to 3, and all
    // pages, or any other choice, becomes 1 to 12.
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        from = printer.fromPage();
        to = printer.toPage();
        break;
    case QPrinter::CurrentPage: break;
    default:
        from = 1;
        to = pageCount;
        break;
    }
    return true;
}

} // namespace

PrintPreviewWindow::PrintPreviewWindow(Program& program, std::unique_ptr<Printout> printout, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program), printout_(std::move(printout)),
      previewPrinter_(QPrinter::HighResolution) {
    setModal(true);
    // This is the default chooser; setPrinterChoice replaces it, and print() only ever calls it
    // through choosePrinter_.
    choosePrinter_ = [this](QPrinter& printer, int pageCount, int& from, int& to) {
        return standardPrintDialog(this, printer, pageCount, from, to);
    };
    // Must be read before buildMenus below, which checks the colour entry that matches inverted_.
    inverted_ = readSetting(program_.zuzadIni(), zuzad::PrintColours) == preview_words::Inverted;
    // Fetched once for the status line; "なし" stands in when there is no default printer.
    printerName_ = QPrinterInfo::defaultPrinterName();
    if (printerName_.isEmpty()) printerName_ = QStringLiteral("なし");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(buildMenus());

    auto* bar = new QHBoxLayout;
    // autoDefault is off, so a focused button does not become the dialog's default. Buttons with
    // tabStop false get NoFocus and are reached only by click or menu, as with 拡大 and 縮小.
    auto button = [this, bar](const char* caption, bool tabStop, std::function<void()> handler) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setAutoDefault(false);
        b->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, conventions_.command(std::move(handler)));
        bar->addWidget(b);
        return b;
    };
    print_ = button("印刷", true, [this] { print(); });
    pdf_ = button("PDF保存", true, [this] { savePdf(); });
    next_ = button("次ページ", true, [this] { nextPage(); });
    previous_ = button("前ページ", true, [this] { previousPage(); });
    zoomIn_ = button("拡大", false, [this] { zoomIn(); });
    zoomOut_ = button("縮小", false, [this] { zoomOut(); });
    exit_ = button("終了", true, [this] { close(); });
    bar->addStretch(1);
    layout->addLayout(bar);

    // The preview printer must be set to A4 in the printout's direction before the view is built
    // on it, so the previewed page has the printout's shape.
    setUpPrinter(previewPrinter_, printout_->orientation());
    view_ = new QPrintPreviewWidget(&previewPrinter_, this);
    view_->setViewMode(QPrintPreviewWidget::SinglePageView);
    view_->setZoomMode(QPrintPreviewWidget::FitInView);
    // Only Tab moves between the buttons; the page never scrolls by a key.
    view_->setFocusPolicy(Qt::NoFocus);
    // Each inner child of the view gets the same policy, not only the view itself.
    for (QWidget* inside : view_->findChildren<QWidget*>()) inside->setFocusPolicy(Qt::NoFocus);
    view_->setAccessibleName(q(preview_words::Title));
    // updatePreview() raises paintRequested; the painting runs inside conventions_.guard.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        conventions_.guard([this, printer] { paintPages(printer); });
    });
    layout->addWidget(view_, 1);

    status_ = new QLabel(this);
    status_->setAccessibleName(QStringLiteral("状態"));
    layout->addWidget(status_);

    applyLook(this, program_.state);
    // Focus changes are spoken by buttonFocused, and keys first go through keyHook. Escape closing
    // is turned off here because keyHook handles Escape itself, stopping speech first.
    conventions_.onFocusChange([this](QWidget* now) { buttonFocused(now); });
    conventions_.setKeyHandler([this](QKeyEvent* event, QWidget* focus) { return keyHook(event, focus); });
    conventions_.setEscapeCloses(false);

    // Page 1 first: setPageButtons disables 前ページ, and also 次ページ for a one-page printout, before
    // showPage draws the page and sets the caption and status.
    page_ = 1;
    setPageButtons();
    showPage();
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 760);
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

// Looks entries up by the objectName that buildMenus gives them, such as "savePdf"; a name that
// was never given yields nullptr.
QAction* PrintPreviewWindow::action(const QString& name) const { return findChild<QAction*>(name); }

QWidget* PrintPreviewWindow::buildMenus() {
    auto* menus = new QMenuBar(this);
    // Sets each entry's objectName, which is the name action() looks it up by, and wraps its
    // handler in conventions_.command, just as the buttons do.
    auto add = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
        QAction* entry = menu->addAction(QString::fromUtf8(caption));
        entry->setObjectName(QString::fromUtf8(name));
        connect(entry, &QAction::triggered, this, conventions_.command(std::move(handler)));
        return entry;
    };
    QMenu* file = menus->addMenu(QStringLiteral("ファイル(&F)"));
    add(file, "print", "印刷(&P)         ", [this] { print(); });
    add(file, "savePdf", "PDFファイルに保存(&S)", [this] { savePdf(); });
    add(file, "exit", "印刷の終了(&X)", [this] { close(); });
    QMenu* printer = menus->addMenu(QStringLiteral("プリンター(&P)"));
    add(printer, "wholePage", "全体表示            Home", [this] { wholePage(); });
    add(printer, "zoomIn", "ズームアップ　　　　　", [this] { zoomIn(); });
    add(printer, "zoomOut", "ズームダウン　　　　　", [this] { zoomOut(); });
    colourMenu_ = printer->addMenu(QStringLiteral("印刷表示色設定"));
    colourMenu_->menuAction()->setObjectName(QStringLiteral("colours"));
    // The group makes the two colour entries exclusive, so checking one unchecks the other, both
    // here and in setInverted.
    auto* colours = new QActionGroup(this);
    normalColours_ = add(colourMenu_, "normalColours", "白黒表示(標準)", [this] { setInverted(false); });
    invertedColours_ = add(colourMenu_, "invertedColours", "白黒反転", [this] { setInverted(true); });
    for (QAction* entry : {normalColours_, invertedColours_}) {
        entry->setCheckable(true);
        colours->addAction(entry);
    }
    (inverted_ ? invertedColours_ : normalColours_)->setChecked(true);
    // The form images keep their own colours.
    colourMenu_->menuAction()->setVisible(printout_->followsDisplayColours());
    return menus;
}

// Only the two screen choices come from here; Printer colours are used only by print and writePdf.
PageColours PrintPreviewWindow::displayColours() const {
    return inverted_ ? PageColours::Inverted : PageColours::Normal;
}

// The view holds only the page shown: a year's ledger runs to thousands of pages, and recording
// them all before the first one appears kept the window silent for seconds.
void PrintPreviewWindow::paintPages(QPrinter* printer) {
    // from and to are both page_, so each updatePreview redraws just the shown page.
    printPages(*printout_, *printer, page_, page_, displayColours());
}

QImage PrintPreviewWindow::renderShownPage(int width) const {
    // Keeps the page's proportions: height = width × pageHeight / pageWidth, in integer division,
    // so a fraction is dropped. A landscape printout swaps the two sides and gives a flatter
    // image.
    const int height = width * printout_->pageHeight() / printout_->pageWidth();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtPageCanvas canvas(painter, printout_->pageWidth(), printout_->pageHeight());
    printout_->drawPage(page_, canvas, displayColours());
    return image;
}

QString PrintPreviewWindow::statusText() const { return status_->text(); }

void PrintPreviewWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Acts on the first activation only; activated_ keeps later activations from speaking the
    // title again.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || activated_) return;
    activated_ = true;
    // The title goes before the first button's words.
    titlePrefix_ = q(preview_words::Title);
    // If 印刷 already had the focus, its focus change came before the prefix existed, so it is
    // announced directly; otherwise setFocus announces it through the focus hook.
    if (print_->hasFocus()) buttonFocused(print_);
    else print_->setFocus();
}

void PrintPreviewWindow::buttonFocused(QWidget* now) {
    auto* button = qobject_cast<QPushButton*>(now);
    // Only push buttons are spoken, and nothing while setPageButtons moves the focus itself.
    if (button == nullptr || quietFocus_) return;
    // The title prefix belongs only to 印刷 and is cleared on the first button spoken, so it is
    // heard once at most, e.g. "印刷プレビュー印刷" followed by kConfirmWord.
    const QString prefix = button == print_ ? titlePrefix_ : QString();
    titlePrefix_.clear();
    conventions_.announceControl(prefix + button->text() + kConfirmWord);
}

void PrintPreviewWindow::showPage() {
    view_->updatePreview();
    setWindowTitle(QString::fromStdString(printout_->caption(page_) + program_.state.captionSuffix()));
    QString text = QStringLiteral("%1 / %2ページ　プリンター: %3").arg(page_).arg(printout_->pageCount()).arg(printerName_);
    if (!lastSaved_.isEmpty()) text += QStringLiteral("　保存: ") + lastSaved_;
    status_->setText(text);
}

QString PrintPreviewWindow::setPageButtons() {
    // Computed for the new page_ before any button changes, so the focus move below is chosen on
    // the final state.
    const bool canGoOn = page_ < printout_->pageCount();
    const bool canGoBack = page_ > 1;
    // Qt hands the focus of a button that goes off to the next tab stop, 終了 after the last
    // page, where the next Enter would close the preview. The other page button takes it
    // first, so that Enter pages back the way it came.
    QPushButton* takes = nullptr;
    // Example: on page 1 of 2 with 次ページ focused, pressing it makes page_ 2, so canGoOn is false
    // and canGoBack true; 前ページ takes the focus. With one page and no way either side, 印刷 takes it.
    if (focusWidget() == next_ && !canGoOn)
        takes = canGoBack ? previous_ : print_;
    else if (focusWidget() == previous_ && !canGoBack)
        takes = canGoOn ? next_ : print_;
    if (takes != nullptr) {
        // The taker may still be disabled, such as 前ページ coming from page 1, and a disabled button
        // cannot take the focus.
        takes->setEnabled(true);
        // The page words say where the focus went, in one sentence with them.
        quietFocus_ = true;
        takes->setFocus(Qt::OtherFocusReason);
        quietFocus_ = false;
    }
    // The buttons are switched only after the focus has left the one going off.
    next_->setEnabled(canGoOn);
    previous_->setEnabled(canGoBack);
    // Returns the taker's caption with kConfirmWord for pageMoved to add to its sentence.
    return takes != nullptr ? takes->text() + kConfirmWord : QString();
}

void PrintPreviewWindow::pageMoved() {
    // setPageButtons runs before showPage, so the focus has settled before the page is redrawn and
    // spoken.
    const QString focusMoved = setPageButtons();
    showPage();
    // For page 3 of 12 this gives "3ページ分の12ページ", followed by the taking button's words when the
    // focus moved.
    QString words = QString::number(page_) + q(preview_words::PageOf) +
                    QString::number(printout_->pageCount()) + q(preview_words::Page);
    // A screen reader says the new focus itself.
    if (!focusMoved.isEmpty() && !conventions_.screenReaderActive())
        words += QLatin1Char(' ') + focusMoved;
    conventions_.announce(words);
}

void PrintPreviewWindow::nextPage() {
    // At the last page page_ stays, but pageMoved still runs, so pressing again repeats the page
    // words.
    if (page_ < printout_->pageCount()) ++page_;
    pageMoved();
}

void PrintPreviewWindow::previousPage() {
    if (page_ > 1) --page_;
    pageMoved();
}

void PrintPreviewWindow::print() {
    // A fresh printer for each print, apart from the preview's own.
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, printout_->orientation());
    // The print dialog makes its print-to-file name from the document name: the name PDF保存
    // offers, never the caption with its "1/2ページ" that would name a folder.
    printer.setDocName(
        QString::fromStdString(suggestedPdfName(printout_->documentName(), todayDateInt())));
    // The range starts at the page shown, which the dialog preselects if the user picks the
    // current page.
    int from = page_, to = page_;
    if (!choosePrinter_(printer, printout_->pageCount(), from, to)) {
        conventions_.announce(QStringLiteral("印刷を取り消しました"));
        return;
    }
    // The dialog may have changed the paper; the page is always A4 in the printout's direction.
    setUpPrinter(printer, printout_->orientation());
    // Clamping keeps the range inside the printout and never reversed: 5 to 3 becomes 5 to 5, and
    // 0 to 20 on 12 pages becomes 1 to 12.
    from = std::clamp(from, 1, printout_->pageCount());
    to = std::clamp(to, from, printout_->pageCount());
    // Printed in Printer colours, whatever the screen shows.
    printPages(*printout_, printer, from, to, PageColours::Printer);
    conventions_.announce(from == to ? QStringLiteral("%1ページを印刷しました").arg(from)
                                     : QStringLiteral("%1ページから%2ページまでを印刷しました").arg(from).arg(to));
}

void PrintPreviewWindow::savePdf() {
    // The offered name is in the home folder, e.g. "経費・集計_20080315.pdf"; the dialog lets it be
    // changed or browsed.
    const std::string name = suggestedPdfName(printout_->documentName(), todayDateInt());
    std::filesystem::path file;
    {
        // The dialog lives only in this block, so it is destroyed before any message or the
        // writing.
        PdfFileDialog dialog(program_, program_.paths.home / name, this);
        if (dialog.exec() != QDialog::Accepted) {
            conventions_.announce(QStringLiteral("保存を取り消しました"));
            return;
        }
        file = dialog.chosen();
    }
    const QString shown = QString::fromStdString(file.string());
    std::error_code error;
    // The error_code overloads report a failure as false instead of throwing, so a path that
    // cannot be read is treated as no folder.
    if (!std::filesystem::is_directory(file.parent_path(), error)) {
        conventions_.message(QStringLiteral("保存先のフォルダがありません。\r\n") +
                             QString::fromStdString(file.parent_path().string()));
        return;
    }
    // An existing name is refused if it is a folder and otherwise overwritten only when the user
    // answers Yes.
    if (std::filesystem::exists(file, error)) {
        if (std::filesystem::is_directory(file, error)) {
            conventions_.message(QStringLiteral("同じ名前のフォルダがあるため保存できません。\r\n") + shown);
            return;
        }
        if (conventions_.ask(shown + QStringLiteral("\r\nはすでにあります。上書きしますか"), Buttons::YesNo) != Answer::Yes) {
            conventions_.announce(QStringLiteral("保存を取り消しました"));
            return;
        }
    }
    // The window title, the current page's caption, becomes the PDF's document title.
    writePdf(*printout_, file, windowTitle());
    // Kept so that showPage puts the saved path in the status line.
    lastSaved_ = shown;
    showPage();
    conventions_.announce(QStringLiteral("PDFファイルを保存しました ") + shown);
}

void PrintPreviewWindow::zoomIn() {
    view_->zoomIn(kZoomStep);
    // The factor is spoken as a rounded percentage, e.g. 1.25 becomes "拡大 125%".
    conventions_.announce(QStringLiteral("拡大 %1%").arg(qRound(view_->zoomFactor() * 100)));
}

void PrintPreviewWindow::zoomOut() {
    view_->zoomOut(kZoomStep);
    conventions_.announce(QStringLiteral("縮小 %1%").arg(qRound(view_->zoomFactor() * 100)));
}

void PrintPreviewWindow::wholePage() {
    view_->fitInView();
    conventions_.announce(QStringLiteral("全体表示"));
}

void PrintPreviewWindow::setInverted(bool inverted) {
    // Kept for the next preview; written first, so a settings file that cannot be written
    // changes nothing.
    writeSetting(program_.zuzadIni(), zuzad::PrintColours,
                 inverted ? preview_words::Inverted : preview_words::Normal);
    inverted_ = inverted;
    (inverted_ ? invertedColours_ : normalColours_)->setChecked(true);
    // showPage repaints the page in the new colours.
    showPage();
    conventions_.announce(inverted_ ? QStringLiteral("白黒反転") : QStringLiteral("白黒表示"));
}

bool PrintPreviewWindow::keyHook(QKeyEvent* event, QWidget*) {
    // The keypad flag is removed so that, for example, Home on the number pad counts as plain
    // Home.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Returning true consumes the key; false passes it on to the normal handling.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Arrows neither move the focus nor scroll the page here.
        return true;
    case Qt::Key_Escape:
        program_.speech.stop();
        close();
        return true;
    case Qt::Key_F1:
        if (modifiers != Qt::NoModifier) return false;
        program_.speech.stop();
        conventions_.openHelp();
        return true;
    // Home without modifiers runs the same command as the 全体表示 menu entry.
    case Qt::Key_Home:
        if (modifiers != Qt::NoModifier) return false;
        wholePage();
        return true;
    default: return false;
    }
}

void openPrintPreview(Program& program, QWidget* parent) {
    // The table reads the printing window's rows: nothing of it stays once the preview is closed,
    // nor when the printout could not be made.
    struct Release {
        PrintRequest& request;
        ~Release() { request = PrintRequest{}; }
    } release{program.state.printRequest};
    PrintContext context;
    context.tradeName = program.state.tradeName;
    context.today = todayDateInt();
    context.shipped = [&program](std::string_view name) { return program.paths.shipped(name); };
    // exec() blocks until the preview closes, so the window, and the printout it owns, end with
    // this function.
    PrintPreviewWindow window(program, makePrintout(program.state.printRequest, context), parent);
    window.exec();
}

} // namespace tobira
