/*
 * Formats moderation text: the counts of a rejection, and the log. The log's records are written
 * as the storage walks them, one line each, with every user-given field passed through Printable.
 */
#include "server/ModerationLog.h"

namespace torvik::server {
namespace {

std::string Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL become "?"; bytes above 0x7F stay, so UTF-8 text prints.
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return out;
}

std::string Counted(size_t count, const char* what) {
    // Every count but 1 takes the plural, zero included: "0 URL submissions".
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

} // namespace

std::string RejectedText(size_t versions, size_t urls) {
    return Counted(versions, "version submission") + " and " + Counted(urls, "URL submission") +
           " taken offline";
}

void WriteModerationLog(const Storage& storage, std::FILE* out) {
    storage.ForEachModeration([out](const ModerationRecord& r) {
        const std::string line = "#" + std::to_string(r.id) + " " + Printable(r.decidedAt) +
                                 " UTC, " + Printable(r.moderator) + ", " + Printable(r.action) +
                                 ", " + Printable(r.programName) + " (" + Printable(r.exeFilename) +
                                 "), submission: " + Printable(r.submission) +
                                 ", values: " + Printable(r.values) + "\n";
        std::fputs(line.c_str(), out);
    });
}

} // namespace torvik::server
