/*
 * Turns the text of a catalogue import file into CatalogueEntry values in file order.
 * JsonImportFile parses the text and hands out checked fields, while CatalogueChecker walks the
 * "programs" list one entry at a time and then tests for duplicates. Every fault goes through the
 * noreturn Refuse, so a caller gets either the whole list or an ImportFileError, never part of it.
 */
#include "server/CatalogueFile.h"

#include <array>
#include <map>

#include "server/JsonImportFile.h"
#include "server/ProgramLines.h"

namespace torvik::server {
namespace {

using nlohmann::json;

constexpr size_t kMaxTextBytes = 1000;

// The checks of a parsed catalogue file against its schema (CatalogueFile.h).
class CatalogueChecker {
public:
    explicit CatalogueChecker(const JsonImportFile& file) : file_(file) {}

    std::vector<CatalogueEntry> Programs() const {
        const json& programs = file_.ListOf("programs");
        std::vector<CatalogueEntry> entries;
        // Maps the KeyOf forms of name and exe to the path of the first program that had them, so
        // the refusal of a duplicate names both entries.
        std::map<std::pair<std::string, std::string>, std::string> seen;
        for (size_t i = 0; i < programs.size(); ++i) {
            const std::string path = "programs[" + std::to_string(i) + "]";
            // Each entry is fully checked before the duplicate test, so the first fault met in
            // file order is the one reported.
            entries.push_back(Entry(programs[i], path));
            const auto [it, added] = seen.emplace(
                std::pair(KeyOf(entries.back().programName), KeyOf(entries.back().exeFilename)),
                path);
            if (!added) {
                Refuse(path, path, "the same name and exe as " + it->second);
            }
        }
        return entries;
    }

private:
    // The member pointers let one loop fill every string field of CatalogueEntry; required is
    // handed on to Text for name, exe and latest_version.
    struct TextField {
        const char* key;
        std::string CatalogueEntry::*member;
        bool required;
    };
    static constexpr TextField kTextFields[] = {
        {"name", &CatalogueEntry::programName, true},
        {"exe", &CatalogueEntry::exeFilename, true},
        {"latest_version", &CatalogueEntry::latestVersion, true},
        {"product_url", &CatalogueEntry::productUrl, false},
        {"download_url", &CatalogueEntry::downloadUrl, false},
        {"comments", &CatalogueEntry::comments, false},
    };
    static constexpr const char* kIconField = "has_icon";

    CatalogueEntry Entry(const json& item, const std::string& path) const {
        // Unknown members are refused before any field is read, so a misspelt optional field fails
        // instead of quietly taking its default.
        file_.CheckMembers(item, path,
                           {"name", "exe", "latest_version", "product_url", "download_url",
                            "comments", kIconField});
        CatalogueEntry entry;
        for (const auto& field : kTextFields) {
            // When Text gives nothing, the member keeps the default that CatalogueEntry gives it.
            if (auto text = file_.Text(item, path, field.key, field.required, kMaxTextBytes)) {
                entry.*field.member = std::move(*text);
            }
        }
        if (const auto icon = item.find(kIconField); icon != item.end()) {
            // Tested first because get<bool> on a non-boolean would throw the JSON library's own
            // error instead of an import error with a path.
            if (!icon->is_boolean()) {
                Refuse(path + "." + kIconField, path + "." + kIconField,
                       MustBe("true or false", *icon));
            }
            entry.hasIcon = icon->get<bool>();
        }
        file_.CheckOneLine(path + ".name", entry.programName);
        CheckExe(path + ".exe", entry.exeFilename);
        if (!IsCatalogueVersion(entry.latestVersion)) {
            Refuse(path + ".latest_version", path + ".latest_version",
                   Quoted(entry.latestVersion) + " is not a version");
        }
        return entry;
    }

    void CheckExe(const std::string& path, const std::string& exe) const {
        const size_t bad = exe.find_first_of("\\/|\r\n");
        if (bad != std::string::npos) {
            Refuse(path, path, Quoted(exe) + " contains " + Quoted(exe.substr(bad, 1)));
        }
        constexpr std::string_view kSuffix = ".exe";
        // The size test comes first so the subtraction cannot wrap. For example, "App.EXE" has 7
        // bytes, so substr(3) gives ".EXE", which is compared through KeyOf against ".exe".
        if (exe.size() < kSuffix.size() ||
            KeyOf(std::string_view(exe).substr(exe.size() - kSuffix.size())) != kSuffix) {
            Refuse(path, path, Quoted(exe) + " does not end in \".exe\"");
        }
    }

    static std::string MustBe(const std::string& expected, const json& value) {
        return JsonImportFile::MustBe(expected, value);
    }
    static std::string Quoted(const std::string& text) { return JsonImportFile::Quoted(text); }
    [[noreturn]] void Refuse(const std::string& linePath, const std::string& shownPath,
                             const std::string& reason) const {
        file_.Refuse(linePath, shownPath, reason);
    }

    const JsonImportFile& file_;
};

} // namespace

std::vector<CatalogueEntry> ParseCatalogueText(const std::string& text) {
    const JsonImportFile file(text);
    return CatalogueChecker(file).Programs();
}

std::vector<CatalogueEntry> ReadCatalogueFile(const std::string& path) {
    return ParseCatalogueText(ReadImportFile(path, "catalogue file"));
}

bool IsCatalogueVersion(std::string_view text) {
    // The parsed parts are thrown away; only whether the text parses matters here.
    std::array<uint32_t, 4> version{};
    return ParseDottedVersion(std::string(text), version);
}

} // namespace torvik::server
