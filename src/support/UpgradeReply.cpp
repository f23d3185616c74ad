/*
 * Reads the upgrade service's reply and derives the values built from it: build numbers, the
 * download size and its display text, the download address carrying the running build, the name
 * the download is saved under, and the switch passed to the downloaded build.
 */
#include "support/UpgradeReply.h"

#include "common/Text.h"
#include "inventory/CommandLine.h"
#include "protocol/IniSections.h"

namespace torvik {

bool IsUpgradeReply(const std::wstring& text) {
    return text.find(L"latest version") != std::wstring::npos;
}

UpgradeReply ReadUpgradeReply(const std::vector<std::wstring>& lines) {
    UpgradeReply reply;
    reply.latestVersion = IniSectionValue(L"latest version", lines);
    reply.size = UpgradeSizeBytes(IniSectionValue(L"size", lines));
    reply.url = IniSectionValue(L"url", lines);
    // Everything from the first carriage return on is dropped, so the address keeps only its first
    // line.
    if (const size_t cr = reply.url.find(L'\r'); cr != std::wstring::npos) {
        reply.url.erase(cr);
    }
    reply.releaseNotes = IniSectionValue(L"release notes", lines);
    reply.sha256 = IniSectionValue(L"sha256", lines);
    reply.signature = IniSectionValue(L"signature", lines);
    return reply;
}

int32_t BuildNumberOf(const std::wstring& versionText) {
    static constexpr std::wstring_view kBuild = L"build:";
    const size_t first = versionText.find(kBuild);
    if (first == std::wstring::npos) {
        return 0;
    }
    // For "2.1.0 build:345 build:7", rest is cut at the second "build:" below and trims to 345.
    std::wstring rest = versionText.substr(first + kBuild.size());
    if (const size_t second = rest.find(kBuild); second != std::wstring::npos) {
        rest.erase(second);
    }
    return ParseDecimal(Trim(rest)).value_or(0);
}

int32_t UpgradeSizeBytes(const std::wstring& sizeSection) {
    std::wstring digits;
    // "12,345 bytes" keeps "12345"; a minus sign is dropped too, so "-5" gives 5.
    for (const wchar_t c : sizeSection) {
        if (c >= L'0' && c <= L'9') {
            digits.push_back(c);
        }
    }
    if (digits.empty()) {
        return -1;
    }
    return ParseDecimal(digits).value_or(0);
}

std::wstring UpgradeSizeText(int32_t bytes, const NumberSeparators& separators) {
    // 1048576 bytes gives "1.00 MB"; 1048575 bytes is 1023.999 KB, which rounds to "1,024 KB".
    if (bytes > 1048575) {
        return GroupedNumberText(bytes / 1048576.0, 2, separators) + L" MB";
    }
    return GroupedNumberText(bytes / 1024.0, 0, separators) + L" KB";
}

std::wstring WithBuildQuery(const std::wstring& url, const std::wstring& versionText) {
    // "x?a=1" gets "&build=" appended, while "x" gets "?build=".
    const wchar_t* joint = url.find(L'?') == std::wstring::npos ? L"?" : L"&";
    return url + joint + L"build=" + versionText;
}

std::wstring GetFileNameFromUrl(const std::wstring& url) {
    const size_t slash = url.rfind(L'/');
    if (slash == std::wstring::npos) {
        return L"";
    }
    return url.substr(slash + 1, 50);
}

std::wstring InstallationPathParameter(const std::wstring& exeFolder) {
    return L"/InstallationPath=" + QuotedArgument(exeFolder);
}

} // namespace torvik
