/*
 * Formats stored crash reports and feedback as terminal text. The Storage visitor hands over one
 * record at a time; each record is built into a string and written in one piece. Add writes each
 * field, using LinesOf to split it and Printable to replace control bytes.
 */
#include "server/ReceivedListing.h"

#include <string>
#include <vector>

namespace torvik::server {
namespace {

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Tabs and every other byte below 0x20, plus DEL, become "?". Bytes of 0x80 and above pass
        // through, so UTF-8 text survives.
        out += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return out;
}

// The lines of a text, split at CR LF, CR or LF; a final break adds none.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // A CR LF pair counts as one break. "a\r\nb\n" gives {"a","b"}, "a\n\nb" gives
        // {"a","","b"}, and an empty text gives no lines.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// "label: text" for a text of one line; a longer one below, indented.
void Add(std::string& out, const std::string& label, const std::string& text) {
    const std::vector<std::string> lines = LinesOf(text);
    if (lines.size() <= 1) {
        // An empty text still prints its label, as "label: ".
        out += label + ": " + (lines.empty() ? "" : Printable(lines[0])) + "\n";
        return;
    }
    out += label + ":\n";
    // Splitting at line breaks before Printable keeps each break as a new line rather than turning
    // it into "?".
    for (const auto& line : lines) {
        out += "    " + Printable(line) + "\n";
    }
}

} // namespace

void WriteCrashReports(const Storage& storage, std::ostream& out) {
    storage.ForEachCrashReport([&](const CrashReport& r) {
        std::string entry = "#" + std::to_string(r.id) + " " + r.receivedAt + " UTC, " +
                            Printable(r.application) + " " + Printable(r.build) + "\n";
        Add(entry, "Exception", r.exception);
        Add(entry, "WindowsVersion", r.windowsVersion);
        Add(entry, "Details", r.details);
        Add(entry, "AdditionalData", r.additionalData);
        Add(entry, "ExceptionReport", r.report);
        out << entry << "\n";
    });
}

void WriteFeedback(const Storage& storage, std::ostream& out) {
    storage.ForEachFeedback([&](const Feedback& f) {
        std::string entry = "#" + std::to_string(f.id) + " " + f.receivedAt + " UTC, " +
                            Printable(f.programId) + " " + Printable(f.version) + "\n";
        Add(entry, "Name", f.name);
        Add(entry, "Username", f.username);
        Add(entry, "Email", f.email);
        Add(entry, "Comments", f.comments);
        out << entry << "\n";
    });
}

} // namespace torvik::server
