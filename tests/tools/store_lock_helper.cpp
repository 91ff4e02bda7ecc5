// A second copy of the program's store for lock and race tests, driven line by line:
//   hold <table file> <password>   holds a write lock (EXCLUSIVE, or RESERVED with "reserved")
//                                  on the file: says "locked", releases on any input line
//   folder <year folder>           holds the year folder's lock: says "locked", releases on input
//   create <year folder> <chart> <year>
//                                  says "ready", waits for a line, opens the year (creating what is
//                                  missing) and says "ok <items> <item control rows>" or
//                                  "error <kind> <message>"
//   write <year folder> <chart> <year>
//                                  saves entries as the program would, one transaction after
//                                  another a few milliseconds apart, until a line comes: says
//                                  "writing", then at the end
//                                  "wrote <transactions> busy <refused>". Each transaction keeps
//                                  the cash item's closing balance of the year as it was (its
//                                  opening balance up by what an expense paid in cash takes out,
//                                  or an earlier such pair taken back), and some add a sale dated
//                                  in the next year's first months
//   update <data root> <chart> <step>
//                                  runs the year update of the newest period and is killed
//                                  (SIGKILL) as the step begins (Copy, CopyHalfWay, Balances,
//                                  NewYear, Check, Move, Settings; "none" runs it through):
//                                  says "ok" or "error <message>" when it lives
//   restore <backup> <data root> <word list> <keep in> <stamp> <step> [noexchange]
//                                  restores the backup and is killed as the step begins (Copy,
//                                  CopyHalfWay, Check, Exchange, ExchangeHalfWay, WordList, Keep)
// The table password is the default one throughout.
#include "backup/data_restore.h"
#include "closing/year_update.h"
#include "store/default_chart.h"
#include "store/fiscal_periods.h"
#include "store/year_database.h"
#include "store/year_folder_lock.h"

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <poll.h>
#include <random>
#include <string>
#include <unistd.h>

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
    const char* begin =
        reserved ? "BEGIN IMMEDIATE; UPDATE SiwakeTable SET Kousinbi=Kousinbi WHERE PASSWORDCHK=1"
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
        std::cout << "ok " << scalar(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK=0")
                  << " " << scalar(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK=1")
                  << std::endl;
    } catch (const YearBusyError& error) {
        std::cout << "error busy " << oneLine(error.what()) << std::endl;
    } catch (const std::exception& error) {
        std::cout << "error other " << oneLine(error.what()) << std::endl;
    }
    return 0;
}

constexpr const char* kPassword = "kqxwnpl";

// True once a line (or the end) is waiting on the standard input.
bool told() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

std::int64_t itemId(Connection& db, const char* name) {
    Statement statement =
        db.prepare("SELECT Kamokuid FROM KamokuTable WHERE PASSWORDCHK=0 AND KamokuName=? LIMIT 1");
    statement.bind(1, name);
    statement.step();
    return statement.integer(0);
}

int write(const std::string& folder, const std::string& chart, int year) {
    YearDatabase database(folder, kPassword, year, chart);
    Connection& db = database.connection();
    const std::int64_t cash = itemId(db, "現金"), expense = itemId(db, "消耗品費"),
                       sales = itemId(db, "売上");
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    // A description long enough that entries fill many pages, as a year of real ones does.
    const std::string words(90, 'x');
    std::cout << "writing" << std::endl;
    long wrote = 0, busy = 0;
    for (long n = 1; !told(); ++n) {
        const std::int64_t amount = 1 + static_cast<std::int64_t>(random() % 9999);
        const int date = year * 10000 + 100 * (1 + static_cast<int>(random() % 12)) + 1 +
                         static_cast<int>(random() % 28);
        try {
            db.exec("BEGIN IMMEDIATE");
            if (n % 7 == 0) {
                // An earlier pair taken back: its expense goes, and the opening balance with it.
                db.run("UPDATE KamokuTable SET KisyuKingaku1=IFNULL(KisyuKingaku1,0)-IFNULL((SELECT"
                       " Kingaku FROM SiwakeTable WHERE idNo=(SELECT min(idNo) FROM SiwakeTable"
                       " WHERE PASSWORDCHK=0 AND karikata=? AND kasikata=?)),0) WHERE Kamokuid=?",
                       {expense, cash, cash});
                db.run("DELETE FROM SiwakeTable WHERE idNo=(SELECT min(idNo) FROM SiwakeTable WHERE"
                       " PASSWORDCHK=0 AND karikata=? AND kasikata=?)",
                       {expense, cash});
            } else {
                db.run("UPDATE KamokuTable SET KisyuKingaku1=IFNULL(KisyuKingaku1,0)+? WHERE"
                       " Kamokuid=?",
                       {amount, cash});
                db.run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, Tekiyou,"
                       " PASSWORDCHK) VALUES (?, ?, ?, ?, ?, 0)",
                       {date, expense, cash, amount, words});
            }
            if (n % 5 == 0)
                db.run("INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, Tekiyou,"
                       " PASSWORDCHK) VALUES (?, ?, ?, ?, ?, 0)",
                       {(year + 1) * 10000 + 115, cash, sales, amount, words});
            db.exec("COMMIT");
            ++wrote;
            // A moment between saves, as between two entries of the busiest user: the only
            // moments in which anyone else can begin to read.
            ::usleep(static_cast<useconds_t>(1000 + random() % 20000));
        } catch (const DatabaseError& error) {
            if (!error.isBusy()) {
                std::cout << "error " << oneLine(error.what()) << std::endl;
                return 2;
            }
            ++busy;
            try {
                db.exec("ROLLBACK");
            } catch (const DatabaseError&) {
            }
        }
    }
    std::cout << "wrote " << wrote << " busy " << busy << std::endl;
    return 0;
}

[[noreturn]] void killed() {
    std::cout.flush();
    ::raise(SIGKILL);
    ::_exit(3);
}

int update(const std::string& dataRoot, const std::string& chart, const std::string& killAt) {
    const FiscalPeriod current = selectPeriod(dataRoot, selectPeriod(dataRoot, 1).count);
    YearUpdateRequest request{dataRoot, kPassword, chart, planYearUpdate(current), {}, {}};
    const char* steps[] = {"Copy", "Balances", "NewYear", "Check", "Move", "Settings"};
    request.beforeStep = [&](YearUpdateStep step) {
        if (killAt == steps[static_cast<int>(step)]) killed();
    };
    int calls = 0;
    request.progress = [&](std::uintmax_t, std::uintmax_t) {
        if (killAt == "CopyHalfWay" && ++calls == 3) killed();
        return true;
    };
    try {
        runYearUpdate(request);
        std::cout << "ok" << std::endl;
    } catch (const std::exception& error) {
        std::cout << "error " << oneLine(error.what()) << std::endl;
    }
    return 0;
}

int restore(char** argv, int argc) {
    const std::string killAt = argv[7];
    if (argc > 8 && std::string(argv[8]) == "noexchange") setFolderExchangeForTesting(false);
    RestoreRequest request;
    request.backup = argv[2];
    request.dataRoot = argv[3];
    request.wordList = argv[4];
    request.keepIn = argv[5];
    request.stamp = argv[6];
    request.password = kPassword;
    const char* steps[] = {"Copy", "Check", "Exchange", "ExchangeHalfWay", "WordList", "Keep"};
    request.beforeStep = [&](RestoreStep step) {
        if (killAt == steps[static_cast<int>(step)]) killed();
    };
    int files = 0;
    setCopyHookForTesting([&](const std::filesystem::path&) {
        if (killAt == "CopyHalfWay" && ++files == 3) killed();
    });
    try {
        restoreBackup(request);
        std::cout << "ok" << std::endl;
    } catch (const std::exception& error) {
        std::cout << "error " << oneLine(error.what()) << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hold" && argc >= 4)
        return hold(argv[2], argv[3], argc > 4 && std::string(argv[4]) == "reserved");
    if (command == "folder" && argc == 3) return holdFolder(argv[2]);
    if (command == "create" && argc == 5) return create(argv[2], argv[3], std::stoi(argv[4]));
    if (command == "write" && argc == 5) return write(argv[2], argv[3], std::stoi(argv[4]));
    if (command == "update" && argc == 5) return update(argv[2], argv[3], argv[4]);
    if (command == "restore" && argc >= 8) return restore(argv, argc);
    std::fprintf(stderr, "usage: store_lock_helper hold|folder|create|write|update|restore …\n");
    return 2;
}
