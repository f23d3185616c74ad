/*
 * Serves the four account modes: each reads its fields, checks the name and password against the
 * rules below, asks Storage, and turns the outcome into a one-section reply. Login and Register
 * share LogIn, which counts failures in two LoginThrottle instances, one keyed by name and address
 * and one by address alone, and links the installation on success. Every failure value holds the
 * word "failed", which the client reads as a failure. A StorageError or HashingBusy becomes an
 * error reply, not a failure value.
 */
#include "server/AccountModes.h"

#include "server/ClientAddress.h"
#include "server/ProgramLines.h"
#include "server/ReplyText.h"

namespace torvik::server {
namespace {

// The success values name nothing the user typed beyond the account name:
// a name holding "failed" would make the client report a failure.
constexpr const char* kRenamed = "username changed";
constexpr const char* kPasswordChanged = "password changed";
// The login failure carries no reason, so every cause reads alike; registration adds a reason only
// when the request itself is at fault.
constexpr const char* kLoginFailed = "login failed";
constexpr const char* kRegistrationFailed = "registration failed";

// Failed logins of one name from one client address, and of every name from
// one address, before further logins from there are refused unchecked.
constexpr LoginThrottle::Limits kNameLimits{5, std::chrono::minutes(10)};
constexpr LoginThrottle::Limits kAddressLimits{30, std::chrono::minutes(10)};

// The client reads "failed" anywhere in the value, letter case significant.
std::string FailedWith(std::string_view section, std::string_view failure,
                       std::string_view reason) {
    return ValueReply(section, std::string(failure) + ": " + std::string(reason));
}
std::string Failed(const std::string& reason) {
    return FailedWith("result", "set_username failed", reason);
}

// A status and the account name, the two fields the client splits at "|".
std::string NamedReply(std::string_view section, std::string_view status, std::string_view name) {
    ReplyText reply;
    reply.Section(section);
    reply.Record({status, name});
    return std::move(reply).Take();
}

// Why a trimmed name cannot be an account's. A "|" would split the
// account name that the login replies carry beside their status, and a
// control character cannot be shown or typed back.
std::optional<std::string> NameFault(std::string_view name) {
    // Checks run in this order, so a 200-byte name holding "|" is reported for its length, not the
    // bar.
    if (name.empty()) {
        return "the new user name is empty";
    }
    if (name.size() > kMaxUserNameBytes) {
        return "the new user name is longer than " + std::to_string(kMaxUserNameBytes) + " bytes";
    }
    for (const char c : name) {
        // Bytes from 0x80 up pass, so UTF-8 letters beyond ASCII are allowed; 0x7F is the one
        // control character above 0x1F.
        if (c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "the new user name holds a vertical bar or a control character";
        }
    }
    return std::nullopt;
}

bool PasswordFits(const std::string& password) {
    // Length only, in bytes; the password is never trimmed, so " x " and "x" are different
    // passwords.
    return !password.empty() && password.size() <= kMaxPasswordBytes;
}
const std::string kPasswordFault =
    "the password must be 1 to " + std::to_string(kMaxPasswordBytes) + " bytes long";

// Whether the client can take the name from a login reply: it would read
// "failed" in it as a failure, and its screening an error marker as a
// failure of the service.
bool Carriable(std::string_view name) {
    // The match is case sensitive: "Failed" passes, "failed" does not.
    return name.find("failed") == std::string_view::npos && !HoldsErrorMarker(name);
}

// A request of "login", "register" or "set_password": its installation,
// its trimmed "username" and its "password" as sent; or the error reply.
struct AccountRequest {
    std::string error{}, installation{}, name{}, password{};
};
AccountRequest ReadAccountRequest(const FormFields& fields) {
    // The installation is checked first, so a request missing both it and the username reports
    // kNoUserId.
    const std::optional<std::string> installation = InstallationField(fields);
    if (!installation) {
        return {.error = ErrorReply(kNoUserId)};
    }
    if (const auto fault = FieldFault(fields, {{"username"}, {"password"}})) {
        return {.error = ErrorReply(*fault)};
    }
    // Field is dereferenced here only after FieldFault found no fault with either field.
    return {.installation = *installation,
            .name = std::string(Trim(*Field(fields, "username"))),
            .password = *Field(fields, "password")};
}

} // namespace

// Members are built in declaration order, so nameThrottle_ copies clock before addressThrottle_
// takes it by move; swapping those two declarations would hand one throttle a moved-from clock.
AccountModes::AccountModes(Storage& storage, PasswordCost cost, LoginThrottle::Clock clock)
    : storage_(storage), passwords_(cost), nameThrottle_(kNameLimits, clock),
      addressThrottle_(kAddressLimits, std::move(clock)) {}

void AccountModes::AddTo(std::map<std::string, ClientModeHandler>& modes) {
    // Each handler captures this, so the AccountModes must outlive the map; set_username and
    // set_password ignore the client address.
    modes["set_username"] = [this](const FormFields& f, const std::string&) {
        return SetUsername(f);
    };
    modes["login"] = [this](const FormFields& f, const std::string& client) {
        return Login(f, client);
    };
    modes["register"] = [this](const FormFields& f, const std::string& client) {
        return Register(f, client);
    };
    modes["set_password"] = [this](const FormFields& f, const std::string&) {
        return SetPassword(f);
    };
}

std::string AccountModes::SetUsername(const FormFields& fields) {
    const std::optional<std::string> installation = InstallationField(fields);
    if (!installation) {
        return ErrorReply(kNoUserId);
    }
    if (const auto fault = FieldFault(fields, {{"prev_username"}, {"new_username"}})) {
        return ErrorReply(*fault);
    }
    // Example: " bob " is checked and stored as "bob"; prev_username is trimmed the same way
    // below.
    const std::string name(Trim(*Field(fields, "new_username")));
    if (const auto fault = NameFault(name)) {
        return Failed(*fault);
    }
    try {
        // A StorageError, or a result no case returns on, falls through to the error reply after
        // the try.
        switch (storage_.RenameAccountOf(
            *installation, std::string(Trim(*Field(fields, "prev_username"))), name)) {
        case AccountRenaming::Renamed:
        case AccountRenaming::Created:
            return ValueReply("result", kRenamed);
        case AccountRenaming::NotPrevious:
            return Failed("the previous user name is not the name of this installation's account");
        case AccountRenaming::NameTaken:
            // Failed defuses the name with the rest of the line.
            return Failed("the user name \"" + name + "\" belongs to another account");
        }
    } catch (const StorageError&) {
    }
    return ErrorReply("the user name could not be recorded; please try again later");
}

std::optional<std::string> AccountModes::LogIn(const std::string& installation,
                                               const std::string& name, const std::string& password,
                                               const std::string& client) {
    const std::string address = AddressKey(client);
    const std::string key = KeyOf(name) + '\n' + address;
    // These refusals count no failure and reach neither storage nor the password hash, so a
    // blocked address spends no hashing work; a malformed name or oversized password ends as the
    // same nullopt as a wrong password.
    if (NameFault(name) || !PasswordFits(password) || nameThrottle_.Blocked(key) ||
        addressThrottle_.Blocked(address)) {
        return std::nullopt;
    }
    const auto failed = [&] {
        nameThrottle_.Failed(key);
        addressThrottle_.Failed(address);
        return std::nullopt;
    };
    const std::optional<Credentials> account = storage_.FindCredentials(name, installation);
    if (!account || account->passwordHash.empty()) {
        // VerifyNothing is called so that a missing or passwordless account also passes through
        // Passwords before it counts as a failure, like a wrong password.
        passwords_.VerifyNothing(password);
        return failed();
    }
    if (!passwords_.Verifies(account->passwordHash, password)) {
        return failed();
    }
    // A right password on a name the client could not carry fails without counting a failure
    // against the name or address.
    if (!Carriable(account->name)) {
        return std::nullopt;
    }
    std::optional<std::string> linked =
        storage_.LinkInstallation(installation, name, account->passwordHash);
    // Only the name throttle is told of success, so the address's counted failures stay; a link
    // that returns nothing counts no failure either.
    if (linked) {
        nameThrottle_.Succeeded(key);
    }
    return linked;
}

std::string AccountModes::Login(const FormFields& fields, const std::string& client) {
    const AccountRequest asked = ReadAccountRequest(fields);
    if (!asked.error.empty()) {
        return asked.error;
    }
    try {
        const auto name = LogIn(asked.installation, asked.name, asked.password, client);
        return name ? NamedReply("login", "login ok", *name) : ValueReply("login", kLoginFailed);
    } catch (const HashingBusy&) {
        return ErrorReply(kBusy);
    } catch (const StorageError&) {
        return ErrorReply("the login could not be recorded; please try again later");
    }
}

std::string AccountModes::Register(const FormFields& fields, const std::string& client) {
    const AccountRequest asked = ReadAccountRequest(fields);
    if (!asked.error.empty()) {
        return asked.error;
    }
    // Name, password and Carriable are checked in that order before any storage call, each with
    // its own reason.
    if (const auto fault = NameFault(asked.name)) {
        return FailedWith("register", kRegistrationFailed, *fault);
    }
    if (!PasswordFits(asked.password)) {
        return FailedWith("register", kRegistrationFailed, kPasswordFault);
    }
    if (!Carriable(asked.name)) {
        return FailedWith("register", kRegistrationFailed,
                          "the program cannot show a user name that holds \"failed\" or an error "
                          "marker");
    }
    try {
        const std::optional<Credentials> account =
            storage_.FindCredentials(asked.name, asked.installation);
        // A new name, or the installation's own passwordless account (as set_username creates), is
        // registered with the hashed password; the name RegisterAccount returns must still pass
        // Carriable.
        if (!account || (account->passwordHash.empty() && account->linkedHere)) {
            const auto made = storage_.RegisterAccount(asked.installation, asked.name,
                                                       passwords_.Hash(asked.password));
            return made && Carriable(*made) ? NamedReply("register", "registration ok", *made)
                                            : ValueReply("register", kRegistrationFailed);
        }
        // A passwordless account linked to another installation cannot be claimed from this one.
        if (account->passwordHash.empty()) {
            return ValueReply("register", kRegistrationFailed);
        }
        // An account with a password turns the registration into a login under its stored name,
        // counted by the same throttles.
        const auto loggedIn = LogIn(asked.installation, account->name, asked.password, client);
        return loggedIn ? NamedReply("register", "login ok", *loggedIn)
                        : ValueReply("register", kRegistrationFailed);
    } catch (const HashingBusy&) {
        return ErrorReply(kBusy);
    } catch (const StorageError&) {
        return ErrorReply("the account could not be recorded; please try again later");
    }
}

std::string AccountModes::SetPassword(const FormFields& fields) {
    const AccountRequest asked = ReadAccountRequest(fields);
    if (!asked.error.empty()) {
        return asked.error;
    }
    if (!PasswordFits(asked.password)) {
        return FailedWith("result", "set_password failed", kPasswordFault);
    }
    const std::string notLinked = "the account is not linked to this installation";
    try {
        const std::optional<Credentials> account =
            storage_.FindCredentials(asked.name, asked.installation);
        // No current password is asked: being linked to this installation is what lets the request
        // change it.
        if (!account || !account->linkedHere) {
            return FailedWith("result", "set_password failed", notLinked);
        }
        // A false from storage gets the same not-linked reason as a missing link.
        return storage_.SetPassword(asked.installation, asked.name, passwords_.Hash(asked.password))
                   ? ValueReply("result", kPasswordChanged)
                   : FailedWith("result", "set_password failed", notLinked);
    } catch (const HashingBusy&) {
        return ErrorReply(kBusy);
    } catch (const StorageError&) {
        return ErrorReply("the password could not be recorded; please try again later");
    }
}

} // namespace torvik::server
