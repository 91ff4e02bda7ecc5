#include "printing/form_printout.h"

#include "foundation/text.h"
#include "printing/jpeg_image.h"
#include "printing/line_breaking.h"
#include "printing/page_drawing.h"

#include <algorithm>

namespace tobira {

namespace {

constexpr std::string_view kEmployeeFields = "事業専従者氏名,事業専従者年齢,事業専従者続柄,事業専従者月数";
constexpr std::string_view kRentFields = "地代家賃住所,地代家賃氏名,地代家賃物件,地代家賃権利金,地代家賃賃,地代家賃経費";
constexpr int kMonthTotalPitch = 48;
// A line name longer than this (five full-width characters) is wrapped in small type.
constexpr int kShortNameBytes = 10;
// The special circumstances take smaller type, down to this, before a line is left out.
constexpr int kSmallestMemoFont = 24;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

TextAlign alignOf(int align) {
    return align == 1 ? TextAlign::Centre : align == 2 ? TextAlign::Right : TextAlign::Left;
}

// The integer a text holds, for amounts and months; 0 when it holds none.
std::int64_t integerOf(std::string_view text) {
    try {
        return amountFromText(text);
    } catch (const ConversionError&) {
        return 0;
    }
}

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (const char32_t c : toUtf32(text)) out.push_back(toUtf8(c));
    return out;
}

// Style 0: the whole text in one box, or with a pitch one character after another.
void plainText(PageDrawer& d, const FieldLayout& f, std::string_view text, int y) {
    if (f.pitch <= 0) {
        d.text(f.left, y, f.width, text, alignOf(f.align), f.font);
        return;
    }
    int x = f.left;
    for (const std::string& c : characters(text)) {
        d.text(x, y, f.pitch, c, TextAlign::Left, f.font);
        x += f.pitch;
    }
}

// Styles 1 and 3: two-character pieces (era year, month, day or month, day) P apart.
void pieces(PageDrawer& d, const FieldLayout& f, std::string_view text, int y, int count) {
    for (int i = 0; i < count; ++i)
        d.text(f.left + i * f.pitch, y, f.width, charCopy(text, static_cast<size_t>(2 * i + 1), 2),
               alignOf(f.align), f.font);
}

// Style 2: the line's name in its box, the amount one character a digit box, its last
// character in box K.
void amountRow(PageDrawer& d, const FieldLayout& f, std::string_view value, int y) {
    const std::string name = item(value, 1);
    const size_t comma = value.find(',');
    const std::string amount = comma == std::string_view::npos ? std::string() : std::string(value.substr(comma + 1));
    if (!name.empty()) {
        if (cp932Length(name) > kShortNameBytes) d.wrappedText(f.nameLeft, y - 7, 160, 53, name, 25);
        else d.text(f.nameLeft, y, 160, name, TextAlign::Centre, f.font);
    }
    const std::vector<std::string> chars = characters(amount);
    int box = f.digitBoxes - static_cast<int>(chars.size());
    for (const std::string& c : chars) {
        if (box >= kAmountBoxes) break;
        d.text(f.left + box * f.pitch, y, f.width, c, alignOf(f.align), f.font);
        ++box;
    }
}

// The special circumstances wrapped with Japanese line breaking in the box from (L, T), W wide
// and H high, every line inside it: in the field's font, or smaller when the text needs the room.
void memoBox(PageDrawer& d, const FieldLayout& f, std::string_view text) {
    if (text.empty() || f.width <= 0) return;
    int font = std::max(f.font, 1);
    for (; font > kSmallestMemoFont; font -= 2) {
        const PageFont face{"", font};
        const size_t lines = wrapLines(text, f.width, [&](char32_t c) {
                                 return d.canvas().textWidth(toUtf8(c), face);
                             }).size();
        // n lines end at (n − 1) × (font + gap) + font below the top.
        if (static_cast<long long>(lines - 1) * (font + kWrappedLineGap) + font <= f.height) break;
    }
    d.wrappedText(f.left, f.top, f.width, f.height - font, text, font);
}

} // namespace

FormPrintout::FormPrintout(std::string dataText, std::string fieldList, int side,
                           RasterImage submission, RasterImage usersCopy)
    : data_(layoutLines(dataText)), side_(side), submission_(std::move(submission)),
      usersCopy_(std::move(usersCopy)) {
    for (const std::string& name : splitItems(fieldList)) {
        if (name.empty()) continue;
        try {
            fields_.emplace_back(name, parseFieldLayout(dataValue(name)));
        } catch (const LayoutNumberError& e) {
            throw PrintError("印刷する欄「" + name + "」のレイアウトの「" + e.item() +
                             "」は数値として読めません。");
        }
    }
}

std::string FormPrintout::dataValue(std::string_view name) const {
    const LayoutLine* line = findLayoutLine(data_, name);
    return line == nullptr ? std::string() : line->value;
}

std::string FormPrintout::caption(int page) const {
    return std::string("決算_") + (side_ == 1 ? "表_" : "裏") + "の印刷 " + std::to_string(page) +
           "/" + std::to_string(pageCount()) + "ページ";
}

void FormPrintout::drawPage(int page, PageCanvas& canvas, PageColours) const {
    // The picture covers the paper: no display colours, the ink stays black.
    canvas.setInk(Ink::Black);
    canvas.image(0, 0, kA4Height, kA4Width, page == 1 ? submission_ : usersCopy_);
    for (const auto& [name, layout] : fields_) drawField(canvas, name, layout);
}

void FormPrintout::drawField(PageCanvas& canvas, const std::string& name, const FieldLayout& f) const {
    PageDrawer d(canvas);
    if (contains(name, "金額欄")) {
        int y = f.top;
        for (int n = f.firstLine; n <= f.lastLine; ++n) {
            const std::string value = dataValue(std::to_string(n));
            if (!value.empty()) amountRow(d, f, value, y);
            y += f.rowGap;
        }
    } else if (name == "日付") {
        pieces(d, f, f.data, f.top, 3);
    } else if (contains(name, "事業専従者")) {
        const int q = itemPosition(name, kEmployeeFields);
        std::int64_t months = 0;
        const char* letters[] = {"A", "B", "C"};
        for (int i = 1; i <= 3; ++i) {
            const std::string text = q == 0 ? std::string() : item(dataValue(letters[i - 1]), q);
            plainText(d, f, text, f.top + (i - 1) * f.rowGap);
            if (q == 4) months += integerOf(text);
        }
        if (q == 4) {
            FieldLayout total = f;
            total.pitch = kMonthTotalPitch;
            plainText(d, total, padLeft(months, " ", 2), f.top + 3 * f.rowGap);
        }
    } else if (contains(name, "地代家賃")) {
        const int q = itemPosition(name, kRentFields);
        const char* letters[] = {"A", "B"};
        for (int i = 1; i <= 2; ++i) {
            std::string text = q == 0 ? std::string() : item(dataValue(letters[i - 1]), q);
            if (q >= 4) text = formatAmount(integerOf(text), false);
            plainText(d, f, text, f.top + (i - 1) * f.rowGap);
        }
    } else if (contains(name, "収入") || contains(name, "仕入")) {
        plainText(d, f, formatAmount(integerOf(f.data), false), f.top);
    } else if (contains(name, kMemoFieldWord)) {
        std::string memo;
        for (int n = 1;; ++n) {
            const LayoutLine* line = findLayoutLine(data_, memoLineName(n));
            if (line == nullptr) break;
            memo += (n > 1 ? "\n" : "") + line->value;
        }
        memoBox(d, f, memo);
    } else if (name == "自" || name == "至") {
        pieces(d, f, f.data, f.top, 2);
    } else {
        plainText(d, f, f.data, f.top);
    }
}

std::unique_ptr<Printout> makeFormPrintout(const PrintRequest& request, const PrintContext& context) {
    const std::filesystem::path layoutFile = context.shipped(kFormLayoutFile);
    checkLayoutFile(readLayoutFile(layoutFile), layoutFile);
    const int side = request.formSide == 2 ? 2 : 1;
    RasterImage submission = decodeJpegFile(context.shipped(formImageFile(side, false)));
    RasterImage usersCopy = decodeJpegFile(context.shipped(formImageFile(side, true)));
    return std::make_unique<FormPrintout>(request.texts, request.formFields, side,
                                          std::move(submission), std::move(usersCopy));
}

} // namespace tobira
