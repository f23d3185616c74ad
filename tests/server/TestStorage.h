#pragma once
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "TestStorage.h"
#include "server/Postgres.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace torvik::server {

// The server tests run on the database engine of the run: SQLite, a private
// database in memory per storage, unless TORVIK_TEST_POSTGRES names a
// PostgreSQL server (scripts/with-postgres), where each storage gets a
// schema of its own, so that tests stay independent.
inline const char* TestPostgresServer() {
    const char* server = std::getenv("TORVIK_TEST_POSTGRES");
    return server && *server ? server : nullptr;
}

// A fresh, empty schema of the PostgreSQL server of the run, as a libpq
// connection string that works in it.
inline std::string FreshPostgresSchema() {
    static std::atomic<int> made{0};
    const std::string schema =
        "test_" + std::to_string(getpid()) + "_" + std::to_string(made.fetch_add(1));
    PostgresConnection::Open(TestPostgresServer()).Execute("CREATE SCHEMA " + schema);
    return std::string(TestPostgresServer()) + " options='-c search_path=" + schema + "'";
}

// A database of the run's engine that several storages (service
// instances) open: a PostgreSQL schema, or a SQLite data folder inside
// folder.
inline std::string SharedTestDatabase(const std::filesystem::path& folder) {
    return TestPostgresServer() ? FreshPostgresSchema() : (folder / "data").string();
}

inline std::unique_ptr<SqlStorage> TestStorage(Clock clock = std::chrono::system_clock::now) {
    if (TestPostgresServer()) {
        return std::make_unique<SqlStorage>(
            std::make_unique<PostgresConnection>(PostgresConnection::Open(FreshPostgresSchema())),
            std::move(clock));
    }
    return SqlStorage::InMemory(std::move(clock));
}

// A SQLite data folder inside folder whose database has the schema of an
// older version and holds what sql writes: where an upgrade test starts.
inline std::string SqliteDataAtVersion(const std::filesystem::path& folder, int version,
                                       std::string_view sql) {
    const std::string data = (folder / "data").string();
    std::filesystem::create_directories(data);
    auto db = SqliteConnection::Open(SqlStorage::DatabasePath(data));
    SqlStorage::MigrateTo(db, version);
    db.Execute(sql);
    return data;
}

} // namespace torvik::server
