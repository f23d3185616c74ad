#pragma once
#include <functional>
#include <string>

#include "platform/FileSystem.h"

namespace torvik {

// The writer of the debug copy "reply.html" (the switch "debug"): every
// screened reply, of the check and of every other service request, replaces
// the file with its text as UTF-8 with a byte-order mark, lines ending in
// CR LF, so the copy always shows the reply screened last. Gives no writer
// (an empty function) when fileName is empty. The writer throws TorvikError
// when the file cannot be written.
std::function<void(const std::wstring& text)> ReplyDebugCopyWriter(FileSystem& fs,
                                                                   std::wstring fileName);

} // namespace torvik
