#pragma once
#include <string>

#include "protocol/Multipart.h"

namespace torvik {

// What the feedback window posts to "upgrades/feedback.aspx".
struct FeedbackPost {
    std::wstring name;
    std::wstring username; // the Windows user name; "Unknown" when it cannot be read
    std::wstring email;
    std::wstring comments;
    std::wstring version;   // version text of the running executable
    std::wstring programId; // file name of the running executable
};

// The multipart form, fields in their fixed order: "name", "username",
// "email", "comments", "version", "program_id".
MultipartFields FeedbackForm(const FeedbackPost& post);

// How the feedback service answered, read from the lower-cased reply:
// "warning" or "error" anywhere is Refused (message 1), even beside
// "feedback_ok"; otherwise "feedback_ok" is Accepted; anything else is
// Unknown (message 2).
enum class FeedbackAnswer { Accepted, Refused, Unknown };
FeedbackAnswer ReadFeedbackReply(const std::wstring& reply);

} // namespace torvik
