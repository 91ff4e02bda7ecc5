/*
 * Draws pages on a QPainter and prints them with it. QtPageCanvas sets the painter's window to the
 * page's own units, so the same drawPage code serves the screen image, the preview, the printer
 * and PDF files. printPages opens one painter on a printer for a page range and gives each page a
 * fresh canvas between save and restore. writePdf runs printPages over every page into a side file
 * and renames it onto the chosen name only when the file was written and is not empty.
 */
#include "printing/qt_page_canvas.h"

#include "foundation/text.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <system_error>

namespace tobira {

namespace {

// Any ink other than White draws black.
QColor colourOf(Ink ink) { return ink == Ink::White ? QColor(Qt::white) : QColor(Qt::black); }

Qt::Alignment alignmentOf(TextAlign align) {
    switch (align) {
    case TextAlign::Centre: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Left: break;
    }
    return Qt::AlignLeft;
}

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QFont pageFont(const PageFont& font) {
    QFont qfont;
    std::string name = font.name;
    // A leading '@' is removed before the name is matched or used.
    if (!name.empty() && name.front() == '@') name.erase(0, 1);
    // Families are tried in order, so the named font comes first and the listed Gothic fonts stand
    // in when it is absent.
    if (name == kGothicFont)
        qfont.setFamilies({q(name), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    else if (name.empty())
        qfont.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                           QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    else
        qfont.setFamilies({q(name), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    // The size is in pixels, meaning page units once the window is set, and at least 1, so a zero
    // or negative height still gives a usable font.
    qfont.setPixelSize(std::max(1, font.height));
    qfont.setStyleStrategy(QFont::PreferAntialias);
    return qfont;
}

QtPageCanvas::QtPageCanvas(QPainter& painter, int pageWidth, int pageHeight)
    : painter_(painter), pageWidth_(pageWidth), pageHeight_(pageHeight) {
    // From here on, (0,0) to (pageWidth, pageHeight) covers the painter's device, whatever its
    // resolution.
    painter_.setWindow(0, 0, pageWidth, pageHeight);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.setBrush(Qt::NoBrush);
    usePen(1);
}

void QtPageCanvas::fillPage(Ink colour) { painter_.fillRect(QRectF(0, 0, pageWidth_, pageHeight_), colourOf(colour)); }

void QtPageCanvas::setInk(Ink colour) {
    // Only the colour of the current pen changes; its width stays until the next usePen, which
    // takes ink_.
    ink_ = colourOf(colour);
    QPen pen = painter_.pen();
    pen.setColor(ink_);
    painter_.setPen(pen);
}

void QtPageCanvas::usePen(int pen) {
    // The width is at least 1, so a pen of 0 still draws a thin line.
    QPen qpen(ink_, std::max(1, pen));
    qpen.setCapStyle(Qt::SquareCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(qpen);
}

void QtPageCanvas::rectangle(int x, int y, int width, int height, int pen) {
    usePen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(x, y, width, height));
}

void QtPageCanvas::line(int x1, int y1, int x2, int y2, int pen) {
    usePen(pen);
    painter_.drawLine(QLineF(x1, y1, x2, y2));
}

void QtPageCanvas::text(int x, int y, int width, std::string_view text, TextAlign align,
                        const PageFont& font) {
    painter_.setFont(pageFont(font));
    painter_.setPen(ink_);
    // The box is one line, font.height tall, with its text centred vertically; TextDontClip lets
    // longer text run past the box instead of being cut.
    painter_.drawText(QRectF(x, y, std::max(width, 1), font.height),
                      alignmentOf(align) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, q(text));
}

void QtPageCanvas::verticalText(int x, int y, std::string_view text, const PageFont& font) {
    painter_.setFont(pageFont(font));
    painter_.setPen(ink_);
    const int h = font.height;
    int top = y;
    for (const char32_t c : toUtf32(text)) {
        const std::string one = toUtf8(c);
        // Upright, one under another: a full-width character takes a square, a half-width one
        // (the spaces of a spaced-out label) half of it.
        const int advance = cp932Width(c) == 2 ? h : h / 2;
        // Spaces only move the position down; nothing is drawn for them.
        if (c != U' ')
            painter_.drawText(QRectF(x - h, top, h, advance), Qt::AlignCenter | Qt::TextDontClip, q(one));
        top += advance;
    }
}

void QtPageCanvas::image(int x, int y, int width, int height, const RasterImage& picture) {
    if (picture.width <= 0 || picture.height <= 0) return;
    // The QImage wraps the pixels without copying, rows picture.width × 4 bytes long, so the
    // pixels must stay alive until drawImage returns.
    const QImage view(picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                      QImage::Format_RGB32);
    painter_.drawImage(QRectF(x, y, width, height), view);
}

double QtPageCanvas::textWidth(std::string_view text, const PageFont& font) {
    // Measured with the same font that text() draws with.
    return QFontMetricsF(pageFont(font)).horizontalAdvance(q(text));
}

void setUpPrinter(QPrinter& printer, PageOrientation orientation) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation == PageOrientation::Portrait ? QPageLayout::Portrait
                                                                         : QPageLayout::Landscape);
    // Full page with zero margins, so the page's coordinates cover the whole A4 sheet.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void printPages(const Printout& printout, QPrinter& printer, int from, int to, PageColours colours) {
    // The range is clamped to the printout; a range that is empty after clamping prints no page,
    // but the painter is still opened.
    from = std::max(from, 1);
    to = std::min(to, printout.pageCount());
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError("印刷を始められませんでした。プリンターの設定を確かめてください。");
    for (int page = from; page <= to; ++page) {
        // newPage comes only between pages, never before the first.
        if (page > from && !printer.newPage()) {
            painter.end();
            throw PrintError("印刷の途中でプリンターに書き込めなくなりました。");
        }
        // save and restore keep one page's window, pen and brush from carrying over to the next
        // page.
        painter.save();
        QtPageCanvas canvas(painter, printout.pageWidth(), printout.pageHeight());
        printout.drawPage(page, canvas, colours);
        painter.restore();
    }
    painter.end();
}

void writePdf(const Printout& printout, const std::filesystem::path& file, const QString& title) {
    std::filesystem::path partial = file;
    // The side file is named after the target plus the process id, e.g. "a.pdf.part1234", so the
    // chosen file is replaced only once the whole PDF is written.
    partial += ".part" + std::to_string(QCoreApplication::applicationPid());
    auto failed = [&file](const std::string& why) {
        return PrintError("PDFファイルを保存できませんでした。" + why + "\r\n" + file.string());
    };
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(partial.string()));
        printer.setDocName(title);
        printer.setCreator(QStringLiteral("とびらの白色申告"));
        setUpPrinter(printer, printout.orientation());
        try {
            printPages(printout, printer, 1, printout.pageCount(), PageColours::Printer);
        } catch (const PrintError&) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw failed("フォルダに書き込めるか確かめてください。");
        }
    }
    std::error_code error;
    // An empty or unreadable result counts as a failure; the side file is removed and the error
    // names the target file.
    if (std::filesystem::file_size(partial, error) == 0 || error) {
        std::filesystem::remove(partial, error);
        throw failed("");
    }
    // On success the side file takes the chosen name, replacing a file the user agreed to
    // overwrite.
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw failed("(" + error.message() + ")");
    }
}

} // namespace tobira
