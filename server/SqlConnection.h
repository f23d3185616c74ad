#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace torvik::server {

// The storage's SQL runs over these few operations, so that one text of each
// query serves every database engine (SqliteConnection in server/Sqlite.h,
// PostgresConnection in server/Postgres.h). Parameters are written ?1, ?2...
// (or ? for the next one), counted from 1; columns from 0. Values reach SQL
// only as bound parameters, never in its text. Every failure throws
// StorageError (server/Storage.h) naming the operation and giving the
// engine's message. None of these objects is safe to share between threads
// without a lock.

// One prepared statement's engine side: what SqlStatement forwards to.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;

    virtual void BindText(int index, std::string_view text) = 0;
    // Binds text where it is, without a copy where the engine allows: it must
    // stay unchanged until the statement is reset.
    virtual void BindTextInPlace(int index, std::string_view text) = 0;
    virtual void BindInt64(int index, int64_t value) = 0;
    virtual void BindNull(int index) = 0;
    // Binds bytes as binary data (copied).
    virtual void BindBlob(int index, std::string_view bytes) = 0;

    // Runs the statement to its next row: true when a row is available,
    // false when it is done.
    virtual bool Step() = 0;
    // Makes the statement ready to run again with new values; bindings are
    // cleared (an unbound parameter is NULL).
    virtual void Reset() = 0;

    // Column getters for the current row; a NULL reads as "" or 0, a truth
    // value as 1 or 0.
    virtual std::string ColumnText(int index) const = 0;
    virtual std::string ColumnBlob(int index) const = 0;
    virtual int64_t ColumnInt64(int index) const = 0;
    virtual bool ColumnIsNull(int index) const = 0;
};

// Which SQL dialect a connection speaks, where the storage's texts must
// differ (the schema's steps; see server/SqlSchema.cpp).
enum class SqlDialect { Sqlite, Postgres };

// One database connection.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual SqlDialect Dialect() const noexcept = 0;
    virtual std::unique_ptr<SqlCursor> Prepare(std::string_view sql) const = 0;
    // Runs SQL text without parameters (schema); it may hold several
    // statements.
    virtual void Execute(std::string_view sql) = 0;
    // Rows the last INSERT, UPDATE or DELETE of this connection changed.
    virtual int64_t Changes() const noexcept = 0;

    // A write transaction, begun so that a busy database fails here rather
    // than half-way.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    // Ends a transaction still open, if any; never fails.
    virtual void Rollback() noexcept = 0;

    // Changes whenever another connection (another process, another
    // storage object) committed a change, not with this connection's own
    // writes. Constant for a private in-memory database.
    virtual int64_t DataVersion() = 0;

    // The schema version recorded in the database (0 for a new one), and
    // the same under the lock that serialises schema steps: called inside a
    // transaction, it returns once no other connection is taking a step.
    virtual int64_t SchemaVersion() = 0;
    virtual int64_t LockedSchemaVersion() = 0;
    virtual void SetSchemaVersion(int64_t version) = 0;
};

// A prepared statement of a connection, which must outlive it.
class SqlStatement {
public:
    // Throws StorageError when the SQL does not compile.
    SqlStatement(const SqlConnection& connection, std::string_view sql)
        : cursor_(connection.Prepare(sql)) {}

    void BindText(int index, std::string_view text) { cursor_->BindText(index, text); }
    void BindTextInPlace(int index, std::string_view text) {
        cursor_->BindTextInPlace(index, text);
    }
    void BindInt64(int index, int64_t value) { cursor_->BindInt64(index, value); }
    void BindNull(int index) { cursor_->BindNull(index); }
    void BindBlob(int index, std::string_view bytes) { cursor_->BindBlob(index, bytes); }

    bool Step() { return cursor_->Step(); }
    // Runs a statement that gives no rows, to its end.
    void Run() {
        while (Step()) {
        }
    }
    void Reset() { cursor_->Reset(); }

    std::string ColumnText(int index) const { return cursor_->ColumnText(index); }
    std::string ColumnBlob(int index) const { return cursor_->ColumnBlob(index); }
    int64_t ColumnInt64(int index) const { return cursor_->ColumnInt64(index); }
    bool ColumnIsNull(int index) const { return cursor_->ColumnIsNull(index); }

private:
    std::unique_ptr<SqlCursor> cursor_;
};

// A count of rows as a LIMIT parameter.
int64_t SqlLimit(size_t rows);

// A write transaction, rolled back when it ends without Commit(), also by
// an exception. The connection must outlive it.
class SqlTransaction {
public:
    // Throws StorageError when the transaction cannot begin.
    explicit SqlTransaction(SqlConnection& connection) : connection_(&connection) {
        connection.Begin();
    }
    ~SqlTransaction() {
        if (connection_) {
            connection_->Rollback();
        }
    }
    SqlTransaction(SqlTransaction&& other) noexcept
        : connection_(std::exchange(other.connection_, nullptr)) {}
    SqlTransaction& operator=(SqlTransaction&&) = delete;
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Throws StorageError; the transaction is then rolled back at its end.
    void Commit();

private:
    SqlConnection* connection_;
};

} // namespace torvik::server
