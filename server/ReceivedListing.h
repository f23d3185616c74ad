#pragma once
#include <string>

#include "server/Storage.h"

namespace torvik::server {

// The stored crash reports (`torvik-service reports`) and feedback
// (`torvik-service feedback`) as text for a terminal, oldest first: a head
// line per entry, then its fields, multi-line texts indented by four
// blanks. The texts came from the network: control characters other than
// line breaks print as "?", so no escape sequence reaches the terminal.
std::string CrashReportsListing(const Storage& storage);
std::string FeedbackListing(const Storage& storage);

} // namespace torvik::server
