// torvik-service: the version-check service and its catalogue.
//
//   torvik-service serve --data DIR [--listen 127.0.0.1:1245] [--versions-shown N]
//                        [--reply-delay-ms N] [--corrupt-builds] [--build-delay-ms N]
//                        [--trusted-proxy ADDR]... [the limits per client: see "serve --help"]
//   torvik-service seed-demo --data DIR [--community]
//   torvik-service import --data DIR FILE
//   torvik-service import-hippo --data DIR FILE
//   torvik-service user --data DIR NAME [--moderator] [--installation ID]
//   torvik-service publish --data DIR FILE --version V [--notes FILE]
//                          [--signature FILE.sig]
//   torvik-service reports|feedback|moderation --data DIR
// Every command takes --db postgresql://... in place of --data DIR to keep
// the data in PostgreSQL, where several "serve" processes may share it.
#include <httplib.h>
#include <malloc.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "server/CatalogueFile.h"
#include "server/CheckService.h"
#include "server/CommunityService.h"
#include "server/DemoCatalogue.h"
#include "server/HttpService.h"
#include "server/ModerationLog.h"
#include "server/Postgres.h"
#include "server/ReceivedListing.h"
#include "server/SiteListFile.h"
#include "server/SqlStorage.h"
#include "server/UpgradeOffer.h"

namespace {

using namespace torvik::server;

// Host and port the server binds; ParseListen fills both from the --listen text.
struct Address {
    std::string host = "127.0.0.1";
    int port = 1245;
};

bool ParseListen(const std::string& text, Address& address) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    try {
        size_t used = 0;
        const int port = std::stoi(text.substr(colon + 1), &used);
        if (used != text.size() - colon - 1 || port < 1 || port > 65535) {
            return false;
        }
        // Assigned only after every check passes, so a refused text never leaves a half-filled
        // address.
        address = {text.substr(0, colon), port};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns 2 for an unusable --listen, 1 when the address cannot be bound, and 0 once the server
// has stopped after a signal or by itself. Any exception from opening the storage reaches main's
// catch.
int Serve(const std::string& database, const std::string& listen, size_t versionsShown,
          const ServiceOptions& options) {
    Address address;
    if (!ParseListen(listen, address)) {
        std::fprintf(stderr, "--listen wants HOST:PORT, for example 127.0.0.1:1245\n");
        return 2;
    }
    // SIGINT and SIGTERM end the server through a thread that waits for
    // them, so that it stops between requests.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked on the main thread before any other thread starts. Every thread made later, the
    // server's workers and the stopper included, inherits the mask, so the two signals are only
    // ever taken by sigwait in the stopper and never interrupt a request.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Each worker thread would otherwise get a malloc arena of its own,
    // which keeps what a check of up to 16 MB used after it ends: a flood of
    // refused checks grew the service by 16 MB each, to over 1 GB. Few
    // arenas, and large buffers mapped and unmapped whole.
    mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    // Allocations of 1 MiB (1048576 bytes) or more are mapped on their own, so freeing them gives
    // the memory back to the system at once.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // Locals are destroyed in reverse order, so storage, checks, community and service all outlive
    // the server that answers through them. The storage is a SQLite folder or a PostgreSQL
    // address, whichever the caller passed.
    auto storage = SqlStorage::OpenDatabase(database);
    CheckService checks(*storage, versionsShown);
    CommunityService community(*storage, checks);
    HttpService service(checks, community, *storage, options);
    // The server is built with the service's admission rules, and Configure then registers its
    // handlers. Both happen before Bind, so no request arrives before the routes exist.
    AdmittingServer server(service.Admission());
    service.Configure(server);
    // Bound before the stopper thread exists, so a failed bind returns without a joinable thread
    // to clean up.
    if (!server.Bind(address.host, address.port)) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", address.host.c_str(), address.port);
        return 1;
    }
    // Captures the signal set by value. sigwait returns on the first SIGINT or SIGTERM, and Stop
    // then makes listen_after_bind return on the main thread.
    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    std::printf("torvik-service: http://%s:%d/versionchecker.aspx (data in %s)\n",
                address.host.c_str(), address.port,
                IsPostgresAddress(database) ? "PostgreSQL" : database.c_str());
    std::fflush(stdout);
    // Blocks, answering requests, until Stop is called or the server fails.
    server.listen_after_bind();
    // Wake the stopper when the server ended by itself.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

// Reads a whole file in binary mode. A file that cannot be opened leaves the input stream failed,
// and that failure is thrown with the path.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes.str();
}

// The download name is the last part of the path, for example "dist/Setup.exe" gives "Setup.exe".
// Notes and signature are read only when their options were given. NewPublishedBuild checks
// everything first and throws std::invalid_argument on a bad version or name, which main reports
// with exit status 1.
void Publish(Storage& storage, const std::string& file, const std::string& version,
             const std::string& notesFile, const std::string& signatureFile) {
    const std::string bytes = FileBytes(file);
    const PublishedBuild build =
        NewPublishedBuild(version, std::filesystem::path(file).filename().string(), bytes,
                          notesFile.empty() ? std::string() : FileBytes(notesFile),
                          signatureFile.empty() ? std::string() : FileBytes(signatureFile));
    // Reached only after validation, so a refused build leaves the storage as it was.
    storage.PublishBuild(build, bytes);
    // Prints the stored size and SHA-256 so the publisher can compare them with the file. It also
    // warns when no signature was given.
    std::printf("published %s (%s, %lld bytes, sha256 %s, %s) as the offered build\n",
                build.fileName.c_str(), build.version.c_str(), static_cast<long long>(build.size),
                build.sha256.c_str(),
                build.signature.empty() ? "UNSIGNED: the program will refuse it" : "signed");
}

// A listing that did not reach its reader in full is a failure, not an
// exit status 0 under a short listing.
void Flushed(std::ostream& out) {
    // A flush that cannot write the buffer out fails the stream. The thrown error reaches main's
    // catch, so the exit status is 1.
    if (!out.flush()) {
        throw std::runtime_error("the listing could not be written in full");
    }
}

// --data DIR (SQLite, the default) or --db postgresql://..., one of them.
void AddDatabaseOptions(CLI::App* command, std::string& dataDir, std::string& db) {
    // Both options write into variables shared by every subcommand, which works because exactly
    // one subcommand is parsed.
    auto* data = command->add_option("--data", dataDir, "Folder of the SQLite database");
    auto* postgres =
        command
            ->add_option("--db", db,
                         "A PostgreSQL database instead (postgresql://USER@HOST:PORT/NAME or "
                         "libpq's \"host=... dbname=...\"), shared by several instances")
            ->check([](const std::string& value) {
                return IsPostgresAddress(value) ? std::string()
                                                : std::string("--db wants a postgresql:// address");
            });
    // Excluded both ways, so giving --data and --db together is a parse error whichever comes
    // first.
    data->excludes(postgres);
    postgres->excludes(data);
    // Runs after this subcommand is parsed. Neither option given is reported like a missing
    // required option, so CLI11_PARSE prints it and main returns early.
    command->callback([data, postgres] {
        if (data->count() == 0 && postgres->count() == 0) {
            throw CLI::RequiredError("--data or --db");
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"torvik-service: the version-check service of Torvik Updater"};
    // Exactly one subcommand per run, which is why dataDir, db, file and the other variables can
    // be shared between subcommands.
    app.require_subcommand(1);
    std::string dataDir, db, listen = "127.0.0.1:1245", file, name, installation;
    bool moderator = false;
    int replyDelayMs = 0;

    auto* serve = app.add_subcommand("serve", "Answer the program's requests over HTTP");
    AddDatabaseOptions(serve, dataDir, db);
    serve->add_option("--listen", listen, "Address and port to listen on")->capture_default_str();
    // Starts at kVersionsShown, and --help shows that value as the default. Values outside 1 to
    // 100 are refused.
    size_t versionsShown = kVersionsShown;
    serve
        ->add_option("--versions-shown", versionsShown,
                     "How many newer versions of a program replies and pages list at most, the "
                     "most reported first")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    serve
        ->add_option("--reply-delay-ms", replyDelayMs,
                     "For tests of clients: hold back every versionchecker.aspx reply this "
                     "many milliseconds")
        ->check(CLI::Range(0, 600000))
        ->capture_default_str();

    bool corruptBuilds = false;
    serve->add_flag("--corrupt-builds", corruptBuilds,
                    "For tests of clients: change one byte of every build served");
    int buildDelayMs = 0;
    serve
        ->add_option("--build-delay-ms", buildDelayMs,
                     "For tests of clients: hold back every build served this many milliseconds")
        ->check(CLI::Range(0, 600000))
        ->capture_default_str();

    // What one client address may do (docs/deploying.md, "Limits").
    ServiceOptions limits;
    // Each repetition of --trusted-proxy appends one address to the list.
    serve->add_option("--trusted-proxy", limits.trustedProxies,
                      "A proxy in front of the service (repeat for each): its X-Forwarded-For "
                      "names the client, and its connections are not counted per address");
    serve
        ->add_option("--connections-per-address", limits.admission.connectionsPerAddress,
                     "Connections one client address may have served at once")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    // The header time is held as an int of milliseconds so CLI11 can show and parse it. It is
    // turned back into a duration after parsing.
    int headerMs = static_cast<int>(limits.admission.headerTime.count());
    serve
        ->add_option("--header-ms", headerMs,
                     "Milliseconds a new connection has to send its first request's headers")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    serve
        ->add_option("--checks-per-address", limits.checksPerAddress,
                     "Checks of one client address answered at once")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    // References into limits, so the options below write straight into the ServiceOptions passed
    // to Serve.
    Growth& perAddress = limits.growth.perAddress;
    serve
        ->add_option("--new-installations-per-address", perAddress.installations,
                     "New installations one client address may add in an hour")
        ->capture_default_str();
    serve
        ->add_option("--new-programs-per-address", perAddress.programs,
                     "New program names one client address may add in an hour")
        ->capture_default_str();
    serve
        ->add_option("--new-details-per-address", perAddress.details,
                     "New program details one client address may add in an hour")
        ->capture_default_str();
    ReceiverLimits& received = limits.receivers;
    // The range bounds are size_t so they match the type of the option's variable.
    serve
        ->add_option("--crash-reports-per-address", received.crashReportsPerAddress,
                     "Crash reports one client address may have stored in an hour")
        ->check(CLI::Range(size_t{1}, size_t{1'000'000}))
        ->capture_default_str();
    serve
        ->add_option("--feedback-per-address", received.feedbackPerAddress,
                     "Feedback messages one client address may have stored in an hour")
        ->check(CLI::Range(size_t{1}, size_t{1'000'000}))
        ->capture_default_str();
    serve
        ->add_option("--max-crash-reports", received.crashReportsKept,
                     "Crash reports kept at most; a new one drops the oldest")
        ->check(CLI::Range(size_t{1}, size_t{100'000'000}))
        ->capture_default_str();
    serve
        ->add_option("--max-feedback", received.feedbackKept,
                     "Feedback messages kept at most; a new one drops the oldest")
        ->check(CLI::Range(size_t{1}, size_t{100'000'000}))
        ->capture_default_str();
    Growth& total = limits.growth.total;
    serve->add_option("--max-installations", total.installations, "Installations kept at most")
        ->capture_default_str();
    serve->add_option("--max-programs", total.programs, "Program names kept at most")
        ->capture_default_str();
    serve->add_option("--max-details", total.details, "Program details kept at most")
        ->capture_default_str();

    auto* seed = app.add_subcommand("seed-demo", "Add the demo catalogue");
    AddDatabaseOptions(seed, dataDir, db);
    bool community = false;
    seed->add_flag("--community", community,
                   "Also the reports of three other demo installations, newer versions of two "
                   "demo programs");

    auto* import = app.add_subcommand("import", "Add the programs of a catalogue file (JSON)");
    AddDatabaseOptions(import, dataDir, db);
    import->add_option("file", file, "The catalogue file")->required()->check(CLI::ExistingFile);

    auto* importSite = app.add_subcommand(
        "import-hippo", "Add the entries of the download site's list (JSON) for the merge lists");
    AddDatabaseOptions(importSite, dataDir, db);
    importSite->add_option("file", file, "The list file")->required()->check(CLI::ExistingFile);

    auto* user = app.add_subcommand("user", "Create an account");
    AddDatabaseOptions(user, dataDir, db);
    user->add_option("name", name, "The account's user name")->required();
    user->add_flag("--moderator", moderator, "May approve and reject submissions");
    user->add_option("--installation", installation,
                     "The anonymous user id of the installation the account acts from");

    auto* reports = app.add_subcommand("reports", "List the crash reports received, oldest first");
    AddDatabaseOptions(reports, dataDir, db);
    auto* feedback = app.add_subcommand("feedback", "List the feedback received, oldest first");
    AddDatabaseOptions(feedback, dataDir, db);
    auto* moderation = app.add_subcommand(
        "moderation", "List the moderators' approvals and rejections, oldest first");
    AddDatabaseOptions(moderation, dataDir, db);

    std::string version, notes, signature;
    auto* publish = app.add_subcommand(
        "publish", "Offer a build of the program for the self-upgrade (CheckUpdates.aspx)");
    AddDatabaseOptions(publish, dataDir, db);
    publish->add_option("file", file, "The build's file; its name ends the download address")
        ->required()
        ->check(CLI::ExistingFile);
    publish->add_option("--version", version, "Its version text, 2.1.0 build:346 or 2.1.0.346")
        ->required();
    publish->add_option("--notes", notes, "A text file of release notes")->check(CLI::ExistingFile);
    publish
        ->add_option("--signature", signature,
                     "The publisher's signature of the file (openssl dgst -sha256 -sign "
                     "KEY -out FILE.sig FILE); the program runs no build without one")
        ->check(CLI::ExistingFile);

    // Returns from main on a parse error or --help, with CLI11's exit code, before any storage is
    // opened.
    CLI11_PARSE(app, argc, argv);
    try {
        if (serve->parsed()) {
            // The options hold plain millisecond counts, and they become durations only here,
            // after parsing.
            limits.replyDelay = std::chrono::milliseconds(replyDelayMs);
            limits.corruptBuilds = corruptBuilds;
            limits.buildDelay = std::chrono::milliseconds(buildDelayMs);
            limits.admission.headerTime = std::chrono::milliseconds(headerMs);
            // Serve opens its own storage and returns before the shared one below is opened.
            // AddDatabaseOptions guarantees that db or dataDir is set, and db is used whenever it
            // is given.
            return Serve(db.empty() ? dataDir : db, listen, versionsShown, limits);
        }
        // Every other command works on this one storage. A failure to open it is caught below like
        // any other error.
        auto storage = SqlStorage::OpenDatabase(db.empty() ? dataDir : db);
        if (seed->parsed()) {
            // The demo catalogue is imported before the download site's demo list. The printed
            // count is the catalogue's only.
            const auto demo = DemoCatalogue();
            storage->ImportCatalogue(demo);
            storage->ImportSiteEntries(DemoSiteList());
            std::printf("added %zu demo programs and the download site's demo list\n", demo.size());
            if (community) {
                SeedDemoCommunity(*storage);
                std::printf("added the reports and notes of other demo installations\n");
            }
        } else if (import->parsed()) {
            const auto entries = ReadCatalogueFile(file);
            storage->ImportCatalogue(entries);
            std::printf("imported %zu programs from %s\n", entries.size(), file.c_str());
        } else if (importSite->parsed()) {
            // Each imported entry is given the current UTC time as text.
            const auto entries = ReadSiteListFile(file, UtcText(std::chrono::system_clock::now()));
            storage->ImportSiteEntries(entries);
            std::printf("imported %zu entries of the download site's list from %s\n",
                        entries.size(), file.c_str());
        } else if (user->parsed()) {
            // The account is stored with its name, its moderator flag and the linked installation
            // id, which may be empty.
            storage->AddAccount({name, moderator, installation});
            std::printf("account %s created%s%s\n", name.c_str(), moderator ? " (moderator)" : "",
                        installation.empty() ? "" : ", linked to its installation");
        } else if (reports->parsed()) {
            WriteCrashReports(*storage, std::cout);
            Flushed(std::cout);
        } else if (feedback->parsed()) {
            WriteFeedback(*storage, std::cout);
            Flushed(std::cout);
        } else if (moderation->parsed()) {
            WriteModerationLog(*storage, stdout);
        } else if (publish->parsed()) {
            Publish(*storage, file, version, notes, signature);
        }
        // Reached only when the command finished without throwing.
        return 0;
    } catch (const std::exception& e) {
        // Any std::exception ends the command here, whether from the storage, reading files,
        // validation or writing listings. Its message is printed and the exit status is 1.
        std::fprintf(stderr, "torvik-service: %s\n", e.what());
        return 1;
    }
}
