// Both HTTP clients turn every reply body into text by the charset the
// reply's headers name: UTF-8, UTF-16 LE (cut at a NUL or not) or the ANSI
// code page. Whatever the bytes: the text is no longer than they allow; a
// text cut at a NUL holds none; and a text decoded without a replacement
// character (or a lone surrogate) encodes back to exactly the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Utf8.h"
#include "protocol/ReplyText.h"

namespace {

using namespace torvik;

std::string Utf16Le(const std::wstring& text) {
    std::string bytes;
    const auto unit = [&](char32_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    };
    for (const wchar_t c : text) {
        const auto cp = static_cast<char32_t>(c);
        if (sizeof(wchar_t) == 4 && cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return bytes;
}

bool HasSurrogate(const std::wstring& text) {
    for (const wchar_t c : text) {
        const auto cp = static_cast<char32_t>(c);
        if (cp >= 0xD800 && cp <= 0xDFFF && sizeof(wchar_t) == 4) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte: which headers came with the body.
    const uint8_t how = data[0];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    ReplyCharsetEvidence evidence;
    if (how & 1) {
        evidence.utf8Evidence = L"text/plain; charset=utf-8";
    } else if (how & 2) {
        evidence.utf8Evidence = L"text/plain; charset=UTF-8"; // not UTF-8: letter case counts
    }
    if (how & 4) {
        evidence.utf16Evidence = L"Content-Type: text/plain; charset=utf-16\r\n";
    }
    evidence.utf16StopsAtNul = (how & 8) != 0;
    const Latin1CodePage ansi;
    const std::wstring text = DecodeReplyText(body, evidence, ansi);

    if (how & 1) {
        if (text.size() > body.size() || Utf8ToString(StringToUtf8(text)) != text) {
            std::abort();
        }
        if (text.find(L'\xFFFD') == std::wstring::npos && StringToUtf8(text) != body) {
            std::abort(); // well-formed bytes must come back as they were
        }
    } else if (how & 4) {
        if (text.size() > body.size() / 2) {
            std::abort();
        }
        if (evidence.utf16StopsAtNul) {
            if (text.find(L'\0') != std::wstring::npos) {
                std::abort();
            }
        } else if (!HasSurrogate(text) &&
                   Utf16Le(text) != body.substr(0, body.size() - body.size() % 2)) {
            std::abort();
        }
    } else {
        if (text.size() != body.size() || ansi.FromText(text) != body) {
            std::abort();
        }
    }
    return 0;
}
