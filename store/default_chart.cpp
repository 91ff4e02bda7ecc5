#include "store/default_chart.h"

#include "foundation/files.h"
#include "foundation/text.h"

#include <vector>

namespace tobira {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kClassHeader = "[科目分類]";
constexpr std::string_view kEndLine = "[END]";
constexpr int kSalesLine = 1;
constexpr int kRentLine = 15;

// The item section is named by the return kind: always the white form here.
std::string itemHeader() { return "[" + item("白,青", 1) + "色申告]"; }

struct Row {
    int lineNumber; // 1-based, for messages
    std::vector<std::string> fields;
};

class RowReader {
public:
    explicit RowReader(const fs::path& file) : file_(file) {}

    // The rows between the header (never on the first line) and "[END]" or the end of the file.
    std::vector<Row> section(std::string_view header) const {
        std::vector<Row> rows;
        std::error_code ec;
        if (!fs::exists(file_, ec)) return rows;
        const std::vector<std::string> lines = rawLines();
        size_t i = 1;
        while (i < lines.size() && trim(fromCp932(lines[i])) != header) ++i;
        for (++i; i < lines.size(); ++i) {
            bool invalid = false;
            const std::string text = fromCp932(lines[i], &invalid);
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
    std::vector<std::string> rawLines() const { return splitLines(readFileBytes(file_)); }

    fs::path file_;
};

// Field n (1-based) of a row; a row with too few fields gives empty values for the rest.
class Fields {
public:
    Fields(const Row& row, const RowReader& reader) : row_(row), reader_(reader) {}

    std::string text(size_t n) const { return n <= row_.fields.size() ? trim(row_.fields[n - 1]) : ""; }

    SqlParam boolean(size_t n) const {
        const std::string word = text(n);
        if (word.empty()) return nullptr;
        std::string lower = word;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower == "true") return true;
        if (lower == "false") return false;
        throw reader_.error(static_cast<size_t>(row_.lineNumber),
                            std::to_string(n) + "番目の「" + word + "」は true か false ではありません");
    }

    SqlParam integer(size_t n) const {
        const std::string word = text(n);
        if (word.empty()) return nullptr;
        if (!allDigits(word))
            throw reader_.error(static_cast<size_t>(row_.lineNumber),
                                std::to_string(n) + "番目の「" + word + "」は数値ではありません");
        return numberFromText(word);
    }

    // The statement line is read leniently, as numbers in lists are everywhere.
    int statementLine(size_t n) const {
        try {
            return numberFromText(text(n));
        } catch (const ConversionError&) {
            throw reader_.error(static_cast<size_t>(row_.lineNumber),
                                std::to_string(n) + "番目の「" + text(n) + "」は数値ではありません");
        }
    }

    std::string name(size_t n) const { return cutToBytes(text(n), 30); }

    // An access key: empty, or one letter A–Z (either case, stored upper-case).
    SqlParam accessKey(size_t n) const {
        const std::string word = text(n);
        if (word.empty()) return nullptr;
        const char c = word.size() == 1 ? word[0] : '\0';
        if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
        if (c >= 'A' && c <= 'Z') return word;
        throw reader_.error(static_cast<size_t>(row_.lineNumber),
                            std::to_string(n) + "番目の「" + word + "」はアクセスキー(A～Zの1文字)ではありません");
    }

private:
    const Row& row_;
    const RowReader& reader_;
};

// key: the row's own access key (field 10); the items the import adds by itself have none.
void insertItem(Connection& db, const Fields& f, const std::string& name, const SqlParam& shown,
                int line, const SqlParam& inUse, bool chartSales, const SqlParam& key = nullptr) {
    db.run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, HyoujiChk, KoteiChk,"
           " HensyuChk, HyoujiHenkoChk, sinkokusyo, siyochk, KarteUriageChk, \"Key\", PASSWORDCHK)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
           {f.integer(1), name, f.boolean(3), shown, f.boolean(5), f.boolean(6), f.boolean(7), line,
            inUse, chartSales, key});
}

} // namespace

void importChartClasses(Connection& db, const fs::path& chartFile) {
    const RowReader reader(chartFile);
    for (const Row& row : reader.section(kClassHeader)) {
        const Fields f(row, reader);
        db.run("INSERT INTO KamokuBunTable (Kamokubun, KamokubunName, Taisyaku, HyoujiChk)"
               " VALUES (?, ?, ?, ?)",
               {f.integer(1), f.name(2), f.boolean(3), f.boolean(4)});
    }
}

void importChartItems(Connection& db, const fs::path& chartFile) {
    const RowReader reader(chartFile);
    for (const Row& row : reader.section(itemHeader())) {
        const Fields f(row, reader);
        const int line = f.statementLine(8);
        const SqlParam inUse = f.boolean(9);
        const SqlParam key = f.accessKey(10);
        if (line == kSalesLine) {
            // The sales item, then the item that receives the chart program's takings.
            insertItem(db, f, f.name(2), f.boolean(4), line, true, false, key);
            insertItem(db, f, std::string(kChartSalesItemName), true, line, inUse, true);
        } else if (line == kRentLine) {
            // The rent item, then a hidden one for the second landlord.
            insertItem(db, f, f.name(2), f.boolean(4), line, true, false, key);
            insertItem(db, f, std::string(kSecondRentItemName), false, line, inUse, false);
        } else {
            insertItem(db, f, f.name(2), f.boolean(4), line, inUse, false, key);
        }
    }
}

} // namespace tobira
