// The four encrypted tables of one fiscal year, each its own file in the year folder, attached to
// one connection so that statements name the tables without a prefix.
#pragma once

#include "store/sqlite.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace tobira {

// A year folder or one of its files cannot be used; the message names the folder and the file.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kClassTableFile = "KamokuBunTable.dat";
inline constexpr const char* kItemTableFile = "KamokuTable.dat";
inline constexpr const char* kEntryTableFile = "SiwakeTable.dat";
inline constexpr const char* kRecordTableFile = "EtcSetTable.dat";

class YearDatabase {
public:
    // Opens the year folder: creates it when missing, checks every existing table file with the
    // password (a wrong password or a damaged file raises StoreError before anything is written),
    // then creates each missing table by itself, filling new class and item tables from the chart
    // file. A table whose creation fails leaves no file behind.
    YearDatabase(std::filesystem::path dataFolder, const std::string& password, int fiscalYear,
                 const std::filesystem::path& chartFile);

    Connection& connection() { return *connection_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    // key: the raw key with its salt (see table_key.h).
    void attach(const std::string& schema, const std::filesystem::path& file, const std::string& key);
    void detach(const std::string& schema);

    std::filesystem::path folder_;
    std::unique_ptr<Connection> connection_;
};

// Opens the patient-chart tables read-only. A folder that does not exist, or that holds no
// chart tables, is not an error: the connection then simply has none.
class ChartDatabase {
public:
    ChartDatabase(std::filesystem::path folder, const std::string& password);
    // True when the chart program's takings table is present in the folder.
    bool exists() const { return presentIn(folder_); }
    static bool presentIn(const std::filesystem::path& folder);
    bool isOpen() const { return attached_; }
    Connection& connection() { return connection_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    Connection connection_;
    bool attached_ = false;
};

} // namespace tobira
