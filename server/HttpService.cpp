/*
 * Connects the check, community and storage services to an httplib server. A pre-routing step
 * refuses requests that have no stated Content-Length. Routes are then matched on case-blind
 * paths, and each POST route reads its body under maxBodyBytes before doing anything else.
 * "versionchecker.aspx" dispatches on its "mode" field through the modes_ table built in the
 * constructor. Each per-address limit (concurrent checks, growth quota, receiver quota) is keyed
 * by the address ClientOf finds.
 */
#include "server/HttpService.h"

#include <cstdio>

#include <httplib.h>

#include <thread>

#include "server/ClientAddress.h"
#include "server/Inflate.h"
#include "server/Pages.h"
#include "server/PngCheck.h"
#include "server/ProgramPageId.h"
#include "server/Receivers.h"
#include "server/ReplyText.h"
#include "server/RequestBody.h"
#include "server/UpgradeOffer.h"

namespace torvik::server {
namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";

// Used both for the 413 replies sent by handlers and for the 413 replies the library itself
// produces, which the error handler fills in.
constexpr const char* kTooLarge = "the request is too large";

// Sent with every reply: the pages hold only their own markup and inline
// styles, so nothing else may run or load in them, and no reply is read as
// another type than it says.
const httplib::Headers kSafetyHeaders = {
    {"Content-Security-Policy",
     "default-src 'none'; style-src 'unsafe-inline'; img-src 'self' data:; "
     "base-uri 'none'; form-action 'none'; frame-ancestors 'self'"},
    {"X-Content-Type-Options", "nosniff"},
};

// Sent when a body went past the cap. "Connection: close" ends the keep-alive connection, because
// the rest of that body was never read.
void RefuseTooLarge(httplib::Response& response) {
    response.status = 413;
    response.set_header("Connection", "close");
    response.set_content(ErrorReply(kTooLarge), kTextType);
}

} // namespace

std::string HttpService::ClientOf(const httplib::Request& request) const {
    // The proxy's own header is the last one: a client may have sent others.
    const size_t headers = request.get_header_value_count("X-Forwarded-For");
    // The peer address, the last X-Forwarded-For value (empty when there is none) and the trusted
    // proxies all go to ClientAddress, which decides which address names the client. Example: with
    // two such headers the count is 2, and the value at index 1 is read.
    return ClientAddress(request.remote_addr,
                         headers == 0 ? ""
                                      : request.get_header_value("X-Forwarded-For", headers - 1),
                         options_.trustedProxies);
}

std::string SitePathPattern(const std::string& path) {
    // The optional case-blind "/torviksoftware" prefix comes first, then each letter of path
    // becomes a two-letter class. Example: "health" gives "[hH][eE][aA][lL][tT][hH]", and
    // "versionchecker.aspx" has its dot escaped as "\.". Digits and any other characters are
    // copied as they are.
    std::string pattern = "(?:/[tT][oO][rR][vV][iI][kK][sS][oO][fF][tT][wW][aA][rR][eE])?/";
    for (const char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            // Setting bit 0x20 lowercases an ASCII letter, and lower - 'a' + 'A' gives its
            // uppercase form.
            const char lower = static_cast<char>(c | 0x20);
            pattern += std::string("[") + lower + static_cast<char>(lower - 'a' + 'A') + "]";
        } else if (c == '.' || c == '/' || c == '_' || c == '-') {
            pattern += std::string("\\") + c;
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// accountModes_, checking_, growth_ and receivers_ read options_, not the moved-from options
// parameter. This works only because options_ is declared before them and so is initialised first.
// For the same reason listModes_ relies on lists_ being declared just before it.
HttpService::HttpService(CheckService& checks, CommunityService& community, Storage& storage,
                         ServiceOptions options)
    : checks_(checks), storage_(storage), community_(community), options_(std::move(options)),
      communityModes_(community), accountModes_(storage, options_.passwordCost, options_.clock),
      lists_(storage, checks), listModes_(lists_, community), checking_(options_.checksPerAddress),
      growth_(options_.growth, options_.clock), receivers_(options_.receivers, options_.clock) {
    // Only this mode is registered here with the client address, which it needs for the
    // per-address check slots and the growth quota.
    modes_["check_for_updates"] = [this](const FormFields& f, const std::string& client) {
        return CheckForUpdates(f, client);
    };
    std::map<std::string, ModeHandler> anyClient;
    anyClient["upload_icon"] = [this](const FormFields& f) { return UploadIcon(f); };
    communityModes_.AddTo(anyClient);
    listModes_.AddTo(anyClient);
    // The community and list modes ignore the client, so each one is wrapped in a handler that
    // drops that argument. The handlers are moved out of anyClient, which is not used afterwards.
    for (auto& [mode, handler] : anyClient) {
        modes_[mode] = [handler = std::move(handler)](const FormFields& f, const std::string&) {
            return handler(f);
        };
    }
    // The account modes add their own entries straight into modes_, so they keep whatever
    // signature AccountModes gives them.
    accountModes_.AddTo(modes_);
}

AdmissionLimits HttpService::Admission() const {
    // This is a copy of the configured limits with the trusted proxies appended to the exempt
    // list, so options_.admission itself is left unchanged.
    AdmissionLimits limits = options_.admission;
    limits.exempt.insert(limits.exempt.end(), options_.trustedProxies.begin(),
                         options_.trustedProxies.end());
    return limits;
}

std::string HttpService::VersionChecker(const FormFields& fields, const std::string& client) {
    // These fields get no length limit here, because Wanted's default limit is the largest size_t.
    // A missing field is reported by name, for example "missing field mode".
    if (const auto fault = FieldFault(fields, {{"build"}, {"header"}, {"mode"}})) {
        return ErrorReply(*fault);
    }
    // Field cannot return null here, because FieldFault has already found "mode".
    const std::string& mode = *Field(fields, "mode");
    const auto handler = modes_.find(mode);
    if (handler == modes_.end()) {
        // The mode is echoed only when it cannot read as a marker.
        return ErrorReply("unknown mode " +
                          (HoldsErrorMarker(mode) ? std::string("(not shown)") : ReplyField(mode)));
    }
    return handler->second(fields, client);
}

std::string HttpService::CheckForUpdates(const FormFields& fields, const std::string& client) {
    // The installation id is checked first, so a request without a usable id is refused before any
    // slot is taken or any inflating is done.
    const std::optional<std::string> installation = InstallationField(fields);
    if (!installation) {
        return ErrorReply(kNoUserId);
    }
    const std::string* compressed = Field(fields, "programs_list_zlib_UTF8_nouu");
    if (compressed == nullptr) {
        return ErrorReply("missing field programs_list_zlib_UTF8_nouu");
    }
    // The slot is taken before inflating, because a refused check would cost that work too. With
    // checksPerAddress at its default of 2, a further check arriving while two are under way from
    // the same address gets the busy error.
    const AddressSlots::Slot checking(checking_, client);
    if (!checking) {
        return ErrorReply(std::string(kBusy) +
                          ": another check from your address is under way; please try again");
    }
    // Inflating stops at maxInflatedBytes, which bounds the memory a small compressed body can
    // claim. Only the Ok outcome goes on to read the lines.
    const Inflated text = InflateZlib(*compressed, options_.maxInflatedBytes);
    switch (text.outcome) {
    case Inflated::Outcome::Ok:
        break;
    case Inflated::Outcome::TooLarge:
        return ErrorReply("the program list is larger than " +
                          std::to_string(options_.maxInflatedBytes) + " bytes");
    case Inflated::Outcome::NotZlib:
        return ErrorReply("the program list is not a zlib stream");
    }
    std::vector<ProgramLine> programs;
    try {
        // Only a list with too many programs is reported as an error line here. Any other
        // exception leaves the handler and gets the 500 reply of the exception handler.
        programs = ReadProgramLines(text.bytes, options_.lines);
    } catch (const TooManyProgramsError& e) {
        return ErrorReply(e.what());
    }
    try {
        // CheckService works out the check's growth and the storage's current size, and this
        // callback hands them to the growth quota under this client. A refusal text the quota
        // returns is then CheckService's to report.
        return checks_.Check(*installation, programs,
                             [&](const Growth& growth, const Growth& stored) {
                                 return growth_.Take(client, growth, stored);
                             });
    } catch (const StorageError& e) {
        // The reply says no more; the operator needs the cause.
        std::fprintf(stderr, "torvik-service: a check was not recorded: %s\n", e.what());
        return ErrorReply("the check could not be recorded; please try again later");
    }
}

std::string HttpService::UploadIcon(const FormFields& fields) {
    const std::optional<std::string> installation = InstallationField(fields);
    if (!installation) {
        return ErrorReply(kNoUserId);
    }
    // The id is tested before the fields, so a request lacking both gets kNoUserId.
    if (const auto fault =
            FieldFault(fields, {{"program_name"}, {"exe_filename"}, {"icon_contents"}})) {
        return ErrorReply(*fault);
    }
    const std::string& png = *Field(fields, "icon_contents");
    // The size limit is checked before PngFault, so an oversized upload is never parsed.
    if (png.size() > options_.maxIconBytes) {
        return ErrorReply("the icon is larger than " + std::to_string(options_.maxIconBytes) +
                          " bytes");
    }
    if (const auto fault = PngFault(png, options_.maxIconSide)) {
        return ErrorReply("the icon is not a valid PNG image: " + ReplyField(*fault));
    }
    try {
        // Kept and HadOne both give the same "ok" reply, so the client cannot tell whether its
        // icon was stored or an existing one was kept. Only a program missing from the catalogue
        // gets an error.
        switch (
            checks_.SaveIcon(*Field(fields, "program_name"), *Field(fields, "exe_filename"), png)) {
        case CheckService::IconOutcome::NotInCatalogue:
            return ErrorReply("the program is not in the catalogue");
        case CheckService::IconOutcome::Kept:
        case CheckService::IconOutcome::HadOne:
            break;
        }
    } catch (const StorageError&) {
        return ErrorReply("the icon could not be recorded; please try again later");
    }
    return ValueReply("reply", "ok");
}

void HttpService::Configure(httplib::Server& server) {
    // threads is copied so that the queue factory does not capture this.
    const size_t threads = options_.threads;
    // The server owns and deletes the queue it is given.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(options_.keepAliveRequests);
    server.set_keep_alive_timeout(options_.keepAliveSeconds);
    server.set_read_timeout(options_.readWriteSeconds);
    server.set_write_timeout(options_.readWriteSeconds);
    // The library refuses a Content-Length past this; every POST body is
    // read through ReadFormFields or ReadBody, which stop at it as well. (The
    // program's own GET requests carry a body of one byte.)
    server.set_payload_max_length(options_.maxBodyBytes);
    // This runs before any route is matched, so it applies to every path, including the catch-all
    // POST.
    server.set_pre_routing_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            if (request.has_header("Transfer-Encoding")) {
                // A chunked multipart body would be read to its end, however
                // long: the library's form parser drops what precedes a part
                // without counting it.
                response.status = 411;
                response.set_header("Connection", "close");
                response.set_content(ErrorReply("the service takes request bodies of a stated "
                                                "Content-Length only"),
                                     kTextType);
                // Handled means no route handler runs and the body is not read.
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    // These headers are added to each response, including the error replies made by the handlers
    // below.
    server.set_default_headers(kSafetyHeaders);

    server.Post(SitePathPattern("versionchecker.aspx"),
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& read) {
                    // Yields no fields when the body exceeds maxBodyBytes, and that case gets a
                    // 413.
                    const auto fields = ReadFormFields(request, read, options_.maxBodyBytes);
                    if (!fields) {
                        RefuseTooLarge(response);
                        return;
                    }
                    std::string reply = VersionChecker(*fields, ClientOf(request));
                    // The delay comes after the reply has been computed and is spent on the worker
                    // thread, so each delayed reply holds a worker for its whole length.
                    std::this_thread::sleep_for(options_.replyDelay);
                    response.set_content(std::move(reply), kTextType);
                });
    server.Get(SitePathPattern("versionchecker.aspx"),
               [](const httplib::Request&, httplib::Response& response) {
                   response.set_content(ErrorReply("the service takes POST requests"), kTextType);
               });
    server.Get(SitePathPattern("AppFrame_Updater.aspx"), [this](const httplib::Request& request,
                                                                httplib::Response& response) {
        // Without "b", the pages show buildOfPages. A "mode" of exactly "2" selects the updates
        // page; any other value, or none, selects the catalogue page.
        const std::string build =
            request.has_param("b") ? request.get_param_value("b") : options_.buildOfPages;
        const std::string mode = request.has_param("mode") ? request.get_param_value("mode") : "1";
        response.set_content(mode == "2" ? UpdatesPage(checks_.NewerThanCatalogue(), build)
                                         : CataloguePage(checks_.Catalogue(), build),
                             kHtmlType);
    });
    server.Post(SitePathPattern("AppException.aspx"),
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& read) {
                    const auto body = ReadBody(read, options_.maxBodyBytes);
                    if (!body) {
                        RefuseTooLarge(response);
                        return;
                    }
                    const std::string client = ClientOf(request);
                    // The crash report is stored only if the callback's quota allows it for this
                    // client, and crashReportsKept is passed along. The reply's status and text
                    // are sent as they are.
                    const ReceiverReply reply =
                        ReceiveCrashReport(storage_, *body, std::chrono::system_clock::now(),
                                           {[&] { return receivers_.TakeCrashReport(client); },
                                            options_.receivers.crashReportsKept});
                    response.status = reply.status;
                    response.set_content(reply.text, kTextType);
                });
    server.Post(SitePathPattern("upgrades/feedback.aspx"),
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& read) {
                    const auto fields = ReadFormFields(request, read, options_.maxBodyBytes);
                    if (!fields) {
                        RefuseTooLarge(response);
                        return;
                    }
                    const std::string client = ClientOf(request);
                    // Works like the crash-report route but with the feedback quota and
                    // feedbackKept. The text is sent with the default status.
                    response.set_content(
                        ReceiveFeedback(storage_, *fields, std::chrono::system_clock::now(),
                                        {[&] { return receivers_.TakeFeedback(client); },
                                         options_.receivers.feedbackKept}),
                        kTextType);
                });
    server.Get(SitePathPattern("CheckUpdates.aspx"),
               [this](const httplib::Request& request, httplib::Response& response) {
                   // A proxy that took the request over TLS says so; the
                   // download address then keeps https.
                   const bool secure = request.get_header_value("X-Forwarded-Proto") == "https";
                   // Only an exact "https" value makes the scheme https; a missing header gives
                   // "http". The Host header and the "app" parameter are passed through unchanged.
                   response.set_content(UpgradeCheckReply(storage_, request.get_param_value("app"),
                                                          request.get_header_value("Host"),
                                                          secure ? "https" : "http"),
                                        kTextType);
               });
    // The captured name is 1 to 50 characters from letters, digits, dot, underscore and hyphen, so
    // it cannot hold a slash.
    server.Get(SitePathPattern(std::string(kBuildsFolder)) + "([A-Za-z0-9._\\-]{1,50})",
               [this](const httplib::Request& request, httplib::Response& response) {
                   auto bytes = storage_.LoadBuildFile(request.matches[1].str());
                   if (!bytes) {
                       response.status = 404;
                       response.set_content(ErrorReply("no such build"), kTextType);
                       return;
                   }
                   // The empty case is skipped because index size/2 needs at least one byte.
                   // Example: for 10 bytes, bit 0 of byte 5 is flipped.
                   if (options_.corruptBuilds && !bytes->empty()) {
                       (*bytes)[bytes->size() / 2] ^= 1;
                   }
                   // Sleeps after loading and before sending, which keeps the worker busy for the
                   // whole delay.
                   std::this_thread::sleep_for(options_.buildDelay);
                   response.set_content(std::move(*bytes), "application/octet-stream");
               });
    // For load balancers and benchmarks: answers without touching the data.
    server.Get(SitePathPattern("health"), [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", kTextType);
    });
    server.Get(SitePathPattern("program.aspx"),
               [this](const httplib::Request& request, httplib::Response& response) {
                   // An unreadable id yields an empty Details, so it ends in the same 404 page as
                   // an id naming no known program.
                   const auto key = ReadProgramPageId(request.get_param_value("id"));
                   const auto program = key ? community_.ProgramDetails(key->first, key->second)
                                            : CommunityService::Details{};
                   if (!program.Known()) {
                       response.status = 404;
                       response.set_content(ProgramNotFoundPage(), kHtmlType);
                       return;
                   }
                   response.set_content(ProgramPage(program), kHtmlType);
               });
    server.Get(SitePathPattern("ForumThreads.aspx"),
               [](const httplib::Request&, httplib::Response& response) {
                   response.set_content(ForumPage(), kHtmlType);
               });

    // Any other POST: its body is not wanted, and not read past the cap.
    server.Post(".*", [this](const httplib::Request&, httplib::Response& response,
                             const httplib::ContentReader& read) {
        // The unwanted body is still read up to the cap before the 404 is sent. Past the cap it
        // gets the 413 that closes the connection.
        if (!ReadBody(read, options_.maxBodyBytes)) {
            RefuseTooLarge(response);
            return;
        }
        response.status = 404;
    });

    // The exception is dropped, so the reply carries only a generic line and no detail of the
    // failure.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                    std::exception_ptr) {
        response.status = 500;
        response.set_content(ErrorReply("the service failed; please try again later"), kTextType);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A body a handler already set is kept, such as the 404 texts of the build and program
        // routes. Only library-made replies are filled in here: a 413 gets kTooLarge, and a 404,
        // for example, gets "no such page (404)".
        if (response.body.empty()) {
            response.set_content(
                ErrorReply(response.status == 413
                               ? kTooLarge
                               : "no such page (" + std::to_string(response.status) + ")"),
                kTextType);
        }
    });
}

} // namespace torvik::server
