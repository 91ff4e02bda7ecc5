/*
 * Tests the printing layer: Japanese line breaking, wrapped text in a box, and the printouts that
 * makePrintout builds from a PrintRequest. These are ledgers, yearly and monthly aggregation
 * tables, the income and expenditure statement, and a two-sided form printed over two pictures at
 * positions read from a layout file. Each printout draws a page onto a RecordingCanvas, which
 * keeps every call with its kind, coordinates, font, ink and text, so the tests assert positions
 * and strings directly. The helpers below build printouts with a fixed context and draw one page.
 * The last test compares whole pages of a busy year's ledger with stored expected text.
 */
#include "cashbook/ledger_page.h"
#include "cashbook/ledger_readout.h"
#include "foundation/text.h"
#include "printing/form_printout.h"
#include "printing/jpeg_image.h"
#include "printing/line_breaking.h"
#include "printing/page_drawing.h"
#include "printing/recording_canvas.h"
#include "printing/table_printouts.h"
#include "support/busy_year.h"
#include "support/print_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace tobira {
namespace {

using testing::FormValues;
using testing::PrintGrid;
using testing::TempFolder;
using Kind = DrawCall::Kind;

// Draws one page, numbered from 1. Printer colours are the default, and under them no fill is
// drawn (see ScreenColoursOnlyOnScreen).
RecordingCanvas drawn(const Printout& printout, int page, PageColours colours = PageColours::Printer) {
    RecordingCanvas canvas;
    printout.drawPage(page, canvas, colours);
    return canvas;
}

// The context is fixed so that heads are predictable: today 20080315 prints as 印刷日 平成20年3月15日.
// shipped resolves a file name into the source folder's data directory, where makePrintout finds
// the form layout and images.
std::unique_ptr<Printout> printoutOf(const PrintRequest& request) {
    PrintContext context;
    context.tradeName = "とびら治療院";
    context.today = 20080315;
    context.shipped = [](std::string_view name) { return testing::sourceFolder() / "data" / std::string(name); };
    return makePrintout(request, context);
}

// Builds a ledger of generated entries. dated adds a date column and expense adds a 金額 column, and
// together these choose the layout. The texts give the title 現金 and the period.
std::unique_ptr<Printout> ledger(int entries, bool dated, bool expense, std::string kind = "元帳") {
    return printoutOf(testing::tableRequest(kind, testing::ledgerGrid(entries, dated, expense),
                                            "現金,2008年 3月度"));
}

// ---- line breaking ----

double fixedWidth(char32_t c) { return cp932Width(c) == 2 ? 10 : 5; }

// With fixedWidth, a character two bytes wide in CP932 measures 10 and any other measures 5, so a
// 30-wide box holds three full-width characters. Each case shows which neighbour moves with a
// character that may not start or end a line.
TEST(LineBreaking, KeepsForbiddenCharactersWithTheirNeighbours) {
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"あいうえお", 30, {"あいう", "えお"}},
        // "、" may not start a line: "う" goes with it.
        {"あいう、えお", 30, {"あい", "う、え", "お"}},
        // A long-vowel mark and a closing bracket stay with what precedes them.
        {"コーヒー代", 30, {"コー", "ヒー代"}},
        {"費用（税込）です", 30, {"費用", "（税", "込）で", "す"}},
        // An opening bracket never ends a line.
        {"ABC「見出し」", 30, {"ABC", "「見出", "し」"}},
        // Line breaks split first; an empty part stays an empty line.
        {"現金\r\n売上\n\n雑", 100, {"現金", "売上", "", "雑"}},
        // A character wider than the box gets a line of its own.
        {"あい", 4, {"あ", "い"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapLines(c.text, c.width, fixedWidth), c.lines) << c.text;
}

// The text needs three lines at width 160, with six full-width characters on the first, but the
// third would begin below the 53-high box, so only two are drawn. Each drawn line fits the width
// that the canvas itself measures.
TEST(PageDrawing, WrappedTextStopsAtTheFirstLineBeginningBelowTheBox) {
    RecordingCanvas canvas;
    PageDrawer drawer(canvas);
    // Font 25, pitch 35: lines begin at 0 and 35 below the top; 70 is below a 53-high box.
    drawer.wrappedText(100, 200, 160, 53, "あいうえおかきくけこさしすせそ", 25);
    const std::vector<DrawCall> lines = canvas.texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].y, 200);
    EXPECT_EQ(lines[1].y, 235);
    EXPECT_EQ(lines[0].text, "あいうえおか");
    for (const DrawCall& line : lines) EXPECT_LE(canvas.textWidth(line.text, line.font), 160);
}

// ---- ledger ----

TEST(LedgerPrintout, WidthsAndLeftEdgeFollowTheGrid) {
    // The table is centred across 2100: left = (2100 - width) / 2, so (2100 - 1710) / 2 = 195,
    // (2100 - 1600) / 2 = 250, (2100 - 1460) / 2 = 320 and (2100 - 1350) / 2 = 375.
    struct Case {
        bool dated;
        bool expense;
        const char* kind;
        int columns;
        int width;
        int left;
    } cases[] = {
        {true, false, "元帳", 7, 1710, 195},
        {false, false, "元帳", 6, 1600, 250},
        // A 金額 column selects the 経費帳 layout, also when the kind is 元帳.
        {true, true, "元帳", 6, 1460, 320},
        {false, true, "元帳", 5, 1350, 375},
        {false, true, "経費帳", 5, 1350, 375},
    };
    for (const Case& c : cases) {
        const auto printout = ledger(3, c.dated, c.expense, c.kind);
        const auto& layout = static_cast<const LedgerPrintout&>(*printout);
        EXPECT_EQ(layout.expenseLayout(), c.expense);
        EXPECT_EQ(static_cast<int>(layout.widths().size()), c.columns);
        EXPECT_EQ(layout.tableWidth(), c.width);
        EXPECT_EQ(layout.left(), c.left);
        // The caption row spans the table.
        EXPECT_TRUE(drawn(*printout, 1).hasRectangle(c.left, 350, c.width, 50, 2)) << c.kind << c.columns;
    }
}

// Entry rows are 100 high from 450 on page 1, so 22 entries end at 2650, where the totals row
// (99,999) still fits. A 23rd entry moves itself and the totals to page 2.
TEST(LedgerPrintout, TwentyTwoEntriesFillOnePageTheTwentyThirdStartsPageTwo) {
    const auto one = ledger(22, true, false);
    EXPECT_EQ(one->pageCount(), 1);
    const RecordingCanvas full = drawn(*one, 1);
    // The last entry's row begins at 450 + 21 × 100; the totals row follows at 2650.
    EXPECT_TRUE(full.hasLine(195, 2550, 195 + 1710, 2550, 1));
    // The totals text stands 8 below its row's top of 2650.
    EXPECT_EQ(full.findText("99,999")->y, 2658);

    const auto two = ledger(23, true, false);
    EXPECT_EQ(two->pageCount(), 2);
    EXPECT_EQ(two->caption(2), "現金印刷 2/2ページ");
    const RecordingCanvas first = drawn(*two, 1);
    EXPECT_FALSE(first.findText("23").has_value());
    EXPECT_FALSE(first.findText("99,999").has_value());
    // A page that is not the last closes below its last row with column lines from its first entry.
    EXPECT_TRUE(first.hasLine(195, 2650, 195 + 1710, 2650, 2));
    EXPECT_TRUE(first.hasLine(285, 450, 285, 2650, 1));

    // Later pages start the caption row at 350 with no head above it, so the first entry row is at
    // 400 instead of 450.
    const RecordingCanvas second = drawn(*two, 2);
    const auto entry = second.findText("23");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->y, 420); // the row at 400, its number 20 below
    EXPECT_TRUE(second.hasLine(195, 400, 195 + 1710, 400, 1));
    EXPECT_EQ(second.findText("摘要23")->y, 410);
    // The totals row right after it: label across No to 摘要, totals right-aligned in their columns.
    const auto label = second.findText("集計金額");
    ASSERT_TRUE(label.has_value());
    // The totals row follows entry 23 at 500, and its label is 8 below.
    EXPECT_EQ(label->y, 508);
    EXPECT_EQ(label->x, 195);
    // The label spans the first four column widths, 90 + 110 + 310 + 450 = 960, which is also
    // where the column line at 195 + 960 stands.
    EXPECT_EQ(label->width, 90 + 110 + 310 + 450);
    EXPECT_EQ(label->align, TextAlign::Centre);
    EXPECT_TRUE(second.hasLine(195, 550, 195 + 1710, 550, 2));
    EXPECT_TRUE(second.hasLine(195, 350, 195, 550, 2));
    // Column lines left of 摘要 stop above the totals; from 摘要 on they run through it.
    EXPECT_TRUE(second.hasLine(285, 350, 285, 500, 1));
    EXPECT_TRUE(second.hasLine(195 + 960, 350, 195 + 960, 550, 1));
    // No head but the page number on later pages, no carried-forward row.
    for (const char* absent : {"現金", "印刷日 平成20年3月15日", "とびら治療院", "期間 2008年 3月度", "繰越金額", "12,000"})
        EXPECT_FALSE(second.findText(absent).has_value()) << absent;
    EXPECT_TRUE(second.findText("ページ2").has_value());
}

TEST(LedgerPrintout, FirstPageCarriesTheHeadAndTheCarriedForwardRow) {
    // This uses the undated, non-expense layout: left 250, width 1600.
    const RecordingCanvas page = drawn(*ledger(2, false, false), 1);
    const auto title = page.findText("現金");
    ASSERT_TRUE(title.has_value());
    // The title is centred across the full 2100 at y 100, in a 50-high font.
    EXPECT_EQ(title->y, 100);
    EXPECT_EQ(title->font.height, 50);
    EXPECT_EQ(title->width, 2100);
    const auto date = page.findText("印刷日 平成20年3月15日");
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->x, 1600);
    EXPECT_EQ(date->y, 160);
    EXPECT_EQ(date->align, TextAlign::Right);
    EXPECT_EQ(page.findText("とびら治療院")->x, 300);
    EXPECT_EQ(page.findText("期間 2008年 3月度")->y, 270);
    // The carried-forward label runs from the table's left edge at 250 to the column line at 1600,
    // so it is 1350 wide. Its balance is drawn from 1600, and a line at 1600 closes that row (400
    // to 450).
    const auto carried = page.findText("繰越金額");
    ASSERT_TRUE(carried.has_value());
    EXPECT_EQ(carried->y, 410);
    EXPECT_EQ(carried->width, 1600 - 250);
    const auto balance = page.findText("12,000");
    EXPECT_EQ(balance->x, 250 + 1350);
    EXPECT_EQ(balance->width, 242);
    EXPECT_TRUE(page.hasLine(1600, 400, 1600, 450, 1));
    // The counter item's two lines are wrapped in its column.
    const auto classLine = page.findTexts("収入");
    ASSERT_EQ(classLine.size(), 2u);
    EXPECT_EQ(classLine[0].x, 345);
    EXPECT_EQ(classLine[0].y, 460);
    EXPECT_EQ(page.findTexts("売上")[0].y, 505);
    // An empty 出金 cell prints nothing.
    EXPECT_FALSE(page.findText("").has_value());
}

TEST(LedgerPrintout, WithoutEntriesOnePageHoldsHeadCaptionsCarriedForwardAndTotals) {
    // The totals row is appended to a grid that has no entries, so it directly follows the
    // carried-forward row.
    PrintGrid grid = testing::ledgerGrid(0, true, false);
    grid.push_back({"集計金額", "", "", "", "0", "0", "12,000"});
    const auto printout = printoutOf(testing::tableRequest("元帳", grid, "現金,2008年 3月 5日 水曜"));
    EXPECT_EQ(printout->pageCount(), 1);
    const RecordingCanvas totals = drawn(*printout, 1);
    EXPECT_TRUE(totals.findText("現金").has_value());
    EXPECT_TRUE(totals.findText("相手科目").has_value());
    EXPECT_TRUE(totals.findText("繰越金額").has_value());
    // The rows are the caption at 350, carried forward at 400 and totals at 450: the label is at
    // 458 and the carried balance at 410. Heavy lines close the carried-forward row and the
    // totals.
    EXPECT_EQ(totals.findText("集計金額")->y, 458);
    EXPECT_EQ(totals.findText("12,000")->y, 410);
    EXPECT_TRUE(totals.hasLine(195, 500, 195 + 1710, 500, 2));
    EXPECT_TRUE(totals.hasLine(195, 450, 195 + 1710, 450, 2));
    // A grid of captions and the carried-forward row alone still gets its closing frame.
    const auto bare = printoutOf(testing::tableRequest("元帳", testing::ledgerGrid(0, false, false), "現金,x"));
    const RecordingCanvas page = drawn(*bare, 1);
    EXPECT_TRUE(page.hasLine(250, 500, 250 + 1600, 500, 2));
    EXPECT_FALSE(page.findText("集計金額").has_value());
}

TEST(TablePrintouts, ScreenColoursOnlyOnScreen) {
    const auto printout = ledger(1, true, false);
    // Printer colours draw no fill. Normal starts with a white fill, then sets black ink. Inverted
    // does the opposite, the second call setting white ink.
    EXPECT_TRUE(drawn(*printout, 1, PageColours::Printer).ofKind(Kind::Fill).empty());
    const auto normal = drawn(*printout, 1, PageColours::Normal).calls();
    ASSERT_GE(normal.size(), 2u);
    EXPECT_EQ(normal[0].kind, Kind::Fill);
    EXPECT_EQ(normal[0].ink, Ink::White);
    EXPECT_EQ(normal[1].ink, Ink::Black);
    const auto inverted = drawn(*printout, 1, PageColours::Inverted).calls();
    EXPECT_EQ(inverted[0].ink, Ink::Black);
    EXPECT_EQ(inverted[1].kind, Kind::Ink);
    EXPECT_EQ(inverted[1].ink, Ink::White);
}

// ---- aggregations ----

TEST(YearAggregationPrintout, ThirtyColumnsMakeTwoBlocksOfThirteenThenFour) {
    // Thirty columns fall into blocks of 13, 13 and 4. Two blocks fit on a landscape page, at 400
    // and at 1190, so the third goes to page 2. Each block is 100 for the label column plus 190
    // per column.
    const auto printout = printoutOf(testing::tableRequest("種別集計年間", testing::aggregationGrid(30, 12, true),
                                                           "経費・集計,2008年 1月～2008年12月"));
    EXPECT_EQ(printout->orientation(), PageOrientation::Landscape);
    EXPECT_EQ(printout->pageCount(), 2);
    EXPECT_EQ(printout->caption(1), "種別集計年間の印刷　1/2ページ");
    const RecordingCanvas first = drawn(*printout, 1);
    EXPECT_TRUE(first.hasRectangle(200, 400, 100 + 190 * 13, 740, 2));
    EXPECT_TRUE(first.hasRectangle(200, 1190, 100 + 190 * 13, 740, 2));
    // Only the two block frames are rectangles; everything else is lines and text.
    EXPECT_EQ(first.ofKind(Kind::Rectangle).size(), 2u);
    // Column 14 heads the second block, its caption wrapped.
    EXPECT_EQ(first.findText("す14")->x, 305);
    EXPECT_EQ(first.findText("す14")->y, 1240);
    EXPECT_EQ(first.findText("月合計")->font.name, kGothicFont);
    EXPECT_EQ(first.findText("経費・集計")->width, 2970);
    const RecordingCanvas second = drawn(*printout, 2);
    EXPECT_TRUE(second.hasRectangle(200, 400, 100 + 190 * 4, 740, 2));
    EXPECT_EQ(second.ofKind(Kind::Rectangle).size(), 1u);
    // "合計" on one line, centred; the other captions wrap from the block's top + 10.
    const auto total = second.findText("合計");
    ASSERT_TRUE(total.has_value());
    EXPECT_EQ(total->align, TextAlign::Centre);
    EXPECT_EQ(total->y, 420);
    // 合計 is the fourth column of the block, 300 + 190 × 3, plus 5 inside the column.
    EXPECT_EQ(total->x, 300 + 190 * 3 + 5);
    const auto name = second.findTexts("科目の名前で");
    ASSERT_EQ(name.size(), 3u); // columns 27 to 29
    EXPECT_EQ(name[0].y, 410);
    EXPECT_EQ(second.findText("す29")->y, 450);
    // Month 12 sits on row 12: 400 + 90 + 11 × 50, 8 below.
    EXPECT_EQ(second.findText("12月")->y, 400 + 90 + 550 + 8);
}

TEST(MonthAggregationPrintout, EightColumnsPrintSevenThenOneWithTheLabelsOnBothPages) {
    const auto printout = printoutOf(testing::tableRequest("種別集計月別", testing::aggregationGrid(8, 31, false),
                                                           "経費・集計,2008年 3月度 2008年 3月 1日～2008年 3月31日"));
    EXPECT_EQ(printout->orientation(), PageOrientation::Portrait);
    ASSERT_EQ(printout->pageCount(), 2);
    // Thirty-two rows of 60 plus 100 for the caption row. The frame is drawn 10 short of that
    // height.
    const int height = 32 * 60 + 100;
    // Portrait holds seven columns of 240, so the eighth goes to page 2. Page 2 repeats the label
    // column, giving a frame 100 + 240 = 340 wide.
    EXPECT_TRUE(drawn(*printout, 1).hasRectangle(150, 400, 100 + 240 * 7, height - 10, 2));
    const RecordingCanvas second = drawn(*printout, 2);
    EXPECT_TRUE(second.hasRectangle(150, 400, 340, height - 10, 2));
    EXPECT_TRUE(second.findText("ページ2").has_value());
    // Day 31 is row 31 below the caption: 400 + 100 + 30 × 60, with its text 3 lower.
    EXPECT_EQ(second.findText("31日")->y, 400 + 100 + 30 * 60 + 3);
    EXPECT_EQ(second.findText("日合計")->x, 155);
    EXPECT_EQ(second.findText("合計")->x, 255);
    // The line between the label column and the one data column runs from 400 to the frame's
    // bottom, 400 + height - 10.
    EXPECT_TRUE(second.hasLine(250, 400, 250, 390 + height, 1));
    EXPECT_FALSE(second.findText("す7").has_value());
}

// ---- income and expenditure statement ----

TEST(StatementPrintout, LinesFrameAndVerticalGroupLabels) {
    // Rows are 60 high from 450, and the table spans 600 to 1500.
    const auto printout = printoutOf(testing::tableRequest("収支計算書", testing::statementGrid(), "累計 ,2008年 1月～2008年 3月"));
    const RecordingCanvas page = drawn(*printout, 1);
    EXPECT_EQ(page.findText("収支計算書")->y, 80);
    EXPECT_TRUE(page.findText("累計  2008年 1月～2008年 3月").has_value());
    EXPECT_EQ(page.findText("行1")->x, 675);
    EXPECT_EQ(page.findText("行1")->y, 465);
    EXPECT_EQ(page.findText("36,000")->x, 1220);
    EXPECT_EQ(page.findText("36,000")->align, TextAlign::Right);
    // Across the whole width at lines 1, 4, 10, 11 and the last; inside the label column otherwise.
    for (const int line : {1, 4, 10, 11, 36}) EXPECT_TRUE(page.hasLine(600, 450 + 60 * (line - 1), 1500, 450 + 60 * (line - 1), 1)) << line;
    EXPECT_TRUE(page.hasLine(670, 450 + 60, 1500, 450 + 60, 1));
    EXPECT_TRUE(page.hasLine(670, 450, 670, 990, 1));
    EXPECT_TRUE(page.hasLine(670, 1050, 670, 2550, 1));
    EXPECT_TRUE(page.hasLine(600, 2610, 1500, 2610, 2));
    EXPECT_TRUE(page.hasLine(1220, 400, 1220, 2610, 1));
    // Lines 10 and 36 print their names in the free width of the row.
    const auto difference = page.findText("差引金額(④-⑨)");
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->x, 605);
    EXPECT_EQ(difference->width, 515);
    EXPECT_EQ(page.findText("収支合計")->y, 450 + 60 * 35 + 15);
    const auto vertical = page.ofKind(Kind::VerticalText);
    ASSERT_EQ(vertical.size(), 3u);
    EXPECT_EQ(vertical[0].text, "収入金額");
    EXPECT_EQ(vertical[0].x, 660);
    EXPECT_EQ(vertical[0].y, 460);
    // The font name starts with @, which selects the vertical form of the face for these labels.
    EXPECT_EQ(vertical[0].font, (PageFont{"@ＭＳ ゴシック", 40}));
    EXPECT_EQ(vertical[1].y, 730);
    EXPECT_EQ(vertical[2].text, "経        費");
    EXPECT_EQ(vertical[2].y, 1500);
}

TEST(PrintTexts, AnUnknownKindIsRefusedAndATitleKeepsItsPeriod) {
    // An unknown kind throws PrintError instead of giving an empty printout.
    EXPECT_THROW(printoutOf(testing::tableRequest("請求書", {}, "")), PrintError);
    // printTexts turns an ASCII comma in the name into a full-width one, so the comma that joins
    // name and period stays the only separator.
    EXPECT_EQ(printTexts("現金,小口", "2008年 3月度"), "現金，小口,2008年 3月度");
}

// ---- the layout file ----

TEST(FormLayout, ItemsAreReadAsTheirKeysSay) {
    // Each single-letter key fills one field of FieldLayout, paired as the assertions below show.
    const FieldLayout a = parseFieldLayout("T=1520,L=300,W=48,F=40,P=48,A=2,G=80,S=11,E=16,O=1195,K=10,H=580,Z=9");
    EXPECT_EQ(a.top, 1520);
    EXPECT_EQ(a.left, 300);
    EXPECT_EQ(a.width, 48);
    EXPECT_EQ(a.font, 40);
    EXPECT_EQ(a.pitch, 48);
    EXPECT_EQ(a.align, 2);
    EXPECT_EQ(a.rowGap, 80);
    EXPECT_EQ(a.firstLine, 11);
    EXPECT_EQ(a.lastLine, 16);
    EXPECT_EQ(a.nameLeft, 1195);
    EXPECT_EQ(a.digitBoxes, 10);
    EXPECT_EQ(a.height, 580);
    // No digits give 0; a later item replaces an earlier one; D keeps what follows its first
    // "=" up to the next comma; minus signs count.
    const FieldLayout b = parseFieldLayout("T=,L=5,L=7,D=a=b,D=0101,W=-3,x");
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.left, 7);
    EXPECT_EQ(b.data, "0101");
    EXPECT_EQ(b.width, -3);
    EXPECT_EQ(parseFieldLayout("D=a=b").data, "a=b");
    EXPECT_EQ(parseFieldLayout("D=東京都,港区").data, "東京都");
    // A minus sign counts only at the start of a number; one between digits makes the item
    // malformed.
    EXPECT_THROW(parseFieldLayout("T=15-20"), LayoutNumberError);
    try {
        parseFieldLayout("L=3,T=1-5");
    } catch (const LayoutNumberError& e) {
        // The error carries the faulty item itself, not the first item of the text.
        EXPECT_EQ(e.item(), "T=1-5");
    }
}

TEST(FormLayout, SidesRunFromTheirHeaderToEnd) {
    const std::string text = "; note\r\n[1]\r\na=T=1\r\nno field\r\nb=T=2\r\n[END]\r\n[2]\r\nA=T=3\r\nc=T=4\r\n[END]\r\n";
    const auto front = layoutSide(text, 1);
    ASSERT_EQ(front.size(), 2u);
    EXPECT_EQ(front[1].name, "b");
    EXPECT_EQ(front[1].lineNumber, 5);
    const auto back = layoutSide(text, 2);
    ASSERT_EQ(back.size(), 2u);
    // The value is everything after the first =, so A=T=3 keeps T=3.
    EXPECT_EQ(back[0].value, "T=3");
    // A name is found in the whole file, letter case ignored: the front's comes first.
    EXPECT_EQ(findLayoutLine(layoutLines(text), "A")->value, "T=1");
    EXPECT_EQ(findLayoutLine(layoutLines(text), "zz"), nullptr);
    // Without its header a side is the top of the file to the first [END].
    const auto headless = layoutSide("x=T=1\r\n[END]\r\n[1]\r\ny=T=2\r\n", 2);
    ASSERT_EQ(headless.size(), 1u);
    EXPECT_EQ(headless[0].name, "x");
}

TEST(FormLayout, AFaultNamesTheFileAndTheLine) {
    const std::filesystem::path file = "/x/印刷画像/1/format.ini";
    // The shipped layout file passes the check.
    EXPECT_NO_THROW(checkLayoutFile(testing::shippedFormLayout(), file));
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {"[1]\r\na=T=1\r\n金額欄1=T=5,L=2-3\r\n[END]\r\n", "3行目(金額欄1)の「L=2-3」"},
        {"[1]\r\n[END]\r\n[2]\r\n収入=F=--\r\n[END]\r\n", "4行目(収入)の「F=--」"},
        {"[1]\r\n金額欄1=T=5,K=11\r\n[END]\r\n", "2行目(金額欄1)のK=11"},
    };
    for (const Case& c : cases) {
        try {
            checkLayoutFile(c.text, file);
            ADD_FAILURE() << c.text;
        } catch (const PrintError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.words), std::string::npos) << what;
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
        }
    }
}

// ---- printing on the form images ----

struct FormFixture {
    // Two white images of different widths, 2 and 3 pixels at four bytes each, let a test tell
    // page 1's picture from page 2's by imageWidth.
    FormFixture() : layout(testing::shippedFormLayout()) {
        RasterImage image{2, 1, std::vector<std::uint8_t>(8, 255)};
        submission = image;
        usersCopy = RasterImage{3, 1, std::vector<std::uint8_t>(12, 255)};
    }
    // Builds the request from the shipped layout for one side and the given values, as
    // makePrintout would receive it.
    std::unique_ptr<FormPrintout> printout(int side, const FormValues& values) const {
        const PrintRequest request = testing::formRequest(layout, side, values);
        return std::make_unique<FormPrintout>(request.texts, request.formFields, side, submission, usersCopy);
    }
    // Takes the layout text and field names directly, always on side 1, to test a single field.
    std::unique_ptr<FormPrintout> printout(const std::string& text, const std::string& fields) const {
        return std::make_unique<FormPrintout>(text, fields, 1, submission, usersCopy);
    }
    std::string layout;
    RasterImage submission;
    RasterImage usersCopy;
};

// Collects the texts drawn at exactly that y, sorted left to right, so a row of digit boxes reads
// in order.
std::vector<DrawCall> textsAt(const RecordingCanvas& canvas, int y) {
    std::vector<DrawCall> found;
    for (const DrawCall& call : canvas.texts())
        if (call.y == y) found.push_back(call);
    std::sort(found.begin(), found.end(), [](const DrawCall& a, const DrawCall& b) { return a.x < b.x; });
    return found;
}

TEST(FormPrintout, TheFilingDateFillsThreeBoxesPApart) {
    FormFixture form;
    // The fourth name in formFields (index 3) is 日付.
    ASSERT_EQ(item(testing::formRequest(form.layout, 1, {}).formFields, 3), "日付");
    const auto printout = form.printout(1, FormValues{});
    const RecordingCanvas page = drawn(*printout, 1);
    const FieldLayout date = parseFieldLayout(findLayoutLine(layoutLines(form.layout), "日付")->value);
    // The era word and the three date pieces share the date field's top.
    std::vector<DrawCall> boxes = textsAt(page, date.top);
    // The era word stands left of the boxes.
    const FieldLayout era = parseFieldLayout(findLayoutLine(layoutLines(form.layout), kFilingEraField)->value);
    ASSERT_EQ(boxes.front().x, era.left);
    EXPECT_EQ(boxes.front().text, "平成");
    // Texts outside the three boxes, L to L + 2P, are dropped; this removes the era word.
    std::erase_if(boxes, [&](const DrawCall& c) { return c.x < date.left || c.x > date.left + 2 * date.pitch; });
    ASSERT_EQ(boxes.size(), 3u);
    // From today 20080315 the pieces are year 20 of the era, month 03 and day 15, each in a W-wide
    // box P apart.
    const char* pieces[] = {"20", "03", "15"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[static_cast<size_t>(i)].text, pieces[i]);
        EXPECT_EQ(boxes[static_cast<size_t>(i)].x, date.left + i * date.pitch);
        EXPECT_EQ(boxes[static_cast<size_t>(i)].width, date.width);
    }
    // The period from the layout's own data, month and day.
    EXPECT_TRUE(page.findText("01").has_value());
    EXPECT_TRUE(page.findText("12").has_value());
    EXPECT_EQ(printout->caption(1), "決算_表_の印刷 1/2ページ");
}

TEST(FormPrintout, AnAmountColumnKeepsTheRowsOfEmptyLines) {
    FormFixture form;
    std::string text = "金額欄=T=500,L=1000,W=48,F=40,P=48,A=1,G=80,S=11,E=16,K=10\r\n";
    for (int n = 11; n <= 16; ++n) text += std::to_string(n) + "=," + (n == 13 ? "" : std::to_string(n)) + "\r\n";
    const RecordingCanvas page = drawn(*form.printout(text, "金額欄"), 1);
    for (int n = 11; n <= 16; ++n) {
        const auto row = textsAt(page, 500 + (n - 11) * 80);
        if (n == 13) {
            EXPECT_TRUE(row.empty());
            continue;
        }
        ASSERT_EQ(row.size(), 2u) << n;
        EXPECT_EQ(row[0].text + row[1].text, std::to_string(n));
        // The amount's last digit lands in box K - 1 = 9, at L + 9 × P.
        EXPECT_EQ(row[1].x, 1000 + 9 * 48);
    }
}

TEST(FormPrintout, DigitsEndInBoxKAndNeverPassTheTenth) {
    FormFixture form;
    struct Case {
        const char* amount;
        int boxes;
        int firstBox;
        std::string firstCharacter;
        size_t drawn;
    } cases[] = {
        {"123456", 10, 4, "1", 6},
        {"-500", 10, 6, "-", 4},
        {"7", 10, 9, "7", 1},
        // A longer amount than K boxes starts left of the first box: every digit stays.
        {"12345678901", 10, -1, "1", 11},
        // Boxes past the tenth are never drawn.
        {"123", 11, 8, "1", 2},
    };
    for (const Case& c : cases) {
        const std::string text = "金額欄=T=700,L=1000,W=48,F=40,P=48,A=1,G=80,S=1,E=1,K=" +
                                 std::to_string(c.boxes) + "\r\n1=," + c.amount + "\r\n";
        const auto row = textsAt(drawn(*form.printout(text, "金額欄"), 1), 700);
        ASSERT_EQ(row.size(), c.drawn) << c.amount;
        EXPECT_EQ(row[0].text, c.firstCharacter) << c.amount;
        EXPECT_EQ(row[0].x, 1000 + c.firstBox * 48) << c.amount;
        EXPECT_EQ(row.back().x, 1000 + (c.firstBox + static_cast<int>(c.drawn) - 1) * 48) << c.amount;
        EXPECT_EQ(row[0].align, TextAlign::Centre);
    }
}

TEST(FormPrintout, LongLineNamesWrapInSmallTypeAboveTheirRow) {
    FormFixture form;
    const std::string text = "金額欄=T=700,L=1000,W=48,F=40,P=48,A=1,G=80,S=28,E=29,O=600,K=10\r\n"
                             "28=研修費と図書の費用,500\r\n29=研修費,\r\n";
    const RecordingCanvas page = drawn(*form.printout(text, "金額欄"), 1);
    const auto wrapped = textsAt(page, 693);
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_EQ(wrapped[0].font.height, 25);
    EXPECT_EQ(wrapped[0].x, 600);
    EXPECT_EQ(wrapped[0].text, "研修費と図書");
    EXPECT_EQ(textsAt(page, 728)[0].text, "の費用");
    // Five full-width characters fit on one line in the amount's font, centred.
    const auto shortName = page.findText("研修費");
    ASSERT_TRUE(shortName.has_value());
    EXPECT_EQ(shortName->y, 780);
    EXPECT_EQ(shortName->width, 160);
    EXPECT_EQ(shortName->font.height, 40);
    EXPECT_EQ(shortName->align, TextAlign::Centre);
}

TEST(FormPrintout, FamilyEmployeesAndTheirMonthTotal) {
    FormFixture form;
    FormValues values;
    // Each employee takes one row of the 事業専従者月数 field, G apart. The months add up to 12 + 12 + 6
    // = 30.
    values.employees = {{"扉花子", "45", "妻", "12"}, {"扉一郎", "20", "長男", "12"}, {"扉次郎", "17", "次男", "6"}};
    const RecordingCanvas page = drawn(*form.printout(1, values), 1);
    const FieldLayout months = parseFieldLayout(findLayoutLine(layoutLines(form.layout), "事業専従者月数")->value);
    const char* rows[] = {"12", "12", "6"};
    for (int i = 0; i < 3; ++i) {
        const auto row = textsAt(page, months.top + i * months.rowGap);
        const auto found = std::find_if(row.begin(), row.end(), [&](const DrawCall& c) { return c.x == months.left; });
        ASSERT_NE(found, row.end()) << i;
        EXPECT_EQ(found->text, rows[i]);
    }
    // The total prints one row below the last employee, as the digits 3 and 0 in boxes 48 apart.
    const auto total = textsAt(page, months.top + 3 * months.rowGap);
    ASSERT_EQ(total.size(), 2u);
    EXPECT_EQ(total[0].text, "3");
    EXPECT_EQ(total[1].text, "0");
    EXPECT_EQ(total[1].x - total[0].x, 48);
    EXPECT_EQ(page.findText("扉次郎")->y, months.top + 2 * months.rowGap);
    EXPECT_TRUE(page.findText("長男").has_value());
}

TEST(FormPrintout, TheBackPrintsTotalsWithSeparatorsAndTheRents) {
    FormFixture form;
    FormValues values;
    // The income appears twice with separators, and the two 1200000 values of the rent each print
    // as 1,200,000.
    values.income = "12345678";
    values.rents = {{"大家一郎", "東京都千代田区1-2", "店舗", "0", "1200000", "1200000"}};
    const auto printout = form.printout(2, values);
    EXPECT_EQ(printout->caption(2), "決算_裏の印刷 2/2ページ");
    const RecordingCanvas page = drawn(*printout, 2);
    EXPECT_EQ(page.findTexts("12,345,678").size(), 2u);
    // No purchases: nothing printed for them, and no key money for 0.
    EXPECT_EQ(page.findTexts("1,200,000").size(), 2u);
    EXPECT_FALSE(page.findText("0").has_value());
    // The rent's first item (the landlord) goes to 地代家賃住所, the second to 地代家賃氏名.
    const auto lines = layoutLines(form.layout);
    EXPECT_EQ(page.findText("大家一郎")->y, parseFieldLayout(findLayoutLine(lines, "地代家賃住所")->value).top);
    EXPECT_EQ(page.findText("東京都千代田区1-2")->y, parseFieldLayout(findLayoutLine(lines, "地代家賃氏名")->value).top);
}

// The special circumstances (本年中における特殊事情) in their box: wrapped with Japanese line
// breaking, each line of the text starting a line, in smaller type when the text needs the room,
// every line inside the box.
TEST(FormPrintout, TheSpecialCircumstancesWrapInsideTheirBox) {
    FormFixture form;
    // Each kana is three bytes in UTF-8, so 36 bytes are 12 characters and 48 bytes are 16.
    const std::string kana = "あいうえおかきくけこ"; // ten full-width characters: one line at F=40
    std::string long60, long200;
    for (int i = 0; i < 6; ++i) long60 += kana;
    for (int i = 0; i < 20; ++i) long200 += kana;
    struct Case {
        const char* what;
        std::vector<std::string> lines; // the data lines 特殊事情1, 2 …
        int font;
        std::vector<std::string> printed;
    };
    // The box is 400 wide. At font 32 it holds 12 full-width characters per line (400 / 32 =
    // 12.5), so sixty characters need five lines. At font 24 it holds 16 (400 / 24 ≈ 16.7); two
    // hundred characters would need thirteen lines, and only the six that fit the 200-high box are
    // drawn. In the 。 case, こ moves down with 。, which leaves nine characters on the first line.
    const Case cases[] = {
        {"one short line", {"台風で休業"}, 40, {"台風で休業"}},
        {"its own line breaks, a blank line kept", {kana + "さ", "", "再開"}, 40, {kana, "さ", "", "再開"}},
        {"no line may start with 。", {"あいうえおかきくけこ。再開"}, 40, {"あいうえおかきくけ", "こ。再開"}},
        {"smaller type to fit", {long60}, 32,
         {long60.substr(0, 36), long60.substr(36, 36), long60.substr(72, 36), long60.substr(108, 36),
          long60.substr(144)}},
        {"the smallest type, then cut", {long200}, 24,
         {long200.substr(0, 48), long200.substr(48, 48), long200.substr(96, 48), long200.substr(144, 48),
          long200.substr(192, 48), long200.substr(240, 48)}},
    };
    for (const Case& c : cases) {
        std::string text = "特殊事情=T=1000,L=100,W=400,H=200,F=40\r\n";
        for (size_t n = 0; n < c.lines.size(); ++n)
            text += memoLineName(static_cast<int>(n) + 1) + "=" + c.lines[n] + "\r\n";
        const RecordingCanvas page = drawn(*form.printout(text, "特殊事情"), 1);
        std::vector<DrawCall> calls = page.texts();
        std::vector<std::string> printed(c.printed.size());
        for (const DrawCall& call : calls) {
            EXPECT_EQ(call.x, 100) << c.what;
            EXPECT_EQ(call.width, 400) << c.what;
            EXPECT_EQ(call.font.height, c.font) << c.what;
            EXPECT_EQ(call.align, TextAlign::Left) << c.what;
            EXPECT_LE(call.y + call.font.height, 1200) << c.what << ": below the box";
            // Each call's line index comes from its y, and the next check requires y to sit
            // exactly on that line's pitch of font + kWrappedLineGap, so no text falls between
            // lines.
            const int line = (call.y - 1000) / (c.font + kWrappedLineGap);
            EXPECT_EQ(call.y, 1000 + line * (c.font + kWrappedLineGap)) << c.what;
            ASSERT_LT(static_cast<size_t>(line), printed.size()) << c.what << ": " << call.text;
            printed[static_cast<size_t>(line)] = call.text;
        }
        EXPECT_EQ(printed, c.printed) << c.what;
    }
    // Without the text nothing is drawn.
    EXPECT_TRUE(drawn(*form.printout("特殊事情=T=1000,L=100,W=400,H=200,F=40\r\n", "特殊事情"), 1).texts().empty());
}

TEST(FormPrintout, BothPagesCarryTheSameValuesOnTheirOwnImage) {
    FormFixture form;
    const auto printout = form.printout(1, testing::fullFormValues());
    EXPECT_EQ(printout->pageCount(), 2);
    // The form does not follow the display colours, so even Inverted draws no fill and the picture
    // covers the page.
    EXPECT_FALSE(printout->followsDisplayColours());
    RecordingCanvas first = drawn(*printout, 1, PageColours::Inverted);
    RecordingCanvas second = drawn(*printout, 2, PageColours::Inverted);
    const auto image1 = first.ofKind(Kind::Image), image2 = second.ofKind(Kind::Image);
    ASSERT_EQ(image1.size(), 1u);
    // Each picture is stretched over 2970 by 2100, whatever its pixel size. Page 1 uses the
    // 2-pixel image and page 2 the 3-pixel one.
    EXPECT_EQ(image1[0].width, 2970);
    EXPECT_EQ(image1[0].height, 2100);
    EXPECT_EQ(image1[0].imageWidth, 2);
    EXPECT_EQ(image2[0].imageWidth, 3);
    // No fill: the picture covers the paper whatever the display colours.
    EXPECT_TRUE(first.ofKind(Kind::Fill).empty());
    // Texts are compared as "x,y" followed by the text, so both pages must put the same strings at
    // the same places.
    auto texts = [](const RecordingCanvas& c) {
        std::vector<std::string> all;
        for (const DrawCall& call : c.texts()) all.push_back(std::to_string(call.x) + "," + std::to_string(call.y) + call.text);
        return all;
    };
    EXPECT_EQ(texts(first), texts(second));
    EXPECT_GT(texts(first).size(), 300u);
}

TEST(FormPrintout, MalformedNumbersAndMissingFilesAreReportedBeforeAnythingIsDrawn) {
    FormFixture form;
    try {
        // A malformed number is reported from the FormPrintout constructor, with the field name in
        // 「」.
        form.printout("住所=T=1-0,D=x\r\n", "住所");
        ADD_FAILURE();
    } catch (const PrintError& e) {
        EXPECT_NE(std::string(e.what()).find("「住所」"), std::string::npos);
    }

    TempFolder home;
    PrintContext context;
    // With an empty home folder, each missing or broken file is reported in turn. The layout comes
    // first, then 決算1A.jpg missing, not a JPEG and cut short, then 決算1B.jpg. Once all three exist,
    // two pages are built.
    context.shipped = [&home](std::string_view name) { return home / name; };
    const PrintRequest request = testing::formRequest(form.layout, 1, {});
    auto fails = [&](const std::string& words) {
        try {
            makePrintout(request, context);
            ADD_FAILURE() << words;
        } catch (const PrintError& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
    };
    fails("format.ini");
    testing::writeBytes(home / "印刷画像/1/format.ini", readFileBytes(testing::shippedFormFolder() / "format.ini"));
    fails("決算1A.jpg");
    testing::writeBytes(home / "印刷画像/1/決算1A.jpg", "not a jpeg at all");
    fails("決算1A.jpg");
    const std::string jpeg = readFileBytes(testing::shippedFormFolder() / "決算1A.jpg");
    // Cut short: libjpeg would fill the rest with grey; it is refused.
    testing::writeBytes(home / "印刷画像/1/決算1A.jpg", jpeg.substr(0, jpeg.size() / 2));
    fails("決算1A.jpg");
    testing::writeBytes(home / "印刷画像/1/決算1A.jpg", jpeg);
    fails("決算1B.jpg");
    testing::writeBytes(home / "印刷画像/1/決算1B.jpg", readFileBytes(testing::shippedFormFolder() / "決算1B.jpg"));
    EXPECT_EQ(makePrintout(request, context)->pageCount(), 2);
}

TEST(JpegImage, AGreyPictureComesBackAsItsPixels) {
    TempFolder folder;
    std::vector<std::uint8_t> grey(40 * 20, 255);
    for (int x = 0; x < 40; ++x) grey[static_cast<size_t>(10 * 40 + x)] = 0;
    // A 40 by 20 white picture with a black row at y 10, encoded at quality 95.
    writeGreyJpeg(folder / "a.jpg", 40, 20, grey, 95);
    const RasterImage image = decodeJpegFile(folder / "a.jpg");
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 20);
    // The decoded pixels are four bytes each.
    ASSERT_EQ(image.pixels.size(), 40u * 20u * 4u);
    auto pixel = [&image](int x, int y) { return image.pixels[static_cast<size_t>((y * 40 + x) * 4)]; };
    // JPEG is lossy, so the checks use thresholds rather than exact values.
    EXPECT_LT(pixel(20, 10), 60);
    EXPECT_GT(pixel(20, 2), 200);
    // Blue, green and red alike.
    EXPECT_EQ(image.pixels[static_cast<size_t>((2 * 40 + 20) * 4 + 1)], pixel(20, 2));
}

// A small JPEG whose header claims another size: what a damaged or hostile form image looks like.
std::string jpegClaiming(const TempFolder& folder, unsigned width, unsigned height) {
    // A valid 8 by 8 JPEG is written first; the size fields in its FF C0 frame header are then
    // rewritten, so the file stays a few hundred bytes while it claims width by height.
    writeGreyJpeg(folder / "small.jpg", 8, 8, std::vector<std::uint8_t>(64, 255), 90);
    std::string bytes = readFileBytes(folder / "small.jpg");
    const size_t frame = bytes.find("\xFF\xC0");
    // No FF C0 header means the sizes cannot be rewritten, so the helper throws.
    if (frame == std::string::npos) throw std::runtime_error("no frame header");
    // FF C0, length (2), precision (1), then height and width, two bytes each, high byte first.
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

TEST(JpegImage, ASizeNoFormNeedsIsRefusedBeforeThePictureIsMade) {
    TempFolder folder;
    struct Case {
        unsigned width, height;
        bool tooLarge;
    } cases[] = {
        {20000, 20000, true}, // 1.6 GB for a few hundred bytes
        {65500, 65500, true}, // the largest a JPEG can claim: more than memory holds
        {10001, 100, true},
        {100, 10001, true},
        {7101, 7101, true},
        {7016, 4961, false}, // A4 at 600 dpi: read, then refused as cut short
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string bytes = jpegClaiming(folder, c.width, c.height);
        EXPECT_LT(bytes.size(), 400u) << what;
        testing::writeBytes(folder / "決算1A.jpg", bytes);
        try {
            decodeJpegFile(folder / "決算1A.jpg");
            ADD_FAILURE() << what;
        } catch (const PrintError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find((folder / "決算1A.jpg").string()), std::string::npos) << message;
            EXPECT_EQ(message.find("大きすぎる") != std::string::npos, c.tooLarge) << message;
            if (c.tooLarge)
                EXPECT_NE(message.find(std::to_string(c.width) + "×" + std::to_string(c.height)),
                          std::string::npos)
                    << message;
            else EXPECT_NE(message.find("壊れている"), std::string::npos) << message;
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    }
}

// ---- the ledger of a busy year ----

// Every call of a page, one line each, so that two drawings compare as text.
std::string callsOf(const Printout& printout, int page) {
    // Each call's kind, position, sizes, end point, pen, alignment, font height and ink are
    // written as numbers, then the font name and text with CRLF escaped. Normal colours are used
    // so that the fill and ink calls are recorded too.
    std::string lines;
    const RecordingCanvas canvas = drawn(printout, page, PageColours::Normal);
    for (const DrawCall& c : canvas.calls()) {
        for (const int n :
             {static_cast<int>(c.kind), c.x, c.y, c.width, c.height, c.x2, c.y2, c.pen,
              static_cast<int>(c.align), c.font.height, static_cast<int>(c.ink)})
            lines += std::to_string(n) + " ";
        lines += c.font.name + "|" + replaceAll(c.text, "\r\n", "\\n") + "\n";
    }
    return lines;
}

// The ledger's pages of a year drawn from the cash book's page, call for call as the program drew
// them before the printout read the page itself: the first page with the head and the carried
// forward amount, one in the middle, the last, and the totals after a full page.
TEST(LedgerPrintout, PagesOfABusyYearAreDrawnAsBefore) {
    struct Case {
        int entries;
        std::string_view item;
        int classNumber;
        ViewKind view;
        std::string_view expected;
    };
    // For each case a year is filled with generated entries, and one item's ledger page is loaded
    // for the year range 20080101 to 20090228. It is made into a print table with the item name
    // and trimmed period as texts. Pages 1, (last + 1) / 2 and last are compared with
    // tests/expected files named after the case and page.
    const Case cases[] = {
        {400, "現金", 1, ViewKind::Year, "ledger_cash_year"},
        {400, "地代家賃", 13, ViewKind::Year, "ledger_rent_year"},
        {44, "現金", 1, ViewKind::Year, "ledger_cash_two_full_pages"},
    };
    for (const Case& c : cases) {
        testing::YearFixture year;
        testing::fillBusyYear(year, c.entries);
        const int id = year.item(c.item);
        const LedgerItem item{c.classNumber, id, std::string(c.item), true};
        const DisplayRange range = c.view == ViewKind::Year
                                       ? DisplayRange{20080101, 20090228, true}
                                       : DisplayRange{20080101, 20080131, true};
        const LedgerPage page = loadLedgerPage(year.store, item, c.view, range);
        PrintRequest request;
        request.kind = "元帳";
        request.table = ledgerPrintTable(page);
        // trim removes the spaces around the period text before printTexts joins it to the name.
        request.texts = printTexts(item.name, trim(periodText(page)));
        const auto printout = printoutOf(request);
        const int last = printout->pageCount();
        // With a single page, 1, the middle and the last are the same page, so that page is
        // compared three times.
        for (const int p : {1, (last + 1) / 2, last}) {
            const std::string name = std::string(c.expected) + "_page" + std::to_string(p) + ".txt";
            const std::filesystem::path expected =
                testing::sourceFolder() / "tests" / "expected" / name;
            const std::string calls = callsOf(*printout, p);
            EXPECT_EQ(calls, testing::readBytes(expected)) << name;
        }
    }
}

} // namespace
} // namespace tobira
