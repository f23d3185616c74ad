#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "server/Storage.h"

namespace torvik::server {

// The actions of the moderation log.
inline constexpr const char* kApproveVersionAction = "approve version";
inline constexpr const char* kApproveUrlsAction = "approve URLs";
inline constexpr const char* kTakeOfflineAction = "take offline";

// The values of a rejection: "2 version submissions and 1 URL submission
// taken offline".
std::string RejectedText(size_t versions, size_t urls);

// The moderation log (`torvik-service moderation`) for a terminal, oldest
// first, one line per decision: "#id decided_at UTC, moderator, action,
// program (file), submission: ..., values: ...". Written as the rows are
// read, never held whole. Names and values came from users: control
// characters print as "?", so no escape sequence reaches the terminal.
// Throws StorageError.
void WriteModerationLog(const Storage& storage, std::FILE* out);

} // namespace torvik::server
