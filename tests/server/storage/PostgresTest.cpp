// The PostgreSQL connection under the storage: parameters, the schema's
// version and lock, the data version other connections see, and a
// connection the server dropped. On the PostgreSQL run only.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include "TestStorage.h"
#include "server/Postgres.h"
#include "server/SqlSchema.h"
#include "server/Storage.h"

namespace torvik::server {
namespace {

// Each test runs only against a throw-away server, on a schema FreshPostgresSchema makes for it;
// address is that schema's connection string.
class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestPostgresServer()) {
            GTEST_SKIP() << "for the run on a throw-away PostgreSQL server";
        }
        address = FreshPostgresSchema();
    }
    std::string address;
};

// Both URI schemes count, and so do key=value strings with host or dbname. A path does not, nor
// does a URI that is not at the start, nor a keyword that merely starts with "host".
TEST(PostgresAddress, NamesPostgresqlOnlyByItsForms) {
    for (const char* yes : {"postgresql://torvik@127.0.0.1/torvik", "postgres://h/db",
                            "host=127.0.0.1 dbname=x", "dbname=torvik"}) {
        EXPECT_TRUE(IsPostgresAddress(yes)) << yes;
    }
    for (const char* no : {"", "data", "/var/lib/torvik", "./postgresql://x", "hostname=x"}) {
        EXPECT_FALSE(IsPostgresAddress(no)) << no;
    }
}

TEST_F(PostgresTest, ParametersAreNumberedAndQuotedQuestionMarksStayText) {
    auto db = PostgresConnection::Open(address);
    // ?N refers to parameter N, and a bare ? takes the next number, here 3. Question marks inside
    // '...' and "..." stay literal text.
    SqlStatement select(db, "SELECT ?2 || '?1' || ?1, ? , \"?column?\" FROM (SELECT 1 AS "
                            "\"?column?\") t");
    select.BindText(1, "a");
    select.BindText(2, "b");
    select.BindInt64(3, 42);
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.ColumnText(0), "b?1a");
    EXPECT_EQ(select.ColumnInt64(1), 42);
    EXPECT_EQ(select.ColumnInt64(2), 1);
    EXPECT_FALSE(select.Step());
    // The statement has three parameters, so binding a fourth throws.
    EXPECT_THROW(select.BindText(4, "x"), StorageError);

    // Values read back as follows: a truth value as 1, bytea with its zero byte intact, NULL as
    // empty text, and an unbound parameter as NULL.
    SqlStatement types(db, "SELECT ?1 = 1, ?2::bytea, NULL, ?3::text IS NULL");
    types.BindInt64(1, 1);
    types.BindBlob(2, std::string("\0\xff\x01", 3));
    ASSERT_TRUE(types.Step());
    EXPECT_EQ(types.ColumnInt64(0), 1) << "a truth value reads as 1";
    EXPECT_EQ(types.ColumnBlob(1), std::string("\0\xff\x01", 3));
    EXPECT_TRUE(types.ColumnIsNull(2));
    EXPECT_EQ(types.ColumnText(2), "");
    EXPECT_EQ(types.ColumnInt64(3), 1) << "an unbound parameter is NULL";
}

TEST_F(PostgresTest, TheSchemaIsBuiltOnceAndANewerOneIsRefused) {
    auto first = PostgresConnection::Open(address);
    MigrateSchema(first, SchemaVersionOfCode());
    EXPECT_EQ(first.SchemaVersion(), SchemaVersionOfCode());
    auto second = PostgresConnection::Open(address);
    // The second migration finds the schema current and does nothing. Once the stored version is
    // above the code's, migrating throws.
    MigrateSchema(second, SchemaVersionOfCode()); // nothing left to do
    first.SetSchemaVersion(SchemaVersionOfCode() + 1);
    EXPECT_THROW(MigrateSchema(second, SchemaVersionOfCode()), StorageError);
}

TEST_F(PostgresTest, TheDataVersionMovesWithOtherConnectionsCommitsOnly) {
    auto own = PostgresConnection::Open(address);
    auto other = PostgresConnection::Open(address);
    own.Execute("CREATE TABLE t (n BIGINT)");
    // DataVersion changes only after another connection commits. Its own commit does not change
    // it, nor does an uncommitted or rolled-back write. A transaction left without Commit rolls
    // back.
    const int64_t before = own.DataVersion();
    {
        SqlTransaction write(own);
        own.Execute("INSERT INTO t VALUES (1)");
        write.Commit();
    }
    EXPECT_EQ(own.DataVersion(), before) << "its own commit";
    {
        SqlTransaction write(other);
        other.Execute("INSERT INTO t VALUES (2)");
        EXPECT_EQ(own.DataVersion(), before) << "not committed yet";
        write.Commit();
    }
    const int64_t after = own.DataVersion();
    EXPECT_NE(after, before);
    {
        SqlTransaction undone(other);
        other.Execute("INSERT INTO t VALUES (3)");
    }
    EXPECT_EQ(own.DataVersion(), after) << "a rolled-back write";
}

// After the server ends db's process, the next use throws and the one after it works on a new
// connection. Inside a transaction, both calls fail.
TEST_F(PostgresTest, ADroppedConnectionFailsWhatIsUnderWayAndIsMadeAgain) {
    auto db = PostgresConnection::Open(address);
    auto admin = PostgresConnection::Open(address);
    // Ends db's server process and waits (5 s at most) until it is gone.
    const auto drop = [&] {
        SqlStatement pid(db, "SELECT pg_backend_pid()");
        ASSERT_TRUE(pid.Step());
        // The second argument waits up to 5000 ms, and the call returns true, which reads as 1.
        SqlStatement kill(admin, "SELECT pg_terminate_backend(?1, 5000)");
        kill.BindInt64(1, pid.ColumnInt64(0));
        ASSERT_TRUE(kill.Step());
        ASSERT_EQ(kill.ColumnInt64(0), 1);
    };
    const auto works = [&] {
        SqlTransaction transaction(db);
        SqlStatement one(db, "SELECT 1");
        ASSERT_TRUE(one.Step());
        EXPECT_EQ(one.ColumnInt64(0), 1);
        transaction.Commit();
    };
    drop();
    EXPECT_THROW(SqlTransaction{db}, StorageError);
    works();
    {
        SqlTransaction underWay(db);
        drop();
        EXPECT_THROW(db.Execute("SELECT 1"), StorageError);
        // Not made again inside the transaction: its writes are gone.
        EXPECT_THROW(db.Execute("SELECT 1"), StorageError);
    }
    works();
}

} // namespace
} // namespace torvik::server
