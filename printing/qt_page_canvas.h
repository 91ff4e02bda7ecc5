// The page canvas on a Qt painter, and printing a printout's pages on a printer or into a PDF
// file. The painter's window maps the page's tenths of a millimetre onto the whole paper, and
// fonts are sized in the same unit.
#pragma once

#include "printing/page_canvas.h"
#include "printing/printout.h"

#include <QColor>
#include <QFont>
#include <filesystem>

class QPainter;
class QPrinter;

namespace tobira {

// The font of a page text: the Windows font by name first, IPA fonts where it is missing.
QFont pageFont(const PageFont& font);

class QtPageCanvas : public PageCanvas {
public:
    // The painter's window is set to the page (width × height in tenths of a millimetre) over
    // its whole viewport.
    QtPageCanvas(QPainter& painter, int pageWidth, int pageHeight);

    void fillPage(Ink colour) override;
    void setInk(Ink colour) override;
    void rectangle(int x, int y, int width, int height, int pen) override;
    void line(int x1, int y1, int x2, int y2, int pen) override;
    void text(int x, int y, int width, std::string_view text, TextAlign align,
              const PageFont& font) override;
    void verticalText(int x, int y, std::string_view text, const PageFont& font) override;
    void image(int x, int y, int width, int height, const RasterImage& picture) override;
    double textWidth(std::string_view text, const PageFont& font) override;

private:
    void usePen(int pen);
    QPainter& painter_;
    int pageWidth_;
    int pageHeight_;
    QColor ink_ = Qt::black;
};

// A4 in the printout's orientation, the whole paper as the page, no margins.
void setUpPrinter(QPrinter& printer, PageOrientation orientation);
// Draws pages from … to (1-based) on the printer, one printer page each. PrintError when the
// printer cannot be written to.
void printPages(const Printout& printout, QPrinter& printer, int from, int to, PageColours colours);
// Every page, black on white, into a PDF file. The file is written beside its final name and
// renamed when complete, so a failure never leaves half a file. PrintError naming the file.
void writePdf(const Printout& printout, const std::filesystem::path& file, const QString& title);

} // namespace tobira
