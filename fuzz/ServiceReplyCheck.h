// What every reply of "versionchecker.aspx" must be, whatever a client sent:
// one "error: " line, or lines ended by CR LF in which no user's text opens
// a section or reads as a failure to the client's screening.
#pragma once
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "server/ReplyText.h"

namespace torvik::fuzz {

inline void ExpectSafeReply(const std::string& reply,
                            std::initializer_list<std::string_view> sections) {
    if (reply.rfind("error: ", 0) == 0) {
        if (reply.find("\r\n") != reply.size() - 2) {
            std::abort(); // one line
        }
        return;
    }
    size_t start = 0;
    while (start < reply.size()) {
        const size_t end = reply.find("\r\n", start);
        if (end == std::string::npos) {
            std::abort(); // every line ends in CR LF
        }
        const std::string_view line = std::string_view(reply).substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string_view::npos ||
            server::HoldsErrorMarker(line)) {
            std::abort();
        }
        if (!line.empty() && line.front() == '[') {
            bool known = false;
            for (const std::string_view section : sections) {
                known = known || line == section;
            }
            if (!known) {
                std::abort(); // a user's text opened a section
            }
        }
        start = end + 2;
    }
}

// The fields of a form, taken from input separated by NUL bytes, in the
// order of names; fields past the end of the input stay unset.
template <typename Fields, size_t N>
void FillFields(Fields& fields, std::string_view input, const char* const (&names)[N]) {
    size_t start = 0;
    for (const char* name : names) {
        if (start > input.size()) {
            break;
        }
        const size_t end = std::min(input.find('\0', start), input.size());
        fields[name] = std::string(input.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace torvik::fuzz
