// The statement routines every window uses on the year's tables, and the in-memory scratch
// tables ("Memory temp", "Memory temp1") that a computation may fill and read back.
#pragma once

#include "store/sqlite.h"

#include <string>
#include <string_view>

namespace tobira {

enum class Scratch { Temp, Temp1 };
// The TEMP table behind a scratch name.
const char* scratchTable(Scratch scratch);

class Statements {
public:
    explicit Statements(Connection& db) : db_(db) {}

    // A statement that returns no rows.
    void run(std::string_view sql, const SqlParams& params = {});
    // The number of rows the query returns.
    int countRows(std::string_view sql, const SqlParams& params = {});
    // The named column of the first row as text; empty for null or no row.
    std::string fetchValue(std::string_view sql, std::string_view column,
                           const SqlParams& params = {});
    // Adds the column when the table lacks it. Table, column and type are program text.
    void addColumnIfMissing(std::string_view table, std::string_view column, std::string_view type);
    // Replaces the scratch table with the rows of a SELECT.
    void selectInto(Scratch scratch, std::string_view select, const SqlParams& params = {});
    // Gives the scratch table's entries the class of their debit item (karibun) and of their
    // credit item (kasibun); entries whose item is unknown keep a null class.
    void classifyEntries(Scratch scratch);

private:
    Connection& db_;
};

} // namespace tobira
