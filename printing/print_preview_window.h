// The print preview (印刷プレビュー): every printout is shown, printed and saved as a PDF file
// here. The window reads the print request of the program's state; a button bar and menus
// serve the keyboard, every command is spoken, and the page shows black on white or inverted
// (the printer and PDF files always get black on white).
#pragma once

#include "printing/printout.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPushButton;

namespace tobira {

namespace preview_words {
inline constexpr std::string_view Title = "印刷プレビュー";
inline constexpr std::string_view PageOf = "ページ分の";
inline constexpr std::string_view Page = "ページ";
inline constexpr std::string_view Inverted = "反転";
inline constexpr std::string_view Normal = "白黒";
} // namespace preview_words

class PrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the given printout of the program's print request.
    PrintPreviewWindow(Program& program, std::unique_ptr<Printout> printout, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    // The print dialog: shown with pages 1 to the page count and the current page preset; on OK
    // it sets the printer and the pages to print and returns true. Tests put their own here.
    using PrinterChoice = std::function<bool(QPrinter& printer, int pageCount, int& from, int& to)>;
    void setPrinterChoice(PrinterChoice choice) { choosePrinter_ = std::move(choice); }

    const Printout& printout() const { return *printout_; }
    int currentPage() const { return page_; }
    bool inverted() const { return inverted_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* zoomInButton() const { return zoomIn_; }
    QPushButton* zoomOutButton() const { return zoomOut_; }
    QPushButton* exitButton() const { return exit_; }
    QPrintPreviewWidget* pageView() const { return view_; }
    QMenu* colourMenu() const { return colourMenu_; }
    QAction* action(const QString& name) const;
    QString statusText() const;
    // The page as the screen shows it, scaled to the given width.
    QImage renderShownPage(int width) const;

    // Commands, as the buttons, menus and keys run them.
    void nextPage();
    void previousPage();
    void print();
    void savePdf();
    void zoomIn();
    void zoomOut();
    void wholePage();
    void setInverted(bool inverted);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    QWidget* buildMenus();
    void buttonFocused(QWidget* now);
    void showPage();
    // The page buttons for the page shown; the focus sentence of the button that took the
    // focus from one that went off, empty when the focus stayed.
    QString setPageButtons();
    void pageMoved();
    void paintPages(QPrinter* printer);
    PageColours displayColours() const;

    Program& program_;
    WindowConventions conventions_;
    std::unique_ptr<Printout> printout_;
    PrinterChoice choosePrinter_;
    QPrinter previewPrinter_;
    QPrintPreviewWidget* view_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLabel* status_ = nullptr;
    QMenu* colourMenu_ = nullptr;
    QAction* normalColours_ = nullptr;
    QAction* invertedColours_ = nullptr;
    int page_ = 1;
    bool inverted_ = false;
    bool activated_ = false;
    // Set while the window moves the focus itself and says so in its own words.
    bool quietFocus_ = false;
    // Spoken before the caption of the first button that takes the focus.
    QString titlePrefix_;
    QString lastSaved_;
    // Asked once: with many printers on a network the question takes a while.
    QString printerName_;
};

// Makes the printout of the program's print request and shows it modally. PrintError when it
// cannot be made (the form's files): nothing is shown then.
void openPrintPreview(Program& program, QWidget* parent);

} // namespace tobira
