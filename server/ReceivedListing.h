#pragma once
#include <ostream>

#include "server/Storage.h"

namespace torvik::server {

// Writes the stored crash reports (`torvik-service reports`) and feedback
// (`torvik-service feedback`) to out as text for a terminal, oldest first,
// each entry as soon as it is read (they may be many, of 600 KiB each): a
// head line per entry, then its fields, multi-line texts indented by four
// blanks. The texts came from the network: control characters other than
// line breaks print as "?", so no escape sequence reaches the terminal.
void WriteCrashReports(const Storage& storage, std::ostream& out);
void WriteFeedback(const Storage& storage, std::ostream& out);

} // namespace torvik::server
