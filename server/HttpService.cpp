#include "server/HttpService.h"

#include <cstdio>

#include <httplib.h>

#include <sys/socket.h>

#include <thread>

#include "server/Inflate.h"
#include "server/Pages.h"
#include "server/PngCheck.h"
#include "server/ProgramPageId.h"
#include "server/Receivers.h"
#include "server/ReplyText.h"
#include "server/UpgradeOffer.h"

namespace torvik::server {
namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";

FormFields FieldsOf(const httplib::Request& request) {
    FormFields fields;
    for (const auto& [name, part] : request.files) {
        fields.emplace(name, part.content);
    }
    for (const auto& [name, value] : request.params) {
        fields.emplace(name, value);
    }
    return fields;
}

} // namespace

std::string SitePathPattern(const std::string& path) {
    std::string pattern = "(?:/[tT][oO][rR][vV][iI][kK][sS][oO][fF][tT][wW][aA][rR][eE])?/";
    for (const char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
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

HttpService::HttpService(CheckService& checks, CommunityService& community, Storage& storage,
                         ServiceOptions options)
    : checks_(checks), storage_(storage), community_(community), options_(std::move(options)),
      communityModes_(community), accountModes_(storage, options_.passwordCost, options_.clock),
      lists_(storage, checks), listModes_(lists_, community) {
    modes_["check_for_updates"] = [this](const FormFields& f) { return CheckForUpdates(f); };
    modes_["upload_icon"] = [this](const FormFields& f) { return UploadIcon(f); };
    communityModes_.AddTo(modes_);
    accountModes_.AddTo(modes_);
    listModes_.AddTo(modes_);
}

std::string HttpService::VersionChecker(const FormFields& fields) {
    if (const auto fault = FieldFault(fields, {{"build"}, {"header"}, {"mode"}})) {
        return ErrorReply(*fault);
    }
    const std::string& mode = *Field(fields, "mode");
    const auto handler = modes_.find(mode);
    if (handler == modes_.end()) {
        // The mode is echoed only when it cannot read as a marker.
        return ErrorReply("unknown mode " +
                          (HoldsErrorMarker(mode) ? std::string("(not shown)") : ReplyField(mode)));
    }
    return handler->second(fields);
}

std::string HttpService::CheckForUpdates(const FormFields& fields) {
    const std::optional<std::string> installation = InstallationField(fields);
    if (!installation) {
        return ErrorReply(kNoUserId);
    }
    const std::string* compressed = Field(fields, "programs_list_zlib_UTF8_nouu");
    if (compressed == nullptr) {
        return ErrorReply("missing field programs_list_zlib_UTF8_nouu");
    }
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
        programs = ReadProgramLines(text.bytes, options_.lines);
    } catch (const TooManyProgramsError& e) {
        return ErrorReply(e.what());
    }
    try {
        return checks_.Check(*installation, programs);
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
    if (const auto fault =
            FieldFault(fields, {{"program_name"}, {"exe_filename"}, {"icon_contents"}})) {
        return ErrorReply(*fault);
    }
    const std::string& png = *Field(fields, "icon_contents");
    if (png.size() > options_.maxIconBytes) {
        return ErrorReply("the icon is larger than " + std::to_string(options_.maxIconBytes) +
                          " bytes");
    }
    if (const auto fault = PngFault(png, options_.maxIconSide)) {
        return ErrorReply("the icon is not a valid PNG image: " + ReplyField(*fault));
    }
    try {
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
    const size_t threads = options_.threads;
    // The server owns and deletes the queue it is given.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(options_.keepAliveRequests);
    server.set_keep_alive_timeout(options_.keepAliveSeconds);
    server.set_read_timeout(options_.readWriteSeconds);
    server.set_write_timeout(options_.readWriteSeconds);
    server.set_payload_max_length(options_.maxBodyBytes);
    // The library's default also sets SO_REUSEPORT, with which a second
    // service started on a busy port binds as well and takes a share of the
    // first one's connections. Only SO_REUSEADDR: a restart may still bind
    // while old connections linger, a second instance is refused.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });

    server.Post(SitePathPattern("versionchecker.aspx"),
                [this](const httplib::Request& request, httplib::Response& response) {
                    std::string reply = VersionChecker(FieldsOf(request));
                    std::this_thread::sleep_for(options_.replyDelay);
                    response.set_content(std::move(reply), kTextType);
                });
    server.Get(SitePathPattern("versionchecker.aspx"),
               [](const httplib::Request&, httplib::Response& response) {
                   response.set_content(ErrorReply("the service takes POST requests"), kTextType);
               });
    server.Get(SitePathPattern("AppFrame_Updater.aspx"), [this](const httplib::Request& request,
                                                                httplib::Response& response) {
        const std::string build =
            request.has_param("b") ? request.get_param_value("b") : options_.buildOfPages;
        const std::string mode = request.has_param("mode") ? request.get_param_value("mode") : "1";
        response.set_content(mode == "2" ? UpdatesPage(checks_.NewerThanCatalogue(), build)
                                         : CataloguePage(checks_.Catalogue(), build),
                             kHtmlType);
    });
    // Read through a content reader: the HTTP library refuses a URL-encoded
    // body past 8 KiB when it parses the form itself, and a report is larger.
    server.Post(SitePathPattern("AppException.aspx"),
                [this](const httplib::Request&, httplib::Response& response,
                       const httplib::ContentReader& read) {
                    std::string body;
                    const bool whole = read([&](const char* data, size_t length) {
                        body.append(data, length);
                        return body.size() <= options_.maxBodyBytes;
                    });
                    if (!whole) {
                        response.status = 413;
                        response.set_content(ErrorReply("the request is too large"), kTextType);
                        return;
                    }
                    const ReceiverReply reply =
                        ReceiveCrashReport(storage_, body, std::chrono::system_clock::now());
                    response.status = reply.status;
                    response.set_content(reply.text, kTextType);
                });
    server.Post(SitePathPattern("upgrades/feedback.aspx"),
                [this](const httplib::Request& request, httplib::Response& response) {
                    response.set_content(ReceiveFeedback(storage_, FieldsOf(request),
                                                         std::chrono::system_clock::now()),
                                         kTextType);
                });
    server.Get(SitePathPattern("CheckUpdates.aspx"),
               [this](const httplib::Request& request, httplib::Response& response) {
                   // A proxy that took the request over TLS says so; the
                   // download address then keeps https.
                   const bool secure = request.get_header_value("X-Forwarded-Proto") == "https";
                   response.set_content(UpgradeCheckReply(storage_, request.get_param_value("app"),
                                                          request.get_header_value("Host"),
                                                          secure ? "https" : "http"),
                                        kTextType);
               });
    server.Get(SitePathPattern(std::string(kBuildsFolder)) + "([A-Za-z0-9._\\-]{1,50})",
               [this](const httplib::Request& request, httplib::Response& response) {
                   auto bytes = storage_.LoadBuildFile(request.matches[1].str());
                   if (!bytes) {
                       response.status = 404;
                       response.set_content(ErrorReply("no such build"), kTextType);
                       return;
                   }
                   if (options_.corruptBuilds && !bytes->empty()) {
                       (*bytes)[bytes->size() / 2] ^= 1;
                   }
                   std::this_thread::sleep_for(options_.buildDelay);
                   response.set_content(std::move(*bytes), "application/octet-stream");
               });
    // For load balancers and benchmarks: answers without touching the data.
    server.Get(SitePathPattern("health"), [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", kTextType);
    });
    server.Get(SitePathPattern("program.aspx"),
               [this](const httplib::Request& request, httplib::Response& response) {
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

    server.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                    std::exception_ptr) {
        response.status = 500;
        response.set_content(ErrorReply("the service failed; please try again later"), kTextType);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            response.set_content(
                ErrorReply(response.status == 413
                               ? "the request is too large"
                               : "no such page (" + std::to_string(response.status) + ")"),
                kTextType);
        }
    });
}

} // namespace torvik::server
