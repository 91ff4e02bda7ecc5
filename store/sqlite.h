// A thin layer over SQLCipher: a connection, prepared statements with bound parameters, and
// an all-or-nothing transaction. Every failure becomes a DatabaseError with a readable message.
#pragma once

#include "foundation/field_value.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tobira {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    // The engine's result code (SQLITE_BUSY, SQLITE_NOTADB …).
    int code() const { return code_; }
    // Another program held the data past the busy wait (SQLITE_BUSY or SQLITE_LOCKED).
    bool isBusy() const;

private:
    int code_;
};

// A value bound to a statement parameter; user text reaches SQL only this way.
struct SqlParam {
    FieldValue value;
    SqlParam(std::nullptr_t) {}
    SqlParam(int v) : value(std::int64_t{v}) {}
    SqlParam(long v) : value(static_cast<std::int64_t>(v)) {}
    SqlParam(long long v) : value(static_cast<std::int64_t>(v)) {}
    SqlParam(bool v) : value(std::int64_t{v ? 1 : 0}) {}
    SqlParam(double v) : value(v) {}
    SqlParam(const char* v) : value(std::string(v)) {}
    SqlParam(std::string v) : value(std::move(v)) {}
    SqlParam(std::string_view v) : value(std::string(v)) {}
    SqlParam(FieldValue v) : value(std::move(v)) {}
};
using SqlParams = std::vector<SqlParam>;

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    // Parameters are numbered from 1.
    Statement& bind(int index, const SqlParam& param);
    Statement& bindAll(const SqlParams& params);
    // Advances to the next row; false when there is none.
    bool step();
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    // Index of the named column (any letter case); -1 when absent.
    int columnIndex(std::string_view name) const;
    FieldValue value(int column) const;
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class Connection {
public:
    // ":memory:" or a file path.
    explicit Connection(const std::string& path = ":memory:");
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements without parameters (fixed program text only).
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);
    // Runs one statement with parameters and steps it to the end.
    void run(std::string_view sql, const SqlParams& params = {});
    std::int64_t lastInsertId() const;
    int changes() const;
    bool inTransaction() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE at construction; rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

// The message for an engine result code, in the user's words where one exists.
std::string databaseMessage(int code, std::string_view engineText);

// Said when an amount or a sum of amounts leaves the 64-bit range, by every path that meets it.
inline constexpr std::string_view kAmountOutOfRangeMessage =
    "金額の合計が扱える範囲（およそ ±922京円）を超えます。金額を確かめてください。";

// "file:" URI of a path, every character outside the unreserved set percent-encoded, with an
// optional query ("mode=ro").
std::string fileUri(const std::filesystem::path& path, std::string_view query = {});

} // namespace tobira
