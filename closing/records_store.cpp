/*
 * Reads and writes the records of EtcSetTable, where syuno tells the kinds apart: one business
 * row, the dependant rows, the rent lines numbered by num1, and the settlement row with its filing
 * date and memo. Readers turn columns into the record structs through fieldText and fieldInteger.
 * Each writer groups its statements in one Transaction and commits at the end. Text columns are
 * cut to kRecordTextBytes before writing. Updates go by idno where an id is known, and a new row
 * is inserted when the update reports no changed row.
 */
#include "closing/records_store.h"

#include "foundation/field_value.h"
#include "foundation/text.h"
#include "ui/program_state.h"

namespace tobira {

namespace {

// A text column of EtcSetTable: never wider than the column, never split inside a character.
std::string column(std::string_view text) { return cutToBytes(text, kRecordTextBytes); }

// Reads column c of the current result row as text or as an int.
std::string textAt(const Statement& row, int c) { return fieldText(row.value(c)); }
int integerAt(const Statement& row, int c) { return static_cast<int>(fieldInteger(row.value(c))); }

} // namespace

Proprietor proprietorFromMemo(std::string_view memo) {
    const size_t comma = memo.find(',');
    // Without a comma the whole memo is the name. For example, "山田,山田商店,本店" gives the name 山田 and
    // the trade name 山田商店,本店.
    if (comma == std::string_view::npos) return {std::string(memo), {}};
    return {std::string(memo.substr(0, comma)), std::string(memo.substr(comma + 1))};
}

std::string proprietorMemo(const Proprietor& proprietor) {
    // Joins with one comma, so proprietorFromMemo splits the result back into the same name and
    // trade name as long as the name holds no comma.
    return proprietor.name + "," + proprietor.tradeName;
}

BusinessRecord readBusinessRecord(Connection& db) {
    Statement row = db.prepare("SELECT koumoku1, koumoku2, koumoku3, koumoku4, memo FROM EtcSetTable"
                               " WHERE syuno=? ORDER BY idno LIMIT 1");
    row.bind(1, kBusinessKind);
    BusinessRecord record;
    if (!row.step()) return record;
    record.address = textAt(row, 0);
    record.homePhone = textAt(row, 1);
    record.officePhone = textAt(row, 2);
    record.businessType = textAt(row, 3);
    record.proprietor = proprietorFromMemo(textAt(row, 4));
    return record;
}

void writeBusinessRecord(Connection& db, const BusinessRecord& record) {
    // The memo is not cut like the four text columns.
    const std::string address = column(record.address), home = column(record.homePhone),
                      office = column(record.officePhone), type = column(record.businessType),
                      memo = proprietorMemo(record.proprietor);
    Transaction transaction(db);
    Statement existing =
        db.prepare("SELECT idno FROM EtcSetTable WHERE syuno=? ORDER BY idno LIMIT 1");
    existing.bind(1, kBusinessKind);
    // Updates the first business row by idno if one exists; otherwise inserts one.
    if (existing.step())
        db.run("UPDATE EtcSetTable SET koumoku1=?, koumoku2=?, koumoku3=?, koumoku4=?, memo=?"
               " WHERE idno=?",
               {address, home, office, type, memo, existing.integer(0)});
    else
        db.run("INSERT INTO EtcSetTable (syuno, koumoku1, koumoku2, koumoku3, koumoku4, memo)"
               " VALUES (?, ?, ?, ?, ?, ?)",
               {kBusinessKind, address, home, office, type, memo});
    transaction.commit();
}

void loadProprietor(Connection& db, ProgramState& state) {
    // Copies the stored proprietor into the program state; with no business row both become empty.
    const Proprietor proprietor = readBusinessRecord(db).proprietor;
    state.userName = proprietor.name;
    state.tradeName = proprietor.tradeName;
}

std::vector<Dependant> readDependants(Connection& db) {
    Statement rows = db.prepare("SELECT idno, koumoku1, koumoku2, hizuke, tuki, chk1 FROM EtcSetTable"
                                " WHERE syuno=? ORDER BY idno");
    rows.bind(1, kDependantKind);
    std::vector<Dependant> dependants;
    while (rows.step())
        dependants.push_back({rows.integer(0), textAt(rows, 1), textAt(rows, 2), integerAt(rows, 3),
                              integerAt(rows, 4), fieldBoolean(rows.value(5))});
    return dependants;
}

std::array<RentRecord, kRentRecordCount> readRentRecords(Connection& db) {
    Statement rows = db.prepare("SELECT idno, num1, koumoku1, koumoku2, koumoku3 FROM EtcSetTable"
                                " WHERE syuno=? ORDER BY num1, idno");
    rows.bind(1, kRentKind);
    std::array<RentRecord, kRentRecordCount> records{};
    while (rows.step()) {
        const int line = integerAt(rows, 1);
        // Rows whose num1 is outside 1 to kRentRecordCount are skipped, so those lines stay empty
        // with id 0.
        if (line < 1 || line > kRentRecordCount) continue;
        RentRecord& record = records[static_cast<size_t>(line - 1)];
        if (record.id != 0) continue; // a second row of the same line is not shown
        record = {rows.integer(0), textAt(rows, 2), textAt(rows, 3), textAt(rows, 4)};
    }
    return records;
}

SettlementRecord readSettlementRecord(Connection& db) {
    Statement row =
        db.prepare("SELECT koumoku1, memo FROM EtcSetTable WHERE syuno=? ORDER BY idno LIMIT 1");
    row.bind(1, kSettlementKind);
    SettlementRecord record;
    if (!row.step()) return record;
    record.stored = true;
    // A filing date that cannot be read as a number becomes 0 rather than failing the read.
    try {
        record.filingDate = numberFromText(textAt(row, 0));
    } catch (const ConversionError&) {
        record.filingDate = 0;
    }
    record.memo = textAt(row, 1);
    return record;
}

void createSettlementRecord(Connection& db, int filingDate) {
    db.run("INSERT INTO EtcSetTable (syuno, koumoku1, koumoku2) VALUES (?, ?, ?)",
           {kSettlementKind, std::to_string(filingDate), kFilingDateWord});
}

void writeFilingDate(Connection& db, int filingDate) {
    Transaction transaction(db);
    // Updates every settlement row and creates one only when none exists.
    db.run("UPDATE EtcSetTable SET koumoku1=?, koumoku2=? WHERE syuno=?",
           {std::to_string(filingDate), kFilingDateWord, kSettlementKind});
    if (db.changes() == 0) createSettlementRecord(db, filingDate);
    transaction.commit();
}

void storeDependants(Connection& db, const std::vector<DependantChange>& rows) {
    Transaction transaction(db);
    for (const DependantChange& row : rows) {
        const Dependant& d = row.values;
        if (row.write == DependantWrite::Delete) {
            // A row marked for deletion that was never stored has id 0, so nothing is deleted for
            // it.
            if (d.id != 0) db.run("DELETE FROM EtcSetTable WHERE idno=? AND syuno=?", {d.id, kDependantKind});
            continue;
        }
        const std::string name = column(d.name), relationship = column(d.relationship);
        if (d.id != 0) {
            db.run("UPDATE EtcSetTable SET koumoku1=?, koumoku2=?, hizuke=?, tuki=?, chk1=?"
                   " WHERE idno=?",
                   {name, relationship, d.birthDate, d.months, d.familyEmployee, d.id});
            // If the stored record is gone, the update changes nothing and the row is inserted as
            // a new record instead.
            if (db.changes() != 0) continue;
        }
        db.run("INSERT INTO EtcSetTable (syuno, koumoku1, koumoku2, hizuke, tuki, chk1)"
               " VALUES (?, ?, ?, ?, ?, ?)",
               {kDependantKind, name, relationship, d.birthDate, d.months, d.familyEmployee});
    }
    transaction.commit();
}

void storeRentRecords(Connection& db, const std::array<RentRecord, kRentRecordCount>& rows) {
    Transaction transaction(db);
    for (int line = 1; line <= kRentRecordCount; ++line) {
        const RentRecord& r = rows[static_cast<size_t>(line - 1)];
        const std::string name = column(r.name), address = column(r.address),
                          property = column(r.property);
        if (r.id != 0) {
            // num1 is rewritten from the array position, so each slot is stored under its own line
            // number.
            db.run("UPDATE EtcSetTable SET num1=?, koumoku1=?, koumoku2=?, koumoku3=? WHERE idno=?",
                   {line, name, address, property, r.id});
            if (db.changes() != 0) continue;
        }
        db.run("INSERT INTO EtcSetTable (syuno, num1, koumoku1, koumoku2, koumoku3)"
               " VALUES (?, ?, ?, ?, ?)",
               {kRentKind, line, name, address, property});
    }
    transaction.commit();
}

void storeSettlementChanges(Connection& db, const std::vector<EmployeeMonths>& months,
                            const std::string* memo, int filingDate) {
    Transaction transaction(db);
    // Each employee's months are written to its dependant row by idno; the syuno test keeps the
    // update to dependant rows.
    for (const EmployeeMonths& employee : months)
        db.run("UPDATE EtcSetTable SET tuki=? WHERE idno=? AND syuno=?",
               {employee.months, employee.id, kDependantKind});
    if (memo != nullptr) {
        db.run("UPDATE EtcSetTable SET memo=? WHERE syuno=?", {*memo, kSettlementKind});
        // With no settlement row the memo update changes nothing, so the row is created with the
        // filing date and the memo is written again.
        if (db.changes() == 0) {
            createSettlementRecord(db, filingDate);
            db.run("UPDATE EtcSetTable SET memo=? WHERE syuno=?", {*memo, kSettlementKind});
        }
    }
    transaction.commit();
}

} // namespace tobira
