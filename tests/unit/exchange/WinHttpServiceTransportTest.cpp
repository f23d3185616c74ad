/*
 * These tests check WinHttpServiceTransport against a FakeWinHttp that hands out queued answers in
 * order and records each request's body and settings. Post sends one multipart form, returns the
 * reply split into lines, and throws ServiceTransportError when the connection fails or the
 * address cannot be used. Each request, successful or not, also sends one line to the diagnostic
 * sink, naming the request and how it ended.
 */
#include <gtest/gtest.h>

#include "common/DiagnosticLog.h"
#include "exchange/WinHttpServiceTransport.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeWinHttp.h"

namespace torvik {
namespace {

using testing::FakeFileSystem;
using testing::FakeWinHttp;

class WinHttpServiceTransportTest : public ::testing::Test {
protected:
    FakeWinHttp winHttp;
    Latin1CodePage ansi;
    FakeFileSystem files;
    // The test at 552 expects this 5000 ms timeout to be passed on as the request's receive
    // timeout.
    WinHttpServiceTransport transport{winHttp, ansi, files, std::chrono::milliseconds(5000)};

    // Starts from NewServiceRequest's build, header and mode fields, then adds program_name.
    static MultipartFields Form(const std::wstring& mode) {
        MultipartFields form = NewServiceRequest(L"68", L"user_1#", mode);
        form.AddText(L"program_name", L"Demo");
        return form;
    }
};

TEST_F(WinHttpServiceTransportTest, PostsEachFormAloneAndReturnsTheReplyLines) {
    // Each queued answer is used by one Post, in queue order.
    winHttp.Answer(L"HTTP/1.1 200 OK\r\n\r\n", {"[reply]\r\nok\r\n"});
    winHttp.Answer(L"HTTP/1.1 200 OK\r\n\r\n", {"[search_result]\r\n"});
    MultipartFields first = Form(L"community_post_note");
    first.AddText(L"comment", L"only in the first");
    const ServiceReply reply = transport.Post(L"http://127.0.0.1:1245/VersionChecker.aspx", first);
    transport.Post(L"http://127.0.0.1:1245/VersionChecker.aspx", Form(L"custom_program_search"));

    EXPECT_FALSE(reply.cancelled);
    // The reply is split at CRLF and the trailing empty line is dropped.
    EXPECT_EQ(reply.lines, (std::vector<std::wstring>{L"[reply]", L"ok"}));
    ASSERT_EQ(winHttp.requests.size(), 2u);
    const std::string firstBody = winHttp.requests[0].Body();
    const std::string secondBody = winHttp.requests[1].Body();
    // Fields in the form's order, each request with its own only.
    const size_t build = firstBody.find("name=\"build\""), mode = firstBody.find("name=\"mode\"");
    const size_t comment = firstBody.find("only in the first");
    EXPECT_LT(build, mode);
    EXPECT_LT(mode, comment);
    EXPECT_NE(comment, std::string::npos);
    EXPECT_NE(secondBody.find("custom_program_search"), std::string::npos);
    // The second body lacks the first request's extra field, so no field carries over between
    // posts.
    EXPECT_EQ(secondBody.find("only in the first"), std::string::npos);
    EXPECT_EQ(winHttp.requests[0].settings.receiveTimeout, 5000);
}

TEST_F(WinHttpServiceTransportTest, AFailedConnectionIsATransportError) {
    winHttp.failAt = "connect";
    EXPECT_THROW(transport.Post(L"http://127.0.0.1:1245/VersionChecker.aspx", Form(L"x")),
                 ServiceTransportError);
    // Addresses the client cannot take fail the same way.
    winHttp.failAt.clear();
    // A non-HTTP address fails even with no fault injected.
    EXPECT_THROW(transport.Post(L"file:///c:/x", Form(L"x")), ServiceTransportError);
}

std::vector<std::wstring> gNoted;
void Note(const std::wstring& line) {
    gNoted.push_back(line);
}

// The diagnostic line names the mode field when the form has one. Otherwise it names the last path
// part of the URL, without its query. It then gives the reply line count, or "failed: " and a
// reason. Field contents such as the comment never appear in it.
TEST_F(WinHttpServiceTransportTest, EachRequestIsNotedByItsModeOrPageWithHowItEnded) {
    gNoted.clear();
    SetDiagnosticSink(Note);
    winHttp.Answer(L"HTTP/1.1 200 OK\r\n\r\n", {"[reply]\r\nok\r\n"});
    MultipartFields note = Form(L"community_post_note");
    note.AddText(L"comment", L"private words");
    transport.Post(L"http://127.0.0.1:1245/VersionChecker.aspx", note);
    winHttp.Answer(L"HTTP/1.1 200 OK\r\n\r\n", {"feedback_ok"});
    MultipartFields feedback;
    feedback.AddText(L"comments", L"private words");
    transport.Post(L"http://127.0.0.1:1245/upgrades/feedback.aspx?x=1", feedback);
    winHttp.failAt = "connect";
    EXPECT_THROW(transport.Post(L"http://127.0.0.1:1245/VersionChecker.aspx", Form(L"check")),
                 ServiceTransportError);
    SetDiagnosticSink(nullptr);

    ASSERT_EQ(gNoted.size(), 3u);
    EXPECT_EQ(gNoted[0], L"Service request community_post_note: 2 reply lines");
    EXPECT_EQ(gNoted[1], L"Service request feedback.aspx: 1 reply lines");
    // rfind from position 0 checks that the line starts with this prefix.
    EXPECT_EQ(gNoted[2].rfind(L"Service request check: failed: ", 0), 0u) << gNoted[2];
    // Some reason text must follow the prefix.
    EXPECT_GT(gNoted[2].size(), std::wstring(L"Service request check: failed: ").size());
}

} // namespace
} // namespace torvik
