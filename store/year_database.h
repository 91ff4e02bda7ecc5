// The four encrypted tables of one fiscal year, each its own file in the year folder, attached to
// one connection so that statements name the tables without a prefix.
#pragma once

#include "store/sqlite.h"
#include "store/store_errors.h"
#include "store/table_key.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tobira {

struct Chart;

inline constexpr const char* kClassTableFile = "KamokuBunTable.dat";
inline constexpr const char* kItemTableFile = "KamokuTable.dat";
inline constexpr const char* kEntryTableFile = "SiwakeTable.dat";
inline constexpr const char* kRecordTableFile = "EtcSetTable.dat";

// How a year is opened: for the program, which may create what is missing, or only to be read
// (the reports from the command line), which never creates or writes anything.
enum class YearAccess { Normal, ReadOnly };

class YearDatabase {
public:
    // Opens the year folder, creating it when missing, and checks every existing table file
    // with the password before anything is written: another program holding a file past the
    // busy wait raises YearBusyError, a wrong password or a damaged file StoreError.
    //
    // Opening only reads. It writes when something is missing, and then under the folder's lock
    // (YearFolderLock) so that one copy of the program at a time does it: each missing table is
    // made in a fresh file, filled (class and item tables from the chart file, read and checked
    // first: ChartFileError) and put in place under its name only when complete; the helper
    // tables and triggers of the entries are rebuilt when their version is older than the
    // program's. Nothing is removed but the files this attempt made.
    //
    // A year whose folder or files cannot be written opens read-only (readOnly()); it cannot
    // get missing tables (ReadOnlyYearError). With YearAccess::ReadOnly every year opens so: a
    // missing folder is a StoreError, a missing table a ReadOnlyYearError, and nothing is made.
    YearDatabase(std::filesystem::path dataFolder, const std::string& password, int fiscalYear,
                 const std::filesystem::path& chartFile, YearAccess access = YearAccess::Normal);

    Connection& connection() { return *connection_; }
    const std::filesystem::path& folder() const { return folder_; }
    // True when the year can only be viewed: every write raises SQLITE_READONLY.
    bool readOnly() const { return readOnly_; }

private:
    // Attaches and checks each table file present and not attached yet.
    void attachExisting();
    std::vector<size_t> missingTables() const;
    void createTable(size_t index, const TableSalt& salt, int fiscalYear, const Chart& chart);
    // key: the raw key with its salt (see table_key.h).
    void attach(const std::string& schema, const std::filesystem::path& file, const std::string& key);
    void detach(const std::string& schema);

    std::filesystem::path folder_;
    std::string password_;
    std::unique_ptr<Connection> connection_;
    bool readOnly_ = false;
    std::array<bool, 4> attached_{};
};

// How many monthly totals of the entry table attached as schema disagree with its entries (a
// total missing, left over or with another amount or count); 0 also for a file from before the
// totals.
std::int64_t monthTotalMismatches(Connection& db, const std::string& schema);

} // namespace tobira
