#include "service/LastReply.h"

#include <algorithm>

#include "common/Error.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "protocol/Cipher.h"

namespace torvik {

void SaveLastReply(FileSystem& fs, const std::wstring& fileName,
                   const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines) {
        text += line + L"\r\n";
    }
    fs.ForceDirectories(ExtractFilePath(fileName));
    if (!fs.WriteFileAtomic(fileName, EncryptX(StringToUtf8(text), kLastReplyKey))) {
        throw TorvikError(L"Cannot write the file " + fileName);
    }
}

std::vector<std::wstring> LoadLastReply(const FileSystem& fs, const std::wstring& fileName,
                                        double modified, double now) {
    if (modified == 0 || now - kLastReplyMaxAgeDays > modified) {
        return {};
    }
    const auto bytes = fs.ReadFile(fileName);
    if (!bytes) {
        return {};
    }
    // The file's lines joined and trimmed, as 8-bit text.
    std::string hex;
    for (const char c : *bytes) {
        if (c != '\r' && c != '\n') {
            hex += c;
        }
    }
    while (!hex.empty() && static_cast<unsigned char>(hex.back()) <= ' ') {
        hex.pop_back();
    }
    size_t start = 0;
    while (start < hex.size() && static_cast<unsigned char>(hex[start]) <= ' ') {
        ++start;
    }
    return ReadLastReplyText(hex.substr(start));
}

std::vector<std::wstring> ReadLastReplyText(const std::string& hex) {
    // Whatever was not written whole by SaveLastReply is no reply: applied,
    // a damaged one would mark every program as unknown to the service.
    const bool digits = std::all_of(hex.begin(), hex.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
    if (!digits || hex.size() % 2 != 0) {
        return {};
    }
    const std::string utf8 = DecryptX(hex, kLastReplyKey);
    const std::wstring text = Utf8ToString(utf8);
    // Malformed UTF-8 decodes to U+FFFD, which no longer encodes to the
    // same bytes; every line was written with its CR LF, the last one too.
    if (StringToUtf8(text) != utf8 || !EndsWith(text, L"\r\n")) {
        return {};
    }
    return TextToLines(text);
}

} // namespace torvik
