// SqlStorage: the accounts and the installations they act from.
#include "server/ProgramLines.h"
#include "server/SqlStorage.h"

namespace torvik::server {
namespace {

// The account an installation is linked to, as a condition on ?1.
constexpr std::string_view kLinkedTo =
    "a.name_key = (SELECT name_key FROM account_links WHERE installation = ?1)";

} // namespace

// Adds an account, refusing a name whose key is taken and an installation that is already linked,
// all inside one transaction so that no other request can come between the checks and the insert.
void SqlStorage::AddAccount(const Account& account) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    // Names are compared by KeyOf, so two names that share a key count as the same account.
    if (FindAccountWhere("a.name_key = ?1", KeyOf(account.name))) {
        throw StorageError("an account named \"" + account.name + "\" exists already");
    }
    if (!account.installation.empty()) {
        if (const auto linked = FindAccountWhere(kLinkedTo, account.installation)) {
            throw StorageError("the installation is linked to the account \"" + linked->name +
                               "\" already");
        }
    }
    InsertAccount(account);
    transaction.Commit();
}

// Looks an account up by the key of its name.
std::optional<Account> SqlStorage::FindAccount(const std::string& name) const {
    const std::lock_guard lock(mutex_);
    return FindAccountWhere("a.name_key = ?1", KeyOf(name));
}

// Finds the account the installation is linked to, if any.
std::optional<Account> SqlStorage::FindAccountOf(const std::string& installation) const {
    const std::lock_guard lock(mutex_);
    return FindAccountWhere(kLinkedTo, installation);
}

AccountRenaming SqlStorage::RenameAccountOf(const std::string& installation,
                                            const std::string& previousName,
                                            const std::string& newName) {
    if (installation.empty()) {
        throw StorageError("an account is renamed through its installation");
    }
    const std::lock_guard lock(mutex_);
    // The checks and the write in one transaction, so that two requests
    // cannot both take a free name.
    SqlTransaction transaction(connection_);
    const std::optional<Account> linked = FindAccountWhere(kLinkedTo, installation);
    // An empty previousName skips this check; otherwise the linked account must still be the one
    // the caller named, or nothing changes.
    if (linked && !previousName.empty() && KeyOf(linked->name) != KeyOf(previousName)) {
        return AccountRenaming::NotPrevious;
    }
    const std::string key = KeyOf(newName);
    // The new name counts as taken only when it belongs to another account, so a linked account
    // may be renamed to a name with its own key, changing only how that name is written.
    if (FindAccountWhere("a.name_key = ?1", key) && (!linked || KeyOf(linked->name) != key)) {
        return AccountRenaming::NameTaken;
    }
    // An installation with no account gets a new one under the new name, linked to it and without
    // a password hash.
    if (!linked) {
        InsertAccount({.name = newName, .moderator = false, .installation = installation});
        transaction.Commit();
        return AccountRenaming::Created;
    }
    // The old key is taken before the update, since the account rows and their links are matched
    // by it.
    const std::string oldKey = KeyOf(linked->name);
    SqlStatement update(connection_,
                        "UPDATE accounts SET name_key = ?1, name = ?2 WHERE name_key = ?3");
    update.BindText(1, key);
    update.BindText(2, newName);
    update.BindText(3, oldKey);
    update.Run();
    // Every installation of the account follows it to its new name.
    SqlStatement links(connection_, "UPDATE account_links SET name_key = ?1 WHERE name_key = ?2");
    links.BindText(1, key);
    links.BindText(2, oldKey);
    links.Run();
    transaction.Commit();
    return AccountRenaming::Renamed;
}

// Gives the account's name as stored, its hash ("" when none) and whether this installation is
// linked to it, for the caller to check a password against.
std::optional<Credentials> SqlStorage::FindCredentials(const std::string& name,
                                                       const std::string& installation) const {
    const std::lock_guard lock(mutex_);
    const std::string key = KeyOf(name);
    const std::optional<Account> account = FindAccountWhere("a.name_key = ?1", key);
    if (!account) {
        return std::nullopt;
    }
    return Credentials{.name = account->name,
                       .passwordHash = PasswordHashOf(key).value_or(""),
                       .linkedHere = IsLinked(installation, key)};
}

// Registers a new name with a password, or sets the first password of an existing account. The
// second is allowed only when the account's stored hash is empty and this installation is linked
// to it; otherwise the result is nothing.
std::optional<std::string> SqlStorage::RegisterAccount(const std::string& installation,
                                                       const std::string& name,
                                                       const std::string& passwordHash) {
    if (installation.empty() || passwordHash.empty()) {
        throw StorageError("an account is registered from an installation, with a password");
    }
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    const std::string key = KeyOf(name);
    const std::optional<Account> existing = FindAccountWhere("a.name_key = ?1", key);
    if (!existing) {
        InsertAccount({.name = name, .moderator = false, .installation = installation},
                      passwordHash);
        transaction.Commit();
        return name;
    }
    // value_or("x") makes a missing row count as having a hash. Only an empty stored hash together
    // with a link from this installation lets the write go on.
    if (!PasswordHashOf(key).value_or("x").empty() || !IsLinked(installation, key)) {
        return std::nullopt;
    }
    WritePasswordHash(key, passwordHash);
    transaction.Commit();
    return existing->name;
}

// Links the installation to the named account when the given hash equals the stored one, and gives
// the account's stored name.
std::optional<std::string> SqlStorage::LinkInstallation(const std::string& installation,
                                                        const std::string& name,
                                                        const std::string& passwordHash) {
    // Returning early here means an empty hash never matches an account whose stored hash is
    // empty.
    if (installation.empty() || passwordHash.empty()) {
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    const std::string key = KeyOf(name);
    const std::optional<Account> account = FindAccountWhere("a.name_key = ?1", key);
    // PasswordHashOf gives nothing for a missing row, and nothing compares unequal to any hash.
    if (!account || PasswordHashOf(key) != passwordHash) {
        return std::nullopt;
    }
    // Link first deletes the installation's link to any other account, so linking moves it here.
    Link(installation, key);
    transaction.Commit();
    return account->name;
}

// Sets a new password hash, only from an installation linked to the account; gives false and
// writes nothing otherwise.
bool SqlStorage::SetPassword(const std::string& installation, const std::string& name,
                             const std::string& passwordHash) {
    if (passwordHash.empty()) {
        throw StorageError("a password hash is never empty");
    }
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    const std::string key = KeyOf(name);
    if (installation.empty() || !IsLinked(installation, key)) {
        return false;
    }
    WritePasswordHash(key, passwordHash);
    transaction.Commit();
    return true;
}

// condition is appended to the query's text and value is bound as ?1. The installation column is
// the account's link with the highest id (its newest) or "" when there is none. Only the first row
// found is read.
std::optional<Account> SqlStorage::FindAccountWhere(std::string_view condition,
                                                    const std::string& value) const {
    SqlStatement select(connection_, R"sql(
SELECT a.name, a.moderator,
       coalesce((SELECT installation FROM account_links l WHERE l.name_key = a.name_key
                 ORDER BY l.id DESC LIMIT 1), '')
FROM accounts a WHERE )sql" + std::string(condition));
    select.BindText(1, value);
    if (!select.Step()) {
        return std::nullopt;
    }
    return Account{.name = select.ColumnText(0),
                   .moderator = select.ColumnInt64(1) != 0,
                   .installation = select.ColumnText(2)};
}

// Stores the name both as given and as its key, which every lookup here matches on, then links the
// installation when one is given.
void SqlStorage::InsertAccount(const Account& account, const std::string& passwordHash) {
    SqlStatement insert(connection_, R"sql(
INSERT INTO accounts (name_key, name, password_hash, moderator) VALUES (?1, ?2, ?3, ?4))sql");
    insert.BindText(1, KeyOf(account.name));
    insert.BindText(2, account.name);
    insert.BindText(3, passwordHash);
    insert.BindInt64(4, account.moderator ? 1 : 0);
    insert.Run();
    if (!account.installation.empty()) {
        Link(account.installation, KeyOf(account.name));
    }
}

// After this the installation has exactly one row in account_links, pointing at nameKey.
void SqlStorage::Link(const std::string& installation, const std::string& nameKey) {
    // Deleted and inserted rather than updated: the new id makes it the
    // account's newest link.
    SqlStatement unlink(connection_, "DELETE FROM account_links WHERE installation = ?1");
    unlink.BindText(1, installation);
    unlink.Run();
    SqlStatement link(connection_,
                      "INSERT INTO account_links (installation, name_key) VALUES (?1, ?2)");
    link.BindText(1, installation);
    link.BindText(2, nameKey);
    link.Run();
}

// True when the installation's link row points at this account's key.
bool SqlStorage::IsLinked(const std::string& installation, const std::string& nameKey) const {
    SqlStatement select(connection_,
                        "SELECT 1 FROM account_links WHERE installation = ?1 AND name_key = ?2");
    select.BindText(1, installation);
    select.BindText(2, nameKey);
    return select.Step();
}

// Nothing when no account has the key; an empty string when the account exists with no hash, since
// a NULL column reads as "".
std::optional<std::string> SqlStorage::PasswordHashOf(const std::string& nameKey) const {
    SqlStatement select(connection_, "SELECT password_hash FROM accounts WHERE name_key = ?1");
    select.BindText(1, nameKey);
    if (!select.Step()) {
        return std::nullopt;
    }
    return select.ColumnText(0);
}

// Updates the hash by key; no rows change when no account has that key.
void SqlStorage::WritePasswordHash(const std::string& nameKey, const std::string& passwordHash) {
    SqlStatement update(connection_, "UPDATE accounts SET password_hash = ?1 WHERE name_key = ?2");
    update.BindText(1, passwordHash);
    update.BindText(2, nameKey);
    update.Run();
}

} // namespace torvik::server
