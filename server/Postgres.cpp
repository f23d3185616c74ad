/*
 * Adapts the storage's SQL to a PostgreSQL server over libpq: statements are rewritten from ?N to
 * $N placeholders, parameters are sent as text or binary, and every result is read back as text.
 * PostgresConnection::Open connects, then creates the bookkeeping tables and instr() while holding
 * an advisory lock. Each PostgresStatement holds a reference to its connection and runs through
 * Run. Run and Execute call Reconnect first, and Reconnect keys on inTransaction_, which Begin
 * sets and Commit or Rollback clear. Commit bumps this object's data_versions row, and DataVersion
 * sums the other rows.
 */
#include "server/Postgres.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <charconv>

#include "server/Storage.h"

namespace torvik::server {
namespace {

// Serialises the set-up of a database's shared objects and the schema's
// steps between connections (pg_advisory_lock's key).
constexpr const char* kSchemaLock = "7417201";

// Enough of a statement's text to recognise it in a message; the text holds
// no values, so it reveals nothing of the data.
std::string Abbreviated(std::string_view sql) {
    // Statements longer than 80 characters are cut to 80 and end in "...", so a message stays one
    // short line.
    constexpr size_t kShown = 80;
    std::string text(sql.substr(0, kShown));
    if (sql.size() > kShown) {
        text += "...";
    }
    return text;
}

std::string MessageOf(const pg_conn* connection) {
    // A null connection has no error text to read, so a fixed text stands in for it.
    std::string message = connection ? PQerrorMessage(connection) : "out of memory";
    // libpq's messages end in a line break; trailing breaks and blanks are trimmed so the message
    // can be embedded in one line.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

// The statement's ?N (and bare ?, one above the highest so far, as SQLite
// numbers it) as $N, outside quoted texts and names; the highest number in
// *count.
std::string WithDollarParameters(std::string_view sql, int* count) {
    std::string text;
    text.reserve(sql.size() + 16);
    int highest = 0;
    // The open quote character, or 0 outside quotes. A doubled quote inside a text closes the
    // quote and reopens it at once, so it is still skipped as quoted.
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
            text += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            text += c;
            continue;
        }
        if (c != '?') {
            text += c;
            continue;
        }
        size_t end = i + 1;
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') {
            ++end;
        }
        // A bare ? takes the next number after the highest seen so far. For "?, ?5, ?" the numbers
        // are 1, 5 and then 6, giving "$1, $5, $6" with *count 6.
        int number = highest + 1;
        if (end > i + 1) {
            std::from_chars(sql.data() + i + 1, sql.data() + end, number);
        }
        highest = std::max(highest, number);
        text += '$' + std::to_string(number);
        // Resumes after the digits just consumed; the loop's ++i steps past them.
        i = end - 1;
    }
    *count = highest;
    return text;
}

// Installed as the notice processor so that server notices, such as those from CREATE ... IF NOT
// EXISTS, are dropped and not printed.
void IgnoreNotice(void*, const char*) {}

class PostgresStatement : public SqlCursor {
public:
    PostgresStatement(const PostgresConnection& connection, std::string_view sql)
        : connection_(connection) {
        int count = 0;
        sql_ = WithDollarParameters(sql, &count);
        // One slot per number up to the highest; slots never bound stay empty and are sent as
        // NULL.
        parameters_.resize(static_cast<size_t>(count));
    }

    void BindText(int index, std::string_view text) override {
        // PostgreSQL's texts cannot hold the character; cut short, the text
        // would be stored changed.
        if (text.find('\0') != std::string_view::npos) {
            throw StorageError("PostgreSQL cannot keep a text holding a NUL character");
        }
        Slot(index) = {std::string(text), false};
    }
    void BindTextInPlace(int index, std::string_view text) override { BindText(index, text); }
    void BindInt64(int index, int64_t value) override {
        // Integers travel in text format as their decimal digits.
        Slot(index) = {std::to_string(value), false};
    }
    void BindNull(int index) override { Slot(index) = {}; }
    void BindBlob(int index, std::string_view bytes) override {
        // Blobs are the only parameters sent in binary format, so their bytes reach the server
        // unescaped.
        Slot(index) = {std::string(bytes), true};
    }

    // The query runs lazily on the first Step after construction or Reset, with the values bound
    // by then. Later Steps only advance row_ through the rows already fetched.
    bool Step() override {
        if (!result_) {
            result_ = connection_.Run(sql_, parameters_);
            row_ = 0;
        } else {
            ++row_;
        }
        return row_ < PQntuples(result_.get());
    }
    // Drops the result so the next Step runs the statement again, and returns every slot to NULL.
    void Reset() override {
        result_.reset();
        for (auto& parameter : parameters_) {
            parameter = {};
        }
    }

    std::string ColumnText(int index) const override {
        if (ColumnIsNull(index)) {
            return {};
        }
        return {PQgetvalue(result_.get(), row_, index),
                static_cast<size_t>(PQgetlength(result_.get(), row_, index))};
    }
    std::string ColumnBlob(int index) const override {
        if (ColumnIsNull(index)) {
            return {};
        }
        size_t size = 0;
        // Results come in text format, so a bytea column arrives escaped and must be unescaped
        // into a buffer that libpq allocates and PQfreemem frees.
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, index)), &size);
        if (!bytes) {
            throw StorageError("PostgreSQL: out of memory reading binary data");
        }
        std::string blob(reinterpret_cast<const char*>(bytes), size);
        PQfreemem(bytes);
        return blob;
    }
    int64_t ColumnInt64(int index) const override {
        const std::string text = ColumnText(index);
        // A boolean column reads "t" or "f" in text; "t" counts as 1. "f" and any text that is not
        // a number leave value at 0.
        if (text == "t") {
            return 1;
        }
        int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    bool ColumnIsNull(int index) const override {
        // Guards every column read: without this check, a read before Step, past the last row or
        // past the last column would reach libpq with an index it does not have.
        if (!result_ || row_ >= PQntuples(result_.get()) || index >= PQnfields(result_.get())) {
            throw StorageError("PostgreSQL: column " + std::to_string(index) +
                               " read without a row of it");
        }
        return PQgetisnull(result_.get(), row_, index) != 0;
    }

private:
    PostgresConnection::Parameter& Slot(int index) {
        // Indices are 1-based, as in ?1; index 0 and indices above the highest placeholder are
        // rejected.
        if (index < 1 || static_cast<size_t>(index) > parameters_.size()) {
            throw StorageError("PostgreSQL: bind parameter " + std::to_string(index) + " of \"" +
                               Abbreviated(sql_) + "\": no such parameter");
        }
        return parameters_[static_cast<size_t>(index) - 1];
    }

    const PostgresConnection& connection_;
    std::string sql_;
    std::vector<PostgresConnection::Parameter> parameters_;
    PostgresConnection::Result result_;
    int row_ = 0;
};

} // namespace

bool IsPostgresAddress(std::string_view database) {
    // Compares only the prefix, so "host=db dbname=x" counts as PostgreSQL and a file path does
    // not.
    for (const std::string_view start : {"postgresql://", "postgres://", "host=", "dbname="}) {
        if (database.substr(0, start.size()) == start) {
            return true;
        }
    }
    return false;
}

void PostgresConnection::Finisher::operator()(pg_conn* connection) const noexcept {
    PQfinish(connection);
}

void PostgresConnection::ResultCloser::operator()(pg_result* result) const noexcept {
    PQclear(result);
}

PostgresConnection::PostgresConnection(pg_conn* connection, std::string address)
    : address_(std::move(address)), connection_(connection) {
    // A random name for this object's row of data_versions.
    unsigned char random[16];
    // 16 random bytes become 32 lowercase hex digits; the byte 0xA7, for example, becomes "a7".
    // This needs libsodium initialised first, which Open does before it constructs the object.
    randombytes_buf(random, sizeof random);
    static constexpr char kHex[] = "0123456789abcdef";
    for (const unsigned char byte : random) {
        instance_ += kHex[byte >> 4];
        instance_ += kHex[byte & 15];
    }
}

PostgresConnection PostgresConnection::Open(const std::string& address) {
    if (sodium_init() < 0) {
        throw StorageError("PostgreSQL: the random number source cannot be had");
    }
    // The connection object takes ownership before the status check, so a failed attempt is still
    // finished by Finisher when the throw unwinds it.
    PostgresConnection connection(PQconnectdb(address.c_str()), address);
    if (PQstatus(connection.connection_.get()) != CONNECTION_OK) {
        // The message may repeat the address; it holds no password unless
        // the address does, and the caller gave that.
        throw StorageError("PostgreSQL connect: " + MessageOf(connection.connection_.get()));
    }
    PQsetNoticeProcessor(connection.connection_.get(), IgnoreNotice, nullptr);
    // The advisory lock serialises concurrent opens, so that each CREATE and CREATE OR REPLACE
    // FUNCTION runs in only one session at a time.
    connection.Execute(std::string("SELECT pg_advisory_lock(") + kSchemaLock + R"sql();
SET client_encoding = 'UTF8';
CREATE TABLE IF NOT EXISTS torvik_schema (version BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS data_versions (
    instance TEXT COLLATE "C" PRIMARY KEY,
    version  BIGINT NOT NULL
);
CREATE OR REPLACE FUNCTION instr(haystack TEXT, needle TEXT) RETURNS INTEGER
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT strpos(haystack, needle)';
SELECT pg_advisory_unlock()sql" +
                       kSchemaLock + ")");
    return connection;
}

void PostgresConnection::Reconnect() const {
    // Inside a transaction a reset would quietly continue on a new session that has lost the
    // BEGIN, so the lost connection is left as it is and the next statement fails.
    if (inTransaction_ || PQstatus(connection_.get()) == CONNECTION_OK) {
        return;
    }
    PQreset(connection_.get());
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        throw StorageError("PostgreSQL: the connection is lost and cannot be made again: " +
                           MessageOf(connection_.get()));
    }
    // Installed again after the reset, as in Open.
    PQsetNoticeProcessor(connection_.get(), IgnoreNotice, nullptr);
}

PostgresConnection::Result PostgresConnection::Run(const std::string& sql,
                                                   const std::vector<Parameter>& parameters) const {
    Reconnect();
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters) {
        // A NULL parameter has a null value pointer. Lengths are only read for binary parameters,
        // since text ones end at their NUL.
        values.push_back(parameter.value ? parameter.value->c_str() : nullptr);
        lengths.push_back(parameter.value ? static_cast<int>(parameter.value->size()) : 0);
        formats.push_back(parameter.binary ? 1 : 0);
    }
    Result result(PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(values.size()),
                               nullptr, values.data(), lengths.data(), formats.data(), 0));
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string message =
            "PostgreSQL \"" + Abbreviated(sql) + "\": " + MessageOf(connection_.get());
        // A deadlock broken or a serialisation failure (SQLSTATE class 40).
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        // SQLSTATE class 40 becomes a StorageConflict, a type distinct from other failures.
        if (state && std::string_view(state).starts_with("40")) {
            throw StorageConflict(message);
        }
        throw StorageError(message);
    }
    const char* changed = PQcmdTuples(result.get());
    changes_ = 0;
    // PQcmdTuples is empty for commands that report no row count; from_chars then fails and
    // changes_ stays 0. changes_ is only updated after a statement succeeds.
    std::from_chars(changed, changed + std::char_traits<char>::length(changed), changes_);
    return result;
}

std::unique_ptr<SqlCursor> PostgresConnection::Prepare(std::string_view sql) const {
    return std::make_unique<PostgresStatement>(*this, sql);
}

void PostgresConnection::Execute(std::string_view sql) {
    Reconnect();
    // Without parameters, several statements may go in one text.
    const Result result(PQexec(connection_.get(), std::string(sql).c_str()));
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw StorageError("PostgreSQL execute \"" + Abbreviated(sql) +
                           "\": " + MessageOf(connection_.get()));
    }
}

void PostgresConnection::Begin() {
    Execute("BEGIN");
    // Set only once BEGIN has succeeded; from then on Reconnect leaves a dropped connection alone.
    inTransaction_ = true;
}

void PostgresConnection::Commit() {
    // This runs inside the transaction, so the increment becomes visible to other connections at
    // the same moment as the data it counts.
    Run(R"sql(
INSERT INTO data_versions (instance, version) VALUES ($1, 1)
ON CONFLICT (instance) DO UPDATE SET version = data_versions.version + 1)sql",
        {{instance_}});
    Execute("COMMIT");
    // If the insert or the COMMIT throws, the flag stays set, so a later Rollback still runs.
    inTransaction_ = false;
}

void PostgresConnection::Rollback() noexcept {
    if (!inTransaction_) {
        return;
    }
    // The flag is cleared before the call, and the result is discarded because this method may not
    // throw.
    inTransaction_ = false;
    // On a lost connection this fails, and the server has rolled back.
    PQclear(PQexec(connection_.get(), "ROLLBACK"));
}

int64_t PostgresConnection::ReadNumber(const std::string& sql,
                                       const std::vector<Parameter>& parameters) const {
    const Result result = Run(sql, parameters);
    // No row, or a NULL aggregate such as sum over no rows, reads as 0.
    if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0)) {
        return 0;
    }
    const char* text = PQgetvalue(result.get(), 0, 0);
    int64_t value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

int64_t PostgresConnection::DataVersion() {
    // Excludes this object's own row, so only commits made by other connections change the value.
    return ReadNumber("SELECT sum(version) FROM data_versions WHERE instance <> $1", {{instance_}});
}

int64_t PostgresConnection::SchemaVersion() {
    return ReadNumber("SELECT max(version) FROM torvik_schema", {});
}

int64_t PostgresConnection::LockedSchemaVersion() {
    // The lock lasts until the enclosing transaction ends, so this only holds other connections
    // off when it is called after Begin.
    Run(std::string("SELECT pg_advisory_xact_lock(") + kSchemaLock + ")", {});
    return SchemaVersion();
}

void PostgresConnection::SetSchemaVersion(int64_t version) {
    // Deleting and reinserting keeps exactly one row. version is an integer, so pasting it into
    // the text is sufficient.
    Execute("DELETE FROM torvik_schema; INSERT INTO torvik_schema VALUES (" +
            std::to_string(version) + ")");
}

} // namespace torvik::server
