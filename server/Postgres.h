#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/SqlConnection.h"

struct pg_conn;
struct pg_result;

namespace torvik::server {

// Whether a database the service was told of names a PostgreSQL database:
// a "postgresql://" or "postgres://" URI, or a libpq "key=value" connection
// string beginning with "host=" or "dbname=".
bool IsPostgresAddress(std::string_view database);

// A connection to a PostgreSQL server over libpq, for the storage's SQL
// (server/SqlConnection.h): parameters ?N become $N, every column is read
// as text. A connection the server dropped (a restart) fails what was under
// way and is made anew by the next operation outside a transaction, so the
// service recovers by itself once the server is back.
//
// Besides the schema's tables each database holds torvik_schema (the
// schema version), data_versions (per connection object, the number of
// transactions it committed: what the others' DataVersion sums) and
// instr(), SQLite's function of the same name.
class PostgresConnection : public SqlConnection {
public:
    // Connects; throws StorageError when the server cannot be reached.
    static PostgresConnection Open(const std::string& address);

    SqlDialect Dialect() const noexcept override { return SqlDialect::Postgres; }
    std::unique_ptr<SqlCursor> Prepare(std::string_view sql) const override;
    void Execute(std::string_view sql) override;
    int64_t Changes() const noexcept override { return changes_; }
    void Begin() override;
    // Counts the commit in data_versions, in the same transaction.
    void Commit() override;
    void Rollback() noexcept override;
    int64_t DataVersion() override;
    int64_t SchemaVersion() override;
    // Waits for the schema lock (a transaction-level advisory lock).
    int64_t LockedSchemaVersion() override;
    void SetSchemaVersion(int64_t version) override;

    // Runs sql with the parameters (NULL where absent; binary where binary
    // is set), throwing StorageError on failure. For PostgresStatement.
    struct Parameter {
        std::optional<std::string> value;
        bool binary = false;
    };
    struct ResultCloser {
        void operator()(pg_result* result) const noexcept;
    };
    using Result = std::unique_ptr<pg_result, ResultCloser>;
    Result Run(const std::string& sql, const std::vector<Parameter>& parameters) const;

private:
    struct Finisher {
        void operator()(pg_conn* connection) const noexcept;
    };
    PostgresConnection(pg_conn* connection, std::string address);
    // Makes a dropped connection anew, unless a transaction was under way
    // (its failure is reported first).
    void Reconnect() const;
    int64_t ReadNumber(const std::string& sql, const std::vector<Parameter>& parameters) const;

    std::string address_;
    std::unique_ptr<pg_conn, Finisher> connection_;
    // Names this object's row of data_versions.
    std::string instance_;
    mutable int64_t changes_ = 0;
    mutable bool inTransaction_ = false;
};

} // namespace torvik::server
