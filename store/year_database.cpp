#include "store/year_database.h"

#include "foundation/files.h"
#include "foundation/text.h"
#include "store/default_chart.h"
#include "store/year_folder_lock.h"

#include <sqlcipher/sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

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

// Version of the helper tables, indexes and triggers of SiwakeTable.dat, kept in the file's
// user_version. Raise it whenever their definition changes: opening a year folder with an older
// version rebuilds them all and refills the totals. 0 is a file from before versions.
constexpr int kEntryHelpersVersion = 2;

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
constexpr const char* kMonthTotalColumns =
    " (karikata INTEGER NOT NULL, kasikata INTEGER NOT NULL, Tuki INTEGER NOT NULL,"
    " Kingaku LARGEINT NOT NULL, Kensu INTEGER NOT NULL,"
    " PRIMARY KEY (karikata, kasikata, Tuki)) WITHOUT ROWID;";

constexpr const char* kMonthTotalTriggers[] = {"SiwakeMonthTotalInsert", "SiwakeMonthTotalDelete",
                                               "SiwakeMonthTotalUpdateOld",
                                               "SiwakeMonthTotalUpdateNew"};

// The engine would turn a total past the 64-bit range into a floating-point number; the write
// that would do it is refused with the same words as a sum that overflows.
std::string overflowGuard(const std::string& total, const std::string& amount) {
    return "SELECT RAISE(ABORT, '" + std::string(kAmountOutOfRangeMessage) + "') WHERE (" + amount +
           " > 0 AND " + total + " > 9223372036854775807 - " + amount + ") OR (" + amount +
           " < 0 AND " + total + " < -9223372036854775807 - 1 - " + amount + ");";
}

// The trigger body that adds the NEW row to its month, or takes the OLD row out of it.
std::string monthTotalBody(bool add) {
    const std::string row = add ? "NEW" : "OLD";
    const std::string key = "karikata=IFNULL(" + row + ".karikata,0) AND kasikata=IFNULL(" + row +
                            ".kasikata,0) AND Tuki=IFNULL(" + row + ".Hizuke,0)/100";
    const std::string current = "IFNULL((SELECT Kingaku FROM SiwakeMonthTotal WHERE " + key + "),0)";
    const std::string amount = "IFNULL(" + row + ".Kingaku,0)";
    if (add)
        return overflowGuard(current, amount) +
               " INSERT OR IGNORE INTO SiwakeMonthTotal VALUES (IFNULL(NEW.karikata,0),"
               " IFNULL(NEW.kasikata,0), IFNULL(NEW.Hizuke,0)/100, 0, 0);"
               " UPDATE SiwakeMonthTotal SET Kingaku=Kingaku+" + amount + ", Kensu=Kensu+1"
               " WHERE " + key + ";";
    return overflowGuard(current, "(-" + amount + ")") +
           " UPDATE SiwakeMonthTotal SET Kingaku=Kingaku-" + amount + ", Kensu=Kensu-1"
           " WHERE " + key + "; DELETE FROM SiwakeMonthTotal WHERE Kensu=0 AND " + key + ";";
}

std::string monthTotalTrigger(const char* name, const char* event, bool add) {
    return std::string("CREATE TRIGGER siwake.") + name + " AFTER " + event +
           " ON SiwakeTable WHEN " + (add ? "NEW" : "OLD") + ".PASSWORDCHK=0 BEGIN " +
           monthTotalBody(add) + " END;";
}

// Fills the totals from the entries; SUM raises on a total past the range.
std::string fillMonthTotals(const std::string& table) {
    return "INSERT INTO " + table + " SELECT IFNULL(karikata,0), IFNULL(kasikata,0),"
           " IFNULL(Hizuke,0)/100, SUM(IFNULL(Kingaku,0)), COUNT(*) FROM siwake.SiwakeTable"
           " WHERE PASSWORDCHK=0 GROUP BY 1, 2, 3";
}

// Drops and makes again every helper of the entry table, then records their version. Runs in
// the caller's transaction.
void rebuildEntryHelpers(Connection& db) {
    for (const char* trigger : kMonthTotalTriggers)
        db.exec(std::string("DROP TRIGGER IF EXISTS siwake.") + trigger);
    db.exec("DROP TABLE IF EXISTS siwake.SiwakeMonthTotal");
    db.exec(kEntryIndexes);
    db.exec(std::string("CREATE TABLE siwake.SiwakeMonthTotal") + kMonthTotalColumns +
            "CREATE INDEX siwake.SiwakeMonthTotalKasikata ON SiwakeMonthTotal(kasikata, Tuki);");
    db.exec(fillMonthTotals("siwake.SiwakeMonthTotal"));
    db.exec(monthTotalTrigger(kMonthTotalTriggers[0], "INSERT", true) +
            monthTotalTrigger(kMonthTotalTriggers[1], "DELETE", false) +
            monthTotalTrigger(kMonthTotalTriggers[2], "UPDATE", false) +
            monthTotalTrigger(kMonthTotalTriggers[3], "UPDATE", true));
    db.exec("PRAGMA siwake.user_version = " + std::to_string(kEntryHelpersVersion));
}

// The helpers' version, or 0 when one of the totals table and its triggers is gone.
int entryHelpersVersion(Connection& db) {
    Statement version = db.prepare("PRAGMA siwake.user_version");
    version.step();
    Statement present = db.prepare(
        "SELECT count(*) FROM siwake.sqlite_master WHERE name IN ('SiwakeMonthTotal',"
        " 'SiwakeMonthTotalInsert', 'SiwakeMonthTotalDelete', 'SiwakeMonthTotalUpdateOld',"
        " 'SiwakeMonthTotalUpdateNew')");
    present.step();
    return present.integer(0) == 5 ? static_cast<int>(version.integer(0)) : 0;
}

std::string withSchema(const char* text, const char* schema) {
    std::string sql(text);
    const size_t at = sql.find("%s");
    return sql.replace(at, 2, schema);
}

std::string fileMessage(const fs::path& folder, const char* file, const std::string& why) {
    return "年度フォルダ「" + folder.string() + "」のファイル「" + file + "」を開けません。\r\n" + why;
}

// With the effective ids, as the engine opens files.
bool writable(const fs::path& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts a finished file in place under its name, unless a file of that name is already there:
// true when ours went in. The temporary file is gone either way.
bool publish(const fs::path& temporary, const fs::path& file) {
    bool placed = false;
    if (::link(temporary.c_str(), file.c_str()) == 0) {
        placed = true;
    } else if (errno != EEXIST) {
        // A file system without hard links: the folder lock keeps the name ours meanwhile.
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            if (::rename(temporary.c_str(), file.c_str()) != 0)
                throw FileError("ファイルを置けません: " + file.string() + " (" + std::strerror(errno) + ")");
            placed = true;
        }
    }
    ::unlink(temporary.c_str());
    syncFolder(file.parent_path());
    return placed;
}

// How the check of one existing table file ended.
enum class FileState { Good, NotReadable, Damaged };

} // namespace

YearDatabase::YearDatabase(fs::path dataFolder, const std::string& password, int fiscalYear,
                           const fs::path& chartFile, YearAccess access)
    : folder_(std::move(dataFolder)), password_(password),
      connection_(std::make_unique<Connection>()) {
    Connection& db = *connection_;
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
    // Scratch copies of entries stay in memory, never in an unencrypted temporary file.
    db.exec("PRAGMA temp_store = MEMORY");
    if (access == YearAccess::ReadOnly) {
        std::error_code ec;
        if (!fs::is_directory(folder_, ec))
            throw StoreError("年度フォルダ「" + folder_.string() + "」がありません。");
    } else {
        makeFolders(folder_);
    }

    // Opening reads: a year that cannot be written (its folder or a file read-only) is opened
    // for viewing, every file read-only.
    readOnly_ = access == YearAccess::ReadOnly || !writable(folder_);
    for (const TableSpec& layout : kTables) {
        const fs::path file = folder_ / layout.file;
        std::error_code ec;
        if (fs::exists(file, ec) && !writable(file)) readOnly_ = true;
    }
    attachExisting();

    if (missingTables().empty() && attached_[2] && entryHelpersVersion(db) >= kEntryHelpersVersion)
        return;
    if (readOnly_) {
        const std::vector<size_t> missing = missingTables();
        if (!missing.empty())
            throw ReadOnlyYearError(fileMessage(folder_, kTables[missing.front()].file,
                                                access == YearAccess::ReadOnly
                                                    ? "ファイルがありません。"
                                                    : "ファイルがなく、年度フォルダが読み取り専用のため作れません。"));
        // Old helpers cannot be rebuilt here: the totals are made in memory for this session.
        db.exec(std::string("CREATE TEMP TABLE SiwakeMonthTotal") + kMonthTotalColumns);
        db.exec(fillMonthTotals("temp.SiwakeMonthTotal"));
        return;
    }

    // Creating tables and bringing helpers up to date is one copy's work at a time; whatever
    // another copy did meanwhile is seen again under the lock.
    const YearFolderLock lock(folder_);
    attachExisting();
    const std::vector<size_t> missing = missingTables();
    if (!missing.empty()) {
        bool needsChart = false;
        for (size_t i : missing)
            if (std::string(kTables[i].schema) == "kbun" || std::string(kTables[i].schema) == "kamoku")
                needsChart = true;
        // The whole chart is read and checked before any table is made.
        Chart chart;
        if (needsChart) {
            chart = readChart(chartFile);
            requireUsableChart(chart);
        }
        TableSalt salt = newTableSalt();
        for (size_t i = 0; i < kTables.size(); ++i) {
            if (!attached_[i]) continue;
            if (const auto existing = readTableSalt(folder_ / kTables[i].file)) {
                salt = *existing;
                break;
            }
        }
        for (size_t i : missing) createTable(i, salt, fiscalYear, chart);
    }
    if (entryHelpersVersion(db) < kEntryHelpersVersion) {
        try {
            Transaction transaction(db);
            if (entryHelpersVersion(db) < kEntryHelpersVersion) rebuildEntryHelpers(db);
            transaction.commit();
        } catch (const DatabaseError& error) {
            if (!error.isBusy()) throw;
            throw YearBusyError(fileMessage(
                folder_, kEntryTableFile,
                "他のプログラムで使用中です。しばらく待ってから、もう一度開いてください。"));
        }
    }
}

std::vector<size_t> YearDatabase::missingTables() const {
    std::vector<size_t> missing;
    for (size_t i = 0; i < kTables.size(); ++i)
        if (!attached_[i]) missing.push_back(i);
    return missing;
}

void YearDatabase::attachExisting() {
    Connection& db = *connection_;
    std::array<FileState, kTables.size()> states{};
    std::array<bool, kTables.size()> checked{};
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (attached_[i]) continue;
        const TableSpec& layout = kTables[i];
        const fs::path file = folder_ / layout.file;
        std::error_code ec;
        if (!fs::exists(file, ec)) continue;
        checked[i] = true;
        states[i] = FileState::Good;
        try {
            const std::optional<TableSalt> salt = readTableSalt(file);
            // A file shorter than its salt is no table of ours.
            if (!salt) {
                states[i] = FileState::Damaged;
                continue;
            }
            attach(layout.schema, file, rawTableKey(password_, *salt));
            Statement check = db.prepare(std::string("SELECT count(*) FROM ") + layout.schema +
                                         ".sqlite_master WHERE type='table' AND name=?");
            check.bind(1, layout.table);
            check.step();
            const bool hasTable = check.integer(0) == 1;
            // A truncated file is shorter than the pages its header counts.
            Statement pages = db.prepare(std::string("PRAGMA ") + layout.schema + ".page_count");
            pages.step();
            Statement size = db.prepare(std::string("PRAGMA ") + layout.schema + ".page_size");
            size.step();
            const bool whole =
                static_cast<std::uintmax_t>(pages.integer(0) * size.integer(0)) <= fs::file_size(file);
            if (!hasTable || !whole) states[i] = FileState::Damaged;
            if (sqlite3_db_readonly(db.handle(), layout.schema) == 1) readOnly_ = true;
        } catch (const DatabaseError& error) {
            if (error.isBusy())
                throw YearBusyError(fileMessage(
                    folder_, layout.file,
                    "他のプログラムで使用中です。しばらく待ってから、もう一度開いてください。"));
            // A write cut short (a crash in the middle of saving) left its journal: the engine
            // undoes it on the next writable open, which a year opened only for reading is not.
            // The file is whole; restoring a backup would lose what was saved since.
            if (readOnly_ && (error.code() & 0xFF) == SQLITE_READONLY)
                throw ReadOnlyYearError(fileMessage(
                    folder_, layout.file,
                    "書き込みの途中で止まった変更が残っていて、読み取り専用では開けません。\r\n"
                    "書き込みできる場所で、とびらの白色申告からこの年度を一度開いてください。"));
            states[i] = (error.code() & 0xFF) == SQLITE_NOTADB ? FileState::NotReadable
                                                                : FileState::Damaged;
        }
        if (states[i] != FileState::Good) detach(layout.schema);
    }
    // A file the password does not open while another one opens is damaged; when none opens,
    // the password is the likelier cause.
    bool anyGood = false;
    for (size_t i = 0; i < kTables.size(); ++i)
        if (attached_[i] || (checked[i] && states[i] == FileState::Good)) anyGood = true;
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (!checked[i] || states[i] == FileState::Good) continue;
        const char* file = kTables[i].file;
        if (states[i] == FileState::Damaged || anyGood) {
            const std::string why = states[i] == FileState::Damaged
                                        ? "ファイルが壊れています（途中で切れているか、帳簿のファイルではありません）。"
                                        : "ファイルが壊れています（テーブルパスワードは合っています）。";
            throw StoreError(fileMessage(folder_, file, why + "\r\nバックアップから復元してください。"));
        }
        int unreadable = 0;
        for (size_t k = 0; k < kTables.size(); ++k)
            if (checked[k] && states[k] == FileState::NotReadable) ++unreadable;
        throw StoreError(fileMessage(
            folder_, file,
            unreadable > 1
                ? "テーブルパスワードが違います。「Zuzad.ini」の［データベース］テーブルパスワードを確かめてください。"
                : "テーブルパスワードが違うか、ファイルが壊れています。"));
    }
    for (size_t i = 0; i < kTables.size(); ++i)
        if (checked[i]) attached_[i] = true;
}

void YearDatabase::createTable(size_t index, const TableSalt& salt, int fiscalYear,
                               const Chart& chart) {
    Connection& db = *connection_;
    const TableSpec& layout = kTables[index];
    const fs::path file = folder_ / layout.file;
    // A fresh file of our own, put in place under its name only when it is complete; nothing
    // but this file is ever removed on failure.
    std::string pattern = (folder_ / concat({".", layout.file, ".new-XXXXXX"})).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw FileError("ファイルを作成できません: " + pattern + " (" + std::strerror(errno) + ")");
    ::close(fd);
    const fs::path temporary = pattern;
    try {
        attach(layout.schema, temporary, rawTableKey(password_, salt));
        {
            Transaction transaction(db);
            db.exec(withSchema(layout.create, layout.schema));
            const std::string schema = layout.schema;
            if (schema == "kbun") {
                importChartClasses(db, chart);
            } else if (schema == "kamoku") {
                // Inserted first, the control row takes item id 1; the chart's items start at id 2.
                db.run("INSERT INTO KamokuTable (PASSWORDCHK) VALUES (1)");
                importChartItems(db, chart);
            } else if (schema == "siwake") {
                db.run("INSERT INTO SiwakeTable (Hizuke, PASSWORDCHK) VALUES (?, 1)", {fiscalYear});
                rebuildEntryHelpers(db);
            }
            transaction.commit();
        }
        detach(layout.schema);
        publish(temporary, file);
    } catch (...) {
        detach(layout.schema);
        std::error_code ec;
        fs::remove(temporary, ec);
        fs::remove(fs::path(temporary.string() + "-journal"), ec);
        throw;
    }
    // Ours or, had another program ignored the lock, theirs: either is checked like any other.
    attachExisting();
    if (!attached_[index])
        throw StoreError(fileMessage(folder_, layout.file, "ファイルを作成できませんでした。"));
}

void YearDatabase::attach(const std::string& schema, const fs::path& file,
                          const std::string& key) {
    // Always with an explicit KEY: without one a new file would be written unencrypted. A year
    // that cannot be written is opened read-only, so that nothing even tries.
    connection_->run("ATTACH DATABASE ? AS " + schema + " KEY ?",
                     {readOnly_ ? fileUri(file, "mode=ro") : file.string(), key});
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

std::int64_t monthTotalMismatches(Connection& db, const std::string& schema) {
    Statement present = db.prepare("SELECT count(*) FROM " + schema +
                                   ".sqlite_master WHERE type='table' AND name='SiwakeMonthTotal'");
    present.step();
    if (present.integer(0) == 0) return 0;
    const std::string totals =
        "SELECT karikata, kasikata, Tuki, Kingaku, Kensu FROM " + schema + ".SiwakeMonthTotal";
    const std::string entries =
        "SELECT IFNULL(karikata,0), IFNULL(kasikata,0), IFNULL(Hizuke,0)/100,"
        " SUM(IFNULL(Kingaku,0)), COUNT(*) FROM " +
        schema + ".SiwakeTable WHERE PASSWORDCHK=0 GROUP BY 1, 2, 3";
    Statement differ =
        db.prepare("SELECT (SELECT count(*) FROM (" + totals + " EXCEPT " + entries +
                   ")) + (SELECT count(*) FROM (" + entries + " EXCEPT " + totals + "))");
    differ.step();
    return differ.integer(0);
}

} // namespace tobira
