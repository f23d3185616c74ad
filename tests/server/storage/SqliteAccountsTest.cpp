// Accounts in SQLite: renamed through their installation, made on a first
// rename, unique names ignoring letter case; registered, logged into from
// several installations, given passwords only through a linked one; the
// password hashes.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include <filesystem>
#include <tuple>

#include "TempDir.h"
#include "TestStorage.h"
#include "server/Passwords.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace torvik::server {
namespace {

using Renaming = AccountRenaming;

// Each step renames the installation's account from previous to name, then checks the outcome and
// the name now linked to the installation (empty when none). An empty previous skips the check,
// and a non-empty one must match the current name ignoring case. A name held by any other account,
// linked or not, is NameTaken whatever its case, and a freed name can be taken again. An
// installation with no account gets one Created even when it names a previous one.
TEST(SqliteAccountsTest, ANameFollowsItsInstallationAndStaysUniqueIgnoringCase) {
    auto storage = TestStorage();
    storage->AddAccount({.name = "Mod", .moderator = true, .installation = "inst-mod"});
    // An account with no installation still reserves its name, as the fifth step shows.
    storage->AddAccount({.name = "Unlinked", .moderator = false, .installation = ""});
    const struct {
        std::string installation, previous, name;
        Renaming outcome;
        std::string linked; // the installation's account name afterwards
    } steps[] = {
        {"inst-1", "", "Alice", Renaming::Created, "Alice"},
        {"inst-1", "ALICE", "Alicia", Renaming::Renamed, "Alicia"},
        {"inst-1", "", "ALICIA", Renaming::Renamed, "ALICIA"},
        {"inst-2", "", "alicia", Renaming::NameTaken, ""},
        {"inst-2", "", "unlinked", Renaming::NameTaken, ""},
        {"inst-2", "", "Alice", Renaming::Created, "Alice"}, // free again
        {"inst-1", "Alice", "Bob", Renaming::NotPrevious, "ALICIA"},
        // Nothing linked: an installation known by an alias only, whatever
        // name it gives, gets an account; Alice stays inst-2's.
        {"inst-3", "Alice", "Carol", Renaming::Created, "Carol"},
        {"inst-3", "Alias", "Dora", Renaming::NotPrevious, "Carol"},
        {"inst-mod", "mod", "Moderator", Renaming::Renamed, "Moderator"},
        {"inst-1", "", "MODERATOR", Renaming::NameTaken, "ALICIA"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.installation + " " + s.previous + " -> " + s.name);
        EXPECT_EQ(storage->RenameAccountOf(s.installation, s.previous, s.name), s.outcome);
        const auto linked = storage->FindAccountOf(s.installation);
        EXPECT_EQ(linked ? linked->name : "", s.linked);
    }
    // FindAccount matches names ignoring case. The renamed moderator keeps its flag, the old name
    // Mod finds nothing, and the refused names Dora and Bob were never created.
    const auto moderator = storage->FindAccount("moderator");
    ASSERT_TRUE(moderator);
    EXPECT_TRUE(moderator->moderator) << "a rename keeps the flag";
    EXPECT_EQ(storage->FindAccount("Mod"), std::nullopt);
    EXPECT_EQ(storage->FindAccount("carol")->installation, "inst-3");
    EXPECT_EQ(storage->FindAccount("alice")->installation, "inst-2");
    EXPECT_EQ(storage->FindAccount("dora"), std::nullopt);
    EXPECT_EQ(storage->FindAccount("bob"), std::nullopt);
    EXPECT_EQ(storage->FindAccount("Unlinked")->installation, "");
}

using AccountRow = std::tuple<std::string, std::string, std::string, int64_t, std::string>;

// The database is kept in a temporary data directory so a second, raw connection can look at or
// change the tables behind SqlStorage's back.
class SqliteAccountsOnDisk : public ::testing::Test {
protected:
    // Reads every account ordered by name_key, with the installations linked to it joined by
    // spaces in the order of their account_links ids. The coalesce turns an account with no links
    // into an empty string.
    std::vector<AccountRow> Rows() const {
        auto db = Peek();
        // The installations of an account, in the order they were linked.
        SqliteStatement select(db, R"sql(
SELECT a.name_key, a.name, a.password_hash, a.moderator,
       coalesce((SELECT group_concat(installation, ' ') FROM
                 (SELECT installation FROM account_links l WHERE l.name_key = a.name_key
                  ORDER BY l.id)), '')
FROM accounts a ORDER BY a.name_key)sql");
        std::vector<AccountRow> rows;
        while (select.Step()) {
            rows.emplace_back(select.ColumnText(0), select.ColumnText(1), select.ColumnText(2),
                              select.ColumnInt64(3), select.ColumnText(4));
        }
        return rows;
    }
    SqliteConnection Peek() const {
        return SqliteConnection::Open(SqlStorage::DatabasePath(DataDir()));
    }
    std::string DataDir() const { return dir.Native("data").string(); }

    testing::TempDir dir;
};

// A rename that makes an account leaves its password hash empty and its moderator flag 0. Each
// case installs a trigger that aborts the account update or insert the rename needs. The call must
// throw StorageError, and once the trigger is dropped the rows must be exactly as before.
TEST_F(SqliteAccountsOnDisk, AMadeAccountHasNoPasswordAndFailedWritesChangeNothing) {
    auto storage = SqlStorage::Open(DataDir());
    ASSERT_EQ(storage->RenameAccountOf("inst-1", "", "Alice"), Renaming::Created);
    const std::vector<AccountRow> made = {{"alice", "Alice", "", 0, "inst-1"}};
    EXPECT_EQ(Rows(), made);

    const struct {
        const char* trigger;
        std::string installation, name;
    } cases[] = {
        {"BEFORE UPDATE ON accounts", "inst-1", "Alicia"},
        {"BEFORE INSERT ON accounts", "inst-2", "Bob"},
    };
    for (const auto& c : cases) {
        Peek().Execute(std::string("CREATE TRIGGER refuse ") + c.trigger +
                       " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        EXPECT_THROW(storage->RenameAccountOf(c.installation, "", c.name), StorageError)
            << c.trigger;
        Peek().Execute("DROP TRIGGER refuse");
        EXPECT_EQ(Rows(), made) << c.trigger;
    }
    EXPECT_THROW(storage->RenameAccountOf("", "", "Nobody"), StorageError);
    // The failed attempts leave the storage usable: the rename now succeeds, and the name_key
    // follows the new name in lower case.
    EXPECT_EQ(storage->RenameAccountOf("inst-1", "alice", "Alicia"), Renaming::Renamed);
    EXPECT_EQ(Rows(), (std::vector<AccountRow>{{"alicia", "Alicia", "", 0, "inst-1"}}));
}

// The hash must not contain the password, must start with the argon2id marker, and must differ
// between two calls because each gets its own salt. Verifies accepts only the exact password. An
// empty or malformed hash gives false rather than an exception.
TEST(PasswordsTest, AHashIsSaltedNeverThePasswordAndVerifiesOnlyIt) {
    Passwords passwords(PasswordCost::Minimum());
    const std::string password = "correct horse \xC3\xA5 '; DROP TABLE accounts; --";
    const std::string hash = passwords.Hash(password);
    EXPECT_EQ(hash.find(password), std::string::npos);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_NE(passwords.Hash(password), hash) << "each hash has its own salt";
    EXPECT_TRUE(passwords.Verifies(hash, password));
    for (const std::string& wrong :
         std::vector<std::string>{"", "correct horse", password + " ", hash}) {
        EXPECT_FALSE(passwords.Verifies(hash, wrong)) << wrong;
    }
    EXPECT_FALSE(passwords.Verifies("", "")) << "an account without a password";
    EXPECT_FALSE(passwords.Verifies("not a hash", password));
}

// Hashes past the last place are refused at once ("error: busy" for the
// client) instead of queueing the HTTP workers behind them.
TEST(PasswordsTest, AHashPastTheLastPlaceIsRefusedAtOnce) {
    // Slow enough that the hashes started together overlap.
    Passwords passwords({4, 32u * 1024 * 1024});
    // Twice as many threads as hashing places wait at the latch and are released together, so at
    // least one finds every place taken and gets HashingBusy. Each thread counts itself exactly
    // once as hashed or refused, so the two counts add up to kAsked.
    constexpr int kAsked = static_cast<int>(kHashingPlaces) * 2;
    std::latch start(kAsked);
    std::atomic<int> refused = 0, hashed = 0;
    std::vector<std::thread> asking;
    for (int i = 0; i < kAsked; ++i) {
        asking.emplace_back([&] {
            start.arrive_and_wait();
            try {
                passwords.Hash("p");
                ++hashed;
            } catch (const HashingBusy&) {
                ++refused;
            }
        });
    }
    for (auto& thread : asking) {
        thread.join();
    }
    EXPECT_GE(refused.load(), 1);
    EXPECT_GE(hashed.load(), static_cast<int>(kHashingPlaces));
    EXPECT_EQ(refused + hashed, kAsked);
    EXPECT_NO_THROW(passwords.Hash("p")) << "every place is free again";
}

// Register gives the stored name for a new name, or for the installation's own passwordless
// account (Alias, made by a rename). It gives nothing for a name held by another installation or
// one already having a password. Link needs the account's stored hash and moves the installation
// off any account it had, as inst-mod leaves Mod. SetPassword succeeds only for an installation
// linked to the named account, matched ignoring case, and replaces the old hash.
TEST(SqliteAccountsTest, InstallationsLinkByLoginAndOnlyALinkedOneSetsThePassword) {
    auto storage = TestStorage();
    storage->AddAccount({.name = "Mod", .moderator = true, .installation = "inst-mod"});
    ASSERT_EQ(storage->RenameAccountOf("inst-alias", "", "Alias"), Renaming::Created);
    enum Op { Register, Link, SetPassword };
    const struct {
        Op op;
        std::string installation, name, hash;
        std::optional<std::string> outcome; // the stored name, or "yes"/nothing for SetPassword
    } steps[] = {
        {Register, "inst-1", "Alice", "h1", "Alice"},
        {Register, "inst-2", "ALICE", "h2", std::nullopt},     // taken
        {Register, "inst-2", "alias", "h2", std::nullopt},     // another's alias
        {Register, "inst-alias", "ALIAS", "ha", "Alias"},      // its own alias gets a password
        {Register, "inst-alias", "alias", "hb", std::nullopt}, // once
        {Link, "inst-2", "alice", "h2", std::nullopt},         // not its hash
        {Link, "inst-2", "alice", "h1", "Alice"},              // a second installation
        {Link, "inst-mod", "alice", "h1", "Alice"},            // moves from Mod to Alice
        {SetPassword, "inst-3", "Alice", "h3", std::nullopt},
        {SetPassword, "inst-1", "Mod", "h3", std::nullopt},
        {SetPassword, "inst-1", "aLiCe", "h3", "yes"},
        {Link, "inst-3", "alice", "h1", std::nullopt}, // the old password is gone
        {Link, "inst-3", "alice", "h3", "Alice"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.op) + " " + s.installation + " " + s.name + " " + s.hash);
        switch (s.op) {
        case Register:
            EXPECT_EQ(storage->RegisterAccount(s.installation, s.name, s.hash), s.outcome);
            break;
        case Link:
            EXPECT_EQ(storage->LinkInstallation(s.installation, s.name, s.hash), s.outcome);
            break;
        case SetPassword:
            EXPECT_EQ(storage->SetPassword(s.installation, s.name, s.hash), s.outcome.has_value());
            break;
        }
    }
    for (const std::string installation : {"inst-1", "inst-2", "inst-3", "inst-mod"}) {
        EXPECT_EQ(storage->FindAccountOf(installation).value().name, "Alice") << installation;
    }
    EXPECT_FALSE(storage->FindAccountOf("inst-mod")->moderator) << "the link moved";
    EXPECT_EQ(storage->FindAccount("Mod")->installation, "") << "no installation left";
    EXPECT_EQ(storage->FindAccount("alice")->installation, "inst-3") << "the newest link";
    // FindCredentials finds the name ignoring case and gives the stored spelling and hash. The
    // last field is true for inst-2, which is linked to Alice, and false for inst-1 asking about
    // Alias.
    const auto alice = storage->FindCredentials("ALICE", "inst-2");
    ASSERT_TRUE(alice);
    EXPECT_EQ(*alice, (Credentials{"Alice", "h3", true}));
    EXPECT_EQ(storage->FindCredentials("Alias", "inst-1"), (Credentials{"Alias", "ha", false}));
    EXPECT_EQ(storage->FindCredentials("Nobody", "inst-1"), std::nullopt);

    // A rename takes every installation of the account along.
    ASSERT_EQ(storage->RenameAccountOf("inst-2", "alice", "Alicia"), Renaming::Renamed);
    EXPECT_EQ(storage->FindAccountOf("inst-1").value().name, "Alicia");
    EXPECT_EQ(storage->FindCredentials("alicia", "inst-3"), (Credentials{"Alicia", "h3", true}));
    EXPECT_THROW(storage->RegisterAccount("", "Bob", "h"), StorageError);
    EXPECT_THROW(storage->RegisterAccount("inst-9", "Bob", ""), StorageError);
    EXPECT_THROW(storage->SetPassword("inst-1", "Alicia", ""), StorageError);
}

// The trigger refuses every insert into account_links. Registering Bob must not leave his account
// row behind, and logging inst-1 in again must not lose its existing link, although that link is
// deleted before the insert is refused. Both writes are therefore undone as a whole.
TEST_F(SqliteAccountsOnDisk, ARefusedLinkUndoesTheWholeRegistrationOrLogin) {
    auto storage = SqlStorage::Open(DataDir());
    ASSERT_EQ(storage->RegisterAccount("inst-1", "Alice", "h1"), "Alice");
    const std::vector<AccountRow> before = {{"alice", "Alice", "h1", 0, "inst-1"}};
    Peek().Execute("CREATE TRIGGER refuse BEFORE INSERT ON account_links "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    EXPECT_THROW(storage->RegisterAccount("inst-2", "Bob", "h2"), StorageError);
    EXPECT_THROW(storage->LinkInstallation("inst-1", "Alice", "h1"), StorageError)
        << "the old link is deleted before the new one is refused";
    EXPECT_EQ(Rows(), before);
}

// A database is built at schema 4, where an account row holds its installation in its own column,
// and then opened. The upgrade must keep every name, hash and flag and turn each installation into
// a link, with Bob's NULL becoming none. A second installation can then be linked next to the
// moved one.
TEST_F(SqliteAccountsOnDisk, UpgradesASchemaVersion4DatabaseKeepingEveryAccountAndLink) {
    // The directory is made by hand because the raw connection opens the database before any
    // SqlStorage::Open.
    std::filesystem::create_directories(DataDir());
    {
        auto db = Peek();
        SqlStorage::MigrateTo(db, 4);
        db.Execute(R"sql(
INSERT INTO accounts (name_key, name, password_hash, moderator, installation) VALUES
    ('moderator', 'Moderator', '', 1, 'inst-mod'),
    ('alice', 'Alice', '$argon2id$kept', 0, 'inst-1'),
    ('bob', 'Bob', '', 0, NULL);
)sql");
    }
    auto storage = SqlStorage::Open(DataDir());
    const std::vector<AccountRow> upgraded = {
        {"alice", "Alice", "$argon2id$kept", 0, "inst-1"},
        {"bob", "Bob", "", 0, ""},
        {"moderator", "Moderator", "", 1, "inst-mod"},
    };
    EXPECT_EQ(Rows(), upgraded);
    EXPECT_TRUE(storage->FindAccountOf("inst-mod").value().moderator);
    EXPECT_EQ(storage->FindCredentials("alice", "inst-1"),
              (Credentials{"Alice", "$argon2id$kept", true}));
    EXPECT_EQ(storage->LinkInstallation("inst-2", "Alice", "$argon2id$kept"), "Alice");
    // Alice sorts first by name_key, and the migrated link comes before the new one in id order.
    EXPECT_EQ(Rows()[0], (AccountRow{"alice", "Alice", "$argon2id$kept", 0, "inst-1 inst-2"}));
    auto db = Peek();
    SqliteStatement version(db, "PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.ColumnInt64(0), SqlStorage::SchemaVersion());
}

} // namespace
} // namespace torvik::server
