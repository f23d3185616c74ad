/*
 * Tests building the multipart form for a feedback post and sorting the server's text reply into
 * accepted, refused or unknown.
 */
#include <gtest/gtest.h>

#include "support/FeedbackPost.h"

namespace torvik {
namespace {

// The six values map by position to name, username, email, comments, version and program_id. The
// comments keep their CRLF line breaks, and the form holds no binary field.
TEST(FeedbackForm, FieldsComeInTheirFixedOrder) {
    const MultipartFields form = FeedbackForm(
        {L"Ann", L"ann.win", L"ann@example.org", L"line 1\r\nline 2", L"1.0.0.67", L"updater.exe"});
    std::vector<std::pair<std::wstring, std::wstring>> fields;
    for (const auto& f : form.TextFields()) {
        fields.emplace_back(f.name, f.value);
    }
    EXPECT_EQ(fields, (std::vector<std::pair<std::wstring, std::wstring>>{
                          {L"name", L"Ann"},
                          {L"username", L"ann.win"},
                          {L"email", L"ann@example.org"},
                          {L"comments", L"line 1\r\nline 2"},
                          {L"version", L"1.0.0.67"},
                          {L"program_id", L"updater.exe"},
                      }));
    EXPECT_TRUE(form.BinaryFields().empty());
}

// feedback_ok is matched in any letter case and anywhere in the reply, even inside HTML. An error
// or warning anywhere turns the answer into Refused. A reply with neither gives Unknown, and so
// does feedback ok written with a space.
TEST(ReadFeedbackReply, WarningsAndErrorsWinOverSuccess) {
    const struct {
        const wchar_t* reply;
        FeedbackAnswer answer;
    } cases[] = {
        {L"feedback_ok", FeedbackAnswer::Accepted},
        {L"Feedback_OK\r\n", FeedbackAnswer::Accepted},
        {L"<html>FEEDBACK_OK</html>", FeedbackAnswer::Accepted},
        {L"feedback_ok error", FeedbackAnswer::Refused},
        {L"error: missing field comments", FeedbackAnswer::Refused},
        {L"Warning: the feedback holds no comments", FeedbackAnswer::Refused},
        {L"", FeedbackAnswer::Unknown},
        {L"feedback ok", FeedbackAnswer::Unknown},
        {L"<html>Server busy</html>", FeedbackAnswer::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadFeedbackReply(c.reply), c.answer) << c.reply;
    }
}

} // namespace
} // namespace torvik
