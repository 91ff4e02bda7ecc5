/*
 * Draws the form image from code onto a QImage, in tenths of a millimetre of an A4 landscape page.
 * drawFormFacsimile sets the painter's window to page units and wraps it in a Facsimile. Facsimile
 * parses the layout text once and offers boxes, rules and fitted labels to the free drawing
 * functions. drawFront and drawBack take each table's position from layout fields, so the ruled
 * tables follow the printed values. Some parts, such as the blank detail tables and the copy mark,
 * use fixed page coordinates instead.
 */
#include "printing/form_facsimile.h"

#include "printing/form_layout.h"
#include "printing/page_canvas.h"
#include "printing/qt_page_canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <stdexcept>

namespace tobira {

namespace {

// The page is landscape, so its width is the A4 height.
constexpr int kPageWidth = kA4Height;
constexpr int kPageHeight = kA4Width;
// Every full-width table and the user's-copy mark end at this x.
constexpr int kRightEdge = 2910;
constexpr int kThin = 2;
constexpr int kThick = 5;

// The printed labels of the 38 lines of the statement, with their symbols.
struct FormLine {
    const char* symbol;
    const char* name;
};
// Entry n-1 is line n of the statement. The five entries with empty names get no name label,
// because label returns on empty text.
const FormLine kLines[] = {
    {"①", "売上（収入）金額"}, {"②", "家事消費"}, {"③", "その他の収入"}, {"④", "計"},
    {"⑤", "期首商品（製品）棚卸高"}, {"⑥", "仕入金額（製品製造原価）"}, {"⑦", "小計（⑤＋⑥）"},
    {"⑧", "期末商品（製品）棚卸高"}, {"⑨", "差引原価（⑦－⑧）"}, {"⑩", "差引金額（④－⑨）"},
    {"⑪", "給料賃金"}, {"⑫", "外注工賃"}, {"⑬", "減価償却費"}, {"⑭", "貸倒金"}, {"⑮", "地代家賃"},
    {"⑯", "利子割引料"}, {"イ", "租税公課"}, {"ロ", "荷造運賃"}, {"ハ", "水道光熱費"},
    {"ニ", "旅費交通費"}, {"ホ", "通信費"}, {"ヘ", "広告宣伝費"}, {"ト", "接待交際費"},
    {"チ", "損害保険料"}, {"リ", "修繕費"}, {"ヌ", "消耗品費"}, {"ル", "福利厚生費"}, {"ヲ", ""},
    {"ワ", ""}, {"カ", ""}, {"ヨ", ""}, {"タ", ""}, {"レ", "雑費"}, {"⑰", "小計（イ～レまでの計）"},
    {"⑱", "経費計（⑪～⑯までの計＋⑰）"}, {"⑲", "専従者控除前の所得金額（⑩－⑱）"},
    {"⑳", "専従者控除"}, {"㉑", "所得金額（⑲－⑳）"},
};

struct LineGroup {
    int first;
    int last;
    const char* label;
};
const LineGroup kGroups[] = {{1, 4, "売上金額"}, {5, 9, "売上原価"}, {11, 35, "経費"}};

class Facsimile {
public:
    Facsimile(QPainter& painter, std::string_view layoutText)
        : p_(painter), lines_(layoutLines(layoutText)) {}

    // A missing field throws, so drawing stops as soon as the layout lacks a name.
    FieldLayout field(std::string_view name) const {
        const LayoutLine* line = findLayoutLine(lines_, name);
        if (line == nullptr) throw std::runtime_error("the layout has no field " + std::string(name));
        return parseFieldLayout(line->value);
    }

    void box(double x, double y, double w, double h, int pen = kThin) {
        p_.setPen(QPen(Qt::black, pen));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRectF(x, y, w, h));
    }
    void hline(double x1, double x2, double y, int pen = kThin) {
        p_.setPen(QPen(Qt::black, pen));
        p_.drawLine(QLineF(x1, y, x2, y));
    }
    void vline(double x, double y1, double y2, int pen = kThin) {
        p_.setPen(QPen(Qt::black, pen));
        p_.drawLine(QLineF(x, y1, x, y2));
    }
    // A label in the box, its font made smaller until it fits the width.
    void label(double x, double y, double w, double h, const QString& text, int size,
               Qt::Alignment align = Qt::AlignCenter) {
        // Steps of 2 from the requested size; the loop stops once the text fits within w - 6 or
        // the size is no longer above 12. At the floor the text may still overflow, and
        // TextDontClip keeps it visible.
        if (text.isEmpty()) return;
        QFont font = pageFont(PageFont{std::string(kGothicFont), size});
        while (size > 12 && QFontMetricsF(font).horizontalAdvance(text) > w - 6) {
            size -= 2;
            font.setPixelSize(size);
        }
        p_.setFont(font);
        p_.setPen(Qt::black);
        // The 3-unit inset on each side matches the w - 6 used in the fit test.
        p_.drawText(QRectF(x + 3, y, w - 6, h), align | Qt::AlignVCenter | Qt::TextDontClip, text);
    }
    // Upright characters one under another, centred in the column.
    void vertical(double x, double y, double w, double h, const QString& text, int size) {
        const qsizetype count = text.size();
        if (count == 0) return;
        // Characters sit 1.3 font sizes apart unless the column is too short for that. For
        // example, 4 characters at size 30 in a 200-unit column: pitch = min(39, 50) = 39, and the
        // block starts (200 - 156) / 2 = 22 below y.
        const double pitch = std::min<double>(size * 1.3, h / static_cast<double>(count));
        double top = y + (h - pitch * static_cast<double>(count)) / 2;
        p_.setFont(pageFont(PageFont{std::string(kGothicFont), size}));
        p_.setPen(Qt::black);
        for (const QChar c : text) {
            p_.drawText(QRectF(x, top, w, pitch), Qt::AlignCenter, QString(c));
            top += pitch;
        }
    }

private:
    QPainter& p_;
    std::vector<LayoutLine> lines_;
};

// Boxes of two-digit pieces (era year, month, day) with their units after each.
void dateBoxes(Facsimile& f, const FieldLayout& field, const QStringList& units) {
    // The boxes reach 10 above the field's text top and 10 below its font height.
    const double top = field.top - 10, height = field.font + 20;
    for (int i = 0; i < units.size(); ++i) {
        const double x = field.left + i * field.pitch;
        f.box(x, top, field.width, height);
        // The unit sits in the gap between one box's right edge and the start of the next piece.
        f.label(x + field.width, top, field.pitch - field.width, height, units[i], 34);
    }
}

void infoCell(Facsimile& f, const FieldLayout& field, const QString& name, int labelWidth) {
    // The value box is the field widened by 10 on each side. The caption box of labelWidth sits
    // directly to its left.
    const double x = field.left - 10, y = field.top - 10, w = field.width + 20, h = field.font + 20;
    f.box(x - labelWidth, y, labelWidth, h);
    f.label(x - labelWidth, y, labelWidth, h, name, 30);
    f.box(x, y, w, h);
}

// One column of the statement: lines S to E, their labels left of the ten digit boxes.
void amountTable(Facsimile& f, const FieldLayout& a) {
    // Left to right, the columns are: the 50-wide group column at left, the symbol column at
    // symbol, names from name, and the digit boxes from a.left.
    const double digits = a.left, right = a.left + kAmountBoxes * a.pitch;
    const double left = digits - 430, symbol = left + 50, name = left + 100;
    // Places row tops so that each row's text, of height a.font, sits centred in a row of
    // a.rowGap.
    const double firstTop = a.top - (a.rowGap - a.font) / 2.0;
    const double headTop = firstTop - 80;
    auto rowTop = [&](int n) { return firstTop + (n - a.firstLine) * a.rowGap; };
    // The row after the last one gives the table's bottom edge.
    const double bottom = rowTop(a.lastLine + 1);
    f.label(left, headTop, digits - left, 80, QStringLiteral("科　　　　目"), 34);
    f.label(digits, headTop, right - digits, 80, QStringLiteral("金　　額（円）"), 34);
    f.box(left, headTop, right - left, bottom - headTop, kThick);
    f.hline(left, right, firstTop, kThick);
    f.vline(digits, headTop, bottom, kThick);
    for (int n = a.firstLine; n <= a.lastLine; ++n) {
        const double top = rowTop(n);
        const FormLine& line = kLines[n - 1];
        const LineGroup* group = nullptr;
        for (const LineGroup& g : kGroups)
            if (n >= g.first && n <= g.last) group = &g;
        const bool grouped = group != nullptr;
        // Inside a group the line stops at the group's column.
        const bool groupStart = !grouped || n == std::max(group->first, a.firstLine);
        // The first row is skipped because the thick header rule is already there. Within a group
        // the rule starts at the symbol column, so the group's column stays unbroken.
        if (n > a.firstLine) f.hline(groupStart ? left : symbol, right, top);
        const double symbolLeft = grouped ? symbol : left;
        const double symbolWidth = grouped ? 50 : 100;
        // Grouped rows have a 50-wide symbol cell; ungrouped rows also take the group column,
        // giving 100.
        f.label(symbolLeft, top, symbolWidth, a.rowGap, QString::fromUtf8(line.symbol), 34);
        f.vline(name, top, top + a.rowGap);
        f.label(name, top, digits - name, a.rowGap, QString::fromUtf8(line.name), 30, Qt::AlignLeft);
        // Ten digit boxes; the thousands are marked with heavier lines.
        for (int b = 1; b < kAmountBoxes; ++b)
            f.vline(digits + b * a.pitch, top + 6, top + a.rowGap - 6, (kAmountBoxes - b) % 3 == 0 ? 4 : 1);
    }
    for (const LineGroup& group : kGroups) {
        // The group is clipped to the lines this column holds; for example, the expense group
        // 11–35 appears in whichever columns it overlaps.
        const int first = std::max(group.first, a.firstLine), last = std::min(group.last, a.lastLine);
        if (first > last) continue;
        const double top = rowTop(first), bottomOfGroup = rowTop(last + 1);
        // The group's own column: the rows' lines stop at it.
        f.vline(symbol, top, bottomOfGroup);
        f.vertical(left, top, 50, bottomOfGroup - top, QString::fromUtf8(group.label), 30);
    }
}

void employeeTable(Facsimile& f, const FieldLayout& name, const FieldLayout& age,
                   const FieldLayout& relation, const FieldLayout& months) {
    const double left = name.left - 10, ageLeft = age.left, relationLeft = relation.left;
    const double monthsLeft = relation.left + relation.width;
    const double firstTop = name.top - (name.rowGap - name.font) / 2.0;
    const double headTop = firstTop - 60, titleTop = headTop - 50;
    // There are three employee rows plus one total row.
    const double bottom = firstTop + 4 * name.rowGap;
    f.label(left, titleTop, kRightEdge - left, 50, QStringLiteral("専従者の内訳"), 34, Qt::AlignLeft);
    f.box(left, headTop, kRightEdge - left, bottom - headTop, kThick);
    f.label(left, headTop, ageLeft - left, 60, QStringLiteral("氏　　名"), 30);
    f.label(ageLeft, headTop, relationLeft - ageLeft, 60, QStringLiteral("年齢"), 30);
    f.label(relationLeft, headTop, monthsLeft - relationLeft, 60, QStringLiteral("続柄"), 30);
    f.label(monthsLeft, headTop, kRightEdge - monthsLeft, 60, QStringLiteral("従事月数"), 30);
    // Rules 0 and 3 are thick: the first closes the header, and the last separates the total row.
    for (int i = 0; i <= 3; ++i) f.hline(left, kRightEdge, firstTop + i * name.rowGap, i == 0 || i == 3 ? kThick : kThin);
    const double rowsBottom = firstTop + 3 * name.rowGap;
    // The age and relation dividers stop above the total row, whose label spans those columns. The
    // months divider runs to the bottom.
    f.vline(ageLeft, headTop, rowsBottom);
    f.vline(relationLeft, headTop, rowsBottom);
    f.vline(monthsLeft, headTop, bottom);
    // The total: two digit cells, 48 apart, around the characters the printout places at L and L + 48.
    f.label(left, rowsBottom, monthsLeft - left, name.rowGap, QStringLiteral("延べ従事月数"), 30);
    QFont font = pageFont(PageFont{"", months.font});
    const double digit = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0"));
    // Shifts the cell by half the spare width, so that a digit drawn at months.left is centred in
    // the 48-wide cell.
    const double cell = months.left - (48 - digit) / 2;
    f.box(cell, rowsBottom + 8, 48, name.rowGap - 16);
    f.box(cell + 48, rowsBottom + 8, 48, name.rowGap - 16);
    f.label(cell + 96, rowsBottom, kRightEdge - cell - 96, name.rowGap, QStringLiteral("月"), 30);
}

// A titled table with blank rows, for the parts of the form the program leaves to the user.
void blankTable(Facsimile& f, double left, double top, double right, double bottom, const QString& title,
                const QStringList& heads, const std::vector<double>& columns, int rows) {
    f.label(left, top, right - left, 50, title, 34, Qt::AlignLeft);
    const double headTop = top + 50, rowsTop = headTop + 60;
    f.box(left, headTop, right - left, bottom - headTop, kThick);
    f.hline(left, right, rowsTop, kThick);
    // The rows share the space below the header equally.
    const double rowHeight = (bottom - rowsTop) / rows;
    for (int r = 1; r < rows; ++r) f.hline(left, right, rowsTop + r * rowHeight);
    for (qsizetype c = 0; c < heads.size(); ++c) {
        // columns holds the left x of each heading. It must have at least as many entries as
        // heads, and the last column runs to right.
        const double x = columns[static_cast<size_t>(c)];
        const double next = c + 1 < heads.size() ? columns[static_cast<size_t>(c + 1)] : right;
        // Column 0's left edge is the box's own side.
        if (c > 0) f.vline(x, headTop, bottom);
        f.label(x, headTop, next - x, 60, heads[c], 26);
    }
}

void usersCopyMark(Facsimile& f) {
    // The mark ends at x = 2910, the common right edge.
    f.box(2700, 8, 210, 46, kThick);
    f.label(2700, 8, 210, 46, QStringLiteral("控　用"), 36);
}

// The box of the year's special circumstances around its field, its title above.
void memoTable(Facsimile& f, const FieldLayout& memo) {
    // The frame is the field plus a 15-unit margin on every side.
    const double left = memo.left - 15, top = memo.top - 15;
    const double width = memo.width + 30, height = memo.height + 30;
    f.label(left, top - 50, width, 50, QStringLiteral("本年中における特殊事情"), 34, Qt::AlignLeft);
    f.box(left, top, width, height, kThick);
}

void drawFront(Facsimile& f) {
    // No era word on the image: the printout writes the era the dates are in (平成, 令和 …) into
    // boxes of their own.
    for (const std::string_view name : {kYearEraField, kFilingEraField}) {
        const FieldLayout era = f.field(name);
        f.box(era.left - 5, era.top - 12, era.width + 5, era.font + 24);
    }
    const FieldLayout year = f.field("年分");
    f.box(year.left, year.top - 12, year.width, year.font + 24);
    // The title starts 5 after the year box and is set larger than the other labels.
    f.label(year.left + year.width + 5, year.top - 15, 900, year.font + 30,
            QStringLiteral("年分　収支内訳書（一般用）"), 52, Qt::AlignLeft);
    for (const char* name : {"自", "至"}) {
        const FieldLayout period = f.field(name);
        // 自 and 至 sit in 48-wide cells just left of their date boxes.
        f.label(period.left - 50, period.top - 10, 48, period.font + 20, QString::fromUtf8(name), 36);
        dateBoxes(f, period, {QStringLiteral("月"), QStringLiteral("日")});
    }
    const FieldLayout filed = f.field("日付");
    const FieldLayout filedEra = f.field(kFilingEraField);
    // The caption ends 10 before the filing-date era box, because it is right-aligned in a
    // 120-wide cell starting 130 to its left.
    f.label(filedEra.left - 130, filed.top - 10, 120, filed.font + 20, QStringLiteral("提出日"), 32,
            Qt::AlignRight);
    dateBoxes(f, filed, {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")});

    infoCell(f, f.field("住所"), QStringLiteral("住　所"), 150);
    infoCell(f, f.field("業種名"), QStringLiteral("業種名"), 150);
    infoCell(f, f.field("屋号"), QStringLiteral("屋　号"), 150);
    infoCell(f, f.field("氏名"), QStringLiteral("氏　名"), 150);
    infoCell(f, f.field("自宅電話"), QStringLiteral("電話（自宅）"), 150);
    infoCell(f, f.field("事務所電話"), QStringLiteral("（事務所）"), 150);

    amountTable(f, f.field("金額欄1"));
    amountTable(f, f.field("金額欄2"));

    const FieldLayout name = f.field("事業専従者氏名");
    employeeTable(f, name, f.field("事業専従者年齢"), f.field("事業専従者続柄"), f.field("事業専従者月数"));
    const double left = name.left - 10;
    // This is the employee table's title top (its first row top - 60 - 50), so the wage table ends
    // 60 above that title.
    const double employeesTop = name.top - (name.rowGap - name.font) / 2.0 - 110;
    blankTable(f, left, 360, kRightEdge, employeesTop - 60, QStringLiteral("給料賃金の内訳"),
               {QStringLiteral("氏　名"), QStringLiteral("年齢"), QStringLiteral("従事月数"), QStringLiteral("支給額")},
               {left, left + 400, left + 530, left + 700}, 4);
    memoTable(f, f.field("特殊事情"));
}

// A detail table whose last two rows are the totals the program fills in.
void totalsTable(Facsimile& f, const FieldLayout& others, const FieldLayout& total, const QString& title,
                 const QString& partner) {
    const double valueLeft = others.left - 10, left = valueLeft - 940, right = others.left + others.width + 10;
    // The row height is the distance between the two total fields the program fills.
    const double rowHeight = total.top - others.top;
    const double othersTop = others.top - (rowHeight - others.font) / 2.0;
    // Three blank detail rows sit above the "others" total row, and the header sits above them.
    const double rowsTop = othersTop - 3 * rowHeight, headTop = rowsTop - 60;
    f.label(left, headTop - 50, right - left, 50, title, 34, Qt::AlignLeft);
    f.box(left, headTop, right - left, othersTop + 2 * rowHeight - headTop, kThick);
    f.hline(left, right, rowsTop, kThick);
    // Rule 3 is thick and separates the detail rows from the two total rows.
    for (int r = 1; r <= 4; ++r) f.hline(left, right, rowsTop + r * rowHeight, r == 3 ? kThick : kThin);
    // The address divider stops at the totals, so their captions span both the name and address
    // columns.
    f.vline(left + 400, headTop, othersTop);
    f.vline(valueLeft, headTop, othersTop + 2 * rowHeight, kThick);
    f.label(left, headTop, 400, 60, partner, 28);
    f.label(left + 400, headTop, valueLeft - left - 400, 60, QStringLiteral("所　在　地"), 28);
    f.label(valueLeft, headTop, right - valueLeft, 60, QStringLiteral("金　額（円）"), 28);
    f.label(left, othersTop, valueLeft - left, rowHeight, QStringLiteral("上記以外の計"), 30);
    f.label(left, othersTop + rowHeight, valueLeft - left, rowHeight, QStringLiteral("計"), 30);
}

void rentTable(Facsimile& f) {
    const FieldLayout address = f.field("地代家賃氏名"); // receives the landlord's address
    const FieldLayout property = f.field("地代家賃物件");
    const FieldLayout keyMoney = f.field("地代家賃権利金");
    const FieldLayout rent = f.field("地代家賃賃");
    const FieldLayout expense = f.field("地代家賃経費");
    const double left = address.left - 20, propertyLeft = property.left - 10;
    const double paidLeft = keyMoney.left - 70, paidValue = keyMoney.left - 10, expenseLeft = expense.left - 20;
    // There are two rent rows. The 13 above the field's top puts its text inside the first row.
    const double firstTop = address.top - 13, rowHeight = address.rowGap;
    const double headTop = firstTop - 70, bottom = firstTop + 2 * rowHeight;
    f.label(left, headTop - 50, kRightEdge - left, 50, QStringLiteral("地代家賃の内訳"), 34, Qt::AlignLeft);
    f.box(left, headTop, kRightEdge - left, bottom - headTop, kThick);
    f.hline(left, kRightEdge, firstTop, kThick);
    f.hline(left, kRightEdge, firstTop + rowHeight);
    for (const double x : {propertyLeft, paidLeft, expenseLeft}) f.vline(x, headTop, bottom);
    f.label(left, headTop, propertyLeft - left, 70, QStringLiteral("支払先の住所・氏名"), 28);
    f.label(propertyLeft, headTop, paidLeft - propertyLeft, 70, QStringLiteral("賃借物件"), 28);
    f.label(paidLeft, headTop, expenseLeft - paidLeft, 70, QStringLiteral("本年中の賃借料・権利金等"), 28);
    f.label(expenseLeft, headTop, kRightEdge - expenseLeft, 70, QStringLiteral("左の賃借料のうち必要経費算入額"), 28);
    for (int i = 0; i < 2; ++i) {
        const double top = firstTop + i * rowHeight;
        // Each row is split where the rent field sits below the address field, less 4. The upper
        // part holds the key money (権), and the lower part holds the rent (賃).
        const double middle = top + (rent.top - address.top) - 4;
        f.hline(left + 10, propertyLeft - 10, middle, 1);
        f.hline(paidLeft, expenseLeft, middle, 1);
        f.vline(paidValue, top, top + rowHeight, 1);
        f.label(paidLeft, top, paidValue - paidLeft, middle - top, QStringLiteral("権"), 28);
        f.label(paidLeft, middle, paidValue - paidLeft, top + rowHeight - middle, QStringLiteral("賃"), 28);
    }
}

void drawBack(Facsimile& f) {
    f.label(60, 20, 1500, 70, QStringLiteral("収支内訳書（一般用）　２ページ目"), 48, Qt::AlignLeft);
    totalsTable(f, f.field("収入上記以外"), f.field("収入計"), QStringLiteral("売上（収入）金額の明細"),
                QStringLiteral("売上先名"));
    totalsTable(f, f.field("仕入上記以外"), f.field("仕入計"), QStringLiteral("仕入金額の明細"),
                QStringLiteral("仕入先名"));
    const double left = 60, right = kRightEdge;
    blankTable(f, left, 640, right, 1150, QStringLiteral("減価償却費の計算"),
               {QStringLiteral("減価償却資産の名称等"), QStringLiteral("取得年月"), QStringLiteral("取得価額"),
                QStringLiteral("償却方法"), QStringLiteral("耐用年数"), QStringLiteral("償却率"),
                QStringLiteral("本年分の償却費合計"), QStringLiteral("事業専用割合"),
                QStringLiteral("本年分の必要経費算入額"), QStringLiteral("未償却残高")},
               {left, left + 520, left + 720, left + 1000, left + 1180, left + 1360, left + 1540, left + 1880,
                left + 2080, left + 2450},
               5);
    rentTable(f);
    blankTable(f, left, 1720, right, 2050, QStringLiteral("利子割引料の内訳（金融機関を除く）"),
               {QStringLiteral("支払先の住所・氏名"), QStringLiteral("期末現在の借入金等の金額"),
                QStringLiteral("本年中の利子割引料"), QStringLiteral("左のうち必要経費算入額")},
               {left, left + 1100, left + 1700, left + 2300}, 3);
}

} // namespace

// Any side other than 1 draws the back.
QImage drawFormFacsimile(int side, bool usersCopy, std::string_view layoutText) {
    // For example, with a 2970-unit page width, 0.7 gives a 2079-pixel image.
    const int width = static_cast<int>(kPageWidth * kFormImageScale);
    const int height = static_cast<int>(kPageHeight * kFormImageScale);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // From here on, all drawing is in page units, and the painter scales it to the image size.
        painter.setWindow(0, 0, kPageWidth, kPageHeight);
        // The layout is parsed here, so a missing field throws before the image is returned.
        Facsimile f(painter, layoutText);
        if (side == 1) drawFront(f);
        else drawBack(f);
        if (usersCopy) usersCopyMark(f);
    }
    // The painter's scope has closed, so painting is finished before the image is converted.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace tobira
