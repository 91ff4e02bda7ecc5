// A printout: its pages drawn one at a time on a page canvas, for the screen, the printer or a
// PDF file. Which printout a print request makes is chosen by its kind.
#pragma once

#include "printing/page_canvas.h"
#include "ui/grid_reading.h"
#include "ui/program_state.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tobira {

// A printout that cannot be made: a missing or damaged form image, a missing layout file, a
// malformed number in it. The text names the file (and the line) for the user.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace print_kinds {
inline constexpr std::string_view Ledger = "元帳";
inline constexpr std::string_view ExpenseLedger = "経費帳";
inline constexpr std::string_view YearAggregation = "種別集計年間";
inline constexpr std::string_view MonthAggregation = "種別集計月別";
inline constexpr std::string_view Statement = "収支計算書";
inline constexpr std::string_view Settlement = "決算";
} // namespace print_kinds

enum class PageOrientation { Portrait, Landscape };

// The colours a page is drawn in: on screen black on white or, inverted, white on black; the
// printer and PDF files always get the paper's white with black ink.
enum class PageColours { Printer, Normal, Inverted };

class Printout {
public:
    virtual ~Printout() = default;
    virtual PageOrientation orientation() const = 0;
    virtual int pageCount() const = 0;
    // Draws page 1 … pageCount().
    virtual void drawPage(int page, PageCanvas& canvas, PageColours colours) const = 0;
    // The preview's caption while the page is shown.
    virtual std::string caption(int page) const = 0;
    // What the printout is called in a file name.
    virtual std::string documentName() const = 0;
    // False where the page is a picture that covers the paper: no display colours there.
    virtual bool followsDisplayColours() const { return true; }

    int pageWidth() const { return orientation() == PageOrientation::Portrait ? kA4Width : kA4Height; }
    int pageHeight() const { return orientation() == PageOrientation::Portrait ? kA4Height : kA4Width; }
};

// What a printout needs beyond the request.
struct PrintContext {
    // The trade name printed in the head of the table printouts.
    std::string tradeName;
    // The print date of the ledger (yyyymmdd).
    int today = 0;
    // Where a shipped file lies ("印刷画像/1/format.ini" …).
    std::function<std::filesystem::path(std::string_view name)> shipped;
};

// The printout of the request's kind; PrintError for an unknown kind and for the form's files.
std::unique_ptr<Printout> makePrintout(const PrintRequest& request, const PrintContext& context);

// The grid's texts as shown, row 0 its headers, read from the grid as the pages are drawn: the
// grid must outlive the printout (the window that prints it waits for the preview).
std::shared_ptr<const PrintTable> printTableOf(const GridText& grid);

// "title" + "," + "period" as the print texts hold them; a comma in the title would move the
// period, so it becomes a full-width one.
std::string printTexts(std::string_view title, std::string_view period);

} // namespace tobira
