/*
 * Wraps the SQLCipher C API. Connection owns the sqlite3 handle, prepare returns a Statement that
 * owns its sqlite3_stmt, and Transaction issues BEGIN IMMEDIATE, COMMIT and ROLLBACK through
 * Connection::exec. Each failing result code passes through databaseMessage into a DatabaseError
 * that keeps the code. A Statement holds the raw handle only for error text, so it must not
 * outlive its Connection. Extended result codes are switched off at open, and every code test also
 * masks to the low byte.
 */
#include "store/sqlite.h"

#include "foundation/text.h"

#include <sqlcipher/sqlite3.h>

namespace tobira {

namespace {

// Takes the connection's last error text when there is a handle, otherwise the generic text for
// the code.
[[noreturn]] void raise(sqlite3* db, int code) {
    throw DatabaseError(databaseMessage(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)), code);
}

// Lowers ASCII A–Z only and leaves every other byte as it is, so columnIndex ignores letter case
// only for Latin letters.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

bool DatabaseError::isBusy() const {
    // The low byte is the primary result code, so the test also holds for an extended busy or
    // locked code.
    return (code_ & 0xFF) == SQLITE_BUSY || (code_ & 0xFF) == SQLITE_LOCKED;
}

// Encodes each byte of path.string() separately and keeps '/' as written so that the separators
// survive: a space becomes %20, and a multibyte UTF-8 character becomes one %XX per byte.
std::string fileUri(const std::filesystem::path& path, std::string_view query) {
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += digits[c >> 4];
            uri += digits[c & 0x0F];
        }
    }
    if (!query.empty()) uri += concat({"?", query});
    return uri;
}

std::string databaseMessage(int code, std::string_view engineText) {
    // SUM over amounts past the 64-bit range.
    if (engineText == "integer overflow") return std::string(kAmountOutOfRangeMessage);
    // Masks to the primary code, as isBusy does.
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "帳簿のデータが他のプログラムで使用中のため書き込めませんでした。\r\n"
               "しばらく待ってから、もう一度操作してください。(" +
               std::string(engineText) + ")";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return "帳簿のデータを読めません。テーブルパスワードが違うか、ファイルが壊れています。(" +
               std::string(engineText) + ")";
    case SQLITE_FULL:
        return "ディスクがいっぱいのため書き込めませんでした。(" + std::string(engineText) + ")";
    case SQLITE_READONLY:
        return "この年度のデータは読み取り専用のため編集できません。(" + std::string(engineText) + ")";
    default:
        return std::string(engineText);
    }
}

// Passes the explicit byte length, so sql needs no terminating NUL. On failure the handle is
// finalized here, because a destructor never runs when a constructor throws.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), stmt_(nullptr) {
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        raise(db, rc);
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The moved-from object keeps a null handle, so its destructor finalizes nothing.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

Statement& Statement::bind(int index, const SqlParam& param) {
    int rc = SQLITE_OK;
    const FieldValue& value = param.value;
    // Each of the three value alternatives binds as its own type; anything else binds NULL.
    // SQLITE_TRANSIENT makes the engine copy the text, so the parameter may be destroyed right
    // after binding.
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(stmt_, index, *whole);
    else if (const auto* real = std::get_if<double>(&value))
        rc = sqlite3_bind_double(stmt_, index, *real);
    else if (const auto* text = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text(stmt_, index, text->data(), static_cast<int>(text->size()),
                               SQLITE_TRANSIENT);
    else
        rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) raise(db_, rc);
    return *this;
}

Statement& Statement::bindAll(const SqlParams& params) {
    // Binds by position from 1: params[0] fills ?1.
    for (size_t i = 0; i < params.size(); ++i) bind(static_cast<int>(i + 1), params[i]);
    return *this;
}

// Any code other than ROW or DONE throws; raise never returns.
bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    raise(db_, rc);
}

// Clearing the bindings after the reset means a reused statement starts with every parameter NULL.
// Neither return code is checked.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

// Scans the column names again on each call and returns the first match.
int Statement::columnIndex(std::string_view name) const {
    const std::string wanted = lower(name);
    for (int i = 0; i < columnCount(); ++i)
        if (lower(columnName(i)) == wanted) return i;
    return -1;
}

// Text and BLOB columns both come back as text bytes.
FieldValue Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return std::int64_t{sqlite3_column_int64(stmt_, column)};
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    case SQLITE_NULL:
        return std::monostate{};
    default:
        return text(column);
    }
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

// Takes the length from sqlite3_column_bytes after sqlite3_column_text, so embedded NULs are kept.
std::string Statement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (bytes == nullptr) return {};
    return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// The view points into the engine's buffer and is valid only until the statement steps, resets or
// is finalized.
std::string_view Statement::textView(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (bytes == nullptr) return {};
    return std::string_view(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// SQLITE_OPEN_URI lets a "file:" URI with mode=ro open read-only. NOMUTEX means the connection
// must be used from one thread at a time.
Connection::Connection(const std::string& path) {
    const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                       SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = databaseMessage(rc, sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(message, rc);
    }
    sqlite3_extended_result_codes(db_, 0);
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::exec(std::string_view sql) {
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = databaseMessage(rc, error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(message, rc);
    }
}

Statement Connection::prepare(std::string_view sql) { return Statement(db_, sql); }

// Steps to the end and discards any rows.
void Connection::run(std::string_view sql, const SqlParams& params) {
    Statement statement = prepare(sql);
    statement.bindAll(params);
    while (statement.step()) {
    }
}

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

Transaction::Transaction(Connection& connection) : connection_(connection) {
    // IMMEDIATE takes the write lock at once, so a busy database fails here rather than at the
    // first write.
    connection_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        connection_.exec("ROLLBACK");
    } catch (const DatabaseError&) {
        // The engine may already have rolled back after the error that brought us here.
    }
}

// If COMMIT throws, open_ stays true and the destructor rolls back.
void Transaction::commit() {
    connection_.exec("COMMIT");
    open_ = false;
}

} // namespace tobira
