/*
 * Parses an import file's text twice, both times through CountingIterator, whose shared counter
 * tells how many characters have been read. ParseJson builds the document and turns a parse
 * failure into an ImportFileError with the line and column where reading stopped. A SAX pass with
 * ValuePositions then maps each value's path to the byte offset where it starts. ListOf,
 * CheckMembers, Text and CheckOneLine check the document and end in Refuse, which turns a path's
 * offset into a line through TextLines.
 */
#include "server/JsonImportFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

namespace torvik::server {
namespace {

using nlohmann::json;

// Lines and columns (from 1, in bytes) of byte offsets in a text.
class TextLines {
public:
    explicit TextLines(const std::string& text) : text_(text) {}

    size_t Line(size_t offset) const {
        const auto end =
            text_.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text_.size()));
        return 1 + static_cast<size_t>(std::count(text_.begin(), end, '\n'));
    }
    size_t Column(size_t offset) const {
        // The column is the distance from the last line break before offset, or offset + 1 when
        // there is none. In "a\nbc", offset 3 finds the break at 1 and gives column 2. Offset 0 is
        // handled apart because offset - 1 would wrap to npos, and rfind would then search the
        // whole text.
        const size_t lineBreak = offset == 0 ? std::string::npos : text_.rfind('\n', offset - 1);
        return lineBreak == std::string::npos ? offset + 1 : offset - lineBreak;
    }

private:
    const std::string& text_;
};

// A character iterator that tells how far the JSON parser has read, so that
// a SAX event knows where in the text it happens.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The begin and end iterators of one parse share the same counter; only the one the parser
    // advances writes to it.
    CountingIterator(const char* begin, const char* at, size_t* consumed)
        : begin_(begin), at_(at), consumed_(consumed) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        *consumed_ = static_cast<size_t>(at_ - begin_);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* begin_;
    const char* at_;
    size_t* consumed_;
};

// Records where every value starts, by path: "" for the whole document,
// "programs[2]" for an array element (its first character), and
// "programs[2].exe" for an object member (its key). A SAX event comes right
// after the parser has read the event's token, and at most one character
// more (the end of a number), so the last character read is on the token's
// line. Also remembers the first key that repeats within one object.
class ValuePositions : public nlohmann::json_sax<json> {
public:
    explicit ValuePositions(const size_t* consumed) : consumed_(consumed) {}

    const std::map<std::string, size_t>& Offsets() const { return offsets_; }
    const std::optional<std::string>& RepeatedKey() const { return repeatedKey_; }

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    // Builds the member's path from its object's path, so "exe" within "programs[2]" gives
    // "programs[2].exe", and a top-level key gives just its name. The offset stored is the key's
    // closing quote, on the key's line. The per-object key set catches a name used twice; only the
    // first such path is kept.
    bool key(string_t& name) override {
        Container& object = open_.back();
        memberPath_ = object.path.empty() ? name : object.path + "." + name;
        offsets_[memberPath_] = LastRead();
        if (!object.keys.insert(name).second && !repeatedKey_) {
            repeatedKey_ = memberPath_;
        }
        return true;
    }
    // Returning false ends the walk without an exception; the constructor has already parsed the
    // same text before this pass.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Container {
        std::string path;
        bool isArray = false;
        size_t nextIndex = 0;
        std::set<std::string> keys;
    };

    size_t LastRead() const { return *consumed_ == 0 ? 0 : *consumed_ - 1; }
    // An object member's path and offset were already set by key(), so a member is placed at its
    // key. An array element takes the next index, so the third element of "programs" becomes
    // "programs[2]".
    std::string StartValue() {
        if (open_.empty()) {
            offsets_[""] = LastRead();
            return "";
        }
        Container& parent = open_.back();
        if (!parent.isArray) {
            return memberPath_;
        }
        std::string path = parent.path + "[" + std::to_string(parent.nextIndex++) + "]";
        offsets_[path] = LastRead();
        return path;
    }
    bool Value() {
        StartValue();
        return true;
    }
    // The path is worked out before the push, so it is relative to the parent; the container keeps
    // it because key() overwrites memberPath_ for the members inside.
    bool Open(bool isArray) {
        std::string path = StartValue();
        open_.push_back(Container{std::move(path), isArray, 0, {}});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    const size_t* consumed_;
    std::map<std::string, size_t> offsets_;
    std::vector<Container> open_;
    std::string memberPath_;
    std::optional<std::string> repeatedKey_;
};

// Always throws. Cutting at the first ": " keeps only the text after it; a message without one
// loses only its bracketed code, and one with neither is kept whole.
[[noreturn]] void RefuseMalformed(const std::string& text, size_t offset, const std::string& what) {
    const TextLines lines(text);
    const size_t reasonAt = what.find(": ");
    // The library's own prefix ("[json.exception.out_of_range.406] ") goes.
    const size_t codeEnd = what.find("] ");
    const std::string reason = reasonAt != std::string::npos  ? what.substr(reasonAt + 2)
                               : codeEnd != std::string::npos ? what.substr(codeEnd + 2)
                                                              : what;
    throw ImportFileError("line " + std::to_string(lines.Line(offset)) + ", column " +
                          std::to_string(lines.Column(offset)) + ": malformed JSON: " + reason);
}

// Both iterators share consumed, so after a failure it tells how far the parser got. Since
// RefuseMalformed never returns, the catches need no return.
json ParseJson(const std::string& text) {
    size_t consumed = 0;
    try {
        return json::parse(CountingIterator(text.data(), text.data(), &consumed),
                           CountingIterator(text.data(), text.data() + text.size(), &consumed));
    } catch (const json::parse_error& e) {
        // e.byte counts the characters read, the offending one included.
        RefuseMalformed(text, e.byte == 0 ? 0 : e.byte - 1, e.what());
    } catch (const json::exception& e) {
        // A number too large for a double, and whatever else the reader
        // refuses without a position: where the reading stopped.
        RefuseMalformed(text, consumed == 0 ? 0 : consumed - 1, e.what());
    }
}

} // namespace

// ParseJson runs in the member initialiser, so a malformed text throws before the SAX pass, which
// then walks text already accepted to record offsets and the first repeated key.
JsonImportFile::JsonImportFile(const std::string& text) : text_(text), document_(ParseJson(text)) {
    size_t consumed = 0;
    ValuePositions positions(&consumed);
    json::sax_parse(CountingIterator(text.data(), text.data(), &consumed),
                    CountingIterator(text.data(), text.data() + text.size(), &consumed),
                    &positions);
    offsets_ = positions.Offsets();
    repeatedKey_ = positions.RepeatedKey();
}

JsonImportFile::~JsonImportFile() = default;

void JsonImportFile::Refuse(const std::string& linePath, const std::string& shownPath,
                            const std::string& reason) const {
    const auto offset = offsets_.find(linePath);
    const TextLines lines(text_);
    throw ImportFileError(
        "line " + std::to_string(lines.Line(offset == offsets_.end() ? 0 : offset->second)) + ": " +
        (shownPath.empty() ? "" : shownPath + ": ") + reason);
}

// The repeated-key check comes first and covers a key repeated anywhere in the file. Unknown
// top-level keys are refused before the list's presence is checked, so a file whose only key is
// misspelt is told of the unknown field.
const json& JsonImportFile::ListOf(const std::string& listName) const {
    if (repeatedKey_) {
        Refuse(*repeatedKey_, *repeatedKey_, "given twice");
    }
    if (!document_.is_object()) {
        Refuse("", "", "the file must hold a JSON object with a \"" + listName + "\" array");
    }
    for (const auto& [key, value] : document_.items()) {
        if (key != listName) {
            Refuse(key, "", "unknown field " + Quoted(key));
        }
    }
    const auto list = document_.find(listName);
    if (list == document_.end()) {
        Refuse("", "", "\"" + listName + "\" is missing");
    }
    if (!list->is_array()) {
        Refuse(listName, listName, MustBe("an array", *list));
    }
    return *list;
}

// An unknown member is placed at its own key's line but shown under the item's path: "programs[2]:
// unknown field "foo"" on the line of "foo".
void JsonImportFile::CheckMembers(const json& item, const std::string& path,
                                  std::initializer_list<const char*> known) const {
    if (!item.is_object()) {
        Refuse(path, path, MustBe("an object", item));
    }
    for (const auto& member : item.items()) {
        const std::string& key = member.key();
        if (std::none_of(known.begin(), known.end(),
                         [&](const char* name) { return key == name; })) {
            Refuse(path + "." + key, path, "unknown field " + Quoted(key));
        }
    }
}

std::optional<std::string> JsonImportFile::Text(const json& item, const std::string& path,
                                                const char* key, bool required,
                                                size_t maxBytes) const {
    const auto value = item.find(key);
    const std::string fieldPath = path + "." + key;
    if (value == item.end()) {
        if (required) {
            Refuse(path, path, "\"" + std::string(key) + "\" is missing");
        }
        return std::nullopt;
    }
    if (!value->is_string()) {
        Refuse(fieldPath, fieldPath, MustBe("a string", *value));
    }
    // The byte limit applies to the decoded string, after JSON escapes are resolved. An empty
    // string is refused only when the member is required.
    std::string text = value->get<std::string>();
    if (text.size() > maxBytes) {
        Refuse(fieldPath, fieldPath, "longer than " + std::to_string(maxBytes) + " bytes");
    }
    if (required && text.empty()) {
        Refuse(fieldPath, fieldPath, "must not be empty");
    }
    return text;
}

void JsonImportFile::CheckOneLine(const std::string& path, const std::string& text) const {
    if (text.find_first_of("\r\n") != std::string::npos) {
        Refuse(path, path, Quoted(text) + " contains a line break");
    }
}

std::string JsonImportFile::Quoted(const std::string& text) {
    // A text over 60 bytes is cut to 60 and followed by "...". The dump replaces invalid UTF-8,
    // such as a sequence cut in the middle, rather than throwing.
    constexpr size_t kShown = 60;
    const bool shortened = text.size() > kShown;
    return json(shortened ? text.substr(0, kShown) : text)
               .dump(-1, ' ', false, json::error_handler_t::replace) +
           (shortened ? "..." : "");
}

std::string JsonImportFile::MustBe(const std::string& expected, const json& value) {
    return "must be " + expected + ", not " + value.type_name();
}

// Binary mode keeps the bytes unchanged. An empty file is also reported as unreadable, since
// inserting no characters from the buffer sets the failbit of bytes.
std::string ReadImportFile(const std::string& path, const std::string& what) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf())) {
        throw ImportFileError("cannot read the " + what + " \"" + path + "\"");
    }
    return bytes.str();
}

} // namespace torvik::server
