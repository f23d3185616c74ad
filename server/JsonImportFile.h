#pragma once
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace torvik::server {

// Why an import file (the catalogue, the download site's list) was refused:
// "line 7: programs[2].latest_version: \"1.x\" is not a version", or "line
// 3, column 12: malformed JSON: ..." when the text is not JSON, the column
// being that of the character at which reading stopped. Lines and columns
// count from 1, columns in bytes; array elements are counted from 0.
class ImportFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of an import file, parsed as JSON, with the line where every
// value starts, so that a fault can be shown where it is. A value's path is
// "" for the whole document, "programs[2]" for an array element (its first
// character) and "programs[2].exe" for an object member (its key).
class JsonImportFile {
public:
    // Throws ImportFileError when the text is not JSON. The text must
    // outlive the object.
    explicit JsonImportFile(const std::string& text);
    ~JsonImportFile();

    const nlohmann::json& Document() const { return document_; }
    // The path of the first key given twice within one object, if any.
    const std::optional<std::string>& RepeatedKey() const { return repeatedKey_; }

    // Throws the error for the value at linePath (its line), shown as
    // shownPath ("" shows no path).
    [[noreturn]] void Refuse(const std::string& linePath, const std::string& shownPath,
                             const std::string& reason) const;
    // Refuses the file unless document is an object of the one member
    // listName holding an array, or some key repeats; the array.
    const nlohmann::json& ListOf(const std::string& listName) const;
    // Refuses an element that is not an object or has a member other than
    // known.
    void CheckMembers(const nlohmann::json& item, const std::string& path,
                      std::initializer_list<const char*> known) const;

    // The string member key of item (at path): nothing when it is absent
    // and not required. Refuses a missing required member, one that is not
    // a string or is longer than maxBytes, and an empty required one.
    std::optional<std::string> Text(const nlohmann::json& item, const std::string& path,
                                    const char* key, bool required, size_t maxBytes) const;

    // Refuses a text (at path) that holds a line break.
    void CheckOneLine(const std::string& path, const std::string& text) const;

    // A text as it may appear in a message: JSON-quoted, shortened.
    static std::string Quoted(const std::string& text);
    // "must be an array, not object".
    static std::string MustBe(const std::string& expected, const nlohmann::json& value);

private:
    const std::string& text_;
    nlohmann::json document_;
    std::map<std::string, size_t> offsets_;
    std::optional<std::string> repeatedKey_;
};

// The bytes of a file; throws ImportFileError "cannot read the WHAT
// \"PATH\"".
std::string ReadImportFile(const std::string& path, const std::string& what);

} // namespace torvik::server
