// A second copy of the program's store for lock and race tests, driven line by line:
//   hold <table file> <password>   holds a write lock (EXCLUSIVE, or RESERVED with "reserved")
//                                  on the file: says "locked", releases on any input line
//   folder <year folder>           holds the year folder's lock: says "locked", releases on input
//   create <year folder> <chart> <year>
//                                  says "ready", waits for a line, opens the year (creating what is
//                                  missing) and says "ok <items> <item control rows>" or
//                                  "error <kind> <message>"
#include "store/default_chart.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using namespace tobira;

std::int64_t scalar(Connection& db, const std::string& sql) {
    Statement statement = db.prepare(sql);
    statement.step();
    return statement.integer(0);
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

int hold(const std::string& file, const std::string& password, bool reserved) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 2;
    sqlite3_key(db, password.data(), static_cast<int>(password.size()));
    const char* begin = reserved ? "BEGIN IMMEDIATE; UPDATE SiwakeTable SET Kousinbi=Kousinbi WHERE PASSWORDCHK=1"
                                 : "BEGIN EXCLUSIVE";
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::cout << "error " << sqlite3_errmsg(db) << std::endl;
        return 2;
    }
    std::cout << "locked" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

int holdFolder(const std::string& folder) {
    YearFolderLock lock(folder);
    std::cout << "locked" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

int create(const std::string& folder, const std::string& chart, int year) {
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    try {
        YearDatabase database(folder, "kqxwnpl", year, chart);
        Connection& db = database.connection();
        std::cout << "ok " << scalar(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK=0") << " "
                  << scalar(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK=1") << std::endl;
    } catch (const YearBusyError& error) {
        std::cout << "error busy " << oneLine(error.what()) << std::endl;
    } catch (const std::exception& error) {
        std::cout << "error other " << oneLine(error.what()) << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hold" && argc >= 4) return hold(argv[2], argv[3], argc > 4 && std::string(argv[4]) == "reserved");
    if (command == "folder" && argc == 3) return holdFolder(argv[2]);
    if (command == "create" && argc == 5) return create(argv[2], argv[3], std::stoi(argv[4]));
    std::fprintf(stderr, "usage: store_lock_helper hold|folder|create …\n");
    return 2;
}
