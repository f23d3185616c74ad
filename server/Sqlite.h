#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace torvik::server {

class SqliteStatement;

// Move-only wrappers over the sqlite3 C API (the SqlConnection interface of
// server/SqlConnection.h, whose rules they follow).

// One database connection, with foreign keys enforced.
class SqliteConnection : public SqlConnection {
public:
    // Opens or creates a database file in WAL journal mode, or a private
    // in-memory database for ":memory:". A locked database is retried for
    // busyTimeout before the operation fails. Throws StorageError.
    static SqliteConnection Open(const std::string& path,
                                 std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    SqliteConnection(SqliteConnection&&) noexcept;
    SqliteConnection& operator=(SqliteConnection&&) = delete;
    ~SqliteConnection() override;

    SqlDialect Dialect() const noexcept override { return SqlDialect::Sqlite; }
    std::unique_ptr<SqlCursor> Prepare(std::string_view sql) const override;
    void Execute(std::string_view sql) override;
    int64_t Changes() const noexcept override;
    // BEGIN IMMEDIATE: the write lock is taken at once.
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    // SQLite's data version: it changes with every commit of another
    // connection to the file that changed stored bytes.
    int64_t DataVersion() override;
    // The user_version pragma; SQLite's write lock serialises the steps.
    int64_t SchemaVersion() override;
    int64_t LockedSchemaVersion() override { return SchemaVersion(); }
    void SetSchemaVersion(int64_t version) override;

    sqlite3* Handle() const noexcept { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    explicit SqliteConnection(sqlite3* db);
    int64_t ReadPragma(const char* sql) const;

    std::unique_ptr<sqlite3, Closer> db_;
    // "PRAGMA data_version", prepared once: it is read before every check.
    // Declared after db_, so that it ends before the connection.
    std::unique_ptr<SqliteStatement> dataVersion_;
};

// One prepared statement of a connection, which must outlive it.
class SqliteStatement : public SqlCursor {
public:
    // Throws StorageError when the SQL does not compile.
    SqliteStatement(const SqliteConnection& connection, std::string_view sql);

    void BindText(int index, std::string_view text) override;
    void BindTextInPlace(int index, std::string_view text) override;
    void BindInt64(int index, int64_t value) override;
    void BindNull(int index) override;
    void BindBlob(int index, std::string_view bytes) override;

    bool Step() override;
    // Runs a statement that gives no rows, to its end.
    void Run();
    void Reset() override;

    std::string ColumnText(int index) const override;
    std::string ColumnBlob(int index) const override;
    int64_t ColumnInt64(int index) const override;
    bool ColumnIsNull(int index) const override;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    [[noreturn]] void Fail(const std::string& operation) const;
    void CheckBind(int index, int code) const;

    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

using SqliteTransaction = SqlTransaction;

} // namespace torvik::server
