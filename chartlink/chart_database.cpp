#include "chartlink/chart_database.h"

#include "foundation/settings.h"
#include "foundation/text.h"
#include "store/table_key.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>

namespace tobira {

namespace {

namespace fs = std::filesystem;

// As long as the year's tables wait for another program.
constexpr int kBusyTimeoutMs = 1500;

struct ChartTable {
    const char* schema;
    const char* table;
    const char* file;
};
constexpr std::array<ChartTable, 2> kChartTables{{
    {"sejyutu", "sejyutuTable", kTreatmentTableFile},
    {"kanja", "UserTable", kPatientTableFile},
}};

// One total per day and patient name. Fees that are null count as 0; treatments whose patient
// is not in the patients table have no name and are not taken, as the chart program shows them.
constexpr const char* kDailyTakingsSql =
    "SELECT s.timeline, u.namae1,"
    " SUM(COALESCE(s.num1, 0) + COALESCE(s.num2, 0) + COALESCE(s.num3, 0))"
    " FROM sejyutu.sejyutuTable AS s INNER JOIN kanja.UserTable AS u ON u.kkid = s.kkid"
    " WHERE s.timeline >= ?1 AND s.timeline <= ?2"
    " GROUP BY s.timeline, u.namae1";

std::string fileMessage(const fs::path& folder, const char* file, const std::string& why) {
    std::string text = "とびらのカルテのフォルダ「" + folder.string() + "」";
    if (file != nullptr) text += "のファイル「" + std::string(file) + "」";
    return text + "を読めません。\r\n" + why;
}

const std::string kBusyWords =
    "とびらのカルテが使用中です。とびらのカルテでの作業が終わってから、もう一度起動してください。";
const std::string kUnfinishedWriteWords =
    "とびらのカルテの書き込みが途中で止まったままです。とびらのカルテを一度起動して終了してから、も"
    "う一度起動してください。";
const std::string kDamagedWords = "ファイルが壊れています。とびらのカルテで確かめてください。";
const std::string kWrongPasswordWords =
    "パスワードが違います。「Zuzad."
    "ini」の［カルテ連携］パスワードに、とびらのカルテのパスワードを書いてください。";

enum class FileState { Good, NotReadable, Damaged };

// The order in which the chart program's own Shift-JIS text sorts: kana before kanji, kanji by
// reading. A name that Shift-JIS cannot hold sorts after the others.
std::string sortKey(const std::string& name) {
    try {
        return toCp932(name);
    } catch (const EncodingError&) {
        return "\xFF\xFF" + name;
    }
}

} // namespace

ChartSettings readChartSettings(const ProgramPaths& paths) {
    const fs::path zuzad = paths.zuzadIni();
    ChartSettings settings;
    const std::string folder = readSetting(zuzad, zuzad::ChartFolder);
    settings.folder = folder.empty() ? paths.home / "kartedat" : paths.home / fs::path(folder);
    settings.password = readSetting(zuzad, zuzad::ChartPassword);
    if (settings.password.empty()) settings.password = readSetting(zuzad, zuzad::TablePassword);
    return settings;
}

bool ChartDatabase::presentIn(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kTreatmentTableFile, ec);
}

ChartDatabase::ChartDatabase(fs::path folder, const std::string& password)
    : folder_(std::move(folder)) {
    sqlite3_busy_timeout(connection_.handle(), kBusyTimeoutMs);
    // Patients' names and fees never reach a temporary file on disk.
    connection_.exec("PRAGMA temp_store = MEMORY");
    for (const ChartTable& table : kChartTables) {
        std::error_code ec;
        if (!fs::is_regular_file(folder_ / table.file, ec))
            throw ChartReadError(fileMessage(folder_, table.file, "ファイルがありません。"));
    }
    std::array<FileState, kChartTables.size()> states{};
    for (size_t i = 0; i < kChartTables.size(); ++i) {
        const ChartTable& table = kChartTables[i];
        const fs::path file = folder_ / table.file;
        // A file shorter than its salt is no encrypted table.
        const std::optional<TableSalt> salt = readTableSalt(file);
        if (!salt) {
            states[i] = FileState::Damaged;
            continue;
        }
        try {
            // Read-only by the URI: the engine never writes the file, never makes a journal
            // beside it, and takes only the shared lock a reader takes.
            connection_.run(std::string("ATTACH DATABASE ? AS ") + table.schema + " KEY ?",
                            {fileUri(file, "mode=ro"), rawTableKey(password, *salt)});
            Statement check =
                connection_.prepare(std::string("SELECT count(*) FROM ") + table.schema +
                                    ".sqlite_master WHERE type='table' AND name=?");
            check.bind(1, table.table);
            check.step();
            const bool hasTable = check.integer(0) == 1;
            Statement pages =
                connection_.prepare(std::string("PRAGMA ") + table.schema + ".page_count");
            pages.step();
            Statement size =
                connection_.prepare(std::string("PRAGMA ") + table.schema + ".page_size");
            size.step();
            // A truncated file is shorter than the pages its header counts.
            std::error_code ec;
            if (static_cast<std::uintmax_t>(pages.integer(0) * size.integer(0)) >
                fs::file_size(file, ec))
                states[i] = FileState::Damaged;
            else if (!hasTable)
                throw ChartReadError(
                    fileMessage(folder_, table.file,
                                "ファイルに表「" + std::string(table.table) + "」がありません。"));
        } catch (const DatabaseError& error) {
            const int code = error.code() & 0xFF;
            if (error.isBusy() || code == SQLITE_READONLY || code == SQLITE_CANTOPEN)
                fail(error, table.file);
            states[i] = (error.code() & 0xFF) == SQLITE_NOTADB ? FileState::NotReadable
                                                               : FileState::Damaged;
        }
    }
    // A file the password does not open while the other one opens is damaged; when neither
    // opens, the password is the likelier cause.
    const bool anyGood = std::count(states.begin(), states.end(), FileState::Good) > 0;
    const long unreadable = std::count(states.begin(), states.end(), FileState::NotReadable);
    for (size_t i = 0; i < kChartTables.size(); ++i) {
        if (states[i] == FileState::Good) continue;
        const char* file = kChartTables[i].file;
        if (states[i] == FileState::Damaged || anyGood)
            throw ChartReadError(fileMessage(folder_, file, kDamagedWords));
        if (unreadable > 1)
            throw ChartReadError(fileMessage(folder_, nullptr, kWrongPasswordWords));
        throw ChartReadError(
            fileMessage(folder_, file, "パスワードが違うか、ファイルが壊れています。"));
    }
}

void ChartDatabase::fail(const DatabaseError& error, const char* file) const {
    if (error.isBusy()) throw ChartReadError(fileMessage(folder_, file, kBusyWords));
    switch (error.code() & 0xFF) {
    case SQLITE_READONLY:
        throw ChartReadError(fileMessage(folder_, file, kUnfinishedWriteWords));
    case SQLITE_CANTOPEN:
        throw ChartReadError(
            fileMessage(folder_, file, "ファイルを開けません。読み取りの権限を確かめてください。"));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw ChartReadError(fileMessage(folder_, file, kDamagedWords));
    case SQLITE_ERROR:
        // A table without a column this program reads.
        throw ChartReadError(
            fileMessage(folder_, file, "表の形が違います（" + std::string(error.what()) + "）。"));
    default:
        throw ChartReadError(fileMessage(folder_, file, error.what()));
    }
}

std::vector<DailyTakings> ChartDatabase::dailyTakings(int from, int to) {
    std::vector<DailyTakings> takings;
    std::vector<std::string> keys;
    try {
        Statement rows = connection_.prepare(kDailyTakingsSql);
        rows.bind(1, from).bind(2, to);
        while (rows.step()) {
            DailyTakings day{static_cast<int>(rows.integer(0)), rows.text(1), rows.integer(2)};
            keys.push_back(rows.isNull(1) ? std::string() : sortKey(day.patientName));
            takings.push_back(std::move(day));
        }
    } catch (const DatabaseError& error) {
        fail(error, nullptr);
    }
    std::vector<size_t> order(takings.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (takings[a].date != takings[b].date) return takings[a].date < takings[b].date;
        return keys[a] < keys[b];
    });
    std::vector<DailyTakings> sorted;
    sorted.reserve(takings.size());
    for (size_t i : order)
        sorted.push_back(std::move(takings[i]));
    return sorted;
}

} // namespace tobira
