#include "service/ReplyDebugCopy.h"

#include "common/Error.h"
#include "common/Text.h"
#include "common/Utf8.h"

namespace torvik {

std::function<void(const std::wstring& text)> ReplyDebugCopyWriter(FileSystem& fs,
                                                                   std::wstring fileName) {
    if (fileName.empty()) {
        return {};
    }
    return [&fs, fileName = std::move(fileName)](const std::wstring& text) {
        // UTF-8 with its mark, lines ending in CR LF, as an editor opens it.
        const std::string bytes = "\xEF\xBB\xBF" + StringToUtf8(LinesToText(TextToLines(text)));
        if (!fs.WriteFileAtomic(fileName, bytes)) {
            throw TorvikError(L"Cannot write the file " + fileName);
        }
    };
}

} // namespace torvik
