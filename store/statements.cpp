/*
 * Statements holds a reference to a Connection, which must outlive it, and runs all of its queries
 * there. A scratch table is a TEMP table named by scratchTable: selectInto replaces it with the
 * rows of a SELECT, and classifyEntries then adds class columns to it and fills them from
 * KamokuTable.
 */
#include "store/statements.h"

namespace tobira {

// Temp maps to memtemp, and any other value to memtemp1.
const char* scratchTable(Scratch scratch) {
    return scratch == Scratch::Temp ? "memtemp" : "memtemp1";
}

void Statements::run(std::string_view sql, const SqlParams& params) { db_.run(sql, params); }

// Steps through every row to count them, so the cost grows with the size of the result.
int Statements::countRows(std::string_view sql, const SqlParams& params) {
    Statement statement = db_.prepare(sql);
    statement.bindAll(params);
    int rows = 0;
    while (statement.step()) ++rows;
    return rows;
}

std::string Statements::fetchValue(std::string_view sql, std::string_view column,
                                   const SqlParams& params) {
    Statement statement = db_.prepare(sql);
    statement.bindAll(params);
    // The column is looked up only after a row exists, so a missing column goes unnoticed when the
    // query returns no rows.
    if (!statement.step()) return {};
    const int index = statement.columnIndex(column);
    if (index < 0) throw DatabaseError("no such column: " + std::string(column), 1);
    return statement.text(index);
}

void Statements::addColumnIfMissing(std::string_view table, std::string_view column,
                                    std::string_view type) {
    // LIMIT 0 returns no rows but still reports the table's column names.
    Statement probe = db_.prepare("SELECT * FROM " + std::string(table) + " LIMIT 0");
    if (probe.columnIndex(column) >= 0) return;
    db_.exec("ALTER TABLE " + std::string(table) + " ADD \"" + std::string(column) + "\" " +
             std::string(type));
}

void Statements::selectInto(Scratch scratch, std::string_view select, const SqlParams& params) {
    const std::string name = scratchTable(scratch);
    // Dropping first lets CREATE … AS work when the table already exists; the parameters are bound
    // to the SELECT.
    db_.exec("DROP TABLE IF EXISTS temp." + name);
    db_.run("CREATE TEMP TABLE " + name + " AS " + std::string(select), params);
}

void Statements::classifyEntries(Scratch scratch) {
    const std::string name = scratchTable(scratch);
    // For "kari", karibun is filled from karikata; an item missing from KamokuTable, or one with a
    // nonzero PASSWORDCHK, gives null.
    for (const char* side : {"kari", "kasi"}) {
        const std::string classColumn = std::string(side) + "bun";
        addColumnIfMissing(name, classColumn, "Integer");
        // A correlated subquery does what UPDATE … FROM would.
        db_.exec("UPDATE " + name + " SET " + classColumn +
                 "=(SELECT Kamokubun FROM KamokuTable WHERE KamokuTable.Kamokuid=" + name + "." +
                 side + "kata AND KamokuTable.PASSWORDCHK=0)");
    }
}

} // namespace tobira
