#include "store/year_database.h"

#include "foundation/files.h"
#include "store/default_chart.h"
#include "store/table_key.h"

#include <sqlcipher/sqlite3.h>

#include <array>
#include <optional>

namespace tobira {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 1500;

struct TableSpec {
    const char* schema;
    const char* table;
    const char* file;
    const char* create; // "%s" is replaced by the schema name
};

// Types as the tables have always had them; LARGEINT and SMALLINT are 64-bit integers here,
// booleans are 0/1, CHARACTER(n) widths are CP932 bytes enforced by the writers.
constexpr std::array<TableSpec, 4> kTables{{
    {"kbun", "KamokuBunTable", kClassTableFile,
     "CREATE TABLE IF NOT EXISTS %s.KamokuBunTable ("
     " idno INTEGER PRIMARY KEY AUTOINCREMENT,"
     " Kamokubun INTEGER,"
     " KamokubunName CHARACTER(30),"
     " Taisyaku BOOLEAN,"
     " HyoujiChk BOOLEAN)"},
    {"kamoku", "KamokuTable", kItemTableFile,
     "CREATE TABLE IF NOT EXISTS %s.KamokuTable ("
     " Kamokuid INTEGER PRIMARY KEY AUTOINCREMENT,"
     " Kamokubun INTEGER,"
     " KamokuName CHARACTER(30),"
     " Naiyou CHARACTER(50),"
     " KisyuKingaku1 LARGEINT,"
     " Taisyaku BOOLEAN,"
     " HyoujiChk BOOLEAN,"
     " HyoujiHenkoChk BOOLEAN,"
     " KoteiChk BOOLEAN,"
     " HensyuChk BOOLEAN,"
     " SortNo SMALLINT,"
     " \"Key\" CHARACTER(2),"
     " siyochk BOOLEAN,"
     " KarteUriageChk BOOLEAN,"
     " sinkokusyo INTEGER,"
     " PASSWORDCHK BOOLEAN)"},
    {"siwake", "SiwakeTable", kEntryTableFile,
     "CREATE TABLE IF NOT EXISTS %s.SiwakeTable ("
     " idNo INTEGER PRIMARY KEY AUTOINCREMENT,"
     " Hizuke INTEGER,"
     " karikata INTEGER,"
     " kasikata INTEGER,"
     " Kingaku LARGEINT,"
     " Tekiyou CHARACTER(100),"
     " Tourokubi INTEGER,"
     " Kousinbi INTEGER,"
     " KiritoriChk BOOLEAN,"
     " etc CHARACTER(6),"
     " renketuChk BOOLEAN,"
     " PASSWORDCHK BOOLEAN)"},
    {"etcset", "EtcSetTable", kRecordTableFile,
     "CREATE TABLE IF NOT EXISTS %s.EtcSetTable ("
     " idno INTEGER PRIMARY KEY AUTOINCREMENT,"
     " syuno INTEGER,"
     " koumoku1 CHARACTER(30),"
     " koumoku2 CHARACTER(30),"
     " koumoku3 CHARACTER(30),"
     " koumoku4 CHARACTER(30),"
     " hizuke INTEGER,"
     " tuki INTEGER,"
     " chk1 BOOLEAN,"
     " chk2 BOOLEAN,"
     " num1 INTEGER,"
     " memo TEXT)"},
}};

// The entry queries the program makes: by date, and by debit or credit item over a date range.
// The item indexes cover every column those queries read, so a year of one item is read from
// the index alone, in the order of date and entry number.
constexpr const char* kEntryIndexes =
    "CREATE INDEX IF NOT EXISTS siwake.SiwakeHizuke ON SiwakeTable(Hizuke);"
    "CREATE INDEX IF NOT EXISTS siwake.SiwakeKarikata ON SiwakeTable(karikata, PASSWORDCHK,"
    " Hizuke, idNo, kasikata, Kingaku, Tekiyou);"
    "CREATE INDEX IF NOT EXISTS siwake.SiwakeKasikata ON SiwakeTable(kasikata, PASSWORDCHK,"
    " Hizuke, idNo, karikata, Kingaku, Tekiyou);";

// Monthly totals per pair of debit and credit item, kept by the engine itself on every write
// of an entry (any program's), so a balance reads a dozen totals instead of a year of entries.
// The control row never counts.
constexpr const char* kMonthTotalTable =
    "CREATE TABLE IF NOT EXISTS siwake.SiwakeMonthTotal ("
    " karikata INTEGER NOT NULL, kasikata INTEGER NOT NULL, Tuki INTEGER NOT NULL,"
    " Kingaku LARGEINT NOT NULL, Kensu INTEGER NOT NULL,"
    " PRIMARY KEY (karikata, kasikata, Tuki)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS siwake.SiwakeMonthTotalKasikata ON SiwakeMonthTotal(kasikata, Tuki);";

// The trigger body that adds the NEW row to its month, or takes the OLD row out of it.
std::string monthTotalBody(bool add) {
    const std::string row = add ? "NEW" : "OLD";
    const std::string key = "karikata=IFNULL(" + row + ".karikata,0) AND kasikata=IFNULL(" + row +
                            ".kasikata,0) AND Tuki=IFNULL(" + row + ".Hizuke,0)/100";
    if (add)
        return "INSERT OR IGNORE INTO SiwakeMonthTotal VALUES (IFNULL(NEW.karikata,0),"
               " IFNULL(NEW.kasikata,0), IFNULL(NEW.Hizuke,0)/100, 0, 0);"
               " UPDATE SiwakeMonthTotal SET Kingaku=Kingaku+IFNULL(NEW.Kingaku,0), Kensu=Kensu+1"
               " WHERE " + key + ";";
    return "UPDATE SiwakeMonthTotal SET Kingaku=Kingaku-IFNULL(OLD.Kingaku,0), Kensu=Kensu-1"
           " WHERE " + key + "; DELETE FROM SiwakeMonthTotal WHERE Kensu=0 AND " + key + ";";
}

std::string monthTotalTrigger(const char* name, const char* event, bool add) {
    return std::string("CREATE TRIGGER IF NOT EXISTS siwake.") + name + " AFTER " + event +
           " ON SiwakeTable WHEN " + (add ? "NEW" : "OLD") + ".PASSWORDCHK=0 BEGIN " +
           monthTotalBody(add) + " END;";
}

std::string monthTotals() {
    return kMonthTotalTable + monthTotalTrigger("SiwakeMonthTotalInsert", "INSERT", true) +
           monthTotalTrigger("SiwakeMonthTotalDelete", "DELETE", false) +
           monthTotalTrigger("SiwakeMonthTotalUpdateOld", "UPDATE", false) +
           monthTotalTrigger("SiwakeMonthTotalUpdateNew", "UPDATE", true);
}

// Fills the totals from the entries; for a year folder written before they existed.
constexpr const char* kFillMonthTotals =
    "INSERT INTO siwake.SiwakeMonthTotal SELECT IFNULL(karikata,0), IFNULL(kasikata,0),"
    " IFNULL(Hizuke,0)/100, SUM(IFNULL(Kingaku,0)), COUNT(*) FROM SiwakeTable"
    " WHERE PASSWORDCHK=0 GROUP BY 1, 2, 3";

void ensureEntryHelpers(Connection& db) {
    Statement probe = db.prepare(
        "SELECT count(*) FROM siwake.sqlite_master WHERE name='SiwakeMonthTotal'");
    probe.step();
    const bool hadTotals = probe.integer(0) == 1;
    Transaction transaction(db);
    db.exec(kEntryIndexes);
    db.exec(monthTotals());
    if (!hadTotals) db.exec(kFillMonthTotals);
    transaction.commit();
}

std::string withSchema(const char* text, const char* schema) {
    std::string sql(text);
    const size_t at = sql.find("%s");
    return sql.replace(at, 2, schema);
}

std::string unusableFileMessage(const fs::path& folder, const char* file, const std::string& why) {
    return "年度フォルダ「" + folder.string() + "」のファイル「" + file + "」を開けません。\r\n" + why;
}

void removeTableFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file.string() + "-journal"), ec);
}

void fillNewTable(Connection& db, const TableSpec& layout, int fiscalYear, const fs::path& chartFile) {
    const std::string schema = layout.schema;
    if (schema == "kbun") {
        importChartClasses(db, chartFile);
    } else if (schema == "kamoku") {
        // Inserted first, the control row takes item id 1; the chart's items start at id 2.
        db.run("INSERT INTO KamokuTable (PASSWORDCHK) VALUES (1)");
        importChartItems(db, chartFile);
    } else if (schema == "siwake") {
        db.exec(kEntryIndexes);
        db.exec(monthTotals());
        db.run("INSERT INTO SiwakeTable (Hizuke, PASSWORDCHK) VALUES (?, 1)", {fiscalYear});
    }
}

} // namespace

YearDatabase::YearDatabase(fs::path dataFolder, const std::string& password, int fiscalYear,
                           const fs::path& chartFile)
    : folder_(std::move(dataFolder)), connection_(std::make_unique<Connection>()) {
    Connection& db = *connection_;
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
    // Scratch copies of entries stay in memory, never in an unencrypted temporary file.
    db.exec("PRAGMA temp_store = MEMORY");
    makeFolders(folder_);

    // New files share the salt of the folder's existing ones, so one key derivation serves all.
    std::array<bool, kTables.size()> missing{};
    std::optional<TableSalt> folderSalt;
    for (size_t i = 0; i < kTables.size(); ++i) {
        std::error_code ec;
        const fs::path file = folder_ / kTables[i].file;
        missing[i] = !fs::exists(file, ec);
        if (!missing[i] && !folderSalt) folderSalt = readTableSalt(file);
    }
    if (!folderSalt) folderSalt = newTableSalt();

    // First every existing file, so a wrong password or a damaged file stops us before we write.
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (missing[i]) continue;
        const TableSpec& layout = kTables[i];
        const fs::path file = folder_ / layout.file;
        try {
            attach(layout.schema, file, rawTableKey(password, readTableSalt(file).value_or(*folderSalt)));
            Statement check = db.prepare(std::string("SELECT count(*) FROM ") + layout.schema +
                                         ".sqlite_master WHERE type='table' AND name=?");
            check.bind(1, layout.table);
            check.step();
            if (check.integer(0) != 1)
                throw StoreError(unusableFileMessage(folder_, layout.file, "ファイルが壊れています。"));
            // A truncated file is shorter than the pages its header counts.
            Statement pages = db.prepare(std::string("PRAGMA ") + layout.schema + ".page_count");
            pages.step();
            Statement size = db.prepare(std::string("PRAGMA ") + layout.schema + ".page_size");
            size.step();
            if (static_cast<std::uintmax_t>(pages.integer(0) * size.integer(0)) > fs::file_size(file))
                throw StoreError(unusableFileMessage(folder_, layout.file,
                                                     "ファイルが途中で切れています（壊れています）。"));
        } catch (const DatabaseError&) {
            throw StoreError(unusableFileMessage(
                folder_, layout.file, "テーブルパスワードが違うか、ファイルが壊れています。"));
        }
    }
    if (!missing[2]) ensureEntryHelpers(db);

    // Then each missing table by itself, all or nothing.
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (!missing[i]) continue;
        const TableSpec& layout = kTables[i];
        const fs::path file = folder_ / layout.file;
        try {
            attach(layout.schema, file, rawTableKey(password, *folderSalt));
            Transaction transaction(db);
            db.exec(withSchema(layout.create, layout.schema));
            fillNewTable(db, layout, fiscalYear, chartFile);
            transaction.commit();
        } catch (...) {
            detach(layout.schema);
            removeTableFile(file);
            throw;
        }
    }
}

void YearDatabase::attach(const std::string& schema, const fs::path& file,
                          const std::string& key) {
    // Always with an explicit KEY: without one a new file would be written unencrypted.
    connection_->run("ATTACH DATABASE ? AS " + schema + " KEY ?", {file.string(), key});
    // A year of entries and its indexes fit in memory, so views never wait on decryption twice.
    connection_->exec("PRAGMA " + schema + ".cache_size = " +
                      (schema == "siwake" ? "-65536" : "-4096"));
}

void YearDatabase::detach(const std::string& schema) {
    try {
        connection_->exec("DETACH DATABASE " + schema);
    } catch (const DatabaseError&) {
        // Not attached, or already gone with the failed statement.
    }
}

ChartDatabase::ChartDatabase(fs::path folder, const std::string& password)
    : folder_(std::move(folder)) {
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return;
    try {
        for (const char* table : {"sejyutuTable", "UserTable"}) {
            const fs::path file = folder_ / (std::string(table) + ".dat");
            if (!fs::exists(file, ec)) continue;
            const std::string uri = "file:" + file.string() + "?mode=ro";
            connection_.run(std::string("ATTACH DATABASE ? AS ") + table + "_db KEY ?",
                            {uri, password});
            attached_ = true;
        }
    } catch (const DatabaseError&) {
        // A chart folder that cannot be read never stops the program; the import reports it.
        attached_ = false;
    }
}

bool ChartDatabase::presentIn(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "sejyutuTable.dat", ec);
}

} // namespace tobira
