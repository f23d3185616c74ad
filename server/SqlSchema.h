#pragma once
#include <cstdint>

#include <memory>

#include "server/SqlConnection.h"

namespace torvik::server {

// The schema version this code creates and reads (SqlStorage's tables).
int SchemaVersionOfCode();

// Brings a database's schema up to version target (at most
// SchemaVersionOfCode()), step by step. Throws StorageError, also for a
// database of a newer schema than this code knows.
void MigrateSchema(SqlConnection& connection, int64_t target);
// The connection, brought up to date.
std::unique_ptr<SqlConnection> MigrateSchema(std::unique_ptr<SqlConnection> connection);

} // namespace torvik::server
