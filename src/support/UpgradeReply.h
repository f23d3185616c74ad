#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/SizeText.h"

namespace torvik {

// What the upgrade service answers: sections "[latest version]", "[size]",
// "[url]", "[release notes]", "[sha256]" (the download's digest) and
// "[signature]" (the publisher's signature of it), both of which the
// program needs before it runs anything it downloaded.
struct UpgradeReply {
    std::wstring latestVersion; // empty when the reply names none
    int32_t size = 0;           // bytes; see UpgradeSizeBytes
    std::wstring url;           // the first line of "[url]"
    std::wstring releaseNotes;
    std::wstring sha256;    // as sent; empty when missing
    std::wstring signature; // hexadecimal DER, as sent; empty when missing
};

// Whether a text counts as an upgrade reply: it holds "latest version"
// anywhere (even only inside the release notes).
bool IsUpgradeReply(const std::wstring& text);

// Reads the sections of a reply given line by line.
UpgradeReply ReadUpgradeReply(const std::vector<std::wstring>& lines);

// The build number of a version text ("2.1.0 build:345" gives 345): the
// text after the first "build:", up to a second one, trimmed; 0 when there
// is no "build:" or the rest is not a decimal integer.
int32_t BuildNumberOf(const std::wstring& versionText);

// The "[size]" section in bytes: the digits left after dropping every
// other character ("-1" when none remain); 0 when they do not fit.
int32_t UpgradeSizeBytes(const std::wstring& sizeSection);

// "5.00 MB" above 1048575 bytes, otherwise whole KB ("1,024 KB").
std::wstring UpgradeSizeText(int32_t bytes, const NumberSeparators& separators = {});

// url with "build=" and the version text appended, after "?" when url has
// none yet and "&" otherwise. The text is appended unchanged.
std::wstring WithBuildQuery(const std::wstring& url, const std::wstring& versionText);

// At most 50 characters after the last "/" of url; empty without any "/".
std::wstring GetFileNameFromUrl(const std::wstring& url);

// The switch a downloaded build is started with: /InstallationPath= and the
// running executable's folder (ending in a backslash) quoted so that the
// new build reads back exactly that folder.
std::wstring InstallationPathParameter(const std::wstring& exeFolder);

} // namespace torvik
