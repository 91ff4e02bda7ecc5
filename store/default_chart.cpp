/*
 * Turns the chart file into typed rows, then into KamokuBunTable and KamokuTable rows. RowReader
 * loads the whole file once, decodes each line as UTF-8 or CP932, and hands out the rows of one
 * section. Fields converts the fields of a row, and each failure names the line and the field.
 * readChart checks every field, then requireUsableChart checks the chart as a whole. Only after
 * both do the import functions insert, so a bad file stops before any row is written.
 */
#include "store/default_chart.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"

namespace tobira {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kClassHeader = "[科目分類]";
constexpr std::string_view kEndLine = "[END]";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr int kCashClass = 1;
constexpr int kSalesLine = 1;
constexpr int kRentLine = 15;

// The item section is named by the return kind: always the white form here.
std::string itemHeader() { return concat({"[", item("白,青", 1), "色申告]"}); }

struct Row {
    int lineNumber; // 1-based, for messages
    std::vector<std::string> fields;
};

ChartFileError chartError(const fs::path& file, const std::string& why) {
    return ChartFileError("科目データ「" + file.filename().string() + "」（" + file.string() +
                          "）から年度のデータを作れません: " + why);
}

class RowReader {
public:
    explicit RowReader(const fs::path& file) : file_(file) {
        std::error_code ec;
        if (!fs::exists(file_, ec)) return;
        std::string bytes = readFileBytes(file_);
        // An editor on this system writes UTF-8: read such a file as it was written.
        utf8_ = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
        // The mark is removed so that it does not start the first line; without a mark, IniFile
        // decides from the bytes whether they are read as UTF-8.
        if (utf8_) bytes.erase(0, kUtf8Mark.size());
        else utf8_ = IniFile::fromBytes(bytes).readAsUtf8();
        lines_ = splitLines(bytes);
    }

    // The rows between the header (never on the first line) and "[END]" or the end of the file.
    std::vector<Row> section(std::string_view header) const {
        std::vector<Row> rows;
        // The search starts at the second line; when the header is missing, i reaches the end and
        // the section yields no rows.
        size_t i = 1;
        while (i < lines_.size() && trim(decode(lines_[i])) != header) ++i;
        for (++i; i < lines_.size(); ++i) {
            bool invalid = false;
            const std::string text = decode(lines_[i], &invalid);
            // The end line and blank lines are handled before the invalid-character test, so only
            // rows that are kept can fail on their bytes; i + 1 is the line number an editor
            // shows.
            if (trim(text) == kEndLine) break;
            if (trim(text).empty()) continue;
            if (invalid) throw error(i + 1, "Shift-JIS(CP932)でない文字があります");
            rows.push_back({static_cast<int>(i + 1), splitItems(text)});
        }
        return rows;
    }

    ChartFileError error(size_t lineNumber, const std::string& why) const {
        return ChartFileError("科目データ「" + file_.filename().string() + "」の" +
                              std::to_string(lineNumber) + "行目を読み込めません: " + why);
    }

private:
    std::string decode(const std::string& line, bool* invalid = nullptr) const {
        return utf8_ ? line : fromCp932(line, invalid);
    }

    fs::path file_;
    std::vector<std::string> lines_;
    bool utf8_ = false;
};

// Field n (1-based) of a row; a row with too few fields gives empty values for the rest.
class Fields {
public:
    Fields(const Row& row, const RowReader& reader) : row_(row), reader_(reader) {}

    // n is 1-based: a row of 8 fields gives "" for text(10), which boolean, integer and accessKey
    // turn into SQL NULL.
    std::string text(size_t n) const { return n <= row_.fields.size() ? trim(row_.fields[n - 1]) : ""; }

    SqlParam boolean(size_t n) const {
        const std::string word = text(n);
        // An empty field stores NULL; the words match without regard to case, so TRUE and False
        // both count.
        if (word.empty()) return nullptr;
        std::string lower = word;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower == "true") return true;
        if (lower == "false") return false;
        throw fieldError(n, "は true か false ではありません");
    }

    SqlParam integer(size_t n) const {
        const std::string word = text(n);
        if (word.empty()) return nullptr;
        // allDigits refuses signs and separators, so a negative number fails here; a digit string
        // too long for the number type is reported as too large.
        if (!allDigits(word)) throw fieldError(n, "は数値ではありません");
        try {
            return numberFromText(word);
        } catch (const ConversionError&) {
            throw fieldError(n, "は大きすぎます");
        }
    }

    // The statement line is read leniently, as numbers in lists are everywhere.
    int statementLine(size_t n) const {
        try {
            return numberFromText(text(n));
        } catch (const ConversionError&) {
            throw fieldError(n, "は数値ではありません");
        }
    }

    // At most 30 bytes of the trimmed field.
    std::string name(size_t n) const { return cutToBytes(text(n), 30); }

    // An access key: empty, or one letter A–Z (either case, stored upper-case).
    SqlParam accessKey(size_t n) const {
        const std::string word = text(n);
        if (word.empty()) return nullptr;
        // Only a single character can qualify: "q" is stored as "Q", while "AB" gives '\0' and is
        // refused.
        const char c = word.size() == 1 ? word[0] : '\0';
        if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
        if (c >= 'A' && c <= 'Z') return word;
        throw fieldError(n, "はアクセスキー(A～Zの1文字)ではありません");
    }

private:
    ChartFileError fieldError(size_t n, const std::string& why) const {
        // The message names the file, the row's line, the field number and the field's text.
        return reader_.error(static_cast<size_t>(row_.lineNumber),
                             std::to_string(n) + "番目の「" + text(n) + "」" + why);
    }

    const Row& row_;
    const RowReader& reader_;
};

// key: the row's own access key; the items the import adds by itself have none.
void insertItem(Connection& db, const ChartItemRow& row, const std::string& name,
                const SqlParam& shown, const SqlParam& inUse, bool chartSales,
                const SqlParam& key = nullptr) {
    // Every item row is inserted with PASSWORDCHK 0; the default key stores NULL in Key.
    db.run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, HyoujiChk, KoteiChk,"
           " HensyuChk, HyoujiHenkoChk, sinkokusyo, siyochk, KarteUriageChk, \"Key\", PASSWORDCHK)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
           {row.classNumber, name, row.debitSide, shown, row.fixed, row.editable,
            row.displayChangeable, row.statementLine, inUse, chartSales, key});
}

bool isWhole(const SqlParam& param, std::int64_t wanted) {
    // False for NULL and for any value not held as a 64-bit integer, so an empty class number
    // never matches.
    const auto* value = std::get_if<std::int64_t>(&param.value);
    return value != nullptr && *value == wanted;
}

} // namespace

Chart readChart(const fs::path& chartFile) {
    Chart chart;
    chart.file = chartFile;
    const RowReader reader(chartFile);
    for (const Row& row : reader.section(kClassHeader)) {
        const Fields f(row, reader);
        chart.classes.push_back({f.integer(1), f.name(2), f.boolean(3), f.boolean(4)});
    }
    for (const Row& row : reader.section(itemHeader())) {
        const Fields f(row, reader);
        chart.items.push_back({f.integer(1), f.name(2), f.boolean(3), f.boolean(4), f.boolean(5),
                               f.boolean(6), f.boolean(7), f.statementLine(8), f.boolean(9),
                               f.accessKey(10)});
    }
    return chart;
}

void requireUsableChart(const Chart& chart) {
    std::error_code ec;
    // A missing file reads as empty, so this test gives the clearer message before the class and
    // item checks could fail.
    if (!fs::exists(chart.file, ec)) throw chartError(chart.file, "ファイルがありません。");
    bool cashClass = false;
    for (const ChartClassRow& row : chart.classes)
        if (isWhole(row.number, kCashClass)) cashClass = true;
    if (!cashClass)
        throw chartError(chart.file, "「[科目分類]」の欄に現金の科目分類（1）がありません。"
                                     "ファイルが壊れているか、空です。");
    // The cash item must be the first item row itself, not merely some row of class 1.
    if (chart.items.empty() || !isWhole(chart.items.front().classNumber, kCashClass))
        throw chartError(chart.file, "「" + itemHeader() +
                                         "」の欄の最初の科目が現金（科目分類 1）ではありません。");
    bool sales = false;
    for (const ChartItemRow& row : chart.items)
        if (row.statementLine == kSalesLine) sales = true;
    if (!sales)
        throw chartError(chart.file, "「" + itemHeader() + "」の欄に売上（申告書の 1 行目）の科目がありません。");
}

void importChartClasses(Connection& db, const Chart& chart) {
    for (const ChartClassRow& row : chart.classes)
        db.run("INSERT INTO KamokuBunTable (Kamokubun, KamokubunName, Taisyaku, HyoujiChk)"
               " VALUES (?, ?, ?, ?)",
               {row.number, row.name, row.debitSide, row.shown});
}

void importChartItems(Connection& db, const Chart& chart) {
    for (const ChartItemRow& row : chart.items) {
        if (row.statementLine == kSalesLine) {
            // The sales item, then the item that receives the chart program's takings.
            insertItem(db, row, row.name, row.shown, true, false, row.accessKey);
            // Always shown, and the only row this import marks as chart sales.
            insertItem(db, row, std::string(kChartSalesItemName), true, row.inUse, true);
        } else if (row.statementLine == kRentLine) {
            // The rent item, then a hidden one for the second landlord.
            insertItem(db, row, row.name, row.shown, true, false, row.accessKey);
            // Hidden, and not marked as chart sales.
            insertItem(db, row, std::string(kSecondRentItemName), false, row.inUse, false);
        } else {
            insertItem(db, row, row.name, row.shown, row.inUse, false, row.accessKey);
        }
    }
}

} // namespace tobira
