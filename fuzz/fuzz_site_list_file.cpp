// The download site's list file comes from outside the service. Any bytes
// must be read or refused with a reason; what is accepted must hold only
// what the file's rules allow, and written back as a list file it must
// read back as the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "server/SiteListFile.h"

namespace {

using namespace torvik::server;

constexpr const char* kImportedAt = "2026-12-14 03:00:00";

bool IsId(const std::string& id) {
    return !id.empty() && id.size() <= 64 &&
           id.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
               std::string::npos;
}

bool IsText(const std::string& text) {
    return text.size() <= 1000 && text.find_first_of("\r\n") == std::string::npos;
}

bool Same(const SiteEntry& a, const SiteEntry& b) {
    return a.id == b.id && a.programName == b.programName && a.programUrl == b.programUrl &&
           a.version == b.version && a.nameAndVersion == b.nameAndVersion &&
           a.inputDate == b.inputDate && a.updatedDate == b.updatedDate;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SiteEntry> entries;
    try {
        entries = ParseSiteListText(text, kImportedAt);
    } catch (const ImportFileError& e) {
        if (std::string(e.what()).empty()) {
            std::abort();
        }
        return 0;
    }
    std::set<std::string> ids;
    nlohmann::json written = {{"entries", nlohmann::json::array()}};
    for (const SiteEntry& e : entries) {
        if (!IsId(e.id) || !ids.insert(e.id).second || e.programName.empty() ||
            e.programUrl.empty() || !IsText(e.programName) || !IsText(e.programUrl) ||
            !IsText(e.version) || !IsText(e.nameAndVersion) || !IsDateText(e.inputDate) ||
            !IsDateText(e.updatedDate)) {
            std::abort();
        }
        written["entries"].push_back({{"id", e.id},
                                      {"name", e.programName},
                                      {"url", e.programUrl},
                                      {"version", e.version},
                                      {"name_and_version", e.nameAndVersion},
                                      {"input_date", e.inputDate},
                                      {"updated_date", e.updatedDate}});
    }
    // The texts were valid UTF-8 to be read at all, so they dump as JSON.
    const auto again = ParseSiteListText(written.dump(2), "2000-01-01 00:00:00");
    if (again.size() != entries.size()) {
        std::abort();
    }
    for (size_t i = 0; i < again.size(); ++i) {
        if (!Same(again[i], entries[i])) {
            std::abort();
        }
    }
    return 0;
}
