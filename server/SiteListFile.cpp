/*
 * Checks a JSON site list and turns it into entries. ReadSiteListFile reads the file,
 * ParseSiteListText parses it into a JsonImportFile, and SiteListChecker walks its "entries" list.
 * For each item, Entry checks the allowed members, copies the text fields through a table of
 * member pointers, checks the id, fills in missing dates and builds nameAndVersion; Entries then
 * refuses a repeated id. Faults are reported through the file's Refuse. The checker holds
 * references to the file and the import time, which ParseSiteListText keeps alive for the whole
 * call.
 */
#include "server/SiteListFile.h"

#include <map>

namespace torvik::server {
namespace {

using nlohmann::json;

constexpr size_t kMaxTextBytes = 1000;
constexpr size_t kMaxIdBytes = 64;

bool IsIdCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// The checks of a parsed list file against its schema (SiteListFile.h).
class SiteListChecker {
public:
    SiteListChecker(const JsonImportFile& file, const std::string& importedAt)
        : file_(file), importedAt_(importedAt) {}

    std::vector<SiteEntry> Entries() const {
        const json& items = file_.ListOf("entries");
        std::vector<SiteEntry> entries;
        // Maps each id to the path of its first entry, so that a refusal names both entries: ids
        // "a" at entries[0] and entries[3] give "the same id as entries[0]" at entries[3].
        std::map<std::string, std::string> seen;
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string path = "entries[" + std::to_string(i) + "]";
            entries.push_back(Entry(items[i], path));
            const auto [it, added] = seen.emplace(entries.back().id, path);
            if (!added) {
                file_.Refuse(path, path, "the same id as " + it->second);
            }
        }
        return entries;
    }

private:
    struct TextField {
        const char* key;
        std::string SiteEntry::*member;
        bool required;
    };
    // When Text gives no value for a field, its member keeps the empty string, which the date and
    // nameAndVersion steps below take as absent.
    static constexpr TextField kTextFields[] = {
        {"id", &SiteEntry::id, true},
        {"name", &SiteEntry::programName, true},
        {"url", &SiteEntry::programUrl, true},
        {"version", &SiteEntry::version, false},
        {"name_and_version", &SiteEntry::nameAndVersion, false},
        {"input_date", &SiteEntry::inputDate, false},
        {"updated_date", &SiteEntry::updatedDate, false},
    };

    SiteEntry Entry(const json& item, const std::string& path) const {
        file_.CheckMembers(
            item, path,
            {"id", "name", "url", "version", "name_and_version", "input_date", "updated_date"});
        SiteEntry entry;
        for (const auto& field : kTextFields) {
            if (auto text = file_.Text(item, path, field.key, field.required, kMaxTextBytes)) {
                entry.*field.member = std::move(*text);
                file_.CheckOneLine(path + "." + field.key, entry.*field.member);
            }
        }
        CheckId(path + ".id", entry.id);
        for (const auto& [key, date] : {std::pair{"input_date", &entry.inputDate},
                                        std::pair{"updated_date", &entry.updatedDate}}) {
            // An absent date takes importedAt as given; importedAt itself is not passed through
            // IsDateText.
            if (date->empty()) {
                *date = importedAt_;
            } else if (!IsDateText(*date)) {
                file_.Refuse(path + "." + key, path + "." + key,
                             JsonImportFile::Quoted(*date) + " is not a date yyyy-mm-dd hh:nn:ss");
            }
        }
        // "Demo App" with version "2.0" gives "Demo App 2.0"; with no version it gives "Demo App".
        if (entry.nameAndVersion.empty()) {
            entry.nameAndVersion =
                entry.version.empty() ? entry.programName : entry.programName + " " + entry.version;
        }
        return entry;
    }

    void CheckId(const std::string& path, const std::string& id) const {
        // The length is counted in bytes, not characters.
        if (id.size() > kMaxIdBytes) {
            file_.Refuse(path, path, "longer than " + std::to_string(kMaxIdBytes) + " bytes");
        }
        for (const char c : id) {
            if (!IsIdCharacter(c)) {
                file_.Refuse(path, path,
                             JsonImportFile::Quoted(id) + " contains " +
                                 JsonImportFile::Quoted(std::string(1, c)) +
                                 "; an id holds only A-Z, a-z, 0-9, \".\", \"_\" and \"-\"");
            }
        }
    }

    const JsonImportFile& file_;
    const std::string& importedAt_;
};

} // namespace

bool IsDateText(std::string_view text) {
    constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kForm.size()) {
        return false;
    }
    for (size_t i = 0; i < kForm.size(); ++i) {
        // A 'd' place in kForm needs a digit, and every other place must equal kForm's character,
        // so only "-", " " and ":" may appear between the digits.
        if (kForm[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != kForm[i]) {
            return false;
        }
    }
    // Reads the two digits at offset at: offset 5 is the month, 8 the day, 11 the hour, 14 the
    // minute and 17 the second; the year may be any four digits.
    const auto number = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    return number(5) >= 1 && number(5) <= 12 && number(8) >= 1 && number(8) <= 31 &&
           number(11) <= 23 && number(14) <= 59 && number(17) <= 59;
}

std::vector<SiteEntry> ParseSiteListText(const std::string& text, const std::string& importedAt) {
    const JsonImportFile file(text);
    return SiteListChecker(file, importedAt).Entries();
}

std::vector<SiteEntry> ReadSiteListFile(const std::string& path, const std::string& importedAt) {
    return ParseSiteListText(ReadImportFile(path, "download site's list"), importedAt);
}

} // namespace torvik::server
