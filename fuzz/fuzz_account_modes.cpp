// The account modes take a user name and a password from any client, and
// the client splits the login replies at "|" and reads "failed" anywhere in
// them. Whatever the fields: every reply is one error line or one section
// the screening passes; a reply that names an account names it as one
// field without "failed"; and an account just registered logs in with its
// password and not with another.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RecycledWorld.h"
#include "ServiceReplyCheck.h"
#include "server/AccountModes.h"
#include "server/SqlStorage.h"

namespace {

using namespace torvik::server;

// The failed logins' clock moves on an hour per input, so that no block of
// an earlier input outlasts it.
std::chrono::steady_clock::time_point now{};
const std::string kClient = "192.0.2.1";

struct World {
    std::unique_ptr<SqlStorage> storage = SqlStorage::InMemory();
    AccountModes modes{*storage, PasswordCost::Minimum(), [] { return now; }};
};

// The name a "... ok|NAME" reply of section carries; nothing for any other.
std::optional<std::string> NamedIn(const std::string& reply, const std::string& section) {
    const std::string head = "[" + section + "]\r\n";
    if (reply.rfind(head, 0) != 0) {
        return std::nullopt;
    }
    const std::string value = reply.substr(head.size(), reply.size() - head.size() - 2);
    const size_t bar = value.find('|');
    if (bar == std::string::npos) {
        if (value.find("failed") == std::string::npos) {
            std::abort(); // neither a name nor a failure
        }
        return std::nullopt;
    }
    const std::string name = value.substr(bar + 1);
    if (name.empty() || name.find('|') != std::string::npos ||
        name.find("failed") != std::string::npos) {
        std::abort(); // the client would split or read it otherwise
    }
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = torvik::fuzz::RecycledWorld<World, 64>();
    now += std::chrono::hours(1);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const char* const names[] = {"username", "password", "new_username", "prev_username", "header"};
    FormFields fields{{"header", "user_FUZZ#Windows"}};
    torvik::fuzz::FillFields(fields, input, names);

    const auto check = [](const std::string& reply) {
        torvik::fuzz::ExpectSafeReply(reply, {"[login]", "[register]", "[result]"});
        return reply;
    };
    const std::string registered = check(world.modes.Register(fields, kClient));
    const auto made = NamedIn(registered, "register");
    FormFields wrong = fields;
    wrong["password"] += "x";
    const std::string refused = check(world.modes.Login(wrong, kClient));
    const std::string login = check(world.modes.Login(fields, kClient));
    const auto loggedIn = NamedIn(login, "login");
    if (made && (loggedIn != made || NamedIn(refused, "login"))) {
        std::abort(); // the new account does not log in with its password alone
    }
    check(world.modes.SetUsername(fields));
    check(world.modes.SetPassword(fields));
    (void)NamedIn(check(world.modes.Login(fields, kClient)), "login");
    return 0;
}
