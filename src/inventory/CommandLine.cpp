/*
 * Reads switches from the stored argument list and quotes text so that it passes as one argument.
 * ParamIdx and GetParam treat a leading "/" as optional; ParamIdx tries exact matches first.
 */
#include "inventory/CommandLine.h"

namespace torvik {
namespace {
std::wstring WithSlash(const std::wstring& s) {
    return (!s.empty() && s[0] == L'/') ? s : L"/" + s;
}
std::wstring WithoutSlash(const std::wstring& s) {
    return (!s.empty() && s[0] == L'/') ? s.substr(1) : s;
}
} // namespace

int CommandLine::ParamIdx(const std::wstring& name) const {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i] == name) {
            return static_cast<int>(i) + 1;
        }
    }
    // Without this, an empty name would become "/" and match a bare "/" argument.
    if (name.empty()) {
        return -1;
    }
    const std::wstring slashed = WithSlash(name);
    // Example: args {"-a", "/q"} and name "q": no exact match, then "/q" equals "/q" at index 1,
    // so 2 is returned.
    for (size_t i = 0; i < args_.size(); ++i) {
        if (WithSlash(args_[i]) == slashed) {
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

std::wstring CommandLine::GetParam(const std::wstring& name) const {
    const std::wstring key = WithoutSlash(name);
    for (const auto& raw : args_) {
        const std::wstring arg = WithoutSlash(raw);
        const size_t sep = arg.find_first_of(L"=:");
        // The separator must sit right after the key, so name "out" skips "output=1"; "out:a=b"
        // gives "a=b", since the first '=' or ':' splits.
        if (sep == std::wstring::npos || sep != key.size()) {
            continue;
        }
        if (arg.compare(0, key.size(), key) == 0) {
            return arg.substr(sep + 1);
        }
    }
    return {};
}

std::wstring QuotedArgument(const std::wstring& text) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only right before a quote.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

} // namespace torvik
