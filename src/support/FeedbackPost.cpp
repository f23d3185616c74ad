/*
 * Builds the feedback service's multipart form from a FeedbackPost and sorts the service's reply
 * text into one of three answers.
 */
#include "support/FeedbackPost.h"

#include "common/Text.h"

namespace torvik {

MultipartFields FeedbackForm(const FeedbackPost& post) {
    MultipartFields form;
    form.AddText(L"name", post.name);
    form.AddText(L"username", post.username);
    form.AddText(L"email", post.email);
    form.AddText(L"comments", post.comments);
    form.AddText(L"version", post.version);
    form.AddText(L"program_id", post.programId);
    return form;
}

FeedbackAnswer ReadFeedbackReply(const std::wstring& reply) {
    // Refusal words are checked first, so a reply holding both "error" and "feedback_ok" counts as
    // Refused rather than Accepted.
    if (ContainsTextAscii(reply, L"warning") || ContainsTextAscii(reply, L"error")) {
        return FeedbackAnswer::Refused;
    }
    return ContainsTextAscii(reply, L"feedback_ok") ? FeedbackAnswer::Accepted
                                                    : FeedbackAnswer::Unknown;
}

} // namespace torvik
